#include "tools/fuzz/kivofuzzjanusmedia.h"

#include "platform/kivoroomengine/media/kivojanusmedia.h"
#include "platform/oscompat/kivojsonreader.h"
#include "tools/fuzz/kivofuzzjanus.h"
#include "tools/fuzz/kivofuzzrule.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonObject>

#include <memory>

namespace {

const QString kMember = QStringLiteral("10001");
const QString kToken = QStringLiteral("member-token-1f7c3a9e55");
constexpr qint64 kCamera = 501;
constexpr qint64 kSharing = 502;


// The feeds the media face took are those of other members the server named.
void checkFeeds(const KivoJanusMedia &media, const QHash<QString, KivoRemoteMedia::Feeds> &members, const QString &shown)
{
    for (const QString &owner : media.feedMembers()) {
        const bool aux = owner.endsWith(QLatin1String("|aux"));
        const QString member = aux ? owner.left(owner.size() - 4) : owner;
        const auto it = members.constFind(member);
        if (member == kMember || it == members.constEnd() || (aux ? it->sharing : it->camera) == 0)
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
    const QByteArray members = lines.isEmpty() ? QByteArray() : lines.takeFirst();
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

    KivoJanusMedia::Settings settings;
    settings.publish = false;
    settings.rejoinFirstMs = 20;
    settings.rejoinMaxMs = 40;
    auto media = std::make_unique<KivoJanusMedia>(nullptr, settings);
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
    grant.room = 1234;
    grant.token = kToken;
    grant.memberId = kMember;
    grant.feeds.camera = kCamera;
    grant.feeds.sharing = kSharing;
    grant.members = KivoRemoteMedia::feedsFrom(KivoJsonReader::read(members).object());
    media->join(grant);
    janus->waitQuiet(60);
    checkFeeds(*media, grant.members, shown);
    for (const QByteArray &line : qAsConst(later)) {
        const QHash<QString, KivoRemoteMedia::Feeds> named = KivoRemoteMedia::feedsFrom(KivoJsonReader::read(line).object());
        media->setMemberFeeds(named);
        janus->waitQuiet(10);
        checkFeeds(*media, named, shown);
    }
    media->leave();
    janus->waitQuiet(10);
    media.reset();
    janus->waitQuiet(5);
}
