#pragma once
// The room of a meeting, as the library's room requests (removing members, naming assistants,
// the assistant list, locking and ending the meeting) ask it: those requests decide nothing of
// their own, the room's rules (RiloRoom) do, on a copy of the room that changes nothing.
//
// Whoever runs a meeting's room installs a source that gives a copy of it as it is now
// (rilo-server's room service does). The source is asked on the thread that makes the request,
// when the request is made: that is the thread the room lives on (the server's and the client's
// event loop), so the copy is consistent. A meeting whose room does not run here (not started,
// ended, served by another server, or no source installed) is decided by a room made from the
// meeting: its host and the administrators of the host's company, nobody named assistant.
// The members a request names (the one asking, the ones it acts on) enter the copy first
// (with the role the room gives them there), so a request about a member who left meanwhile is
// decided as the room would decide it when the member is back.

#include "platform/riloroomcore/riloroom.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

class KivoAppDCRooms
{
public:
    // Fills *room with a copy of the meeting's running room (by the meeting's id); false when
    // it does not run here.
    using Source = std::function<bool(const QString &meetingId, RiloRoom *room)>;
    // Installs the source (null: none); the token removes it again, unless another was
    // installed since.
    static int setSource(Source source);
    static void removeSource(int token);

    // The running room of the meeting when there is one here, taken now (null otherwise).
    static std::shared_ptr<RiloRoom> running(const QString &meetingId);
    // The room that decides for the meeting row (KivoLocalBackend's "meetings"): the running
    // one (a copy) or one made from the meeting; with `members` entered into it.
    static RiloRoom deciding(const std::shared_ptr<RiloRoom> &running, const QVariantMap &meeting,
                             const QList<quint32> &members);

    KivoAppDCRooms() = delete;
};
