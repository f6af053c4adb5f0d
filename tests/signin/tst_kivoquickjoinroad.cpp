// Joining without an account through the real home window on the data-collection library's
// embedded default (threaded, local store): a seeded meeting by its number as a guest, and a
// meeting with a password through the password page.

#include "app/kivouitexts.h"
#include "home/kivohomecontroller.h"
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "platform/kivoutils/kivolineedit.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "platform/localbackend/kivolocalbackend.h"
#include "platform/localbackend/kivolocalroomtoken.h"
#include "platform/oscompat/kivotimescale.h"
#include "services/roomlogin/kivoroomloginhandler.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "signin/kivoenterroompasswordpage.h"
#include "signin/kivohomeentrycontroller.h"
#include "signin/kivohomeentrywindow.h"
#include "signin/kivolistvieweditor.h"
#include "signin/kivoquickjoinpage.h"
#include "tests/support/kivoteststart.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

namespace {
const QString kOpenMeeting = QStringLiteral("900000001");
// The second meeting's row must already exist in the store: the test only sets kMeetingPassword on
// it with an UPDATE, which creates no row.
const QString kLockedMeeting = QStringLiteral("900000002");
const QString kMeetingPassword = QStringLiteral("246810");

// Returns the Qt editor inside the named field, or null when the page has no such field. The
// callers type into the result without a check.
QLineEdit *inner(QWidget *page, const char *name)
{
    auto *field = page->findChild<KivoLineEdit *>(name);
    return field ? field->lineEdit() : nullptr;
}

// The request carries its encoded token as the first signal argument. The index must lie below
// spy.size(), so the callers wait for the emission before they decode it.
KivoLocalRoomToken tokenOf(const QSignalSpy &spy, int at)
{
    KivoLocalRoomToken token;
    token.decode(spy.at(at).at(0).toString().toUtf8());
    return token;
}
} // namespace

class TestKivoQuickJoinRoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void guestJoinsByNumber();
};

void TestKivoQuickJoinRoad::initTestCase()
{
    initUiTexts();
    QVERIFY(KivoTestStart::startAppMiscService());
    KivoCoreService::instance()->initAccountService();
    KivoCoreService::instance()->initConferenceService();
    KivoCoreService::instance()->initAnalytics();
    // The library answers in its own time here, so each result below is awaited with QTRY_ macros
    // or wait() and not read straight after a key press.
    KivoAppDCTesting::setDeterministic(false);
    kivoSetTimeScale(0.01);
}

void TestKivoQuickJoinRoad::guestJoinsByNumber()
{
    KivoUtilsTesting::clearNotices();
    KivoHomeController home;
    home.showMainView(true, true);
    auto *entry = home.mainView()->findChild<KivoHomeEntryWindow *>();
    auto *controller = home.findChild<KivoHomeEntryController *>();
    QVERIFY(entry && controller);
    // This spy lives through both scenarios: emission 0 is the guest's request and emission 1 the
    // one with the password.
    QSignalSpy enter(controller, &KivoHomeEntryController::enterRoomRequested);

    entry->findChild<KivoToolButton *>("btn_tab_quick_atttend")->click();
    // Page types are plain numbers: 10 is the quick join page, and 11 further down is the password
    // page.
    QCOMPARE(controller->currentPageType(), 10);
    auto *page = entry->findChild<KivoQuickJoinPage *>();
    QLineEdit *number = page->findChild<KivoListViewEditor *>("list_conference_history")->lineEdit();
    QLineEdit *name = inner(page, "edit_user_name");
    QTest::keyClicks(number, kOpenMeeting);
    QTest::keyClicks(name, "Guest Ann");
    // Watched from the start: under load the meeting may be entered while the request is checked.
    QSignalSpy entered(&home, &KivoHomeController::roomLoginSucceed);
    QTest::keyClick(name, Qt::Key_Return);
    QTRY_COMPARE(enter.size(), 1);
    KivoLocalRoomToken open = tokenOf(enter, 0);
    QCOMPARE(open.number, kOpenMeeting);
    QCOMPARE(open.userName, QString("Guest Ann"));
    QVERIFY(!open.hasPassword);
    // The seeded meeting lets attendees in with camera and microphone on.
    QCOMPARE(enter.at(0).at(1).toInt(), 8);
    // The guest enters the meeting, then leaves it again.
    QVERIFY(entered.count() == 1 || entered.wait(30000));
    KivoRoomLoginHandler *handler = KivoCoreService::instance()->roomService()->loginHandler();
    // The spy has to exist before logout(), or a quick answer would be missed. The check below
    // looks at the count first because wait() reports only emissions that come after it is called.
    QSignalSpy left(handler, &KivoRoomLoginHandler::logouted);
    handler->logout();
    QVERIFY(left.count() == 1 || left.wait(30000));
    KivoCoreService::instance()->uninitRoomService();
    home.handleNativeRoomDestroyed();

    // A meeting with a password: the password page asks for it.
    QVERIFY(KivoLocalBackend::exec(QStringLiteral("UPDATE meetings SET password = ? WHERE number = ?"),
                                   {kMeetingPassword, kLockedMeeting}));
    QTest::mouseClick(number, Qt::LeftButton);
    // The same page is used again. Its number is replaced, while the name is not typed a second
    // time.
    number->setText(kLockedMeeting);
    QTest::keyClick(name, Qt::Key_Return);
    QTRY_COMPARE(controller->currentPageType(), 11);
    auto *passwordPage = entry->findChild<KivoEnterRoomPasswordPage *>();
    QCOMPARE(passwordPage->pendingRoomId(), kLockedMeeting);
    QLineEdit *password = inner(passwordPage, "edit_password");
    QTest::keyClicks(password, "111111");
    QTest::keyClick(password, Qt::Key_Return);
    QTRY_VERIFY(KivoUtilsTesting::noticeTexts("top_tip").contains(kText_pwd_error));
    // The count is read only after the tip has appeared. Read earlier, it would still be 1 simply
    // because the answer had not come.
    QCOMPARE(enter.size(), 1);

    // keyClicks adds to the present text, so without the clearing the field would hold
    // 111111246810.
    password->clear();
    QTest::keyClicks(password, kMeetingPassword);
    QTest::keyClick(password, Qt::Key_Return);
    QTRY_COMPARE(enter.size(), 2);
    // Emission 1 exists because the count of 2 was awaited just before.
    KivoLocalRoomToken locked = tokenOf(enter, 1);
    QCOMPARE(locked.number, kLockedMeeting);
    QVERIFY(locked.hasPassword);
}

QTEST_MAIN(TestKivoQuickJoinRoad)
#include "tst_kivoquickjoinroad.moc"
