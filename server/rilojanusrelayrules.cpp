/*
 * Turns what a member's client sends for Janus into a message built anew, or refuses it with a
 * reason. pluginMessage() first checks the description, then chooses a branch by the request's
 * name and by what the handle was joined as, and copies fields into a fresh body after checking
 * them. The use it returns has to be stored for the handle by the caller, because later requests
 * on that handle are judged by it. The out parameters of the other checks are written on success
 * alone, so a false leaves them as they were.
 */
#include "server/rilojanusrelayrules.h"

#include "platform/oscompat/kivojsonreader.h"

#include <QJsonArray>

namespace {

const QString kRequest = QStringLiteral("request");
const QString kAuxSuffix = QStringLiteral("|aux");
// An SDP is a few kilobytes; a frame of the server's bounds it anyway.
constexpr int kLongestSdp = 256 * 1024;
// Compared with QString::size(), so this limit and its neighbours count UTF-16 units, not bytes.
constexpr int kLongestCandidate = 1024;
constexpr int kLongestMid = 64;

// A refusal is a fresh Checked: ok is false, the body is empty and use is back at None. A caller
// must therefore look at ok before it stores use, or a joined handle would count as unused again.
RiloJanusRelayRules::Checked refused(const QString &why)
{
    RiloJanusRelayRules::Checked c;
    c.error = why;
    return c;
}

// A missing field is an undefined value and fails here, while an empty string passes; callers that
// need some text test for that themselves.
bool isText(const QJsonValue &v, int longest)
{
    return v.isString() && v.toString().size() <= longest;
}

// A stream of a "configure": its "mid" and whether it is sent.
bool streamSwitch(const QJsonValue &in, QJsonObject *out)
{
    // Anything but an object becomes an empty one here, so both fields are missing and the entry
    // is refused.
    const QJsonObject s = in.toObject();
    if (!isText(s.value(QStringLiteral("mid")), kLongestMid) || !s.value(QStringLiteral("send")).isBool())
        return false;
    *out = {{QStringLiteral("mid"), s.value(QStringLiteral("mid"))}, {QStringLiteral("send"), s.value(QStringLiteral("send"))}};
    return true;
}

} // namespace

// The SDP text is not parsed, just bounded and required to be non-empty; fields beside "type" and
// "sdp" are dropped.
bool RiloJanusRelayRules::description(const QJsonValue &in, QJsonObject *out)
{
    const QJsonObject d = in.toObject();
    const QString type = d.value(QStringLiteral("type")).toString();
    if ((type != QLatin1String("offer") && type != QLatin1String("answer")) || !isText(d.value(QStringLiteral("sdp")), kLongestSdp)
        || d.value(QStringLiteral("sdp")).toString().isEmpty())
        return false;
    *out = {{QStringLiteral("type"), type}, {QStringLiteral("sdp"), d.value(QStringLiteral("sdp"))}};
    return true;
}

bool RiloJanusRelayRules::candidate(const QJsonValue &in, QJsonObject *out)
{
    const QJsonObject c = in.toObject();
    // The end mark counts when it stands alone. With other fields beside it the object is read as
    // an ordinary candidate below, and "completed" is lost in the rebuilding.
    if (c.value(QStringLiteral("completed")) == QJsonValue(true) && c.size() == 1) {
        *out = {{QStringLiteral("completed"), true}};
        return true;
    }
    const QJsonValue line = c.value(QStringLiteral("candidate"));
    const QJsonValue index = c.value(QStringLiteral("sdpMLineIndex"));
    // toInt() gives 0 for a number that is not whole, so comparing it with the double refuses
    // fractions: 1.5 is compared with 0 and fails. Indexes 0 to 64 pass, 65 does not.
    if (!isText(line, kLongestCandidate) || line.toString().isEmpty() || !index.isDouble() || index.toDouble() < 0
        || index.toDouble() > 64 || index.toDouble() != double(index.toInt()))
        return false;
    QJsonObject rebuilt{{QStringLiteral("candidate"), line}, {QStringLiteral("sdpMLineIndex"), index.toInt()}};
    // The mid is optional: one that is missing, too long or no text is left out without refusing
    // the candidate, as the line index already says where it belongs.
    const QJsonValue mid = c.value(QStringLiteral("sdpMid"));
    if (isText(mid, kLongestMid))
        rebuilt.insert(QStringLiteral("sdpMid"), mid);
    *out = rebuilt;
    return true;
}

QJsonObject RiloJanusRelayRules::errorAnswer(const QString &transaction, int code, const QString &reason)
{
    return {{QStringLiteral("janus"), QStringLiteral("error")},
            {QStringLiteral("transaction"), transaction},
            {QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("reason"), reason}}}};
}

RiloJanusRelayRules::Checked RiloJanusRelayRules::pluginMessage(const QJsonObject &body, const QJsonValue &jsep, Use use,
                                                                 const Member &member)
{
    const QString request = body.value(kRequest).toString();
    const bool publisher = use == Use::Camera || use == Use::Sharing;
    Checked c;
    c.use = use;
    c.ok = true;
    QJsonObject description;
    // Checked before the request is looked at: no jsep, or null, means none was given, but one
    // that is present and malformed refuses the request whatever it asks.
    const bool described = RiloJanusRelayRules::description(jsep, &description);
    if (!jsep.isUndefined() && !jsep.isNull() && !described)
        return refused(QStringLiteral("not a description"));
    // A handle can be joined once. Its use decides what it may ask later, so a second join under
    // another role is refused instead of changing it.
    if (request == QLatin1String("join")) {
        if (use != Use::None)
            return refused(QStringLiteral("the handle has joined already"));
        if (described)
            return refused(QStringLiteral("a join takes no description"));
        const QString ptype = body.value(QStringLiteral("ptype")).toString();
        if (ptype == QLatin1String("publisher")) {
            // 0 is refused by itself because it is also the value of an id not set in Member;
            // without that test it could match an unset camera or sharing id.
            const qint64 id = KivoJsonReader::wholeNumber(body.value(QStringLiteral("id")));
            if (id == 0 || (id != member.camera && id != member.sharing))
                return refused(QStringLiteral("a member publishes only under its own ids"));
            // The id picked decides both the use and the display: member "anna" joining under her
            // sharing id is shown as "anna|aux", under her camera id as "anna".
            c.use = id == member.camera ? Use::Camera : Use::Sharing;
            c.body = {{kRequest, request},
                      {QStringLiteral("ptype"), ptype},
                      {QStringLiteral("room"), member.room},
                      {QStringLiteral("id"), id},
                      {QStringLiteral("display"), c.use == Use::Camera ? member.memberId : member.memberId + kAuxSuffix},
                      {QStringLiteral("token"), member.token}};
            return c;
        }
        if (ptype != QLatin1String("subscriber"))
            return refused(QStringLiteral("no such participant type"));
        const QJsonArray streams = body.value(QStringLiteral("streams")).toArray();
        if (streams.isEmpty() || streams.size() > kStreamsPerSubscription)
            return refused(QStringLiteral("a subscription names 1 to %1 streams").arg(kStreamsPerSubscription));
        QJsonArray rebuilt;
        // One bad entry refuses the whole subscription; it is not sent on with the remaining
        // streams.
        for (const QJsonValue &v : streams) {
            const QJsonObject s = v.toObject();
            const qint64 feed = KivoJsonReader::wholeNumber(s.value(QStringLiteral("feed")));
            if (feed == 0 || !member.others.contains(feed))
                return refused(QStringLiteral("not a feed of a member of the room"));
            QJsonObject stream{{QStringLiteral("feed"), feed}};
            // contains() and not a test of the value: a "mid" of null is present and refused,
            // where leaving it out asks for the feed without naming one stream of it.
            if (s.contains(QStringLiteral("mid"))) {
                if (!isText(s.value(QStringLiteral("mid")), kLongestMid))
                    return refused(QStringLiteral("not a stream"));
                stream.insert(QStringLiteral("mid"), s.value(QStringLiteral("mid")));
            }
            rebuilt.append(stream);
        }
        c.use = Use::Subscriber;
        c.body = {{kRequest, request},
                  {QStringLiteral("ptype"), ptype},
                  {QStringLiteral("room"), member.room},
                  {QStringLiteral("token"), member.token},
                  {QStringLiteral("streams"), rebuilt}};
        // Left out while the camera publisher has no private id yet. The rooms are made with
        // require_pvtid, so a client should join as camera publisher before it subscribes.
        if (member.privateId)
            c.body.insert(QStringLiteral("private_id"), member.privateId);
        return c;
    }
    // "configure" means different things by handle: a publisher's comes here, a subscriber's goes
    // to the next branch, and on a handle that has not joined it matches neither and ends in the
    // last refusal.
    if (request == QLatin1String("publish") || (request == QLatin1String("configure") && publisher)) {
        if (!publisher)
            return refused(QStringLiteral("only a publisher publishes"));
        if (request == QLatin1String("publish") && !described)
            return refused(QStringLiteral("publishing takes an offer"));
        c.body = {{kRequest, request}};
        const QJsonValue video = body.value(QStringLiteral("videocodec"));
        // Left out is fine and nothing is sent for it; null is not undefined, so it fails the
        // comparison and is refused.
        if (!video.isUndefined()) {
            if (video != QJsonValue(QStringLiteral("vp8")))
                return refused(QStringLiteral("video is VP8"));
            c.body.insert(QStringLiteral("videocodec"), video);
        }
        const QJsonValue audio = body.value(QStringLiteral("audiocodec"));
        if (!audio.isUndefined()) {
            if (audio != QJsonValue(QStringLiteral("opus")))
                return refused(QStringLiteral("sound is Opus"));
            c.body.insert(QStringLiteral("audiocodec"), audio);
        }
        const QJsonValue bitrate = body.value(QStringLiteral("bitrate"));
        if (!bitrate.isUndefined()) {
            // 0 to 100000000 pass. The cast below cuts off a fraction, so 128000.7 goes on as
            // 128000.
            if (!bitrate.isDouble() || bitrate.toDouble() < 0 || bitrate.toDouble() > 1e8)
                return refused(QStringLiteral("not a bit rate"));
            c.body.insert(QStringLiteral("bitrate"), qint64(bitrate.toDouble()));
        }
        // A flag that is absent is not filled in with a default, so Janus is not told to change
        // that setting.
        for (const char *flag : {"audio", "video", "keyframe"}) {
            const QJsonValue v = body.value(QLatin1String(flag));
            if (v.isUndefined())
                continue;
            if (!v.isBool())
                return refused(QStringLiteral("%1 is on or off").arg(QLatin1String(flag)));
            c.body.insert(QLatin1String(flag), v);
        }
    } else if (request == QLatin1String("configure") && use == Use::Subscriber) {
        QJsonArray rebuilt;
        const QJsonArray streams = body.value(QStringLiteral("streams")).toArray();
        // Twice what a join takes (8 against 4): an entry here switches a single stream by its
        // mid, while a join's entry without a mid stands for a whole feed.
        if (streams.isEmpty() || streams.size() > kStreamsPerSubscription * 2)
            return refused(QStringLiteral("not a stream change"));
        for (const QJsonValue &v : streams) {
            QJsonObject s;
            if (!streamSwitch(v, &s))
                return refused(QStringLiteral("not a stream change"));
            rebuilt.append(s);
        }
        c.body = {{kRequest, request}, {QStringLiteral("streams"), rebuilt}};
    } else if (request == QLatin1String("start")) {
        if (use != Use::Subscriber)
            return refused(QStringLiteral("only a subscriber starts"));
        c.body = {{kRequest, request}};
    } else if (request == QLatin1String("unpublish")) {
        if (!publisher)
            return refused(QStringLiteral("only a publisher unpublishes"));
        c.body = {{kRequest, request}};
    } else if (request == QLatin1String("leave")) {
        // The use stays what it was, so a handle that has left cannot join again: the client
        // attaches a new one.
        c.body = {{kRequest, request}};
    } else {
        return refused(QStringLiteral("a member may not ask that of the media server"));
    }
    // Reached by every request but a join, so a description may go with any of them; with "start"
    // it carries the subscriber's answer.
    if (described)
        c.jsep = description;
    return c;
}
