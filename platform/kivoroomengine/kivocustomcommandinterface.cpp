/*
 * Carries custom commands between members: send() passes one to the engine and reports the outcome
 * through the reply, while deliver() raises receive() for one that came in. The content is passed
 * on as it is, without being parsed here.
 */
#include "platform/kivoroomengine/kivocustomcommandinterface.h"

#include "platform/kivoroomengine/kivoenginecalls.h"
#include "platform/kivoroomengine/kivoroomcore.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/oscompat/kivolog.h"

#include <QJsonArray>
#include <QStringList>

KivoCustomCommandInterface::KivoCustomCommandInterface(QObject *parent)
    : QObject(parent)
{
}

KivoCustomCommandInterface::~KivoCustomCommandInterface() = default;

void KivoCustomCommandInterface::setRoomManager(KivoRoomManager *manager) { m_roomManager = manager; }

uint KivoCustomCommandInterface::send(const QList<TargetUser> &addressees, const QString &content, Reply reply)
{
    // Gathered before the check below, because a command that is not sent is recorded with its
    // addressees too.
    QStringList ids;
    for (const TargetUser &t : addressees)
        ids << t.userId;
    // On this path the reply is never called; the returned 0 is all the caller learns.
    if (!m_roomManager || !m_roomManager->currentRoom() || addressees.isEmpty()) {
        KivoEngineCalls::record(KivoRoomOperations::commandSend(ids, content));
        return 0;
    }
    QPointer<KivoCustomCommandInterface> guard(this);
    return KivoEngineCalls::start(this, KivoRoomOperations::commandSend(ids, content),
                                  [guard, ids, content, reply](const KivoEngineAnswer &answer) {
        if (!guard)
            return;
        // The room core decides: addressees that left the room (or wait in the waiting room)
        // cannot be reached.
        const auto room = guard->m_roomManager ? guard->m_roomManager->currentRoom() : QSharedPointer<KivoRoomModelQt>();
        // The room is the one current when the answer arrives, not the one at sending, and is null
        // if the member has left since.
        const int error = answer.verdict([&] {
            return KivoRoomCore::decide(room.data(), RiloRoomProtocol::Intent::Command,
                                        {{QStringLiteral("to"), QJsonArray::fromStringList(ids)},
                                         {QStringLiteral("content"), content}})
                .error;
        });
        if (reply)
            reply(answer.seq, error);
    });
}

void KivoCustomCommandInterface::deliver(const QString &fromUserId, const QString &fromUserName, const QString &content)
{
    // Nothing here compares addressees with the local member, so the caller must pass only
    // commands meant for it.
    emit receive(fromUserId, fromUserName, content);
}
