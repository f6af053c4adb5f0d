// The conference service: library registrations, joining, leaving, ending, locking and
// unlocking a meeting, the status answer, and the replies that announce changed meetings.
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "services/kivoconferencerules.h"
#include "services/kivoconferenceservice.h"
#include "services/kivoconferenceserviceprivate.h"
#include "services/kivocoreservice.h"
#include "tests/services/kivoservicetestsupport.h"
#include "tests/support/kivologcapture.h"

#include <QtTest>

#include <memory>
#include <thread>

using ConferenceService::KivoConferenceModel;

namespace {

// The order counts as much as the names. The list is compared entry by entry with the library's
// journal after a service is built and again after it is deleted, so a missing, repeated or moved
// registration fails the test. A callback added to the service needs its name here at the matching
// position.
const QStringList kRegistrations = {
    "kivo_appdc_conference_reg_create_context_callback",
    "kivo_appdc_conference_reg_free_context_callback",
    "kivo_appdc_conference_reg_add_department_callback",
    "kivo_appdc_conference_reg_reduce_department_callback",
    "kivo_appdc_conference_reg_add_attendee_callback",
    "kivo_appdc_conference_reg_reduce_attendee_callback",
    "kivo_appdc_conference_reg_restore_selection_callback",
    "kivo_appdc_conference_reg_get_selected_members_callback",
    "kivo_appdc_conference_reg_get_attendees_callback",
    "kivo_appdc_conference_reg_create_callback",
    "kivo_appdc_conference_reg_delete_callback",
    "kivo_appdc_conference_reg_update_callback",
    "kivo_appdc_conference_reg_details_callback",
    "kivo_appdc_conference_reg_attend_callback",
    "kivo_appdc_conference_reg_password_callback",
    "kivo_appdc_conference_reg_schedule_query_callback",
    "kivo_appdc_conference_reg_room_history_callback",
    "kivo_appdc_conference_reg_lock_callback",
    "kivo_appdc_conference_reg_unlock_callback",
    "kivo_appdc_conference_reg_end_callback",
    "kivo_appdc_conference_reg_quit_callback",
    "kivo_appdc_conference_reg_query_status_callback",
    "kivo_appdc_conference_reg_room_query_available_callback",
    "kivo_appdc_conference_reg_room_query_schedule_callback",
    "kivo_appdc_conference_reg_schedule_days_callback",
};

// The conference registrations in the journal, each with whether it set or removed a callback.
QList<QPair<QString, bool>> registrations()
{
    // Journal order is kept, because the comparison with kRegistrations depends on it.
    QList<QPair<QString, bool>> result;
    for (const KivoAppDCCall &call : KivoAppDCTesting::journal()) {
        // Calls without this prefix are skipped, so other library traffic cannot disturb the
        // comparison. The first argument tells a set callback (true) from a removed one (false).
        if (call.function.startsWith(QLatin1String("kivo_appdc_conference_reg_")))
            result.append({call.function, call.args.value(0).toBool()});
    }
    return result;
}

// Shared by the scripted record and the expected begin time, in milliseconds since the epoch. The
// value does not fit in 32 bits, hence qint64.
const qint64 kCreateMs = 1765701000000;

// Builds the meeting that a scripted join reply carries. The values go through the library's own
// struct and are then turned into a map, the form in which an answer holds its record.
QVariantMap attendRecord()
{
    // Zeroing the struct matters: flags not set below read as off, and the join test expects
    // exactly that of the host microphone and the waiting setting.
    KivoConferenceAttendInfo info = {};
    // qstrcpy copies without a length limit, so a longer test value must still fit the field it is
    // written to, including its closing zero byte.
    qstrcpy(info.confId, "c-77");
    qstrcpy(info.tokenId, "123456789");
    info.hostId = 9;
    qstrcpy(info.hostName, "Hélène");
    info.createMs = kCreateMs;
    info.hostCameraOn = 1;
    info.attendeeMicOn = 1;
    info.autoRecord = 1;
    return KivoAppDCTesting::attendInfoToMap(info);
}

// Scripts a join reply with the given error and room token. The meeting record is filled in even
// when the error is not 0, so the error test can show that the service itself withholds the
// meeting instead of just receiving none.
KivoAppDCScript attendAnswer(int error, const QByteArray &roomToken)
{
    KivoAppDCAnswer answer;
    answer.error = error;
    answer.record = attendRecord();
    answer.text2 = roomToken;
    return KivoAppDCScript::with(answer);
}

// The numeric values are used as indexes into the kind[] arrays of two tests: Quit is 0, End 1,
// Lock 2 and Unlock 3. Changing the order here means changing both arrays as well.
enum class Control { Quit, End, Lock, Unlock };

} // namespace

// Runs the conference service against a scripted library. A typical test queues a reply with
// scriptNext(), makes the request, calls deliver() to let the reply through and then checks the
// completion, the signals, the log and the library's journal. The script has to be queued before
// the request that uses it. Two tests turn deterministic mode off to see on which thread replies
// arrive.
class TestKivoConferenceService : public QObject
{
    Q_OBJECT

private:
    // Owned by the fixture: init() creates it and cleanup() deletes it. The registration test
    // replaces it midway and sets it to null after each delete, so an early return there cannot
    // lead to a second delete.
    KivoConferenceService *m_service = nullptr;

    // The private object is found as a QObject child of the service. Tests use it to look into the
    // tables of waiting callers and to emit its event signal directly.
    KivoConferenceServicePrivate *priv() const { return m_service->findChild<KivoConferenceServicePrivate *>(); }

    // Lets the table-driven tests call four different methods through one signature. Quitting
    // takes no room, while the other three are sent "room-5", the value that the journal check
    // looks for later.
    bool control(Control which, QObject *caller, std::function<void(int)> completion)
    {
        const QString room = QStringLiteral("room-5");
        switch (which) {
        case Control::Quit:
            return m_service->quitConference(caller, completion);
        case Control::End:
            return m_service->endConference(room, caller, completion);
        case Control::Lock:
            return m_service->lockConference(room, caller, completion);
        case Control::Unlock:
            return m_service->unlockConference(room, caller, completion);
        }
        // Reached when a number outside the enum was cast to Control. It then looks like a refused
        // request.
        return false;
    }

private slots:
    // The app-misc service is set up once for the whole run, unlike the conference service, which
    // is made anew for each test.
    void initTestCase()
    {
        KivoCoreService::instance()->initAppMiscService();
    }

    void cleanupTestCase()
    {
        KivoCoreService::instance()->uninitAppMiscService();
    }

    void init()
    {
        // The library has to be scripted before the service exists, because the constructor
        // already registers callbacks with it.
        startScriptedLibrary();
        m_service = new KivoConferenceService();
        m_service->initialize();
    }

    void cleanup()
    {
        // The service goes first, since its destructor still calls the library to remove its
        // callbacks.
        delete m_service;
        m_service = nullptr;
        finishScriptedLibrary();
    }

    // Compares the complete sequence of registrations on construction and on deletion with
    // kRegistrations.
    void registersEveryReplyInOrderAndRemovesThemInTheSameOrder()
    {
        // The service from init() has also been initialized. Replacing it with one that is just
        // constructed shows that the registrations come from the constructor and not from
        // initialize().
        delete m_service;
        m_service = nullptr;
        // Drops the removals which the delete above has written, so the journal starts empty for
        // the new service.
        KivoAppDCTesting::clearJournal();
        m_service = new KivoConferenceService();

        QList<QPair<QString, bool>> expected;
        for (const QString &name : kRegistrations)
            expected.append({name, true});
        QCOMPARE(registrations(), expected);

        KivoAppDCTesting::clearJournal();
        delete m_service;
        m_service = nullptr;
        // The flags are flipped but the list is not reversed: callbacks are removed first to last,
        // in the order they were set.
        for (auto &entry : expected)
            entry.second = false;
        QCOMPARE(registrations(), expected);
    }

    void joinDeliversTheMeetingAndTheRoomTokenOnce()
    {
        // Created before the request, so that the lines written while sending are captured along
        // with those of the reply.
        KivoLogCapture log;
        KivoAppDCTesting::scriptNext(KivoAppDCReply::ConferenceAttend, attendAnswer(0, "rt"));
        int calls = 0;
        int code = -1;
        KivoConferenceModel model;
        QString token;
        QObject caller;
        QVERIFY(m_service->attendConference(QStringLiteral("123456789"), QStringLiteral("s3cret"), true, &caller,
                                            [&](int e, KivoConferenceModel m, QString t) {
                                                ++calls;
                                                code = e;
                                                model = m;
                                                token = t;
                                            }));
        // Lets the scripted reply through. The completion's results are read after this point.
        deliver();

        QCOMPARE(calls, 1);
        QCOMPARE(code, 0);
        QCOMPARE(token, QStringLiteral("rt"));
        QCOMPARE(model.id, QStringLiteral("c-77"));
        QCOMPARE(model.tokenId, QStringLiteral("123456789"));
        QCOMPARE(model.beginTime, QDateTime::fromMSecsSinceEpoch(kCreateMs));
        QCOMPARE(model.host.id, 9);
        QCOMPARE(model.host.name, QStringLiteral("Hélène"));
        QVERIFY(model.settings.hostCamera);
        // This flag and enableWait below were left at zero in attendRecord(), so they guard
        // against a mix-up with the neighbouring flags that are set.
        QVERIFY(!model.settings.hostMicrophone);
        QVERIFY(model.settings.attendeeMicrophone);
        QVERIFY(model.settings.automaticRecording);
        QVERIFY(!model.settings.enableWait);

        const QList<KivoAppDCCall> sent = KivoAppDCTesting::callsOf(QStringLiteral("kivo_appdc_conference_attend"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().args.value(0).toString(), QStringLiteral("123456789"));
        QCOMPARE(sent.first().args.value(1).toString(), QStringLiteral("s3cret"));
        // The bool argument true reaches the library as the integer 1.
        QCOMPARE(sent.first().args.value(2).toLongLong(), 1);

        // Neither the meeting password nor the room token reaches the log.
        QVERIFY(log.contains(QStringLiteral("token id:123456789, password:***")));
        QVERIFY(log.contains(QStringLiteral("room token:***")));
        QVERIFY(!log.contains(QStringLiteral("s3cret")));
        // The search includes the label because "rt" alone is short enough to turn up inside
        // ordinary words of the log.
        QVERIFY(log.matching(QStringLiteral("room token:rt")).isEmpty());
        // The waiting entry must be gone once its reply has been handled, or the table would grow
        // with each join.
        QVERIFY(priv()->attendTable.isEmpty());
    }

    // Two rows carry a token along with the error and one carries none, which covers both forms of
    // a failed reply.
    void joinErrorPassesCodeEmptyMeetingAndToken_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QByteArray>("roomToken");
        QTest::newRow("not existing") << 20001 << QByteArray("rt");
        QTest::newRow("wrong password") << 20003 << QByteArray("rt");
        QTest::newRow("network, no token") << -101 << QByteArray();
    }

    // On an error the caller still gets its one completion, with the code and the token passed on
    // but with an empty meeting.
    void joinErrorPassesCodeEmptyMeetingAndToken()
    {
        QFETCH(int, error);
        QFETCH(QByteArray, roomToken);
        KivoAppDCTesting::scriptNext(KivoAppDCReply::ConferenceAttend, attendAnswer(error, roomToken));
        int calls = 0;
        // Starts at 0, which is not the error of any row, so a completion that never ran cannot
        // pass as a correct code.
        int code = 0;
        KivoConferenceModel model;
        // The start value tells an empty token that was delivered from a token that was never
        // assigned.
        QString token = QStringLiteral("unset");
        QObject caller;
        QVERIFY(m_service->attendConference(QStringLiteral("123456789"), QString(), false, &caller,
                                            [&](int e, KivoConferenceModel m, QString t) {
                                                ++calls;
                                                code = e;
                                                model = m;
                                                token = t;
                                            }));
        deliver();
        QCOMPARE(calls, 1);
        QCOMPARE(code, error);
        // The scripted record holds "c-77" and a begin time, so empty fields here mean that the
        // service dropped them because of the error.
        QVERIFY(model.id.isEmpty());
        QVERIFY(model.tokenId.isEmpty());
        QVERIFY(model.beginTime.isNull());
        QCOMPARE(token, QString::fromUtf8(roomToken));
        // The service's message has to stay the same as the one from the shared rules for each of
        // these codes.
        QCOMPARE(KivoConferenceService::joinErrorMessage(error), KivoConferenceRules::joinErrorMessage(error));
    }

    void joinAgainstTheLocalBackendAnswersUnknownMeetings()
    {
        // No script: the embedded default answers from the local store.
        int code = 0;
        int calls = 0;
        QObject caller;
        QVERIFY(m_service->attendConference(QStringLiteral("no-such-meeting"), QString(), false, &caller,
                                            [&](int e, KivoConferenceModel, QString) {
                                                ++calls;
                                                code = e;
                                            }));
        deliver();
        QCOMPARE(calls, 1);
        // The exact code is left open. As the variable starts at 0, the check also fails if no
        // answer was stored.
        QVERIFY(code != 0);
    }

    // Joining is marked with -1 because its completion has another signature and cannot go through
    // control().
    void refusedRequestsReturnFalseAndNeverComplete_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("failure");
        QTest::newRow("attend") << -1 << "fail to attend conference";
        QTest::newRow("quit") << int(Control::Quit) << "fail to quit conference";
        QTest::newRow("end") << int(Control::End) << "fail to end conference";
        QTest::newRow("lock") << int(Control::Lock) << "fail to lock conference";
        QTest::newRow("unlock") << int(Control::Unlock) << "fail to unlock conference";
    }

    // A refusal is reported by the return value alone. The caller must not count on a completion
    // afterwards, and no entry may stay behind in either table.
    void refusedRequestsReturnFalseAndNeverComplete()
    {
        QFETCH(int, which);
        QFETCH(QString, failure);
        // Indexed by the value of Control. The condition below keeps the -1 of the attend row from
        // being used as an index.
        const KivoAppDCReply kind[] = {KivoAppDCReply::ConferenceQuit, KivoAppDCReply::ConferenceEnd,
                                       KivoAppDCReply::ConferenceLock, KivoAppDCReply::ConferenceUnlock};
        KivoAppDCTesting::scriptNext(which < 0 ? KivoAppDCReply::ConferenceAttend : kind[which],
                                     KivoAppDCScript::refused());
        KivoLogCapture log;
        int calls = 0;
        QObject caller;
        const bool accepted =
            which < 0 ? m_service->attendConference(QStringLiteral("1"), QString(), false, &caller,
                                                    [&](int, KivoConferenceModel, QString) { ++calls; })
                      : control(Control(which), &caller, [&](int) { ++calls; });
        // Nothing should be waiting at this point. Delivering anyway gives a wrongly kept
        // completion the chance to run and be counted.
        deliver();
        QVERIFY(!accepted);
        QCOMPARE(calls, 0);
        QVERIFY(log.contains(failure));
        QVERIFY(priv()->attendTable.isEmpty());
        QVERIFY(priv()->statusTable.isEmpty());
        if (which < 0) // held-back sign-in errors are dropped even for a refused join
            QVERIFY(log.contains(QStringLiteral("enabled:false")));
    }

    // The column "changes" is the expected number of conferenceChanged signals. Ending with error
    // 0 gives 1, while ending with error 2 gives 0, although the request itself was accepted in
    // both rows.
    void controlRepliesCompleteAndOnlyEndAnnouncesAChange_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("function");
        QTest::addColumn<int>("changes");
        QTest::newRow("quit") << int(Control::Quit) << 0 << "kivo_appdc_conference_quit" << 0;
        QTest::newRow("end") << int(Control::End) << 0 << "kivo_appdc_conference_end" << 1;
        QTest::newRow("end refused by backend") << int(Control::End) << 2 << "kivo_appdc_conference_end" << 0;
        QTest::newRow("lock") << int(Control::Lock) << 0 << "kivo_appdc_conference_lock" << 0;
        QTest::newRow("unlock") << int(Control::Unlock) << 0 << "kivo_appdc_conference_unlock" << 0;
        QTest::newRow("unlock error") << int(Control::Unlock) << 2 << "kivo_appdc_conference_unlock" << 0;
    }

    void controlRepliesCompleteAndOnlyEndAnnouncesAChange()
    {
        QFETCH(int, which);
        QFETCH(int, error);
        QFETCH(QString, function);
        QFETCH(int, changes);
        const KivoAppDCReply kind[] = {KivoAppDCReply::ConferenceQuit, KivoAppDCReply::ConferenceEnd,
                                       KivoAppDCReply::ConferenceLock, KivoAppDCReply::ConferenceUnlock};
        KivoAppDCTesting::scriptNext(kind[which], KivoAppDCScript::error(error));
        QSignalSpy changed(m_service, &KivoConferenceService::conferenceChanged);
        // Collecting the codes in a list checks two things in one comparison: the completion ran
        // once, and it received the scripted error.
        QVector<int> codes;
        QObject caller;
        QVERIFY(control(Control(which), &caller, [&](int e) { codes.append(e); }));
        deliver();
        QCOMPARE(codes, QVector<int>{error});
        QCOMPARE(changed.count(), changes);
        const QList<KivoAppDCCall> sent = KivoAppDCTesting::callsOf(function);
        QCOMPARE(sent.size(), 1);
        // Quitting has no room argument to compare.
        if (Control(which) != Control::Quit)
            QCOMPARE(sent.first().args.value(0).toString(), QStringLiteral("room-5"));
    }

    void changeIsAnnouncedWithoutAskerOnlyForCreateDeleteUpdateEnd_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("changes");
        QTest::newRow("created") << int(KivoAppDCReply::ConferenceCreate) << 0 << 1;
        QTest::newRow("deleted") << int(KivoAppDCReply::ConferenceDelete) << 0 << 1;
        QTest::newRow("changed") << int(KivoAppDCReply::ConferenceUpdate) << 0 << 1;
        QTest::newRow("ended") << int(KivoAppDCReply::ConferenceEnd) << 0 << 1;
        QTest::newRow("created with error") << int(KivoAppDCReply::ConferenceCreate) << 20001 << 0;
        QTest::newRow("ended with error") << int(KivoAppDCReply::ConferenceEnd) << 2 << 0;
        QTest::newRow("locked") << int(KivoAppDCReply::ConferenceLock) << 0 << 0;
        QTest::newRow("unlocked") << int(KivoAppDCReply::ConferenceUnlock) << 0 << 0;
        QTest::newRow("left") << int(KivoAppDCReply::ConferenceQuit) << 0 << 0;
    }

    // Feeds in replies that nobody in this service asked for. The change signal must depend on the
    // kind of reply and its error, not on whether a caller is waiting.
    void changeIsAnnouncedWithoutAskerOnlyForCreateDeleteUpdateEnd()
    {
        QFETCH(int, kind);
        QFETCH(int, error);
        QFETCH(int, changes);
        KivoLogCapture log;
        QSignalSpy changed(m_service, &KivoConferenceService::conferenceChanged);
        KivoAppDCAnswer answer;
        answer.error = error;
        answer.text = "{}";
        // No request was made in this test, so the sequence number 4242 matches no waiting entry.
        KivoAppDCTesting::inject(KivoAppDCReply(kind), answer, 4242);
        deliver();
        QCOMPARE(changed.count(), changes);
        // Expected for each row, including those that announce a change: the missing caller is
        // logged independently of the signal.
        QVERIFY(log.contains(QStringLiteral("CALLBACK IS NOT FOUND!!!")));
    }

    void endForAClosedWindowIsDroppedButStillAnnounced()
    {
        KivoAppDCTesting::scriptNext(KivoAppDCReply::ConferenceEnd, KivoAppDCScript::error(0));
        KivoLogCapture log;
        QSignalSpy changed(m_service, &KivoConferenceService::conferenceChanged);
        int calls = 0;
        // Held by a smart pointer so that the caller can be destroyed between the request and its
        // reply.
        auto window = std::make_unique<QObject>();
        QVERIFY(m_service->endConference(QStringLiteral("room-5"), window.get(), [&](int) { ++calls; }));
        // The caller dies while the request is still open. The service has to notice this when the
        // reply arrives and must not run the completion.
        window.reset();
        deliver();
        QCOMPARE(calls, 0);
        QCOMPARE(changed.count(), 1);
        QVERIFY(log.contains(QStringLiteral("CALLBACK IS NOT VALID!!! caller is nullptr")));
        // The entry is removed although its completion was skipped.
        QVERIFY(priv()->statusTable.isEmpty());
    }

    void threadedReplyRunsOnceOnTheGuiThread()
    {
        // With deterministic mode off, replies come from the library's own thread, so the service
        // has to bring them over to the GUI thread.
        KivoAppDCTesting::setDeterministic(false);
        // The same reply is repeated. The first one uses up the waiting entry, and a later one
        // finds no caller and writes the log line awaited below.
        KivoAppDCTesting::scriptNext(KivoAppDCReply::ConferenceLock, KivoAppDCScript::error(0).duplicated(2));
        KivoLogCapture log;
        int calls = 0;
        bool onGuiThread = false;
        QObject caller;
        QVERIFY(m_service->lockConference(QStringLiteral("room-5"), &caller, [&](int) {
            ++calls;
            onGuiThread = QThread::currentThread() == qApp->thread();
        }));
        // Keeps the event loop running until the repeated reply has been handled. By then the
        // first has run too, so the counter can be compared directly.
        QTRY_VERIFY(log.contains(QStringLiteral("CALLBACK IS NOT FOUND!!!")));
        QCOMPARE(calls, 1);
        QVERIFY(onGuiThread);
    }

    // Unlike the completions, the status signal is emitted on the library's thread, so a receiver
    // using a direct connection runs there as well.
    void statusAnswerIsSignalledFromTheLibraryThread()
    {
        KivoAppDCTesting::setDeterministic(false);
        KivoAppDCAnswer answer;
        // Two different values, so that swapping status and lock status would be noticed.
        answer.value1 = 2;
        answer.value2 = 1;
        KivoAppDCTesting::scriptNext(KivoAppDCReply::ConferenceQueryStatus, KivoAppDCScript::with(answer));
        std::thread::id emitter;
        QList<QPair<int, int>> received;
        // The direct connection is essential. An automatic one would queue the slot to the thread
        // of this object, and the recorded id would be that thread's instead of the emitter's.
        connect(m_service, &KivoConferenceService::conferenceStatusChanged, this,
                [&](int status, int lockStatus) {
                    emitter = std::this_thread::get_id();
                    received.append({status, lockStatus});
                },
                Qt::DirectConnection);
        m_service->queryConferenceStatus(QStringLiteral("room-5"));
        // The lambda writes its results on another thread without a lock, so they may be read only
        // after the library has become idle.
        QVERIFY(KivoAppDCTesting::waitIdle());
        QCOMPARE(received, (QList<QPair<int, int>>{{2, 1}}));
        QVERIFY(emitter == KivoAppDCTesting::libraryThreadId());
        QCOMPARE(KivoAppDCTesting::callsOf(QStringLiteral("kivo_appdc_conference_query_status"))
                     .first()
                     .args.value(0)
                     .toString(),
                 QStringLiteral("room-5"));
    }

    void statusErrorOrRefusalSignalsNothing()
    {
        KivoLogCapture log;
        QSignalSpy status(m_service, &KivoConferenceService::conferenceStatusChanged);
        // Each script is placed right before its request: the first query is accepted and answered
        // with an error, the second is turned down at once.
        KivoAppDCTesting::scriptNext(KivoAppDCReply::ConferenceQueryStatus, KivoAppDCScript::error(20001));
        m_service->queryConferenceStatus(QStringLiteral("room-5"));
        KivoAppDCTesting::scriptNext(KivoAppDCReply::ConferenceQueryStatus, KivoAppDCScript::refused());
        m_service->queryConferenceStatus(QStringLiteral("room-5"));
        deliver();
        QCOMPARE(status.count(), 0);
        QVERIFY(log.contains(QStringLiteral("fail to queryConferenceStatus")));
    }

    void keysOutsideTheTableAreIgnored()
    {
        QSignalSpy changed(m_service, &KivoConferenceService::conferenceChanged);
        KivoLogCapture log;
        // Emits the internal event directly with keys 21 and -1, one on each side of the range in
        // use.
        emit priv()->conferenceEvent(7, 0, 21, QVariant());
        emit priv()->conferenceEvent(7, 0, -1, QVariant());
        // Gives queued handlers the chance to run. Without it the zero count could merely mean
        // that nothing had been processed yet.
        QCoreApplication::processEvents();
        QCOMPARE(changed.count(), 0);
        QVERIFY(log.contains(QStringLiteral("seq:7, code:0, key:21")));
        // This shortened text matches both the "NOT FOUND" and the "NOT VALID" message, so neither
        // may appear.
        QVERIFY(!log.contains(QStringLiteral("CALLBACK IS")));
    }
};

// Because the class with Q_OBJECT is defined in this source file, its generated moc code is
// included right below.
QTEST_MAIN(TestKivoConferenceService)
#include "tst_kivoconferenceservice.moc"
