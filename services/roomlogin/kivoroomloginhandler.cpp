/*
 * Drives a room login by passing requests to the room engine and its answers to the login machine.
 * login() posts StartLogin; entering LoggingIn makes onLoginStateChanged() ask the room manager to
 * enter, and onLogin() posts the result back. Every published state change ends in notifyUi(),
 * which turns it into signals for the user interface. After a successful login the machine stops
 * but still reads LoggedIn, so isLoggedIn() holds until a leave, disconnect or removal.
 * m_logouting blocks new logins while a leave is under way.
 */
#include "services/roomlogin/kivoroomloginhandler.h"

#include "platform/kivoappdc/kivoappdc.h"
#include "platform/kivomeetingroom/kivomeetingroom.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivostreammanager.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivomask.h"
#include "services/roomlogin/kivologincommandevent.h"
#include "services/roomlogin/kivologinmachine.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivopreference.h"
#include "services/kivoroomservice.h"

namespace {

const char *const kModule = "RoomLoginHandler";
const char *const kRoomTrafficStrategy = "traffic_control_strategy";
const char *const kRoomNoiseSuppress = "enable_noise_suppress";
constexpr int kDefaultTrafficStrategy = 3;
constexpr int kDefaultNoiseSuppress = 1;
// The error code of a login that fails before the engine takes it on, because the room manager is
// absent or refuses the call.
constexpr int kEngineRefused = -1;

KivoRoomService *roomService()
{
    return KivoCoreService::instance()->roomService();
}

KivoRoomManager *roomManager(KivoRoomService *room)
{
    KivoRoomEngine *engine = room ? room->roomEngine() : nullptr;
    return engine ? engine->roomManager() : nullptr;
}

// The default is returned as well when the misc service or its preference is absent, so callers
// need no check of their own.
QVariant roomConfig(const char *key, const QVariant &defaultValue)
{
    KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService();
    KivoPreference *preference = misc ? misc->preference() : nullptr;
    return preference ? preference->getRoomConfig(QString::fromLatin1(key), defaultValue) : defaultValue;
}

} // namespace

KivoRoomLoginHandler::KivoRoomLoginHandler(QObject *parent)
    : QObject(parent)
{
    // The machine's first run begins on a later turn of the event loop, so both connections are in
    // place before it reports anything.
    m_machine = new KivoLoginMachine(this);
    connect(m_machine, &KivoLoginMachine::sigCurrentStateChanged, this, &KivoRoomLoginHandler::onLoginStateChanged);
    connect(m_machine, &KivoLoginMachine::machineAvailable, this, &KivoRoomLoginHandler::onMachineAvailable);
}

KivoRoomLoginHandler::~KivoRoomLoginHandler()
{
    KIVO_LOG(kModule, "[%s][%s] destruct");
}

void KivoRoomLoginHandler::setLoginParams(const QVariantMap &params)
{
    m_loginParams = params;
}

// The reason matters between a disconnect's transition and the entry of Idle: the state still
// reads 3 while the reason is already 2, and the answer must be false.
bool KivoRoomLoginHandler::isLoggedIn() const
{
    return m_machine->currentState() == KivoLoginMachine::LoggedIn
        && m_machine->currentReason() == KivoLoginMachine::NoReason;
}

void KivoRoomLoginHandler::onMachineAvailable(bool available)
{
    KIVO_LOG(kModule, "[%s][%s] machine available: %s", available ? "true" : "false");
    // Only changes are passed on, so repeated reports of the same availability do not reach
    // canLogin listeners.
    if (available == m_canLogin)
        return;
    m_canLogin = available;
    emit canLogin(available);
    if (available && m_loginWhenAvailable) {
        // Cleared before the post so that a held login is started once and not again at the
        // machine's next run.
        m_loginWhenAvailable = false;
        m_machine->post(KivoLoginCommandEvent::StartLogin, 0);
    }
}

// True means the login is posted, held for the machine or already done, not that the room was
// entered; the outcome comes through loginSucceed or loginFailed. During a leave it is refused
// without a signal, while a machine that is not ready also emits loginFailed(-1).
bool KivoRoomLoginHandler::login(const QString &token)
{
    if (m_logouting) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] logouting now, abort");
        return false;
    }
    if (isLoggedIn()) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] already login, abort");
        return true;
    }
    // A machine whose first run is about to begin refuses commands until it runs; the handler
    // keeps the login and starts it once the machine is available.
    const bool waitForMachine = !m_canLogin && m_machine->isStartingUp();
    if (!m_canLogin && !waitForMachine) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] machine NOT ready, so can NOT login now, abort");
        emit loginFailed(-1);
        return false;
    }
    // An empty token leaves the stored one as it was, and a stored token takes precedence over the
    // login parameters when the room is entered.
    if (!token.isEmpty()) {
        m_token = token;
        KIVO_LOG(kModule, "[%s][%s] login token = %s", kivoMask(m_token).toUtf8().constData());
    }
    if (waitForMachine) {
        m_loginWhenAvailable = true;
        return true;
    }
    // While a login is under way this still answers true, but LoggingIn has no transition for
    // StartLogin, so the second request changes nothing.
    return m_machine->post(KivoLoginCommandEvent::StartLogin, 0);
}

// The second argument is the machine's reason (0 to 3) despite its name; the error code is read
// from the machine in notifyUi().
void KivoRoomLoginHandler::onLoginStateChanged(int state, int lastError)
{
    KivoRoomService *room = roomService();
    if (!room) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] lost room service !!!");
        return;
    }
    const int reason = lastError;
    if (state == KivoLoginMachine::LoggingIn && reason == KivoLoginMachine::NoReason) {
        KivoRoomManager *manager = roomManager(room);
        if (!m_token.isEmpty()) {
            if (!manager || !manager->enterWithToken(m_token, 0, 0)) {
                KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] fatal: enterWithToken failed");
                // The machine is still entering LoggingIn, so this command is only queued. The
                // user interface first gets loginProgress(true), then, once Idle is entered with
                // error -1, loginProgress(false) and loginFailed(-1).
                m_machine->post(KivoLoginCommandEvent::LoginFailed, kEngineRefused);
            }
        } else {
            // A parameter missing from the map becomes an empty string, and a missing role becomes
            // 0.
            const QString roomId = m_loginParams.value(QStringLiteral("room_id")).toString();
            const QString roomTitle = m_loginParams.value(QStringLiteral("room_title")).toString();
            const QString userId = m_loginParams.value(QStringLiteral("user_id")).toString();
            const QString userName = m_loginParams.value(QStringLiteral("user_name")).toString();
            const int role = m_loginParams.value(QStringLiteral("role")).toInt();
            if (!manager || !manager->enter(roomId, roomTitle, userId, userName, role)) {
                KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] fatal: enter failed");
                m_machine->post(KivoLoginCommandEvent::LoginFailed, kEngineRefused);
            }
        }
    } else if (state == KivoLoginMachine::LoggedIn && reason == KivoLoginMachine::NoReason) {
        KIVO_LOG(kModule, "[%s][%s] login succeed");
    } else if (state == KivoLoginMachine::Idle) {
        if (reason == KivoLoginMachine::LoginFailedReason)
            KIVO_LOG(kModule, "[%s][%s] fatal: login failed");
        else if (reason == KivoLoginMachine::DisconnectedReason)
            KIVO_LOG(kModule, "[%s][%s] fatal: disconnect");
        else if (reason == KivoLoginMachine::KickedOutReason)
            KIVO_LOG(kModule, "[%s][%s] fatal: kickout");
    }
    notifyUi();
}

// Reads state, reason and error from the machine, which has set all three before it publishes a
// failed or ended login.
void KivoRoomLoginHandler::notifyUi()
{
    const int state = m_machine->currentState();
    const int reason = m_machine->currentReason();
    const int error = m_machine->lastError();
    KIVO_LOG(kModule, "[%s][%s] room state:%d, room reason:%d, error code:%d", state, reason, error);
    switch (state) {
    case KivoLoginMachine::LoggingIn:
        emit loginProgress(true);
        break;
    case KivoLoginMachine::Idle:
        emit loginProgress(false);
        // Progress ends first, then at most one failure signal follows. After a plain leave the
        // reason is 0 and none is sent here; finishLogout() emits logouted instead.
        if (reason == KivoLoginMachine::LoginFailedReason)
            emit loginFailed(error);
        else if (reason == KivoLoginMachine::DisconnectedReason)
            emit disconnect(error);
        else if (reason == KivoLoginMachine::KickedOutReason)
            emit kickout(error);
        break;
    case KivoLoginMachine::LoggedIn:
        if (reason == KivoLoginMachine::NoReason) {
            emit loginProgress(false);
            emit loginSucceed();
        }
        break;
    default:
        break;
    }
}

void KivoRoomLoginHandler::onLogin(int errorCode, QString roomId, QSharedPointer<KivoUserModelQt> self,
                                   QVariantMap extraInfo)
{
    // Only the values are logged, joined in key order without separators: company_id 7 and
    // company_name "A" give "7A".
    QString extraText;
    for (auto it = extraInfo.constBegin(); it != extraInfo.constEnd(); ++it)
        extraText += it.value().toString();
    KIVO_LOG(kModule, "[%s][%s] error code: %d, room id: %s, extra info: %s", errorCode,
             roomId.toUtf8().constData(), extraText.toUtf8().constData());

    // A failed entry returns before the shared room, user and company data is touched.
    if (errorCode != 0) {
        m_machine->post(KivoLoginCommandEvent::LoginFailed, errorCode);
        return;
    }

    // Without a user object the id and name are stored as empty strings.
    const QString userId = self ? self->id() : QString();
    const QString userName = self ? self->name() : QString();
    kivo_appdc_set_room_id(roomId.toUtf8().constData());
    kivo_appdc_set_user_info(userId.toUtf8().constData(), userName.toUtf8().constData());
    const QString companyKey = QStringLiteral("company_id");
    const QString companyNameKey = QStringLiteral("company_name");
    // An absent company id, or one that does not convert to a number, is stored as 0.
    const uint companyId = extraInfo.contains(companyKey) ? extraInfo.value(companyKey).toUInt() : 0;
    const QString companyName = extraInfo.contains(companyNameKey) ? extraInfo.value(companyNameKey).toString()
                                                                   : QString();
    const uint appId = kivo_base_get_appid();
    kivo_appdc_set_company_info(companyId, companyName.toUtf8().constData(), appId);
    KIVO_LOG(kModule,
             "[%s][%s] sync data to AppDC, roomId: %s, userId: %s, userName: %s, companyId: %u, companyName: %s, "
             "appId: %u",
             roomId.toLocal8Bit().constData(), userId.toLocal8Bit().constData(), userName.toLocal8Bit().constData(),
             companyId, companyName.toLocal8Bit().constData(), appId);
    kivo_appdc_set_ct1(kivo_base_get_ct1());
    kivo_appdc_set_ct2(kivo_base_get_ct2());
    applyRoomStreamSettings();

    // Posted last, so that listeners of loginSucceed find the room data stored and the stream
    // settings already applied.
    m_machine->post(KivoLoginCommandEvent::LoginSucceeded, 0);
}

// Does nothing without a stream manager. When no preference is available the defaults apply:
// traffic strategy 3 and noise suppression on.
void KivoRoomLoginHandler::applyRoomStreamSettings()
{
    KivoRoomService *room = roomService();
    KivoRoomEngine *engine = room ? room->roomEngine() : nullptr;
    KivoStreamManager *streams = engine ? engine->streamManager() : nullptr;
    if (!streams)
        return;
    streams->enableTrafficStrategy(roomConfig(kRoomTrafficStrategy, kDefaultTrafficStrategy).toInt());
    streams->enableNoiseSuppress(roomConfig(kRoomNoiseSuppress, kDefaultNoiseSuppress).toBool());
}

// Works only from a completed login; one still under way is not cancelled here.
void KivoRoomLoginHandler::logout()
{
    KivoRoomService *room = roomService();
    if (!isLoggedIn() || !room) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] not login now, no necessary for logout");
        return;
    }
    KIVO_LOG(kModule, "[%s][%s] try logout, invoke sdk leave, logouting = true");
    // Listeners are told before the engine is asked to leave, so they can still act while the
    // login counts as active.
    emit willLogout();
    m_logouting = true;
    KivoRoomManager *manager = roomManager(room);
    // The room's controllers are already unloaded: a refused leave still ends the meeting here.
    if (!manager || !manager->leave(QString(), false))
        finishLogout();
}

// The engine's answer ends the meeting here whatever its error code, just as a refused leave does
// in logout().
void KivoRoomLoginHandler::onLogout(int errorCode, QString roomId)
{
    Q_UNUSED(errorCode);
    Q_UNUSED(roomId);
    finishLogout();
}

void KivoRoomLoginHandler::finishLogout()
{
    m_logouting = false;
    // On a machine stopped by a settled login, post() sets Idle before it returns, so isLoggedIn()
    // is already false when logouted goes out.
    m_machine->post(KivoLoginCommandEvent::LoggedOut, 0);
    emit logouted();
}

void KivoRoomLoginHandler::onDisconnect(int errorCode, bool temporaryBroken)
{
    // A temporary break leaves the machine alone, so the login stays valid and onReconnect() can
    // report the recovery.
    if (temporaryBroken) {
        if (isLoggedIn())
            emit networkBroken(errorCode);
        return;
    }
    // With a settled login and error 5, the machine restarts in LoggedIn, moves to Idle with
    // reason 2, and notifyUi() emits disconnect(5).
    m_machine->post(KivoLoginCommandEvent::Disconnected, errorCode);
}

void KivoRoomLoginHandler::onReconnect(int errorCode)
{
    if (isLoggedIn())
        emit reconnect(errorCode);
}

// A custom reason that is a whole number other than -1 replaces the engine's reason: "12" gives
// 12, while "-1" or "bye" keeps the original.
void KivoRoomLoginHandler::onKickout(int reason, QString customReason)
{
    if (!customReason.isEmpty()) {
        bool ok = false;
        const int custom = customReason.toInt(&ok);
        if (ok && custom != -1)
            reason = custom;
    }
    m_machine->post(KivoLoginCommandEvent::KickedOut, reason);
}

// Only passes the notice on; the login state changes when a leave, disconnect or removal follows.
void KivoRoomLoginHandler::onConferenceEndding(QString roomId, QString info)
{
    Q_UNUSED(roomId);
    emit conferenceEndding(info);
}
