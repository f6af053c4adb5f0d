#pragma once
// Scene controller of the sharing layout ("sharing") of a meeting window. The room window manager
// makes one per meeting window and drives it through the scene-controller operations (init, load,
// unload, uninit, parent window, order, multi-screen mode, hot keys and tools). It owns the
// sharing scene and wires what lives in it to the room: the courseware widget set, the canvas
// tool bar, the embedded speaker page, the own screen sharing, the video windows of shared screens
// and media files and the cloud-document lists. It decides which controls the scene shows for the
// room's current sharing module, routes short tips and applies the own user's permissions.
// All state lives in the private part. GUI thread only.

#include "platform/kivoroomengine/kivoroomenginetypes.h"
#include "video/kivoroomscenecontroller.h"

#include <QPointF>
#include <QRect>
#include <QSharedPointer>
#include <QSize>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

class KivoCoursewareModel;
class KivoSharingModuleModelQt;
class KivoSharingSceneControllerPrivate;
class KivoSharingToolController;
class KivoUserModelQt;
class KivoVideoSourceModel;
class KivoWindowModel;

class KivoSharingSceneController : public KivoRoomSceneController
{
    Q_OBJECT

public:
    explicit KivoSharingSceneController(QObject *parent);
    ~KivoSharingSceneController() override;

    // "sharing".
    QString sceneName() override;
    // The sharing scene; null before onInitScene.
    QGraphicsScene *scene() override;
    void setParentWindow(QWidget *window) override;
    void setMultiScreenMode(bool multiScreen) override;
    bool setOrder(int order) override;
    bool onRoomHotKeyRequested(QString keyString) override;
    bool onToolStateChanged(QString toolName, bool state) override;
    bool onToolTriggered(QString toolName, QPoint buttonPosition, bool checked) override;
    void onInitScene() override;
    void onUninitScene() override;
    void onLoadScene(int reason) override;
    void onUnloadScene(int reason) override;
    void handleNetworkBroken(int errorCode) override;
    void handleReconnect(int errorCode) override;
    void onCanvasToolBarShowRequested(int state) override;

    // Stores the top tool bar's controller (not owned) and routes screenSharingStateChanged to it
    // once. Must be set before onInitScene.
    void setSharingToolController(KivoSharingToolController *controller);
    KivoSharingToolController *sharingToolController() const;
    // Showing or hiding the video-seats view waits until the meeting window is first shown.
    void setVideoSeatsViewDeferred(bool deferred);
    bool isVideoSeatsViewDeferred() const;
    // Attaches (true) or detaches the video-seats view beside the shared content.
    void showVideoSeatsView(bool show);
    // Whether the scene holds the video-seats view now.
    bool isVideoSeatsViewShown() const;
    // This client changed the room's sharing state.
    void setRoomSharingState(bool sharing);

    // The private part (tests and diagnostics).
    KivoSharingSceneControllerPrivate *d_func() const;

signals:
    void tryStartScreenSharingRequested();
    void screenSharingStateChanged(bool isSharing, bool isSelfScreenSharing);
    void windowsSwitch();
    void sharingRequested(QString toolName, QVariantMap params);
    void requestQuitSharing(bool syncToRemote);
    void undoActivedCanvas();
    // For the screenshot selector; not emitted here.
    void screenshotViewSelectorRectChanged(QRect rect);
    void screenshotViewEscapeRequested(qulonglong id);
    void roomWindowVisibleRequested(bool visible);
    void showSharingTipInOtherScene(QString tip, bool isErrorStyle);
    void confirmEndMediaSharingForScreenSharing(QString tip, QStringList btns,
                                                QSharedPointer<KivoSharingModuleModelQt> mediaSharingModule);

public slots:
    void onSetRoomToSharingStateFinished(QString toolName, QVariantMap params);
    void onZoomResponse(double value);
    void onMouseClicked(QPointF scenePos);
    void onPageCanvasToolButtonClicked(bool checked);
    void onRoomWheelRequested(Qt::KeyboardModifiers modifiers, int delta, QPoint pos);
    void onSelfNeedEntryWaitState(bool waitState);
    void onMemberListUpdated();
    void onSelfPermissionChanged(QSharedPointer<KivoUserModelQt> user, uint permissions);
    void onToolbarFullScreenTriggered(bool checked);
    void onStageVideoSeatsChanged(QVector<QSharedPointer<KivoVideoSourceModel>> videoList,
                                  QVector<QSharedPointer<KivoWindowModel>> windowList);
    void onMemberOnStageRequested(QString userId, QRect geometry, QSize parentSize);
    void onCurrentSharingModuleUpdateToMediaFile(QSharedPointer<KivoVideoSourceModel> videoSource);
    void onCurrentSharingModuleUpdateToCourseware(QSharedPointer<KivoCoursewareModel> courseware);
    void onCurrentSharingModuleUpdateToEmpty();
    void onClosingSharingModuleRequested(QString moduleId, QString title, bool begin, int errorCode);
    void onCoursewareCanvasRemovedNotify(QSharedPointer<KivoCoursewareModel> courseware);
    void onEndCurrentSharingRequested();
    void onEndCurrentSharingModuleRequested();
    void onEndScreenSharingRequested();
    void onEndCoursewareSharingFromMenuRequested(QSharedPointer<KivoCoursewareModel> courseware);
    void onClearSharingsWindowByKickOut(QString userId);
    void onCoursewareEditCurrentPageRequested(QString id, QString text);
    void onCoursewareSharingRequested(QVariantMap params);
    void onCoursewareLoadFinished(QSharedPointer<KivoCoursewareModel> courseware);
    void onCoursewareRenderFinished(QSharedPointer<KivoCoursewareModel> courseware);
    void onSetCurrentSharingModulePostCoursewareOpen(QString coursewareId);
    void onEffectiverRectChanged(QSize size, QRect effectiveRect);
    void onStageVideoWindowSizeChanged(QSize size);
    void onRoomWindowReadyMaxRestore() override;
    void onCanvasToolItemTriggered(int index, bool checked);
    void onCanvasToolSelectedItemChanged(int index, QString sectionName, QVariant data);
    void onCanvasToolVisibleRequested(bool visible);
    void onCanvasToolBarHidden();
    void onMediaPlayRequestedAfterSharingVideoWindowRemoved(uint destroySeq, QString userId,
                                                            QSharedPointer<KivoWindowModel> windowModel);
    void handleMediaPlayRequested(QString path);
    void onMediaPlayError(QString path, int error);
    void onMediaVideoSourceChanged(QVector<QSharedPointer<KivoVideoSourceModel>> videoList,
                                   QVector<QSharedPointer<KivoWindowModel>> windowList);
    void onTopLevelMediaPlayHotKeyRequested(QString sourceId, QString keyString);
    void showScreenSharingVideoWindow(QSharedPointer<KivoVideoSourceModel> videoSource,
                                      QSharedPointer<KivoWindowModel> windowModel);
    void onRefreshUiForUserScreenSharing(QStringList userList);
    void onScreenSharingQuit();
    void showSharingTip(QString tip, bool isErrorStyle, bool checkIfLastSharingModule);
    void showSharingTip(QString tip, bool isErrorStyle);
    void showSharingTip(QString tip);
    void showSharingTipDialog(QString tip);
    void onGuidePageShow();
    void onGuidePageFileSharingRequested();
    void onGuidePageOpenCanvasRequested();
    void onGuidePageScreenSharingRequested();
    void onGuidePageMediaSharingRequested();

    // The layout manager's layoutModeChanged: mode 3 shows the video seats beside the content.
    void onRoomLayoutModeChanged(RoomService::LayoutMode mode);

private:
    friend class KivoSharingSceneControllerPrivate;
    KivoSharingSceneControllerPrivate *d = nullptr;
};
