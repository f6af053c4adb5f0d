#include "platform/kivoroomengine/kivomessageinterface.h"

#include "platform/kivoroomengine/kivoenginecalls.h"
#include "platform/kivoroomengine/kivomessagebuilder.h"
#include "platform/kivoroomengine/kivoroomcore.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivotextmessagemodel.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/oscompat/kivojsonreader.h"
#include "platform/oscompat/kivolog.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

KivoMessageInterface::KivoMessageInterface(QObject *parent)
    : QObject(parent)
{
}

KivoMessageInterface::~KivoMessageInterface() = default;

void KivoMessageInterface::setRoomManager(KivoRoomManager *manager) { m_roomManager = manager; }

uint KivoMessageInterface::send(int type, int category, const QString &text, SendResult result)
{
    const UserModel self = m_roomManager ? m_roomManager->currentUser() : UserModel();
    const auto room = m_roomManager ? m_roomManager->currentRoom() : QSharedPointer<KivoRoomModelQt>();
    if (!self || !room) {
        KivoEngineCalls::record(KivoRoomOperations::chatSend(type, category, text));
        KIVO_LOG_WARN("RoomEngine", "[WARN][%s][%s] not in a room, message not sent");
        return 0xFFFFFFFFu;
    }
    QPointer<KivoMessageInterface> guard(this);
    const QString userId = self->id();
    const QString userName = self->name();
    return KivoEngineCalls::start(this, KivoRoomOperations::chatSend(type, category, text),
                                  [guard, userId, userName, text, result](const KivoEngineAnswer &answer) {
        if (!guard)
            return;
        // The room decides (chat allowed, or a manager; a line of 1 to 4000 characters) as it is
        // when the line reaches it; a room kept elsewhere decides itself.
        const int error = answer.verdict([&] {
            const auto room = guard->m_roomManager ? guard->m_roomManager->currentRoom() : QSharedPointer<KivoRoomModelQt>();
            return KivoRoomCore::decide(room.data(), RiloRoomProtocol::Intent::Chat, {{QStringLiteral("text"), text}}).error;
        });
        if (error != 0) {
            if (result)
                result(answer.seq, error, false, QString(), QDateTime::currentMSecsSinceEpoch());
            return;
        }
        // A room kept elsewhere numbers and times the message itself.
        const QVariantMap kept = answer.scriptedValue ? QVariantMap() : answer.value.toMap();
        const auto message = guard->store(userId, userName, text, kept.value(QStringLiteral("id")).toULongLong(),
                                          kept.value(QStringLiteral("time")).toLongLong());
        message->setStatus(eMessageSent);
        // A room that reports ids as big ids answers with the text id instead of the number.
        const QString bigId = answer.scriptedValue ? answer.value.toMap().value(QStringLiteral("big_id")).toString()
                                                   : QString();
        if (!bigId.isEmpty())
            message->setBigId(bigId);
        if (result)
            result(answer.seq, 0, !bigId.isEmpty(), bigId.isEmpty() ? QString::number(message->id()) : bigId,
                   message->time());
    });
}

void KivoMessageInterface::getHistory(qint64 id, uint count, bool flag)
{
    QPointer<KivoMessageInterface> guard(this);
    KivoEngineCalls::start(this, KivoRoomOperations::chatGetHistory(id, count, flag),
                           [guard, id, count, flag](const KivoEngineAnswer &answer) {
        if (!guard || answer.error != 0)
            return;
        // The room decides the page: the engine's own room core here; where the room lives at
        // a server, its answer (whose lines joined the stored messages) or the seam's.
        if (!answer.roomService && !answer.scriptedValue) {
            guard->answerHistory(id, count, flag);
            return;
        }
        guard->announcePage(QJsonArray::fromVariantList(answer.value.toMap().value(QStringLiteral("messages")).toList()));
    });
}

void KivoMessageInterface::answerHistory(qint64 id, uint count, bool flag)
{
    const auto room = m_roomManager ? m_roomManager->currentRoom() : QSharedPointer<KivoRoomModelQt>();
    QJsonArray chat;
    for (const auto &m : qAsConst(m_messages)) {
        chat.append(QJsonObject{{QStringLiteral("id"), double(m->id())},
                                {QStringLiteral("from"), m->userId()},
                                {QStringLiteral("name"), m->userName()},
                                {QStringLiteral("time"), double(m->time())}});
    }
    const QJsonObject args{{flag ? QStringLiteral("after") : QStringLiteral("before"), double(qMax<qint64>(0, id))},
                           {QStringLiteral("count"), int(qMin<uint>(count, 0x7FFFFFFFu))}};
    const KivoRoomCore::Decision decision = KivoRoomCore::decide(room.data(), RiloRoomProtocol::Intent::ChatHistory, args, chat);
    if (decision.error != 0) {
        KIVO_LOG_WARN("RoomEngine", "[WARN][%s][%s] history refused: %d", decision.error);
        return;
    }
    announcePage(decision.reply.value(QStringLiteral("messages")).toArray());
}

void KivoMessageInterface::announcePage(const QJsonArray &lines)
{
    QHash<quint64, QSharedPointer<KivoMessageModelQt>> byId;
    for (const auto &m : qAsConst(m_messages))
        byId.insert(m->id(), m);
    QVector<QSharedPointer<KivoMessageModelQt>> list;
    for (const QJsonValue &line : lines) {
        const auto m = byId.value(quint64(qMax<qint64>(0, KivoJsonReader::wholeNumber(line.toObject().value(QStringLiteral("id"))))));
        if (m)
            list.append(m);
    }
    emit receive(true, list);
}

void KivoMessageInterface::enableBigRoomMessage(bool enable)
{
    KivoEngineCalls::record(KivoRoomOperations::chatEnableBigRoomMessage(enable));
    m_bigRoom = enable;
}

bool KivoMessageInterface::isBigRoomMessageEnabled() const { return m_bigRoom; }

QSharedPointer<KivoMessageModelQt> KivoMessageInterface::store(const QString &userId, const QString &userName,
                                                               const QString &text, quint64 id, qint64 timeMs)
{
    auto message = KivoMessageBuilder::create(KivoMessageTypeText);
    message->setCategory(KivoMessageCategoryUser);
    message->setUserId(userId);
    message->setUserName(userName);
    message->setStatus(eMessageSent);
    message.staticCast<KivoTextMessageModel>()->setText(text);
    message->setId(id);
    message->setTime(timeMs);
    keep(message);
    return message;
}

void KivoMessageInterface::keep(const QSharedPointer<KivoMessageModelQt> &message)
{
    if (message->id() == 0)
        message->setId(m_nextId++);
    else
        m_nextId = qMax(m_nextId, message->id() + 1);
    if (message->time() == 0)
        message->setTime(QDateTime::currentMSecsSinceEpoch());
    m_messages.append(message);
}

void KivoMessageInterface::deliverMessage(const QSharedPointer<KivoMessageModelQt> &message)
{
    if (!message)
        return;
    keep(message);
    emit receive(false, {message});
}

void KivoMessageInterface::storeMessage(const QSharedPointer<KivoMessageModelQt> &message)
{
    if (!message)
        return;
    if (message->id() == 0) {
        keep(message);
        return;
    }
    int at = m_messages.size();
    while (at > 0 && m_messages.at(at - 1)->id() >= message->id()) {
        if (m_messages.at(at - 1)->id() == message->id())
            return;
        --at;
    }
    if (at == m_messages.size()) {
        keep(message);
        return;
    }
    if (message->time() == 0)
        message->setTime(QDateTime::currentMSecsSinceEpoch());
    m_messages.insert(at, message);
}

void KivoMessageInterface::storeEarlier(const QString &userId, const QString &userName, const QStringList &texts)
{
    for (const QString &text : texts)
        store(userId, userName, text);
}

QSharedPointer<KivoMessageModelQt> KivoMessageInterface::deliver(const QString &userId, const QString &userName,
                                                                 const QString &text)
{
    const auto message = store(userId, userName, text);
    emit receive(false, {message});
    return message;
}

void KivoMessageInterface::announceMoreMessages(qulonglong minId, qulonglong maxId)
{
    emit moreMessages(minId, maxId);
}

void KivoMessageInterface::clear()
{
    m_messages.clear();
    m_nextId = 1;
}

QVector<QSharedPointer<KivoMessageModelQt>> KivoMessageInterface::storedMessages() const { return m_messages; }
