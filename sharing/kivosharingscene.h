#pragma once
// The graphics scene a meeting window shows while something is shared in the room. Everything
// shared is laid out in the effective rectangle: the largest 16:9 rectangle under the optional
// video seats strip (scene property "bounding_rect"). The share container lies at the bottom,
// the video windows of shared sources above it, and the overlays (seats strip, canvas tool bar,
// open-sync tip, guide page, end-sharing button, drag snapshot, camera menu, speaker page) on
// top. The scene also turns hot keys, gestures, the wheel and seat drags into window-model
// changes or requests for its owner. GUI thread only.

#include "video/kivoroomscene.h"

#include <QPixmap>
#include <QPointF>
#include <QRect>
#include <QSharedPointer>
#include <QSize>
#include <QStringList>

class KivoCoursewareSyncModel;
class KivoSharingScenePrivate;
class KivoVideoSourceModel;
class KivoWindow;
class QAction;

class KivoSharingScene : public KivoRoomScene
{
    Q_OBJECT

public:
    // Kinds of video windows.
    enum WindowKind { StageWindow = 0, DesktopWindow = 1, MediaWindow = 2 };

    explicit KivoSharingScene(QObject *parent = nullptr);
    ~KivoSharingScene() override;

    // Puts the share container into the scene; the scene starts without operating rights.
    void initScene();
    // Lets the style sheet select on the kind of shared source ("source_type").
    void updateSourceType(const QString &type);
    // Text of the watermarks of screen-share and media windows created later.
    void setWatermarkText(const QString &text);

    QRect effectiveGeometry() const;
    void onSharingStateChanged(bool on);
    void updateSpeakerPagePos();

    void attachVideoSeatsView(QWidget *view);
    void attachCameraMenu(QWidget *menu, QPoint pos);
    void attachSpeakerPage(KivoWindow *page);
    void attachCanvasToolBar(QWidget *toolBar);
    void setCanvasToolBarVisible(bool visible);
    bool isCanvasToolBarVisible() const;
    void attachCoursewareSyncModel(KivoCoursewareSyncModel *model);
    void attachCurrentSharingListView(QWidget *view);

    void enableGuidePage(bool enabled, bool shareMode);
    bool isGuidePageVisible() const;
    void setDocumentSharingAction(QAction *action);
    void setWhiteboardSharingAction(QAction *action);
    void setScreenSharingAction(QAction *action);
    void setMediaFileSharingAction(QAction *action);
    void enableEndSharingButton(bool enabled);
    void enableCoursewareSyncTip(bool enabled);

    // Video windows of the shared sources.
    KivoWindow *createStageVideoWindow(QSharedPointer<KivoVideoSourceModel> source, bool isSelf, int zOrder, int kind,
                                       int windowState, bool cropMode);
    KivoWindow *findVideoWindow(const QString &sourceId, int kind) const;
    bool isWindowAtPosition(int x, int y, int kind) const;
    void closeStageVideoWindow(const QString &userId, bool tempOnly, int kind);
    void closeExcludeStageVideoWindow(const QStringList &keepIds, int kind);
    void closeSnapshot(const QString &sourceId);
    void enableOperate(const QString &userId, bool enabled);
    void adjustMediaPlayProcess(const QString &sourceId, int offset);
    void adjustMediaPlayVolume(const QString &sourceId, int offset);
    void resetScreenShareWindowPos();
    bool handleZoomHotKey(const QString &key);
    void setVerticalSwipeEnabled(bool enabled);

    void detachCameraMenu() override;
    void showTextHUD(QString text, bool isErrorStyle) override;
    bool handleHotKeyEvent(QString keyString) override;
    void pinchGestureEvent(QPoint centre, double scale, bool finished) override;
    void swipeGestureEvent(int mouseEvent, int direction, int touchCount, QPoint endPoint) override;
    void handleWheelEvent(Qt::KeyboardModifiers modifiers, int delta, QPoint position) override;
    bool isFullScreenRequestBlocked() override;

    // The private part (tests and the owner's diagnostics).
    KivoSharingScenePrivate *d_func() const;

signals:
    void effectiveGeometryChanged(QSize sceneSize, QRect effectiveRect);
    void mouseClicked(QPointF scenePos);
    void pageCanvasToolButtonClicked(bool checked);
    void guidePageShow();
    void endCurrentSharingRequest();
    void stageVideoWindowSizeChanged(QSize size);
    void stageVideoWindowActiveRequest(QString windowId);
    void newStageRequest(QString userId, QRect geometry, QSize parentSize);
    void topLevelMediaWindowHotKeyRequest(QString sourceId, QString keyString);
    void hotKeyRequestFromGestureEvent(QString keyString);
    void wheelRequestFromEvent(Qt::KeyboardModifiers modifiers, int delta, QPoint pos);
    void coursewareScaleValueChangedFromWidget(double value);
    void zoomRequest(double value);

public slots:
    void onRoomWindowReadyMaxRestore();
    void onVideoSeatPressed(QString sourceId, QPixmap snapshot, QPoint pos, QSize size);
    void onVideoSeatReleased(QSharedPointer<KivoVideoSourceModel> videoSource, bool isSelf, int zOrder,
                             bool isCropMode);
    void enableCameraFillMode(bool enabled);
    bool onWidgetZoomResponse(double value);

protected slots:
    void onStageVideoWindowClosed();
    void onStageVideoWindowDragMoving(QPoint pos);
    void onStageVideoWindowActived(QPoint pos);
    void onSceneRectChanged(QRectF rectf);
    void onCanvasToolBarPosInitedTimeout();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    friend class KivoSharingScenePrivate;
    KivoSharingScenePrivate *d = nullptr;
};
