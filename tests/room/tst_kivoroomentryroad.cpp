// The road into a meeting and out again, on the program's own application object and the
// embedded local backend: sign in, schedule a meeting, join it through the conference service,
// enter the local room with the room token, follow what the room reports, and leave, by the
// user's own leave, by a removal, and by quitting the program in the meeting.
#include "program/kivodovanentry.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/testing/kivoroomenginetesting.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/localbackend/kivolocalroomtoken.h"
#include "services/roomlogin/kivoroomloginhandler.h"
#include "services/kivoaccountservice.h"
#include "services/kivoappmiscservice.h"
#include "services/kivoconferenceservice.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivoteststart.h"

#include <QDir>
#include <QtTest>

using namespace ConferenceService;

namespace {

const char *const kDemoPassword = "road-pass-1";

KivoCoreService *core()
{
    return KivoCoreService::instance();
}

KivoRoomManager *roomManager()
{
    return core()->roomService()->roomEngine()->roomManager();
}

} // namespace

class TestKivoRoomEntryRoad : public QObject
{
    Q_OBJECT

private:
    QString m_meetingId;
    KivoLogCapture m_log;

    // Joins the scheduled meeting through the conference service; the room token, or empty.
    QString joinMeeting()
    {
        QObject caller;
        int error = -100;
        QString token;
        const bool sent = core()->conferenceService()->attendConference(
            m_meetingId, QString(), true, &caller, [&](int code, KivoConferenceModel, QString roomToken) {
                error = code;
                token = roomToken;
            });
        if (!sent || !QTest::qWaitFor([&error]() { return error != -100; }, 5000))
            return QString();
        return error == 0 ? token : QString();
    }

    // A room service for the meeting whose login machine is ready; then the handler logs in
    // with the token and the entry settles.
    bool enterRoom(const QString &token)
    {
        core()->initRoomService();
        KivoRoomLoginHandler *handler = core()->roomService()->loginHandler();
        QSignalSpy canLogin(handler, &KivoRoomLoginHandler::canLogin);
        if (!canLogin.wait(30000) || canLogin.first().first() != true)
            return false;
        QSignalSpy progress(handler, &KivoRoomLoginHandler::loginProgress);
        QSignalSpy succeeded(handler, &KivoRoomLoginHandler::loginSucceed);
        if (!handler->login(token) || !progress.wait(30000) || progress.first().first() != true)
            return false;
        return succeeded.wait(30000) && handler->isLoggedIn();
    }

private slots:
    void initTestCase()
    {
        KivoRoomEngineTesting::instance();
        entry()->initialize(true);
        QTRY_VERIFY_WITH_TIMEOUT(m_log.contains("[AppEntry][KivoDovanEntry::onAppDCInitFinished] error code:0"), 10000);
        QVERIFY(core()->accountService() && core()->conferenceService());

        QVERIFY(KivoTestStart::signInAndSchedule(kDemoPassword, QStringLiteral("Road review"), 600, 45, &m_meetingId));
    }

    void joinEnterFollowAndLeave()
    {
        const QString token = joinMeeting();
        QVERIFY(!token.isEmpty());
        KivoLocalRoomToken decoded;
        QVERIFY(decoded.decode(token.toUtf8()));
        QCOMPARE(decoded.meetingId, m_meetingId);

        m_log.clear();
        QVERIFY(enterRoom(token));
        KivoRoomLoginHandler *handler = core()->roomService()->loginHandler();
        const QSharedPointer<KivoRoomModelQt> room = roomManager()->currentRoom();
        QVERIFY(room);
        QCOMPARE(room->id(), m_meetingId);
        QCOMPARE(room->title(), QStringLiteral("Road review"));
        // The signed-in account entered as the host; its company went to the data-collection library.
        QCOMPARE(roomManager()->currentUser()->role(), int(KivoUserRoleHost));
        QCOMPARE(m_log.matching("sync data to AppDC, roomId: " + m_meetingId).size(), 1);
        QVERIFY(m_log.contains("companyName: Rilo Demo Company"));
        QVERIFY(!m_log.contains("companyId: 0,"));
        QVERIFY(!m_log.contains(token));

        // What the room reports while the meeting runs.
        KivoRoomEngineTesting *face = KivoRoomEngineTesting::active();
        QSignalSpy broken(handler, &KivoRoomLoginHandler::networkBroken);
        QSignalSpy reconnect(handler, &KivoRoomLoginHandler::reconnect);
        QSignalSpy ending(handler, &KivoRoomLoginHandler::conferenceEndding);
        face->injectDisconnect(7, true);
        face->injectReconnect(0);
        face->injectConferenceEnd(QStringLiteral("host ended"));
        QCOMPARE(broken.count(), 1);
        QCOMPARE(reconnect.count(), 1);
        QCOMPARE(ending.count(), 1);
        QCOMPARE(ending.first(), QVariantList{"host ended"});
        QVERIFY(handler->isLoggedIn());

        // The user leaves.
        QSignalSpy willLogout(handler, &KivoRoomLoginHandler::willLogout);
        QSignalSpy logouted(handler, &KivoRoomLoginHandler::logouted);
        handler->logout();
        QCOMPARE(willLogout.count(), 1);
        QVERIFY(logouted.wait(30000));
        QVERIFY(!handler->isLoggedIn());
        QVERIFY(!roomManager()->currentRoom());

        // The meeting's objects go as after the meeting window closed.
        core()->uninitRoomService();
        QVERIFY(!core()->roomService());
        QVERIFY(!m_log.contains("[ERROR][RoomLoginHandler]"));
    }

    void joinAgainAndGetRemoved()
    {
        const QString token = joinMeeting();
        QVERIFY(!token.isEmpty());
        QVERIFY(enterRoom(token));
        KivoRoomLoginHandler *handler = core()->roomService()->loginHandler();
        QSignalSpy kickout(handler, &KivoRoomLoginHandler::kickout);
        KivoRoomEngineTesting::active()->injectKickout(5, QStringLiteral("10012"));
        QVERIFY(kickout.wait(30000));
        QCOMPARE(kickout.first(), QVariantList{10012});
        QVERIFY(!handler->isLoggedIn());
        core()->uninitRoomService();
        QVERIFY(!core()->roomService());
    }

    void quitInAMeeting()
    {
        const QString token = joinMeeting();
        QVERIFY(!token.isEmpty());
        QVERIFY(enterRoom(token));
        KivoRoomLoginHandler *handler = core()->roomService()->loginHandler();
        QSignalSpy willLogout(handler, &KivoRoomLoginHandler::willLogout);
        m_log.clear();

        // As at the end of the program: aboutToQuit runs the shut-down, which leaves the room.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        qApp->exec();
        QCOMPARE(willLogout.count(), 1);
        const QStringList lines = m_log.lines();
        const int shutDown = KivoLogCapture::indexOf(lines, "[AppEntry][KivoDovanEntry::uninitialize] entry");
        const int leave = KivoLogCapture::indexOf(
            lines, "[RoomLoginHandler][KivoRoomLoginHandler::logout] try logout, invoke sdk leave", shutDown);
        const int roomGone = KivoLogCapture::indexOf(
            lines, "[CoreService][KivoCoreService::uninitRoomService] room service uninit function finish", leave);
        QVERIFY(shutDown >= 0);
        QVERIFY(leave > shutDown);
        QVERIFY(roomGone > leave);
        QVERIFY(!core()->roomService());
        QVERIFY(!core()->appMiscService());
    }

private:
    static KivoDovanEntry *entry() { return static_cast<KivoDovanEntry *>(QCoreApplication::instance()); }
};

int main(int argc, char *argv[])
{
    TestKivoRoomEntryRoad test;
    return KivoTestStart::execOnProgram(&test, QStringLiteral("{rilo-test-room-road}"), kDemoPassword, argc, argv,
                                        QByteArray(), [] { KivoRoomEngineTesting::destroy(); });
}

#include "tst_kivoroomentryroad.moc"
