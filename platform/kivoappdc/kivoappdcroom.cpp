// Participant requests of a running meeting: removal, assistants and the assistant list.
// The local backend keeps the assistants of each room (the meeting's id) in memory.
//
// Rights: the meeting's host and an administrator of the host's company make members assistants
// and take the role back, and remove members; an assistant removes attendees only. Nobody removes
// the host or makes the host an assistant. Others are refused (KIVO_APPDC_ERR_NOT_ALLOWED).
#include "platform/kivoappdc/kivoappdcexport.h"

#include "platform/localbackend/kivolocalbackend.h"

#include <QHash>

#include <algorithm>

#include <QJsonArray>
#include <QMutex>
#include <QMutexLocker>

namespace {

constexpr int kErrAssistantLimit = KIVO_APPDC_ERR_ASSISTANT_LIMIT;
constexpr int kErrNotAllowed = KIVO_APPDC_ERR_NOT_ALLOWED;
constexpr int kMaxAssistants = KIVO_APPDC_MAX_ASSISTANTS;

struct RoomState
{
    QMutex mutex;
    QHash<QString, QList<QPair<QString, QString>>> assistants; // room -> (user id, name)
};

RoomState &roomState()
{
    static RoomState *s = new RoomState;
    return *s;
}

// The host of the room's meeting, 0 when there is no such meeting.
quint32 hostOf(const QString &room)
{
    return KivoLocalBackend::row(QStringLiteral("SELECT host_id FROM meetings WHERE id = ?"), {room})
        .value(QStringLiteral("host_id"))
        .toUInt();
}

// The meeting's host, or an administrator of the host's company.
bool managesMeeting(quint32 member, quint32 host)
{
    if (member == 0 || host == 0)
        return false;
    if (member == host)
        return true;
    const QVariantMap row = KivoAppDCSession::memberRow(member);
    const quint32 company = row.value(QStringLiteral("company_id")).toUInt();
    return row.value(QStringLiteral("is_admin")).toInt() != 0 && company != 0 && company == KivoAppDCSession::companyOf(host);
}

bool isAssistant(const QList<QPair<QString, QString>> &list, const QString &user)
{
    return std::any_of(list.begin(), list.end(), [&](const QPair<QString, QString> &a) { return a.first == user; });
}

} // namespace

extern "C" {

KivoSeq kivo_appdc_room_kickout(const char *roomId, const char *json, const char *reserved)
{
    const QString room = kivoAppDCText(roomId);
    const QString body = kivoAppDCText(json);
    return KivoAppDCEngine::instance().request(__func__, {room, body, kivoAppDCText(reserved)}, KivoAppDCReply::RoomKickout,
                                               [room, body] {
                                                   NEED_MEMBER(me)
                                                   bool ok = false;
                                                   const QJsonObject o = kivoAppDCObject(body.toUtf8().constData(), &ok);
                                                   if (room.isEmpty() || !ok || !o.value(QStringLiteral("user_id_list")).isArray())
                                                       return KivoAppDCResult::error(KIVO_APPDC_ERR_BAD_ARGUMENT);
                                                   const quint32 host = hostOf(room);
                                                   const bool manager = managesMeeting(me, host);
                                                   QMutexLocker lock(&roomState().mutex);
                                                   const auto assistants = roomState().assistants.value(room);
                                                   const bool assistant = host != 0 && isAssistant(assistants, QString::number(me));
                                                   if (!manager && !assistant)
                                                       return KivoAppDCResult::error(kErrNotAllowed);
                                                   // Nobody removes the host; an assistant removes no assistant.
                                                   for (const QJsonValue &v : o.value(QStringLiteral("user_id_list")).toArray()) {
                                                       const QString user = v.toVariant().toString();
                                                       if (user == QString::number(host) || (!manager && isAssistant(assistants, user)))
                                                           return KivoAppDCResult::error(kErrNotAllowed);
                                                   }
                                                   auto &list = roomState().assistants[room];
                                                   for (const QJsonValue &v : o.value(QStringLiteral("user_id_list")).toArray()) {
                                                       const QString user = v.toVariant().toString();
                                                       list.erase(std::remove_if(list.begin(), list.end(),
                                                                                 [&](const QPair<QString, QString> &a) { return a.first == user; }),
                                                                  list.end());
                                                   }
                                                   return KivoAppDCResult::error(0);
                                               });
}

KivoSeq kivo_appdc_room_set_assistant(const char *roomId, const char *userId, const char *userName, bool assistant)
{
    const QString room = kivoAppDCText(roomId);
    const QString user = kivoAppDCText(userId);
    const QString name = kivoAppDCText(userName);
    return KivoAppDCEngine::instance().request(__func__, {room, user, name, assistant}, KivoAppDCReply::RoomSetAssistant,
                                               [room, user, name, assistant] {
                                                   NEED_MEMBER(me)
                                                   if (room.isEmpty() || user.isEmpty())
                                                       return KivoAppDCResult::error(KIVO_APPDC_ERR_BAD_ARGUMENT);
                                                   const quint32 host = hostOf(room);
                                                   if (!managesMeeting(me, host) || user == QString::number(host))
                                                       return KivoAppDCResult::error(kErrNotAllowed);
                                                   QMutexLocker lock(&roomState().mutex);
                                                   auto &list = roomState().assistants[room];
                                                   auto it = std::find_if(list.begin(), list.end(),
                                                                          [&](const QPair<QString, QString> &a) { return a.first == user; });
                                                   if (!assistant) {
                                                       if (it != list.end())
                                                           list.erase(it);
                                                       return KivoAppDCResult::error(0);
                                                   }
                                                   if (it != list.end())
                                                       return KivoAppDCResult::error(0);
                                                   if (list.size() >= kMaxAssistants)
                                                       return KivoAppDCResult::error(kErrAssistantLimit);
                                                   list.append(qMakePair(user, name));
                                                   return KivoAppDCResult::error(0);
                                               });
}

KivoSeq kivo_appdc_room_get_assistant_list(const char *roomId)
{
    const QString room = kivoAppDCText(roomId);
    return KivoAppDCEngine::instance().request(__func__, {room}, KivoAppDCReply::RoomAssistantList, [room] {
        QJsonArray list;
        QMutexLocker lock(&roomState().mutex);
        for (const auto &a : roomState().assistants.value(room))
            list.append(QJsonObject{{QStringLiteral("user_id"), a.first}, {QStringLiteral("user_name"), a.second}});
        return KivoAppDCResult::text(kivoAppDCCompact(QJsonObject{{QStringLiteral("assistant_list"), list}}));
    });
}

KIVO_APPDC_DEFINE_REG(kivo_appdc_room_reg_kickout_callback, KivoAppDCStatusCallback, KivoAppDCReply::RoomKickout)

KIVO_APPDC_DEFINE_REG(kivo_appdc_room_reg_set_assistant_callback, KivoAppDCStatusCallback, KivoAppDCReply::RoomSetAssistant)

KIVO_APPDC_DEFINE_REG(kivo_appdc_room_reg_get_assistant_list_callback, KivoAppDCTextCallback, KivoAppDCReply::RoomAssistantList)

} // extern "C"
