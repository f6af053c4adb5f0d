#pragma once
// Private part of KivoSettingsModel: owns the ini file (KivoSettingsIniStore), the device lists
// (KivoSettingsDeviceLists) and the model's run-time state. The settings controller connects
// the pages to its signals and slots, so it is a Qt object of its own (a child of the model).

#include "settings/kivosettingsdevicelists.h"
#include "settings/kivosettingsinistore.h"

#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QSize>
#include <QString>
#include <QStringListModel>
#include <QVariant>
#include <QVariantMap>
#include <QVector>

class KivoDeviceManager;
class KivoDeviceStringListModel;
class KivoObrinSourceModel;
class KivoSecurityInfoModel;
class KivoSettingsModel;
class KivoStreamInfoModel;
class KivoStreamManager;
class QAction;

class KivoSettingsModelPrivate : public QObject
{
    Q_OBJECT

public:
    explicit KivoSettingsModelPrivate(KivoSettingsModel *model);
    ~KivoSettingsModelPrivate() override;

    // Creates the settings object and the list models every page needs from the start.
    void init(const QString &name, const QVariantMap &videoQuality);


    // The model's own device and stream managers, used by the settings window without a room.
    void initVirtualDeviceManager();
    void unitVirtualDeviceManager();
    void initVirtualStreamManager();
    void unitVirtualStreamManager();

    // Camera view option (flip or fill mode) from a page: written and announced on change.
    void enableCameraViewOption(const QString &key, bool enabled);
    // A checkable action without parent whose initial state comes from the file.
    QAction *makeStoredAction(const QString &group, const QString &key, bool defaultValue);

    // ---- video quality ----
    struct SharpnessEntry
    {
        QString description;
        int width = 0;
        int height = 0;
    };
    struct QualityLevelEntry
    {
        QSize resolution;
        uint bitrate = 0;
        uint framerate = 0;
        int tier = -1; // -1 none, 0 lowest, 1 middle, 2 highest
    };
    // Reads the lists, levels and defaults of the "video_quality" configuration.
    void parseVideoQuality();
    // The tier of the level matching the current values (3: none), announced when it changed.
    void resetQualityLevel();
    bool setResolutionIndex(int index);
    bool setBitrate(uint bitrate);
    bool setFramerate(uint framerate);
    bool setVideoQualityLevel(int level);
    // The position of the first level of that tier, -1 without one.
    int levelPosition(int tier) const;
    // The quality-level choices of the video page: one row per tier 0, 1, 2.
    QStringListModel *qualityLevelModel();
    void updateCameraSharpness(const QString &id);
    // Applies the room's camera resolution to the local preview stream.
    void updatePreviewPlayParams();

signals:
    void currentResolutionChanged_toui(QSize resolution, int index);
    void currentBitrateChanged_toui(uint bitrate, int index);
    void currentFramerateChanged_toui(uint framerate, int index);
    void currentVideoQualityLevelChanged_toui(int level, int index);
    void selfMainStreamQualityChanged_toui(QVariantMap qualities);
    void screenListChanged_toui(QStringListModel *names, int index);

public slots:
    void setResolution_fromui(int index);
    void setBitrate_fromui(int br);
    void setFramerate_fromui(int fps);
    // A position in the level list, or -10 to restore the configured defaults.
    void setQualityLevel_fromui(int index);
    void screenModeSelChanged_fromui(int index);
    void enableScreenAutoDetect_fromui(bool checked);
    void setCurrentRecordArea_fromui(int index);
    void setCurrentRecordFormat_fromui(int index);
    void setCurrentRecordSavePath_fromui(QString path);
    void enableRecordOpenFolder_fromui(bool enabled);

public:

    KivoDeviceStringListModel *cameraListModel = nullptr;
    QStringListModel *sharpnessListModel = nullptr;

    QAction *disableCameraEnterRoomAction = nullptr;
    QStringListModel *recordAreaListModel = nullptr;
    QStringListModel *recordFormatListModel = nullptr;

    KivoDeviceStringListModel *microphoneListModel = nullptr;
    QAction *microphoneEnableAction = nullptr;
    QAction *microphoneAGCAction = nullptr;
    QAction *microphoneAutoMutedEnterRoomAction = nullptr;
    QAction *microphoneTestAction = nullptr;

    KivoDeviceStringListModel *speakerListModel = nullptr;
    QAction *speakerEnableAction = nullptr;
    QAction *speakerTestAction = nullptr;

    // The "video_quality" object of the settings configuration.
    QVariantMap videoQualityConfig;
    QVector<SharpnessEntry> sharpnessList;
    QVector<SharpnessEntry> cameraSharpnessList;
    QVector<QSize> resolutionList;
    QVector<uint> bitrateList;
    QVector<uint> framerateList;
    QVector<QualityLevelEntry> levelList;
    QSize defaultResolution = QSize(640, 360);
    uint defaultBitrate = 614400;
    uint defaultFramerate = 15;
    QSize currentResolution = QSize(640, 360);
    uint currentBitrate = 614400;
    uint currentFramerate = 15;
    int currentLevel = -1;
    QStringListModel *qualityLevelListModel = nullptr;

    KivoSecurityInfoModel *securityInfoModel = nullptr;
    KivoStreamInfoModel *streamInfoModel = nullptr;
    QSharedPointer<KivoObrinSourceModel> selfPreviewSource;
    QStringListModel *screenListModel = nullptr;

    KivoDeviceManager *ownDeviceManager = nullptr;
    KivoStreamManager *ownStreamManager = nullptr;

    QAction *systemSoundAction = nullptr;
    int screenModeSel = 0;
    QAction *screenAutoDetectAction = nullptr;

    QStringListModel *languageListModel = nullptr;
    bool languageSwitched = false;
    // The user's ini file and the device lists.
    KivoSettingsIniStore store;
    KivoSettingsDeviceLists *devices = nullptr;
    KivoSettingsModel *q = nullptr;
    // The build name the file is named after.
    QString name;
};
