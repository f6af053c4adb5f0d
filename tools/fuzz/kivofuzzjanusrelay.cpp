/*
 * Feeds one input to RiloJanusRelayRules and holds what comes back against rules written out here
 * a second time. The first byte picks the handle's state, the member and the kind of message; the
 * rest is read as JSON and goes to the rules twice, to catch an answer that differs between calls.
 * A candidate ends after a look at its fields. A request ends at its refusal, which must give a
 * reason without the token, or goes on to checkPassed() with the handle's use from before the
 * request and the same member the rules were given.
 */
#include "tools/fuzz/kivofuzzjanusrelay.h"

#include "platform/oscompat/kivojsonreader.h"
#include "server/rilojanusrelayrules.h"
#include "tools/fuzz/kivofuzzrule.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace {

using Rules = RiloJanusRelayRules;

// Both given to the rules as the member's token and searched for in their refusals, so the two
// uses have to stay one constant.
const QString kToken = QStringLiteral("member-token-5e1d7a9c03");

// The two own ids and the ids in others must not overlap: the checks tell a member's own feed from
// another's by the number alone. A privateId of 0 stands for a member without one.
Rules::Member member(bool privateId)
{
    Rules::Member m;
    m.memberId = QStringLiteral("7");
    m.room = 4242;
    m.token = kToken;
    m.camera = 1001;
    m.sharing = 1002;
    m.privateId = privateId ? 555 : 0;
    m.others = {2001, 2002, 3001, 3002};
    return m;
}

QString shown(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// The body keeps no field but these.
void onlyKeys(const QJsonObject &o, const QSet<QString> &allowed, const char *rule)
{
    // Looks for extra fields and lets missing ones pass; a field that has to be there needs a
    // check of its value as well, as the join's display has.
    for (const QString &key : o.keys())
        if (!allowed.contains(key))
            KivoFuzzRule::broken(rule, key + QStringLiteral(" in ") + shown(o));
}

// Here use is what the handle was before the request and c.use what the rules make of it
// afterwards; each request kind returns from its own branch.
void checkPassed(const Rules::Checked &c, Rules::Use use, const Rules::Member &m)
{
    const QJsonObject &body = c.body;
    const QString request = body.value(QStringLiteral("request")).toString();
    const bool publisher = use == Rules::Use::Camera || use == Rules::Use::Sharing;
    if (!c.jsep.isEmpty()) {
        onlyKeys(c.jsep, {QStringLiteral("type"), QStringLiteral("sdp")}, "description with more than its type and SDP");
        const QString type = c.jsep.value(QStringLiteral("type")).toString();
        if (type != QLatin1String("offer") && type != QLatin1String("answer"))
            KivoFuzzRule::broken("description neither offer nor answer", shown(c.jsep));
    }
    if (c.use != use && request != QLatin1String("join"))
        KivoFuzzRule::broken("a handle changed what it is without a join", shown(body));
    if (request == QLatin1String("join")) {
        if (use != Rules::Use::None)
            KivoFuzzRule::broken("a handle joined twice", shown(body));
        if (body.value(QStringLiteral("room")).toVariant().toLongLong() != m.room || body.value(QStringLiteral("token")).toString() != m.token)
            KivoFuzzRule::broken("a join in another room or with another token", shown(body));
        if (body.value(QStringLiteral("ptype")) == QJsonValue(QStringLiteral("publisher"))) {
            onlyKeys(body, {QStringLiteral("request"), QStringLiteral("ptype"), QStringLiteral("room"), QStringLiteral("id"),
                            QStringLiteral("display"), QStringLiteral("token")},
                     "publisher join with a field of its own");
            // The id decides what name and use must go with it: 1001 needs display "7" and
            // Use::Camera, 1002 needs "7|aux" and Use::Sharing, and a different id breaks the
            // rule.
            const qint64 id = KivoJsonReader::wholeNumber(body.value(QStringLiteral("id")));
            const bool camera = id == m.camera;
            if (!camera && id != m.sharing)
                KivoFuzzRule::broken("a publisher under another's id", shown(body));
            if (body.value(QStringLiteral("display")).toString() != (camera ? m.memberId : m.memberId + QStringLiteral("|aux")))
                KivoFuzzRule::broken("a publisher under a name of its own choice", shown(body));
            if (c.use != (camera ? Rules::Use::Camera : Rules::Use::Sharing))
                KivoFuzzRule::broken("a publisher's handle not marked as its id", shown(body));
            return;
        }
        if (body.value(QStringLiteral("ptype")) != QJsonValue(QStringLiteral("subscriber")) || c.use != Rules::Use::Subscriber)
            KivoFuzzRule::broken("a join as neither publisher nor subscriber", shown(body));
        onlyKeys(body, {QStringLiteral("request"), QStringLiteral("ptype"), QStringLiteral("room"), QStringLiteral("token"),
                        QStringLiteral("streams"), QStringLiteral("private_id")},
                 "subscriber join with a field of its own");
        if (KivoJsonReader::wholeNumber(body.value(QStringLiteral("private_id"))) != m.privateId)
            KivoFuzzRule::broken("a subscription under another private id", shown(body));
        const QJsonArray streams = body.value(QStringLiteral("streams")).toArray();
        if (streams.isEmpty() || streams.size() > Rules::kStreamsPerSubscription)
            KivoFuzzRule::broken("a subscription of no stream or too many", shown(body));
        for (const QJsonValue &v : streams) {
            onlyKeys(v.toObject(), {QStringLiteral("feed"), QStringLiteral("mid")}, "a stream with a field of its own");
            // The member's own 1001 and 1002 are not in others, so subscribing to oneself breaks
            // this rule just as an unknown feed does.
            if (!m.others.contains(KivoJsonReader::wholeNumber(v.toObject().value(QStringLiteral("feed")))))
                KivoFuzzRule::broken("a subscription to a feed of no other member", shown(body));
        }
        return;
    }
    // "configure" exists for both kinds of handle: on a publisher's it is held to the fields here,
    // on another it falls through to the subscriber's branch below, which refuses a handle not
    // joined yet.
    if (request == QLatin1String("publish") || request == QLatin1String("unpublish")
        || (request == QLatin1String("configure") && publisher)) {
        if (!publisher)
            KivoFuzzRule::broken("publishing on a handle that is no publisher", shown(body));
        // A missing description fails too, as its absent type equals neither string; "unpublish"
        // and "configure" may come without one.
        if (request == QLatin1String("publish") && c.jsep.value(QStringLiteral("type")) != QJsonValue(QStringLiteral("offer"))
            && c.jsep.value(QStringLiteral("type")) != QJsonValue(QStringLiteral("answer")))
            KivoFuzzRule::broken("publishing without a description", shown(body));
        onlyKeys(body, {QStringLiteral("request"), QStringLiteral("videocodec"), QStringLiteral("audiocodec"), QStringLiteral("bitrate"),
                        QStringLiteral("audio"), QStringLiteral("video"), QStringLiteral("keyframe")},
                 "publishing with a field of its own");
        return;
    }
    if (request == QLatin1String("start") || request == QLatin1String("configure")) {
        if (use != Rules::Use::Subscriber)
            KivoFuzzRule::broken("a subscriber's request on another handle", shown(body));
        onlyKeys(body, {QStringLiteral("request"), QStringLiteral("streams")}, "a subscriber's request with a field of its own");
        for (const QJsonValue &v : body.value(QStringLiteral("streams")).toArray())
            onlyKeys(v.toObject(), {QStringLiteral("mid"), QStringLiteral("send")}, "a stream change with a field of its own");
        return;
    }
    if (request == QLatin1String("leave")) {
        onlyKeys(body, {QStringLiteral("request")}, "leaving with a field of its own");
        return;
    }
    // Reached by whatever no branch above took, an empty or missing request name included, so a
    // request newly allowed by the rules needs a branch here first.
    KivoFuzzRule::broken("a request no member may make passed", shown(body));
}

} // namespace

void KivoFuzzJanusRelay::run(const QByteArray &input)
{
    if (input.isEmpty())
        return;
    // The upper four bits are ignored, so inputs can start with a printable digit: '5' is 0x35,
    // giving use 1, a private id and a request, while '8' is 0x38, a candidate on use 0.
    const quint8 first = quint8(input.at(0));
    const auto use = static_cast<Rules::Use>(first & 3);
    const Rules::Member m = member(first & 4);
    const QJsonDocument doc = KivoJsonReader::read(input.mid(1));
    const QJsonObject message = doc.object();
    if (first & 8) {
        QJsonObject out, again;
        // Text that is no JSON object goes in as a null value, not as the empty object that
        // doc.object() would give, so the rules meet both cases.
        const bool ok = Rules::candidate(doc.isObject() ? QJsonValue(message) : QJsonValue(), &out);
        if (ok != Rules::candidate(doc.isObject() ? QJsonValue(message) : QJsonValue(), &again) || out != again)
            KivoFuzzRule::broken("a candidate read twice differs", shown(message));
        // The end-of-candidates form is let through whole, and just in this exact shape; with a
        // further field beside it, "completed" counts as a field too many.
        if (ok && out != QJsonObject{{QStringLiteral("completed"), true}})
            onlyKeys(out, {QStringLiteral("candidate"), QStringLiteral("sdpMLineIndex"), QStringLiteral("sdpMid")},
                     "a candidate with a field of its own");
        return;
    }
    // A body that is no object turns into an empty one here, while jsep stays a raw value, so a
    // description of the wrong type still reaches the rules.
    const QJsonObject body = message.value(QStringLiteral("body")).toObject();
    const QJsonValue jsep = message.value(QStringLiteral("jsep"));
    const Rules::Checked c = Rules::pluginMessage(body, jsep, use, m);
    const Rules::Checked again = Rules::pluginMessage(body, jsep, use, m);
    if (c.ok != again.ok || c.body != again.body || c.jsep != again.jsep || c.use != again.use || c.error != again.error)
        KivoFuzzRule::broken("a request read twice differs", shown(message));
    if (!c.ok) {
        if (c.error.isEmpty())
            KivoFuzzRule::broken("a refusal without a reason", shown(message));
        if (c.error.contains(kToken))
            KivoFuzzRule::broken("a refusal shows the token", c.error);
        return;
    }
    checkPassed(c, use, m);
}
