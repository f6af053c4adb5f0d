// Recording from the meeting window against a stand-in recorder: the record tool starts a
// recording of the window or the screen, both meeting windows show their indicator and record
// tool state, the stop and leave questions while recording, the finish tips and texts, the
// recorded file shown in the file manager,
// the disk pre-check and the two analytics events.
#include "app/kivouitexts.h"
#include "platform/analytics/testing/sensorsanalyticstesting.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/testing/kivoroomenginetesting.h"
#include "platform/kivoutils/kivotitlebar.h"
#include "platform/kivoutils/kivotoolbar.h"
#include "platform/kivoutils/kivotoolelementlist.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "platform/kivoutils/kivowindow.h"
#include "platform/oscompat/testing/kivooscompattesting.h"
#include "room/kivoroomcontrollermanager.h"
#include "room/kivoroomcontrollerprivate.h"
#include "roomwindow/kivorecordcontroller.h"
#include "roomwindow/kivorecordview.h"
#include "roomwindow/kivoroomwindow.h"
#include "roomwindow/kivoroomwindowcontroller.h"
#include "services/kivoanalytics.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "settings/kivosettingsmodel.h"
#include "settings/kivosettingsmodelprivate.h"
#include "tests/support/kivotestroom.h"
#include "tests/support/kivoteststart.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Upper limit for one wait, 60 seconds. The waits return as soon as their condition holds, so the
// full time is spent only when a test fails.
constexpr int kWaitMs = 60000;

KivoRoomControllerManager *controllers()
{
    return KivoCoreService::instance()->roomService()->roomControllerManager();
}

// Passes false, where finishTexts() passes true to get a controller without starting a recording.
// The result may be null: cleanup() skips its work then, and the tests check it after the first
// use of the record tool.
KivoRecordController *recorder()
{
    return controllers()->controller<KivoRecordController>(false);
}

// Finds the indicator by its object name below the title bar. Gives null when the main view is not
// a KivoWindow, has no title bar or has no such child, so the caller has to check before use.
KivoRecordView *indicator(KivoRoomWindowController *window)
{
    auto *view = qobject_cast<KivoWindow *>(window->mainView(false));
    return view && view->titleBar() ? view->titleBar()->findChild<KivoRecordView *>("record_view") : nullptr;
}

// Looks the action up under "record", the name initTestCase() writes into the tool configuration.
// The window must have been through makeWindow(), because the room window and its toolbar are used
// here without a null check.
QSharedPointer<QAction> recordTool(KivoRoomWindowController *window)
{
    KivoToolElementList *tools = window->roomWindow()->centralToolbar()->toolElements();
    return tools ? tools->action("record") : QSharedPointer<QAction>();
}

// Returns copies of the matching records in the order they were tracked. The list does not grow
// afterwards, so a test that waits for an event has to call this again on each poll, as
// QTRY_COMPARE does with its expression.
QList<SensorsAnalyticsTesting::Record> events(const QString &name)
{
    QList<SensorsAnalyticsTesting::Record> found;
    for (const SensorsAnalyticsTesting::Record &record : SensorsAnalyticsTesting::tracked()) {
        if (record.event == name)
            found.append(record);
    }
    return found;
}

// Takes the first argument of each emission, in order of arrival. Like events(), it is a picture
// of the moment, so waiting code evaluates it anew.
QStringList tips(const QSignalSpy &spy)
{
    QStringList texts;
    for (const QList<QVariant> &args : spy)
        texts.append(args.at(0).toString());
    return texts;
}
} // namespace

// Each test gets a newly entered room with two loaded meeting windows. Both windows are served by
// the one record controller that recorder() finds, which is why a recording started in one window
// must show in the other and can be stopped from either. Tests may change settings, role and
// recorder plan freely, since init() sets these again, and may end while still recording, since
// cleanup() stops the recorder.
class TestKivoRoomWindowRecording : public QObject
{
    Q_OBJECT

private:
    // Holds the program copy, the recordings, the tool configuration and the analytics file.
    // QTemporaryDir removes the folder when the test object is destroyed.
    QTemporaryDir m_dir;
    QString m_records;
    // Both pointers are filled anew by init() and are not cleared by cleanup(), so they are meant
    // for use inside a test only.
    KivoRoomWindowController *m_first = nullptr;
    KivoRoomWindowController *m_second = nullptr;

    // Builds a window the way the tests need it: the controller for this name, then its main view,
    // then load phases 1, 2 and 3 in that order. Later code asks for mainView(false) and relies on
    // the view made here.
    KivoRoomWindowController *makeWindow(const QString &name)
    {
        auto *window = controllers()->controller<KivoRoomWindowController>(name, true);
        window->mainView(true);
        for (int phase = 1; phase <= 3; ++phase)
            window->privateController()->load(1, 0, phase);
        return window;
    }

    // State 1 means recording; any other value expects both windows to look idle. A failed check
    // returns from this helper only: the test is marked as failed, but its caller runs on.
    void expectWindowsShow(int state)
    {
        for (KivoRoomWindowController *window : {m_first, m_second}) {
            KivoRecordView *view = indicator(window);
            QVERIFY(view);
            // Asks whether the indicator would show if its parent did, so the check does not
            // depend on the meeting window itself being on screen.
            QCOMPARE(view->isVisibleTo(view->parentWidget()), state == 1);
            QCOMPARE(view->isRecording(), state == 1);
            QCOMPARE(window->roomWindow()->isRecording(), state == 1);
            QSharedPointer<QAction> tool = recordTool(window);
            QVERIFY(tool);
            QCOMPARE(tool->text(), state == 1 ? kText_toolbar_stop_record : kText_toolbar_record);
            QCOMPARE(tool->toolTip(), tool->text());
            QCOMPARE(tool->isChecked(), state == 1);
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        KivoRoomEngine::registerMetaType();
        initUiTexts();
        // A copy of its own: left-over recorders are ended by their program file, so tests running
        // side by side must not share one.
        QVERIFY(KivoTestStart::useProgramCopy(m_dir.path(), "record_program_path", RILO_FAKE_RECORDER, "KivoRecord"));
        QVERIFY(KivoTestStart::startAppMiscService());
        m_records = m_dir.filePath("records");
        QDir().mkpath(m_records);
        // The setting names the folder that the tests later expect at the start of savePath().
        // init() writes it again because one data row points it elsewhere.
        kivoSettingsModel()->privateModel()->setCurrentRecordSavePath_fromui(m_records);
        // Set in this process's environment before a recorder is started, because a child process
        // gets its environment at its start.
        qputenv("RILO_FAKE_RECORDER_OUT", m_dir.filePath("recorder.txt").toLocal8Bit());
        QFile tools(m_dir.filePath("room_central_tool.json"));
        QVERIFY(tools.open(QIODevice::WriteOnly));
        // "record" has to be checkable: a QAction that is not ignores setChecked(), and
        // isChecked() in expectWindowsShow() would stay false during a recording. The file is
        // flushed and closed when the local QFile goes out of scope.
        tools.write(R"({"elements": [{"name": "invite"}, {"name": "record", "checkable": true}]})");
    }

    // Puts back what an earlier test may have changed, then enters the room and builds the
    // windows. The order matters: the tool configuration and the room facts have to be in place
    // before the windows load.
    void init()
    {
        KivoUtilsTesting::reset();
        KivoUtilsTesting::setToolConfigurationFile("room_central_tool", m_dir.filePath("room_central_tool.json"));
        KivoOsCompatTesting::reset();
        SensorsAnalyticsTesting::reset();
        KivoCoreService::instance()->initAnalytics();
        KivoCoreService::instance()->analytics()->init(m_dir.filePath("analytics.stat"), "device-1", false);
        // Area 1 is window mode and 0 is screen mode, as the rows of whatIsRecordedAndWhen_data()
        // show. Format 0 is the one the end event reports as "mp4".
        kivoSettingsModel()->privateModel()->setCurrentRecordArea_fromui(1);
        kivoSettingsModel()->privateModel()->setCurrentRecordFormat_fromui(0);
        kivoSettingsModel()->privateModel()->setCurrentRecordSavePath_fromui(m_records);
        // The environment outlives a single test, so a "crash" plan from
        // finishesTellAndShowTheFile() would otherwise reach the recorders of later tests.
        qunsetenv("RILO_FAKE_RECORDER_PLAN");
        // The number given here comes back as meeting_id in the analytics events.
        KivoRoomEngineTesting::instance()->setRoomFacts({{"number", "123456789"}});
        // Role 1 is the host, and the start event is expected to say so. A test that needs another
        // role changes it after entering.
        QVERIFY(KivoTestRoom::enter("me", "Me", 1));
        m_first = makeWindow("0");
        m_second = makeWindow("1");
        // Screen mode records the primary window, so the first window is made primary and the
        // tests can tell it from the window that was used.
        KivoCoreService::instance()->appMiscService()->setPrimaryRoomWindow(m_first->mainView(false));
    }

    // Several tests end on purpose with a recording running, for example after answering "cancel".
    // It is stopped here and its release awaited before the room is left, so the next test does
    // not begin beside the old recorder.
    void cleanup()
    {
        if (KivoRecordController *running = recorder()) {
            // The spy is connected before stopRecord() is called, so that it is already listening
            // when the release is signalled.
            QSignalSpy released(running, &KivoRecordController::processUninit);
            if (running->recordState() == 1) {
                running->stopRecord();
                QVERIFY(released.wait(kWaitMs));
            }
        }
        KivoTestRoom::leave();
    }

    void recordToolStartsAsksAndStops()
    {
        QSignalSpy tipsOfFirst(m_first, &KivoRoomWindowController::tipsRequest);
        QSharedPointer<QAction> tool = recordTool(m_first);
        QVERIFY(tool);
        // Goes through the action, as a click on the toolbar would; the second use calls the
        // window's handler directly. Both ways must lead to the same single start.
        tool->trigger();
        // A second use while the recorder is still starting starts nothing more.
        m_first->onRecordTrigger();
        QVERIFY(recorder());
        QTRY_COMPARE_WITH_TIMEOUT(recorder()->recordState(), 1, kWaitMs);
        QCOMPARE(recorder()->recordWindow(), m_first->mainView(false));
        expectWindowsShow(1);
        // One tip for two uses shows that the second one was dropped silently. The comparison
        // covers the whole list, so an extra tip of another kind would fail too.
        QCOMPARE(tips(tipsOfFirst), QStringList{kText_start_record});
        const QList<SensorsAnalyticsTesting::Record> started = events("Meetingroom_Recording_Start");
        QCOMPARE(started.size(), 1);
        // Follows from area 1, set in init(). Screen mode would give "screen_desktop".
        QCOMPARE(started.first().properties.value("record_type").toString(), QString("software_window"));
        QCOMPARE(started.first().properties.value("role").toString(), QString("host"));
        QCOMPARE(started.first().properties.value("meeting_id").toString(), QString("123456789"));

        // While recording the tool asks first; "cancel" keeps the recording.
        m_second->onRecordTrigger();
        // The question belongs to the window where the tool was used, here the second, although
        // the first one started the recording.
        QVERIFY(KivoUtilsTesting::findDialog("dialog_room", m_second->mainView(false)));
        QVERIFY(KivoUtilsTesting::clickDialogButton("dialog_room", kText_cancel, m_second->mainView(false)));
        QCOMPARE(recorder()->recordState(), 1);
        tool->trigger();
        QVERIFY(KivoUtilsTesting::clickDialogButton("dialog_room", kText_confirm, m_first->mainView(false)));
        QTRY_COMPARE_WITH_TIMEOUT(recorder()->recordState(), 0, kWaitMs);
        // The stop was confirmed in the first window only, yet both have to drop their indicator
        // and reset the tool.
        expectWindowsShow(0);

        // The finish: the tip and the file in the file manager.
        QTRY_VERIFY_WITH_TIMEOUT(tips(tipsOfFirst).contains(kText_end_record), kWaitMs);
        // Read after the end tip has arrived, when the recording is known to have finished.
        const QString file = recorder()->savePath();
        QVERIFY(file.startsWith(m_records));
        QCOMPARE(KivoOsCompatTesting::shownFiles(), QStringList{file});
        QTRY_COMPARE(events("Meetingroom_Recording_End").size(), 1);
        const SensorsAnalyticsTesting::Record ended = events("Meetingroom_Recording_End").first();
        const QStringList keys{"record_type", "record_format", "role", "meeting_id", "record_time", "error_code"};
        QStringList order;
        // The event may carry further properties. They are filtered out, so only the relative
        // order of the six listed keys is fixed.
        for (const QString &key : ended.order) {
            if (keys.contains(key))
                order.append(key);
        }
        QCOMPARE(order, keys);
        QCOMPARE(ended.properties.value("record_format").toString(), QString("mp4"));
        // The types are part of the event's format: the duration is sent as a number, while the
        // error code is sent as a string, "0" for a normal finish.
        QCOMPARE(ended.types.value("record_time"), QString("number"));
        QVERIFY(ended.properties.value("record_time").toDouble() >= 0);
        QCOMPARE(ended.types.value("error_code"), QString("string"));
        QCOMPARE(ended.properties.value("error_code").toVariant().toString(), QString("0"));

        // Ready again: the tool starts the next recording once the last recorder has gone (uses
        // before that start nothing and send no start event).
        QTRY_VERIFY_WITH_TIMEOUT(recorder()->recordState() == 1 || (tool->trigger(), false), kWaitMs);
        QCOMPARE(events("Meetingroom_Recording_Start").size(), 2);
    }

    // Where no file manager shows the finished file, a notice names it and offers to open its
    // folder.
    void finishNamesTheFileWithoutAFileManager()
    {
        KivoOsCompatTesting::setDesktopAnswer(false);
        QSignalSpy tipsOfFirst(m_first, &KivoRoomWindowController::tipsRequest);
        m_first->onRecordTrigger();
        QVERIFY(recorder());
        QTRY_COMPARE_WITH_TIMEOUT(recorder()->recordState(), 1, kWaitMs);
        m_first->onRecordTrigger();
        QVERIFY(KivoUtilsTesting::clickDialogButton("dialog_room", kText_confirm, m_first->mainView(false)));
        QTRY_VERIFY_WITH_TIMEOUT(tips(tipsOfFirst).contains(kText_end_record), kWaitMs);
        const QString file = recorder()->savePath();
        QVERIFY(file.startsWith(m_records));
        QCOMPARE(KivoOsCompatTesting::shownFiles(), QStringList{file});
        // Cuts the list at the end tip and expects nothing after it: the missing file manager is
        // reported by the notice, not by another tip.
        QCOMPARE(tips(tipsOfFirst).mid(tips(tipsOfFirst).indexOf(kText_end_record)), QStringList{kText_end_record});
        KivoNoticeRecord saved;
        // Keeps the last notice with this id. If there is none, saved stays as constructed and the
        // text comparison fails.
        for (const KivoNoticeRecord &notice : KivoUtilsTesting::notices(QStringLiteral("dialog")))
            saved = notice.id == QLatin1String("record_saved") ? notice : saved;
        // The text names the folder that holds the file, written with the platform's own
        // separators; the folder passed on for opening keeps Qt's form.
        QCOMPARE(saved.text, kText_record_save_as + kText_symbol_colon
                                 + QDir::toNativeSeparators(QFileInfo(file).absolutePath()));
        QCOMPARE(saved.buttons, (QStringList{kText_close, kText_open_folder}));
        // The folder must not open by itself, only after the button has been used.
        QVERIFY(KivoOsCompatTesting::openedFolders().isEmpty());
        QVERIFY(KivoUtilsTesting::clickDialogButton("record_saved", kText_open_folder, m_first->mainView(false)));
        QCOMPARE(KivoOsCompatTesting::openedFolders(), QStringList{QFileInfo(file).absolutePath()});
        KivoOsCompatTesting::setDesktopAnswer(true);
    }

    void recordingDialogsSayWhatIsAtStake_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("leave");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("buttons");
        const QStringList ask{kText_cancel, kText_confirm};
        // Leaving as host or administrator offers a third button for ending the meeting. Assistant
        // and attendee get the same two buttons as the plain stop question.
        const QStringList host{kText_cancel, kText_conference_leave, kText_after_the_end_of_title};
        QTest::newRow("record tool asks before stopping") << 1 << false << kText_close_record << ask;
        QTest::newRow("host leaves") << 1 << true << kText_close_request_when_record_host << host;
        // The role values are 1 for host, 2 for attendee, 4 for assistant and 32 for
        // administrator, as the row names tell.
        QTest::newRow("administrator leaves") << 32 << true << kText_close_request_when_record_host << host;
        QTest::newRow("assistant leaves") << 4 << true << kText_close_request_when_record << ask;
        QTest::newRow("attendee leaves") << 2 << true << kText_close_request_when_record << ask;
    }

    void recordingDialogsSayWhatIsAtStake()
    {
        QFETCH(int, role);
        QFETCH(bool, leave);
        QFETCH(QString, text);
        QFETCH(QStringList, buttons);
        QVERIFY(KivoRoomEngineTesting::instance()->changeRole("me", role));
        m_first->onRecordTrigger();
        QVERIFY(recorder());
        QTRY_COMPARE_WITH_TIMEOUT(recorder()->recordState(), 1, kWaitMs);
        // Both paths end in a question while a recording runs: endupRoom() must not leave at once,
        // and the record tool must not stop at once.
        if (leave)
            m_first->endupRoom();
        else
            m_first->onRecordTrigger();
        const QList<KivoNoticeRecord> dialogs = KivoUtilsTesting::notices(QStringLiteral("dialog"));
        // Exactly one dialog may be open, so that leaving does not stack its own question on top
        // of one about the recording.
        QCOMPARE(dialogs.size(), 1);
        QCOMPARE(dialogs.first().text, text);
        QCOMPARE(dialogs.first().buttons, buttons);
        // Answered "cancel": the recording goes on.
        QVERIFY(KivoUtilsTesting::clickDialogButton("dialog_room", kText_cancel, m_first->mainView(false)));
        QCOMPARE(recorder()->recordState(), 1);
    }

    void finishTexts_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        // Codes 7 and 100 share one text although they come from different places. Codes without a
        // text of their own are put into the general message, so 1003 yields that message with
        // 1003 in it.
        QTest::newRow("suspend") << -1 << kText_network_failure;
        QTest::newRow("recorder's disk error") << 7 << kText_disk_space_insufficient;
        QTest::newRow("disk check") << 100 << kText_disk_space_insufficient;
        QTest::newRow("crash") << 9999 << kText_record_error_occured.arg(9999);
        QTest::newRow("exit code 3") << 1003 << kText_record_error_occured.arg(1003);
    }

    void finishTexts()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        // No recording is needed here, as errorString() is asked directly; true is passed because
        // nothing else in this test has used the recorder.
        KivoRecordController *controller = controllers()->controller<KivoRecordController>(true);
        QVERIFY(controller);
        QCOMPARE(controller->errorString(code), text);
    }

    void finishesTellAndShowTheFile_data()
    {
        QTest::addColumn<QByteArray>("plan");
        // An injected value of 0 means that the recorder ends by itself according to its plan.
        // Otherwise the value is the finish code the test emits once recording has begun.
        QTest::addColumn<int>("injected");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("shown");
        QTest::newRow("disk space") << QByteArray("normal") << 100 << 100 << true;
        QTest::newRow("recorder crash") << QByteArray("crash") << 0 << 9999 << false;
    }

    void finishesTellAndShowTheFile()
    {
        QFETCH(QByteArray, plan);
        QFETCH(int, injected);
        QFETCH(int, code);
        QFETCH(bool, shown);
        // Has to come before the recording is started, since the recorder process takes over the
        // environment at that moment.
        qputenv("RILO_FAKE_RECORDER_PLAN", plan);
        QSignalSpy tipsOfFirst(m_first, &KivoRoomWindowController::tipsRequest);
        m_first->onRecordTrigger();
        QVERIFY(recorder());
        QSignalSpy finished(recorder(), &KivoRecordController::recordFinish);
        // The recording controller's disk watch reports through the same signal.
        if (injected) {
            QTRY_COMPARE_WITH_TIMEOUT(recorder()->recordState(), 1, kWaitMs);
            emit recorder()->recordFinish(injected, QString());
        }
        // The crash row expects the general message with 9999, the disk row the text for 100. Both
        // are built by the controller itself; finishTexts() checks the wording.
        QTRY_VERIFY_WITH_TIMEOUT(tips(tipsOfFirst).contains(recorder()->errorString(code)), kWaitMs);
        // Every failure stops the recording.
        QTRY_COMPARE_WITH_TIMEOUT(recorder()->recordState(), 0, kWaitMs);
        expectWindowsShow(0);
        // value(0) gives an empty string for an empty list, so the crash row compares empty with
        // empty instead of reading past the end.
        QCOMPARE(KivoOsCompatTesting::shownFiles().value(0), shown ? recorder()->savePath() : QString());
        QCOMPARE(events("Meetingroom_Recording_End").first().properties.value("error_code").toVariant().toInt(), code);
    }

    void whatIsRecordedAndWhen_data()
    {
        QTest::addColumn<int>("area");
        QTest::addColumn<bool>("folderExists");
        // Holds the name of the window that should be recorded, "0" or "1" as given in init(). An
        // empty string means the start must be refused.
        QTest::addColumn<QString>("recorded");
        QTest::newRow("screen mode records the primary window") << 0 << true << "0";
        QTest::newRow("window mode records the window used") << 1 << true << "1";
        QTest::newRow("record folder without a volume") << 1 << false << "";
    }

    void whatIsRecordedAndWhen()
    {
        QFETCH(int, area);
        QFETCH(bool, folderExists);
        QFETCH(QString, recorded);
        kivoSettingsModel()->privateModel()->setCurrentRecordArea_fromui(area);
        if (!folderExists)
            kivoSettingsModel()->privateModel()->setCurrentRecordSavePath_fromui("/nonexistent-rilo-volume/records");
        QSignalSpy tipsOfSecond(m_second, &KivoRoomWindowController::tipsRequest);
        // The second window is used in all rows. With area 0 the recorded window must still be the
        // first, the primary one; with area 1 it must be the second.
        m_second->onRecordTrigger();
        if (recorded.isEmpty()) {
            // The refusal is checked without waiting, so the disk check has to answer within
            // onRecordTrigger() itself. No start event may be sent and no window may be set on the
            // controller.
            QCOMPARE(tips(tipsOfSecond), QStringList{kText_disk_space_shortage});
            QVERIFY(events("Meetingroom_Recording_Start").isEmpty());
            QVERIFY(!recorder()->recordWindow());
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(recorder()->recordState(), 1, kWaitMs);
        KivoRoomWindowController *expected = recorded == "0" ? m_first : m_second;
        QCOMPARE(recorder()->recordWindow(), expected->mainView(false));
        QCOMPARE(events("Meetingroom_Recording_Start").first().properties.value("record_type").toString(),
                 QString(area == 0 ? "screen_desktop" : "software_window"));
    }
};

// QTEST_MAIN supplies main() with the application object. The moc file is included below because
// the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestKivoRoomWindowRecording)
#include "tst_kivoroomwindowrecording.moc"
