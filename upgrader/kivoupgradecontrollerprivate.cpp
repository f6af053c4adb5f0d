/*
 * Carries one upgrade as a chain of slots: timer ticks wait for the client to end, a folder check
 * clears the way for the version check, a newer version starts the download, and the complete
 * package goes to an installer chosen by update type. A step ends by starting the next one or by
 * showing a notice, and the version check and the download keep separate retry counts. The
 * download and install steps read versionReader, so a reply must have been parsed before them, and
 * packageFolder must be set before a download. The window can delete itself on closing, so its
 * QPointer is tested before use.
 */
#include "upgrader/kivoupgradecontrollerprivate.h"

#include "app/kivouitexts.h"
#include "platform/kivoappdc/kivoappdc.h"
#include "platform/kivoupgradeutils/kivohttpdownloader.h"
#include "platform/kivoupgradeutils/kivowindowsutils.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivomask.h"
#include "platform/oscompat/kivopaths.h"
#include "platform/oscompat/kivotimescale.h"
#include "upgrader/kivoupgradeconstants.h"
#include "upgrader/kivoupgradecontroller.h"
#include "upgrader/kivoupgradefullinstaller.h"
#include "upgrader/kivoupgradeincrementinstaller.h"
#include "upgrader/kivoupgradewindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibrary>
#include <QProcess>
#include <QScreen>
#include <QStyle>
#include <QUrl>

using Kivo::Upgrade::KivoHttpDownloader;
using Kivo::Upgrade::KivoWindowsUtils;

namespace {

constexpr const char *kModule = "Upgrade";
// Seconds to wait before each retry of the version check, indexed by the number of retries already
// scheduled. Together they wait 1+2+4+8+32+64 = 111 seconds. kRetryLimit follows the length of the
// table, so an added entry is also an added retry.
constexpr int kRetryDelaysSeconds[] = {1, 2, 4, 8, 32, 64};
constexpr int kRetryLimit = int(sizeof(kRetryDelaysSeconds) / sizeof(kRetryDelaysSeconds[0]));
constexpr int kDownloadAttemptsAfterFirst = 5;
// Highest count at which a tick still looks at the processes. Ticks one to six find counts 0 to 5
// and check; the seventh finds 6 and gives up, about seven seconds after the start at one tick a
// second.
constexpr int kClientCheckTicks = 5;
// onDownloadWriteFileError receives no code of its own, so this number fills the code's place in
// the notice.
constexpr int kWriteFileErrorCode = 1001;

const char *boolText(bool value)
{
    return value ? "true" : "false";
}

// A data-collection function, looked up by name when it is used.
template <typename Function>
Function appDCFunction(const char *name)
{
    // The local QLibrary may go at the end of the call: its destructor does not unload the
    // library, so the returned pointer stays usable. The result is null if the library or the name
    // is not found, and callers must test it.
    QLibrary library(QStringLiteral("KivoAppDC"));
    return reinterpret_cast<Function>(library.resolve(name));
}

// Fills "%1" where the text has it.
QString withName(const QString &text, const QString &name)
{
    // Calling arg on a text without a place marker makes Qt print a warning, and the empty titles
    // from onCancelTriggered have none.
    return text.contains(QLatin1String("%1")) ? text.arg(name) : text;
}

} // namespace

int KivoUpgradeControllerPrivate::updateCheckRetryCount = 0;

KivoUpgradeControllerPrivate::KivoUpgradeControllerPrivate(KivoUpgradeController *owner)
    : owner(owner)
{
    // The actions are members and not children of the window, so they outlast a window that
    // deletes itself on closing. Their texts are taken as they stand at this moment.
    cancelAction.setText(kText_cancel);
    finishAction.setText(kText_confirm);
    connect(&cancelAction, &QAction::triggered, this, &KivoUpgradeControllerPrivate::onCancelTriggered);
    connect(&finishAction, &QAction::triggered, this, &KivoUpgradeControllerPrivate::onFinishTriggered);
    // Direct: the result is handled inside the tick that emits it, after the timer was stopped, so
    // no further tick can come in between.
    connect(this, &KivoUpgradeControllerPrivate::checkAppRunningFinished, this,
            &KivoUpgradeControllerPrivate::onCheckAppRunningFinished, Qt::DirectConnection);
}

KivoUpgradeControllerPrivate::~KivoUpgradeControllerPrivate()
{
    // Done before anything is torn down: the library holds this object's address as the context,
    // and a result reported later would reach a destroyed object.
    regAppDCCheckUpdateCallback(false);
    uninitialize();
    // The window has no parent that would delete it. If it was closed and deleted earlier, the
    // QPointer is already null.
    if (window)
        delete window.data();
}

QString KivoUpgradeControllerPrivate::appName(bool withExe)
{
    return withExe ? kKivoUpgradeMainAppName + QStringLiteral(".exe") : kKivoUpgradeMainAppName;
}

// The file name comes from the download URL, so the path has a meaning only after versionReader
// has parsed a reply. installPackage gives the installer the same name.
QString KivoUpgradeControllerPrivate::packageFilePath() const
{
    return QDir::toNativeSeparators(packageFolder) + QDir::separator()
        + KivoHttpDownloader::fileNameOf(QUrl(versionReader.downloadUrl()));
}

void KivoUpgradeControllerPrivate::showTip(const QString &text, bool openWebsite)
{
    if (window)
        window->showTipDialog(text, openWebsite);
}

// Can be called again: an existing window is only centred and shown, and once the earlier one has
// been deleted, a new one gets the same two actions and the stored download page. Without a
// primary screen the placing is left to the system.
void KivoUpgradeControllerPrivate::showWindow()
{
    if (!window) {
        window = new KivoUpgradeWindow(windowFlags, nullptr);
        window->setAttribute(Qt::WA_DeleteOnClose);
        // The program's only top-level window: closing it ends the program, although a tool
        // window would not count as one.
        window->setAttribute(Qt::WA_QuitOnClose);
        window->attachCancelAction(&cancelAction);
        window->attachFinishAction(&finishAction);
        window->setWebsite(downloadPage);
    }
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect centred = screen ? QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window->size(),
                                                       screen->availableGeometry())
                                 : QRect();
    if (screen)
        window->setGeometry(centred);
    window->show();
    // Once more after the show has settled: shown on X, the window could remember the screen's
    // corner as its place while the window manager showed it in the middle, and the dialogs it
    // centres on itself opened in the corner.
    if (screen) {
        QPointer<KivoUpgradeWindow> shown = window;
        QTimer::singleShot(0, window, [shown, centred] {
            if (shown)
                shown->setGeometry(centred);
        });
    }
}

// Returns false only when the library or its function is not found; startUpgrade then shows a
// notice instead of starting the wait, and the destructor ignores it.
bool KivoUpgradeControllerPrivate::regAppDCCheckUpdateCallback(bool reg)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    using Register = void (*)(KivoAppDCTextCallback, void *);
    const auto registerCallback = appDCFunction<Register>("kivo_appdc_update_reg_check_callback");
    if (!registerCallback) {
        KIVO_LOG(kModule, "[%s][%s] fail load kivo_appdc_update_reg_check_callback function");
        return false;
    }
    if (reg)
        registerCallback(&KivoUpgradeControllerPrivate::checkUpdateCallback, this);
    else
        registerCallback(nullptr, nullptr);
    return true;
}

void KivoUpgradeControllerPrivate::checkUpdateCallback(uint32_t, int error, const char *json, void *context)
{
    // Clearing the registration passes a null context, so a call without an object is dropped.
    if (!context)
        return;
    auto *self = static_cast<KivoUpgradeControllerPrivate *>(context);
    // Nothing but the emit happens here, because the library may call from a thread of its own.
    // The text is copied into a QString, so json has to last only for this call, and a null json
    // becomes an empty string.
    emit self->upgradeCheckFinished(error, QString::fromUtf8(json ? json : ""), QPrivateSignal());
}

void KivoUpgradeControllerPrivate::tryCheckAppIsRunning()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    // A QTimer does not fire on start, so the first check comes one interval after this call. The
    // unique connection keeps a second call from handling every tick twice.
    checkTimer.setInterval(kivoScaledMs(1000));
    connect(&checkTimer, &QTimer::timeout, this, &KivoUpgradeControllerPrivate::onCheckAppIsRunningRequest,
            Qt::UniqueConnection);
    checkTimer.start();
}

// One tick of the wait. The client itself is only waited for; the processes in processList are
// killed, and only once the client is gone. If the client ends between the third and fourth ticks,
// the fourth kills the others and, if none is left, reports false. When the ticks run out it
// reports true. The timer is stopped before either report.
void KivoUpgradeControllerPrivate::onCheckAppIsRunningRequest()
{
    KIVO_LOG(kModule, "[%s][%s] count:%d", checkTickCount);
    if (checkTickCount > kClientCheckTicks) {
        checkTimer.stop();
        emit checkAppRunningFinished(true);
        return;
    }
    ++checkTickCount;
    if (KivoUpgradeInstaller::isProcessRunning(appName(true), installedDir)) {
        KIVO_LOG(kModule, "[%s][%s] app is running, wait for ended");
        return;
    }
    KIVO_LOG(kModule, "[%s][%s] main process is not run, check other process should killed");
    for (const QString &name : qAsConst(processList)) {
        KIVO_LOG(kModule, "[%s][%s] check %s...", qPrintable(name));
        if (KivoUpgradeInstaller::isProcessRunning(name, installedDir)) {
            KIVO_LOG(kModule, "[%s][%s] %s app is running, try kill", qPrintable(name));
            KivoUpgradeInstaller::killProcess(name, installedDir);
        }
    }
    KIVO_LOG(kModule, "[%s][%s] check all process has quited");
    // Looks again in the same tick, since a kill can fail or take time. If something is left, the
    // next tick goes through both loops again until the ticks run out.
    bool anyRunning = false;
    for (const QString &name : qAsConst(processList)) {
        if (KivoUpgradeInstaller::isProcessRunning(name, installedDir)) {
            KIVO_LOG(kModule, "[%s][%s] %s app is still running", qPrintable(name));
            anyRunning = true;
        }
    }
    if (anyRunning)
        return;
    checkTimer.stop();
    emit checkAppRunningFinished(false);
}

void KivoUpgradeControllerPrivate::onCheckAppRunningFinished(bool running)
{
    KIVO_LOG(kModule, "[%s][%s] is running:%s", boolText(running));
    if (running) {
        KIVO_LOG(kModule, "[%s][%s] app process is running.");
        showTip(kText_upgrade_tips_app_is_running_p, false);
        return;
    }
    // No UAC here: the installation may go on when this user can change the installed folder.
    KIVO_LOG(kModule, "[%s][%s] is enable uac:%d", int(KivoWindowsUtils::isEnableUAC()));
    if (!KivoWindowsUtils::canWriteInstalledFolder(installedDir)) {
        KIVO_LOG(kModule, "[%s][%s] is not run as admin.");
        showTip(kText_upgrade_tips_upgrade_app_is_not_run_as_admin_p, false);
        return;
    }
    packageFolder = QDir::toNativeSeparators(kivoUpgradeTempRoot() + QDir::separator()
                                             + QStringLiteral("%1UpdPkg").arg(appName()));
    // exists() follows links and is false for a link whose target is gone, so isSymLink is asked
    // as well. Only a folder that passes kivoIsOwnRealDirectory is removed with its contents; for
    // anything else just the entry goes, so the files behind a link are left alone.
    if (QFileInfo::exists(packageFolder) || QFileInfo(packageFolder).isSymLink()) {
        KIVO_LOG(kModule, "[%s][%s] remove recursively package path: %s", qPrintable(packageFolder));
        if (kivoIsOwnRealDirectory(packageFolder))
            QDir(packageFolder).removeRecursively();
        else
            QFile::remove(packageFolder);
    }
    kivoMakePrivateFolder(packageFolder);
    // False means that no request went out and no result will arrive, so the notice has to be
    // shown here or the window would wait for ever.
    if (!requestCheckUpgrade())
        showTip(kText_upgrade_error_request_ugprade_p, true);
}

// True means that the client's reply was handled or that a result is to come through
// upgradeCheckFinished. A sequence number of 0 from the library counts as a request that was not
// made.
bool KivoUpgradeControllerPrivate::requestCheckUpgrade()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (!responseJson.isEmpty()) {
        KIVO_LOG(kModule, "[%s][%s] use response from main app");
        const QString json = responseJson;
        // Cleared before it is handled: an unreadable reply schedules a retry, and that retry has
        // to send a request instead of parsing the same text again.
        responseJson.clear();
        onAppDCCheckUpdateFinish(0, json);
        return true;
    }
    using Check = KivoSeq (*)(int);
    const auto check = appDCFunction<Check>("kivo_appdc_update_check");
    if (!check) {
        KIVO_LOG(kModule, "[%s][%s] fail load kivo_appdc_update_check function");
        return false;
    }
    if (check(1) == 0) {
        KIVO_LOG(kModule, "[%s][%s] fail call kivo_appdc_update_check function");
        return false;
    }
    return true;
}

// Schedules the next request and returns without waiting. The first failure waits 1 second, the
// sixth 64, and a seventh returns false, which leaves the caller to show the notice that fits its
// failure.
bool KivoUpgradeControllerPrivate::retryRequestCheckUpgrade()
{
    if (updateCheckRetryCount >= kRetryLimit) {
        KIVO_LOG(kModule, "[%s][%s] upgrade check retry times is more than 5, will not retry again.");
        return false;
    }
    const int delay = kRetryDelaysSeconds[updateCheckRetryCount];
    KIVO_LOG(kModule, "[%s][%s] upgrade check failed, count:%d, will retry after %d s", updateCheckRetryCount,
             delay);
    // With this object as the timer's context, a pending retry is dropped if the object is
    // destroyed first.
    QTimer::singleShot(kivoScaledMs(delay * 1000), this, [this] {
        if (!requestCheckUpgrade())
            showTip(kText_upgrade_error_request_ugprade_p, true);
    });
    ++updateCheckRetryCount;
    return true;
}

// An error code from the library, or a reply that cannot be parsed and carries return code 0, is
// retried. A reply that fails with another return code is shown at once without a retry. A parsed
// reply starts the download only if the target version is higher; an equal or lower one ends with
// the notice that the version is the newest.
void KivoUpgradeControllerPrivate::onAppDCCheckUpdateFinish(int error_code, const QString &json)
{
    KIVO_LOG(kModule, "[%s][%s] code:%d, json:%s", error_code, qPrintable(kivoMaskJson(json)));
    if (error_code != 0) {
        if (!retryRequestCheckUpgrade())
            showTip(kText_upgrade_error_check_upgrade_p.arg(error_code), true);
        return;
    }
    if (versionReader.parse(json.toUtf8())) {
        KIVO_LOG(kModule, "[%s][%s] online version:%s", qPrintable(versionReader.toString()));
        if (versionReader.localVersion() < versionReader.targetVersion()) {
            startDownload();
            return;
        }
        KIVO_LOG(kModule, "[%s][%s] current version is newest");
        showTip(kText_upgrade_version_is_newest_p, false);
        return;
    }
    KIVO_LOG(kModule, "[%s][%s] upgrade error:%s, %d, %s", qPrintable(kivoMaskJson(json)), versionReader.returnCode(),
             qPrintable(versionReader.returnMessage()));
    if (versionReader.returnCode() != 0) {
        showTip(kText_upgrade_error_check_upgrade_p.arg(versionReader.returnCode()), true);
        return;
    }
    if (!retryRequestCheckUpgrade())
        showTip(kText_upgrade_error_parse_response_json_p, true);
}

// Serves the first download and the restarts alike, so it begins with an emptied folder: what a
// failed attempt left behind must not mix with the new package.
void KivoUpgradeControllerPrivate::startDownload()
{
    if (kivoIsOwnRealDirectory(packageFolder))
        QDir(packageFolder).removeRecursively();
    kivoMakePrivateFolder(packageFolder);
    // Finds a file only if the folder could not be cleared above.
    if (isLocalPackageExist()) {
        const bool removed = QFile::remove(packageFilePath());
        KIVO_LOG(kModule, "[%s][%s] remove old locak package, result:%s, path:%s", boolText(removed),
                 qPrintable(packageFilePath()));
    }
    if (window)
        window->setState(1);
    const QString url = versionReader.downloadUrl();
    KIVO_LOG(kModule, "[%s][%s] start download package: %s", qPrintable(kivoMaskUrl(url)));
    // Disconnects a downloader still held here, so that its signals cannot be taken for those of
    // the new one.
    releaseDownloader(false);

    downloader = new KivoHttpDownloader(this);
    connect(downloader, &KivoHttpDownloader::downloadComplete, this, &KivoUpgradeControllerPrivate::onDownloadFinished);
    connect(downloader, &KivoHttpDownloader::downloadError, this, &KivoUpgradeControllerPrivate::onDownloadError);
    connect(downloader, &KivoHttpDownloader::diskIsFull, this, &KivoUpgradeControllerPrivate::onDownloadDiskIsFull);
    connect(downloader, &KivoHttpDownloader::writeFileError, this,
            &KivoUpgradeControllerPrivate::onDownloadWriteFileError);
    connect(downloader, &KivoHttpDownloader::downloadTimeout, this, &KivoUpgradeControllerPrivate::onDownloadTimeout);
    if (window) {
        // The progress signals go straight to the window, which is why releaseDownloader
        // disconnects the window separately from this object.
        connect(downloader, &KivoHttpDownloader::progress, window.data(), &KivoUpgradeWindow::setProgress);
        connect(downloader, &KivoHttpDownloader::progress_bytes, window.data(),
                &KivoUpgradeWindow::onDownloadProgressBytesChanged);
    }
    downloader->setFileMode(QDir::toNativeSeparators(packageFolder));
    downloader->download(QUrl(url));
}

bool KivoUpgradeControllerPrivate::isLocalPackageExist() const
{
    const QString path = packageFilePath();
    KIVO_LOG(kModule, "[%s][%s] path:%s", qPrintable(path));
    return QFileInfo::exists(path);
}

// Disconnects first, so that pausing cannot send another signal into the flow. The download slots
// call this from inside one of the downloader's own signals, so the object is left to deleteLater;
// a direct delete would destroy it while it is still emitting. The pointer is cleared at once, so
// that neither a restart nor uninitialize touches the old object.
void KivoUpgradeControllerPrivate::releaseDownloader(bool pause)
{
    if (!downloader)
        return;
    downloader->disconnect(this);
    if (window)
        downloader->disconnect(window.data());
    if (pause)
        downloader->pause();
    downloader->deleteLater();
    downloader = nullptr;
}

void KivoUpgradeControllerPrivate::restartOrShow(const QString &text)
{
    // Failures one to five start again without a pause; the sixth shows the text of that last
    // failure. The kinds share one count, so three timeouts and two write errors use up all the
    // restarts.
    ++downloadFailureCount;
    if (downloadFailureCount <= kDownloadAttemptsAfterFirst) {
        startDownload();
        return;
    }
    showTip(text, true);
}

void KivoUpgradeControllerPrivate::onDownloadError(int code)
{
    KIVO_LOG(kModule, "[%s][%s] code: %d", code);
    releaseDownloader(true);
    restartOrShow(kText_upgrade_error_download_pkg_error_p.arg(code));
}

void KivoUpgradeControllerPrivate::onDownloadWriteFileError()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    releaseDownloader(true);
    restartOrShow(kText_upgrade_error_download_pkg_error_p.arg(kWriteFileErrorCode));
}

void KivoUpgradeControllerPrivate::onDownloadTimeout()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    releaseDownloader(true);
    restartOrShow(kText_upgrade_error_download_pkg_timeout_p);
}

// A restart would meet the same full disk, so this goes straight to the notice and does not count
// as a failed attempt.
void KivoUpgradeControllerPrivate::onDownloadDiskIsFull()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    releaseDownloader(true);
    showTip(kText_upgrade_error_disk_size_p, true);
}

void KivoUpgradeControllerPrivate::onDownloadFinished()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    releaseDownloader(false);
    installPackage();
}

void KivoUpgradeControllerPrivate::installPackage()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (window)
        window->setState(2);
    const int type = versionReader.updateType();
    if (type == 1) {
        installer = new KivoUpgradeIncrementInstaller(this);
    } else if (type == 2) {
        installer = new KivoUpgradeFullInstaller(this);
    } else {
        // Nothing could install it: say so rather than leave the window at this step.
        KIVO_LOG(kModule, "[%s][%s] unknown update type:%d", type);
        showTip(kText_upgrade_error_upgrade_p.arg(type), true);
        return;
    }
    if (!backupDir.isEmpty())
        installer->setBackupDirPath(backupDir);
    installer->setCaller(caller);
    installer->setInstalledApplicationDirPath(installedDir);
    // The hash is handed over in upper case, whichever case the reply used.
    installer->setPkgMd5(versionReader.packageHash().toUpper());
    installer->setPkgFileName(KivoHttpDownloader::fileNameOf(QUrl(versionReader.downloadUrl())));
    // Added only now: had this class listed the client earlier, onCheckAppIsRunningRequest could
    // have killed it instead of just waiting for it.
    processList << appName(true);
    installer->setProcessesShouldKill(processList);
    // Connected before install is called, so that a result reported during that call is not lost.
    connect(installer, &KivoUpgradeInstaller::installBegin, this, &KivoUpgradeControllerPrivate::onInstallBegin);
    connect(installer, &KivoUpgradeInstaller::installFinished, this, &KivoUpgradeControllerPrivate::onInstallFinished);
    installer->install(packageFilePath(), versionReader.fileList());
}

// Only a full installation (type 2) locks the window. onInstallFinished unlocks it for whatever
// code arrives, so a path that never reported a finish would leave it locked.
void KivoUpgradeControllerPrivate::onInstallBegin()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (versionReader.updateType() == 2 && window)
        window->setClosable(false);
}

// Ends the flow in one of three ways: success closes the window; a failure after which the client
// may still run starts the client and closes the window without a notice; anything else, including
// a client that would not start, gives the controls back and shows the notice for the code.
void KivoUpgradeControllerPrivate::onInstallFinished(int code, int subCode)
{
    if (window)
        window->setClosable(true);
    KIVO_LOG(kModule, "[%s][%s] code:%d, sub code:%d", code, subCode);
    if (code == InstallSucceeded) {
        if (window)
            window->close();
        return;
    }
    // A failed rollback leaves the folder broken: the client is not started then.
    const bool mayStartClient = code != InstallRollbackFailed
        && ((versionReader.updateType() == 1 && !versionReader.isForceUpdate()) || code == InstallAborted
            || code == InstallRollbackSucceeded);
    // For example, an optional incremental update that fails to decompress starts the client and
    // shows nothing, while the same failure in a full or forced update goes on to the notices
    // below. An aborted full installation starts the client as well.
    if (mayStartClient && installer && installer->runAppProcess()) {
        if (window)
            window->close();
        return;
    }
    // Undoes what confirmCancel did while an abort was pending: the progress display and the
    // disabled, hidden buttons.
    if (window)
        window->hideHUD();
    enableControl(true);
    switch (code) {
    case InstallRollbackFailed:
        showTip(kText_upgrade_error_rollback_failed_p, true);
        break;
    case InstallBackupAppFailed:
        showTip(kText_upgrade_error_backup_app_p, true);
        break;
    case InstallMakeTempDirFailed:
        showTip(kText_upgrade_error_make_temp_dir_p, false);
        break;
    case InstallHashCompareFailed:
        showTip(kText_upgrade_error_hash_compare_p, true);
        break;
    case InstallPackageNotExist:
        showTip(kText_upgrade_error_pkg_not_exist_p, true);
        break;
    case InstallDiskSizeNotEnough:
        showTip(kText_upgrade_error_disk_size_p, true);
        break;
    case InstallDecompressFailed:
        showTip(subCode == -1 ? QStringLiteral("%1 %2").arg(kText_upgrade_error_disk_size_p,
                                                            kText_upgrade_error_de_compress_p)
                              : kText_upgrade_error_de_compress_p,
                true);
        break;
    case InstallDetachProcessFailed:
        showTip(kText_upgrade_error_dettach_process_p.arg(subCode), true);
        break;
    case InstallChmodAppFailed:
        showTip(kText_upgrade_error_chmod_app_p.arg(subCode), true);
        break;
    case InstallChmodUpgradeAppFailed:
        showTip(kText_upgrade_error_chmod_upgrade_app_p, true);
        break;
    case InstallRunAppProcessFailed:
        showTip(kText_upgrade_error_run_app_process_p, false);
        break;
    // InstallAborted and InstallRollbackSucceeded also end here when the client could not be
    // started.
    default:
        showTip(kText_upgrade_error_upgrade_p.arg(code), true);
        break;
    }
}

// Only asks; nothing is stopped before the user confirms. The wording follows the window's state,
// 1 for the download, 2 for the installation and the rest for the time before them. A forced
// update gets a title and a separate text; otherwise the title stays empty and the question itself
// is the text.
void KivoUpgradeControllerPrivate::onCancelTriggered(bool)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (!window)
        return;
    const bool forced = versionReader.isForceUpdate();
    QString title;
    QString text;
    switch (window->state()) {
    case 1:
        title = forced ? kText_upgrade_title_ensure_cancel_download : QString();
        text = forced ? kText_upgrade_tip_ensure_cancel_download : kText_upgrade_title_ensure_cancel_download;
        break;
    case 2:
        title = forced ? kText_upgrade_title_ensure_cancel_install : QString();
        text = forced ? kText_upgrade_tip_ensure_cancel_install : kText_upgrade_title_ensure_cancel_download;
        break;
    default:
        title = forced ? kText_upgrade_title_ensure_cancel : QString();
        text = forced ? kText_upgrade_tip_ensure_cancel : kText_upgrade_title_ensure_cancel;
        break;
    }
    window->showConfirmDialog(withName(title, appName()), withName(text, appName()), [this] { confirmCancel(); },
                              [] {});
}

// Looks at the installer afresh, because the download may have ended and the installation begun
// while the question was open.
void KivoUpgradeControllerPrivate::confirmCancel()
{
    if (installer) {
        if (installer->canAbort()) {
            if (window)
                window->showProgressHUD(kText_cancelling);
            // The controls are disabled before abort is called, so that a result reported during
            // the call has the last word when it enables them. The window stays open until
            // onInstallFinished gets that result.
            enableControl(false);
            installer->abort();
        } else if (window) {
            window->showTextHUD(kText_upgrade_tip_install_process_run_forbid_cancel_p);
        }
        return;
    }
    if (window)
        window->close();
    // No installer exists yet, so the installed client is unchanged and can be started again;
    // after a forced update is cancelled it is not.
    if (!versionReader.isForceUpdate())
        runClient();
}

void KivoUpgradeControllerPrivate::runClient()
{
    const QString program = QDir::toNativeSeparators(installedDir + QDir::separator()
                                                     + kivoExecutableName(appName()));
    KIVO_LOG(kModule, "[%s][%s] app process path: %s", qPrintable(program));
    // The empty folder needs its own test, since the path would then begin at the root of the file
    // system.
    if (installedDir.isEmpty() || !QFileInfo(program).isFile()) {
        KIVO_LOG(kModule, "[%s][%s] file is not exist");
        return;
    }
    // Detached, so that the client goes on running after this program ends.
    const bool started = QProcess::startDetached(program, QStringList(), installedDir);
    KIVO_LOG(kModule, "[%s][%s] runApp successs:%s", boolText(started));
}

void KivoUpgradeControllerPrivate::onFinishTriggered(bool)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (window)
        window->close();
}

void KivoUpgradeControllerPrivate::enableControl(bool on)
{
    KIVO_LOG(kModule, "[%s][%s] %d", int(on));
    for (QAction *action : {&cancelAction, &finishAction}) {
        action->setEnabled(on);
        action->setVisible(on);
    }
    if (window)
        window->setCloseButtonEnabled(on);
}

void KivoUpgradeControllerPrivate::uninitialize()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    // Pausing is enough: the downloader is a child of this object and is deleted with it.
    if (downloader)
        downloader->pause();
}
