/*
 * Starts the upgrade program in one of two roles, which isCloneRun tells apart by whether an
 * installed folder was given. Without one, cloneRun copies the program to another folder and
 * starts the copy, naming the folder it came from; the copy can then change that folder without
 * running from it. The constructor reads the arguments, initialize prepares logging, the
 * data-collection library, the look and the language, and start creates the controller. The
 * upgrade begins later, once the library's init result and then the preference result have come
 * in, so the controller must exist by then.
 */
#include "upgrader/kivoupgradeentry.h"

#include "app/kivouitexts.h"
#include "platform/kivoappdc/kivoappdc.h"
#include "platform/kivoutils/kivoresource.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/kivosysteminfo.h"
#include "platform/oscompat/kivocrashhandler.h"
#include "platform/oscompat/kivodeployment.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivopaths.h"
#include "platform/oscompat/kivoprocess.h"
#include "upgrader/kivoupgradeconstants.h"
#include "upgrader/kivoupgradecontroller.h"
#include "upgrader/kivoupgradeentryprivate.h"
#include "upgrader/kivoupgradeinstaller.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QLibrary>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTimer>
#include <QTranslator>
#include <QUrl>

#include <mutex>

namespace {

constexpr const char *kModule = "Entry";
constexpr int kPreferenceDelayMs = 20;

const char *boolText(bool value)
{
    return value ? "true" : "false";
}

// The installer's lines go to the data-collection library's logger, looked up once.
void logNotice(const char *line)
{
    // The lookup happens with the first line logged and its result is kept: if the function is not
    // found then, later lines are dropped here too. call_once keeps threads that log at the same
    // time from racing on the pointer.
    static std::once_flag once;
    static void (*notice)(const char *) = nullptr;
    std::call_once(once, [] {
        notice = reinterpret_cast<void (*)(const char *)>(
            QLibrary::resolve(QStringLiteral("KivoAppDC"), "kivo_appdc_logger_notice"));
    });
    if (notice)
        notice(line);
}

// Adjacent literals join without a separator, so a selector list that goes on in the next piece
// needs its comma and space inside the quotes.
const char *const kStyleSheet =
    "QScrollBar:vertical { width: 6px; background: transparent; border: none; padding-bottom: 6px; }"
    "QScrollBar:horizontal{ height: 6px; background: transparent; border: none; }"
    "QScrollBar::handle:vertical { min-height:20; }QScrollBar::handle:horizontal { min-width:20; }"
    "QScrollBar::handle:vertical, QScrollBar::handle:horizontal { background: rgba(120,120,120,40%); "
    "border-radius: 2px; }"
    "QScrollBar::handle:vertical:hover, QScrollBar::handle:horizontal:hover { background: "
    "rgba(120,120,120,80%); }"
    "QScrollBar::sub-line:vertical, QScrollBar::add-line:vertical, QScrollBar::sub-line:horizontal, "
    "QScrollBar::add-line:horizontal { background: transparent; border: none; width: 0; height: 0;}"
    "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical, QScrollBar::add-page:horizontal, "
    "QScrollBar::sub-page:horizontal { background: transparent; border: none; }";

QString percentDecoded(const QString &value)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(value.toUtf8(), '%'));
}

// Percent encoding leaves only ASCII, so reading the bytes as Latin-1 loses nothing. The list
// "a.exe,b.exe" becomes "a.exe%2Cb.exe", and decodeList turns it back.
QString percentEncoded(const QString &value)
{
    return QString::fromLatin1(value.toUtf8().toPercentEncoding());
}

} // namespace

// Accepts a folder only if it exists, is not one of the listed general folders and holds the
// client as a regular file, not a link. Both sides of the comparison are canonical, so a link to
// the home folder is refused like the home folder itself. The match is exact: a folder below the
// home folder passes if the client is in it.
bool KivoUpgradeEntry::isUsableInstalledFolder(const QString &folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty() || !QFileInfo(canonical).isDir())
        return false;
    const QStringList forbidden{QStringLiteral("/"), QFileInfo(QDir::homePath()).canonicalFilePath(),
                                QFileInfo(kivoUserDataFolder()).canonicalFilePath(),
                                QFileInfo(QDir::tempPath()).canonicalFilePath()};
    if (forbidden.contains(canonical))
        return false;
    const QFileInfo client(QDir(canonical).filePath(kivoExecutableName(kKivoUpgradeMainAppName)));
    return client.isFile() && !client.isSymLink();
}

KivoUpgradeEntry::KivoUpgradeEntry(int &argc, char **argv)
    : QApplication(argc, argv)
    , m_website(kivoDeploymentText(QStringLiteral("official_website")))
    , d(new KivoUpgradeEntryPrivate(this))
{
    kivoSetLogSinks(&logNotice, &logNotice, &logNotice);
    QCommandLineParser parser;
    // In this mode "-name=value" is read as one long option and not as a row of one-letter
    // options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QStringList names{d->appNameOption,  d->sdkVersionOption, d->engineVersionOption,
                            d->websiteOption,  d->responseJsonOption, d->appDirPathOption,
                            d->processShouldKillOption};
    for (const QString &name : names)
        parser.addOption(QCommandLineOption(name, QString(), name));
    // process() ends the program when it meets an option it does not know, so each name that
    // cloneRun passes on has to be in the list above.
    parser.process(arguments());
    if (parser.isSet(d->appNameOption))
        m_caller = parser.value(d->appNameOption);
    if (parser.isSet(d->sdkVersionOption))
        m_sdkVersion = parser.value(d->sdkVersionOption);
    if (parser.isSet(d->engineVersionOption))
        m_engineVersion = parser.value(d->engineVersionOption);
    // An option that is not given leaves its member as it was; for the website that is the
    // deployment's value set above.
    if (parser.isSet(d->websiteOption))
        m_website = parser.value(d->websiteOption);
    if (parser.isSet(d->responseJsonOption)) {
        // The client hands a long reply over as a file of the upgrade folder.
        QByteArray reply;
        // A reply that cannot be read leaves m_responseJson empty, and the controller then sends a
        // request of its own.
        if (kivoReadUpgradeReplyArgument(parser.value(d->responseJsonOption), &reply))
            m_responseJson = QString::fromUtf8(reply);
    }
    if (parser.isSet(d->appDirPathOption))
        m_installedDir = parser.value(d->appDirPathOption);
    if (parser.isSet(d->processShouldKillOption))
        m_processList = decodeList(parser.value(d->processShouldKillOption));
    // Queued, so the handler runs from the event loop even if the signal is emitted while the
    // library is still being initialised. That leaves room for start to create the controller
    // first.
    connect(this, &KivoUpgradeEntry::appdcInitFinished, this, &KivoUpgradeEntry::onAppDCInitFinished,
            Qt::QueuedConnection);
}

KivoUpgradeEntry::~KivoUpgradeEntry()
{
    // Deleted here and not left to the parent: the controller's window is a widget and must be
    // gone before the QApplication base is destroyed, whereas child objects are deleted only after
    // that.
    delete m_controller;
    m_controller = nullptr;
    delete d;
}

QStringList KivoUpgradeEntry::decodeList(const QString &encoded)
{
    const QString decoded = percentDecoded(encoded);
    // split would turn an empty text into a list with one empty name, and the controller would
    // then look for a process without a name. The split comes after decoding, so a name cannot
    // itself contain a comma.
    return decoded.isEmpty() ? QStringList() : decoded.split(QLatin1Char(','), Qt::KeepEmptyParts);
}

QString KivoUpgradeEntry::appFolder()
{
    // The folder is created on the first call only; later calls return the stored path.
    static const QString folder = [] {
        const QString path = kivoUserDataFolder();
        QDir().mkpath(path);
        return QDir::toNativeSeparators(path);
    }();
    KIVO_LOG(kModule, "[%s][%s] %s", qPrintable(folder));
    return folder;
}

// The order matters. The settings path is set before currentLanguage opens its QSettings, the log
// folder before the other steps write their lines, and the translators are installed before
// initUiTexts, so that texts looked up there can be in the chosen language. Only a failure of the
// data-collection library stops the start; failing resources or translations do not.
bool KivoUpgradeEntry::initialize()
{
    const QString folder = appFolder();
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder + QDir::separator() + QStringLiteral(".settings"));
    initLogger();
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (!initAppDC())
        return false;
    initAppCommonStyle();
    initBreakpad();
    initResources();
    const QString code = languageCode(currentLanguage());
    initTranslator(QStringLiteral("dovan"), code);
    initTranslator(QStringLiteral("kivoutil"), code);
    initUiTexts();
    KIVO_LOG(kModule,
             "[%s][%s] caller: %s, sdk version:%s, engine version:%s, website:%s, installed application dir path:%s, "
             "process names should kill:%s",
             qPrintable(m_caller), qPrintable(m_sdkVersion), qPrintable(m_engineVersion), qPrintable(m_website),
             qPrintable(m_installedDir), qPrintable(m_processList.join(QLatin1Char(','))));
    return true;
}

void KivoUpgradeEntry::initLogger()
{
    const QString folder =
        QStringLiteral("%1%2logs%3upgrade").arg(appFolder(), QDir::separator(), QDir::separator());
    kivoMakePrivateFolder(folder);
    const auto setFolder = reinterpret_cast<void (*)(const char *, int)>(
        QLibrary::resolve(QStringLiteral("KivoAppDC"), "kivo_appdc_logger_set_folder"));
    // The converted path lives only until the call returns, so the pointer must not be kept beyond
    // it.
    if (setFolder)
        setFolder(folder.toUtf8().constData(), 0);
    KIVO_LOG(kModule, "[%s][%s] path: %s", qPrintable(folder));
}

bool KivoUpgradeEntry::initAppDC()
{
    // The callbacks are registered before the library is initialised, so that a result it reports
    // early is not missed.
    if (!d->regAppDCCallbacks())
        return false;
    const auto init = reinterpret_cast<bool (*)(const char *, uint32_t, const char *)>(
        QLibrary::resolve(QStringLiteral("KivoAppDC"), "kivo_appdc_init"));
    if (!init) {
        KIVO_LOG(kModule, "[%s][%s] fail load kivo_appdc_init function");
        return false;
    }
    const QString misc = appFolder() + QDir::separator() + QStringLiteral("misc") + QDir::separator();
    kivoMakePrivateFolder(misc);
    // A deployment without this entry gives the id 0.
    const uint32_t appId = kivoDeploymentValue(QStringLiteral("default_app_id"), 0).toUInt();
    if (!init(kKivoUpgradeMainAppName.toUtf8().constData(), appId, misc.toUtf8().constData())) {
        KIVO_LOG(kModule, "[%s][%s] fail to call kivo_appdc_init function");
        return false;
    }
    return true;
}

void KivoUpgradeEntry::initAppCommonStyle()
{
    // The client's type: the skin's families (the first that can write every interface
    // language) at the skin's size, so that the installer reads as the client it updates.
    setFont(Kivo::Upgrade::KivoThemer::instance()->applicationFont());
    setStyleSheet(QString::fromLatin1(kStyleSheet));
}

bool KivoUpgradeEntry::initBreakpad()
{
    const QString dumps = appFolder() + QDir::separator() + QStringLiteral("dump");
    kivoMakePrivateFolder(dumps);
    // Dumps only: nothing is started after a crash.
    KivoCrashHandler::install(dumps);
    KivoCrashHandler::setReporter(QString(), QStringList());
    return true;
}

bool KivoUpgradeEntry::initResources()
{
    Kivo::Upgrade::KivoResource resource;
    if (!resource.init()) {
        KIVO_LOG(kModule, "[%s][%s] fail to init default resource, %s", "skin resources missing");
        return false;
    }
    return true;
}

// Returns the object even if no file was loaded; the application owns it as its parent. For
// "dovan" and "en" the path is ":locale/dovan_en", and QTranslator::load also tries it with ".qm"
// added.
QTranslator *KivoUpgradeEntry::initTranslator(const QString &name, const QString &lang)
{
    KIVO_LOG(kModule, "[%s][%s] name:%s, lang:%s", qPrintable(name), qPrintable(lang));
    auto *translator = new QTranslator(this);
    const QString path = QStringLiteral(":locale/%1_%2").arg(name, lang);
    const bool loaded = translator->load(path);
    KIVO_LOG(kModule, "[%s][%s] load %s language result: %s", qPrintable(path), boolText(loaded));
    translator->setProperty("lang", lang);
    if (!installTranslator(translator))
        KIVO_LOG(kModule, "[%s][%s] fail install translator %s_%s", qPrintable(name), qPrintable(lang));
    return translator;
}

// Gives an index into the table in languageCode. A stored setting wins over the system language
// and is not checked for range here, and one that is not a number reads as 0. A Korean system
// without a setting gives 4, which becomes "ko".
int KivoUpgradeEntry::currentLanguage()
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, kKivoUpgradeMainAppName, kKivoUpgradeMainAppName);
    const QVariant value = settings.value(QStringLiteral("accessibility/language"));
    if (value.isValid())
        return value.toInt();
    switch (Kivo::Upgrade::KivoSystemInfo::getSystemLanguage()) {
    case QLocale::English:
        return 2;
    case Kivo::Upgrade::KivoSystemInfo::kTraditionalChinese:
        return 1;
    case QLocale::Japanese:
        return 3;
    case QLocale::Korean:
        return 4;
    default:
        return 0;
    }
}

QString KivoUpgradeEntry::languageCode(int index)
{
    static const QStringList codes{QStringLiteral("zh_CN"), QStringLiteral("zh_TW"), QStringLiteral("en"),
                                   QStringLiteral("ja"), QStringLiteral("ko")};
    // An index outside the table, such as a stored 9, falls back to English, while an unlisted
    // system language arrives as 0 and gives "zh_CN".
    return index >= 0 && index < codes.size() ? codes.at(index) : QStringLiteral("en");
}

bool KivoUpgradeEntry::isCloneRun()
{
    KIVO_LOG(kModule, "[%s][%s] installed app path:%s", qPrintable(m_installedDir));
    return !m_installedDir.isEmpty();
}

// Returns true only if the copy was started; too little room or a failed copy ends it before that.
// The folder passed on as the installed one is this run's own, which is what makes isCloneRun true
// in the copy.
bool KivoUpgradeEntry::cloneRun()
{
    KIVO_LOG(kModule, "[%s][%s] main app name:%s", qPrintable(kKivoUpgradeMainAppName));
    const QString clone = QDir::toNativeSeparators(kivoUpgradeCloneFolder());
    // What an earlier run left is removed, so that old files do not mix with the new copy. A link
    // or file in the folder's place is itself removed, without touching what a link points to.
    if (kivoIsOwnRealDirectory(clone))
        QDir(clone).removeRecursively();
    else
        QFile::remove(clone);
    kivoMakePrivateFolder(clone);
    KIVO_LOG(kModule, "[%s][%s] upgrade app clone to : %s", qPrintable(clone));

    const quint64 need = Kivo::Upgrade::KivoSystemInfo::direcotrySize(applicationDirPath());
    const QStorageInfo storage(clone);
    // Asks for a tenth more room than the files add up to: a program of 200 MB needs 220 MB free.
    // If the storage cannot be determined, the copy is simply tried.
    if (storage.isValid() && double(storage.bytesAvailable()) < double(need) * 1.1) {
        KIVO_LOG(kModule, "[%s][%s] %s, bytes available:%lld MB, need:%lld MB", qPrintable(clone),
                 static_cast<long long>(storage.bytesAvailable() / 1000 / 1000),
                 static_cast<long long>(need / 1000 / 1000));
        return false;
    }
    if (!KivoUpgradeInstaller::copyFolder(applicationDirPath(), clone, QStringList(), true, false)) {
        KIVO_LOG(kModule, "[%s][%s] fail to copy folder");
        return false;
    }
    const QString program = QDir::toNativeSeparators(clone + QDir::separator() + kivoExecutableName(applicationName()));
    // Adds the owner's right to read and run to whatever rights the copied file has, since the
    // system could otherwise refuse to start it.
    QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner | QFile::ReadOwner);
    // The names must match the options the constructor registers. The process list is encoded
    // because decodeList decodes it there, and the reply goes through the counterpart of
    // kivoReadUpgradeReplyArgument.
    const QStringList arguments{
        QStringLiteral("--%1=%2").arg(d->appNameOption, m_caller),
        QStringLiteral("--%1=%2").arg(d->sdkVersionOption, m_sdkVersion),
        QStringLiteral("--%1=%2").arg(d->engineVersionOption, m_engineVersion),
        QStringLiteral("--%1=%2").arg(d->websiteOption, m_website),
        QStringLiteral("--%1=%2").arg(d->appDirPathOption, applicationDirPath()),
        QStringLiteral("--%1=%2").arg(d->processShouldKillOption, percentEncoded(m_processList.join(QLatin1Char(',')))),
        QStringLiteral("--%1=%2").arg(d->responseJsonOption,
                                      kivoUpgradeReplyArgument(percentEncoded(m_responseJson)))};
    // The copy also gets its own folder as working directory; Windows does not let a folder be
    // removed while a process has it as its current one.
    const bool started = QProcess::startDetached(program, arguments, clone);
    KIVO_LOG(kModule, "[%s][%s] clone app path:%s, params:%s, result:%d", qPrintable(program),
             qPrintable(arguments.join(QLatin1Char(','))), int(started));
    KIVO_LOG(kModule, "[%s][%s] detach result:%s", boolText(started));
    return started;
}

// Creates the controller and hands over the parsed values, but does not start the upgrade;
// onPreferenceUpdated does that. A second call changes nothing.
bool KivoUpgradeEntry::start()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (m_controller)
        return true;
    m_controller = new KivoUpgradeController(this);
    m_controller->setCaller(m_caller);
    m_controller->setSdkVersion(m_sdkVersion);
    m_controller->setEngineVersion(m_engineVersion);
    m_controller->setInstalledApplicationDirPath(m_installedDir);
    m_controller->setWebsite(m_website);
    m_controller->setAppResponseJson(m_responseJson);
    m_controller->setProcessesShouldKill(m_processList);
    return true;
}

// Handles the first init result only, hence the disconnect. An error ends in a notice and no
// upgrade; success asks for the preferences, and the upgrade waits for their result.
void KivoUpgradeEntry::onAppDCInitFinished(int error)
{
    disconnect(this, &KivoUpgradeEntry::appdcInitFinished, this, &KivoUpgradeEntry::onAppDCInitFinished);
    KIVO_LOG(kModule, "[%s][%s] code:%d", error);
    if (error != 0) {
        if (m_controller)
            m_controller->fatalShow(kText_upgrade_init_error_p);
        return;
    }
    // Connected before the request is made, so that its result cannot arrive unheard.
    connect(this, &KivoUpgradeEntry::preferenceUpdated, this, &KivoUpgradeEntry::onPreferenceUpdated,
            Qt::QueuedConnection);
    QTimer::singleShot(kPreferenceDelayMs, this, [this] {
        const KivoSeq seq = kivo_appdc_preference_update();
        KIVO_LOG(kModule, "[%s][%s] kivo_appdc_preference_update seq: %u", seq);
        // A sequence number of 0 is treated as a request that was not made. No signal would follow
        // it, so the handler is called directly to keep the start from hanging.
        if (seq == 0)
            onPreferenceUpdated(false);
    });
}

// The upgrade starts whether or not the preferences could be fetched; success is only logged.
void KivoUpgradeEntry::onPreferenceUpdated(bool success)
{
    KIVO_LOG(kModule, "[%s][%s] success:%s", boolText(success));
    if (m_controller)
        m_controller->startUpgrade();
}

void KivoUpgradeEntry::uninitialize()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    // Looked up by name, so a missing library leads to a log line and an early return, not to a
    // failed call.
    const auto uninit = reinterpret_cast<void (*)()>(QLibrary::resolve(QStringLiteral("KivoAppDC"), "kivo_appdc_uninit"));
    if (!uninit) {
        KIVO_LOG(kModule, "[%s][%s] fail load kivo_appdc_uninit function");
        return;
    }
    uninit();
}
