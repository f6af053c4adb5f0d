// Saving meetings from the form, and the detail panel's edit and delete requests, over the
// embedded backend signed in as its demo user with the home screen open: the answers' tips,
// which of them keep the form, the record sent, the scope question and the home screen's detail
// and arrange entries.

#include "app/kivouitexts.h"
#include "home/kivoaccountcontrollermanager.h"
#include "home/kivoconferencehomecontroller.h"
#include "home/kivoconferencehomewindow.h"
#include "home/kivoconferencescheduletablemodel.h"
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "scheduling/kivoconferencecontroller.h"
#include "scheduling/kivoconferencedetailtipwindow.h"
#include "scheduling/kivoconferencedetailwindow.h"
#include "scheduling/kivoconferencewindow.h"
#include "services/kivoaccountservice.h"
#include "services/kivoconferenceservice.h"
#include "services/kivocoreservice.h"
#include "tests/services/kivoservicetestsupport.h"
#include "tests/support/kivoteststart.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

using ConferenceService::KivoConferenceModel;

namespace {
// Host id of the meetings built by hand. arrangeFromHome checks that the signed-in account itself
// leads to the same id.
constexpr int kDemo = 10001;

// A meeting as a new form receives it: the demo user as host and one attendee, but no id, subject
// or times.
KivoConferenceModel ownMeeting()
{
    KivoConferenceModel m;
    m.host.id = kDemo;
    m.host.name = QStringLiteral("Demo User");
    m.host.email = QStringLiteral("demo@rilo.invalid");
    m.host.isUser = true;
    m.attendeeCount = 1;
    return m;
}

// An existing single meeting. With recurrence left off, deleting it leads to the plain message box
// and not to the scope question.
KivoConferenceModel editedMeeting()
{
    KivoConferenceModel m = ownMeeting();
    m.id = QStringLiteral("c-edit");
    m.subject = QStringLiteral("Review");
    // Taken from the real clock and two days ahead, so the meeting still lies in the future
    // whenever the test runs.
    m.beginTime = QDateTime::currentDateTime().addDays(2);
    m.setDurationMinutes(60);
    m.canModify = true;
    return m;
}

// Reads the first argument of the latest call to the function, whether it was passed as a map or
// as JSON text. With no call the object is empty, so callers check isEmpty() before relying on a
// key being absent.
QJsonObject sentRecord(const char *function)
{
    const QList<KivoAppDCCall> calls = KivoAppDCTesting::callsOf(QString::fromLatin1(function));
    if (calls.isEmpty())
        return QJsonObject();
    const QVariant arg = calls.last().args.value(0);
    return arg.type() == QVariant::Map ? QJsonObject::fromVariantMap(arg.toMap())
                                       : QJsonDocument::fromJson(arg.toString().toUtf8()).object();
}

// Holds the tips since init() last cleared the notices, oldest first, so last() is the newest.
QList<KivoNoticeRecord> tips()
{
    return KivoUtilsTesting::notices(QStringLiteral("top_tip"));
}

// Asking for visibility skips a dialog that is closed but not yet deleted. Null means that no
// scope question is open, which cleanup() waits for.
KivoConferenceDetailTipWindow *scopeDialog()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<KivoConferenceDetailTipWindow *>(w)) {
            if (dialog->isVisible())
                return dialog;
        }
    }
    return nullptr;
}
} // namespace

// One sign-in, home window and controller serve all tests. A test usually scripts the backend's
// next answer, triggers a save or a detail request, lets deliver() bring the answer, and then
// reads the journal of calls and the recorded notices. Because these records are shared, init()
// empties them and cleanup() waits until the windows are gone.
class TestConferenceSaving : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        initUiTexts();
        // Message boxes are recorded as notices and answered from a queue, so the question before
        // a delete does not wait for a user.
        KivoUtilsTesting::setScriptedMessageBoxes(true);
        // The sign-in comes before the controllers are requested, as they belong to the signed-in
        // account.
        QVERIFY(KivoTestStart::signInDemoAccount(m_dir.path()));
        m_home = kivoAccountControllerManager()->controller<KivoConferenceHomeController>(true);
        m_homeView = m_home->mainView(true);
        QVERIFY(m_home->homeWindow());
        m_homeView->resize(1000, 700);
        m_homeView->show();
        m_controller = kivoAccountControllerManager()->controller<KivoConferenceController>(true);
        deliver();
    }

    // The view goes first, while the services behind it still exist; then the conference service,
    // the account service, the library and at last the deployment.
    void cleanupTestCase()
    {
        delete m_homeView;
        KivoCoreService *core = KivoCoreService::instance();
        core->uninitConferenceService();
        core->uninitAccountService();
        finishScriptedLibrary();
        KivoTestStart::dropDeployment();
        KivoUtilsTesting::setScriptedMessageBoxes(false);
    }

    void init()
    {
        // A scripted answer that one test left unused would otherwise reply to the next test's
        // call, and checks such as tips().size() == 1 would count old entries.
        KivoAppDCTesting::clearScripts();
        KivoAppDCTesting::clearJournal();
        KivoUtilsTesting::clearNotices();
    }

    void cleanup()
    {
        m_controller->closeAllWindows();
        deliver();
        // Closed windows may be deleted only once events have run. Waiting here keeps the next
        // test from being handed a window that is on its way out.
        QTRY_VERIFY(!m_controller->conferenceWindow());
        QTRY_VERIFY(!m_controller->conferenceDetailWindow());
        if (KivoConferenceDetailTipWindow *dialog = scopeDialog())
            dialog->close();
        QTRY_VERIFY(!scopeDialog());
    }

    void createRecord()
    {
        // Without a room drop-down no room is chosen.
        m_controller->showConferenceWindow(ownMeeting(), 0, KivoConferenceFormOptions());
        deliver();
        KivoConferenceWindow *form = m_controller->conferenceWindow();
        QVERIFY(!form->isWeeklyOn());
        // ownMeeting() sets no subject, so the form must supply one itself; the record sent has to
        // carry exactly that text.
        const QString subject = form->subject();
        QVERIFY(!subject.isEmpty());
        QSignalSpy created(m_controller, &KivoConferenceController::conferenceCreate);
        m_controller->onConferenceOperation(0);
        deliver();
        const QJsonObject sent = sentRecord("kivo_appdc_conference_create");
        QVERIFY(!sent.isEmpty());
        // For a single meeting without a room, both keys are missing from the record altogether,
        // not sent as false or empty.
        QVERIFY(!sent.contains(QStringLiteral("recurrence")));
        QVERIFY(!sent.contains(QStringLiteral("room")));
        QCOMPARE(sent.value(QStringLiteral("subject")).toString(), subject);
        QCOMPARE(created.count(), 1);
        QCOMPARE(created.first().at(0).toInt(), 0);
        QCOMPARE(tips().last().text, kText_arrange_conference_succeeded);
        QTRY_VERIFY(!m_controller->conferenceWindow());
    }

    // The column type is 0 for create and 1 for update. onForm tells whether the tip hangs on the
    // form's own window, and formStays whether the form is still open afterwards.
    void answers_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("onForm");
        QTest::addColumn<bool>("formStays");
        // Occupied or missing rooms and somebody being in the meeting leave the form open with the
        // tip on it; the other errors close it and show the tip elsewhere.
        QTest::newRow("create, room occupied") << 0 << 40103 << kText_arrange_conference_failed_room_occupied << true << true;
        QTest::newRow("create, canceled") << 0 << 20002 << kText_arrange_conference_failed << false << false;
        QTest::newRow("create, unauthorized") << 0 << 2 << kText_arrange_conference_failed << false << false;
        QTest::newRow("create, network") << 0 << -102 << kText_network_failure << false << false;
        QTest::newRow("update, gone") << 1 << 20001 << kText_edit_failed << false << false;
        QTest::newRow("update, unauthorized")
            << 1 << 2
            << kText_delete_conference_unauthorized_alert_title + QStringLiteral(", ")
                   + kText_delete_conference_unauthorized_alert_msg
            << false << false;
        QTest::newRow("update, somebody in") << 1 << 20014 << kText_edit_conference_while_some_one_in << true << true;
        QTest::newRow("update, room missing") << 1 << 40108 << kText_arrange_conference_failed_room_not_existed << true
                                              << true;
    }

    void answers()
    {
        QFETCH(int, type);
        QFETCH(int, error);
        QFETCH(QString, text);
        QFETCH(bool, onForm);
        QFETCH(bool, formStays);
        // The answer may delete the form inside deliver(), so it is held by a QPointer and tested
        // for null before each later use.
        QPointer<KivoConferenceWindow> form = openForm(type == 0 ? ownMeeting() : editedMeeting(), type);
        // Opening the form can send requests of its own. Clearing the journal here leaves only
        // those caused by saving and its answer.
        KivoAppDCTesting::clearJournal();
        KivoAppDCTesting::scriptNext(type == 0 ? KivoAppDCReply::ConferenceCreate : KivoAppDCReply::ConferenceUpdate,
                                     KivoAppDCScript::error(error));
        // Disabled by hand, so that finding it enabled afterwards proves that the answer released
        // it.
        form->saveButton()->setEnabled(false);
        m_controller->onConferenceOperation(type);
        deliver();
        QCOMPARE(tips().size(), 1);
        QCOMPARE(tips().first().text, text);
        // Each failure here shows a tip of type 3; the successful delete in deleteAnswers shows
        // type 2.
        QCOMPARE(tips().first().type, 3);
        QWidget *target = qobject_cast<QWidget *>(tips().first().target.data());
        QVERIFY(target);
        QCOMPARE(target->objectName(), QStringLiteral("container"));
        // With the form already gone the left side is false, which is what the rows that close it
        // expect.
        QCOMPARE(form && target->window() == form->window(), onForm);
        if (formStays) {
            QVERIFY(form && form->isVisible());
            QVERIFY(form->saveButton()->isEnabled());
            const int roomQueries =
                KivoAppDCTesting::callsOf(QStringLiteral("kivo_appdc_conference_room_query_available")).size();
            // An answer about the room makes the form ask once for the rooms still free. With
            // 20014 the room is not the problem, so no query goes out.
            QCOMPARE(roomQueries, error == 20014 ? 0 : 1);
        } else {
            QTRY_VERIFY(form.isNull());
        }
    }

    void deleteScope_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("asksScope");
        // Status 2 is a running meeting, which is deleted without a question; status 1 has not
        // started and asks for the scope first.
        QTest::newRow("running weekly meeting") << 2 << false;
        QTest::newRow("weekly meeting not started") << 1 << true;
    }

    void deleteScope()
    {
        QFETCH(int, status);
        QFETCH(bool, asksScope);
        KivoConferenceDetailWindow *detail = showDetail(weekly(status));
        emit detail->tryDelConference(true, QStringLiteral("c-weekly"), QStringLiteral("i1"));
        if (asksScope) {
            QPointer<KivoConferenceDetailTipWindow> dialog = scopeDialog();
            QVERIFY(dialog);
            // A cancelled scope question sends nothing.
            dialog->findChild<KivoToolButton *>(QStringLiteral("conferencedeatil_btn_cancel"))->click();
            deliver();
            QVERIFY(KivoAppDCTesting::callsOf(QStringLiteral("kivo_appdc_conference_delete")).isEmpty());
            // Cancelling ended the first request, so a second one is needed to open a new
            // question.
            emit detail->tryDelConference(true, QStringLiteral("c-weekly"), QStringLiteral("i1"));
            dialog = scopeDialog();
            QVERIFY(dialog);
            dialog->findChild<QAbstractButton *>(QStringLiteral("radiobutton_1"))->click();
            dialog->findChild<KivoToolButton *>(QStringLiteral("conferencedeatil_btn_confirm"))->click();
        }
        deliver();
        const QList<KivoAppDCCall> deletes = KivoAppDCTesting::callsOf(QStringLiteral("kivo_appdc_conference_delete"));
        QCOMPARE(deletes.size(), 1);
        // The third argument of the call is the scope. Picking radiobutton_1 sends 2, and the
        // running meeting, which was never asked about, sends 1.
        QCOMPARE(deletes.first().args.value(2).toInt(), asksScope ? 2 : 1);
    }

    void deleteAnswers_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("tipType");
        QTest::newRow("done") << 0 << kText_delete_conference_succeeded << 2;
        QTest::newRow("already gone") << 20007 << kText_conference_delete_already << 3;
        QTest::newRow("canceled") << 20002 << kText_delete_failed_canceled << 3;
        QTest::newRow("other") << 5 << kText_delete_conference_failed << 3;
    }

    void deleteAnswers()
    {
        QFETCH(int, error);
        QFETCH(QString, text);
        QFETCH(int, tipType);
        KivoConferenceDetailWindow *detail = showDetail(editedMeeting());
        // Scripted before the request goes out, so that the delete takes this answer and not the
        // backend's own.
        KivoAppDCTesting::scriptNext(KivoAppDCReply::ConferenceDelete, KivoAppDCScript::error(error));
        QSignalSpy updated(m_controller, &KivoConferenceController::conferenceUpdate);
        QSignalSpy succeeded(m_controller, &KivoConferenceController::conferenceOperateSucc);
        emit detail->tryDelConference(false, QStringLiteral("c-edit"), QString());
        deliver();
        // No answer is queued for the message box, and the delete goes ahead;
        // refusedDeleteSendsNothing queues 1 to refuse it.
        QCOMPARE(KivoUtilsTesting::noticeTexts(QStringLiteral("message_box")), QStringList{kText_delete_conference_alert_msg});
        // conferenceUpdate is emitted once whatever the answer, even on an error, while
        // conferenceOperateSucc follows only a 0.
        QCOMPARE(updated.count(), 1);
        QCOMPARE(succeeded.count(), error == 0 ? 1 : 0);
        QCOMPARE(tips().last().text, text);
        QCOMPARE(tips().last().type, tipType);
    }

    void refusedDeleteSendsNothing()
    {
        KivoConferenceDetailWindow *detail = showDetail(editedMeeting());
        KivoUtilsTesting::enqueueMessageBoxAnswer(1);
        emit detail->tryDelConference(false, QStringLiteral("c-edit"), QString());
        deliver();
        QVERIFY(KivoAppDCTesting::callsOf(QStringLiteral("kivo_appdc_conference_delete")).isEmpty());
        // After a refusal the panel is neither hidden nor on its way to hiding.
        QVERIFY(detail->isVisible() && !detail->isHiding());
    }

    void editThroughScope()
    {
        KivoConferenceDetailWindow *detail = showDetail(weekly(1));
        emit detail->tryEditConference(weekly(1));
        // The form must wait for the scope answer, so none may exist right after the request.
        QVERIFY(!m_controller->conferenceWindow());
        QPointer<KivoConferenceDetailTipWindow> dialog = scopeDialog();
        QVERIFY(dialog);
        dialog->findChild<KivoToolButton *>(QStringLiteral("conferencedeatil_btn_confirm"))->click();
        KivoConferenceWindow *form = m_controller->conferenceWindow();
        QVERIFY(form);
        // The dialog was confirmed without touching a radio button, so 1 is the scope it starts
        // with.
        QCOMPARE(form->editScope(), 1);
        QCOMPARE(form->conferenceId(), QStringLiteral("c-weekly"));
    }

    void arrangeFromHome()
    {
        emit m_home->homeWindow()->requestArrangeConference();
        KivoConferenceWindow *form = m_controller->conferenceWindow();
        QVERIFY(form);
        // No meeting is passed in with the signal; host and attendee count are filled in from the
        // signed-in account.
        QCOMPARE(form->hostId(), kDemo);
        QCOMPARE(form->host().name, QStringLiteral("Demo User"));
        QCOMPARE(form->conferenceInfo().attendeeCount, 1);
        QCOMPARE(form->type(), 0);
    }

    void detailErrors_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("deleted meanwhile") << 20007 << QStringList{kText_conference_delete_already};
        // This error leaves the panel on the same page as the other one but shows no tip, hence
        // the empty list.
        QTest::newRow("too many requests") << -107 << QStringList();
    }

    void detailErrors()
    {
        // The script is set before the panel opens, because opening it sends the details request
        // that takes this answer.
        KivoAppDCTesting::scriptNext(KivoAppDCReply::ConferenceDetails, KivoAppDCScript::error(error()));
        openDetailFromHome();
        KivoConferenceDetailWindow *detail = m_controller->conferenceDetailWindow();
        QVERIFY(detail);
        QCOMPARE(detail->currentPageIndex(), 1);
        QFETCH(QStringList, texts);
        QCOMPARE(KivoUtilsTesting::noticeTexts(QStringLiteral("top_tip")), texts);
    }

    // Guards against handlers piling up: if each opening connected the panel's signals again, one
    // enterConference would send several attend calls and not one.
    void repeatedDetailOpeningsJoinOnce()
    {
        // The seeded weekly meeting the demo user is invited to, from the day list.
        auto *table = m_home->homeWindow()->findChild<QAbstractItemView *>(QStringLiteral("table_day_schedule"));
        QVERIFY(table);
        QAbstractItemModel *day = table->model();
        const QString id = QStringLiteral("c900000001");
        // The row is looked up anew for each opening, since a refresh can move it; -1 means that
        // the meeting is not in the list yet.
        const auto rowOf = [day, id] {
            for (int row = 0; row < day->rowCount(); ++row) {
                if (day->index(row, 0).data(KivoConferenceScheduleTableModel::ConferenceIdRole).toString() == id)
                    return row;
            }
            return -1;
        };
        m_home->refreshSchedule();
        // The comma expression runs deliver() on every poll before looking, because the schedule
        // arrives only when the backend's answers are pumped. It gives up after 15 seconds.
        QTRY_VERIFY_WITH_TIMEOUT((deliver(), rowOf() >= 0), 15000);

        for (int opening = 0; opening < 5; ++opening) {
            emit m_home->homeWindow()->requestDisplayConferenceDetail(KivoConferenceHomeWindow::DayPage,
                                                                      day->index(rowOf(), 1));
            deliver();
            QVERIFY(m_controller->conferenceDetailWindow());
            QCOMPARE(m_controller->conferenceDetailWindow()->conferenceInfo().id, id);
        }
        // Cleared after the five openings, so the count below covers only the single request to
        // enter.
        KivoAppDCTesting::clearJournal();
        KivoAppDCTesting::scriptNext(KivoAppDCReply::ConferenceAttend, KivoAppDCScript::error(20001));
        KivoConferenceDetailWindow *detail = m_controller->conferenceDetailWindow();
        emit detail->enterConference(detail->conferenceInfo());
        deliver();
        QCOMPARE(KivoAppDCTesting::callsOf(QStringLiteral("kivo_appdc_conference_attend")).size(), 1);
    }

private:
    // Chooses the code by the name of the running data row: "too many requests" gives -107 and
    // anything else 20007. Renaming that row would change the answer scripted for it.
    int error() const
    {
        return QTest::currentDataTag() && QByteArray(QTest::currentDataTag()) == "too many requests" ? -107 : 20007;
    }

    // editedMeeting() made recurring, with an id and an instance id of its own. The status decides
    // whether deleting it asks for the scope.
    KivoConferenceModel weekly(int status) const
    {
        KivoConferenceModel m = editedMeeting();
        m.id = QStringLiteral("c-weekly");
        m.instanceId = QStringLiteral("i1");
        m.status = status;
        m.recurrence.enabled = true;
        return m;
    }

    // Returns the form only after deliver() has settled the requests made by opening it, so an
    // answer scripted afterwards is not used up by them.
    KivoConferenceWindow *openForm(const KivoConferenceModel &meeting, int type)
    {
        KivoConferenceFormOptions options;
        options.serviceModeTwo = true;
        m_controller->showConferenceWindow(meeting, type, options);
        deliver();
        return m_controller->conferenceWindow();
    }

    // The window has to exist before a meeting is displayed in it. The meeting is handed over
    // directly, so tests can show one that the backend does not know.
    KivoConferenceDetailWindow *showDetail(const KivoConferenceModel &meeting)
    {
        m_controller->showConferenceDetailWindow(m_home->homeWindow());
        m_controller->displayConferenceDetail(meeting);
        return m_controller->conferenceDetailWindow();
    }

    // Opens the detail of m_meetingId as the home screen does (through the detail's retry).
    void openDetailFromHome()
    {
        m_controller->showConferenceDetailWindow(m_home->homeWindow());
        emit m_controller->conferenceDetailRefreshRequest(m_meetingId, QString());
        deliver();
    }

    // Holds the deployment and lives as long as the test object, so its files are still there
    // while cleanupTestCase runs.
    QTemporaryDir m_dir;
    KivoConferenceHomeController *m_home = nullptr;
    // Deleted in cleanupTestCase, unlike the two controllers, which come from the account
    // controller manager.
    QWidget *m_homeView = nullptr;
    QPointer<KivoConferenceController> m_controller;
    const QString m_meetingId = QStringLiteral("c-missing");
};

QTEST_MAIN(TestConferenceSaving)
#include "tst_kivoconferencesaving.moc"
