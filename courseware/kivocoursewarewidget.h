#pragma once
// Shows one courseware (a cloud document and/or a whiteboard canvas shared in the room) in the
// sharing area. Two layers of the same size are stacked: the paged document view below and the
// whiteboard canvas view, with its floating scroll bars, above. The widget keeps both layers
// scrolled together and at the document's aspect ratio, loads the document, publishes the local
// scroll position through the courseware model (at most every 500 ms) so that every member sees
// the same place, applies the positions other members publish, installs the page functions of
// the model, and offers a context menu (previous, next, close) and the Up and Down keys.
// GUI thread only.

#include "courseware/kivocoursewaremodel.h"

#include <QMap>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>
#include <QRect>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <functional>

class KivoCoursewareCanvasView;
class KivoDocsDocument;
class KivoDocsView;
class QWheelEvent;
class KivoFixedAspectRatioLayout;
class KivoFloatScrollBar;
class QFrame;
class QScrollBar;
class QStackedLayout;
class QTimer;

class KivoCoursewareWidget : public QPushButton
{
    Q_OBJECT

public:
    using ContentSizeFunction = std::function<QSizeF(QSizeF)>;

    explicit KivoCoursewareWidget(QWidget *parent = nullptr);
    ~KivoCoursewareWidget() override;

    // Shows the courseware (the attached one again is ignored; null only detaches).
    void attachCourseware(CoursewareModel model);
    void detachCourseware();
    CoursewareModel courseware() const;
    // Null until a courseware has been attached.
    KivoCoursewareCanvasView *canvasView() const;
    // The document layer; null without a document payload.
    KivoDocsView *docsView() const;
    KivoDocsDocument *docsDocument() const;

    // "Up" and "Down" move the synchronised scroll bar; true for a handled key.
    bool handleHotKey(const QString &key);
    // The mouse wheel over the canvas moves it too (paged documents); true when it did.
    bool scrollByWheel(QWheelEvent *event);
    void setCanvasTextEditing(bool editing);
    // Aborts the drawing in progress on the canvas shown.
    void abortDrawing();
    // Waits (300 ms steps) until the widget's width settles, then loads the canvas graphics.
    void startBlankCanvasLoadTimer();
    void resetCanvasViewScene();
    void setContentSizeFunction(ContentSizeFunction function);
    // The zoom brackets its own scrolling with these.
    void suspendLocalScrollSync();
    void resumeLocalScrollSync();
    // The room's member count.
    void setMemberCount(int count);
    int memberCount() const;

    // The position last handed to the model, and the one waiting to be published.
    uint pendingScrollPos() const;
    uint publishedScrollPos() const;
    bool isScrollSyncTimerActive() const;
    bool isWaiting() const;

signals:
    void coursewareRenderReady(QSharedPointer<KivoCoursewareModel> model);
    void closeRequested(QSharedPointer<KivoCoursewareModel> model);
    void zoomRestoreRequested();
    void currentFileChange(QString fileName);

public slots:
    void refresh(bool canvasOnly);
    void setOperationEnable(bool enable);
    void clearCache();
    void onWaitStateChanged(bool waitState);

protected slots:
    void onPdfRenderReady();
    void onPdfSizeChanged(QRect viewRect, QSize contentSize, int scrollMin, int scrollMax, int scrollStep);
    void onPdfDocumentStatusChanged(int status);
    void onCanvasRemoteScrollValueChanged(uint value);
    void onCanvasLocalScrollValueChangedByMouseEvent(int value);
    void onCanvasLocalScrollValueChangedByResize(Qt::Orientation orient);
    void onCanvasScrollHandlerHover(Qt::Orientation orient, bool hover);
    void onCanvasFlipPageFailed();
    void onPdfDocumentLoadProcessChanged(double percent);
    void onMenuPreviousPageRequested();
    void onMenuNextPageRequested();
    void onMenuCloseRequested();
    void onBlankCanvasLoadGraphicsTimeout();

protected:
    void timerEvent(QTimerEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void initCanvasView();
    void initPdfPayload();
    void initCoursewareFunctions();
    void loadContent(const QString &docsId, const QString &token);
    bool checkIfPrepared();
    void resetPayload();

    // Scale of the attached courseware's positions: 100000, 1000 or 1.
    uint scrollScale() const;
    // The synchronised orientation: 0 when none.
    int syncOrientation() const;
    KivoFloatScrollBar *canvasSyncBar() const;
    QScrollBar *docsSyncBar() const;
    // Sets both bars from a position (local sync must be off meanwhile).
    void applyPosition(uint value);
    // The canvas view follows its own range, which a resize or a new scene resets: the document's
    // range goes back onto the synchronised bar.
    void restoreCanvasRange();
    void restoreAfterCanvasResize();
    void showLoadFailedIndicator();
    void showLoadFailedDialog();

    KivoFixedAspectRatioLayout *m_aspectLayout = nullptr;
    QFrame *m_container = nullptr;
    QStackedLayout *m_stack = nullptr;
    CoursewareModel m_model;
    bool m_waitState = false;
    QPointer<KivoDocsDocument> m_docsDocument;
    QPointer<KivoDocsView> m_docsView;
    ContentSizeFunction m_contentSizeFunction;
    QPointer<KivoCoursewareCanvasView> m_canvasView;
    uint m_pendingScrollPos = 0;
    uint m_publishedScrollPos = 0;
    int m_scrollTimerId = 0;
    QTimer *m_blankCanvasTimer = nullptr;
    QMap<int, bool> m_prepared;
    int m_memberCount = 1;
    // The range the document layer last asked of the canvas's vertical bar (the bar follows the
    // canvas view's own range, which a resize resets).
    bool m_hasCanvasRange = false;
    int m_canvasRangeMin = 0;
    int m_canvasRangeMax = 0;
    int m_canvasRangeStep = 0;
    bool m_resizeRestorePending = false;
    QMetaObject::Connection m_localSyncConnection;
    QMetaObject::Connection m_refreshConnection;
    QMetaObject::Connection m_sheetConnection;
    QList<QMetaObject::Connection> m_modelConnections;
};
