#pragma once
// The routing of rilo-server's requests, in one table: each request that passed the server's
// checks is shown to the watchers of its call (they take note and serve nothing), then served
// by the first route whose prefix its call name starts with, or else by the route for every
// other call. Nothing else decides where a request goes; one without a route (and no route for
// the others) is answered "not available". The routes are set up before the server starts;
// install() gives the server a copy of them.

#include "server/riloserver.h"

#include <QJsonArray>
#include <QList>
#include <QString>

class RiloServerConnection;

class RiloRequestRouter
{
public:
    using Handler = RiloServer::Dispatcher;

    // Routes the requests of the server (not owned; it outlives what it was given).
    explicit RiloRequestRouter(RiloServer *server);

    // Calls whose name starts with the prefix are served by the handler.
    void serve(const QString &prefix, Handler handler);
    // A service's member that serves the calls of the prefix.
    template<typename Service>
    void serve(const QString &prefix, Service *service,
               void (Service::*member)(RiloServerConnection *, qint64, const QString &, const QJsonArray &))
    {
        serve(prefix, bind(service, member));
    }
    // The call is shown to the watcher before it is served.
    void watch(const QString &call, Handler watcher);
    template<typename Service>
    void watch(const QString &call, Service *service,
               void (Service::*member)(RiloServerConnection *, qint64, const QString &, const QJsonArray &))
    {
        watch(call, bind(service, member));
    }
    // Serves every call that no prefix takes.
    void otherwise(Handler handler);
    template<typename Service>
    void otherwise(Service *service,
                   void (Service::*member)(RiloServerConnection *, qint64, const QString &, const QJsonArray &))
    {
        otherwise(bind(service, member));
    }

    void dispatch(RiloServerConnection *connection, qint64 id, const QString &call, const QJsonArray &args) const;
    // The server routes its requests by a copy of this table from here on.
    void install() const;

private:
    template<typename Service>
    static Handler bind(Service *service,
                        void (Service::*member)(RiloServerConnection *, qint64, const QString &, const QJsonArray &))
    {
        return [service, member](RiloServerConnection *c, qint64 id, const QString &call, const QJsonArray &args) {
            (service->*member)(c, id, call, args);
        };
    }

    struct Route
    {
        QString key;
        Handler handler;
    };
    RiloServer *m_server;
    QList<Route> m_watchers;
    QList<Route> m_routes;
    Handler m_otherwise;
};
