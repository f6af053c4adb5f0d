#pragma once
// The state and the work of the screen-sharing manager: the state machine, the three actions the
// overlays trigger, the desktop view manager, the capture target with its capture parameters and
// the following of the shared region and window. GUI thread only.

#include "platform/kivoroomengine/kivomediatypes.h"
#include "platform/kivoroomengine/kivoroomenginetypes.h"
#include "platform/oscompat/kivoscreeninfo.h"
#include "settings/video/kivovideosourcemodel.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSharedPointer>
#include <QSize>
#include <QVariantMap>
#include <QVector>

#include <functional>

class KivoDesktopViewManager;
class KivoSharingScreenManager;
class KivoTipDialog;
class KivoUserModelQt;
class KivoWindowModel;
class QAbstractTransition;
class QAction;
class QEventLoop;
class QScreen;
class QState;
class QStateMachine;

class KivoSharingScreenManagerPrivate : public QObject
{
    Q_OBJECT

public:
    explicit KivoSharingScreenManagerPrivate(KivoSharingScreenManager *manager);
    ~KivoSharingScreenManagerPrivate() override;

    KivoSharingScreenManager *q;
    int sharingType = 0;
    QRect regionRect = QRect(0, 0, 320, 180);
    QString screenName;
    KivoWindowHandle windowHandle = 0;
    QString windowTitle;
    int lastCreateError = 0;
    uint createRequestId = 0;
    int captureFps = 15;
    int targetId = 0;
    bool roomWindowVisible = true;
    bool firstNotSharedEntry = true;
    bool videoCreated = false;
    bool kickedOut = false;
    bool disconnectedWhileReady = false;
    bool shareComputerSound = false;
    std::function<bool()> screenSharingChecker;
    std::function<QRect()> sharingRegionGetter;
    std::function<QScreen *()> currentScreenGetter;
    QStateMachine *stateMachine = nullptr;
    QState *NotShared = nullptr;
    QState *SelectTarget = nullptr;
    QState *ReadyShare = nullptr;
    QState *Sharing = nullptr;
    QState *PendingStopShare = nullptr;
    QState *ShareInterrupt = nullptr;
    int selectedTargetType = 0;
    QVariantMap selectedTargetParams;
    QVariantMap streamParams;
    QVector<QVariantMap> windowStack;
    QAction *cancelAction = nullptr;
    QAction *stopAction = nullptr;
    QAction *confirmAction = nullptr;
    KivoDesktopViewManager *desktopViewManager = nullptr;
    QString pendingEndDialogTip;
    QString pendingEndToastTip;
    QSize lastAdjustedSize = QSize(0, 0);
    QRect windowRect;
    QEventLoop *stopWaitLoop = nullptr;
    // The stop question while it is open.
    QPointer<KivoTipDialog> stopDialog;

    // Getting ready and ending.
    bool readyToshareProcessing();
    void onCountDownFinish();
    void onScreenshotViewEscapeHotKeyRequested(qulonglong id);
    void startCaptureScreen(int fps);
    void stopScreenCapture();
    bool cancelSharingScreen(bool forceDestoryModule);
    QAbstractTransition *generateIneffectiveTransition();

    // The capture target and its parameters.
    bool submitShareTarget();
    void initPlayParams(QSize &size);
    bool adjustPlayParms(QSize size);
    static QSize calcCaptureResolution(QSize size);
    static uint calcCaptureBitrate(QSize size);
    static int calcCaptureFps(QSize size);
    static QSize limitCaptureResolution(QSize size);
    QString sharingTargetName() const;
    QScreen *sharingScreen() const;
    QScreen *screenForRect(QRect rect, bool scaled) const;
    KivoScreenInfo sharingScreenInfo() const;
    // What is shared on the desktop: the screen, the window or the region (empty: nothing).
    QRect sharedArea() const;
    // Where a window of that size goes so that it stays out of the shared area: centred on the
    // preferred screen, or beside the area there (right, left, below, above), or centred on
    // another screen; centred on the preferred screen when it fits nowhere outside.
    static QRect placeOutside(const QSize &size, const QRect &shared, const QRect &preferred, const QList<QRect> &screens);
    static KivoScreenInfo screenInfoForRect(QRect rect, bool scaled);
    QVariantMap sharingTargetInfo() const;
    bool restoreShareWindow();
    bool applyShareWindow();
    void handleShareWindowClosed();

    bool isActive(QState *state) const;

signals:
    void notSharedStateRequest();
    void selectTargetStateRequest();
    void readyShareStateRequest();
    void sharingStateRequest();
    void pendingStopShareStateRequest();
    void shareInterruptStateRequest();
    void roomReconnectNotify();
    void roomDroppedNotify();
    void roomDisconnectNotify();
    void makeSureSelectTargetRequest();
    void sharingStateBecomePureVideo();
    void makeSureStopScreenShare();

public slots:
    void onScreenCountChanged(int count);
    void onScreenResized(int);
    void onScreenSharingVideoSourceChanged(QSharedPointer<KivoVideoSourceModel> screenVideoSource,
                                           QSharedPointer<KivoWindowModel> screenWindowModel);
    void onSelfScreenSharingEndupByRemote();
    void onScreenSharingEndup(QString userId);
    void onSharingStateChanged(bool isSharing);
    void onNotSharedStateEntered();
    void onNotSharedStateExited();
    void onSelectTargetStateEntered();
    void onSelectTargetStateExited();
    void onReadyShareStateEntered();
    void onReadyShareStateExited();
    void onSharingStateEntered();
    void onSharingStateExited();
    void onPendingStopShareStateEntered();
    void onPendingStopShareStateExited();
    void onShareInterruptStateEntered();
    void onShareInterruptStateExited();
    void onReadyShareToSharingTransition();
    void onScreenCaptureWindowError(int error);
    void onScreenCaptureWindowStateChanged(KivoScreenCaptureWindowStatus status_code, KivoWindowHandle handle,
                                           QRect rect);
    void onScreenProcessWindowChanged(KivoScreenCaptureWindowStatus status_code, QVariantMap ProcessParams);
    void setRoomWindowVisible(bool visible, bool force = false);
    void onRoomDisconnect(int error, bool temproary);
    void onRoomReconnect(int error);
    void onRoomKickout(int error, QString customReason);
    void onPermissionChanged(QSharedPointer<KivoUserModelQt> user, uint permissions);
    void onSelfNeedEntryWaitStateNotify(bool waitState);
    void onThumbnailSelectFinished(int share_type, QVariantMap param);
    void switchShareTarget();
    void onStopConferenceRequest();
    void onStopScreenShareActionTriggered();
    QSize calcSharingWindowSize(QRect rect);
    bool stopShareProcess(bool forceDestoryModule = true);
    void onNetworkDroped();

private:
    void buildStateMachine();
    void connectRoomEngine();
    // Stores a dialog tip and asks for the stop (ignored where the state has no such transition).
    void stopWithDialogTip(const QString &tip);
};
