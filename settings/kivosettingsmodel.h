#pragma once
// The application-wide settings store. Every user choice lives in one ini file (organisation
// and application both the build name, under the user-scope ini path the application object
// sets first); reads and writes go straight to it, group by group, with the defaults below.
// Next to the stored values the model holds the run-time state that goes with them: the
// checkable actions that menus and settings pages share, and the small list models the pages
// show. Only the settings controller creates it (KivoSettingsController::model); everybody
// reaches it through that accessor. GUI thread only.
//
// Language values: 0 Simplified Chinese, 1 Traditional Chinese, 2 English, 3 Japanese, 4 Korean.

#include "settings/deviceentry.h"

#include <QObject>
#include <QSize>
#include <QSharedPointer>
#include <QString>
#include <QVariantMap>
#include <QVector>

class KivoDeviceManager;
class KivoDeviceStringListModel;
class KivoObrinSourceModel;
class KivoSecurityInfoModel;
class KivoSettingsModelPrivate;
class KivoStreamInfoModel;
class KivoStreamManager;
class QAction;
class QStringListModel;

class KivoSettingsModel : public QObject
{
    Q_OBJECT

public:
    // name: the program's build name (ini organisation and application); videoQuality: the
    // "video_quality" object of the settings configuration (may be empty).
    KivoSettingsModel(const QString &name, const QVariantMap &videoQuality, QObject *parent = nullptr);
    ~KivoSettingsModel() override;

    // The private part, for the settings controller's page wiring.
    KivoSettingsModelPrivate *privateModel() const;

    // Interface language: the stored one, else derived from the system language (nothing is
    // written then). Storing one marks the language as switched for the rest of the run.
    int currentLanguage() const;
    void setCurrentLanguage(int language);
    bool languageSwitched() const;
    bool isLanguageChinese() const;
    bool isLanguageChineseVariant() const;
    // Rows are the language values (texts taken once, when the list is built).
    QStringListModel *languageListModel();

    // Seconds since 1970 of the last launch, 0 when none is stored.
    qint64 appLaunchTime() const;
    void setAppLaunchTime(qint64 time);
    // False exactly once per settings file (it records the first query), true afterwards.
    bool isAutoRunInited();

    QString loginName() const;
    void setLoginName(const QString &name);
    QString quickJoinName() const;
    void setQuickJoinName(const QString &name);
    QString countryCode() const;
    void setCountryCode(const QString &code);

    bool isAccountMenuRedHintEnabled() const;
    void enableAccountMenuRedHint(bool enabled);
    bool isTitleBarRedHintEnabled() const;
    void enableTitleBarRedHint(bool enabled);

    // Defaults of new meetings.
    bool isAttendeeCameraEnabled() const;
    void enableAttendeeCamera(bool enabled);
    bool isAttendeeMicrophoneEnabled() const;
    void enableAttendeeMicrophone(bool enabled);
    bool isHostCameraEnabled() const;
    void enableHostCamera(bool enabled);
    bool isHostMicrophoneEnabled() const;
    void enableHostMicrophone(bool enabled);
    bool isCreateOptionExpanded() const;
    void enableCreateOptionExpand(bool enabled);

    bool isScheduleDisplayAll() const;
    void setScheduleDisplayAll(bool all);
    int scheduleMode() const;
    void setScheduleMode(int mode);

    // The advert the user closed in a slot group (-1 when none) and when a close-time group was
    // last closed (seconds since 1970, 0 when never).
    int advertisementsId(const QString &group) const;
    void setAdvertisementsId(const QString &group, int id);
    quint64 advertisementsTimeStamp(const QString &group) const;
    void setAdvertisementsTimeStamp(const QString &group, qint64 time);

    // Recording: area 0 the whole desktop, 1 the program's window; format 0 "mp4", 1 "flv".
    int recordArea() const;
    int recordFormat() const;
    // The stored folder, else "<documents>/<build name>/record_files" (created, not stored).
    QString recordSavePath() const;
    bool isRecordOpenFolderEnabled() const;
    QStringListModel *recordAreaListModel();
    QStringListModel *recordFormatListModel();

    // Name of the meeting window shown on the primary screen ("0" when none is stored).
    QString primaryScreenWindowName() const;
    void setPrimaryScreenWindowName(const QString &name);

    bool systemSoundOnShareScreen() const;
    void setSystemSoundOnShareScreen(bool enabled);

    bool isCameraFlipEnabled() const;
    bool isCameraFillModeEnabled() const;
    // The own camera's capture size for the room configuration "camera_resolution" (row 2,
    // 1920x1080, outside a room or for a row outside the table).
    QSize currentCameraResolution() const;

    // The published video's current values; index (when given) gets the position in its list,
    // -1 when the value is not listed.
    QSize currentResolution(int *index = nullptr) const;
    uint currentBitrate(int *index = nullptr) const;
    uint currentFramerate(int *index = nullptr) const;
    // The tier of the current quality level (-1 before the first change, 3 for no level).
    int currentVideoQualityLevel() const;
    QVector<QSize> resolutionList() const;
    QVector<uint> bitrateList() const;
    QVector<uint> framerateList() const;
    // One row per configured camera sharpness.
    QStringListModel *sharpnessListModel() const;
    void setCameraSharpness(int index);

    // Double-screen mode: offered (two screens listed) and selected.
    bool isMultiScreenMode() const;
    QAction *screenAutoDetectAction();
    // False when the switch already had that state.
    bool enableScreenAutoDetect(bool enabled);

    // Removes every key of the settings file.
    void clear();

    // Checkable actions shared by menus and pages, made on first use.
    QAction *disableCameraEnterRoomAction();
    QAction *microphoneAutoMutedEnterRoomAction();
    QAction *microphoneAGCAction();
    QAction *systemSoundAction();
    QAction *microphoneEnableAction();
    QAction *speakerEnableAction();
    QAction *microphoneTestAction();
    QAction *speakerTestAction();
    bool isDisableCameraEnterRoom();
    bool isMicrophoneAutoMutedEnterRoom();
    bool isMicrophoneAGCEnabled();
    bool isMicrophoneEnabled();
    bool isSpeakerEnabled();

    // Device list models, made on first use.
    KivoDeviceStringListModel *cameraListModel();
    KivoDeviceStringListModel *microphoneListModel();
    KivoDeviceStringListModel *speakerListModel();
    // The chosen devices (the microphone and speaker fall back to the system default's id).
    QString currentCameraId() const;
    QString currentMicrophoneId() const;
    QString currentSpeakerId() const;
    // Present devices, led by the default-device entry when two or more are present.
    QVector<DeviceEntry> availableCameras() const;
    QVector<DeviceEntry> availableMicrophones() const;
    QVector<DeviceEntry> availableSpeakers() const;
    // Makes the device current (an empty id: the system default) and stores the choice; true
    // when the device was applied (the current non-empty id again is no change).
    bool setCurrentCamera(const QString &id);
    bool setCurrentMicrophone(const QString &id);
    bool setCurrentSpeaker(const QString &id);
    // False when the volume is the cached one.
    bool setCurrentMicrophoneVolume(int volume);
    bool setCurrentSpeakerVolume(int volume);
    // Cached volumes, -1 until known.
    int currentMicrophoneVolume() const;
    int currentSpeakerVolume() const;
    // Pushes the current microphone, speaker and gain control into the engine.
    void applyCurrentSettings();

    // Device switches (always true).
    bool enableMicrophone(bool enabled);
    bool enableSpeaker(bool enabled);
    // False when the gain control already had that state.
    bool enableMicrophoneAGC(bool enabled);
    bool enableSystemSound(bool enabled);
    // The room engine's managers while a room service exists, else the model's own (null
    // unless created for the settings window).
    KivoDeviceManager *deviceManager() const;
    KivoStreamManager *streamManager() const;

    KivoSecurityInfoModel *securityInfoModel();
    KivoStreamInfoModel *streamInfoModel();
    // The camera preview of the settings window (made on first use, camera off until a stream
    // is bound to it).
    QSharedPointer<KivoObrinSourceModel> selfPreviewSource();

signals:
    void currentCameraChanged(QString id);
    void currentCameraSharpnessChanged(int index);
    void currentCameraFlipChanged(bool enabled);
    void currentCameraFillModeChanged(bool enabled);
    void currentMicrophoneChanged(QString id);
    void currentMicrophoneVolumeChanged(QString id, int volume);
    void microphoneAGCStateChanged(bool enabled);
    void currentSpeakerChanged(QString id);
    void currentSpeakerVolumeChanged(QString id, int volume);
    void currentResolutionChanged(QSize resolution);
    void currentBitrateChanged(uint bitrate);
    void currentFramerateChanged(uint framerate);
    void currentVideoQualityLevelChanged(int level);
    // Never emitted by the model: the settings controller forwards the general page's choice.
    void screenModeSelChanged(int index);

public slots:
    bool enableDisableCameraEnterRoom(bool enabled);
    bool enableMicrophoneAutoMutedEnterRoom(bool enabled);
    void onUpdateScreenNamesRequest();
    void enableCameraFlip_fromui(bool enabled);
    void enableVideoFill_fromui(bool enabled);
    void setCurrentCameraSharpness_fromui(int index);
    // The own main stream's quality details, passed on to the network page.
    void setSelfMainStreamQuality(QVariantMap qualities);
    void enableMicrophoneAGC_fromui(bool checked);
    // A position in the available list, or -10 to restore the stored choice.
    void setCurrentCamera_fromui(int index);
    void setCurrentMicrophone_fromui(int index);
    void setCurrentSpeaker_fromui(int index);
    void setCurrentMicrophoneVolume_fromui(int volume);
    void setCurrentSpeakerVolume_fromui(int volume);

private:
    friend class KivoSettingsModelPrivate;
    KivoSettingsModelPrivate *d;
};

// The application's settings model (the app-misc service's settings controller's model); null
// while that service or its settings controller does not exist.
KivoSettingsModel *kivoSettingsModel();
