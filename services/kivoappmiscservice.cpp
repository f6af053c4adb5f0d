/*
 * Wraps the kivo_appdc library and keeps the objects, windows and texts that the rest of the
 * client asks for. The constructor creates the private part, which carries the state, and connects
 * its callbacks; initialize() then starts the library and builds the helpers, and the destructor
 * takes this down in a fixed order. In between, error notices and upload completions wait in the
 * private part, and a polling timer turns the destroyed flag into a signal. The distribution
 * channel has its own path: file, decryption, one word of the record, name.
 */
#include "services/kivoappmiscservice.h"

#include "app/kivoprotocolparser.h"
#include "services/upgrade/kivoupgradechecker.h"
#include "platform/kivoappdc/kivoappdc.h"
#include "platform/kivoutils/kivoswipegesturerecognizer.h"
#include "platform/oscompat/kivodeployment.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivopaths.h"
#include "platform/oscompat/kivoprogramfiles.h"
#include "platform/oscompat/kivowindowing.h"
#include "services/ikivosettingsparts.h"
#include "services/kivoappmiscserviceprivate.h"
#include "services/kivoplatformseam.h"
#include "services/kivopreference.h"
#include "services/kivorequestsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTimerEvent>
#include <QWidget>
#include <QtEndian>

#include <cstring>
#include <vector>

namespace {

constexpr const char *kModule = "AppService";

// Build constants.
constexpr const char *kBuildName = "RiloVideoConference";
// packedBuildVersion() shifts these together without masking, so major, minor and patch must stay
// within 0 to 15 and build within 0 to 1048575; a larger value would spill into the neighbouring
// field.
constexpr unsigned int kVersionMajor = 2;
constexpr unsigned int kVersionMinor = 9;
constexpr unsigned int kVersionPatch = 1;
constexpr unsigned int kVersionBuild = 155;
// A separate literal that does not follow the numbers above; a version change has to be made in
// both places.
constexpr const char *kBuildTag = "200513120324_rilo2.9.1(5.14.1)_2.9.1.155";
constexpr const char *kProductDisplayName = "Rilo";

constexpr int kWatchdogIntervalMs = 50;
constexpr int kDistributionRecordSize = 272;
// The channel is the third big-endian 32-bit word of the record.
constexpr int kDistributionChannelOffset = 8;
// One past the last channel byte: the word fills bytes 8 to 11, so a decrypted text needs at least
// 12 bytes.
constexpr int kDistributionChannelEnd = kDistributionChannelOffset + 4;
// Result handed to a log-upload completion when the library refuses the request.
constexpr int kUploadRefused = -1;

// Logged under the name of the operation that asks for the channel.
void logUnreadableDistributionFile(const QByteArray &path)
{
    kivoLogWrite(KivoLogLevel::Notice, "[%s][%s] read vi.data error, path:%s", kModule,
                 "KivoAppMiscService::distributionNumber", path.constData());
}

const char *boolText(bool value)
{
    return value ? "true" : "false";
}

} // namespace

KivoAppMiscService::KivoAppMiscService(QObject *parent)
    : QObject(parent)
    , d(new KivoAppMiscServicePrivate(this))
{
    // Done in the constructor and not in initialize(), so it comes before kivo_appdc_init().
    d->connectCallback();
}

KivoAppMiscService::~KivoAppMiscService()
{
    // The parts of the settings layer go back to it; without it there are none.
    IKivoSettingsParts *settings = IKivoSettingsParts::registered();
    if (d->renderHelper && settings)
        settings->deleteRenderHelper(d->renderHelper);
    d->renderHelper = nullptr;
    // Once registered, Qt's gesture manager owns the recogniser.
    if (d->swipeGestureType == Qt::GestureType(0))
        delete d->swipeGestureRecognizer;
    d->swipeGestureRecognizer = nullptr;
    delete d->preference;
    d->preference = nullptr;
    if (d->settingsController && settings)
        settings->deleteSettingsController(d->settingsController);
    d->settingsController = nullptr;
    delete d->upgradeChecker;
    d->upgradeChecker = nullptr;
    // Deliveries stop before the callbacks are unregistered (by the private part).
    kivo_appdc_uninit();
    delete d;
    d = nullptr;
}

// Meant to run once: the pointers are assigned without looking at their old values, so a second
// run would lose track of the first set of objects.
void KivoAppMiscService::initialize()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    IKivoSettingsParts *settings = IKivoSettingsParts::registered();
    if (settings)
        d->renderHelper = settings->createRenderHelper();
    d->swipeGestureRecognizer = KivoPlatformSeam::createSwipeGestureRecognizer();

    const QString folder = appDataFolder() + QDir::separator() + QStringLiteral("misc") + QDir::separator();
    // The library's working folder belongs to this service (owner-only).
    kivoMakePrivateFolder(folder);
    // The byte arrays are named locals because the raw pointers taken from them are used by both
    // the start call and the log line.
    const QByteArray name = appName().toUtf8();
    const QByteArray folderUtf8 = folder.toUtf8();
    const unsigned int version = packedBuildVersion();
    // A false result is only logged; the remaining objects are created all the same.
    const bool started = kivo_appdc_init(name.constData(), version, folderUtf8.constData());
    KIVO_LOG(kModule, "[%s][%s] appdc init, name:%s, version:%u, folder:%s, result:%s", name.constData(), version,
             folderUtf8.constData(), boolText(started));
    kivo_appdc_set_extern_version(KivoPlatformSeam::sdkVersion(), KivoPlatformSeam::engineVersion());

    d->protocolParser = new KivoProtocolParser(this);
    d->preference = new KivoPreference(appName(), this);
    if (settings)
        d->settingsController = settings->createSettingsController(this);
    d->upgradeChecker = new KivoUpgradeChecker(this);
}

KivoProtocolParser *KivoAppMiscService::protocolParser() const
{
    return d->protocolParser;
}

KivoPreference *KivoAppMiscService::preference() const
{
    return d->preference;
}

KivoSettingsController *KivoAppMiscService::settingsController() const
{
    return d->settingsController;
}

KivoUpgradeChecker *KivoAppMiscService::upgradeChecker() const
{
    return d->upgradeChecker;
}

KivoRenderHelper *KivoAppMiscService::renderHelper() const
{
    return d->renderHelper;
}

KivoSwipeGestureRecognizer *KivoAppMiscService::swipeGestureRecognizer() const
{
    return d->swipeGestureRecognizer;
}

Qt::GestureType KivoAppMiscService::swipeGestureType()
{
    // Type 0 stands for "not registered yet". The destructor makes the same test to decide whether
    // the recogniser is still its own to delete, so the type must be stored as soon as
    // registration is done.
    if (d->swipeGestureType == Qt::GestureType(0) && d->swipeGestureRecognizer)
        d->swipeGestureType = QGestureRecognizer::registerRecognizer(d->swipeGestureRecognizer);
    return d->swipeGestureType;
}

void KivoAppMiscService::setHomeWindow(QWidget *window)
{
    d->homeWindow = window;
}

QWidget *KivoAppMiscService::homeWindow() const
{
    return d->homeWindow.data();
}

void KivoAppMiscService::setPrimaryRoomWindow(QWidget *window)
{
    d->primaryRoomWindow = window;
}

QWidget *KivoAppMiscService::primaryRoomWindow() const
{
    return d->primaryRoomWindow.data();
}

void KivoAppMiscService::setSecondaryRoomWindow(QWidget *window)
{
    d->secondaryRoomWindow = window;
}

QWidget *KivoAppMiscService::secondaryRoomWindow() const
{
    return d->secondaryRoomWindow.data();
}

void KivoAppMiscService::activatePrimaryRoomWindow()
{
    QWidget *window = d->primaryRoomWindow.data();
    if (!window)
        return;
    // Only the minimised bit is cleared, so a maximised or full-screen meeting stays so.
    kivoBringToFront(window);
}

void KivoAppMiscService::setTranslator(QTranslator *translator)
{
    d->translator = translator;
}

QTranslator *KivoAppMiscService::translator() const
{
    return d->translator;
}

void KivoAppMiscService::checkRoomWindowDestroyed()
{
    // Timer id 0 means that no watchdog runs; repeated calls keep the one timer instead of
    // starting more.
    if (d->checkTimerId != 0)
        return;
    d->checkTimerId = startTimer(kWatchdogIntervalMs, Qt::CoarseTimer);
    KIVO_LOG(kModule, "[%s][%s] start check timer: %d", d->checkTimerId);
}

void KivoAppMiscService::setRoomWindowDestroyedFlag(bool destroyed)
{
    // An unchanged flag does nothing, so passing false while the flag is already false does not
    // stop a running watchdog. The timer ends only on a change from true to false.
    if (destroyed == d->roomWindowDestroyed)
        return;
    d->roomWindowDestroyed = destroyed;
    if (destroyed) {
        KIVO_LOG(kModule, "[%s][%s] destroyed flag == true");
        return;
    }
    if (d->checkTimerId != 0) {
        KIVO_LOG(kModule, "[%s][%s] destroyed flag == false, so kill check timer: %d", d->checkTimerId);
        killTimer(d->checkTimerId);
        d->checkTimerId = 0;
    }
}

// Each tick polls the flag. Once it is found set, the watch is ended, the window pointer dropped
// and the signal emitted, in that order; until then the timer keeps running.
void KivoAppMiscService::timerEvent(QTimerEvent *event)
{
    QObject::timerEvent(event);
    if (!d->roomWindowDestroyed)
        return;
    // Resetting the flag also kills the timer before the signal goes out. This keeps the signal to
    // one per destroyed window, and a slot may call checkRoomWindowDestroyed() to start a new
    // watch.
    setRoomWindowDestroyedFlag(false);
    KIVO_LOG(kModule, "[%s][%s] clean up while check the destroyed flag == true");
    // Cleared before the signal, so slots that ask for primaryRoomWindow() get null.
    d->primaryRoomWindow.clear();
    emit primaryRoomWindowDestroyed();
    KIVO_LOG(kModule, "[%s][%s] finish clean up");
}

void KivoAppMiscService::enablePendingAppdcLoginedErrorCode(bool enabled)
{
    KIVO_LOG(kModule, "[%s][%s] enabled:%s", boolText(enabled));
    // Held notices are dropped whether holding is switched on or off. To have them delivered, call
    // flushAppDcErrorAfterAccoutLogined() instead of passing false here.
    d->pendingErrors.clear();
    d->pendingEnabled = enabled;
}

void KivoAppMiscService::flushAppDcErrorAfterAccoutLogined()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    // Flushing is valid only while holding is on; otherwise a warning is logged and no signal is
    // emitted. A second flush in a row therefore ends here.
    if (!d->pendingEnabled) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] can not flush appdc errorcode");
        return;
    }
    // Switched off before the first signal, so slots already run with holding ended.
    d->pendingEnabled = false;
    while (!d->pendingErrors.isEmpty()) {
        // Notices leave from the end of the list: entries A, B, C are emitted as C, B, A. Each is
        // removed before its signal, and the list is tested anew every round, so a slot that calls
        // enablePendingAppdcLoginedErrorCode() empties it and ends the loop.
        const QPair<int, QVariant> held = d->pendingErrors.takeLast();
        const QString text = held.second.toString();
        KIVO_LOG(kModule, "[%s][%s] emit pending signal, error code:%d, value:%s", held.first,
                 text.toUtf8().constData());
        emit appdcErrorNotify(held.first, text);
    }
    KIVO_LOG(kModule, "[%s][%s] exit");
}

void KivoAppMiscService::uploadLog(std::function<void(int)> completion)
{
    const KivoSeq seq = kivo_appdc_log_upload();
    // Sequence number 0 means refused. The completion then runs inside this call, before
    // uploadLog() returns, so callers must be ready for an immediate answer.
    if (seq == 0) {
        KIVO_LOG(kModule, "[%s][%s] upload log failed");
        if (completion)
            completion(kUploadRefused);
        return;
    }
    KIVO_LOG(kModule, "[%s][%s] entry");
    // Stored under the sequence number, which ties a later result to its caller. An empty function
    // is stored too, so code that takes an entry out has to test it before calling it.
    d->uploadLogCallbacks.insert(seq, std::move(completion));
}

QString KivoAppMiscService::appName() const
{
    return QString::fromLatin1(kBuildName);
}

QString KivoAppMiscService::appVersion() const
{
    return versionText(packedBuildVersion());
}

QString KivoAppMiscService::buildTag() const
{
    return QString::fromLatin1(kBuildTag);
}

QString KivoAppMiscService::productDisplayName() const
{
    return QString::fromLocal8Bit(kProductDisplayName);
}

QString KivoAppMiscService::appDataFolder() const
{
    // Computed and created once per process.
    static const QString folder = [this] {
        QString name = appName();
        if (name.isEmpty())
            name = QCoreApplication::applicationName();
        // The parent is taken from the path itself: the location need not exist yet.
        const QString location = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
        // Replaces the last path component with the build name: "/data/Org/App" becomes
        // "/data/Org/RiloVideoConference". The cleanPath() above matters here, because with a
        // trailing slash absolutePath() would keep "App" and the new folder would land inside it.
        const QString path = QFileInfo(location).absolutePath() + QLatin1Char('/') + name;
        kivoMakePrivateFolder(path);
        KIVO_LOG(kModule, "[%s][%s] %s", path.toUtf8().constData());
        return path;
    }();
    return folder;
}

unsigned int KivoAppMiscService::distributionNumber() const
{
    // The file is read and decrypted again on each call; nothing is cached.
    return readDistributionNumber(kivoProgramDataFile(QStringLiteral("vi.dat")));
}

QString KivoAppMiscService::distributionName() const
{
    return distributionNameOf(distributionNumber());
}

QString KivoAppMiscService::deviceGuid() const
{
    const char *guid = kivo_appdc_monitor_get_guid();
    return guid ? QString::fromUtf8(guid) : QString();
}

// Fetches the text from the library and stores it. appSign() only returns the stored copy, so this
// has to run first, and again whenever a fresh value is wanted.
void KivoAppMiscService::getAppSign()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    d->appSign = kivoLibraryText(&kivo_appdc_get_app_sign);
}

QString KivoAppMiscService::appSign() const
{
    return d->appSign;
}

void KivoAppMiscService::setAppInfo(const QString &deviceName, const QString &language, const QString &systemVersion,
                                    const QString &storageInfo, const QString &mac)
{
    KIVO_LOG(kModule, "[%s][%s] device name:%s, language:%s, systeminfo:%s, storageinfo:%s, mac address:%s",
             deviceName.toUtf8().constData(), language.toUtf8().constData(), systemVersion.toUtf8().constData(),
             storageInfo.toUtf8().constData(), mac.toUtf8().constData());
    QJsonObject info;
    info.insert(QStringLiteral("device_name"), deviceName);
    info.insert(QStringLiteral("language"), language);
    info.insert(QStringLiteral("system_version"), systemVersion);
    info.insert(QStringLiteral("storage_info"), storageInfo);
    info.insert(QStringLiteral("mac"), mac);
    // The keys are always present; an empty argument is sent as an empty string. The bytes stay in
    // a local so that the pointer is valid during the library call.
    const QByteArray json = QJsonDocument(info).toJson(QJsonDocument::Compact);
    kivo_appdc_set_app_info(json.constData());
}

QString KivoAppMiscService::getUploadZipPath() const
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    return kivoLibraryText(&kivo_appdc_get_upload_zip_path);
}

QString KivoAppMiscService::uploadFileName() const
{
    return kivoLibraryText(&kivo_appdc_get_upload_file_name);
}

unsigned int KivoAppMiscService::packedBuildVersion()
{
    // For 2.9.1 build 155 the parts are 0x20000000, 0x09000000, 0x00100000 and 0x9B, together
    // 0x2910009B. The constants are unsigned, so a major number of 8 or more can use the top bit.
    return (kVersionMajor << 28) | (kVersionMinor << 24) | (kVersionPatch << 20) | kVersionBuild;
}

QString KivoAppMiscService::versionText(unsigned int packed)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg((packed >> 28) & 0xFu)
        .arg((packed >> 24) & 0xFu)
        .arg((packed >> 20) & 0xFu)
        .arg(packed & 0xFFFFFu);
}

// Decrypts the whole file and takes one word from the result. Failures end in the same answer, 1,
// so a caller cannot tell them from a file that really holds channel 1.
unsigned int KivoAppMiscService::readDistributionNumber(const QString &path)
{
    const QByteArray pathUtf8 = path.toUtf8();
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
        logUnreadableDistributionFile(pathUtf8);
        return 1;
    }
    const QByteArray cipher = file.readAll();
    // Key material of the distribution file is a deployment setting.
    const QByteArray key = kivoDeploymentText(QStringLiteral("distribution_key")).toUtf8();
    const QByteArray iv = kivoDeploymentText(QStringLiteral("distribution_iv")).toUtf8();
    const auto *input = reinterpret_cast<const unsigned char *>(cipher.constData());
    // The first pass has no output buffer and only yields the length used to size one; the second
    // pass below decrypts into it.
    const int length = KivoPlatformSeam::aesDecrypt(input, cipher.size(), nullptr, key.constData(), iv.constData());
    std::vector<unsigned char> plain(length > 0 ? static_cast<std::size_t>(length) : 0u);
    const int plainLength = length > 0 ? KivoPlatformSeam::aesDecrypt(input, cipher.size(), plain.data(),
                                                                       key.constData(), iv.constData())
                                       : -1;
    // A failed first pass leaves -1 here, so this one test covers both failure and a text of fewer
    // than 12 bytes.
    if (plainLength < kDistributionChannelEnd) {
        // Not decipherable (no key material, a damaged file) or too short to hold the channel
        // word: the same as unreadable.
        logUnreadableDistributionFile(pathUtf8);
        return 1;
    }
    unsigned char record[kDistributionRecordSize];
    // A text of 12 to 271 bytes fills only part of the record; the rest stays zero.
    std::memset(record, 0, sizeof(record));
    // Limits the copy by the bytes produced, the size of the buffer and the size of the record, so
    // neither side is overrun if the two passes report different lengths.
    const int used = qMin(qMin(plainLength, length), kDistributionRecordSize);
    if (used > 0)
        std::memcpy(record, plain.data(), static_cast<std::size_t>(used));
    // Read byte by byte in big-endian order whatever the machine uses: 00 00 00 0B at bytes 8 to
    // 11 gives 11.
    return qFromBigEndian<quint32>(record + kDistributionChannelOffset);
}

// Numbers 0 and 1 share a name, so an unreadable file, which yields 1, is reported under it as
// well. A number without its own case stays visible in the text: 7 gives "unknown_7".
QString KivoAppMiscService::distributionNameOf(unsigned int number)
{
    switch (number) {
    case 0:
    case 1:
        return QStringLiteral("offical");
    case 9:
        return QStringLiteral("baidu");
    case 11:
        return QStringLiteral("toutiao");
    case 12:
        return QStringLiteral("zhihu");
    default:
        return QStringLiteral("unknown_%1").arg(number);
    }
}
