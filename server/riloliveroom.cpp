/*
 * Builds a running room, either new with its configuration or from its saved state, and answers
 * small questions about it for the room service.
 */
#include "server/riloliveroom.h"

#include "platform/kivoappdc/kivoappdcanswer.h"

RiloLiveRoom::RiloLiveRoom(const QString &meeting, quint32 host, bool waitingRoom, const QJsonObject &config)
    : room(meeting, host, waitingRoom)
{
    room.setConfig(config);
}

RiloLiveRoom::RiloLiveRoom(const RiloRoom::Saved &saved)
    : room(saved)
{
}

// False for an unknown member too: room.member() gives null then, and the wait state is not read.
bool RiloLiveRoom::admitted(quint32 member) const
{
    const RiloRoom::Member *m = room.member(member);
    return m && m->waitState == 0;
}

KivoAppDCAnswer RiloLiveRoom::answerOf(const RiloRoom::Outcome &outcome)
{
    KivoAppDCAnswer a;
    a.error = outcome.error;
    a.text = outcome.text.toUtf8();
    return a;
}
