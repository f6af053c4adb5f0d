#include "tools/fuzz/kivofuzzjanusrooms.h"

#include "server/rilojanusrooms.h"
#include "server/testing/rilotimerstesting.h"
#include "tools/fuzz/kivofuzzjanus.h"
#include "tools/fuzz/kivofuzzjanuslink.h"
#include "tools/fuzz/kivofuzzrule.h"

#include <QAbstractEventDispatcher>

#include <functional>
#include <memory>

namespace {

const QString kAdminKey = QStringLiteral("janus-admin-key-93be51c7");
const QByteArray kRoomKey = QByteArrayLiteral("media-room-key-4d2a0f6e18");
// Time Janus has for an answer (a script line "-", or one that answers nothing the rooms asked,
// makes the rooms wait this long), and the longest wait before the rooms connect again: the
// program's own. The rooms' timers run on a clock of the target's (RiloTimersTesting), which
// moves on to the next time-out or retry only once neither the rooms nor the stand-in have
// anything left to handle: an input waits no real time at all.
constexpr int kRequestTimeoutMs = 10000;
constexpr int kRetryMs = 5000;

struct Call
{
    QString what;
    QString meeting;
    QString member;
    int answers = 0;
    bool inCall = true;
    bool early = false; // answered before the call returned
    RiloJanusRooms::Result result;
};


void checkResult(const Call &call, const KivoFuzzJanus &janus)
{
    const RiloJanusRooms::Result &r = call.result;
    const QString shown = call.what + QLatin1Char(' ') + call.meeting + QLatin1Char(' ') + call.member + QStringLiteral(": ")
                          + r.error;
    for (const QString &secret : janus.secretsSeen()) {
        if (secret.size() >= 8 && r.error.contains(secret))
            KivoFuzzRule::broken("media room error shows a secret", shown);
    }
    if (r.error.contains(kAdminKey) || r.error.contains(QString::fromLatin1(kRoomKey)))
        KivoFuzzRule::broken("media room error shows a key", shown);
    if (call.what == QLatin1String("joined") && r.ok) {
        if (r.token.isEmpty() || r.room == 0 || r.camera == 0 || r.sharing == 0 || r.camera == r.sharing)
            KivoFuzzRule::broken("media grant without a token, a room or two ids", shown);
        if (!janus.tokensAllowed().contains(r.token))
            KivoFuzzRule::broken("media token handed out that Janus was never asked to allow", shown);
    }
    if (call.what == QLatin1String("started") && r.ok && (r.room <= 0 || r.room > (qint64(1) << 53)))
        KivoFuzzRule::broken("media room id out of range", shown);
}

// Handles what is there to handle at once (answers queued, messages arrived), without waiting.
void handlePending()
{
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    for (int round = 0; round < 10000 && dispatcher->processEvents(QEventLoop::AllEvents); ++round) {
    }
}

// Handles what is there to handle until done() holds; whenever nothing is left, moves the rooms'
// clock on to their next timer due within withinMs from now and fires it (a request Janus left
// unanswered times out, a lost connection is tried again), in the order they are due.
void settle(RiloTimersTesting &timers, qint64 withinMs, const std::function<bool()> &done)
{
    const qint64 until = timers.now() + withinMs;
    for (;;) {
        handlePending();
        if (done())
            return;
        if (!timers.fireNext(until))
            return;
    }
}

} // namespace

void KivoFuzzJanusRooms::run(const QByteArray &input)
{
    static KivoFuzzJanus *janus = new KivoFuzzJanus;
    janus->dropConnections();
    janus->reset();
    QList<QByteArray> lines = input.split('\n');
    const QByteArray plan = lines.isEmpty() ? QByteArray() : lines.takeFirst().left(64);
    QList<QByteArray> script;
    for (const QByteArray &line : qAsConst(lines)) {
        if (line.startsWith('!'))
            janus->unasked(line.mid(1));
        else
            script.append(line);
    }
    janus->setScript(script);

    RiloJanusRooms::Settings settings;
    // Named only: the rooms reach the stand-in by a line of its own (KivoFuzzJanusLink).
    settings.url = QUrl(QStringLiteral("ws://127.0.0.1:1"));
    settings.adminKey = kAdminKey;
    if (!plan.isEmpty() && (uchar(plan.at(0)) & 0x80))
        settings.roomKey = kRoomKey;
    settings.keepAliveMs = 3600 * 1000;
    settings.retryMs = kRetryMs;
    settings.requestTimeoutMs = kRequestTimeoutMs;
    RiloTimersTesting timers;
    auto rooms = std::make_unique<RiloJanusRooms>(settings, new KivoFuzzJanusLink(janus), &timers);
    int downs = 0;
    QObject::connect(rooms.get(), &RiloJanusRooms::readyChanged, [&downs](bool ready) { downs += ready ? 0 : 1; });
    rooms->start();
    // Each wait below ends as soon as what it waits for is done and nothing is left to handle;
    // what waits on a timer (a request Janus leaves unanswered, a retry) fires at once then.
    settle(timers, 2 * kRequestTimeoutMs, [&rooms] { return rooms->isReady(); });

    std::vector<std::unique_ptr<Call>> calls;
    QHash<QString, QSet<QString>> granted; // meeting -> members holding a grant now
    for (const char c : plan) {
        const uchar b = uchar(c);
        const QString meeting = (b & 0x08) ? QStringLiteral("m2") : QStringLiteral("m1");
        const QString member = QString::number(1 + ((b >> 4) & 3) % 3);
        auto call = std::make_unique<Call>();
        Call *record = call.get();
        call->meeting = meeting;
        call->member = member;
        // The grants follow the answers as they come: under load one may come after its wait.
        const RiloJanusRooms::Done done = [record, &granted](const RiloJanusRooms::Result &r) {
            ++record->answers;
            record->early = record->early || record->inCall;
            record->result = r;
            if (record->answers != 1 || !r.ok)
                return;
            if (record->what == QLatin1String("joined"))
                granted[record->meeting].insert(record->member);
            else if (record->what == QLatin1String("left"))
                granted[record->meeting].remove(record->member);
            else if (record->what == QLatin1String("ended"))
                granted.remove(record->meeting);
        };
        switch (b % 7) {
        case 0:
            call->what = QStringLiteral("started");
            rooms->meetingStarted(meeting, done);
            break;
        case 1:
            call->what = QStringLiteral("joined");
            rooms->memberJoined(meeting, member, done);
            break;
        case 2:
            call->what = QStringLiteral("left");
            rooms->memberLeft(meeting, member, done);
            break;
        case 3: {
            call->what = QStringLiteral("taken");
            const RiloJanusRooms::Feeds own = rooms->grantedFeeds(meeting, member);
            rooms->feedTaken(meeting, member, (b & 0x40) ? own.camera : own.camera + 1, done);
            break;
        }
        case 4:
            call->what = QStringLiteral("publishing");
            rooms->memberPublishing(meeting, member, done);
            break;
        case 5:
            call->what = QStringLiteral("ended");
            rooms->meetingEnded(meeting, done);
            break;
        default: {
            // Bit 3 set: the next call comes while the rooms are still away (they connect again
            // meanwhile); clear: once they are back.
            const bool meanwhile = b & 0x08;
            const int downsBefore = downs;
            janus->dropConnections();
            settle(timers, 3 * settings.retryMs, [&] { return downs > downsBefore && (meanwhile || rooms->isReady()); });
            continue;
        }
        }
        record->inCall = false;
        settle(timers, kRequestTimeoutMs, [record] { return record->answers > 0; });
        // An answer Janus's reply queued is taken before the rooms' state is held against it.
        handlePending();
        if (record->what == QLatin1String("ended") && record->answers == 1 && rooms->roomOf(meeting) != 0)
            KivoFuzzRule::broken("media room kept for a meeting that ended", meeting);
        for (const QString &m : {QStringLiteral("m1"), QStringLiteral("m2")}) {
            const QHash<QString, RiloJanusRooms::Feeds> feeds = rooms->feedsOf(m);
            for (auto it = feeds.begin(); it != feeds.end(); ++it) {
                if (!granted.value(m).contains(it.key()))
                    KivoFuzzRule::broken("feeds named of a member without a grant", m + QLatin1Char(' ') + it.key());
            }
        }
        calls.push_back(std::move(call));
    }
    // Whatever Janus left unanswered times out.
    const auto allAnswered = [&calls] {
        for (const auto &call : calls) {
            if (call->answers == 0)
                return false;
        }
        return true;
    };
    settle(timers, 20 * kRequestTimeoutMs, allAnswered);
    for (const auto &call : calls) {
        if (call->answers != 1)
            KivoFuzzRule::broken(call->answers == 0 ? "media room call never answered" : "media room call answered more than once",
                                 call->what + QLatin1Char(' ') + call->meeting + QLatin1Char(' ') + call->member);
        if (call->early)
            KivoFuzzRule::broken("media room call answered before it returned", call->what);
        checkResult(*call, *janus);
    }
    rooms.reset();
    handlePending();
}
