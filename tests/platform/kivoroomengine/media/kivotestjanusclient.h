#pragma once
// A client of a test's own on a Janus session, without the media face (one who reaches Janus's
// API with the server's keys and does what it likes with a token): opens the session, attaches VideoRoom handles and asks,
// each answer awaited (up to ten seconds; an unanswered ask answers "no answer").

#include "platform/kivoroomengine/media/kivojanussession.h"

#include <QJsonObject>
#include <QUrl>

class KivoTestJanusClient
{
public:
    // False when the session did not come up. Janus's API asks for its secret (made from the
    // admin key, as the server has it): this client plays one who holds the server's keys.
    bool open(const QUrl &url, const QString &apiSecret);
    // A new VideoRoom handle; 0 when none came.
    qint64 attach();
    KivoJanusSession::Answer ask(qint64 handle, const QJsonObject &body, const QJsonObject &jsep = {});
    // On a handle of its own.
    KivoJanusSession::Answer ask(const QJsonObject &body) { return ask(attach(), body); }

    KivoJanusSession session;
};
