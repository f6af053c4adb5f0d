#include "settings/kivosettingsmodelprivate.h"

#include "app/kivosettingskeys.h"
#include "platform/kivoroomengine/kivodevicemanager.h"
#include "platform/kivoroomengine/kivostreammanager.h"
#include "platform/oscompat/kivolog.h"
#include "settings/kivodevicestringlistmodel.h"
#include "settings/kivosettingsmodel.h"

#include <QAction>
#include <QSettings>
#include <QSignalBlocker>

namespace {
const char *const kModule = "Settings";

const char *boolText(bool value)
{
    return value ? "true" : "false";
}
} // namespace

KivoSettingsModelPrivate::KivoSettingsModelPrivate(KivoSettingsModel *model)
    : QObject(model)
    , q(model)
{
}

KivoSettingsModelPrivate::~KivoSettingsModelPrivate()
{
    // The actions without a parent belong to the model.
    delete disableCameraEnterRoomAction;
    delete microphoneAutoMutedEnterRoomAction;
    delete microphoneAGCAction;
    delete microphoneEnableAction;
    delete speakerEnableAction;
    delete systemSoundAction;
    delete screenAutoDetectAction;
}

void KivoSettingsModelPrivate::init(const QString &buildName, const QVariantMap &videoQuality)
{
    name = buildName;
    videoQualityConfig = videoQuality;
    settings = new QSettings(QSettings::IniFormat, QSettings::UserScope, name, name, this);
    KIVO_LOG(kModule, "[%s][%s] settings's path is %s", settings->fileName().toUtf8().constData());
    if (!sharpnessListModel)
        sharpnessListModel = new QStringListModel(q);
    if (!recordFormatListModel)
        recordFormatListModel = new QStringListModel({QStringLiteral("mp4"), QStringLiteral("flv")}, q);
}

QVariant KivoSettingsModelPrivate::value(const QString &group, const QString &key, const QVariant &defaultValue) const
{
    settings->beginGroup(group);
    const QVariant result = settings->value(key, defaultValue);
    settings->endGroup();
    return result;
}

bool KivoSettingsModelPrivate::contains(const QString &group, const QString &key) const
{
    settings->beginGroup(group);
    const bool result = settings->contains(key);
    settings->endGroup();
    return result;
}

void KivoSettingsModelPrivate::setValue(const QString &group, const QString &key, const QVariant &value)
{
    settings->beginGroup(group);
    settings->setValue(key, value);
    settings->endGroup();
}

QAction *KivoSettingsModelPrivate::makeStoredAction(const QString &group, const QString &key, bool defaultValue)
{
    auto *action = new QAction(nullptr);
    action->setCheckable(true);
    action->setChecked(value(group, key, defaultValue).toBool());
    return action;
}

void KivoSettingsModelPrivate::initVirtualDeviceManager()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (!ownDeviceManager)
        ownDeviceManager = new KivoDeviceManager(q);
}

void KivoSettingsModelPrivate::unitVirtualDeviceManager()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (!ownDeviceManager)
        return;
    disconnect(ownDeviceManager, nullptr, nullptr, nullptr);
    delete ownDeviceManager;
    ownDeviceManager = nullptr;
}

void KivoSettingsModelPrivate::initVirtualStreamManager()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (ownStreamManager)
        return;
    ownStreamManager = new KivoStreamManager(q);
    ownStreamManager->initialize(true, 0, true);
}

void KivoSettingsModelPrivate::unitVirtualStreamManager()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (!ownStreamManager)
        return;
    ownStreamManager->uninitialize();
    delete ownStreamManager;
    ownStreamManager = nullptr;
}

void KivoSettingsModelPrivate::enableCameraViewOption(const QString &key, bool enabled)
{
    KIVO_LOG(kModule, "[%s][%s] %s", boolText(enabled));
    const bool wasBlocked = blockSignals(true);
    if (!contains(kKivoSettingsCamera, key) || value(kKivoSettingsCamera, key).toBool() != enabled) {
        setValue(kKivoSettingsCamera, key, enabled);
        KivoDeviceStringListModel *cameras = q->cameraListModel();
        if (key == kKivoSettingsFlip) {
            emit cameras->cameraFlipEnableChanged_toui(enabled);
            emit q->currentCameraFlipChanged(enabled);
        } else {
            emit cameras->cameraFillModeChanged_toui(enabled);
            emit q->currentCameraFillModeChanged(enabled);
        }
    }
    blockSignals(wasBlocked);
}

void KivoSettingsModelPrivate::screenModeSelChanged_fromui(int index)
{
    screenModeSel = index;
}

void KivoSettingsModelPrivate::enableScreenAutoDetect_fromui(bool checked)
{
    QAction *action = q->screenAutoDetectAction();
    const QSignalBlocker blocker(action);
    q->enableScreenAutoDetect(checked);
}

void KivoSettingsModelPrivate::setCurrentRecordArea_fromui(int index)
{
    setValue(kKivoSettingsRecord, kKivoSettingsArea, index);
    KIVO_LOG(kModule, "[%s][%s] set default record area index %d", index);
}

void KivoSettingsModelPrivate::setCurrentRecordFormat_fromui(int index)
{
    setValue(kKivoSettingsRecord, kKivoSettingsFormat, index);
    KIVO_LOG(kModule, "[%s][%s] set default record format index %d", index);
}

void KivoSettingsModelPrivate::setCurrentRecordSavePath_fromui(QString path)
{
    setValue(kKivoSettingsRecord, kKivoSettingsPath, path);
    KIVO_LOG(kModule, "[%s][%s] set default record save path %s", path.toUtf8().constData());
}

void KivoSettingsModelPrivate::enableRecordOpenFolder_fromui(bool enabled)
{
    setValue(kKivoSettingsRecord, kKivoSettingsOpenFolderEnabled, enabled);
    KIVO_LOG(kModule, "[%s][%s] %s", boolText(enabled));
}
