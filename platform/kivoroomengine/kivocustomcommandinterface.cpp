#include "platform/kivoroomengine/kivocustomcommandinterface.h"

#include "platform/kivoroomengine/kivoenginecalls.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/oscompat/kivolog.h"

#include <QStringList>

KivoCustomCommandInterface::KivoCustomCommandInterface(QObject *parent)
    : QObject(parent)
{
}

KivoCustomCommandInterface::~KivoCustomCommandInterface() = default;

void KivoCustomCommandInterface::setRoomManager(KivoRoomManager *manager) { m_roomManager = manager; }

uint KivoCustomCommandInterface::send(const QList<TargetUser> &addressees, const QString &content, Reply reply)
{
    QStringList ids;
    for (const TargetUser &t : addressees)
        ids << t.userId;
    if (!m_roomManager || !m_roomManager->currentRoom() || addressees.isEmpty()) {
        KivoEngineCalls::record(KivoRoomOperations::CommandSend, {ids, content});
        return 0;
    }
    QPointer<KivoCustomCommandInterface> guard(this);
    return KivoEngineCalls::start(this, KivoRoomOperations::CommandSend, {ids, content},
                                  [guard, ids, reply](const KivoEngineAnswer &answer) {
        if (!guard)
            return;
        int error = answer.error;
        const auto room = guard->m_roomManager ? guard->m_roomManager->currentRoom() : QSharedPointer<KivoRoomModelQt>();
        if (error == 0 && !room)
            error = kKivoErrorNotInRoom;
        // Addressees that left the room cannot be reached.
        if (error == 0) {
            for (const QString &id : ids) {
                if (!room->queryMember(id)) {
                    error = kKivoErrorNotFound;
                    break;
                }
            }
        }
        if (reply)
            reply(answer.seq, error);
    });
}

void KivoCustomCommandInterface::deliver(const QString &fromUserId, const QString &fromUserName, const QString &content)
{
    emit receive(fromUserId, fromUserName, content);
}
