#pragma once
// The widgets and state of the page tool bar: the page area (page turning, a page label or the
// sheet picker in one stack), the zoom controls with their pop-up list, the canvas tool button,
// the attached pagination model and the zoom value list of the host.

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

class KivoCoursewarePageToolBar;
class KivoCoursewarePaginationModel;
class KivoCoursewareSheetCombox;
class KivoEditableToolButton;
class KivoToolButton;
class QAction;
class QFrame;
class QIntValidator;
class QLabel;
class QListView;
class QModelIndex;
class QStackedLayout;
class QStringListModel;
class QWidget;

class KivoCoursewarePageToolBarPrivate : public QObject
{
    Q_OBJECT

public:
    explicit KivoCoursewarePageToolBarPrivate(KivoCoursewarePageToolBar *toolBar);
    ~KivoCoursewarePageToolBarPrivate() override;

    // Width rules of the page area for a page count; true when the widths changed.
    bool updatePaginationWidth(int pageCount);
    // Fixed width of the whole tool bar from its parts and the title stack index.
    void adjustToolBarWidth();
    // Follows the attached model's feature bits, sheet state and page count.
    void refresh();
    // Back to the detached state: every page field "-", no canvas tool button.
    void reset();
    // A live model whose feature word allows turning pages.
    bool isPageFlipMode() const;
    // The page area and the zoom controls show only where the model's features ask for them
    // (shown without a model).
    bool isPageAreaWanted() const;
    bool isZoomWanted() const;
    void bindCanvasToolAction(QAction *action);
    void onStackPageChanged(int index);
    void onSheetChanged(QString sheet, int index);
    void onZoomSelectorClicked();
    void onZoomListClicked(const QModelIndex &index);
    void zoomIn();
    void zoomOut();
    void setZoomListCurrentRow(int row);

    QPointer<KivoCoursewarePaginationModel> model;
    // The attached model's address, to recognise it in its destroyed signal (the weak
    // reference already reads null there).
    QObject *modelIdentity = nullptr;
    QList<QMetaObject::Connection> modelConnections;

    QFrame *pageArea = nullptr;
    QStackedLayout *pageStack = nullptr;
    int pageTurnWidth = 0;
    QLabel *pageLabel = nullptr;
    KivoCoursewareSheetCombox *sheetPicker = nullptr;
    KivoToolButton *previousButton = nullptr;
    KivoToolButton *nextButton = nullptr;
    QFrame *pageNumberFrame = nullptr;
    KivoEditableToolButton *currentPageEditor = nullptr;
    QIntValidator *validator = nullptr;
    KivoToolButton *slashButton = nullptr;
    KivoToolButton *pageCountButton = nullptr;
    QFrame *pageTurnFrame = nullptr;

    int titleStackIndex = 0;

    KivoToolButton *canvasToolButton = nullptr;
    QList<QMetaObject::Connection> canvasActionConnections;
    QFrame *zoomContainer = nullptr;
    KivoToolButton *zoomOutButton = nullptr;
    KivoToolButton *zoomInButton = nullptr;
    KivoToolButton *zoomSelector = nullptr;

    QStringListModel *zoomValues = nullptr;
    QMetaObject::Connection zoomValuesDestroyed;
    QPointer<QWidget> zoomPopup;
    QListView *zoomList = nullptr;

    QFrame *line = nullptr;
    QFrame *canvasLine = nullptr;

    KivoCoursewarePageToolBar *q;

private:
    void build();
};
