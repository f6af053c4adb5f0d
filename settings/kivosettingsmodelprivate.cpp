/*
 * Holds the state behind the settings model and turns choices made on the pages into stored values
 * and signals. init must run first: it opens the store and creates the list model that
 * parseVideoQuality fills. A quality choice enters through a _fromui slot, passes a setter that
 * checks, stores and announces it, and then leaves through a signal of the model q. The setters'
 * _toui signals are blocked meanwhile, so a page does not hear its own change back. Resolution,
 * bitrate and frame rate together determine the quality level, which is worked out again after
 * each single change.
 */
#include "settings/kivosettingsmodelprivate.h"

#include "app/kivosettingskeys.h"
#include "app/kivouitexts.h"
#include "platform/kivoroomengine/kivodevicemanager.h"
#include "platform/kivoroomengine/kivomediatypes.h"
#include "platform/kivoroomengine/kivostreammanager.h"
#include "platform/kivoroomengine/kivostreammodelqt.h"
#include "platform/oscompat/kivolog.h"
#include "settings/kivodevicestringlistmodel.h"
#include "settings/kivosettingsmodel.h"

#include <QAction>
#include <QStringList>
#include <QSignalBlocker>

#include <algorithm>

namespace {
const char *const kModule = "Settings";

const char *boolText(bool value)
{
    return value ? "true" : "false";
}
} // namespace

// Members are initialized in the order the header declares them, so devices is built before q is
// set. The device lists therefore get the model as an argument of their own, and their constructor
// must not read q through the second pointer.
KivoSettingsModelPrivate::KivoSettingsModelPrivate(KivoSettingsModel *model)
    : QObject(model)
    , devices(new KivoSettingsDeviceLists(model, this))
    , q(model)
{
}

// Deleting a null pointer does nothing, so actions that were never created need no test here.
// Objects created with q or this as parent are left to Qt's parent ownership.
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

// The store is opened before anything reads or writes a setting. A false result from open only
// leads to a warning, and the set-up goes on with the same file. The sharpness list model has to
// exist before parseVideoQuality, which ends by filling it without a null check.
void KivoSettingsModelPrivate::init(const QString &buildName, const QVariantMap &videoQuality)
{
    name = buildName;
    videoQualityConfig = videoQuality;
    const bool ownerOnly = store.open(name);
    const QString file = store.fileName();
    KIVO_LOG(kModule, "[%s][%s] settings's path is %s", file.toUtf8().constData());
    if (!ownerOnly)
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] settings file is not owner-only: %s", file.toUtf8().constData());
    if (!sharpnessListModel)
        sharpnessListModel = new QStringListModel(q);
    // setCurrentRecordFormat_fromui saves a bare index, with row 0 being mp4 and row 1 flv.
    // Changing the order of these rows would give choices that are already saved another meaning.
    if (!recordFormatListModel)
        recordFormatListModel = new QStringListModel({QStringLiteral("mp4"), QStringLiteral("flv")}, q);
    parseVideoQuality();
}

// The caller owns the result, as no parent will delete it; an action kept in a member needs its
// delete in the destructor. The stored state is set before the caller can connect to the action,
// so loading it triggers no slot. It must be checkable first, because Qt only lets checkable
// actions be checked.
QAction *KivoSettingsModelPrivate::makeStoredAction(const QString &group, const QString &key, bool defaultValue)
{
    auto *action = new QAction(nullptr);
    action->setCheckable(true);
    action->setChecked(store.value(group, key, defaultValue).toBool());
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
    // The order matters: cutting the connections first keeps signals sent during the teardown from
    // reaching anyone, and the device lists let go of the pointer while it is still valid. Setting
    // it to null afterwards lets initVirtualDeviceManager create a new manager later.
    disconnect(ownDeviceManager, nullptr, nullptr, nullptr);
    devices->forgetDeviceManager(ownDeviceManager);
    delete ownDeviceManager;
    ownDeviceManager = nullptr;
}

// A manager that already exists is kept as it is, so repeated calls do not initialize it twice.
// The preview parameters come last, when the new manager has been initialized.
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
    // The manager is shut down while it is still a whole object. The null pointer afterwards makes
    // a second call return early and allows a new start.
    ownStreamManager->uninitialize();
    delete ownStreamManager;
    ownStreamManager = nullptr;
}

// Signals of this object are blocked during the change, while those of the camera list and of q
// still go out, as blocking works per object. Restoring the earlier state instead of plain false
// keeps a block set by a caller. Any key other than kKivoSettingsFlip is handled as the fill mode.
void KivoSettingsModelPrivate::enableCameraViewOption(const QString &key, bool enabled)
{
    KIVO_LOG(kModule, "[%s][%s] %s", boolText(enabled));
    const bool wasBlocked = blockSignals(true);
    // A missing key reads as false, so comparing values alone would never write a first choice of
    // false. The contains test makes that first choice count as a change, which is then stored and
    // announced.
    if (!store.contains(kKivoSettingsCamera, key) || store.value(kKivoSettingsCamera, key).toBool() != enabled) {
        store.setValue(kKivoSettingsCamera, key, enabled);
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

// Held in memory only; unlike the record options below, it is not written to the store.
void KivoSettingsModelPrivate::screenModeSelChanged_fromui(int index)
{
    screenModeSel = index;
}

void KivoSettingsModelPrivate::enableScreenAutoDetect_fromui(bool checked)
{
    QAction *action = q->screenAutoDetectAction();
    // The action stays silent while the model takes over the value, so a checked state set on the
    // way does not come back as another user action.
    const QSignalBlocker blocker(action);
    q->enableScreenAutoDetect(checked);
}

// The index is stored as it comes, without a range check or a comparison with the old value, and
// no signal follows. The other record slots below work the same way.
void KivoSettingsModelPrivate::setCurrentRecordArea_fromui(int index)
{
    store.setValue(kKivoSettingsRecord, kKivoSettingsArea, index);
    KIVO_LOG(kModule, "[%s][%s] set default record area index %d", index);
}

void KivoSettingsModelPrivate::setCurrentRecordFormat_fromui(int index)
{
    store.setValue(kKivoSettingsRecord, kKivoSettingsFormat, index);
    KIVO_LOG(kModule, "[%s][%s] set default record format index %d", index);
}

void KivoSettingsModelPrivate::setCurrentRecordSavePath_fromui(QString path)
{
    store.setValue(kKivoSettingsRecord, kKivoSettingsPath, path);
    KIVO_LOG(kModule, "[%s][%s] set default record save path %s", path.toUtf8().constData());
}

void KivoSettingsModelPrivate::enableRecordOpenFolder_fromui(bool enabled)
{
    store.setValue(kKivoSettingsRecord, kKivoSettingsOpenFolderEnabled, enabled);
    KIVO_LOG(kModule, "[%s][%s] %s", boolText(enabled));
}

// ---------------------------------------------------------------------------------------------
// Video quality lists and levels

namespace {

// Both limits are inclusive and tied to width and height separately. 320x180 and 1920x1080 pass,
// while 160x90 is too small and the upright 1080x1920 fails because its height exceeds 1080.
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

// A value that is not a map, or one without the keys, gives 0x0. isValidQualitySize rejects that,
// so callers using it need no separate test for missing fields.
QSize sizeOf(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    return QSize(map.value(QStringLiteral("width")).toInt(), map.value(QStringLiteral("height")).toInt());
}

// Orders by pixel count, for example 640x360 (230400) before 1280x720 (921600). The product is
// computed in 64 bits because level sizes reach this function without a range check and could
// overflow an int.
bool byArea(const QSize &a, const QSize &b)
{
    return qint64(a.width()) * a.height() < qint64(b.width()) * b.height();
}

} // namespace

// Entries outside the valid ranges are dropped from the sharpness, resolution, bitrate and frame
// rate lists. The built-in fallback applies only when a key is present but leaves no usable entry;
// without the key the list gets nothing. The sorting is required, since setBitrate and
// setFramerate take the first and last elements as their limits.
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

    // Zero lies outside every range accepted above, so the first valid value passed to a setter
    // differs from the current one and is stored and announced instead of being ignored as
    // unchanged.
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
            // The sign is tested first because converting a negative double to uint is undefined.
            // The conversion back rejects fractions: 614400.5 becomes 614400, which no longer
            // equals the input, so the entry is dropped.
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
        // Later assignments win when positions coincide. Three levels get tiers 0, 1, 2. With
        // four, the middle is (4 - 1) / 2 = 1, and position 2 keeps -1. With two, position 0 is
        // first set to 0 and then to 1, so no level has tier 0; a single level ends as tier 2.
        if (!levelList.isEmpty()) {
            levelList.first().tier = 0;
            levelList[(levelList.size() - 1) / 2].tier = 1;
            levelList.last().tier = 2;
        }
    }
    // Each default is checked on its own, so one invalid or missing value keeps its built-in
    // default while the others are still taken over.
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

    // Rows follow the sorted sharpnessList one to one, so a row number is also an index into that
    // list. An entry of 1280x720 appears as its description followed by (720P).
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

// All three current values must equal those of a level; the first match decides. A mix such as a
// level's resolution with another frame rate gives 3, for which levelPosition finds nothing, so
// pages receive index -1. As currentLevel starts at -1, a first result of 3 is announced too.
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
    // The _fromui slots call the setters with this object's signals blocked. The page knows the
    // value it sent but not the level that follows from it, so the block is lifted for this one
    // signal and then put back.
    const bool blocked = blockSignals(false);
    emit currentVideoQualityLevelChanged_toui(level, levelPosition(level));
    blockSignals(blocked);
    emit q->currentVideoQualityLevelChanged(level);
}

// Returns true only when the value really changed, which the _fromui slots use to decide whether
// the model's signal goes out. The new value is in place before any signal, so slots that read the
// state back see it.
bool KivoSettingsModelPrivate::setResolutionIndex(int index)
{
    if (index < 0 || index >= resolutionList.size() || resolutionList.at(index) == currentResolution)
        return false;
    const QSize resolution = resolutionList.at(index);
    store.setValue(kKivoSettingsVideoQuality, kKivoSettingsResolution, resolution);
    KIVO_LOG(kModule, "[%s][%s] publish resolution: %d * %d", resolution.width(), resolution.height());
    currentResolution = resolution;
    emit currentResolutionChanged_toui(resolution, index);
    resetQualityLevel();
    return true;
}

// The limits are the ends of the sorted list, but the value need not be in it. With 409600 and
// 614400 as neighbours, 500000 is accepted and announced with index -1. An empty list rejects
// everything. setFramerate follows the same rules.
bool KivoSettingsModelPrivate::setBitrate(uint bitrate)
{
    if (bitrate == currentBitrate || bitrateList.isEmpty() || bitrate < bitrateList.first() || bitrate > bitrateList.last())
        return false;
    store.setValue(kKivoSettingsVideoQuality, kKivoSettingsBitrate, bitrate);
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
    store.setValue(kKivoSettingsVideoQuality, kKivoSettingsFramerate, framerate);
    KIVO_LOG(kModule, "[%s][%s] publish framerate: %u", framerate);
    currentFramerate = framerate;
    emit currentFramerateChanged_toui(framerate, framerateList.indexOf(framerate));
    resetQualityLevel();
    return true;
}

// The values are assigned directly, because the setters would work out the level after each one
// and could report 3 for a half-applied mix. Only differences are stored and announced: going from
// 640x360, 614400, 15 to 1280x720, 1228800, 15 leaves the frame rate alone. A tier without a level
// returns true but changes nothing.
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
        store.setValue(kKivoSettingsVideoQuality, kKivoSettingsResolution, currentResolution);
        KIVO_LOG(kModule, "[%s][%s] publish resolution: %d * %d", currentResolution.width(), currentResolution.height());
        // The page chose a level, not a resolution, so it has to learn this value even while
        // setQualityLevel_fromui blocks signals. Bitrate and frame rate below are let through for
        // the same reason.
        const bool blocked = blockSignals(false);
        emit currentResolutionChanged_toui(currentResolution, resolutionList.indexOf(currentResolution));
        blockSignals(blocked);
        emit q->currentResolutionChanged(currentResolution);
    }
    const uint previousBitrate = currentBitrate;
    currentBitrate = entry.bitrate;
    if (currentBitrate != previousBitrate) {
        store.setValue(kKivoSettingsVideoQuality, kKivoSettingsBitrate, currentBitrate);
        KIVO_LOG(kModule, "[%s][%s] publish bitrate: %u", currentBitrate);
        const bool blocked = blockSignals(false);
        emit currentBitrateChanged_toui(currentBitrate, bitrateList.indexOf(currentBitrate));
        blockSignals(blocked);
        emit q->currentBitrateChanged(currentBitrate);
    }
    const uint previousFramerate = currentFramerate;
    currentFramerate = entry.framerate;
    if (currentFramerate != previousFramerate) {
        store.setValue(kKivoSettingsVideoQuality, kKivoSettingsFramerate, currentFramerate);
        KIVO_LOG(kModule, "[%s][%s] publish framerate: %u", currentFramerate);
        const bool blocked = blockSignals(false);
        emit currentFramerateChanged_toui(currentFramerate, framerateList.indexOf(currentFramerate));
        blockSignals(blocked);
        emit q->currentFramerateChanged(currentFramerate);
    }
    return true;
}

// The inner scope ends the block before the model announces the change, so slots reacting to that
// signal can again cause _toui signals from here. Bitrate and frame rate use the same pattern.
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
        // A negative int would wrap to a huge uint, -1 becoming 4294967295, so it is turned away
        // before the cast.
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
    // No blocker is used here: the page did not pick these values itself and needs the _toui
    // signals to show them. A default resolution that is not in the list is skipped, while the
    // other two are still tried.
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

// The id is used for the log line only; the camera list becomes a copy of the configured sharpness
// list for any camera.
void KivoSettingsModelPrivate::updateCameraSharpness(const QString &id)
{
    KIVO_LOG(kModule, "[%s][%s] id:%s", id.toUtf8().constData());
    cameraSharpnessList = sharpnessList;
}

// The preview follows the camera resolution, not the publish settings: its bitrate is calculated
// from that resolution and its frame rate is fixed at 15, so currentBitrate and currentFramerate
// have no effect here. Capture and encoding get the same size.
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
    // Without a preview stream the parameters are dropped, not kept for later.
    if (const QSharedPointer<KivoStreamModelQt> preview = streams->localPreviewStream())
        preview->setStreamParams(params);
}
