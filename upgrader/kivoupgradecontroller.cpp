/*
 * Passes the start-up's values into the private object and sets the upgrade going there. The
 * setters start nothing, so they belong before startUpgrade, which shows the window, registers for
 * update-check results and starts the wait for the client to end. If the registration fails, the
 * flow stops at a notice. fatalShow is the other way in: a window and a notice with no flow behind
 * them.
 */
#include "upgrader/kivoupgradecontroller.h"

#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivomask.h"
#include "upgrader/kivoupgradecontrollerprivate.h"
#include "upgrader/kivoupgradewindow.h"

namespace {
constexpr const char *kModule = "Upgrade";
}

KivoUpgradeController::KivoUpgradeController(QObject *parent)
    : QObject(parent)
    , d(new KivoUpgradeControllerPrivate(this))
{
    // Queued: the library's callback emits this signal, and the slot then runs from the event loop
    // of the object's thread, not inside the callback.
    connect(d.data(), &KivoUpgradeControllerPrivate::upgradeCheckFinished, d.data(),
            &KivoUpgradeControllerPrivate::onAppDCCheckUpdateFinish, Qt::QueuedConnection);
}

KivoUpgradeController::~KivoUpgradeController() = default;

void KivoUpgradeController::setCaller(const QString &caller)
{
    KIVO_LOG(kModule, "[%s][%s] %s", qPrintable(caller));
    d->caller = caller;
}

void KivoUpgradeController::setSdkVersion(const QString &version)
{
    KIVO_LOG(kModule, "[%s][%s] %s", qPrintable(version));
    d->sdkVersion = version;
}

void KivoUpgradeController::setEngineVersion(const QString &version)
{
    KIVO_LOG(kModule, "[%s][%s] %s", qPrintable(version));
    d->engineVersion = version;
}

void KivoUpgradeController::setInstalledApplicationDirPath(const QString &path)
{
    KIVO_LOG(kModule, "[%s][%s] %s", qPrintable(path));
    d->installedDir = path;
}

void KivoUpgradeController::setWebsite(const QString &website)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    // Kept for a window that showWindow makes later; a window that already exists gets it here.
    d->downloadPage = website + QStringLiteral("/download");
    if (d->window)
        d->window->setWebsite(d->downloadPage);
}

void KivoUpgradeController::setAppResponseJson(const QString &json)
{
    KIVO_LOG(kModule, "[%s][%s] %s", qPrintable(kivoMaskJson(json)));
    d->responseJson = json;
}

void KivoUpgradeController::setProcessesShouldKill(const QStringList &names)
{
    KIVO_LOG(kModule, "[%s][%s] process:%s", qPrintable(names.join(QLatin1Char(','))));
    d->processList = names;
}

bool KivoUpgradeController::startUpgrade()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    // Comes first because setState needs the window this creates, and showTip does nothing without
    // one.
    d->showWindow();
    if (d->regAppDCCheckUpdateCallback(true)) {
        d->window->setState(0);
        d->tryCheckAppIsRunning();
    } else {
        d->showTip(QStringLiteral("error_library_load_failed"), true);
    }
    return true;
}

void KivoUpgradeController::fatalShow(const QString &text)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    d->showWindow();
    d->showTip(text, true);
}

KivoUpgradeControllerPrivate *KivoUpgradeController::privatePart() const
{
    return d.data();
}
