#pragma once
// The wire form of the data-collection library's requests between a client and a backend
// server (rilo-server): one JSON object per WebSocket text frame.
//
//   hello    client: {"hello":"rilo","version":"1.0"} (with "session":"<token>" to take up a
//            session of an earlier connection)
//            server: {"hello":"rilo","version":"1.0","server":"rilo-server 2.9.1","signed_in":false}
//            or, for another major version, {"hello":"rilo","error":<code>,"text":"..."} and the
//            server closes the connection.
//   request  {"id":7,"call":"kivo_appdc_conference_schedule_query","args":[...]}
//   reply    {"id":7,"error":0,"text":"...", ...}  (the fields of one KivoAppDCAnswer)
//   push     {"push":"<kind>", ...}
//
// Versions are "major.minor": peers of the same major version understand each other (a newer
// minor only adds optional fields). Texts travel as UTF-8 strings; numbers as JSON numbers
// (exact up to 2^53); records as objects. Building and reading only: no sockets here.

#include "platform/kivoappdc/kivoappdcanswer.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariantList>

class KivoAppDCWire
{
public:
    static constexpr int kMajor = 1;
    static constexpr int kMinor = 0;
    // The reason of the close (1008) that ends a connection which has neither signed in nor
    // joined a meeting in time: the client connects again when it next needs the server.
    static constexpr const char *kNoSignInReason = "no sign-in in time";

    // "1.0"
    static QString version();
    // The major number of a version text, -1 when it is none ("2.3" -> 2).
    static int majorOf(const QString &version);
    // Whether a value is a whole number a double holds exactly (at most 2^53 either way), the
    // numbers every JSON reader reads back as they were sent (ids).
    static bool isExactWhole(const QJsonValue &value);

    static QByteArray hello(const QString &protocolVersion = version(), const QString &session = QString());
    static QByteArray helloAccepted(const QString &serverName, bool signedIn = false);
    static QByteArray helloRefused(int code, const QString &text);

    static QByteArray request(qint64 id, const QString &call, const QVariantList &args);
    static QByteArray reply(qint64 id, const KivoAppDCAnswer &answer);
    // The same with the record given as JSON (a room's snapshot): written as it is, not made over
    // into a map and back.
    static QByteArray reply(qint64 id, const KivoAppDCAnswer &answer, const QJsonObject &record);
    // A refusal; id is null when the message it answers carried none.
    static QByteArray errorReply(const QJsonValue &id, int code, const QString &text);
    static QByteArray push(const QString &kind, const QJsonObject &fields);

    static QJsonArray argsJson(const QVariantList &args);
    static QJsonObject answerJson(const KivoAppDCAnswer &answer);
    static KivoAppDCAnswer answerFrom(const QJsonObject &reply);

    // One received frame: an object, or an empty object with *error set.
    static QJsonObject parse(const QByteArray &frame, QString *error);
};
