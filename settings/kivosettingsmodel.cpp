/*
 * Gives the program one object for stored and live settings. Plain options are read from the ini
 * store when asked for, with a default for a missing key, and written straight back. Switches and
 * lists are QAction and model objects held in the private object d, many of them built on first
 * request. Device choices and volumes go through d->devices, while live effects go to the device
 * or stream manager in use. Methods ending in _fromui take input from the pages, and several block
 * signals meanwhile so that the change does not come back to its sender.
 */
#include "settings/kivosettingsmodel.h"

#include "app/kivoiconnames.h"
#include "app/kivoroomconfigkeys.h"
#include "app/kivosettingskeys.h"
#include "app/kivouitexts.h"
#include "platform/kivoroomengine/kivodevicemanager.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivostreammanager.h"
#include "platform/kivoutils/kivosysteminfo.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivopaths.h"
#include "platform/oscompat/kivoscreens.h"
#include "settings/room/kivoroomaccess.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "settings/kivodevicestringlistmodel.h"
#include "settings/kivosecurityinfomodel.h"
#include "settings/kivosettingsmodelprivate.h"
#include "settings/video/kivoobrinsourcemodel.h"
#include "settings/kivostreaminfomodel.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QStringListModel>

namespace {
const char *const kModule = "Settings";

// Language values.
constexpr int kLanguageSimplifiedChinese = 0;
constexpr int kLanguageTraditionalChinese = 1;
constexpr int kLanguageEnglish = 2;
constexpr int kLanguageJapanese = 3;
constexpr int kLanguageKorean = 4;

// Record area and format values and their defaults.
constexpr int kRecordAreaCount = 2;
constexpr int kRecordAreaDefault = 1;
constexpr int kRecordFormatCount = 2;
constexpr int kRecordFormatDefault = 0;

const char *boolText(bool value)
{
    return value ? "true" : "false";
}

// The language value for a system language as the widget library reports it.
int languageOfSystem(int systemLanguage)
{
    switch (systemLanguage) {
    case 31: // English
        return kLanguageEnglish;
    case KivoSystemInfo::kTraditionalChinese:
        return kLanguageTraditionalChinese;
    case 59: // Japanese
        return kLanguageJapanese;
    case 66: // Korean
        return kLanguageKorean;
    // A system language outside the table counts as simplified Chinese.
    default:
        return kLanguageSimplifiedChinese;
    }
}

// A stored int inside [0, count), else fallback.
int storedIndex(const QVariant &value, int count, int fallback)
{
    // Text that is no number fails the conversion and gives the fallback, as does a number out of
    // range: with count 5, a stored "4" gives 4, while "5", "-1" and "abc" give the fallback.
    bool ok = false;
    const int index = value.toInt(&ok);
    return ok && index >= 0 && index < count ? index : fallback;
}

// Null when there is no room service, which callers take as "use the model's own managers". The
// core service instance itself is used without a check, so it must exist before a manager is asked
// for.
KivoRoomEngine *roomEngine()
{
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    return room ? room->roomEngine() : nullptr;
}
} // namespace

KivoSettingsModel::KivoSettingsModel(const QString &name, const QVariantMap &videoQuality, QObject *parent)
    : QObject(parent)
    , d(new KivoSettingsModelPrivate(this))
{
    // Runs in the body, when d is already set, so that code called from init() can go back through
    // the model.
    d->init(name, videoQuality);
}

KivoSettingsModel::~KivoSettingsModel() = default;

KivoSettingsModelPrivate *KivoSettingsModel::privateModel() const
{
    return d;
}

// ---------------------------------------------------------------------------------------------
// Language

int KivoSettingsModel::currentLanguage() const
{
    // A stored choice wins over the system language. With five languages the valid values are 0 to
    // 4; a stored 9 comes back from storedIndex() as -1 and the system language is used.
    if (d->store.contains(kKivoSettingsAccessibility, kKivoSettingsLanguage)) {
        // A value outside the table counts as none stored.
        const int stored = storedIndex(d->store.value(kKivoSettingsAccessibility, kKivoSettingsLanguage),
                                       kLanguageKorean + 1, -1);
        if (stored >= 0)
            return stored;
    }
    // The result is not written to the store, so the system is asked again on later calls until a
    // language has been chosen.
    return languageOfSystem(KivoSystemInfo::getSystemLanguage());
}

// The value is stored without a range check; currentLanguage() is what ignores a value outside the
// table. The switched mark is set even when the language is the one already in use.
void KivoSettingsModel::setCurrentLanguage(int language)
{
    d->store.setValue(kKivoSettingsAccessibility, kKivoSettingsLanguage, language);
    d->languageSwitched = true;
}

bool KivoSettingsModel::languageSwitched() const
{
    return d->languageSwitched;
}

// True for simplified Chinese only; isLanguageChineseVariant() also covers traditional Chinese.
bool KivoSettingsModel::isLanguageChinese() const
{
    return currentLanguage() == kLanguageSimplifiedChinese;
}

bool KivoSettingsModel::isLanguageChineseVariant() const
{
    const int language = currentLanguage();
    return language == kLanguageSimplifiedChinese || language == kLanguageTraditionalChinese;
}

QStringListModel *KivoSettingsModel::languageListModel()
{
    if (!d->languageListModel) {
        // The rows stand in the order of the language values, row 0 simplified Chinese to row 4
        // Korean, so a row number can be used as the language value. A new language belongs at the
        // end of both, or stored choices would change their meaning.
        d->languageListModel = new QStringListModel(
            {kText_settings_lang_switch_chinese, kText_settings_lang_switch_transcn, kText_settings_lang_switch_english,
             kText_settings_lang_switch_japanese, kText_settings_lang_switch_korean},
            this);
    }
    return d->languageListModel;
}

// ---------------------------------------------------------------------------------------------
// Launch bookkeeping

qint64 KivoSettingsModel::appLaunchTime() const
{
    // 0 stands for no launch recorded yet. The value is read back as an unsigned 32-bit number, so
    // a stored time must not exceed 4294967295.
    if (!d->store.contains(kKivoSettingsApp, kKivoSettingsAppLanuchTime))
        return 0;
    return qint64(d->store.value(kKivoSettingsApp, kKivoSettingsAppLanuchTime).toUInt());
}

void KivoSettingsModel::setAppLaunchTime(qint64 time)
{
    d->store.setValue(kKivoSettingsApp, kKivoSettingsAppLanuchTime, time);
}

// A question with a side effect: the first call answers false and sets the mark, later ones answer
// true. Ask once and keep the answer if it is needed twice. After clear() the next call counts as
// the first again, and while the store is not open the mark cannot be kept.
bool KivoSettingsModel::isAutoRunInited()
{
    if (d->store.contains(kKivoSettingsApp, kKivoSettingsAutorunInited))
        return true;
    KIVO_LOG(kModule, "[%s][%s] auto run value is not inited");
    d->store.setValue(kKivoSettingsApp, kKivoSettingsAutorunInited, true);
    return false;
}

// ---------------------------------------------------------------------------------------------
// Sign-in and home screen

QString KivoSettingsModel::loginName() const
{
    // Without a stored value the store returns an invalid QVariant, whose toString() is empty, so
    // an empty name means none stored. The quick join name and the country code work the same way.
    return d->store.value(kKivoSettingsHome, QStringLiteral("login_name")).toString();
}

void KivoSettingsModel::setLoginName(const QString &name)
{
    d->store.setValue(kKivoSettingsHome, QStringLiteral("login_name"), name);
}

QString KivoSettingsModel::quickJoinName() const
{
    return d->store.value(kKivoSettingsHome, QStringLiteral("quick_join_name")).toString();
}

void KivoSettingsModel::setQuickJoinName(const QString &name)
{
    d->store.setValue(kKivoSettingsHome, QStringLiteral("quick_join_name"), name);
}

QString KivoSettingsModel::countryCode() const
{
    return d->store.value(kKivoSettingsHome, QStringLiteral("country_code")).toString();
}

void KivoSettingsModel::setCountryCode(const QString &code)
{
    d->store.setValue(kKivoSettingsHome, QStringLiteral("country_code"), code);
}

bool KivoSettingsModel::isAccountMenuRedHintEnabled() const
{
    // Both red hints count as off until they have been switched on once.
    return d->store.value(kKivoSettingsHome, QStringLiteral("account_menu_red_hint_enabled"), false).toBool();
}

void KivoSettingsModel::enableAccountMenuRedHint(bool enabled)
{
    d->store.setValue(kKivoSettingsHome, QStringLiteral("account_menu_red_hint_enabled"), enabled);
}

bool KivoSettingsModel::isTitleBarRedHintEnabled() const
{
    return d->store.value(kKivoSettingsHome, QStringLiteral("title_bar_red_hint_enabled"), false).toBool();
}

void KivoSettingsModel::enableTitleBarRedHint(bool enabled)
{
    d->store.setValue(kKivoSettingsHome, QStringLiteral("title_bar_red_hint_enabled"), enabled);
}

// ---------------------------------------------------------------------------------------------
// Meeting creation defaults

bool KivoSettingsModel::isAttendeeCameraEnabled() const
{
    // A missing key counts as on. The same holds for the other creation defaults below, so a new
    // file starts with cameras and microphones enabled and the options expanded.
    return d->store.value(kKivoSettingsConferencecreate, kKivoSettingsAttendeeCamera, true).toBool();
}

void KivoSettingsModel::enableAttendeeCamera(bool enabled)
{
    d->store.setValue(kKivoSettingsConferencecreate, kKivoSettingsAttendeeCamera, enabled);
}

bool KivoSettingsModel::isAttendeeMicrophoneEnabled() const
{
    return d->store.value(kKivoSettingsConferencecreate, kKivoSettingsAttendeeMicrphone, true).toBool();
}

void KivoSettingsModel::enableAttendeeMicrophone(bool enabled)
{
    d->store.setValue(kKivoSettingsConferencecreate, kKivoSettingsAttendeeMicrphone, enabled);
}

bool KivoSettingsModel::isHostCameraEnabled() const
{
    return d->store.value(kKivoSettingsConferencecreate, kKivoSettingsHostCamera, true).toBool();
}

void KivoSettingsModel::enableHostCamera(bool enabled)
{
    d->store.setValue(kKivoSettingsConferencecreate, kKivoSettingsHostCamera, enabled);
}

bool KivoSettingsModel::isHostMicrophoneEnabled() const
{
    return d->store.value(kKivoSettingsConferencecreate, kKivoSettingsHostMicrphone, true).toBool();
}

void KivoSettingsModel::enableHostMicrophone(bool enabled)
{
    d->store.setValue(kKivoSettingsConferencecreate, kKivoSettingsHostMicrphone, enabled);
}

bool KivoSettingsModel::isCreateOptionExpanded() const
{
    return d->store.value(kKivoSettingsConferencecreate, kKivoSettingsOptionExpand, true).toBool();
}

void KivoSettingsModel::enableCreateOptionExpand(bool enabled)
{
    d->store.setValue(kKivoSettingsConferencecreate, kKivoSettingsOptionExpand, enabled);
}

// ---------------------------------------------------------------------------------------------
// Schedule display

bool KivoSettingsModel::isScheduleDisplayAll() const
{
    return d->store.value(kKivoSettingsPersonalcenter, kKivoSettingsScheduleDisplayAll, false).toBool();
}

void KivoSettingsModel::setScheduleDisplayAll(bool all)
{
    d->store.setValue(kKivoSettingsPersonalcenter, kKivoSettingsScheduleDisplayAll, all);
}

int KivoSettingsModel::scheduleMode() const
{
    // Mode 1 applies when none is stored. The number is returned without a range check, unlike the
    // recording values further down.
    return d->store.value(kKivoSettingsPersonalcenter, kKivoSettingsScheduleMode, 1).toInt();
}

void KivoSettingsModel::setScheduleMode(int mode)
{
    d->store.setValue(kKivoSettingsPersonalcenter, kKivoSettingsScheduleMode, mode);
}

// ---------------------------------------------------------------------------------------------
// Adverts

int KivoSettingsModel::advertisementsId(const QString &group) const
{
    // The group is chosen by the caller, so adverts kept under different groups have separate ids
    // and closing times. -1 means no advert recorded.
    return d->store.value(group, kKivoSettingsAdvertisementsId, -1).toInt();
}

void KivoSettingsModel::setAdvertisementsId(const QString &group, int id)
{
    d->store.setValue(group, kKivoSettingsAdvertisementsId, id);
}

quint64 KivoSettingsModel::advertisementsTimeStamp(const QString &group) const
{
    // 0 means no closing time is stored for this group.
    return d->store.value(group, kKivoSettingsCloseTimeStamp, 0).toULongLong();
}

void KivoSettingsModel::setAdvertisementsTimeStamp(const QString &group, qint64 time)
{
    d->store.setValue(group, kKivoSettingsCloseTimeStamp, time);
}

// ---------------------------------------------------------------------------------------------
// Recording

int KivoSettingsModel::recordArea() const
{
    // Only 0 and 1 are valid. A stored 2, or text that is no number, gives the default 1 instead
    // of reaching the caller.
    return storedIndex(d->store.value(kKivoSettingsRecord, kKivoSettingsArea, kRecordAreaDefault), kRecordAreaCount,
                       kRecordAreaDefault);
}

int KivoSettingsModel::recordFormat() const
{
    return storedIndex(d->store.value(kKivoSettingsRecord, kKivoSettingsFormat, kRecordFormatDefault), kRecordFormatCount,
                       kRecordFormatDefault);
}

QString KivoSettingsModel::recordSavePath() const
{
    // A stored path is returned as it is, without looking whether the folder exists; only the
    // default path below is created when missing.
    if (d->store.contains(kKivoSettingsRecord, kKivoSettingsPath))
        return d->store.value(kKivoSettingsRecord, kKivoSettingsPath).toString();
    // The default is the documents folder, then the build name, then record_files. An empty build
    // name is replaced by the application name, as the path would otherwise lose its middle
    // folder.
    const QString name = d->name.isEmpty() ? QCoreApplication::applicationName() : d->name;
    const QString documents =
        QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).absolutePath();
    const QString path = QDir::toNativeSeparators(documents + QDir::separator() + name + QDir::separator()
                                                  + QStringLiteral("record_files"));
    // Missing folders are made owner-only; existing ones stay as they are.
    if (!QFileInfo::exists(path))
        kivoMakePrivateFolder(path);
    // The path is returned even when the folder could not be made, and it is not stored, so the
    // default is worked out again on the next call.
    return path;
}

bool KivoSettingsModel::isRecordOpenFolderEnabled() const
{
    return d->store.value(kKivoSettingsRecord, kKivoSettingsOpenFolderEnabled, true).toBool();
}

QStringListModel *KivoSettingsModel::recordAreaListModel()
{
    // Row 0 is the desktop and row 1 the software window, matching the values of recordArea(),
    // whose default 1 is therefore the software window.
    if (!d->recordAreaListModel)
        d->recordAreaListModel = new QStringListModel({kText_system_desktop, kText_software_window}, this);
    return d->recordAreaListModel;
}

QStringListModel *KivoSettingsModel::recordFormatListModel()
{
    // Builds nothing, unlike recordAreaListModel(): it hands out whatever the private object
    // holds.
    return d->recordFormatListModel;
}

// ---------------------------------------------------------------------------------------------
// Screens and sharing

QString KivoSettingsModel::primaryScreenWindowName() const
{
    return d->store.value(kKivoSettingsScreen, kKivoSettingsPrimaryWindowName, QStringLiteral("0")).toString();
}

void KivoSettingsModel::setPrimaryScreenWindowName(const QString &name)
{
    d->store.setValue(kKivoSettingsScreen, kKivoSettingsPrimaryWindowName, name);
    KIVO_LOG(kModule, "[%s][%s] name:%s", name.toUtf8().constData());
}

bool KivoSettingsModel::systemSoundOnShareScreen() const
{
    return d->store.value(kKivoSettingsShareScreen, kKivoSettingsSystemSoundOnShareScreen, false).toBool();
}

void KivoSettingsModel::setSystemSoundOnShareScreen(bool enabled)
{
    d->store.setValue(kKivoSettingsShareScreen, kKivoSettingsSystemSoundOnShareScreen, enabled);
}

bool KivoSettingsModel::isMultiScreenMode() const
{
    // Relies on the list and selection made by onUpdateScreenNamesRequest(), so the answer is
    // false before the first request. Two rows mean that a second screen was found, and selection
    // 1 is the row for both screens.
    return d->screenListModel && d->screenListModel->rowCount() > 1 && d->screenModeSel == 1;
}

QAction *KivoSettingsModel::screenAutoDetectAction()
{
    if (!d->screenAutoDetectAction)
        d->screenAutoDetectAction = d->makeStoredAction(kKivoSettingsScreen, kKivoSettingsAutoDetect, true);
    return d->screenAutoDetectAction;
}

// Returns true only for a real change; a repeated value is neither stored nor logged.
bool KivoSettingsModel::enableScreenAutoDetect(bool enabled)
{
    QAction *action = screenAutoDetectAction();
    if (action->isChecked() == enabled)
        return false;
    // The screen mode in use stays as it is for now: screenModeSel is worked out from this action
    // on the next onUpdateScreenNamesRequest().
    action->setChecked(enabled);
    d->store.setValue(kKivoSettingsScreen, kKivoSettingsAutoDetect, enabled);
    KIVO_LOG(kModule, "[%s][%s] %s", boolText(enabled));
    return true;
}

// Rebuilds the list of screen choices, with the primary screen named first. With primary A and
// further screens B and C the rows are the single entry with A and the double entry with A / B; C
// appears in no row.
void KivoSettingsModel::onUpdateScreenNamesRequest()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    QStringList names;
    const KivoScreenInfo primary = KivoScreens::primaryScreen();
    if (!primary.isNull())
        names.append(primary.name);
    for (const KivoScreenInfo &screen : KivoScreens::screens()) {
        if (screen.isNull()) {
            KIVO_LOG_WARN(kModule, "[WARN][%s][%s] screen is nullptr");
            continue;
        }
        // The primary screen is already at the front of the list, so it is left out here and does
        // not show up twice.
        if (screen != primary)
            names.append(screen.name);
    }

    QStringList entries;
    if (!names.isEmpty())
        entries.append(QStringLiteral("%1(%2)").arg(kText_screen_single, names.at(0)));
    if (names.size() >= 2)
        entries.append(QStringLiteral("%1(%2 / %3)").arg(kText_screen_double, names.at(0), names.at(1)));

    // The model is created once and refilled on later requests, so a view that holds it need not
    // be given a new one.
    if (!d->screenListModel)
        d->screenListModel = new QStringListModel(this);
    d->screenListModel->removeRows(0, d->screenListModel->rowCount());
    d->screenListModel->setStringList(entries);

    // Selection 1, both screens, needs the auto-detect switch on and two rows present. With one
    // screen, with none or with the switch off it is 0.
    d->screenModeSel = screenAutoDetectAction()->isChecked() && entries.size() == 2 ? 1 : 0;
    // Sent on every request, also when neither the rows nor the selection changed.
    emit d->screenListChanged_toui(d->screenListModel, d->screenModeSel);
    KIVO_LOG(kModule, "[%s][%s] exit");
}

// ---------------------------------------------------------------------------------------------
// Camera view options

bool KivoSettingsModel::isCameraFlipEnabled() const
{
    return d->store.value(kKivoSettingsCamera, kKivoSettingsFlip, true).toBool();
}

bool KivoSettingsModel::isCameraFillModeEnabled() const
{
    // True means the picture fills the frame, although the key is called fit mode;
    // enableVideoFill_fromui() hands on the same key. A missing key counts as fill.
    return d->store.value(kKivoSettingsCamera, kKivoSettingsFitMode, true).toBool();
}

QSize KivoSettingsModel::currentCameraResolution() const
{
    // Taken from the room configuration, not from the ini store. Row 2 is passed twice: as the
    // default for the configured row and as the default of the lookup that turns a row into a
    // size.
    const int defaultRow = 2;
    return kivoRoomConfigResolution(kivoRoomConfig(kKivoRoomConfigCameraResolution, defaultRow).toInt(), defaultRow);
}

void KivoSettingsModel::enableCameraFlip_fromui(bool enabled)
{
    d->enableCameraViewOption(kKivoSettingsFlip, enabled);
}

void KivoSettingsModel::enableVideoFill_fromui(bool enabled)
{
    d->enableCameraViewOption(kKivoSettingsFitMode, enabled);
}

// ---------------------------------------------------------------------------------------------
// Whole file

void KivoSettingsModel::clear()
{
    // Only the file is emptied. Actions, list models and current devices already in memory keep
    // their state, so they can differ from the store until they are set again.
    d->store.clear();
}

// ---------------------------------------------------------------------------------------------
// Joining choices

QAction *KivoSettingsModel::disableCameraEnterRoomAction()
{
    if (!d->disableCameraEnterRoomAction) {
        d->disableCameraEnterRoomAction =
            d->makeStoredAction(kKivoSettingsCamera, kKivoSettingsDisableCameraEnterRoom, false);
        // Connected after the action has been built, so taking over the stored value does not
        // trigger a write. From then on a click on the action stores the choice through the same
        // method that code calls.
        connect(d->disableCameraEnterRoomAction, &QAction::toggled, this,
                &KivoSettingsModel::enableDisableCameraEnterRoom);
    }
    return d->disableCameraEnterRoomAction;
}

QAction *KivoSettingsModel::microphoneAutoMutedEnterRoomAction()
{
    if (!d->microphoneAutoMutedEnterRoomAction) {
        d->microphoneAutoMutedEnterRoomAction =
            d->makeStoredAction(kKivoSettingsMicrophone, kKivoSettingsAutoMutedEnterRoom, false);
        connect(d->microphoneAutoMutedEnterRoomAction, &QAction::toggled, this,
                &KivoSettingsModel::enableMicrophoneAutoMutedEnterRoom);
    }
    return d->microphoneAutoMutedEnterRoomAction;
}

bool KivoSettingsModel::isDisableCameraEnterRoom()
{
    // The action holds the answer and is built on the first question, which is why this method is
    // not const. The microphone counterpart does the same.
    return disableCameraEnterRoomAction()->isChecked();
}

bool KivoSettingsModel::isMicrophoneAutoMutedEnterRoom()
{
    return microphoneAutoMutedEnterRoomAction()->isChecked();
}

bool KivoSettingsModel::enableDisableCameraEnterRoom(bool enabled)
{
    // When the value changes, setChecked() emits toggled, which calls this method once more. The
    // nested call finds the action already set, so setChecked() emits nothing there and the
    // recursion ends after one level.
    disableCameraEnterRoomAction()->setChecked(enabled);
    d->store.setValue(kKivoSettingsCamera, kKivoSettingsDisableCameraEnterRoom, enabled);
    KIVO_LOG(kModule, "[%s][%s] set default disable camera enter room %s", boolText(enabled));
    return true;
}

bool KivoSettingsModel::enableMicrophoneAutoMutedEnterRoom(bool enabled)
{
    // Nests once through toggled in the same way as the camera choice above.
    microphoneAutoMutedEnterRoomAction()->setChecked(enabled);
    d->store.setValue(kKivoSettingsMicrophone, kKivoSettingsAutoMutedEnterRoom, enabled);
    KIVO_LOG(kModule, "[%s][%s] set default mic auto muted enter room %s", boolText(enabled));
    return true;
}

// ---------------------------------------------------------------------------------------------
// Device switches

QAction *KivoSettingsModel::microphoneAGCAction()
{
    if (!d->microphoneAGCAction) {
        d->microphoneAGCAction = d->makeStoredAction(kKivoSettingsMicrophone, kKivoSettingsAgc, true);
        // Building the action also brings the stream manager in line with it, so the first caller
        // of this accessor, even one that only asks for the state, sets the gain control.
        if (KivoStreamManager *streams = streamManager())
            streams->enableAGC(d->microphoneAGCAction->isChecked());
        // A toggle only informs the microphone list model. Storing the value and passing it to the
        // stream manager happen in enableMicrophoneAGC(), so the switch should be changed through
        // that method and not on the action.
        connect(d->microphoneAGCAction, &QAction::toggled, this, [this](bool checked) {
            emit microphoneListModel()->microphoneAGCEnableStateChanged_toui(checked);
        });
    }
    return d->microphoneAGCAction;
}

QAction *KivoSettingsModel::systemSoundAction()
{
    if (!d->systemSoundAction) {
        d->systemSoundAction = new QAction(nullptr);
        d->systemSoundAction->setCheckable(true);
        // Starts off in each run and switches the mixing off in the stream manager. The value that
        // enableSystemSound() stores is not read here.
        d->systemSoundAction->setChecked(false);
        if (KivoStreamManager *streams = streamManager())
            streams->enableMixSystemSound(false);
        connect(d->systemSoundAction, &QAction::toggled, this, [this](bool checked) {
            // Keeps the setChecked() inside enableSystemSound() from leading back into this
            // handler.
            const QSignalBlocker blocker(d->systemSoundAction);
            enableSystemSound(checked);
        });
    }
    return d->systemSoundAction;
}

QAction *KivoSettingsModel::microphoneEnableAction()
{
    if (!d->microphoneEnableAction) {
        auto *action = new QAction(nullptr);
        action->setCheckable(true);
        KivoDeviceManager *devices = deviceManager();
        // The state comes from the device and not from the ini file: checked means enabled and not
        // muted at the moment of building. Without a device manager the action starts unchecked.
        action->setChecked(devices && devices->isMicrophoneEnabled()
                           && !devices->isMicrophoneMuted(currentMicrophoneId()));
        // The data of the action carries the last known volume, -1 while none has been read.
        action->setData(d->devices->microphoneVolume);
        // Connected after the initial setChecked(), so building the action does not switch the
        // device.
        connect(action, &QAction::toggled, this, [this, action](bool checked) {
            const QSignalBlocker blocker(action);
            enableMicrophone(checked);
        });
        d->microphoneEnableAction = action;
    }
    return d->microphoneEnableAction;
}

QAction *KivoSettingsModel::speakerEnableAction()
{
    if (!d->speakerEnableAction) {
        auto *action = new QAction(nullptr);
        action->setCheckable(true);
        KivoDeviceManager *devices = deviceManager();
        // The current speaker is unmuted before its state is read, so an earlier mute does not
        // make the switch start as off. This makes the first use of the action, through
        // isSpeakerEnabled() as well, audible on the device.
        if (devices)
            devices->setSpeakerMute(currentSpeakerId(), false);
        action->setChecked(devices && devices->isSpeakerEnabled() && !devices->isSpeakerMuted(currentSpeakerId()));
        action->setData(d->devices->speakerVolume);
        connect(action, &QAction::toggled, this, [this, action](bool checked) {
            const QSignalBlocker blocker(action);
            enableSpeaker(checked);
        });
        d->speakerEnableAction = action;
    }
    return d->speakerEnableAction;
}

QAction *KivoSettingsModel::microphoneTestAction()
{
    if (!d->microphoneTestAction) {
        // The two test switches carry only their checked state. They start off, are not stored,
        // and are not connected to a device here.
        d->microphoneTestAction = new QAction(this);
        d->microphoneTestAction->setCheckable(true);
    }
    return d->microphoneTestAction;
}

QAction *KivoSettingsModel::speakerTestAction()
{
    if (!d->speakerTestAction) {
        d->speakerTestAction = new QAction(this);
        d->speakerTestAction->setCheckable(true);
    }
    return d->speakerTestAction;
}

bool KivoSettingsModel::isMicrophoneAGCEnabled()
{
    return microphoneAGCAction()->isChecked();
}

bool KivoSettingsModel::isMicrophoneEnabled()
{
    return microphoneEnableAction()->isChecked();
}

bool KivoSettingsModel::isSpeakerEnabled()
{
    // May build the action on first use, with the unmuting described there.
    return speakerEnableAction()->isChecked();
}

bool KivoSettingsModel::enableMicrophone(bool enabled)
{
    {
        // Passing the accessor to the blocker builds the action if needed, which is what allows
        // the next line to use the pointer in d directly. With signals blocked, setChecked() does
        // not call this method again through toggled.
        const QSignalBlocker blocker(microphoneEnableAction());
        d->microphoneEnableAction->setChecked(enabled);
    }
    // Reached after the blocker has ended, so the action can signal again if the device call leads
    // to a change of it. Without a manager only the action changes, and the result is still true.
    if (KivoDeviceManager *devices = deviceManager())
        devices->enableMicrophone(enabled, false);
    return true;
}

bool KivoSettingsModel::enableSpeaker(bool enabled)
{
    {
        const QSignalBlocker blocker(speakerEnableAction());
        d->speakerEnableAction->setChecked(enabled);
    }
    if (KivoDeviceManager *devices = deviceManager()) {
        // Enabling and muting go together: switching off disables the speaker and mutes the
        // current device, switching on undoes both. A device made current later needs its mute set
        // again, which followSpeakerEnableState() is for.
        devices->enableSpeaker(enabled);
        devices->setSpeakerMute(currentSpeakerId(), !enabled);
    }
    return true;
}

bool KivoSettingsModel::enableMicrophoneAGC(bool enabled)
{
    QAction *action = microphoneAGCAction();
    // The early return keeps an unchanged value from being stored and sent again, and tells
    // enableMicrophoneAGC_fromui() that there is nothing to announce.
    if (action->isChecked() == enabled)
        return false;
    action->setChecked(enabled);
    if (KivoStreamManager *streams = streamManager())
        streams->enableAGC(enabled);
    d->store.setValue(kKivoSettingsMicrophone, kKivoSettingsAgc, enabled);
    KIVO_LOG(kModule, "[%s][%s] set default mic agc %s", boolText(enabled));
    return true;
}

void KivoSettingsModel::enableMicrophoneAGC_fromui(bool checked)
{
    bool changed = false;
    {
        // The page already shows the new value. Blocking the action stops its toggled handler from
        // sending the change back through the microphone list model; other listeners are told by
        // microphoneAGCStateChanged below.
        const QSignalBlocker blocker(microphoneAGCAction());
        changed = enableMicrophoneAGC(checked);
    }
    if (changed)
        emit microphoneAGCStateChanged(checked);
}

bool KivoSettingsModel::enableSystemSound(bool enabled)
{
    // Called directly with a new value, this emits toggled, whose handler runs the method a second
    // time with the action already set. The nesting ends there, and both passes set the same
    // value.
    systemSoundAction()->setChecked(enabled);
    if (KivoStreamManager *streams = streamManager())
        streams->enableMixSystemSound(enabled);
    d->store.setValue(kKivoSettingsMicrophone, kKivoSettingsSystemSound, enabled);
    KIVO_LOG(kModule, "[%s][%s] set default mix system sound %s", boolText(enabled));
    return true;
}

// The engine's manager is used while a room engine exists, the model's own otherwise. The answer
// can change when an engine comes or goes, so ask for it at each use and do not keep the pointer.
KivoDeviceManager *KivoSettingsModel::deviceManager() const
{
    if (KivoRoomEngine *engine = roomEngine())
        return engine->deviceManager();
    return d->ownDeviceManager;
}

// Chosen by the same rule as the device manager, so both belong to the same side.
KivoStreamManager *KivoSettingsModel::streamManager() const
{
    if (KivoRoomEngine *engine = roomEngine())
        return engine->streamManager();
    return d->ownStreamManager;
}

// ---------------------------------------------------------------------------------------------
// Device lists

KivoDeviceStringListModel *KivoSettingsModel::cameraListModel()
{
    if (!d->cameraListModel) {
        d->cameraListModel = new KivoDeviceStringListModel(this);
        // Connected once, at creation, so a choice made on any page showing this model reaches
        // setCurrentCamera_fromui() a single time. The microphone and speaker models below are set
        // up alike.
        connect(d->cameraListModel, &KivoDeviceStringListModel::selectedIndexChanged_fromUI, this,
                &KivoSettingsModel::setCurrentCamera_fromui);
    }
    return d->cameraListModel;
}

KivoDeviceStringListModel *KivoSettingsModel::microphoneListModel()
{
    if (!d->microphoneListModel) {
        d->microphoneListModel = new KivoDeviceStringListModel(this);
        connect(d->microphoneListModel, &KivoDeviceStringListModel::selectedIndexChanged_fromUI, this,
                &KivoSettingsModel::setCurrentMicrophone_fromui);
        // The microphone model also carries the gain control switch of the page, in both
        // directions: this signal brings it in, and microphoneAGCEnableStateChanged_toui takes it
        // out.
        connect(d->microphoneListModel, &KivoDeviceStringListModel::enableMicrophoneAGC_fromui, this,
                &KivoSettingsModel::enableMicrophoneAGC_fromui);
    }
    return d->microphoneListModel;
}

KivoDeviceStringListModel *KivoSettingsModel::speakerListModel()
{
    if (!d->speakerListModel) {
        d->speakerListModel = new KivoDeviceStringListModel(this);
        connect(d->speakerListModel, &KivoDeviceStringListModel::selectedIndexChanged_fromUI, this,
                &KivoSettingsModel::setCurrentSpeaker_fromui);
    }
    return d->speakerListModel;
}

QString KivoSettingsModel::currentCameraId() const
{
    // Returned as held, possibly empty. Unlike the microphone and speaker ids below, it is not
    // replaced by a default device.
    return d->devices->currentCameraId;
}

QString KivoSettingsModel::currentMicrophoneId() const
{
    // An empty id means that no particular device is chosen; the default of the manager in use is
    // then looked up on each call, so the result follows a change of the default. It is empty when
    // there is no manager either.
    if (!d->devices->currentMicrophoneId.isEmpty())
        return d->devices->currentMicrophoneId;
    KivoDeviceManager *devices = deviceManager();
    return devices ? devices->defaultMicrophone() : QString();
}

QString KivoSettingsModel::currentSpeakerId() const
{
    if (!d->devices->currentSpeakerId.isEmpty())
        return d->devices->currentSpeakerId;
    KivoDeviceManager *devices = deviceManager();
    return devices ? devices->defaultSpeaker() : QString();
}

QVector<DeviceEntry> KivoSettingsModel::availableCameras() const
{
    return KivoSettingsDeviceLists::availableOf(d->devices->cameraEntries);
}

QVector<DeviceEntry> KivoSettingsModel::availableMicrophones() const
{
    return KivoSettingsDeviceLists::availableOf(d->devices->microphoneEntries);
}

QVector<DeviceEntry> KivoSettingsModel::availableSpeakers() const
{
    return KivoSettingsDeviceLists::availableOf(d->devices->speakerEntries);
}

bool KivoSettingsModel::setCurrentCamera(const QString &id)
{
    // The full method name is handed down because the shared code serves several methods and could
    // not name the caller in its log lines by itself.
    return d->devices->setCurrentDevice(KivoSettingsDeviceLists::DeviceKind::Camera, id, "KivoSettingsModel::setCurrentCamera");
}

bool KivoSettingsModel::setCurrentMicrophone(const QString &id)
{
    return d->devices->setCurrentDevice(KivoSettingsDeviceLists::DeviceKind::Microphone, id,
                               "KivoSettingsModel::setCurrentMicrophone");
}

bool KivoSettingsModel::setCurrentSpeaker(const QString &id)
{
    return d->devices->setCurrentDevice(KivoSettingsDeviceLists::DeviceKind::Speaker, id,
                               "KivoSettingsModel::setCurrentSpeaker");
}

void KivoSettingsModel::setCurrentCamera_fromui(int index)
{
    d->devices->chooseDevice(KivoSettingsDeviceLists::DeviceKind::Camera, index, "KivoSettingsModel::setCurrentCamera_fromui");
}

void KivoSettingsModel::setCurrentMicrophone_fromui(int index)
{
    d->devices->chooseDevice(KivoSettingsDeviceLists::DeviceKind::Microphone, index,
                    "KivoSettingsModel::setCurrentMicrophone_fromui");
}

void KivoSettingsModel::setCurrentSpeaker_fromui(int index)
{
    d->devices->chooseDevice(KivoSettingsDeviceLists::DeviceKind::Speaker, index,
                    "KivoSettingsModel::setCurrentSpeaker_fromui");
}

bool KivoSettingsModel::setCurrentMicrophoneVolume(int volume)
{
    return d->devices->setDeviceVolume(KivoSettingsDeviceLists::DeviceKind::Microphone, volume);
}

bool KivoSettingsModel::setCurrentSpeakerVolume(int volume)
{
    return d->devices->setDeviceVolume(KivoSettingsDeviceLists::DeviceKind::Speaker, volume);
}

void KivoSettingsModel::setCurrentMicrophoneVolume_fromui(int volume)
{
    KivoDeviceManager *devices = deviceManager();
    // The manager and the private object stay silent until the method returns, so the page that
    // moved its slider does not get the change back through them. A QSignalBlocker accepts null,
    // so a missing manager needs no check here.
    const QSignalBlocker devicesBlocker(devices);
    const QSignalBlocker privateBlocker(d);
    // The model itself is not blocked, so its other listeners still learn of the new volume,
    // though only when setDeviceVolume() reports success.
    if (d->devices->setDeviceVolume(KivoSettingsDeviceLists::DeviceKind::Microphone, volume))
        emit currentMicrophoneVolumeChanged(currentMicrophoneId(), volume);
}

void KivoSettingsModel::setCurrentSpeakerVolume_fromui(int volume)
{
    KivoDeviceManager *devices = deviceManager();
    const QSignalBlocker devicesBlocker(devices);
    const QSignalBlocker privateBlocker(d);
    if (d->devices->setDeviceVolume(KivoSettingsDeviceLists::DeviceKind::Speaker, volume))
        emit currentSpeakerVolumeChanged(currentSpeakerId(), volume);
}

int KivoSettingsModel::currentMicrophoneVolume() const
{
    // The value kept from the last reading or notification, without asking the device; -1 while
    // none is known.
    return d->devices->microphoneVolume;
}

int KivoSettingsModel::currentSpeakerVolume() const
{
    return d->devices->speakerVolume;
}

// Brings the managers in use at this moment in line with the chosen microphone, speaker and gain
// control. Managers that take over later are not covered, so the call has to be made again for
// them.
void KivoSettingsModel::applyCurrentSettings()
{
    // Both ids are resolved before anything is switched, so an id that stands for the default
    // device is the same one in all the steps below.
    const QString microphone = currentMicrophoneId();
    const QString speaker = currentSpeakerId();
    KivoDeviceManager *devices = deviceManager();
    if (devices) {
        devices->setCurrentMicrophone(microphone);
        devices->startMicrophoneVolumeObserve(microphone);
        const int volume = devices->microphoneVolume(microphone);
        // The page is told a volume of at least 0, while the stored value and the signal below
        // keep the number as read: a reading of -1 shows as 0 but stays recognisable as -1.
        emit microphoneListModel()->currentMicrophoneVolumeChanged_toui(qMax(volume, 0));
        // Listeners hear of a real difference only. With -1 stored and 40 read, 40 is stored and
        // announced; a second call that reads 40 again announces nothing.
        if (volume != d->devices->microphoneVolume) {
            d->devices->microphoneVolume = volume;
            emit currentMicrophoneVolumeChanged(microphone, volume);
        }
    }
    if (KivoStreamManager *streams = streamManager())
        streams->enableAGC(microphoneAGCAction()->isChecked());
    if (devices) {
        devices->setCurrentSpeaker(speaker);
        devices->startSpeakerVolumeObserve(speaker);
        const int volume = devices->speakerVolume(speaker);
        emit speakerListModel()->currentSpeakerVolumeChanged_toui(qMax(volume, 0));
        if (volume != d->devices->speakerVolume) {
            d->devices->speakerVolume = volume;
            emit currentSpeakerVolumeChanged(speaker, volume);
        }
        // Making a device current does not carry the speaker switch over to it, so the mute is set
        // again for this speaker; the action then takes the fresh volume as its data.
        d->devices->followSpeakerEnableState(speaker);
        speakerEnableAction()->setData(volume);
    }
    // The camera is only logged, as stored in the ini file; this method does not apply it to the
    // device manager.
    KIVO_LOG(kModule, "[%s][%s] current camera: %s, mic: %s, speaker: %s, agc: %s",
             d->store.value(kKivoSettingsCamera, kKivoSettingsDefaultDevice).toString().toUtf8().constData(),
             microphone.toUtf8().constData(), speaker.toUtf8().constData(),
             boolText(microphoneAGCAction()->isChecked()));
}

// ---------------------------------------------------------------------------------------------
// Table models of the settings pages

KivoSecurityInfoModel *KivoSettingsModel::securityInfoModel()
{
    if (!d->securityInfoModel)
        d->securityInfoModel = new KivoSecurityInfoModel(this);
    return d->securityInfoModel;
}

KivoStreamInfoModel *KivoSettingsModel::streamInfoModel()
{
    // Cleared right after creation, so the first page to show the table finds it in the same state
    // as after a reset.
    if (!d->streamInfoModel) {
        d->streamInfoModel = new KivoStreamInfoModel(this);
        d->streamInfoModel->clear();
    }
    return d->streamInfoModel;
}

QSharedPointer<KivoObrinSourceModel> KivoSettingsModel::selfPreviewSource()
{
    // One source is shared by all callers. The model keeps a reference of its own, so the source
    // outlives a preview that lets go of it and is found again by the next one.
    if (!d->selfPreviewSource) {
        d->selfPreviewSource = QSharedPointer<KivoObrinSourceModel>::create(
            QStringLiteral("self_preview"), QStringLiteral("self_preview"), nullptr, false, true);
        d->selfPreviewSource->setVideoState(1);
        d->selfPreviewSource->setBackgroundIcon(kKivoIconCameraDisabledSettings);
    }
    return d->selfPreviewSource;
}

// ---------------------------------------------------------------------------------------------
// Video quality and camera sharpness

QSize KivoSettingsModel::currentResolution(int *index) const
{
    // The index is optional. It becomes -1 when the current value is not in the list, so check it
    // before selecting a row with it; bitrate and frame rate behave the same.
    if (index)
        *index = d->resolutionList.indexOf(d->currentResolution);
    return d->currentResolution;
}

uint KivoSettingsModel::currentBitrate(int *index) const
{
    if (index)
        *index = d->bitrateList.indexOf(d->currentBitrate);
    return d->currentBitrate;
}

uint KivoSettingsModel::currentFramerate(int *index) const
{
    if (index)
        *index = d->framerateList.indexOf(d->currentFramerate);
    return d->currentFramerate;
}

int KivoSettingsModel::currentVideoQualityLevel() const
{
    return d->currentLevel;
}

QVector<QSize> KivoSettingsModel::resolutionList() const
{
    return d->resolutionList;
}

QVector<uint> KivoSettingsModel::bitrateList() const
{
    return d->bitrateList;
}

QVector<uint> KivoSettingsModel::framerateList() const
{
    return d->framerateList;
}

QStringListModel *KivoSettingsModel::sharpnessListModel() const
{
    return d->sharpnessListModel;
}

void KivoSettingsModel::setCameraSharpness(int index)
{
    // The key has to be looked for first: a missing value converts to 0, and a first choice of
    // index 0 would be taken for unchanged and never stored.
    if (d->store.contains(kKivoSettingsCamera, kKivoSettingsSharpness)
        && d->store.value(kKivoSettingsCamera, kKivoSettingsSharpness).toInt() == index)
        return;
    d->store.setValue(kKivoSettingsCamera, kKivoSettingsSharpness, index);
    // The value is stored before anyone is told, so a listener that reads the setting finds the
    // new one.
    emit cameraListModel()->cameraSharpnessChanged_toui(index);
    emit currentCameraSharpnessChanged(index);
}

void KivoSettingsModel::setCurrentCameraSharpness_fromui(int index)
{
    // Silences the private object only. The camera list model and currentCameraSharpnessChanged
    // still report the change.
    const QSignalBlocker blocker(d);
    setCameraSharpness(index);
}

void KivoSettingsModel::setSelfMainStreamQuality(QVariantMap qualities)
{
    // Passes the figures on to the pages through the private object and keeps no copy, so a page
    // that is opened later has to wait for the next update.
    emit d->selfMainStreamQualityChanged_toui(qualities);
}
