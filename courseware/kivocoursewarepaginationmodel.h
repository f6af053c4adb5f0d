#pragma once
// Page state behind the page tool bar: mirrors of the page actions of the courseware in front
// (previous page, next page, current page, page count), the spreadsheet action, a checkable
// canvas-tool toggle and the feature bits that say which page controls are live. Everything it
// does to a courseware goes through the courseware's named actions.

#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>

class KivoCoursewareModel;
class KivoCoursewarePaginationModelPrivate;
class QAction;

class KivoCoursewarePaginationModel : public QObject
{
    Q_OBJECT

public:
    enum Feature : unsigned int {
        FeaturePageNumber = 1,
        FeaturePageFlip = 2,
        FeatureZoom = 4,
        FeatureCanvasTool = 8,
    };

    explicit KivoCoursewarePaginationModel(QObject *parent = nullptr);
    ~KivoCoursewarePaginationModel() override;

    // Detaches the courseware in front, then attaches this one (null: stays detached).
    void connectCourseware(QSharedPointer<KivoCoursewareModel> model, bool prepared);
    void disconnectCourseware();
    // Announces that the attached courseware with this id has finished preparing.
    void setCoursewarePrepared(QString id);

    unsigned int features() const;
    void setFeatures(unsigned int features);

    // Page turning; each needs FeaturePageFlip.
    void firstPage();
    void lastPage();
    void nextPage();
    void previousPage();

    bool isCanvasToolVisible() const;
    void setCanvasToolVisible(bool visible, bool notify);
    // Shows a non-zero page number without asking for a page change.
    void setCurrentPageText(QString text);

    QAction *previousPageAction() const;
    QAction *nextPageAction() const;
    QAction *currentPageAction() const;
    QAction *pageCountAction() const;
    QAction *canvasToolAction() const;
    // The courseware's spreadsheet action; null when none or gone.
    QPointer<QAction> sheetAction() const;

    // The private part carries the page tool bar's signals.
    KivoCoursewarePaginationModelPrivate *d_func() const;

signals:
    // The user typed a page number (or a first/last page request wrote one); id is the
    // courseware's.
    void currentPageEditRequest(QString id, QString text);
    void canvasToolVisibleRequested(bool visible);

private:
    void announceToolbarWidth();

    KivoCoursewarePaginationModelPrivate *d;
};
