/*
 * Matches each request against two lists in the order they were filled: watchers by the whole call
 * name, routes by its beginning. The first route that matches ends the walk, so a longer prefix
 * must be added before a shorter one it starts with. Requests from the server run through the copy
 * made by install().
 */
#include "server/rilorequestrouter.h"

#include "platform/kivoappdc/kivoappdcanswer.h"
#include "platform/kivoappdc/kivoappdcerrors.h"

RiloRequestRouter::RiloRequestRouter(RiloServer *server)
    : m_server(server)
{
}

void RiloRequestRouter::serve(const QString &prefix, Handler handler)
{
    m_routes.append({prefix, std::move(handler)});
}

void RiloRequestRouter::watch(const QString &call, Handler watcher)
{
    m_watchers.append({call, std::move(watcher)});
}

void RiloRequestRouter::otherwise(Handler handler)
{
    m_otherwise = std::move(handler);
}

void RiloRequestRouter::dispatch(RiloServerConnection *connection, qint64 id, const QString &call,
                                 const QJsonArray &args) const
{
    for (const Route &watcher : m_watchers) {
        if (call == watcher.key)
            watcher.handler(connection, id, call, args);
    }
    for (const Route &route : m_routes) {
        if (call.startsWith(route.key)) {
            route.handler(connection, id, call, args);
            return;
        }
    }
    if (m_otherwise) {
        m_otherwise(connection, id, call, args);
        return;
    }
    KivoAppDCAnswer answer;
    answer.error = KIVO_APPDC_ERR_NOT_AVAILABLE;
    m_server->reply(connection, id, answer);
}

void RiloRequestRouter::install() const
{
    // The closure holds the router by value, so this object may go away afterwards, and a route
    // added later needs another install().
    m_server->setDispatcher([router = *this](RiloServerConnection *c, qint64 id, const QString &call,
                                             const QJsonArray &args) { router.dispatch(c, id, call, args); });
}
