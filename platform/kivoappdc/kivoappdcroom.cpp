// Participant requests of a running meeting: removal, assistants and the assistant list. The
// meeting's room decides them and keeps the assistants (KivoAppDCRooms): these requests answer
// what the room says, and change nothing themselves (the room's own intents do).
//
// Answers: 0 where the room allows it; KIVO_APPDC_ERR_ASSISTANT_LIMIT where the room has as many
// assistants as it may; KIVO_APPDC_ERR_NOT_ALLOWED for every other refusal of the room (and for
// a meeting that does not exist).
#include "platform/kivoappdc/kivoappdcexport.h"
#include "platform/kivoappdc/kivoappdcrooms.h"

#include "platform/localbackend/kivolocalbackend.h"

#include <QJsonArray>

namespace {

// The caller's text may be the meeting's id, its number or its token_id, so one value is bound to
// all three columns. Just the columns that KivoAppDCRooms::deciding reads are selected. The
// requests below take an empty map as a meeting that does not exist.
QVariantMap meetingOf(const QString &room)
{
    return KivoLocalBackend::row(QStringLiteral("SELECT id, host_id FROM meetings WHERE id = ? OR number = ? OR token_id = ?"),
                                 {room, room, room});
}

// Reads an id by way of its text, so the JSON number 17 and the string "17" both give 17. Text
// that is no unsigned 32-bit number, such as "abc" or "-1", gives 0, which
// KivoAppDCRooms::deciding never enters into a room.
quint32 idOf(const QJsonValue &v)
{
    bool ok = false;
    const uint id = v.toVariant().toString().toUInt(&ok);
    return ok ? id : 0;
}

// The assistant limit is handed on as the room's own number, so RiloRoomProtocol::AssistantLimit
// has to stay equal to the library's code for it. A new refusal of the room becomes "not allowed"
// here unless it is let through in the same way.
int answerOf(const RiloRoom::Outcome &decided)
{
    if (decided.error == 0 || decided.error == RiloRoomProtocol::AssistantLimit)
        return decided.error;
    return KIVO_APPDC_ERR_NOT_ALLOWED;
}

} // namespace

extern "C" {

// Checks the arguments, finds the meeting, then asks a copy of its room for one Kick per listed
// user and stops at the first refusal. The reserved text is passed on with the request's arguments
// and plays no part in the decision.
KivoSeq kivo_appdc_room_kickout(const char *roomId, const char *json, const char *reserved)
{
    const QString room = kivoAppDCText(roomId);
    const QString body = kivoAppDCText(json);
    // Taken here and not inside the job, because the source has to be asked on the thread that
    // makes the request. The job shares ownership of the copy, so it stays alive until the job is
    // done.
    const std::shared_ptr<RiloRoom> running = KivoAppDCRooms::running(room);
    return KivoAppDCEngine::instance().request(__func__, {room, body, kivoAppDCText(reserved)}, KivoAppDCReply::RoomKickout,
                                               [room, body, running] {
                                                   NEED_MEMBER(me)
                                                   bool ok = false;
                                                   const QJsonObject o = kivoAppDCObject(body.toUtf8().constData(), &ok);
                                                   // A missing user_id_list or one that is no array is
                                                   // a bad argument. An empty array passes, and if the
                                                   // meeting exists the loop below has nothing to ask
                                                   // and the answer is 0.
                                                   if (room.isEmpty() || !ok || !o.value(QStringLiteral("user_id_list")).isArray())
                                                       return KivoAppDCResult::error(KIVO_APPDC_ERR_BAD_ARGUMENT);
                                                   const QVariantMap meeting = meetingOf(room);
                                                   if (meeting.isEmpty())
                                                       return KivoAppDCResult::error(KIVO_APPDC_ERR_NOT_ALLOWED);
                                                   // The one asking stands at index 0, so that deciding
                                                   // enters them into the copy as well; the loop below
                                                   // starts at 1 to skip them.
                                                   QList<quint32> members{me};
                                                   // An id that cannot be read becomes 0 and keeps its
                                                   // place: it is not entered into the room, but the
                                                   // room is still asked about it.
                                                   for (const QJsonValue &v : o.value(QStringLiteral("user_id_list")).toArray())
                                                       members.append(idOf(v));
                                                   // One copy judges the whole list, so each Kick is
                                                   // decided on the room as the Kicks before it left
                                                   // it. For the list [7, 8], members is {me, 7, 8}; if
                                                   // 7 is allowed and 8 refused, the request answers
                                                   // the refusal, and 7 has been removed from nothing
                                                   // but this copy.
                                                   RiloRoom decider = KivoAppDCRooms::deciding(running, meeting, members);
                                                   // Every one of them, or none.
                                                   for (int i = 1; i < members.size(); ++i) {
                                                       const int error = answerOf(decider.apply(
                                                           me, RiloRoomProtocol::Intent::Kick,
                                                           QJsonObject{{QStringLiteral("user"), RiloRoom::idText(members.at(i))}}));
                                                       if (error != 0)
                                                           return KivoAppDCResult::error(error);
                                                   }
                                                   return KivoAppDCResult::error(0);
                                               });
}

// Serves both directions: assistant true names the user an assistant, false takes the role back,
// and the flag travels to the room as "set". The user name goes along with the request's arguments
// but is not captured by the job, so the decision rests on the id alone.
KivoSeq kivo_appdc_room_set_assistant(const char *roomId, const char *userId, const char *userName, bool assistant)
{
    const QString room = kivoAppDCText(roomId);
    const QString user = kivoAppDCText(userId);
    const QString name = kivoAppDCText(userName);
    // Asked before the request is made, on the caller's thread, for the same reason as in
    // kivo_appdc_room_kickout.
    const std::shared_ptr<RiloRoom> running = KivoAppDCRooms::running(room);
    return KivoAppDCEngine::instance().request(__func__, {room, user, name, assistant}, KivoAppDCReply::RoomSetAssistant,
                                               [room, user, assistant, running] {
                                                   NEED_MEMBER(me)
                                                   if (room.isEmpty() || user.isEmpty())
                                                       return KivoAppDCResult::error(KIVO_APPDC_ERR_BAD_ARGUMENT);
                                                   const QVariantMap meeting = meetingOf(room);
                                                   if (meeting.isEmpty())
                                                       return KivoAppDCResult::error(KIVO_APPDC_ERR_NOT_ALLOWED);
                                                   const quint32 target = idOf(user);
                                                   // Both the one asking and the target are entered, so
                                                   // the room can judge the role of each even if one of
                                                   // them is not in the meeting at the moment.
                                                   RiloRoom decider = KivoAppDCRooms::deciding(running, meeting, {me, target});
                                                   // The Assistant intent changes the local decider,
                                                   // which ends with the job; just the outcome's code
                                                   // leaves it, by way of answerOf.
                                                   return KivoAppDCResult::error(answerOf(decider.apply(
                                                       me, RiloRoomProtocol::Intent::Assistant,
                                                       QJsonObject{{QStringLiteral("user"), RiloRoom::idText(target)},
                                                                   {QStringLiteral("set"), assistant}})));
                                               });
}

// Unlike the two requests above, this one neither looks up the meeting nor refuses an empty or
// unknown room: without a running room the answer is {"assistant_list":[]}. The list is read from
// the copy taken when the request was made, so later changes in the room do not show in it.
KivoSeq kivo_appdc_room_get_assistant_list(const char *roomId)
{
    const QString room = kivoAppDCText(roomId);
    const std::shared_ptr<RiloRoom> running = KivoAppDCRooms::running(room);
    return KivoAppDCEngine::instance().request(__func__, {room}, KivoAppDCReply::RoomAssistantList, [running] {
        // The room's assistants, those who left for now too; none where no room runs.
        QJsonArray list;
        if (running) {
            for (const quint32 id : running->assistants()) {
                // An assistant who is not in the room at the moment has no Member entry, so the
                // name comes from the member's stored row instead; without such a row it is empty.
                const RiloRoom::Member *m = running->member(id);
                const QString name = m ? m->name : KivoAppDCSession::memberRow(id).value(QStringLiteral("name")).toString();
                list.append(QJsonObject{{QStringLiteral("user_id"), RiloRoom::idText(id)}, {QStringLiteral("user_name"), name}});
            }
        }
        return KivoAppDCResult::text(kivoAppDCCompact(QJsonObject{{QStringLiteral("assistant_list"), list}}));
    });
}

// The reply kind given here must be the one the matching request passes, as it ties the callback
// to the answer. The assistant list takes a text callback because its answer is JSON; the other
// two answer with a bare code.
KIVO_APPDC_DEFINE_REG(kivo_appdc_room_reg_kickout_callback, KivoAppDCStatusCallback, KivoAppDCReply::RoomKickout)

KIVO_APPDC_DEFINE_REG(kivo_appdc_room_reg_set_assistant_callback, KivoAppDCStatusCallback, KivoAppDCReply::RoomSetAssistant)

KIVO_APPDC_DEFINE_REG(kivo_appdc_room_reg_get_assistant_list_callback, KivoAppDCTextCallback, KivoAppDCReply::RoomAssistantList)

} // extern "C"
