#include "settings/kivosettingsmodelprivate.h"

#include "app/kivosettingskeys.h"
#include "app/kivouitexts.h"
#include "platform/kivoroomengine/kivodevicemanager.h"
#include "platform/kivoroomengine/kivomediatypes.h"
#include "platform/kivoroomengine/kivostreammanager.h"
#include "platform/kivoroomengine/kivostreammodelqt.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivopaths.h"
#include "settings/kivodevicestringlistmodel.h"
#include "settings/kivosettingsmodel.h"

#include <QAction>
#include <QFileInfo>
#include <QStringList>
#include <QSettings>
#include <QSignalBlocker>

#include <algorithm>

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
    // Hot plug may be reported before the lists are first built.
    resetDeviceEntries();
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
    const QString file = settings->fileName();
    KIVO_LOG(kModule, "[%s][%s] settings's path is %s", file.toUtf8().constData());
    // The user's settings are owner-only from the first write on: QSettings keeps the mode of
    // the file it replaces.
    if (!kivoMakePrivateFolder(QFileInfo(file).absolutePath()) || !kivoMakePrivateFile(file))
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] settings file is not owner-only: %s", file.toUtf8().constData());
    if (!sharpnessListModel)
        sharpnessListModel = new QStringListModel(q);
    if (!recordFormatListModel)
        recordFormatListModel = new QStringListModel({QStringLiteral("mp4"), QStringLiteral("flv")}, q);
    parseVideoQuality();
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
    if (connectedDeviceManager == ownDeviceManager) {
        deviceSignalsConnected = false;
        connectedDeviceManager = nullptr;
    }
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
    updatePreviewPlayParams();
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

// ---------------------------------------------------------------------------------------------
// Device lists

namespace {

const QString &groupOf(KivoSettingsModelPrivate::DeviceKind kind)
{
    switch (kind) {
    case KivoSettingsModelPrivate::DeviceKind::Camera:
        return kKivoSettingsCamera;
    case KivoSettingsModelPrivate::DeviceKind::Microphone:
        return kKivoSettingsMicrophone;
    default:
        return kKivoSettingsSpeaker;
    }
}

DeviceEntry defaultDeviceEntry()
{
    DeviceEntry entry;
    entry.name = kText_default_device;
    return entry;
}

// The first position of the id in the available list, -1 when absent.
int positionOf(const QVector<DeviceEntry> &available, const QString &id)
{
    for (int i = 0; i < available.size(); ++i) {
        if (available.at(i).id == id)
            return i;
    }
    return -1;
}

} // namespace

void KivoSettingsModelPrivate::resetDeviceEntries()
{
    cameraEntries = {defaultDeviceEntry()};
    microphoneEntries = {defaultDeviceEntry()};
    speakerEntries = {defaultDeviceEntry()};
}

QVector<DeviceEntry> &KivoSettingsModelPrivate::entriesOf(DeviceKind kind)
{
    switch (kind) {
    case DeviceKind::Camera:
        return cameraEntries;
    case DeviceKind::Microphone:
        return microphoneEntries;
    default:
        return speakerEntries;
    }
}

KivoDeviceStringListModel *KivoSettingsModelPrivate::listModelOf(DeviceKind kind)
{
    switch (kind) {
    case DeviceKind::Camera:
        return q->cameraListModel();
    case DeviceKind::Microphone:
        return q->microphoneListModel();
    default:
        return q->speakerListModel();
    }
}

QString &KivoSettingsModelPrivate::currentIdOf(DeviceKind kind)
{
    switch (kind) {
    case DeviceKind::Camera:
        return currentCameraId;
    case DeviceKind::Microphone:
        return currentMicrophoneId;
    default:
        return currentSpeakerId;
    }
}

QVector<DeviceEntry> KivoSettingsModelPrivate::availableOf(const QVector<DeviceEntry> &entries)
{
    QVector<DeviceEntry> available;
    for (const DeviceEntry &entry : entries) {
        if (!entry.id.isEmpty() && entry.state == 0)
            available.append(entry);
    }
    if (available.size() >= 2 && !entries.isEmpty())
        available.append(entries.first());
    std::stable_sort(available.begin(), available.end(),
                     [](const DeviceEntry &a, const DeviceEntry &b) { return a.index < b.index; });
    return available;
}

bool KivoSettingsModelPrivate::refreshListModel(KivoDeviceStringListModel *model, const QVector<DeviceEntry> &available)
{
    QStringList names;
    for (const DeviceEntry &entry : available)
        names.append(entry.name);
    if (model->stringList() == names)
        return false;
    model->setStringList(names);
    return true;
}

void KivoSettingsModelPrivate::updateEntry(QVector<DeviceEntry> &entries, const QString &id, const QString &name,
                                           int state)
{
    for (DeviceEntry &entry : entries) {
        if (entry.id == id && entry.name == name) {
            entry.state = state;
            return;
        }
    }
    DeviceEntry entry;
    entry.index = entries.size();
    entry.name = name;
    entry.id = id;
    entry.state = state;
    entries.append(entry);
}

void KivoSettingsModelPrivate::updateDeviceList()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    resetDeviceEntries();
    if (KivoDeviceManager *devices = q->deviceManager()) {
        const QMap<QString, QString> cameras = devices->cameraList();
        for (auto it = cameras.cbegin(); it != cameras.cend(); ++it)
            updateEntry(cameraEntries, it.key(), it.value(), 0);
        const QMap<QString, QString> microphones = devices->microphoneList();
        for (auto it = microphones.cbegin(); it != microphones.cend(); ++it)
            updateEntry(microphoneEntries, it.key(), it.value(), 0);
        const QMap<QString, QString> speakers = devices->speakerList();
        for (auto it = speakers.cbegin(); it != speakers.cend(); ++it)
            updateEntry(speakerEntries, it.key(), it.value(), 0);
    }
    const QVector<DeviceEntry> cameras = availableOf(cameraEntries);
    if (refreshListModel(q->cameraListModel(), cameras) && q->cameraListModel()->rowCount() > 0)
        q->setCurrentCamera(cameras.first().id);
    const QVector<DeviceEntry> microphones = availableOf(microphoneEntries);
    if (refreshListModel(q->microphoneListModel(), microphones) && q->microphoneListModel()->rowCount() > 0)
        q->setCurrentMicrophone(microphones.first().id);
    const QVector<DeviceEntry> speakers = availableOf(speakerEntries);
    if (refreshListModel(q->speakerListModel(), speakers) && q->speakerListModel()->rowCount() > 0)
        q->setCurrentSpeaker(speakers.first().id);
}

void KivoSettingsModelPrivate::connectDeviceSignals(bool connect)
{
    KIVO_LOG(kModule, "[%s][%s] connect:%s, is device signal connected:%s", boolText(connect),
             boolText(deviceSignalsConnected));
    KivoDeviceManager *devices = q->deviceManager();
    if (!devices) {
        KIVO_LOG(kModule, "[%s][%s] device manager is null");
        return;
    }
    // The flag belongs to the manager that was connected: another manager in use now (or that
    // one gone) counts as not connected.
    if (deviceSignalsConnected && connectedDeviceManager != devices) {
        if (connectedDeviceManager)
            disconnect(connectedDeviceManager.data(), nullptr, this, nullptr);
        deviceSignalsConnected = false;
        connectedDeviceManager = nullptr;
    }
    if (connect) {
        if (deviceSignalsConnected)
            return;
        deviceSignalsConnected = true;
        connectedDeviceManager = devices;
        QObject::connect(devices, &KivoDeviceManager::cameraStateChanged, this,
                         &KivoSettingsModelPrivate::onCameraStateChanged_fromext);
        QObject::connect(devices, &KivoDeviceManager::microphoneStateChanged, this,
                         &KivoSettingsModelPrivate::onMicrophoneStateChanged_fromext);
        QObject::connect(devices, &KivoDeviceManager::microphoneVolumeChanged, this,
                         &KivoSettingsModelPrivate::onMicrophoneVolumeChanged_fromext);
        QObject::connect(devices, &KivoDeviceManager::speakerStateChanged, this,
                         &KivoSettingsModelPrivate::onSpeakerStateChanged_fromext);
        QObject::connect(devices, &KivoDeviceManager::speakerVolumeChanged, this,
                         &KivoSettingsModelPrivate::onSpeakerVolumeChanged_fromext);
        return;
    }
    if (!deviceSignalsConnected)
        return;
    deviceSignalsConnected = false;
    connectedDeviceManager = nullptr;
    disconnect(devices, &KivoDeviceManager::cameraStateChanged, this,
               &KivoSettingsModelPrivate::onCameraStateChanged_fromext);
    disconnect(devices, &KivoDeviceManager::microphoneStateChanged, this,
               &KivoSettingsModelPrivate::onMicrophoneStateChanged_fromext);
    disconnect(devices, &KivoDeviceManager::microphoneVolumeChanged, this,
               &KivoSettingsModelPrivate::onMicrophoneVolumeChanged_fromext);
    disconnect(devices, &KivoDeviceManager::speakerStateChanged, this,
               &KivoSettingsModelPrivate::onSpeakerStateChanged_fromext);
    disconnect(devices, &KivoDeviceManager::speakerVolumeChanged, this,
               &KivoSettingsModelPrivate::onSpeakerVolumeChanged_fromext);
}

bool KivoSettingsModelPrivate::setCurrentDevice(DeviceKind kind, const QString &id, const char *function)
{
    QString &current = currentIdOf(kind);
    const QString previous = current;
    const bool change = id.isEmpty() || id != current;
    if (id != current) {
        setValue(groupOf(kind), kKivoSettingsDefaultDevice, id);
        const QByteArray idText = id.toUtf8();
        switch (kind) {
        case DeviceKind::Camera:
            kivoLogWrite(KivoLogLevel::Notice, "[%s][%s] set default camera id %s", kModule, function,
                         idText.constData());
            break;
        case DeviceKind::Microphone:
            kivoLogWrite(KivoLogLevel::Notice, "[%s][%s] set default mic id %s", kModule, function, idText.constData());
            break;
        case DeviceKind::Speaker:
            kivoLogWrite(KivoLogLevel::Notice, "[%s][%s] set default speaker id %s", kModule, function,
                         idText.constData());
            break;
        }
    }
    current = id;
    if (!change)
        return false;
    KivoDeviceManager *devices = q->deviceManager();
    KivoDeviceStringListModel *model = listModelOf(kind);
    const int position = positionOf(availableOf(entriesOf(kind)), id);
    if (kind == DeviceKind::Camera) {
        if (devices)
            devices->setCurrentCamera(id);
        emit model->updateIndex_toUI(position);
        kivoLogWrite(KivoLogLevel::Notice, "[%s][%s] emit camera select changed, %s", kModule, function,
                     id.toUtf8().constData());
        updateCameraSharpness(id);
        return true;
    }
    const bool microphone = kind == DeviceKind::Microphone;
    if (devices) {
        if (microphone) {
            devices->setCurrentMicrophone(id);
            devices->stopMicrophoneVolumeObserve(previous);
            devices->startMicrophoneVolumeObserve(id);
        } else {
            devices->setCurrentSpeaker(id);
            devices->stopSpeakerVolumeObserve(previous);
            devices->startSpeakerVolumeObserve(id);
        }
        const bool wasBlocked = blockSignals(false);
        applyAudioDevice(kind, id);
        if (microphone) {
            kivoLogWrite(KivoLogLevel::Notice, "[%s][%s] mic: %s mute state: %s, volume: %d", kModule, function,
                         id.toUtf8().constData(), boolText(devices->isMicrophoneMuted(id)), microphoneVolume);
        } else {
            kivoLogWrite(KivoLogLevel::Notice,
                         "[%s][%s] speaker enabled: %s, target speaker: %s, mute state: %s, volume: %d", kModule,
                         function, boolText(devices->isSpeakerEnabled()), id.toUtf8().constData(),
                         boolText(devices->isSpeakerMuted(id)), speakerVolume);
        }
        blockSignals(wasBlocked);
    }
    emit model->updateIndex_toUI(position);
    if (microphone)
        kivoLogWrite(KivoLogLevel::Notice, "[%s][%s] emit mic select changed and set notify", kModule, function);
    else
        kivoLogWrite(KivoLogLevel::Notice, "[%s][%s] emit speaker select changed and set notify", kModule, function);
    return true;
}

void KivoSettingsModelPrivate::applyAudioDevice(DeviceKind kind, const QString &id)
{
    KivoDeviceManager *devices = q->deviceManager();
    if (!devices)
        return;
    if (kind == DeviceKind::Microphone) {
        const int volume = devices->microphoneVolume(id);
        if (volume != microphoneVolume) {
            microphoneVolume = volume;
            emit q->microphoneListModel()->currentMicrophoneVolumeChanged_toui(volume);
            emit q->currentMicrophoneVolumeChanged(id, volume);
        }
        QAction *action = q->microphoneEnableAction();
        const QSignalBlocker blocker(action);
        action->setChecked(!devices->isMicrophoneMuted(id) && devices->isMicrophoneEnabled());
        action->setData(volume);
        return;
    }
    const int volume = devices->speakerVolume(id);
    if (volume != speakerVolume) {
        speakerVolume = volume;
        emit q->speakerListModel()->currentSpeakerVolumeChanged_toui(volume);
        emit q->currentSpeakerVolumeChanged(id, volume);
    }
    followSpeakerEnableState(id);
    q->speakerEnableAction()->setData(volume);
}

void KivoSettingsModelPrivate::followSpeakerEnableState(const QString &id)
{
    KivoDeviceManager *devices = q->deviceManager();
    if (!devices)
        return;
    const bool enabled = devices->isSpeakerEnabled();
    const bool muted = devices->isSpeakerMuted(id);
    if (enabled && muted)
        devices->setSpeakerMute(id, false);
    else if (!enabled && !muted)
        devices->setSpeakerMute(id, true);
}

void KivoSettingsModelPrivate::chooseDevice(DeviceKind kind, int index, const char *function)
{
    const QVector<DeviceEntry> available = availableOf(entriesOf(kind));
    if (available.isEmpty())
        return;
    KivoDeviceStringListModel *model = listModelOf(kind);
    if (index == -10) {
        const QString stored = value(groupOf(kind), kKivoSettingsDefaultDevice).toString();
        const int position = positionOf(available, stored);
        if (position >= 0) {
            const QByteArray storedText = stored.toUtf8();
            switch (kind) {
            case DeviceKind::Camera:
                kivoLogWrite(KivoLogLevel::Notice, "[%s][%s] default camera exists, id: %s, index: %d", kModule,
                             function, storedText.constData(), position);
                break;
            case DeviceKind::Microphone:
                kivoLogWrite(KivoLogLevel::Notice, "[%s][%s] default mic exists, id: %s, index: %d", kModule,
                             function, storedText.constData(), position);
                break;
            case DeviceKind::Speaker:
                kivoLogWrite(KivoLogLevel::Notice, "[%s][%s] default speaker exists, id: %s, index: %d", kModule,
                             function, storedText.constData(), position);
                break;
            }
        }
        if (position > 0) {
            index = position;
        } else {
            index = 0;
            switch (kind) {
            case DeviceKind::Camera:
                kivoLogWrite(KivoLogLevel::Notice, "[%s][%s] default camera NOT exists, use system default", kModule,
                             function);
                break;
            case DeviceKind::Microphone:
                kivoLogWrite(KivoLogLevel::Notice, "[%s][%s] default mic NOT exists, use system default", kModule,
                             function);
                break;
            case DeviceKind::Speaker:
                kivoLogWrite(KivoLogLevel::Notice, "[%s][%s] default speaker NOT exists, use system default", kModule,
                             function);
                break;
            }
        }
        emit model->updateIndex_toUI(index);
    }
    if (index < 0 || index >= available.size())
        return;
    const QString id = available.at(index).id;
    const QSignalBlocker blocker(this);
    bool changed = false;
    switch (kind) {
    case DeviceKind::Camera:
        changed = q->setCurrentCamera(id);
        if (changed)
            emit q->currentCameraChanged(id);
        break;
    case DeviceKind::Microphone:
        changed = q->setCurrentMicrophone(id);
        if (changed)
            emit q->currentMicrophoneChanged(id);
        break;
    case DeviceKind::Speaker:
        changed = q->setCurrentSpeaker(id);
        if (changed)
            emit q->currentSpeakerChanged(id);
        break;
    }
}

void KivoSettingsModelPrivate::onDeviceStateChanged(DeviceKind kind, const QString &id, const QString &name, int state,
                                                    const char *function)
{
    kivoLogWrite(KivoLogLevel::Notice, "[%s][%s] device id: %s, state: %d", kModule, function, id.toUtf8().constData(),
                 state);
    KivoDeviceManager *devices = q->deviceManager();
    if (kind == DeviceKind::Speaker && state == 0 && devices && id == devices->defaultSpeaker()) {
        kivoLogWrite(KivoLogLevel::Notice, "[%s][%s] the new device == default device", kModule, function);
        currentSpeakerId.clear();
    }
    QVector<DeviceEntry> &entries = entriesOf(kind);
    updateEntry(entries, id, name, state);
    const QVector<DeviceEntry> available = availableOf(entries);
    KivoDeviceStringListModel *model = listModelOf(kind);
    refreshListModel(model, available);

    // The current device: the last present entry with the current id (the default-device entry
    // stands for an empty id).
    const QString current = currentIdOf(kind);
    int position = -1;
    for (int i = 0; i < available.size(); ++i) {
        if (available.at(i).id == current && (available.at(i).state == 0 || current.isEmpty()))
            position = i;
    }
    if (position < 0) {
        if (available.isEmpty()) {
            // Nothing left to choose: the choice stays stored for when a device comes back.
            currentIdOf(kind).clear();
            emit model->updateIndex_toUI(-1);
            return;
        }
        const QString replacement = available.first().id;
        bool applied = false;
        switch (kind) {
        case DeviceKind::Camera:
            applied = q->setCurrentCamera(replacement);
            if (applied)
                emit q->currentCameraChanged(replacement);
            break;
        case DeviceKind::Microphone:
            applied = q->setCurrentMicrophone(replacement);
            if (applied)
                emit q->currentMicrophoneChanged(replacement);
            break;
        case DeviceKind::Speaker:
            applied = q->setCurrentSpeaker(replacement);
            if (applied)
                emit q->currentSpeakerChanged(replacement);
            break;
        }
        if (!applied)
            emit model->updateIndex_toUI(0);
        return;
    }
    if (current.isEmpty()) {
        switch (kind) {
        case DeviceKind::Camera:
            kivoLogWrite(KivoLogLevel::Notice, "[%s][%s] selected item not changed, force to set camera", kModule,
                         function);
            if (devices)
                devices->setCurrentCamera(QString());
            break;
        case DeviceKind::Microphone:
            kivoLogWrite(KivoLogLevel::Notice, "[%s][%s] selected item not changed, force to set mic", kModule,
                         function);
            if (devices)
                devices->setCurrentMicrophone(QString());
            break;
        case DeviceKind::Speaker:
            kivoLogWrite(KivoLogLevel::Notice, "[%s][%s] selected item not changed, force to set speaker", kModule,
                         function);
            if (devices)
                devices->setCurrentSpeaker(QString());
            break;
        }
    }
    emit model->updateIndex_toUI(position);
}

void KivoSettingsModelPrivate::onDeviceVolumeChanged(DeviceKind kind, const QString &id, uint volume, bool muted,
                                                     const char *function)
{
    if (volume == 0 || muted) {
        kivoLogWrite(KivoLogLevel::Notice, "[%s][%s] device id: %s, volume: %u, muted: %s", kModule, function,
                     id.toUtf8().constData(), volume, boolText(muted));
    }
    const bool microphone = kind == DeviceKind::Microphone;
    if (id != (microphone ? q->currentMicrophoneId() : q->currentSpeakerId()))
        return;
    QAction *action = microphone ? microphoneEnableAction : speakerEnableAction;
    if (action) {
        KivoDeviceManager *devices = q->deviceManager();
        const bool enabled = devices && (microphone ? devices->isMicrophoneEnabled() : devices->isSpeakerEnabled());
        const bool wasBlocked = action->blockSignals(true);
        action->setChecked(!muted && enabled);
        action->blockSignals(wasBlocked);
        emit action->changed();
    }
    int &cached = microphone ? microphoneVolume : speakerVolume;
    if (int(volume) == cached)
        return;
    cached = int(volume);
    if (action)
        action->setData(cached);
    if (microphone) {
        emit q->microphoneListModel()->currentMicrophoneVolumeChanged_toui(cached);
        emit q->currentMicrophoneVolumeChanged(id, cached);
    } else {
        emit q->speakerListModel()->currentSpeakerVolumeChanged_toui(cached);
        emit q->currentSpeakerVolumeChanged(id, cached);
    }
}

bool KivoSettingsModelPrivate::setDeviceVolume(DeviceKind kind, int volume)
{
    const bool microphone = kind == DeviceKind::Microphone;
    int &cached = microphone ? microphoneVolume : speakerVolume;
    if (volume == cached)
        return false;
    cached = volume;
    if (KivoDeviceManager *devices = q->deviceManager()) {
        if (microphone)
            devices->setMicrophoneVolume(q->currentMicrophoneId(), volume);
        else
            devices->setSpeakerVolume(q->currentSpeakerId(), volume);
    }
    if (microphone) {
        q->microphoneEnableAction()->setData(volume);
        emit q->microphoneListModel()->currentMicrophoneVolumeChanged_toui(volume);
    } else {
        q->speakerEnableAction()->setData(volume);
        emit q->speakerListModel()->currentSpeakerVolumeChanged_toui(volume);
    }
    return true;
}

void KivoSettingsModelPrivate::onCameraStateChanged_fromext(QString id, QString name, int state)
{
    onDeviceStateChanged(DeviceKind::Camera, id, name, state, "KivoSettingsModelPrivate::onCameraStateChanged_fromext");
}

void KivoSettingsModelPrivate::onMicrophoneStateChanged_fromext(QString id, QString name, int state)
{
    onDeviceStateChanged(DeviceKind::Microphone, id, name, state,
                         "KivoSettingsModelPrivate::onMicrophoneStateChanged_fromext");
}

void KivoSettingsModelPrivate::onSpeakerStateChanged_fromext(QString id, QString name, int state)
{
    onDeviceStateChanged(DeviceKind::Speaker, id, name, state,
                         "KivoSettingsModelPrivate::onSpeakerStateChanged_fromext");
}

void KivoSettingsModelPrivate::onMicrophoneVolumeChanged_fromext(QString id, uint volume, bool muted)
{
    onDeviceVolumeChanged(DeviceKind::Microphone, id, volume, muted,
                          "KivoSettingsModelPrivate::onMicrophoneVolumeChanged_fromext");
}

void KivoSettingsModelPrivate::onSpeakerVolumeChanged_fromext(QString id, uint volume, bool muted)
{
    onDeviceVolumeChanged(DeviceKind::Speaker, id, volume, muted,
                          "KivoSettingsModelPrivate::onSpeakerVolumeChanged_fromext");
}

// ---------------------------------------------------------------------------------------------
// Video quality lists and levels

namespace {

bool isValidQualitySize(const QSize &size)
{
    return size.width() >= 180 && size.width() <= 1920 && size.height() >= 100 && size.height() <= 1080;
}

bool isValidBitrate(uint bitrate)
{
    return bitrate >= 102400 && bitrate <= 3071999;
}

bool isValidFramerate(uint framerate)
{
    return framerate >= 10 && framerate <= 30;
}

QSize sizeOf(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    return QSize(map.value(QStringLiteral("width")).toInt(), map.value(QStringLiteral("height")).toInt());
}

bool byArea(const QSize &a, const QSize &b)
{
    return qint64(a.width()) * a.height() < qint64(b.width()) * b.height();
}

} // namespace

void KivoSettingsModelPrivate::parseVideoQuality()
{
    const QVariantMap &config = videoQualityConfig;
    sharpnessList.clear();
    if (config.contains(QStringLiteral("sharpness_list"))) {
        for (const QVariant &element : config.value(QStringLiteral("sharpness_list")).toList()) {
            const QVariantMap entry = element.toMap();
            const QSize size = sizeOf(entry);
            if (isValidQualitySize(size))
                sharpnessList.append({entry.value(QStringLiteral("desc")).toString(), size.width(), size.height()});
        }
        std::stable_sort(sharpnessList.begin(), sharpnessList.end(), [](const SharpnessEntry &a, const SharpnessEntry &b) {
            return byArea(QSize(a.width, a.height), QSize(b.width, b.height));
        });
        if (sharpnessList.isEmpty()) {
            sharpnessList = {{kText_standard_definition, 640, 360},
                             {kText_high_definition, 1280, 720},
                             {kText_ultra_definition, 1920, 1080}};
        }
    }
    cameraSharpnessList = sharpnessList;

    currentResolution = QSize(0, 0);
    currentBitrate = 0;
    currentFramerate = 0;

    if (config.contains(QStringLiteral("resolution_list"))) {
        for (const QVariant &element : config.value(QStringLiteral("resolution_list")).toList()) {
            const QSize size = sizeOf(element);
            if (isValidQualitySize(size))
                resolutionList.append(size);
        }
        std::stable_sort(resolutionList.begin(), resolutionList.end(), byArea);
        if (resolutionList.isEmpty())
            resolutionList = {QSize(320, 180), QSize(640, 360), QSize(854, 480), QSize(1280, 720), QSize(1920, 1080)};
    }
    if (config.contains(QStringLiteral("bitrate_list"))) {
        for (const QVariant &element : config.value(QStringLiteral("bitrate_list")).toList()) {
            const double value = element.toDouble();
            if (value >= 0 && isValidBitrate(uint(value)) && double(uint(value)) == value)
                bitrateList.append(uint(value));
        }
        std::sort(bitrateList.begin(), bitrateList.end());
        if (bitrateList.isEmpty())
            bitrateList = {409600, 614400, 1228800, 1536000, 3072000};
    }
    if (config.contains(QStringLiteral("framerate_list"))) {
        for (const QVariant &element : config.value(QStringLiteral("framerate_list")).toList()) {
            const double value = element.toDouble();
            if (value >= 0 && isValidFramerate(uint(value)) && double(uint(value)) == value)
                framerateList.append(uint(value));
        }
        std::sort(framerateList.begin(), framerateList.end());
        if (framerateList.isEmpty())
            framerateList = {10, 15, 20, 25, 30};
    }
    if (config.contains(QStringLiteral("level_list"))) {
        for (const QVariant &element : config.value(QStringLiteral("level_list")).toList()) {
            const QVariantMap entry = element.toMap();
            levelList.append({sizeOf(entry.value(QStringLiteral("resolution"))),
                              entry.value(QStringLiteral("bitrate")).toUInt(),
                              entry.value(QStringLiteral("framerate")).toUInt(), -1});
        }
        std::stable_sort(levelList.begin(), levelList.end(), [](const QualityLevelEntry &a, const QualityLevelEntry &b) {
            return byArea(a.resolution, b.resolution);
        });
        if (!levelList.isEmpty()) {
            levelList.first().tier = 0;
            levelList[(levelList.size() - 1) / 2].tier = 1;
            levelList.last().tier = 2;
        }
    }
    if (config.contains(QStringLiteral("default"))) {
        const QVariantMap defaults = config.value(QStringLiteral("default")).toMap();
        const QSize resolution = sizeOf(defaults.value(QStringLiteral("resolution")));
        if (isValidQualitySize(resolution))
            defaultResolution = resolution;
        const uint bitrate = defaults.value(QStringLiteral("bitrate")).toUInt();
        if (isValidBitrate(bitrate))
            defaultBitrate = bitrate;
        const uint framerate = defaults.value(QStringLiteral("framerate")).toUInt();
        if (isValidFramerate(framerate))
            defaultFramerate = framerate;
    }

    QStringList rows;
    for (const SharpnessEntry &entry : qAsConst(sharpnessList))
        rows << QStringLiteral("%1(%2P)").arg(entry.description).arg(entry.height);
    sharpnessListModel->setStringList(rows);
}

int KivoSettingsModelPrivate::levelPosition(int tier) const
{
    for (int i = 0; i < levelList.size(); ++i) {
        if (levelList.at(i).tier == tier)
            return i;
    }
    return -1;
}

QStringListModel *KivoSettingsModelPrivate::qualityLevelModel()
{
    if (!qualityLevelListModel) {
        qualityLevelListModel = new QStringListModel(
            {kText_standard_definition, kText_high_definition, kText_ultra_definition}, this);
    }
    return qualityLevelListModel;
}

void KivoSettingsModelPrivate::resetQualityLevel()
{
    const int previous = currentLevel;
    int level = 3;
    for (const QualityLevelEntry &entry : qAsConst(levelList)) {
        if (entry.resolution == currentResolution && entry.bitrate == currentBitrate
            && entry.framerate == currentFramerate) {
            level = entry.tier;
            break;
        }
    }
    currentLevel = level;
    KIVO_LOG(kModule, "[%s][%s] new publish quality level: %d, old level: %d", level, previous);
    if (level == previous)
        return;
    const bool blocked = blockSignals(false);
    emit currentVideoQualityLevelChanged_toui(level, levelPosition(level));
    blockSignals(blocked);
    emit q->currentVideoQualityLevelChanged(level);
}

bool KivoSettingsModelPrivate::setResolutionIndex(int index)
{
    if (index < 0 || index >= resolutionList.size() || resolutionList.at(index) == currentResolution)
        return false;
    const QSize resolution = resolutionList.at(index);
    setValue(kKivoSettingsVideoQuality, kKivoSettingsResolution, resolution);
    KIVO_LOG(kModule, "[%s][%s] publish resolution: %d * %d", resolution.width(), resolution.height());
    currentResolution = resolution;
    emit currentResolutionChanged_toui(resolution, index);
    resetQualityLevel();
    return true;
}

bool KivoSettingsModelPrivate::setBitrate(uint bitrate)
{
    if (bitrate == currentBitrate || bitrateList.isEmpty() || bitrate < bitrateList.first() || bitrate > bitrateList.last())
        return false;
    setValue(kKivoSettingsVideoQuality, kKivoSettingsBitrate, bitrate);
    KIVO_LOG(kModule, "[%s][%s] publish bitrate: %u", bitrate);
    currentBitrate = bitrate;
    emit currentBitrateChanged_toui(bitrate, bitrateList.indexOf(bitrate));
    resetQualityLevel();
    return true;
}

bool KivoSettingsModelPrivate::setFramerate(uint framerate)
{
    if (framerate == currentFramerate || framerateList.isEmpty() || framerate < framerateList.first()
        || framerate > framerateList.last())
        return false;
    setValue(kKivoSettingsVideoQuality, kKivoSettingsFramerate, framerate);
    KIVO_LOG(kModule, "[%s][%s] publish framerate: %u", framerate);
    currentFramerate = framerate;
    emit currentFramerateChanged_toui(framerate, framerateList.indexOf(framerate));
    resetQualityLevel();
    return true;
}

bool KivoSettingsModelPrivate::setVideoQualityLevel(int level)
{
    if (level == -1 || level == currentLevel)
        return false;
    const int position = levelPosition(level);
    if (position < 0)
        return true;
    currentLevel = level;
    emit currentVideoQualityLevelChanged_toui(level, position);
    const QualityLevelEntry entry = levelList.at(position);

    const QSize previousResolution = currentResolution;
    currentResolution = entry.resolution;
    if (currentResolution != previousResolution) {
        setValue(kKivoSettingsVideoQuality, kKivoSettingsResolution, currentResolution);
        KIVO_LOG(kModule, "[%s][%s] publish resolution: %d * %d", currentResolution.width(), currentResolution.height());
        const bool blocked = blockSignals(false);
        emit currentResolutionChanged_toui(currentResolution, resolutionList.indexOf(currentResolution));
        blockSignals(blocked);
        emit q->currentResolutionChanged(currentResolution);
    }
    const uint previousBitrate = currentBitrate;
    currentBitrate = entry.bitrate;
    if (currentBitrate != previousBitrate) {
        setValue(kKivoSettingsVideoQuality, kKivoSettingsBitrate, currentBitrate);
        KIVO_LOG(kModule, "[%s][%s] publish bitrate: %u", currentBitrate);
        const bool blocked = blockSignals(false);
        emit currentBitrateChanged_toui(currentBitrate, bitrateList.indexOf(currentBitrate));
        blockSignals(blocked);
        emit q->currentBitrateChanged(currentBitrate);
    }
    const uint previousFramerate = currentFramerate;
    currentFramerate = entry.framerate;
    if (currentFramerate != previousFramerate) {
        setValue(kKivoSettingsVideoQuality, kKivoSettingsFramerate, currentFramerate);
        KIVO_LOG(kModule, "[%s][%s] publish framerate: %u", currentFramerate);
        const bool blocked = blockSignals(false);
        emit currentFramerateChanged_toui(currentFramerate, framerateList.indexOf(currentFramerate));
        blockSignals(blocked);
        emit q->currentFramerateChanged(currentFramerate);
    }
    return true;
}

void KivoSettingsModelPrivate::setResolution_fromui(int index)
{
    bool changed = false;
    {
        const QSignalBlocker blocker(this);
        changed = setResolutionIndex(index);
    }
    if (changed)
        emit q->currentResolutionChanged(currentResolution);
}

void KivoSettingsModelPrivate::setBitrate_fromui(int br)
{
    bool changed = false;
    {
        const QSignalBlocker blocker(this);
        changed = br >= 0 && setBitrate(uint(br));
    }
    if (changed)
        emit q->currentBitrateChanged(currentBitrate);
}

void KivoSettingsModelPrivate::setFramerate_fromui(int fps)
{
    bool changed = false;
    {
        const QSignalBlocker blocker(this);
        changed = fps >= 0 && setFramerate(uint(fps));
    }
    if (changed)
        emit q->currentFramerateChanged(currentFramerate);
}

void KivoSettingsModelPrivate::setQualityLevel_fromui(int index)
{
    if (index == -10) {
        const int position = resolutionList.indexOf(defaultResolution);
        if (position >= 0)
            setResolutionIndex(position);
        setBitrate(defaultBitrate);
        setFramerate(defaultFramerate);
        return;
    }
    if (index < 0 || index >= levelList.size())
        return;
    bool changed = false;
    {
        const QSignalBlocker blocker(this);
        changed = setVideoQualityLevel(levelList.at(index).tier);
    }
    if (changed)
        emit q->currentVideoQualityLevelChanged(currentLevel);
}

void KivoSettingsModelPrivate::updateCameraSharpness(const QString &id)
{
    KIVO_LOG(kModule, "[%s][%s] id:%s", id.toUtf8().constData());
    cameraSharpnessList = sharpnessList;
}

void KivoSettingsModelPrivate::updatePreviewPlayParams()
{
    KivoStreamManager *streams = q->streamManager();
    if (!streams)
        return;
    const QSize resolution = q->currentCameraResolution();
    const uint bitrate = KivoStreamManager::calcMatchedBitrate(resolution);
    QVariantMap params;
    params.insert(kKivoStreamCaptureResolution, resolution);
    params.insert(kKivoStreamEncodeResolution, resolution);
    params.insert(kKivoStreamFramerate, 15);
    params.insert(kKivoStreamBitrate, bitrate);
    KIVO_LOG(kModule, "[%s][%s] apply preference camera resolution params to self: (%d * %d) bitrate: %u",
             resolution.width(), resolution.height(), bitrate);
    if (const QSharedPointer<KivoStreamModelQt> preview = streams->localPreviewStream())
        preview->setStreamParams(params);
}
