// Participant requests of a running meeting: removal, assistants and the assistant list.
// The local backend keeps the assistants of each room in memory.
#include "platform/kivoappdc/kivoappdcexport.h"

#include <QHash>

#include <algorithm>

#include <QJsonArray>
#include <QMutex>
#include <QMutexLocker>

namespace {

constexpr int kErrAssistantLimit = KIVO_APPDC_ERR_ASSISTANT_LIMIT;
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

} // namespace

extern "C" {

KivoSeq kivo_appdc_room_kickout(const char *roomId, const char *json, const char *reserved)
{
    const QString room = kivoAppDCText(roomId);
    const QString body = kivoAppDCText(json);
    return KivoAppDCEngine::instance().request(__func__, {room, body, kivoAppDCText(reserved)}, KivoAppDCReply::RoomKickout,
                                               [room, body] {
                                                   bool ok = false;
                                                   const QJsonObject o = kivoAppDCObject(body.toUtf8().constData(), &ok);
                                                   if (room.isEmpty() || !ok || !o.value(QStringLiteral("user_id_list")).isArray())
                                                       return KivoAppDCResult::error(KIVO_APPDC_ERR_BAD_ARGUMENT);
                                                   QMutexLocker lock(&roomState().mutex);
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
                                                   if (room.isEmpty() || user.isEmpty())
                                                       return KivoAppDCResult::error(KIVO_APPDC_ERR_BAD_ARGUMENT);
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
