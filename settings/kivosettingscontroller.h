#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSharedPointer>
#include <QSize>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

class IKivoSettingsPlacement;
class IKivoSettingsWarmUp;
class KivoHotKeyWindow;
class KivoSettingsAboutPage;
class KivoSettingsContainer;
class KivoSettingsModel;
class KivoToolButton;
class KivoUserModelQt;
class KivoRoomModelQt;
class KivoSettingsAudioPage;
class QAction;
class KivoWavPlayer;
class KivoWindow;
class QWidget;

// The one settings controller of the client (the app-misc service owns it): hands out the
// application-wide settings model and owns the settings window with its page container, the
// speaker-test sound and the hot-key window. The pages and their order come from the
// ":/config/settings" resource; each page is wired to the model and to this controller when the
// window is built. Meeting code closes the window and blocks it while meeting windows come and
// go.
class KivoSettingsController : public QObject
{
    Q_OBJECT

public:
    // One page entry of the settings configuration.
    struct PageConfigEntry
    {
        QString id;
        QString visible = QStringLiteral("true");
        int index = 1000000;
    };

    explicit KivoSettingsController(QObject *parent);
    ~KivoSettingsController() override;

    // The application-wide settings model: made on the first call (with the "video_quality"
    // object of the settings configuration loaded by then), the same object afterwards.
    KivoSettingsModel *model();

    // Loads the configuration and follows preference updates at once; the warm-up (the media
    // engine started once in the background, so that the first show is quick) starts through
    // the warm-up scheduler. A show of the window before the warm-up's engine has reported ends
    // the warm-up (the engine's completion then serves the show); a meeting begun before the
    // warm-up starts leaves the engine to the meeting.
    void initialize();
    // Where the warm-up starts (not owned); without one it starts inside initialize.
    void setWarmUpScheduler(IKivoSettingsWarmUp *scheduler);
    // True from initialize until the warm-up's engine has reported (or the warm-up was ended).
    bool isWarmingUp() const;
    // Detaches everything and releases the window and its container; safe to call twice.
    void uninitialize();

    // The settings window, built with its pages on the first call (which loads the meeting layer
    // when the program has not yet); never null.
    KivoWindow *mainView();
    // The page container of the built window, or null.
    KivoSettingsContainer *container() const;
    // Shows the window unless it is visible already or the show request is refused.
    void showMainView(bool centerOnCursorScreen);
    // Hides the settings window when it exists.
    void closeMainView();
    // Places the window: centred on the cursor's screen and on top, else where the position
    // function says (centred and on top when it has no preference).
    void updateMainViewPosition(bool centerOnCursorScreen);
    // Places the settings window when it is shown (not owned; null: no preference). An interface
    // rather than a function object: the application object implements it itself, as it does
    // the warm-up and upgrade interfaces this layer reaches it by, so no copy of a captured
    // pointer outlives it, and taking it out again (null) is one plain call.
    void setMainViewPositionFunc(IKivoSettingsPlacement *placement);
    // Where the placement puts a settings window of that size ((0, 0) without one).
    QPoint mainViewPosition(const QSize &size) const;
    // Meeting windows are being created or destroyed (true) or have finished changing (false);
    // while true the settings window is not shown.
    void onRoomWindowChanging(bool changing);
    // A two-button question centred on the settings window; "confirm" runs onConfirm, any other
    // button onCancel. A non-empty name lets callers find the open dialog.
    void showDialog(const QString &title, const QString &text, const QString &name,
                    std::function<void()> onConfirm, std::function<void()> onCancel);
    // Connects one page of the window to the model and to this controller.
    void connectUi(QWidget *page);
    // Reads ":/config/settings" once per run.
    void loadSettingsConfig();
    QList<PageConfigEntry> pageConfigs() const;

    // The parsed settings configuration of a document: the elements of a top-level array, or
    // the top-level object; empty for a broken document.
    static QVariantList parseSettingsConfig(const QByteArray &document);
    // The page entries of a parsed configuration (the object members of its first element), in
    // page order.
    static QList<PageConfigEntry> pageConfigsOf(const QVariantList &settingsConfig);
    // Whether a page entry's visibility text shows the page.
    static bool isPageVisible(const QString &visible);

    // Starts the media engine for the settings when no meeting runs; true when its completion
    // will arrive later.
    bool virtualInitSDK();
    // The meeting window's hooks: the user entered a room (the model follows the room's engine),
    // the room is prepared (member statistics start), the user leaves.
    void onRoomLogin();
    void onRoomPrepared();
    void onRoomLogout();
    bool virtualUnitSDK();
    // Asks for the devices signed in to the account; true when the request was sent.
    bool updateDevicesInfo();

public slots:
    void showHotKeyWindow();
    // A tip at the top of the settings window (type as the widget library's top tips; 3 when
    // not given).
    void onShowTip(const QString &tip, int type);
    void onShowTip(const QString &tip);

protected slots:
    void onMemberListUpdated();
    void onMemberMainStreamPlayStateChanged(QSharedPointer<KivoUserModelQt> user, int state, int errorCode);
    void onMemberAuxStreamPlayStateChanged(QSharedPointer<KivoUserModelQt> user, int state, int errorCode);
    // A member's stream started (state 2) or stopped playing: the statistics table follows.
    void onMemberStreamPlayStateChanged(QSharedPointer<KivoUserModelQt> user, int state, int errorCode,
                                        bool fromMainStream);
    void onRoomSDKInitFinished(int errorCode);
    // The number of screens changed: the screen-mode names are rebuilt and a shown settings
    // window comes to the front.
    void onScreenCountChanged(int count);
    void onCommitFeedback(int category, QString contact, QString content);
    void onKickOutDevice(QString deviceId);
    void onMicrophoneAGCStateChanged(bool checked);
    void enableMicrophoneVolumeTest(bool enabled);
    void enableSpeakerVolumeTest(bool enabled);
    void onDeviceError(QString deviceName, int errorCode);
    void onResetRequested();
    void onUpgradeCheckResponse();
    void onCheckUpgradeFinished(bool needUpgrade, bool isForce, int errorCode);
    void onEnvParamsChanged(QVariantMap params);
    void onCacheClearRequest();
    void onFileCacheClearFinished();
    void onUploadLogRequested();
    void onCurrentLanguageChanged(int index);
    void onAutoRunClicked(bool clicked);
    // Stops and starts what the page left and the page entered need (camera preview, device
    // tests, cache size, signed-in devices).
    void onCurrentPageChanged(QString fromItem, QString toItem);
    void onCurrentCameraSharpnessChanged(int index);
    // Prepares a show of the window; false while it must not be shown now.
    bool onShowRequest();
    // The window was hidden: previews and tests stop, and without a meeting the media engine
    // is released.
    void onMainViewHidden();
    void onPreferenceUpdated(bool success);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    // The warm-up's show request: nothing while a meeting runs or its windows change (the
    // meeting's engine serves the settings then).
    void startWarmUp();
    void addPages();
    void updateDeviceParams();
    void enableStatisticsPage(bool enabled);
    // One statistics refresh: processor and memory rows, then the stream table.
    void onStatisticsTick();
    // One microphone-test step: shows the captured level; the last step ends the test.
    void onMicrophoneTestTick();
    KivoSettingsAudioPage *audioPage() const;
    // Checks or unchecks a test action without re-entering the test slots.
    static void setTestActionChecked(QAction *action, bool checked);
    // The meeting-room base runs with this client's application id.
    static bool baseInitialisedForSettings();
    static QSharedPointer<KivoRoomModelQt> currentRoom();
    void stopPreviewAndTests();
    // The outcome of a feedback: on the meeting windows when one is shown, else on the home window.
    static void showFeedbackResult(const QString &text);
    // Privacy and terms links and the version line from the preferences.
    static void fillAboutPage(KivoSettingsAboutPage *about);

    QList<PageConfigEntry> m_pageConfigs;
    QPointer<KivoSettingsContainer> m_container;
    QString m_firstPageId;
    KivoSettingsModel *m_settingsModel = nullptr;
    bool m_deviceSelectionRestored = false;
    bool m_microphoneTesting = false;
    KivoWavPlayer *m_speakerTestPlayer = nullptr;
    int m_microphoneTestTimerId = 0;
    int m_microphoneTestTicks = 0;
    int m_statisticsTimerId = 0;
    bool m_deviceErrorShown = false;
    QMetaObject::Connection m_selfQualityConnection;
    QList<QMetaObject::Connection> m_memberConnections;
    // The parsed settings configuration; its first element holds "video_quality".
    QVariantList m_settingsConfig;
    QPointer<KivoWindow> m_mainView;
    QPointer<KivoHotKeyWindow> m_hotKeyWindow;
    QPointer<KivoToolButton> m_closeButton;
    IKivoSettingsPlacement *m_placement = nullptr;
    IKivoSettingsWarmUp *m_warmUpScheduler = nullptr;
    bool m_roomWindowChanging = false;
    bool m_warmUp = false;
    // The last start of the media engine without a meeting failed.
    bool m_baseStartFailed = false;
};
