// The upgrade program: the first run copies the program out of the installed folder and starts
// the copy; the copy runs the upgrade.

#include "platform/kivoupgradeutils/kivorunguard.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivoprograminfo.h"
#include "platform/oscompat/kivoprocess.h"
#include "platform/oscompat/kivopaths.h"
#include "upgrader/kivoupgradeconstants.h"
#include "upgrader/kivoupgradeentry.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>

namespace {
constexpr const char *kModule = "Entry";

// Another upgrade program of this user: a first run from the installed folder or a clone run.
bool otherUpgraderRuns()
{
    const QString clone = QDir(kivoUpgradeCloneFolder()).filePath(kivoExecutableName(QCoreApplication::applicationName()));
    return !processesOf(QCoreApplication::applicationFilePath()).isEmpty() || !processesOf(clone).isEmpty();
}
} // namespace

int main(int argc, char *argv[])
{
    if (kivoAnswerInfoOption(argc, argv, "RiloVideoConferenceUpgrade",
                             "Usage: RiloVideoConferenceUpgrade (started by RiloVideoConference)\n"
                             "Installs an upgrade of the Rilo client that the client downloaded; it is\n"
                             "started by the client with the upgrade's arguments, not by hand.\n"
                             "  -h, --help     show this help\n"
                             "  --version      show the version\n"))
        return 0;
    // The translations live in the program's static library.
    Q_INIT_RESOURCE(rilo_locale_dovan);
    Kivo::Upgrade::KivoRunGuard guard(QStringLiteral("{C441C4B9-9355-9E31-1457-48027642CCA1%1}").arg(kKivoUpgradeMainAppName));
    const bool guardTaken = !guard.tryToRun();

    qputenv("QT_BEARER_POLL_TIMEOUT", "-1");
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);

    KivoUpgradeEntry app(argc, argv);
    QString scale;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        scale = QString::number(screen->devicePixelRatio() * 100, 'g', 6);
    else
        scale = app.devicePixelRatio() <= 1 ? QStringLiteral("100") : QStringLiteral("200");
    app.setProperty("scale_factor", scale);

    const bool cloneRun = app.isCloneRun();
    // A second first run would remove the folder the running copy works from.
    if (!cloneRun && (guardTaken || otherUpgraderRuns())) {
        KIVO_LOG(kModule, "[%s][%s] another upgrade program is running");
        return 0;
    }
    if (cloneRun && !KivoUpgradeEntry::isUsableInstalledFolder(app.installedDir())) {
        KIVO_LOG(kModule, "[%s][%s] not an installed client folder: %s", qPrintable(app.installedDir()));
        return 0;
    }
    if (!app.initialize())
        return 0;
    if (cloneRun) {
        app.start();
        const int result = app.exec();
        app.uninitialize();
        return result;
    }
    const bool started = app.cloneRun();
    app.uninitialize();
    return started ? 1 : 0;
}
