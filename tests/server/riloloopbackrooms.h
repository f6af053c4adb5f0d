#pragma once
// rilo-server's room service in the test's own process, on 127.0.0.1 (a port of the system's
// choice): a connection that presents the session "member-<id>" is that member; requests other
// than the room's are answered with nothing. The test gives the room service its meetings.

#include "platform/kivoappdc/kivoappdcanswer.h"
#include "server/rilorequestrouter.h"
#include "server/riloroomservice.h"
#include "server/riloserver.h"
#include "server/riloserverconnection.h"

#include <memory>

struct RiloLoopbackRooms
{
    std::unique_ptr<RiloServer> server;
    std::unique_ptr<RiloRoomService> rooms;

    // Makes both; start() then listens.
    void make()
    {
        RiloServerConfig config;
        config.address = QHostAddress(QHostAddress::LocalHost);
        config.port = 0;
        config.requestsPerSecond = 1000;
        config.requestBurst = 1000;
        server = std::make_unique<RiloServer>(config);
        server->setResumer([](RiloServerConnection *c, const QByteArray &token) {
            if (!token.startsWith("member-"))
                return false;
            c->memberId = token.mid(7).toUInt();
            return c->memberId != 0;
        });
        rooms = std::make_unique<RiloRoomService>(server.get());
        RiloRequestRouter router(server.get());
        router.serve(QLatin1String(RiloRoomService::kCallPrefix), rooms.get(), &RiloRoomService::serve);
        RiloServer *answering = server.get();
        router.otherwise([answering](RiloServerConnection *c, qint64 id, const QString &, const QJsonArray &) {
            answering->reply(c, id, KivoAppDCAnswer());
        });
        router.install();
    }
    bool start(QString *error) { return server->start(error); }
    void reset()
    {
        rooms.reset();
        server.reset();
    }
};
