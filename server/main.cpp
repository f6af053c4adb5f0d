// rilo-server: the Rilo backend served to many clients over WebSockets.
#include "server/riloadmin.h"
#include "server/rilobackendservice.h"
#include "server/rilodocumentservice.h"
#include "server/riloeventdispatcher.h"
#include "server/rilojanuspool.h"
#include "platform/kivoappdc/kivoappdcengine.h"
#include "server/rilopushrelay.h"
#include "server/rilorequestrouter.h"
#include "server/riloserver.h"
#include "server/riloroomowners.h"
#include "server/riloroomservice.h"
#include "server/riloroomstore.h"
#include "server/riloserverconfig.h"
#include "server/riloserverlog.h"

#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivopaths.h"
#include "platform/oscompat/kivoterminationsignals.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>
#include <memory>

int main(int argc, char *argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("rilo-server"));
    QCoreApplication::setApplicationVersion(QStringLiteral(RILO_VERSION));
    // The operator's commands on the store (members, companies): a run of their own, without
    // the platform set-up a server needs.
    if (argc > 1 && qstrcmp(argv[1], "admin") == 0) {
        QCoreApplication app(argc, argv);
        return RiloAdmin::run(QCoreApplication::arguments());
    }
    // The command line and config first: --help, --version and a wrong option are answered
    // before anything is set up or written.
    QStringList arguments;
    bool asksHelp = false;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
        asksHelp = asksHelp || (i > 0 && QStringList{"-h", "--help", "-v", "--version"}.contains(arguments.constLast()));
    }
    // The help text names the program as the application object knows it.
    std::unique_ptr<QCoreApplication> helpApp(asksHelp ? new QCoreApplication(argc, argv) : nullptr);
    RiloServerConfig config;
    QString error;
    bool help = false;
    if (!config.parse(arguments, &error, &help)) {
        std::fprintf(help ? stdout : stderr, "%s%s\n", help ? "" : "rilo-server: ", qUtf8Printable(error));
        return help ? 0 : 2;
    }
    helpApp.reset();
    // Qt's platform set-up looks into the runtime folder for a display server; without
    // XDG_RUNTIME_DIR it would make /tmp/runtime-<user> and warn. The server shows nothing: its
    // own owner-only store folder serves (nothing is written there for it).
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString store = QDir(config.store).absolutePath();
        if (kivoMakePrivateFolder(store))
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(store));
    }
    // Text documents are laid out into pages with the fonts of a GUI application; the server
    // shows no window, so its platform is always the offscreen one.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The event loop watches every client's socket: Qt's own loops ask about all of them at each
    // turn; this one is told only of those ready.
    QCoreApplication::setEventDispatcher(new RiloEventDispatcher);
    QGuiApplication app(argc, argv);

    if (!RiloServerLog::open(config.log, &error, config.logLinesPerSecond, config.debugLog)) {
        std::fprintf(stderr, "rilo-server: %s\n", qUtf8Printable(error));
        return 2;
    }
    // A line per request only when asked for (debug): under load they would be most of the log.
    KivoAppDCEngine::setServedRequestLines(config.debugLog);
    RiloServer server(config);
    RiloBackendService backend(&server);
    // The media rooms of running meetings, on the Janus instances listed; without Janus meetings
    // run without media.
    RiloJanusPool janusRooms(config.janusInstances());
    // Servers that share a PostgreSQL store tell each other what concerns members elsewhere.
    RiloPushRelay relay;
    backend.setRelay(&relay);
    // Running meetings are kept in the store as they change, and taken up again at start (the
    // store outlives the room service).
    RiloRoomStore roomStore;
    RiloRoomService rooms(&server);
    rooms.setMediaRooms(&janusRooms);
    rooms.setStore(&roomStore);
    RiloDocumentService documents(&server, config.maxFrameBytes);
    documents.setRelay(&relay);
    // Where each request goes: the room intents to the room service, the documents to the
    // document service, everything else to the backend; the room service takes note of each
    // attend (the password that lets the connection into a locked room) before the backend
    // serves it.
    RiloRequestRouter router(&server);
    router.serve(QLatin1String(RiloRoomService::kCallPrefix), &rooms, &RiloRoomService::serve);
    router.serve(QLatin1String(RiloDocumentService::kCallPrefix), &documents, &RiloDocumentService::dispatch);
    router.watch(QLatin1String(RiloRoomService::kAttendCall), &rooms, &RiloRoomService::noteAttend);
    router.otherwise(&backend, &RiloBackendService::dispatch);
    router.install();
    const auto failed = [&] {
        KIVO_LOG_ERROR("RiloServer", "[ERROR][%s][%s] %s", qUtf8Printable(error));
        std::fprintf(stderr, "rilo-server: %s\n", qUtf8Printable(error));
        RiloServerLog::close();
        return 1;
    };
    if (!backend.open(config.store, config.database, &error) || !roomStore.createTables(&error)
        || !documents.open(config.documentsFolderOrStore(), &error))
        return failed();
    // Listening first, so that the address other servers send members to has the port taken
    // (with port 0 it is known only now); nothing is served before the event loop runs below.
    if (!server.start(&error))
        return failed();
    // Servers sharing a PostgreSQL store serve each running meeting from one of them.
    RiloRoomOwners owners(&roomStore, config.advertisedUrl.isEmpty() ? server.url() : config.advertisedUrl);
    rooms.setOwners(&owners);
    owners.start();
    relay.open(config.database);
    // Before the event loop: a client that comes back at once finds its meeting.
    rooms.restoreRooms();
    janusRooms.start();
    KivoTerminationSignals signalWatch;
    QObject::connect(&signalWatch, &KivoTerminationSignals::terminateRequested, &app, [&](int number) {
        KIVO_LOG("RiloServer", "[%s][%s] signal %d: shutting down", number);
        // What was changed in this pass is written and told before the connections close.
        rooms.writeChanges();
        server.stop();
        relay.close();
        documents.close();
        backend.close();
        app.quit();
    });
    std::printf("rilo-server listening on %s\n", qUtf8Printable(server.url().toString()));
    std::fflush(stdout);
    const int code = app.exec();
    rooms.writeChanges();
    server.stop();
    relay.close();
    documents.close();
    backend.close();
    KIVO_LOG("RiloServer", "[%s][%s] ended");
    RiloServerLog::close();
    return code;
}
