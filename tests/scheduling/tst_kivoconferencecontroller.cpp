// The scheduling controller: the meeting form opened over the home-screen window (placed by the
// advanced-options setting, with its editing context), the cancel question, the detail panel
// replaced while shown, joining from it, and closing every window.

#include "app/kivouitexts.h"
#include "home/kivoaccountcontrollermanager.h"
#include "home/kivoconferencehomecontroller.h"
#include "home/kivoconferencehomewindow.h"
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "scheduling/kivoconferencecontroller.h"
#include "scheduling/kivoconferencedetailwindow.h"
#include "scheduling/kivoconferencewindow.h"
#include "services/kivocoreservice.h"
#include "settings/kivosettingsmodel.h"
#include "tests/services/kivoservicetestsupport.h"
#include "tests/support/kivoteststart.h"

#include <QComboBox>
#include <QPointer>
#include <QtTest>

using ConferenceService::KivoConferenceAttendee;
using ConferenceService::KivoConferenceModel;

namespace {
// A meeting without an id, as for a new one. A test that needs an existing meeting adds the id,
// the subject and the times itself.
KivoConferenceModel newMeeting()
{
    KivoConferenceModel m;
    m.host.id = 10001;
    m.host.name = QStringLiteral("Demo User");
    m.host.email = QStringLiteral("demo@rilo.invalid");
    m.attendeeCount = 1;
    return m;
}

// Counts from the last clearing of the journal, which init() does after the start-up calls have
// gone through.
int calls(const char *function)
{
    return KivoAppDCTesting::callsOf(QString::fromLatin1(function)).size();
}
} // namespace

// Each test gets a freshly started library, its own services and its own home view, and cleanup()
// takes them down again in reverse. The controllers come from the account controller manager, as
// the windows under test look for the home window there. QPointers watch the windows, because
// these delete themselves some time after they are closed.
class TestConferenceController : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        initUiTexts();
        QVERIFY(KivoTestStart::startAppMiscService());
        // Questions are answered from a queue instead of opening a modal box, which would hold up
        // the run until somebody clicked it.
        KivoUtilsTesting::setScriptedMessageBoxes(true);
    }

    void cleanupTestCase() { KivoUtilsTesting::setScriptedMessageBoxes(false); }

    // The order counts: the library runs before the services, the account service before the
    // conference service, and the home window is on screen before a form can be centred over it.
    void init()
    {
        startScriptedLibrary();
        KivoCoreService *core = KivoCoreService::instance();
        core->initAccountService();
        core->initConferenceService();
        KivoConferenceHomeController *home =
            kivoAccountControllerManager()->controller<KivoConferenceHomeController>(true);
        m_homeView = home->mainView(true);
        QVERIFY(home->homeWindow());
        m_homeView->resize(1000, 700);
        m_homeView->show();
        m_controller = kivoAccountControllerManager()->controller<KivoConferenceController>(true);
        QVERIFY(m_controller);
        // What the start itself sends is let through first and then cleared from the journal, so
        // that the tests can expect exact numbers of calls.
        deliver();
        KivoAppDCTesting::clearJournal();
        KivoUtilsTesting::clearNotices();
    }

    // The windows are closed while the home view, the services and the library still exist, since
    // closing a form also sends the call that frees its editing context.
    void cleanup()
    {
        m_controller->closeAllWindows();
        deliver();
        QTRY_VERIFY(!m_controller->conferenceWindow());
        delete m_homeView;
        KivoCoreService *core = KivoCoreService::instance();
        core->uninitConferenceService();
        core->uninitAccountService();
        finishScriptedLibrary();
    }

    // The lift is how far the form sits above the centred position: 106 with the advanced options
    // open, 0 without them.
    void formPlacement_data()
    {
        QTest::addColumn<bool>("expanded");
        QTest::addColumn<int>("lift");
        QTest::newRow("options expanded") << true << 106;
        QTest::newRow("options collapsed") << false << 0;
    }

    void formPlacement()
    {
        QFETCH(bool, expanded);
        QFETCH(int, lift);
        // The setting is changed before the form opens, because the form takes its height and
        // position from it at that moment.
        kivoSettingsModel()->enableCreateOptionExpand(expanded);
        m_controller->showConferenceWindow(newMeeting(), 0, KivoConferenceFormOptions());
        KivoConferenceWindow *form = m_controller->conferenceWindow();
        QVERIFY(form);
        QVERIFY(form->isVisible());
        QWidget *home = kivoAccountControllerManager()->controller<KivoConferenceHomeController>(true)->homeWindow();
        // The size passed is 540 by 498 in both cases. An expanded form is 598 high, yet it is
        // placed as the collapsed one raised by 106, not centred by its real height.
        QCOMPARE(form->pos(), KivoConferenceController::centredOver(home, QSize(540, 498), lift));
        QCOMPARE(form->height(), expanded ? 598 : 498);
        // The host enters the editing context first.
        deliver();
        QCOMPARE(calls("kivo_appdc_conference_create_context"), 1);
        const QList<KivoAppDCCall> adds = KivoAppDCTesting::callsOf(QStringLiteral("kivo_appdc_conference_add_attendee"));
        // The meeting has no attendee besides the host, so the only add call is his.
        QCOMPARE(adds.size(), 1);
        // A toggle is stored as the new default.
        form->setAdvanceOptionExpanded(!expanded);
        QCOMPARE(kivoSettingsModel()->isCreateOptionExpanded(), !expanded);
        // The settings are shared by the tests, so the expanded default is put back for those that
        // follow.
        kivoSettingsModel()->enableCreateOptionExpand(true);
    }

    // An answer of -1 means that no question may appear. Otherwise 0 confirms the cancelling and 1
    // keeps the form open.
    void cancelQuestion_data()
    {
        QTest::addColumn<bool>("changed");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::newRow("unchanged") << false << -1 << true;
        QTest::newRow("changed, kept") << true << 1 << false;
        QTest::newRow("changed, confirmed") << true << 0 << true;
    }

    void cancelQuestion()
    {
        QFETCH(bool, changed);
        QFETCH(int, answer);
        QFETCH(bool, closed);
        m_controller->showConferenceWindow(newMeeting(), 0, KivoConferenceFormOptions());
        deliver();
        QPointer<KivoConferenceWindow> form = m_controller->conferenceWindow();
        // A different choice in the form's first combo box is enough to count as a change.
        if (changed)
            form->findChild<QComboBox *>()->setCurrentIndex(1);
        // The answer is queued before the click, as the question is asked while the click is being
        // handled.
        if (answer >= 0)
            KivoUtilsTesting::enqueueMessageBoxAnswer(answer);
        form->findChild<KivoToolButton *>(QStringLiteral("conference_btn_cancel"))->click();
        // The comparison covers the whole list of boxes, so an unchanged form must close without
        // asking and a changed one must ask just once.
        QCOMPARE(KivoUtilsTesting::noticeTexts(QStringLiteral("message_box")),
                 changed ? QStringList{kText_cancel_arrange_conference_alert_msg} : QStringList());
        if (closed) {
            // The form is deleted later, not during the click. Its context is freed once, and that
            // call is counted only after deliver().
            QTRY_VERIFY(form.isNull());
            QVERIFY(!m_controller->conferenceWindow());
            deliver();
            QCOMPARE(calls("kivo_appdc_conference_free_context"), 1);
        } else {
            QVERIFY(form && form->isVisible());
        }
    }

    // None of the form's fields is touched. The question must appear because the attendees
    // reported on cancelling, here Eve with id 5, differ from those the meeting was opened with.
    void unchangedEditWithOtherAttendees()
    {
        KivoConferenceModel meeting = newMeeting();
        meeting.id = QStringLiteral("c1");
        meeting.subject = QStringLiteral("Review");
        meeting.beginTime = QDateTime::currentDateTime().addDays(1);
        meeting.setDurationMinutes(60);
        // The second argument is 1 for changing an existing meeting and 0 for a new one. It also
        // decides which question is asked.
        m_controller->showConferenceWindow(meeting, 1, KivoConferenceFormOptions());
        deliver();
        QPointer<KivoConferenceWindow> form = m_controller->conferenceWindow();
        // This is scripted after the opening has finished, so it answers the attendee query that
        // the cancelling makes and not an earlier one.
        KivoAppDCTesting::scriptNext(KivoAppDCReply::ConferenceAttendees,
                                     KivoAppDCScript::payload(R"({"attendees":[{"id":5,"name":"Eve","email":"eve@rilo.invalid"}]})"));
        KivoUtilsTesting::enqueueMessageBoxAnswer(1);
        m_controller->onConferenceEidtCancel(1);
        deliver();
        QCOMPARE(KivoUtilsTesting::noticeTexts(QStringLiteral("message_box")),
                 QStringList{kText_cancel_edit_conference_alert_msg});
        // Answer 1 keeps the form, so it is still there after everything has been delivered.
        QVERIFY(form);
    }

    void detailPanel()
    {
        QWidget *home = kivoAccountControllerManager()->controller<KivoConferenceHomeController>(true)->homeWindow();
        m_controller->showConferenceDetailWindow(home);
        QPointer<KivoConferenceDetailWindow> first = m_controller->conferenceDetailWindow();
        QVERIFY(first && first->isVisible());
        QCOMPARE(first->currentPageIndex(), 0);
        m_controller->showConferenceDetailWindow(home);
        // The old panel is gone as soon as the call returns, without any waiting, so two panels
        // are not on screen together.
        QVERIFY(first.isNull());
        QPointer<KivoConferenceDetailWindow> second = m_controller->conferenceDetailWindow();
        QVERIFY(second && second->isVisible());

        QSignalSpy refresh(m_controller, &KivoConferenceController::conferenceDetailRefreshRequest);
        m_controller->setConferenceDetailId(QStringLiteral("c1"), QStringLiteral("i1"));
        m_controller->showConferenceDetailError(QStringLiteral("ignored"));
        // Page 0 is shown until something arrives, page 1 for an error and page 2 for the meeting
        // itself.
        QCOMPARE(second->currentPageIndex(), 1);
        // The controller passes the panel's request on as its own signal, which is what the spy
        // counts.
        emit second->refreshRequest(QStringLiteral("c1"), QStringLiteral("i1"));
        QCOMPARE(refresh.count(), 1);

        KivoConferenceModel meeting = newMeeting();
        meeting.id = QStringLiteral("c1");
        meeting.instanceId = QStringLiteral("i1");
        meeting.tokenId = QStringLiteral("987654321");
        // Status 2 makes the join button available, which the click below needs.
        meeting.status = 2;
        meeting.beginTime = QDateTime::currentDateTime();
        m_controller->displayConferenceDetail(meeting);
        QCOMPARE(second->currentPageIndex(), 2);
        QSignalSpy enter(m_controller, &KivoConferenceController::enterConferenceRequest);
        second->findChild<KivoToolButton *>(QStringLiteral("conference_detail_btn_join"))->click();
        QCOMPARE(enter.count(), 1);
        // The number goes out as plain digits, without the dashes the panel shows, along with the
        // instance id and the name of the page it came from.
        QCOMPARE(enter.first(), (QVariantList{QStringLiteral("987654321"), QStringLiteral("i1"),
                                              QStringLiteral("page_detail"), 10001}));
        // Joining also closes the panel: it starts to slide out at once and is deleted at the end
        // of the slide, hence the generous wait.
        QVERIFY(second->isHiding());
        QTRY_VERIFY_WITH_TIMEOUT(second.isNull(), 5000);
        QVERIFY(!m_controller->conferenceDetailWindow());
    }

    void closeAll()
    {
        m_controller->showConferenceWindow(newMeeting(), 0, KivoConferenceFormOptions());
        QWidget *home = kivoAccountControllerManager()->controller<KivoConferenceHomeController>(true)->homeWindow();
        m_controller->showConferenceDetailWindow(home);
        // The pointers are taken before closing, as the controller may no longer hand the windows
        // out afterwards while they still exist.
        QPointer<KivoConferenceWindow> form = m_controller->conferenceWindow();
        QPointer<KivoConferenceDetailWindow> detail = m_controller->conferenceDetailWindow();
        m_controller->closeAllWindows();
        QTRY_VERIFY(form.isNull());
        QTRY_VERIFY(detail.isNull());
        deliver();
        QCOMPARE(calls("kivo_appdc_conference_free_context"), 1);
    }

private:
    // Owned by the test: taken in init() and deleted in cleanup() after the windows opened over it
    // are closed.
    QWidget *m_homeView = nullptr;
    // Belongs to the manager and is looked up anew for each test, so it is not deleted here.
    KivoConferenceController *m_controller = nullptr;
};

QTEST_MAIN(TestConferenceController)
#include "tst_kivoconferencecontroller.moc"
