// The client program: prepares Qt, keeps to one instance, runs the application object and
// restarts itself when the interface language was changed.

#include "program/kivodovanentry.h"
#include "platform/kivoappdc/kivoappdc.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivoprograminfo.h"
#include "platform/oscompat/kivostartupprobe.h"
#include "platform/oscompat/kivoterminationsignals.h"

#include <QProcess>

#include <vector>

namespace {
// The build name: the executable's base name and the application name.
const char *const kBuildName = "RiloVideoConference";
}

int main(int argc, char *argv[])
{
    if (kivoAnswerInfoOption(
            argc, argv, kBuildName,
            "Usage: RiloVideoConference [--server URL] [rilo://LINK]\n"
            "The Rilo meeting client.\n"
            "\n"
            "  --server URL   use the rilo-server at URL (ws:// or wss://) instead of the built-in local\n"
            "                 backend; also set by appdc_server_url in the deployment file\n"
            "  rilo://LINK    open a meeting link (as the desktop does for rilo:// links)\n"
            "  -h, --help     show this help\n"
            "  --version      show the version\n"
            "\n"
            "Language: the system's (LANG): English, Traditional Chinese, Japanese and Korean are\n"
            "shown as such, any other as Simplified Chinese. For English start it with\n"
            "LANG=en_US.UTF-8, or choose Settings > General > Language and restart it.\n"))
        return 0;
    KivoDovanEntry::prepareEnvironment();
    KivoDovanEntry::connectPlatformLibraries();

    const QString buildName = QString::fromLatin1(kBuildName);
    const QString key = QStringLiteral("{C802BC56-0502-43A1-9EEF-F303861B298F%1}").arg(buildName);

    // --server URL (or --server=URL): the backend server this client uses instead of its local
    // one. Taken out of the arguments: the application object reads the first one as a launch URL.
    QByteArray server;
    std::vector<char *> kept;
    for (int i = 0; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (i > 0 && argument == "--server" && i + 1 < argc) {
            server = argv[++i];
            continue;
        }
        if (i > 0 && argument.startsWith("--server=")) {
            server = argument.mid(int(qstrlen("--server=")));
            continue;
        }
        kept.push_back(argv[i]);
    }
    int appArgc = static_cast<int>(kept.size());
    kept.push_back(nullptr);
    if (!server.isEmpty())
        kivo_appdc_set_server_url(server.constData());

    auto *app = new KivoDovanEntry(key, appArgc, kept.data());
    QCoreApplication::setApplicationName(buildName);
    KivoStartupProbe::installIfAsked();

    const bool otherInstance = app->isRunning();
    if (!otherInstance)
        app->enableProtocolSocket(true, true);
    else if (app->hasProtocolUrl())
        app->enableProtocolSocket(true, false);

    if (otherInstance) {
        app->sendMessage(QStringLiteral("message from other instance."), 5000);
        if (app->hasProtocolUrl()) {
            app->sendProtocol();
            app->enableProtocolSocket(false, false);
        }
        delete app;
        return 0;
    }

    // SIGTERM or SIGINT ends the client like its own quit: the event loop is left, and the
    // settings, lock files and sessions are closed as on any other end. One that arrives while
    // the start-up still runs its own loops ends the client as soon as the main loop starts.
    auto *terminationSignals = new KivoTerminationSignals;
    bool terminateAsked = false;
    QObject::connect(terminationSignals, &KivoTerminationSignals::terminateRequested, app, [&terminateAsked](int number) {
        KIVO_LOG("AppEntry", "[%s][%s] signal %d: quitting", number);
        terminateAsked = true;
        QCoreApplication::quit();
    });

    app->recordScaleFactor();
    app->initialize(true);
    QObject::connect(app, &QCoreApplication::aboutToQuit, app, &KivoDovanEntry::uninitialize, Qt::DirectConnection);

    if (terminateAsked)
        QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
    const int result = app->exec();
    delete terminationSignals;
    const bool restart = app->isRestartRequested();
    const QString program = QCoreApplication::applicationFilePath();

    // The application object holds the single-instance lock until it is gone: a new process
    // started before would find the lock taken, hand over to this one and end with it.
    delete app;
    if (restart) {
        const QStringList arguments = server.isEmpty()
                                          ? QStringList()
                                          : QStringList{QStringLiteral("--server"), QString::fromUtf8(server)};
        if (!QProcess::startDetached(program, arguments))
            KIVO_LOG_ERROR("AppEntry", "[ERROR][%s][%s] restart failed: %s", program.toUtf8().constData());
    }
    return result;
}
