#pragma once
// The application object of the client: start-up, the continuation once the
// data-collection library is ready, the home window, the meeting windows coming and
// going, and the shut-down order.

#include "services/ikivoupgradeinterceptor.h"
#include "settings/ikivosettingsplacement.h"
#include "settings/ikivosettingswarmup.h"

#include <QApplication>
#include <QFuture>
#include <QMap>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUdpSocket>
#include <QVector>

#include <atomic>
#include <thread>

class QTranslator;
class QWidget;
class KivoFirstWindowQueue;
class KivoHomeController;
class KivoLocalPeer;

// The application object implements the interfaces through which the upgrade checker and the
// settings controller, which live in lower layers, reach it.
class KivoDovanEntry : public QApplication,
                       private IKivoUpgradeInterceptor,
                       private IKivoSettingsWarmUp,
                       private IKivoSettingsPlacement
{
    Q_OBJECT
public:
    KivoDovanEntry(const QString &appId, int &argc, char **argv);
    ~KivoDovanEntry() override;

    // Process-wide preparation that must happen before the application object exists:
    // environment, high-DPI rounding policy and application attributes.
    static void prepareEnvironment();
    // The part of prepareEnvironment that keeps the OpenGL driver out: the client paints with
    // the raster engine only, so the X11 platform loads no GL integration (and with it no GL
    // driver) unless QT_XCB_GL_INTEGRATION already names one.
    static void prepareGraphicsEnvironment();
    // The "scale_factor" text of a primary-screen pixel ratio ("10", "12", "15", "17", "20").
    static QString scaleFactorText(qreal devicePixelRatio);
    // Hands the services the entry points of the meeting-room and widget libraries, and the
    // creators of the meeting and home layers' parts they own.
    static void connectPlatformLibraries();
    // Records the primary screen's scale as the application property "scale_factor".
    void recordScaleFactor();

    void initialize(bool firstInstance);
    void uninitialize();
    bool isRestartRequested() const;

    // Single instance and launch-URL hand-over.
    bool isRunning();
    void setActivationWindow(QWidget *window, bool activateOnMessage);
    bool hasProtocolUrl() const;
    QString protocolUrl() const;
    void enableProtocolSocket(bool enable, bool isListener);
    bool sendProtocol();
    void updateProtocalFlagValue(int flag, bool value);
    bool checkIfProtocolReady() const;
    void flushPendingProtocol();

    KivoHomeController *currentHomeController() const;

signals:
    void messageReceived(const QString &message);

public slots:
    bool sendMessage(const QString &message, int timeout);
    bool sendMessage(const QString &message);
    void activateWindow();

protected:
    bool event(QEvent *e) override;

private slots:
    void onUpgradeRequestAppQuit();
    void onPrimaryRoomWindowDestroyed();
    void onPrimaryRoomWindowDestroyedByQueue();
    // Builds the meeting window once the media of the join went first (KivoJoinPace).
    void onRoomLoginSucceed();
    void showRoomWindow();
    // At a server (once the first window is on screen, and at the sign-in): the meetings' media
    // made ready ahead of the first join, off this thread.
    void prepareMeetingMedia();
    void onAppDCInitFinished(int errorCode);
    void onPreferenceUpdated(bool success);
    void onUpgradeTriggered(bool update);
    void onCheckUpgradeFinished(bool needUpgrade, bool isForce, int errorCode);
    void onProtocalSocketReadyRead();

private:
    void sysInit(const QString &appId);
    void processAfterAppDCFinished();
    void showEntryView();
    void onLoginResponse(bool success);
    // Next to the home window (IKivoSettingsPlacement).
    QPoint settingsWindowPosition(const QSize &size) const override;
    // The warm-up starts once the first window is on screen (IKivoSettingsWarmUp).
    void scheduleWarmUp(QObject *context, std::function<void()> start) override;

    // The key-value cache's folder.
    void initCacheManager(const QString &folder);
    // Whether another interface language was chosen during this run.
    bool languageSwitched() const;

    // Working folders, logger, style and resources.
    void initLogger();
    void initCache();
    void initAppCommonStyle();
    bool initResources();

    // Crash dumps.
    bool initBreakpad();
    // Prepares the error reporter's command line from the current state; a crash starts the
    // reporter with the line as last prepared.
    void crashCallback();
    // Translators and the interface language.
    bool initTranslator();
    QTranslator *initTranslator(const QString &name, const QString &lang);
    void initCountryCodes();
    // Upgrade hand-over.
    void hookUpgradeChecker();
    void checkUpgrade();
    void runDeferredUpgradeSteps();
    // Analytics start and end.
    void initAnalytics();
    bool isFirstDay() const;
    void sendAnalyticsEndEvent();
    void setAnalyticsIdentity();
    void flushAnalytics(int count);
    // Start-up diagnostics and device information: initDeviceInfo answers the device id and name.
    void displaySystemInfo();
    void displayAppInfo();
    QPair<QString, QString> initDeviceInfo();
    // Both of the above, with the device's line in the log; runs once the first window is shown.
    void describeDevice();

    KivoLocalPeer *instancePeer = nullptr;
    QPointer<QWidget> activationWindow;
    QVector<int> requiredLaunchFlags;
    QMap<int, bool> launchFlags;
    QString launchUrl;
    QUdpSocket launchSocket;
    QByteArray launchSecret; // what a launch-URL datagram must carry; set by the listener
    // The listener's port and secret being written for a second process (off the main thread:
    // the settings file is synced to disk).
    QFuture<void> launchSettingsWritten;
    bool installAfterRoomsClosed = false;
    bool quitAfterRoomsClosed = false;
    bool appDcReady = false;
    QMap<int, bool> appDcPendingWork;
    std::atomic_flag crashReported = ATOMIC_FLAG_INIT;
    bool restartRequested = false;
    qint64 appStartTime = 0;
    qint64 appEndTime = 0;
    QTranslator *mainTranslator = nullptr;
    KivoHomeController *homeController = nullptr;
    // Start-up work that waits until the first window is on screen.
    KivoFirstWindowQueue *firstWindowQueue = nullptr;
    // Looks the skin's font up while the start-up goes on (see lookUpFontsAhead).
    std::thread fontLookup;
    void lookUpFontsAhead();
    void waitForFontLookup();

    // Upgrade hand-over: installed in the upgrade checker; true when the application object
    // takes over a triggered upgrade (asks in the settings window during a meeting).
    bool upgradeInterceptor(bool fromManualDetect);
    bool interceptUpgradeTrigger(bool fromManualDetect) override;
};
