/*
 * Keeps the camera, microphone and speaker lists, the current choice of each and the cached
 * volumes in step between the device manager, the settings store and the list models of the
 * settings pages. Reports from the manager arrive in the _fromext slots and pass through two
 * shared handlers, one for state and one for volume, while choices made by row come in through
 * chooseDevice. Each list starts with a default-device entry whose empty id means "follow the
 * system", and the rows offered are worked out from the entries by availableOf each time. A row
 * number is therefore valid just for the entries as they are at that moment. connectDeviceSignals
 * has to run with a manager in place before hot-plug and volume reports reach this object.
 */
#include "settings/kivosettingsdevicelists.h"

#include "app/kivosettingskeys.h"
#include "app/kivouitexts.h"
#include "platform/kivoroomengine/kivodevicemanager.h"
#include "platform/oscompat/kivolog.h"
#include "settings/kivodevicestringlistmodel.h"
#include "settings/kivosettingsmodel.h"
#include "settings/kivosettingsmodelprivate.h"

#include <QAction>
#include <QSignalBlocker>

#include <algorithm>

namespace {
const char *const kModule = "Settings";

const char *boolText(bool value)
{
    return value ? "true" : "false";
}
} // namespace

// The owner is also the QObject parent, so this object is deleted with it; the model is kept as a
// plain pointer.
KivoSettingsDeviceLists::KivoSettingsDeviceLists(KivoSettingsModel *model, KivoSettingsModelPrivate *owner)
    : QObject(owner)
    , q(model)
    , w(owner)
{
    // Hot plug may be reported before the lists are first built.
    resetDeviceEntries();
}

namespace {

// setCurrentDevice writes the chosen id under this group and chooseDevice reads it back from the
// same one, so a changed mapping would lose the stored choices.
const QString &groupOf(KivoSettingsDeviceLists::DeviceKind kind)
{
    switch (kind) {
    case KivoSettingsDeviceLists::DeviceKind::Camera:
        return kKivoSettingsCamera;
    case KivoSettingsDeviceLists::DeviceKind::Microphone:
        return kKivoSettingsMicrophone;
    default:
        return kKivoSettingsSpeaker;
    }
}

// The id stays empty on purpose: that is how the rest of the class recognises this entry and how a
// choice of "system default" is stored.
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

// Puts the default-device entry back at position 0 of each list, which availableOf relies on when
// it takes entries.first(). Devices that were unplugged but still remembered are forgotten here,
// along with their indexes.
void KivoSettingsDeviceLists::resetDeviceEntries()
{
    cameraEntries = {defaultDeviceEntry()};
    microphoneEntries = {defaultDeviceEntry()};
    speakerEntries = {defaultDeviceEntry()};
}

QVector<DeviceEntry> &KivoSettingsDeviceLists::entriesOf(DeviceKind kind)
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

KivoDeviceStringListModel *KivoSettingsDeviceLists::listModelOf(DeviceKind kind)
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

// Gives a reference so that callers can write the current id through it; take a copy where the old
// value is needed after a change.
QString &KivoSettingsDeviceLists::currentIdOf(DeviceKind kind)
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

// Works out the rows to offer: devices with an id and state 0, plus the default-device entry once
// at least two such devices are present. With a single device there is nothing to choose between,
// so no default row appears. For example, entries default, A (state 0), B (state 1) and C (state
// 0) give A, C and the default entry, while entries default and A give just A.
QVector<DeviceEntry> KivoSettingsDeviceLists::availableOf(const QVector<DeviceEntry> &entries)
{
    QVector<DeviceEntry> available;
    for (const DeviceEntry &entry : entries) {
        if (!entry.id.isEmpty() && entry.state == 0)
            available.append(entry);
    }
    if (available.size() >= 2 && !entries.isEmpty())
        available.append(entries.first());
    // The default entry was appended last, so its row is decided by its index alone. Devices carry
    // the indexes that updateEntry gave them, 1 and up, and so keep their order whatever comes and
    // goes.
    std::stable_sort(available.begin(), available.end(),
                     [](const DeviceEntry &a, const DeviceEntry &b) { return a.index < b.index; });
    return available;
}

// Returns true when the names differ from those shown and the model was filled again. An unchanged
// list is left alone, and updateDeviceList then keeps the current device too. The comparison looks
// at names and their order, not at ids.
bool KivoSettingsDeviceLists::refreshListModel(KivoDeviceStringListModel *model, const QVector<DeviceEntry> &available)
{
    QStringList names;
    for (const DeviceEntry &entry : available)
        names.append(entry.name);
    if (model->stringList() == names)
        return false;
    model->setStringList(names);
    return true;
}

// An entry matches on id and name together and then just takes the new state. Entries are not
// removed when a device goes, so one that comes back under the same id and name regains its old
// index and its old row order. A new device gets the list size as its index: the first one after
// the default entry gets 1, the next 2.
void KivoSettingsDeviceLists::updateEntry(QVector<DeviceEntry> &entries, const QString &id, const QString &name,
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

// Builds the lists afresh from what the manager reports now, with all reported devices as state 0.
// The maps are walked in key order, so devices are numbered by id. Without a manager just the
// default entries remain, and since availableOf leaves a lone default entry out, the models become
// empty.
void KivoSettingsDeviceLists::updateDeviceList()
{
    // Lines of the settings model's operation.
    constexpr const char *kOperation = "KivoSettingsModelPrivate::updateDeviceList";
    KIVO_LOG_FOR(KivoLogLevel::Notice, kModule, kOperation, "[%s][%s] entry");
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
    // The refresh has to run first, as the row count is read from the refilled model. A changed,
    // non-empty list makes its first row the current device; the row check also keeps first() off
    // an empty vector. The microphone and speaker steps below follow the same pattern.
    if (refreshListModel(q->cameraListModel(), cameras) && q->cameraListModel()->rowCount() > 0)
        q->setCurrentCamera(cameras.first().id);
    const QVector<DeviceEntry> microphones = availableOf(microphoneEntries);
    if (refreshListModel(q->microphoneListModel(), microphones) && q->microphoneListModel()->rowCount() > 0)
        q->setCurrentMicrophone(microphones.first().id);
    const QVector<DeviceEntry> speakers = availableOf(speakerEntries);
    if (refreshListModel(q->speakerListModel(), speakers) && q->speakerListModel()->rowCount() > 0)
        q->setCurrentSpeaker(speakers.first().id);
}

// Connects or disconnects the five manager signals, at most once each way. Without the flag a
// repeated connect would run every slot twice per report. Nothing is changed while there is no
// manager.
void KivoSettingsDeviceLists::connectDeviceSignals(bool connect)
{
    // Lines of the settings model's operation.
    constexpr const char *kOperation = "KivoSettingsModelPrivate::connectDeviceSignals";
    KIVO_LOG_FOR(KivoLogLevel::Notice, kModule, kOperation, "[%s][%s] connect:%s, is device signal connected:%s",
                 boolText(connect),
             boolText(deviceSignalsConnected));
    KivoDeviceManager *devices = q->deviceManager();
    if (!devices) {
        KIVO_LOG_FOR(KivoLogLevel::Notice, kModule, kOperation, "[%s][%s] device manager is null");
        return;
    }
    // The flag belongs to the manager that was connected: another manager in use now (or that
    // one gone) counts as not connected.
    if (deviceSignalsConnected && connectedDeviceManager != devices) {
        // Drops all connections from the earlier manager to this object in one call, so its late
        // reports cannot mix with those of the new one.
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
        // The parameter named connect hides the inherited function of that name, so the calls have
        // to be qualified. A signal added here needs its counterpart in the disconnect block
        // below.
        QObject::connect(devices, &KivoDeviceManager::cameraStateChanged, this,
                         &KivoSettingsDeviceLists::onCameraStateChanged_fromext);
        QObject::connect(devices, &KivoDeviceManager::microphoneStateChanged, this,
                         &KivoSettingsDeviceLists::onMicrophoneStateChanged_fromext);
        QObject::connect(devices, &KivoDeviceManager::microphoneVolumeChanged, this,
                         &KivoSettingsDeviceLists::onMicrophoneVolumeChanged_fromext);
        QObject::connect(devices, &KivoDeviceManager::speakerStateChanged, this,
                         &KivoSettingsDeviceLists::onSpeakerStateChanged_fromext);
        QObject::connect(devices, &KivoDeviceManager::speakerVolumeChanged, this,
                         &KivoSettingsDeviceLists::onSpeakerVolumeChanged_fromext);
        return;
    }
    if (!deviceSignalsConnected)
        return;
    deviceSignalsConnected = false;
    connectedDeviceManager = nullptr;
    disconnect(devices, &KivoDeviceManager::cameraStateChanged, this,
               &KivoSettingsDeviceLists::onCameraStateChanged_fromext);
    disconnect(devices, &KivoDeviceManager::microphoneStateChanged, this,
               &KivoSettingsDeviceLists::onMicrophoneStateChanged_fromext);
    disconnect(devices, &KivoDeviceManager::microphoneVolumeChanged, this,
               &KivoSettingsDeviceLists::onMicrophoneVolumeChanged_fromext);
    disconnect(devices, &KivoDeviceManager::speakerStateChanged, this,
               &KivoSettingsDeviceLists::onSpeakerStateChanged_fromext);
    disconnect(devices, &KivoDeviceManager::speakerVolumeChanged, this,
               &KivoSettingsDeviceLists::onSpeakerVolumeChanged_fromext);
}

// Makes the id current: stores it, tells the manager, reads the audio state back and moves the
// selection in the list. Returns false when nothing had to be done. Callers use the result to
// decide whether to announce the change.
bool KivoSettingsDeviceLists::setCurrentDevice(DeviceKind kind, const QString &id, const char *function)
{
    QString &current = currentIdOf(kind);
    // A copy, because current is a reference that is overwritten below, and the old id is still
    // needed to stop its volume observation.
    const QString previous = current;
    // An empty id counts as a change even when it is current already, because the system default
    // may by now be another device. In that case the store is not written again, but the manager
    // and the list are updated.
    const bool change = id.isEmpty() || id != current;
    if (id != current) {
        w->store.setValue(groupOf(kind), kKivoSettingsDefaultDevice, id);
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
    // The position is -1 when the id is not among the rows on offer, for instance an empty id
    // while a single device is present and no default row exists.
    const int position = positionOf(availableOf(entriesOf(kind)), id);
    // Cameras have no volume or mute state, so they finish here with the sharpness update.
    if (kind == DeviceKind::Camera) {
        if (devices)
            devices->setCurrentCamera(id);
        emit model->updateIndex_toUI(position);
        kivoLogWrite(KivoLogLevel::Notice, "[%s][%s] emit camera select changed, %s", kModule, function,
                     id.toUtf8().constData());
        w->updateCameraSharpness(id);
        return true;
    }
    const bool microphone = kind == DeviceKind::Microphone;
    if (devices) {
        if (microphone) {
            devices->setCurrentMicrophone(id);
            // Moves the volume observation from the old device to the new one. When an empty id is
            // applied again, both ids are the same and the pair simply restarts the observation.
            devices->stopMicrophoneVolumeObserve(previous);
            devices->startMicrophoneVolumeObserve(id);
        } else {
            devices->setCurrentSpeaker(id);
            devices->stopSpeakerVolumeObserve(previous);
            devices->startSpeakerVolumeObserve(id);
        }
        // A caller such as chooseDevice may hold the signals of w blocked. The block is lifted
        // while the audio state is applied and afterwards put back exactly as it was found.
        const bool wasBlocked = w->blockSignals(false);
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
        w->blockSignals(wasBlocked);
    }
    emit model->updateIndex_toUI(position);
    if (microphone)
        kivoLogWrite(KivoLogLevel::Notice, "[%s][%s] emit mic select changed and set notify", kModule, function);
    else
        kivoLogWrite(KivoLogLevel::Notice, "[%s][%s] emit speaker select changed and set notify", kModule, function);
    return true;
}

// Takes over volume and mute state from the manager for a device that has just become current.
// Volume signals go out when the value differs from the cached one, so switching between two
// devices at the same level stays silent.
void KivoSettingsDeviceLists::applyAudioDevice(DeviceKind kind, const QString &id)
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
        // The check mark here reflects the device's state and is not a user's click, so the action
        // must not emit toggled or changed while it is set.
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

// Brings the device's mute state in line with the speaker switch, which wins: switched on but
// muted is unmuted, switched off but audible is muted. In the other two cases they agree already
// and the manager is not called.
void KivoSettingsDeviceLists::followSpeakerEnableState(const QString &id)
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

// Makes the device in a row of the list current. An index of -10 names no row and instead asks for
// the stored device to be restored.
void KivoSettingsDeviceLists::chooseDevice(DeviceKind kind, int index, const char *function)
{
    const QVector<DeviceEntry> available = availableOf(entriesOf(kind));
    if (available.isEmpty())
        return;
    KivoDeviceStringListModel *model = listModelOf(kind);
    if (index == -10) {
        const QString stored = w->store.value(groupOf(kind), kKivoSettingsDefaultDevice).toString();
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
        // A stored id that is missing (-1) and one in the first row both lead to row 0. With rows
        // default, A and C, a stored C gives row 2, while a stored B that is unplugged gives row
        // 0.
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
        // A restore did not start from a click in the list, so the list has to be told which row
        // was picked.
        emit model->updateIndex_toUI(index);
    }
    // Other negative values, and rows beyond a list that has since become shorter, are ignored.
    if (index < 0 || index >= available.size())
        return;
    const QString id = available.at(index).id;
    // Silences w alone while the setter runs. The change signals below are emitted by q and still
    // get through, and just when the setter reports a real change.
    const QSignalBlocker blocker(w);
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

// Handles a device that was plugged in, removed or otherwise changed state, where 0 means present.
// The order matters: the entry is updated, the rows are rebuilt, and only then is a position
// looked up and sent, so that the position fits the rows now shown.
void KivoSettingsDeviceLists::onDeviceStateChanged(DeviceKind kind, const QString &id, const QString &name, int state,
                                                    const char *function)
{
    kivoLogWrite(KivoLogLevel::Notice, "[%s][%s] device id: %s, state: %d", kModule, function, id.toUtf8().constData(),
                 state);
    KivoDeviceManager *devices = q->deviceManager();
    if (kind == DeviceKind::Speaker && state == 0 && devices && id == devices->defaultSpeaker()) {
        kivoLogWrite(KivoLogLevel::Notice, "[%s][%s] the new device == default device", kModule, function);
        // A speaker that arrives as the system's default takes over: clearing the id before it is
        // read below turns the choice into "follow the system". With two or more speakers the
        // default row then matches; with one there is no such row, and the fallback picks that
        // speaker. The stored choice is not touched by the clearing itself.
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
        // The current device is gone, so the first row takes its place. With A and B present and B
        // current, unplugging B leaves just A, without a default row, and A becomes current.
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
        // The setter found nothing to change and so may not have moved the selection; the list is
        // set to the replacement's row here.
        if (!applied)
            emit model->updateIndex_toUI(0);
        return;
    }
    // The default row is still selected, but the device behind it may have changed with this
    // report, so the manager is told again to use the default.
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

// Applies a volume or mute report to the switch, the cached volume and the signals. Reports about
// devices other than the current one go no further than the log.
void KivoSettingsDeviceLists::onDeviceVolumeChanged(DeviceKind kind, const QString &id, uint volume, bool muted,
                                                     const char *function)
{
    if (volume == 0 || muted) {
        kivoLogWrite(KivoLogLevel::Notice, "[%s][%s] device id: %s, volume: %u, muted: %s", kModule, function,
                     id.toUtf8().constData(), volume, boolText(muted));
    }
    const bool microphone = kind == DeviceKind::Microphone;
    if (id != (microphone ? q->currentMicrophoneId() : q->currentSpeakerId()))
        return;
    // The action fields are read directly and may still be null, hence the checks before each use.
    QAction *action = microphone ? w->microphoneEnableAction : w->speakerEnableAction;
    if (action) {
        KivoDeviceManager *devices = q->deviceManager();
        const bool enabled = devices && (microphone ? devices->isMicrophoneEnabled() : devices->isSpeakerEnabled());
        // The check mark is set silently so that a mute from outside does not look like a click.
        // As blocking also holds back changed(), it is emitted by hand afterwards so that widgets
        // showing the action redraw.
        const bool wasBlocked = action->blockSignals(true);
        action->setChecked(!muted && enabled);
        action->blockSignals(wasBlocked);
        emit action->changed();
    }
    int &cached = microphone ? microphoneVolume : speakerVolume;
    // Stops here when the volume is already known, as when the manager reports back a value that
    // setDeviceVolume has just set. The switch was handled above, so a report that changes just
    // the mute state still takes effect.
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

// Sets the current device's volume from the user's side and returns false when it is the cached
// value already. It does not emit the model's own volume-changed signal; the result tells the
// caller whether there was a change.
bool KivoSettingsDeviceLists::setDeviceVolume(DeviceKind kind, int volume)
{
    const bool microphone = kind == DeviceKind::Microphone;
    int &cached = microphone ? microphoneVolume : speakerVolume;
    if (volume == cached)
        return false;
    // Cached before the manager is called, so a report of the same value coming back ends early in
    // onDeviceVolumeChanged. For example, after setting 50 a report of 50 causes no second round
    // of signals.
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

// This slot and the four below just add the device kind and the operation name for the log lines;
// the work is done in the two shared handlers.
void KivoSettingsDeviceLists::onCameraStateChanged_fromext(QString id, QString name, int state)
{
    onDeviceStateChanged(DeviceKind::Camera, id, name, state, "KivoSettingsModelPrivate::onCameraStateChanged_fromext");
}

void KivoSettingsDeviceLists::onMicrophoneStateChanged_fromext(QString id, QString name, int state)
{
    onDeviceStateChanged(DeviceKind::Microphone, id, name, state,
                         "KivoSettingsModelPrivate::onMicrophoneStateChanged_fromext");
}

void KivoSettingsDeviceLists::onSpeakerStateChanged_fromext(QString id, QString name, int state)
{
    onDeviceStateChanged(DeviceKind::Speaker, id, name, state,
                         "KivoSettingsModelPrivate::onSpeakerStateChanged_fromext");
}

void KivoSettingsDeviceLists::onMicrophoneVolumeChanged_fromext(QString id, uint volume, bool muted)
{
    onDeviceVolumeChanged(DeviceKind::Microphone, id, volume, muted,
                          "KivoSettingsModelPrivate::onMicrophoneVolumeChanged_fromext");
}

void KivoSettingsDeviceLists::onSpeakerVolumeChanged_fromext(QString id, uint volume, bool muted)
{
    onDeviceVolumeChanged(DeviceKind::Speaker, id, volume, muted,
                          "KivoSettingsModelPrivate::onSpeakerVolumeChanged_fromext");
}

// Clears the connection record without disconnecting anything, so the next
// connectDeviceSignals(true) connects anew. A manager other than the recorded one is ignored,
// which keeps a live connection to its successor intact.
void KivoSettingsDeviceLists::forgetDeviceManager(KivoDeviceManager *devices)
{
    if (connectedDeviceManager != devices)
        return;
    deviceSignalsConnected = false;
    connectedDeviceManager = nullptr;
}
