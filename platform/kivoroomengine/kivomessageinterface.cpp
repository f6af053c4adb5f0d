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
    return KivoEngineCalls::start(this, KivoRoomOperations::chatSend(type, category, text),
                                  [guard, text, result](const KivoEngineAnswer &answer) {
        if (!guard)
            return;
        // The room decides (chat allowed, or a manager; a line of 1 to 4000 characters) as it is
        // when the line reaches it, numbers and times it; a room kept elsewhere decides itself.
        QVariantMap kept = answer.scriptedValue ? QVariantMap() : answer.value.toMap();
        const int error = answer.verdict([&] {
            const auto room = guard->m_roomManager ? guard->m_roomManager->currentRoom() : QSharedPointer<KivoRoomModelQt>();
            const KivoRoomCore::Decision decision =
                KivoRoomCore::decide(room.data(), RiloRoomProtocol::Intent::Chat, {{QStringLiteral("text"), text}});
            kept = decision.reply.toVariantMap();
            return decision.error;
        });
        if (error != 0) {
            if (result)
                result(answer.seq, error, false, QString(), QDateTime::currentMSecsSinceEpoch());
            return;
        }
        // The answer tells the sender the line's id and time. The line itself is kept as the
        // room's event brings it (KivoRoomEvents), before this answer or after it.
        const quint64 id = kept.value(QStringLiteral("id")).toULongLong();
        qint64 time = kept.value(QStringLiteral("time")).toLongLong();
        const auto message = guard->stored(id);
        if (message)
            time = message->time();
        if (time == 0)
            time = QDateTime::currentMSecsSinceEpoch();
        // A room that reports ids as big ids answers with the text id instead of the number.
        const QString bigId = answer.scriptedValue ? answer.value.toMap().value(QStringLiteral("big_id")).toString()
                                                   : QString();
        if (message && !bigId.isEmpty())
            message->setBigId(bigId);
        if (result)
            result(answer.seq, 0, !bigId.isEmpty(), bigId.isEmpty() ? QString::number(id) : bigId, time);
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
        // a server, its answer or the seam's (the lines the chat does not hold join it).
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
    const QJsonObject args{{flag ? QStringLiteral("after") : QStringLiteral("before"), double(qMax<qint64>(0, id))},
                           {QStringLiteral("count"), int(qMin<uint>(count, 0x7FFFFFFFu))}};
    const KivoRoomCore::Decision decision = KivoRoomCore::decide(room.data(), RiloRoomProtocol::Intent::ChatHistory, args);
    if (decision.error != 0) {
        KIVO_LOG_WARN("RoomEngine", "[WARN][%s][%s] history refused: %d", decision.error);
        return;
    }
    announcePage(decision.reply.value(QStringLiteral("messages")).toArray());
}

void KivoMessageInterface::announcePage(const QJsonArray &lines)
{
    QVector<QSharedPointer<KivoMessageModelQt>> list;
    for (const QJsonValue &line : lines) {
        const quint64 id = quint64(qMax<qint64>(0, KivoJsonReader::wholeNumber(line.toObject().value(QStringLiteral("id")))));
        QSharedPointer<KivoMessageModelQt> m = stored(id);
        if (!m && id != 0) {
            storeMessage(lineMessage(line.toObject()));
            m = stored(id);
        }
        if (m)
            list.append(m);
    }
    emit receive(true, list);
}

QSharedPointer<KivoMessageModelQt> KivoMessageInterface::lineMessage(const QJsonObject &line)
{
    auto message = KivoMessageBuilder::create(KivoMessageTypeText);
    message->setCategory(KivoMessageCategoryUser);
    message->setId(quint64(qMax<qint64>(0, KivoJsonReader::wholeNumber(line.value(QStringLiteral("id"))))));
    message->setTime(KivoJsonReader::wholeNumber(line.value(QStringLiteral("time"))));
    message->setUserId(line.value(QStringLiteral("from")).toString());
    message->setUserName(line.value(QStringLiteral("name")).toString());
    message->setStatus(eMessageSent);
    message.staticCast<KivoTextMessageModel>()->setText(line.value(QStringLiteral("text")).toString());
    return message;
}

QSharedPointer<KivoMessageModelQt> KivoMessageInterface::stored(quint64 id) const
{
    if (id == 0)
        return {};
    for (auto it = m_messages.crbegin(); it != m_messages.crend(); ++it) {
        if ((*it)->id() == id)
            return *it;
    }
    return {};
}

void KivoMessageInterface::enableBigRoomMessage(bool enable)
{
    KivoEngineCalls::record(KivoRoomOperations::chatEnableBigRoomMessage(enable));
    m_bigRoom = enable;
}

bool KivoMessageInterface::isBigRoomMessageEnabled() const { return m_bigRoom; }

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
