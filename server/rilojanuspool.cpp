/*
 * Spreads meetings over several Janus instances and passes each call for a meeting to the instance
 * that holds it. m_meetingOn records that placement: meetingStarted() makes it with the least
 * loaded ready instance, meetingEnded() removes it, and losing an instance clears all of its
 * meetings. After start() with several instances, placing waits for settle(), so that the first to
 * answer does not get every meeting. Owners follow readyChanged() and mediaMoved() to start their
 * meetings' media again. Calls for a meeting without a placement are answered by the pool itself,
 * on a later turn of the event loop.
 */
#include "server/rilojanuspool.h"

#include "server/rilojanusrelayrules.h"

#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivotimescale.h"

#include <QTimer>

#include <algorithm>

namespace {

const char kModule[] = "RiloJanus";

} // namespace

RiloJanusPool::RiloJanusPool(const QList<RiloJanusRooms::Settings> &instances, QObject *parent)
    : QObject(parent)
{
    for (const RiloJanusRooms::Settings &settings : instances) {
        auto *instance = new RiloJanusRooms(settings, this);
        if (instance->isConfigured())
            watch(instance);
        else
            delete instance;
    }
}

// Takes instances made elsewhere and does not become their parent; the destroyed handler in
// watch() drops one that goes before the pool.
RiloJanusPool::RiloJanusPool(const QList<RiloJanusRooms *> &instances, QObject *parent)
    : QObject(parent)
{
    for (RiloJanusRooms *instance : instances) {
        if (instance && instance->isConfigured())
            watch(instance);
    }
}

void RiloJanusPool::watch(RiloJanusRooms *instance)
{
    m_instances.append(instance);
    m_ready = m_ready || instance->isReady();
    connect(instance, &RiloJanusRooms::readyChanged, this, [this, instance](bool ready) { onInstanceReady(instance, ready); });
    connect(instance, &RiloJanusRooms::relayed, this, &RiloJanusPool::relayed);
    // The pointer is merely compared here: when destroyed() is emitted, the RiloJanusRooms part of
    // the object is already gone.
    connect(instance, &QObject::destroyed, this, [this, instance] {
        m_instances.removeAll(instance);
        for (auto it = m_meetingOn.begin(); it != m_meetingOn.end();) {
            if (it.value() == instance)
                it = m_meetingOn.erase(it);
            else
                ++it;
        }
    });
}

void RiloJanusPool::start()
{
    if (m_instances.isEmpty())
        KIVO_LOG(kModule, "[%s][%s] no media server configured: meetings run without media");
    // A single instance leaves nothing to choose between, so it needs no settling. The test on
    // m_settle keeps a second start() from opening the period again.
    if (m_instances.size() > 1 && !m_settling && !m_settle) {
        m_settling = true;
        m_settle = new QTimer(this);
        m_settle->setSingleShot(true);
        connect(m_settle, &QTimer::timeout, this, &RiloJanusPool::settle);
        m_settle->start(kivoScaledMs(kSettleMs));
    }
    // Started after m_settling is set, so that an instance ready at once is already handled as
    // settling in onInstanceReady().
    for (RiloJanusRooms *instance : qAsConst(m_instances))
        instance->start();
}

void RiloJanusPool::settle()
{
    // Reached from the timer or, earlier, from onInstanceReady() once all instances are ready;
    // whichever comes first does the work.
    if (!m_settling)
        return;
    m_settling = false;
    m_settle->stop();
    int ready = 0;
    for (const RiloJanusRooms *instance : qAsConst(m_instances))
        ready += instance->isReady() ? 1 : 0;
    KIVO_LOG(kModule, "[%s][%s] %d of %d media server(s) reachable at start", ready, int(m_instances.size()));
    // Sent even if m_ready was true before, because meetings started while settling were not
    // placed. With no instance ready nothing is sent, and the first one to come up later raises
    // the signal in onInstanceReady().
    m_ready = isReady();
    if (m_ready)
        emit readyChanged(true);
}

bool RiloJanusPool::isConfigured() const
{
    return !m_instances.isEmpty();
}

bool RiloJanusPool::isReady() const
{
    for (const RiloJanusRooms *instance : m_instances) {
        if (instance->isReady())
            return true;
    }
    return false;
}

RiloJanusRooms *RiloJanusPool::instanceOf(const QString &meetingId) const
{
    return m_meetingOn.value(meetingId);
}

int RiloJanusPool::loadOf(const RiloJanusRooms *instance) const
{
    int load = 0;
    for (auto it = m_meetingOn.cbegin(); it != m_meetingOn.cend(); ++it) {
        // The meeting itself counts 1, so empty meetings are spread too: one whose feedsOf() has 3
        // entries weighs 4, an empty one 1.
        if (it.value() == instance)
            load += 1 + instance->feedsOf(it.key()).size();
    }
    return load;
}

RiloJanusRooms *RiloJanusPool::leastLoaded() const
{
    RiloJanusRooms *best = nullptr;
    int bestLoad = 0;
    for (RiloJanusRooms *instance : m_instances) {
        if (!instance->isReady())
            continue;
        const int load = loadOf(instance);
        // Strictly less, so a tie goes to the instance listed first: loads of 4, 2 and 2 pick the
        // second.
        if (!best || load < bestLoad) {
            best = instance;
            bestLoad = load;
        }
    }
    return best;
}

void RiloJanusPool::onInstanceReady(RiloJanusRooms *instance, bool ready)
{
    QStringList moved;
    if (!ready) {
        // Its meetings' media went with it: their rooms are made anew where they can be.
        for (auto it = m_meetingOn.begin(); it != m_meetingOn.end();) {
            if (it.value() != instance) {
                ++it;
                continue;
            }
            moved.append(it.key());
            // The placements are gone before anyone is told, so a listener that starts a meeting
            // again gets a new choice instead of the lost instance.
            it = m_meetingOn.erase(it);
        }
        // The instance forgets them, and destroys their rooms once it is back.
        for (const QString &id : qAsConst(moved))
            instance->meetingMediaMoved(id);
        if (!moved.isEmpty())
            KIVO_LOG_WARN(kModule, "[WARN][%s][%s] media server at %s went away: the media of %d meeting(s) are made anew on another one, or once one is back",
                          qUtf8Printable(instance->clientUrl().toString(QUrl::RemoveUserInfo)), int(moved.size()));
    }
    if (m_settling) {
        // Placed once the others answer too (settle(), which makes every meeting's media anew).
        if (std::all_of(m_instances.cbegin(), m_instances.cend(), [](const RiloJanusRooms *i) { return i->isReady(); }))
            settle();
        return;
    }
    // Only a change of the whole pool is signalled: with two ready instances, losing one leaves
    // m_ready true and sends nothing here.
    const bool wasReady = m_ready;
    m_ready = isReady();
    if (m_ready != wasReady)
        emit readyChanged(m_ready);
    // Sent only when another instance can take the meetings. If the last one went,
    // readyChanged(false) has told it, and readyChanged(true) follows when one is back.
    if (!ready && !moved.isEmpty() && m_ready)
        emit mediaMoved(moved);
}

// Gives the meeting's instance, or null after arranging for done to be called with an error; a
// caller that gets null must not answer again. done is copied just in that case, so the caller may
// still move it on.
RiloJanusRooms *RiloJanusPool::instanceFor(const QString &meetingId, const RiloJanusRooms::Done &done)
{
    if (RiloJanusRooms *instance = m_meetingOn.value(meetingId))
        return instance;
    RiloJanusRooms::Result r;
    r.error = m_instances.isEmpty() ? QStringLiteral("no media server configured")
                                    : QStringLiteral("the meeting has no media room: no media server was reachable");
    // Deferred so that the caller is not called back inside its own call.
    QTimer::singleShot(0, this, [done, r] { done(r); });
    return nullptr;
}

QUrl RiloJanusPool::clientUrl(const QString &meetingId) const
{
    const RiloJanusRooms *instance = m_meetingOn.value(meetingId);
    return instance ? instance->clientUrl() : QUrl();
}

bool RiloJanusPool::clientPlainTrusted(const QString &meetingId) const
{
    const RiloJanusRooms *instance = m_meetingOn.value(meetingId);
    return instance && instance->clientPlainTrusted();
}

void RiloJanusPool::meetingStarted(const QString &meetingId, RiloJanusRooms::Done done)
{
    RiloJanusRooms *instance = m_meetingOn.value(meetingId);
    // A meeting already placed stays where it is, whatever the loads are now.
    if (!instance) {
        // In the first moment after start() nothing is placed: settle() places every meeting.
        instance = m_settling ? nullptr : leastLoaded();
        if (instance) {
            KIVO_LOG(kModule, "[%s][%s] media of meeting %s on %s (load %d)", qUtf8Printable(meetingId),
                     qUtf8Printable(instance->clientUrl().toString(QUrl::RemoveUserInfo)), loadOf(instance));
            m_meetingOn.insert(meetingId, instance);
        } else if (m_instances.size() == 1)
            // One instance alone answers as it does without Janus.
            instance = m_instances.constFirst();
    }
    if (!instance) {
        // Used for its error answer alone: the meeting has no placement here, so this returns null
        // and done gets the reason.
        instanceFor(meetingId, done);
        return;
    }
    instance->meetingStarted(meetingId, std::move(done));
}

void RiloJanusPool::memberJoined(const QString &meetingId, const QString &memberId, RiloJanusRooms::Done done)
{
    if (RiloJanusRooms *instance = instanceFor(meetingId, done))
        instance->memberJoined(meetingId, memberId, std::move(done));
}

void RiloJanusPool::memberLeft(const QString &meetingId, const QString &memberId, RiloJanusRooms::Done done)
{
    if (RiloJanusRooms *instance = m_meetingOn.value(meetingId)) {
        instance->memberLeft(meetingId, memberId, std::move(done));
        return;
    }
    // Nowhere granted: nothing to withdraw.
    RiloJanusRooms::Result r;
    // Reported as a success, unlike joining without an instance, since the member holds nothing
    // that has to be taken back.
    r.ok = true;
    QTimer::singleShot(0, this, [done, r] { done(r); });
}

void RiloJanusPool::feedTaken(const QString &meetingId, const QString &memberId, qint64 feed, RiloJanusRooms::Done done)
{
    if (RiloJanusRooms *instance = instanceFor(meetingId, done))
        instance->feedTaken(meetingId, memberId, feed, std::move(done));
}

void RiloJanusPool::memberPublishing(const QString &meetingId, const QString &memberId, RiloJanusRooms::Done done)
{
    if (RiloJanusRooms *instance = instanceFor(meetingId, done))
        instance->memberPublishing(meetingId, memberId, std::move(done));
}

bool RiloJanusPool::reportsBusy(const QString &meetingId) const
{
    const RiloJanusRooms *instance = m_meetingOn.value(meetingId);
    return instance && instance->reportsBusy(meetingId);
}

RiloJanusRooms::Feeds RiloJanusPool::grantedFeeds(const QString &meetingId, const QString &memberId) const
{
    const RiloJanusRooms *instance = m_meetingOn.value(meetingId);
    return instance ? instance->grantedFeeds(meetingId, memberId) : RiloJanusRooms::Feeds();
}

void RiloJanusPool::meetingEnded(const QString &meetingId, RiloJanusRooms::Done done)
{
    // Taken out at once, so the meeting stops counting towards the instance's load before the
    // room's end is confirmed.
    RiloJanusRooms *instance = m_meetingOn.take(meetingId);
    // A meeting ended while this server did not run may have left a room on any of them (its
    // id and secret are derived from the meeting): the first listed one is where it was when
    // there was one; with several, each is told.
    if (!instance) {
        if (m_instances.isEmpty()) {
            instanceFor(meetingId, done);
            return;
        }
        // Starts at 1 because the first instance is told below with the caller's done. The answers
        // of the others are dropped, so done is called for one instance alone.
        for (int i = 1; i < m_instances.size(); ++i)
            m_instances.at(i)->meetingEnded(meetingId, [](const RiloJanusRooms::Result &) {});
        instance = m_instances.constFirst();
    }
    instance->meetingEnded(meetingId, std::move(done));
}

qint64 RiloJanusPool::roomOf(const QString &meetingId) const
{
    // 0 stands for a meeting without a placement.
    const RiloJanusRooms *instance = m_meetingOn.value(meetingId);
    return instance ? instance->roomOf(meetingId) : 0;
}

QHash<QString, RiloJanusRooms::Feeds> RiloJanusPool::feedsOf(const QString &meetingId) const
{
    const RiloJanusRooms *instance = m_meetingOn.value(meetingId);
    return instance ? instance->feedsOf(meetingId) : QHash<QString, RiloJanusRooms::Feeds>();
}

void RiloJanusPool::relay(const QString &meetingId, const QString &memberId, const QJsonObject &message)
{
    if (RiloJanusRooms *instance = instanceOf(meetingId))
        return instance->relay(meetingId, memberId, message);
    const QString transaction = message.value(QStringLiteral("transaction")).toString();
    // An answer is matched by its transaction, so a message without one gets none. One of 64
    // characters is still answered, one of 65 is dropped.
    if (transaction.isEmpty() || transaction.size() > 64)
        return;
    // Answered on the next turn of the event loop, as an instance answers.
    const QJsonObject refused = RiloJanusRelayRules::errorAnswer(transaction, RiloJanusRelayRules::kRefused,
                                                                 QStringLiteral("meeting %1 has no media server").arg(meetingId));
    QMetaObject::invokeMethod(
        this, [this, meetingId, memberId, refused] { emit relayed(meetingId, memberId, refused); }, Qt::QueuedConnection);
}
