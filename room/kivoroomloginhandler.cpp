/*
 * Turns the room's enter, leave, connection and kick-out results into one login state and into
 * signals for the room's controllers. The slots are the input, and those that change the state do
 * so before they emit, so a receiver that asks isLoggedIn() sees the new answer. logout() merely
 * starts the leaving; the state stays logged in until one of the slots reports the end.
 */
#include "room/kivoroomloginhandler.h"

#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/oscompat/kivolog.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"

namespace {
const char *const kModule = "RoomLoginHandler";
}

KivoRoomLoginHandler::KivoRoomLoginHandler(QObject *parent)
    : QObject(parent)
{
}

KivoRoomLoginHandler::~KivoRoomLoginHandler()
{
    KIVO_LOG(kModule, "[%s][%s] destruct");
}

bool KivoRoomLoginHandler::isLoggedIn() const
{
    return m_state == LoggedIn && m_reason == 0;
}

void KivoRoomLoginHandler::logout()
{
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    if (!isLoggedIn() || !room) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] not login now, no necessary for logout");
        return;
    }
    KIVO_LOG(kModule, "[%s][%s] try logout, invoke sdk leave, logouting = true");
    emit willLogout();
    // Raised before leave() is called, so an onLogout that arrives during the call can lower it
    // again. When there is no engine or the leave is refused, it is lowered here instead.
    m_logouting = true;
    KivoRoomEngine *engine = room->roomEngine();
    if (!engine || !engine->roomManager() || !engine->roomManager()->leave(QString(), false))
        m_logouting = false;
}

void KivoRoomLoginHandler::onLogin(int errorCode, QString roomId, QSharedPointer<KivoUserModelQt> self,
                                   QVariantMap extraInfo)
{
    Q_UNUSED(roomId);
    Q_UNUSED(self);
    Q_UNUSED(extraInfo);
    if (errorCode != 0) {
        m_state = LoggedOut;
        emit loginFailed(errorCode);
        return;
    }
    m_state = LoggedIn;
    m_reason = 0;
    emit loginSucceed();
}

void KivoRoomLoginHandler::onLogout(int errorCode, QString roomId)
{
    Q_UNUSED(errorCode);
    Q_UNUSED(roomId);
    m_state = LoggedOut;
    m_logouting = false;
}

void KivoRoomLoginHandler::onDisconnect(int errorCode, bool temporaryBroken)
{
    // A temporary break keeps the logged-in state, so logout() still works while the connection is
    // away; a final break ends the login.
    if (temporaryBroken) {
        emit networkBroken(errorCode);
        return;
    }
    m_state = LoggedOut;
    emit disconnect(errorCode);
}

void KivoRoomLoginHandler::onReconnect(int errorCode)
{
    emit reconnect(errorCode);
}

void KivoRoomLoginHandler::onKickout(int reason, QString customReason)
{
    Q_UNUSED(customReason);
    m_state = LoggedOut;
    emit kickout(reason);
}

void KivoRoomLoginHandler::onConferenceEndding(QString roomId, QString info)
{
    Q_UNUSED(roomId);
    m_state = LoggedOut;
    emit conferenceEndding(info);
}
