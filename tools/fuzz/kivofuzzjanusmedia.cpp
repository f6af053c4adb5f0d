#include "tools/fuzz/kivofuzzjanusmedia.h"

#include "platform/kivoroomengine/kivomediarelay.h"
#include "platform/kivoroomengine/media/kivojanusmedia.h"
#include "platform/oscompat/kivojsonreader.h"
#include "tools/fuzz/kivofuzzjanus.h"
#include "tools/fuzz/kivofuzzrule.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <memory>

namespace {

const QString kMember = QStringLiteral("10001");
const QString kToken = QStringLiteral("member-token-1f7c3a9e55");
constexpr qint64 kCamera = 501;
constexpr qint64 kSharing = 502;
// The media face's back-off before it joins, publishes or receives anew: short, as an input
// ends once its lines are read and nothing is left to do but wait for such a timer.
constexpr int kRejoinFirstMs = 1;
constexpr int kRejoinMaxMs = 2;
// How long an input waits with nothing coming or going before the media face is taken as done
// with what it was told (a request Janus leaves unanswered is never answered): above the longest
// back-off, and far above an exchange with the stand-in (a few events on the loop). Most inputs
// end on it: it is most of an input's time (8 ms reached the same functions in twice the time).
constexpr int kQuietMs = kRejoinMaxMs + 1;

// The feeds the media face took are those of other members the server named: in the members'
// publisher ids, or, over the relay, as the name of the publisher Janus announces.
void checkFeeds(const KivoJanusMedia &media, const QHash<QString, KivoRemoteMedia::Feeds> &members, bool relayed,
                const QString &shown)
{
    for (const QString &owner : media.feedMembers()) {
        const bool aux = owner.endsWith(QLatin1String("|aux"));
        const QString member = aux ? owner.left(owner.size() - 4) : owner;
        const auto it = members.constFind(member);
        const bool named = it != members.constEnd() && (aux ? it->sharing : it->camera) != 0;
        if (member == kMember || (!relayed && !named))
            KivoFuzzRule::broken("media feed taken of no member the server named", owner + QStringLiteral(": ") + shown);
    }
    for (const QString &received : media.receivedMembers()) {
        if (!media.feedMembers().contains(received))
            KivoFuzzRule::broken("media received of no feed", received);
    }
}

} // namespace

void KivoFuzzJanusMedia::run(const QByteArray &input)
{
    static KivoFuzzJanus *janus = [] {
        auto *j = new KivoFuzzJanus;
        if (!j->listen())
            KivoFuzzRule::broken("the stand-in Janus cannot listen", QString());
        return j;
    }();
    janus->dropConnections();
    janus->reset();
    QList<QByteArray> lines = input.split('\n');
    QByteArray members = lines.isEmpty() ? QByteArray() : lines.takeFirst();
    const bool direct = members.startsWith('~');
    if (direct)
        members.remove(0, 1);
    QList<QByteArray> script;
    QList<QByteArray> later;
    for (const QByteArray &line : qAsConst(lines)) {
        if (line.startsWith('!'))
            janus->unasked(line.mid(1));
        else if (line.startsWith('@'))
            later.append(line.mid(1));
        else
            script.append(line);
    }
    janus->setScript(script);
    const QString shown = QString::fromUtf8(input.left(300));

    // The relay as the remote room makes it: what the media face sends goes to the stand-in on a
    // line inside the process, what the stand-in answers comes back read as the room reads it.
    std::unique_ptr<KivoMediaRelay> relay;
    quint64 line = 0;
    if (!direct) {
        auto reader = std::make_shared<QPointer<KivoMediaRelay>>();
        line = janus->openLine(
            [reader](const QString &text) {
                if (*reader)
                    (*reader)->deliver(KivoJsonReader::read(text.toUtf8()).object());
            },
            {});
        relay = std::make_unique<KivoMediaRelay>([line](const QJsonObject &message) {
            janus->sendOnLine(line, QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
        });
        *reader = relay.get();
    }

    KivoJanusMedia::Settings settings;
    settings.publish = false;
    settings.rejoinFirstMs = kRejoinFirstMs;
    settings.rejoinMaxMs = kRejoinMaxMs;
    auto media = std::make_unique<KivoJanusMedia>(nullptr, settings);
    bool settled = false;
    QObject::connect(media.get(), &KivoRemoteMedia::settled, [&settled] { settled = true; });
    QObject::connect(media.get(), &KivoRemoteMedia::idTaken, [&shown](qint64 feed) {
        if (feed != kCamera && feed != kSharing)
            KivoFuzzRule::broken("an id reported as taken that is not the member's own", shown);
    });
    QObject::connect(media.get(), &KivoRemoteMedia::refused, [&shown](int, const QString &why) {
        if (why.contains(kToken))
            KivoFuzzRule::broken("a refusal shows the member's token", shown);
    });
    KivoRemoteMedia::Grant grant;
    grant.url = janus->url();
    grant.relay = relay.get();
    grant.room = 1234;
    grant.token = kToken;
    grant.memberId = kMember;
    grant.feeds.camera = kCamera;
    grant.feeds.sharing = kSharing;
    grant.members = KivoRemoteMedia::feedsFrom(KivoJsonReader::read(members).object());
    media->join(grant);
    // Done once the join settled and Janus's lines are all taken, with nothing left to handle.
    janus->waitQuiet(kQuietMs, [&settled] { return settled && janus->scriptLeft() == 0; });
    checkFeeds(*media, grant.members, !direct, shown);
    for (const QByteArray &line : qAsConst(later)) {
        const QHash<QString, KivoRemoteMedia::Feeds> named = KivoRemoteMedia::feedsFrom(KivoJsonReader::read(line).object());
        media->setMemberFeeds(named);
        janus->waitQuiet(kQuietMs, [] { return true; });
        checkFeeds(*media, named, !direct, shown);
    }
    media->leave();
    janus->waitQuiet(kQuietMs, [] { return true; });
    media.reset();
    if (line)
        janus->closeLine(line);
    relay.reset();
    janus->waitQuiet(kQuietMs, [] { return true; });
}
