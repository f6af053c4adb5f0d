#pragma once
// Private part of KivoSettingsModel: owns the ini settings object and the model's run-time
// state. The settings controller connects the pages to its signals and slots, so it is a Qt
// object of its own (a child of the model).

#include <QObject>
#include <QSize>
#include <QString>
#include <QStringListModel>
#include <QVariant>
#include <QVariantMap>

class KivoDeviceManager;
class KivoDeviceStringListModel;
class KivoSecurityInfoModel;
class KivoSettingsModel;
class KivoStreamInfoModel;
class KivoStreamManager;
class QAction;
class QSettings;

class KivoSettingsModelPrivate : public QObject
{
    Q_OBJECT

public:
    explicit KivoSettingsModelPrivate(KivoSettingsModel *model);
    ~KivoSettingsModelPrivate() override;

    // Creates the settings object and the list models every page needs from the start.
    void init(const QString &name, const QVariantMap &videoQuality);

    // One read or write of a key in its group.
    QVariant value(const QString &group, const QString &key, const QVariant &defaultValue = QVariant()) const;
    bool contains(const QString &group, const QString &key) const;
    void setValue(const QString &group, const QString &key, const QVariant &value);

    // The model's own device and stream managers, used by the settings window without a room.
    void initVirtualDeviceManager();
    void unitVirtualDeviceManager();
    void initVirtualStreamManager();
    void unitVirtualStreamManager();

    // Camera view option (flip or fill mode) from a page: written and announced on change.
    void enableCameraViewOption(const QString &key, bool enabled);
    // A checkable action without parent whose initial state comes from the file.
    QAction *makeStoredAction(const QString &group, const QString &key, bool defaultValue);

signals:
    void currentResolutionChanged_toui(QSize resolution, int index);
    void currentBitrateChanged_toui(uint bitrate, int index);
    void currentFramerateChanged_toui(uint framerate, int index);
    void currentVideoQualityLevelChanged_toui(int level, int index);
    void selfMainStreamQualityChanged_toui(QVariantMap qualities);
    void screenListChanged_toui(QStringListModel *names, int index);

public slots:
    void screenModeSelChanged_fromui(int index);
    void enableScreenAutoDetect_fromui(bool checked);
    void setCurrentRecordArea_fromui(int index);
    void setCurrentRecordFormat_fromui(int index);
    void setCurrentRecordSavePath_fromui(QString path);
    void enableRecordOpenFolder_fromui(bool enabled);

public:
    bool deviceSignalsConnected = false;

    KivoDeviceStringListModel *cameraListModel = nullptr;
    QString currentCameraId;
    QStringListModel *sharpnessListModel = nullptr;

    QAction *disableCameraEnterRoomAction = nullptr;
    QStringListModel *recordAreaListModel = nullptr;
    QStringListModel *recordFormatListModel = nullptr;

    KivoDeviceStringListModel *microphoneListModel = nullptr;
    QString currentMicrophoneId;
    int microphoneVolume = -1;
    QAction *microphoneEnableAction = nullptr;
    QAction *microphoneAGCAction = nullptr;
    QAction *microphoneAutoMutedEnterRoomAction = nullptr;
    QAction *microphoneTestAction = nullptr;

    KivoDeviceStringListModel *speakerListModel = nullptr;
    QString currentSpeakerId;
    int speakerVolume = -1;
    QAction *speakerEnableAction = nullptr;
    QAction *speakerTestAction = nullptr;

    // The "video_quality" object of the settings configuration.
    QVariantMap videoQualityConfig;

    KivoSecurityInfoModel *securityInfoModel = nullptr;
    KivoStreamInfoModel *streamInfoModel = nullptr;
    QStringListModel *screenListModel = nullptr;

    KivoDeviceManager *ownDeviceManager = nullptr;
    KivoStreamManager *ownStreamManager = nullptr;

    QAction *systemSoundAction = nullptr;
    int screenModeSel = 0;
    QAction *screenAutoDetectAction = nullptr;

    QSettings *settings = nullptr;
    QStringListModel *languageListModel = nullptr;
    bool languageSwitched = false;
    KivoSettingsModel *q = nullptr;
    // The build name the file is named after.
    QString name;
};
