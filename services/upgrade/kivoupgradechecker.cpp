/*
 * Carries a client update from the first question to the start of the installer. checkUpgrade()
 * sends the request; the answer reaches the private object, which keeps the reply and, for a newer
 * version, lets checkShowMainView() decide whether showMainView() opens the window. The window's
 * close request and destruction come back here and can end in finished(false), plus a request to
 * quit when the update is forced. runProcess() is a separate step for the caller: it refuses
 * packaged clients, prepares the clone folder and starts the installer detached with the last
 * reply among its arguments.
 */
#include "services/upgrade/kivoupgradechecker.h"

#include "app/kivocachekeys.h"
#include "app/kivocachemanager.h"
#include "services/upgrade/kivoupgradecheckerprivate.h"
#include "services/upgrade/kivoupgradeinfowindow.h"
#include "app/kivouitexts.h"
#include "platform/kivoappdc/kivoappdc.h"
#include "platform/kivomeetingroom/kivomeetingroom.h"
#include "platform/kivoutils/kivosysteminfo.h"
#include "platform/oscompat/kivodeployment.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivopaths.h"
#include "platform/oscompat/kivoprogramfiles.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivopreference.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStorageInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {
const char *const kModule = "Upgrade";
const char *const kBoolText[] = {"false", "true"};

// Deployment setting naming the installer program; empty: the client's helper program.
const char *const kInstallerPathKey = "upgrade_installer_path";

QString installerPath()
{
    const QString configured = kivoDeploymentText(QString::fromLatin1(kInstallerPathKey));
    if (!configured.isEmpty())
        return configured;
    return kivoHelperProgram(kivoExecutableName(QStringLiteral("RiloVideoConferenceUpgrade")));
}

// A folder in which "<package>.list" files list each package's files (a deployment setting; empty:
// the package manager is asked), and the name the client's Debian package has
// (cmake/RiloPackage.cmake).
const char *const kPackageDatabaseKey = "package_database";
const char *const kClientPackage = "rilo-client";
// How long the package manager may take to list the package's files.
constexpr int kPackageQueryMs = 10000;

// The files of the client's package as the package manager lists them ("dpkg-query -L"); empty
// when it is not installed or dpkg-query is missing.
QList<QByteArray> packagedFiles()
{
    QProcess query;
    query.start(QStringLiteral("dpkg-query"), {QStringLiteral("-L"), QString::fromLatin1(kClientPackage)});
    // False covers a program that did not start as well as one still running after the limit; the
    // kill and the short second wait end it before the QProcess is destroyed. The calls block, so
    // the worst case holds up the caller for about 11 seconds.
    if (!query.waitForFinished(kPackageQueryMs)) {
        query.kill();
        query.waitForFinished(1000);
        return {};
    }
    if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return {};
    return query.readAllStandardOutput().split('\n');
}

// Whether the running program is a file of the installed client package: its files belong to the
// package manager, which alone may replace them.
bool installedFromPackage()
{
    const QString database = kivoDeploymentText(QString::fromLatin1(kPackageDatabaseKey));
    const QString package = QString::fromLatin1(kClientPackage);
    const QByteArray program = QFile::encodeName(QCoreApplication::applicationFilePath());
    QList<QByteArray> files;
    if (database.isEmpty()) {
        files = packagedFiles();
    } else {
        // A package's list can carry its architecture after a colon, so both "rilo-client.list"
        // and a name such as "rilo-client:amd64.list" match. A folder that does not exist gives no
        // lists, and the answer is then false.
        const QFileInfoList lists = QDir(database).entryInfoList({package + QStringLiteral(".list"),
                                                                  package + QStringLiteral(":*.list")}, QDir::Files);
        for (const QFileInfo &list : lists) {
            QFile file(list.filePath());
            if (file.open(QIODevice::ReadOnly))
                files += file.readAll().split('\n');
        }
    }
    for (const QByteArray &file : qAsConst(files)) {
        if (file.trimmed() == program)
            return true;
    }
    return false;
}

// An existing clone folder may be replaced only when it is a real directory of this user.
bool pathExists(const QString &path)
{
    struct stat info{};
    // lstat looks at the entry itself, so even a link whose target is gone counts as existing and
    // has to pass the ownership test in runProcess().
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// Letters, digits and "-._~" stay, while each other UTF-8 byte becomes %XX: "a,b" gives "a%2Cb".
// The result is plain ASCII, so turning it into a QString with fromLatin1 loses nothing.
QByteArray percentEncoded(const QString &text)
{
    return text.toUtf8().toPercentEncoding();
}
} // namespace

KivoUpgradeChecker::KivoUpgradeChecker(QObject *parent)
    : QObject(parent)
    , d(new KivoUpgradeCheckerPrivate(this))
{
    kivo_appdc_update_reg_check_callback(&KivoUpgradeCheckerPrivate::checkCallback, d.data());
}

KivoUpgradeChecker::~KivoUpgradeChecker()
{
    // Withdrawn first, because the library holds a raw pointer to the private object as user data.
    // The window has no parent and is deleted here; it is disconnected before that, or its
    // destroyed() would run onMainViewDestroyed() on a checker being torn down.
    kivo_appdc_update_reg_check_callback(nullptr, nullptr);
    if (d->mainView) {
        d->mainView->disconnect(this);
        delete d->mainView.data();
    }
}

void KivoUpgradeChecker::checkUpgrade(bool fromManualDetect)
{
    // Stored before the request because the answer's handler and checkShowMainView() read it; it
    // describes the latest check. The library is given 1 for an automatic check and 2 for a manual
    // one.
    d->fromManualDetect = fromManualDetect;
    const KivoSeq seq = kivo_appdc_update_check(1 + (fromManualDetect ? 1 : 0));
    KIVO_LOG(kModule, "[%s][%s] seq: %u", static_cast<unsigned>(seq));
}

void KivoUpgradeChecker::checkUpgrade()
{
    checkUpgrade(false);
}

QSharedPointer<QAction> KivoUpgradeChecker::redDotAction() const
{
    return d->redDotAction;
}

KivoUpgradeInfoWindow *KivoUpgradeChecker::mainView() const
{
    return d->mainView.data();
}

void KivoUpgradeChecker::setTriggerInterceptor(IKivoUpgradeInterceptor *interceptor)
{
    d->triggerInterceptor = interceptor;
}

void KivoUpgradeChecker::confirmUpgrade(bool proceed)
{
    if (proceed) {
        d->upgradeTriggerImpl();
        return;
    }
    // Takes the same way as the window's own close button, so declining a forced update also ends
    // in appQuitRequest().
    if (d->mainView)
        emit d->mainView->closeRequest();
}

bool KivoUpgradeChecker::isForceUpgradeRequired() const
{
    // Both must hold: with local and target version both at 5 the answer is false even if the
    // reply carries the force flag.
    return d->reader.localVersion() < d->reader.targetVersion() && d->reader.forceUpdate();
}

bool KivoUpgradeChecker::hasPendingMainView() const
{
    // Set when an automatic check finds a newer version while a room window exists. It stays set
    // until clearPendingMainView(); showing the window does not reset it.
    return d->pendingMainView;
}

void KivoUpgradeChecker::clearPendingMainView()
{
    d->pendingMainView = false;
}

void KivoUpgradeChecker::checkShowMainView(std::function<void(bool)> answer)
{
    if (!answer)
        return;
    // A manual check and a forced update come before the remind type, so type 0 cannot silence
    // them.
    if (d->fromManualDetect || d->reader.forceUpdate()) {
        answer(true);
        return;
    }
    switch (d->reader.remindType()) {
    case 0:
        answer(false);
        return;
    case 1:
        break;
    case 2:
        answer(true);
        return;
    default:
        // Unknown remind types show no window.
        return;
    }
    const uint localVersion = d->reader.localVersion();
    // The callback may run after this method has returned, so it holds copies of the answer and
    // the version and no pointer to the checker.
    KivoCacheManager::instance()->getKeyValue(kKivoCacheKeyUpgradePopupLocalVersion,
                                              [answer, localVersion](const QString &value) {
                                                  if (value.isEmpty()) {
                                                      answer(true);
                                                      return;
                                                  }
                                                  bool ok = false;
                                                  const uint shown = value.toUInt(&ok, 10);
                                                  if (!ok) {
                                                      KivoCacheManager::instance()->removeKeyValue(
                                                          kKivoCacheKeyUpgradePopupLocalVersion);
                                                      answer(true);
                                                      return;
                                                  }
                                                  // With 12 stored, version 12 stays quiet and 13
                                                  // shows the window; an older 11 stays quiet too.
                                                  answer(localVersion > shown);
                                              });
}

void KivoUpgradeChecker::showMainView()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    KivoCacheManager *cache = KivoCacheManager::instance();
    // Recorded at each showing, whatever brought it about, so a manual look also uses up the one
    // showing that remind type 1 grants this version.
    cache->removeKeyValue(kKivoCacheKeyUpgradePopupLocalVersion);
    cache->addKeyValue(kKivoCacheKeyUpgradePopupLocalVersion, QString::number(d->reader.localVersion()));

    // The window deletes itself on closing, which clears the guard, so a later call builds a new
    // one. The upgrade action belongs to the checker and is attached anew to each window.
    if (!d->mainView) {
        d->upgradeAction->setText(kText_update_right_now);
        auto *window = new KivoUpgradeInfoWindow(d->windowFlags, nullptr);
        d->mainView = window;
        d->mainViewObject = window;
        window->attachUpgradeAction(d->upgradeAction);
        connect(window, &KivoUpgradeInfoWindow::closeRequest, this, &KivoUpgradeChecker::onMainViewCloseRequest);
        connect(window, &QObject::destroyed, this, &KivoUpgradeChecker::onMainViewDestroyed);
    }

    KivoUpgradeInfoWindow *window = d->mainView.data();
    window->setVersion(d->reader.targetVersionText());
    window->setReleaseNotes(d->reader.releaseNotes());
    window->setForceUpgrade(d->reader.forceUpdate());

    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect geometry(QPoint(0, 0), window->size());
        geometry.moveCenter(screen->availableGeometry().center());
        window->move(geometry.topLeft());
    }
    window->show();
}

void KivoUpgradeChecker::onMainViewCloseRequest()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    d->redDotAction->setChecked(d->reader.showRedDot());
    if (d->mainView)
        d->mainView->close();
    if (d->reader.forceUpdate()) {
        KIVO_LOG(kModule, "[%s][%s] request application quit for force upgrade");
        emit appQuitRequest();
    }
}

void KivoUpgradeChecker::onMainViewDestroyed(QObject *window)
{
    KIVO_LOG(kModule, "[%s][%s] [destryoed] upgrade main view");
    // A widget announces its end before QObject's destructor clears the guard: the window is
    // no KivoUpgradeInfoWindow any more, so it is compared as the object it was.
    if (window == d->mainViewObject || d->mainView.isNull()) {
        d->mainView.clear();
        d->mainViewObject = nullptr;
    }
    // upgradeTriggerImpl() sets the property before finished(true), so a window that ends after
    // that does not also report finished(false).
    if (!d->upgradeAction->property("check_finished").toBool())
        emit finished(false);
}

// Each false return sets errorMessage first. In the numbered text -1 stands for a missing
// installer program, while -2 is shared by a foreign clone folder, a reply that cannot be handed
// over and a failed start, so only the log tells those apart.
bool KivoUpgradeChecker::runProcess(QString &errorMessage)
{
    const QString appDir = QCoreApplication::applicationDirPath();
    const QString appName = QCoreApplication::applicationName();
    const QString program = installerPath();
    const QString clonePath = kivoUpgradeCloneFolder();

    // A client installed from a package is updated by the package manager: the installer would
    // replace the package's files behind its back (and cannot write them anyway).
    if (installedFromPackage()) {
        KIVO_LOG(kModule, "[%s][%s] installed from a package, update through the package manager");
        errorMessage = kText_upgrade_through_package_manager;
        return false;
    }

    // The folder is removed with its content: never follow a link or touch another user's files.
    if (pathExists(clonePath)) {
        if (!kivoIsOwnRealDirectory(clonePath)) {
            KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] upgrade app clone path is not an own folder, path:%s",
                           clonePath.toUtf8().constData());
            errorMessage = kText_upgrade_error_dettach_process_p.arg(-2);
            return false;
        }
        QDir(clonePath).removeRecursively();
    }
    kivoMakePrivateFolder(clonePath);
    KIVO_LOG(kModule, "[%s][%s] upgrade app clone path : %s", clonePath.toUtf8().constData());

    const qint64 needed = static_cast<qint64>(KivoSystemInfo::direcotrySize(appDir));
    // QStorageInfo needs an existing path, so the folder is made before. The free space must reach
    // 1.1 times the program folder's size: 500 MB of files need 550 MB. A volume that cannot be
    // determined skips the check.
    const QStorageInfo storage(clonePath);
    if (storage.isValid() && static_cast<double>(storage.bytesAvailable()) < static_cast<double>(needed) * 1.1) {
        KIVO_LOG(kModule, "[%s][%s] %s, bytes available:%lld MB, need:%lld MB", clonePath.toUtf8().constData(),
                 static_cast<long long>(storage.bytesAvailable() / 1000 / 1000),
                 static_cast<long long>(needed / 1000 / 1000));
        errorMessage = kText_upgrade_error_disk_size_p;
        return false;
    }

    KIVO_LOG(kModule, "[%s][%s] app name: %s, upgrade process path: %s", appName.toUtf8().constData(),
             program.toUtf8().constData());
    if (!QFileInfo::exists(program)) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] fatal!!! upgrade process file is NOT exists, path:%s",
                       program.toUtf8().constData());
        errorMessage = kText_upgrade_error_dettach_process_p.arg(-1);
        return false;
    }

    QString website;
    if (KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService()) {
        if (KivoPreference *preference = misc->preference())
            website = preference->officialWebsite();
    }
    // A long reply (release notes) does not fit into one argument: it goes through a file.
    const QString replyValue = kivoUpgradeReplyArgument(d->responseJson);
    // An empty result is a failure only when there was a reply to hand over; with no reply kept,
    // the start goes on with an empty value.
    if (replyValue.isEmpty() && !d->responseJson.isEmpty()) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] upgrade reply cannot be handed over, size:%d", d->responseJson.size());
        errorMessage = kText_upgrade_error_dettach_process_p.arg(-2);
        return false;
    }
    const QString processesToEnd =
        kivoExecutableName(QStringLiteral("KivoRecord")) + QLatin1Char(',') + kivoExecutableName(QStringLiteral("KivoErrorReport"));
    const QStringList arguments = {
        QStringLiteral("--app_name=%1").arg(appName),
        QStringLiteral("--sdk_version=%1").arg(QString::fromUtf8(kivo_base_get_sdk_version())),
        QStringLiteral("--engine_version=%1").arg(QString::fromUtf8(kivo_base_get_engine_version())),
        QStringLiteral("--offcial_website=%1").arg(website),
        QStringLiteral("--process_should_kill=%1").arg(QString::fromLatin1(percentEncoded(processesToEnd))),
        QStringLiteral("--response_json=%1").arg(replyValue),
    };

    KIVO_LOG(kModule, "[%s][%s] ready detach process, path:%s", program.toUtf8().constData());
    // The detached process lives on when the client quits. True only says that it started; what it
    // does afterwards is not reported here.
    const bool started = QProcess::startDetached(program, arguments, appDir);
    KIVO_LOG(kModule, "[%s][%s] start detach: %s", kBoolText[started]);
    if (!started) {
        errorMessage = kText_upgrade_error_dettach_process_p.arg(-2);
        return false;
    }
    return true;
}
