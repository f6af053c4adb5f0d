#pragma once
// State of the pagination model: the feature word, the four page mirrors with the connections
// from the courseware's actions, the spreadsheet action, the canvas-tool toggle and its
// remembered state, and the courseware in front. Its signals drive the page tool bar.

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>

class KivoCoursewareModel;
class KivoCoursewarePaginationModel;
class QAction;

class KivoCoursewarePaginationModelPrivate : public QObject
{
    Q_OBJECT

public:
    explicit KivoCoursewarePaginationModelPrivate(KivoCoursewarePaginationModel *model);
    ~KivoCoursewarePaginationModelPrivate() override;

    unsigned int features = 0;
    QSharedPointer<QAction> previousPage;
    QMetaObject::Connection previousPageConnection;
    QSharedPointer<QAction> nextPage;
    QMetaObject::Connection nextPageConnection;
    QSharedPointer<QAction> currentPage;
    QMetaObject::Connection currentPageConnection;
    QSharedPointer<QAction> pageCount;
    QMetaObject::Connection pageCountConnection;
    QPointer<QAction> sheet;
    bool canvasToolRemembered = false;
    QSharedPointer<QAction> canvasTool;
    QSharedPointer<KivoCoursewareModel> courseware;
    KivoCoursewarePaginationModel *q;

signals:
    void coursewarePrepared_ui(bool ready);
    void endCurrentPageEdit_ui();
    void adjustPageToolbarWidth(int pageCount, int currentPage, bool isOperateEnabed);
    void refresh_ui();

public slots:
    void onPrevPageChanged();
    void onNextPageChanged();
    void onCurrentPageChanged();
    void onPageCountChanged();
    void onIsExcelModeChanged();
};
