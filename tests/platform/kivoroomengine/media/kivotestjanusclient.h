#pragma once
// A client of a test's own on a Janus session, without the media face (a member's client that
// does what it likes with its token): opens the session, attaches VideoRoom handles and asks,
// each answer awaited (up to ten seconds; an unanswered ask answers "no answer").

#include "platform/kivoroomengine/media/kivojanussession.h"

#include <QJsonObject>
#include <QUrl>

class KivoTestJanusClient
{
public:
    // False when the session did not come up.
    bool open(const QUrl &url);
    // A new VideoRoom handle; 0 when none came.
    qint64 attach();
    KivoJanusSession::Answer ask(qint64 handle, const QJsonObject &body, const QJsonObject &jsep = {});
    // On a handle of its own.
    KivoJanusSession::Answer ask(const QJsonObject &body) { return ask(attach(), body); }

    KivoJanusSession session;
};
