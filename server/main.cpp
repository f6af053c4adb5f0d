// rilo-server: the Rilo backend served to many clients over WebSockets.
#include "server/rilobackendservice.h"
#include "server/riloserver.h"
#include "server/riloserverconfig.h"
#include "server/riloserverlog.h"

#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivoterminationsignals.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("rilo-server"));
    QCoreApplication::setApplicationVersion(QStringLiteral(RILO_VERSION));

    RiloServerConfig config;
    QString error;
    bool help = false;
    if (!config.parse(QCoreApplication::arguments(), &error, &help)) {
        std::fprintf(help ? stdout : stderr, "%s%s\n", help ? "" : "rilo-server: ", qUtf8Printable(error));
        return help ? 0 : 2;
    }
    if (!RiloServerLog::open(config.log, &error)) {
        std::fprintf(stderr, "rilo-server: %s\n", qUtf8Printable(error));
        return 2;
    }
    RiloServer server(config);
    RiloBackendService backend(&server);
    if (!backend.open(config.store, config.database, &error) || !server.start(&error)) {
        KIVO_LOG_ERROR("RiloServer", "[ERROR][%s][%s] %s", qUtf8Printable(error));
        std::fprintf(stderr, "rilo-server: %s\n", qUtf8Printable(error));
        RiloServerLog::close();
        return 1;
    }
    KivoTerminationSignals signalWatch;
    QObject::connect(&signalWatch, &KivoTerminationSignals::terminateRequested, &app, [&](int number) {
        KIVO_LOG("RiloServer", "[%s][%s] signal %d: shutting down", number);
        server.stop();
        backend.close();
        app.quit();
    });
    std::printf("rilo-server listening on %s\n", qUtf8Printable(server.url().toString()));
    std::fflush(stdout);
    const int code = app.exec();
    server.stop();
    backend.close();
    KIVO_LOG("RiloServer", "[%s][%s] ended");
    RiloServerLog::close();
    return code;
}
