/*
 * Keeps the one installed source of running rooms and builds from it the room copies on which
 * requests are decided. A request first takes a copy with running, on its own thread, and later
 * hands it to deciding, which falls back to a room made from the meeting's row. The mutex guards
 * the source and its token, not the rooms.
 */
#include "platform/kivoappdc/kivoappdcrooms.h"

#include "platform/kivoappdc/kivoappdcsession.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

struct Installed
{
    QMutex mutex;
    KivoAppDCRooms::Source source;
    int token = 0;
};

// Never deleted, so the mutex and source stay usable while the process shuts down.
Installed &installed()
{
    static Installed *s = new Installed;
    return *s;
}

} // namespace

int KivoAppDCRooms::setSource(Source source)
{
    QMutexLocker lock(&installed().mutex);
    installed().source = std::move(source);
    return ++installed().token;
}

// Tokens count up from 1. If A installs (1) and then B (2), A's removeSource(1) leaves B's source
// in place.
void KivoAppDCRooms::removeSource(int token)
{
    QMutexLocker lock(&installed().mutex);
    if (installed().token == token)
        installed().source = nullptr;
}

std::shared_ptr<RiloRoom> KivoAppDCRooms::running(const QString &meetingId)
{
    // The source is copied under the lock and called after it is released, so a source may itself
    // call setSource or removeSource without a deadlock.
    Source source;
    {
        QMutexLocker lock(&installed().mutex);
        source = installed().source;
    }
    if (!source || meetingId.isEmpty())
        return nullptr;
    auto room = std::make_shared<RiloRoom>(meetingId, 0, false);
    return source(meetingId, room.get()) ? room : nullptr;
}

RiloRoom KivoAppDCRooms::deciding(const std::shared_ptr<RiloRoom> &running, const QVariantMap &meeting,
                                  const QList<quint32> &members)
{
    const QString id = meeting.value(QStringLiteral("id")).toString();
    const quint32 host = meeting.value(QStringLiteral("host_id")).toUInt();
    // A copy of another meeting is ignored. The running room brings its own administrators; a made
    // one gets them from the store.
    RiloRoom room = running && running->id() == id ? *running : RiloRoom(id, host, false);
    if (!running || running->id() != id) {
        QSet<quint32> administrators;
        KivoAppDCSession::administratorsOf(host, &administrators);
        room.setAdministrators(administrators);
    }
    for (const quint32 member : members) {
        if (member != 0 && !room.contains(member))
            room.join(member, KivoAppDCSession::memberRow(member).value(QStringLiteral("name")).toString());
    }
    return room;
}
