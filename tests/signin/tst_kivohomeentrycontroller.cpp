// The sign-in entry controller: the window with its twelve pages, page moves and the back
// action, the header's misc button, the code actions' request types, the page signals, the
// sign-in options the preferences allow, and the busy states and tips of a meeting entry.

#include "app/kivouitexts.h"
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "platform/kivoutils/kivoindicatorwrapper.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "services/kivoaccountservice.h"
#include "services/kivocoreservice.h"
#include "settings/kivosettingsmodel.h"
#include "signin/kivoaccountactivepage.h"
#include "signin/kivoenterroompasswordpage.h"
#include "signin/kivohomeentrycontroller.h"
#include "signin/kivohomeentrycontrollerprivate.h"
#include "signin/kivohomeentrywindow.h"
#include "signin/kivologinpage.h"
#include "signin/kivoquickjoinpage.h"
#include "signin/kivoregisterpage.h"
#include "signin/kivoresetpasswordpage.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivoteststart.h"

#include <QAction>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QtTest>

namespace {
// Text logged in front of a tracked event. It ends in a space, so a test appends the event name
// directly, as in kTrack + "Click_FirstPage", and gets a piece of the logged line to search for.
const QString kTrack = QStringLiteral("[Analytics][KivoAnalytics::trackEvent] track event: ");
} // namespace

// Runs a real controller with its window and checks the results through the window's widgets, the
// private object, signal spies, captured log lines and recorded notices. init() gives each test,
// and each data row, a fresh controller, host and window. The settings model, the account service
// and the feature bits are shared by the whole process, so the tests that write settings clear
// them at their end and init() sets the feature bits again. Pages are moved either by switchPage()
// on the window or by clicks and page signals, depending on which path is under test.
class TestKivoHomeEntryController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void windowOnceWithTwelvePages();
    void nothingWithoutWindow();
    void signInTabsReturnToCodeSignIn();
    void backAction_data();
    void backAction();
    void twinPagesKeepPreviousPage();
    void miscButtonAndClicks();
    void requestTypes_data();
    void requestTypes();
    void pageChangeResetsCodeActions();
    void loginPageSignals();
    void quickJoinPageSignals();
    void signInOptions_data();
    void signInOptions();
    void storedSignInValues();
    void accountNameReachesPagesOnce();
    void roomLoginFailure_data();
    void roomLoginFailure();
    void busyStatesOfMeetingEntry();

private:
    // The cast relies on window() giving a KivoHomeEntryWindow behind its QWidget pointer. It is
    // usable only while the window built in init() lives.
    KivoHomeEntryWindow *entryWindow() const { return static_cast<KivoHomeEntryWindow *>(m_window); }
    // The private object is reached as a QObject child of the controller, so it is found by type
    // and no accessor is needed.
    KivoHomeEntryControllerPrivate *priv() const { return m_controller->findChild<KivoHomeEntryControllerPrivate *>(); }
    KivoToolButton *button(const char *name) const { return m_window->findChild<KivoToolButton *>(name); }
    // Goes through the pages in order, so the last one is shown and the one before it is where it
    // was entered from: {1, 3} leaves 3 showing with 1 behind it.
    void path(const QList<int> &types) const
    {
        for (int type : types)
            entryWindow()->switchPage(type);
    }

    KivoHomeEntryController *m_controller = nullptr;
    // Parent of the window, so deleting the host deletes the window too.
    QWidget *m_host = nullptr;
    // Not owned: it dies with m_host, and it is not updated when a test builds a second window.
    QWidget *m_window = nullptr;
};

// Runs once before the tests. A failed check here makes Qt Test skip the test functions, so none
// of them runs without the services. Analytics is started because many checks look for its event
// lines in the log.
void TestKivoHomeEntryController::initTestCase()
{
    initUiTexts();
    QVERIFY(KivoTestStart::startAppMiscService());
    KivoCoreService::instance()->initAccountService();
    KivoCoreService::instance()->initAnalytics();
    QVERIFY(kivoSettingsModel());
}

// Runs before each test function and each data row, and leaves page 0 showing in a visible host.
void TestKivoHomeEntryController::init()
{
    // signInOptions() narrows these bits for the whole process. They are set back to all ones
    // before the window is built, because the sign-in pages are built according to them.
    KivoAppDCTesting::setFeatureBits(0xFFFFFFFFu);
    KivoUtilsTesting::clearNotices();
    m_controller = new KivoHomeEntryController;
    m_host = new QWidget;
    m_window = m_controller->window(m_host);
    m_controller->showLoginPage();
    m_host->show();
}

// The host goes first and takes the window with it, then the controller goes. The controller
// therefore has to cope with its window ending before it does.
void TestKivoHomeEntryController::cleanup()
{
    delete m_host;
    delete m_controller;
    m_controller = nullptr;
    m_window = nullptr;
}

void TestKivoHomeEntryController::windowOnceWithTwelvePages()
{
    // A second call returns the same window, and its null argument does not take the window away
    // from the host it already has.
    QCOMPARE(m_controller->window(nullptr), m_window);
    QCOMPARE(m_window->parentWidget(), m_host);
    // The window opens with the password sign-in page; the others are built when first asked
    // for, each in the place its type reserved.
    QCOMPARE(m_window->findChildren<IKivoHomePage *>().size(), 1);
    QCOMPARE(m_controller->currentPageType(), 0);

    // The layout is reached through the shown page's parent, so the test needs no name for the
    // page container.
    auto *stack = qobject_cast<QStackedLayout *>(entryWindow()->currentPage()->parentWidget()->layout());
    QVERIFY(stack);
    // All twelve places are in the layout while a single page is built, so a page's index equals
    // its type from the start.
    QCOMPARE(stack->count(), 12);
    // page() builds a missing page. The index check shows that the new page took over its reserved
    // place and did not shift the others.
    for (int type = 0; type < 12; ++type)
        QCOMPARE(stack->indexOf(priv()->page(type)), type);
    // Asking for the pages raised the built ones from 1 to 12, but neither added places to the
    // layout nor changed the shown page.
    QCOMPARE(m_window->findChildren<IKivoHomePage *>().size(), 12);
    QCOMPARE(stack->count(), 12);
    QCOMPARE(m_controller->currentPageType(), 0);
    const int loginModes[] = {0, 1, 2};
    for (int type = 0; type < 3; ++type)
        QCOMPARE(qobject_cast<KivoLoginPage *>(priv()->page(type))->mode(), loginModes[type]);
    // Types 3, 4 and 5 share one class and differ by mode 0, 1 and 2, hence type - 3.
    for (int type = 3; type < 6; ++type)
        QCOMPARE(qobject_cast<KivoRegisterPage *>(priv()->page(type))->mode(), type - 3);
    QCOMPARE(qobject_cast<KivoResetPasswordPage *>(priv()->page(7))->mode(), 1);
    QCOMPARE(qobject_cast<KivoAccountActivePage *>(priv()->page(8))->mode(), 0);
    QCOMPARE(qobject_cast<KivoAccountActivePage *>(priv()->page(9))->mode(), 1);
    QVERIFY(qobject_cast<KivoQuickJoinPage *>(priv()->page(10)));
    QVERIFY(qobject_cast<KivoEnterRoomPasswordPage *>(priv()->page(11)));

    // On page 11 the sign-in action carries the plain sign-in text and starts disabled, while the
    // reset action stays enabled.
    entryWindow()->switchPage(11);
    QCOMPARE(button("btn_page_title")->text(), kText_input_conference_pwd);
    QCOMPARE(priv()->loginAction->text(), kText_login);
    QVERIFY(!priv()->loginAction->isEnabled());
    QVERIFY(priv()->resetAction->isEnabled());
    QVERIFY(!priv()->quickJoinAction->isEnabled());

    // The window's end is noticed: a new one is built on the next call.
    delete m_host;
    // Cleared at once, so that cleanup() deletes null and not a dead host if a check fails before
    // the new host is made.
    m_host = nullptr;
    // The controller outlives its window: the page type falls back to -1, and page() gives null
    // where it would otherwise build a page.
    QCOMPARE(m_controller->currentPageType(), -1);
    QVERIFY(!priv()->page(0));
    m_host = new QWidget;
    QWidget *again = m_controller->window(m_host);
    QVERIFY(again);
    QCOMPARE(again->findChildren<IKivoHomePage *>().size(), 1);
}

// Calls the public entry points on a controller that was never asked for a window. They must
// return without a crash and without showing a notice.
void TestKivoHomeEntryController::nothingWithoutWindow()
{
    KivoHomeEntryController bare;
    QCOMPARE(bare.currentPageType(), -1);
    bare.showLoginPage();
    bare.showTip("tip");
    bare.onEnterRoomResponse(true);
    bare.onRoomLoginFailed(1);
    bare.onConferenceEnded(false);
    bare.attachRoomHistoryModel(nullptr);
    QVERIFY(KivoUtilsTesting::notices().isEmpty());
    // The automatic sign-in still answers when there is no window, but not within the call: the
    // count is 0 right after it, and the signal carrying false arrives once the event loop runs.
    QSignalSpy autoLogin(&bare, &KivoHomeEntryController::autoLoginResponse);
    bare.tryAutoLogin();
    QCOMPARE(autoLogin.count(), 0);
    // wait() runs the event loop until the signal comes or its time limit passes, and returns
    // false in the latter case.
    QVERIFY(autoLogin.wait());
    QCOMPARE(autoLogin.at(0).at(0).toBool(), false);
}

// Page 1 must be remembered while quick join shows, so the sign-in tab returns there and not to
// page 0.
void TestKivoHomeEntryController::signInTabsReturnToCodeSignIn()
{
    KivoLogCapture log;
    QSignalSpy types(m_controller, &KivoHomeEntryController::pageTypeChanged);
    entryWindow()->switchPage(1);
    button("btn_tab_quick_atttend")->click();
    QCOMPARE(m_controller->currentPageType(), 10);
    button("btn_home_login")->click();
    QCOMPARE(m_controller->currentPageType(), 1);
    // The three changes are 0 to 1, 1 to 10 and 10 to 1. The signal carries the old type first and
    // the new one second, so the last pair is {10, 1}.
    QCOMPARE(types.count(), 3);
    QCOMPARE(types.last(), QVariantList({10, 1}));
    // Only the two tab clicks are tracked. The direct switchPage(1) changes the page as well but
    // logs no such event.
    const QStringList events = log.matching(kTrack + "Click_FirstPage");
    QCOMPARE(events.size(), 2);
    QVERIFY(events[0].endsWith("pro: first_page_operation, value: click_quick_join_button"));
    QVERIFY(events[1].endsWith("pro: first_page_operation, value: click_login_button"));
}

// steps are the pages gone through after page 0, and back is the page expected after one back
// click. Pages 0 and 1 stay, 2, 6 and 7 go to 0, and 11 goes to 10 whatever came before. The
// remaining rows return to the page they were entered from.
void TestKivoHomeEntryController::backAction_data()
{
    QTest::addColumn<QList<int>>("steps");
    QTest::addColumn<int>("back");
    // The page before is 1, so staying on 0 shows that page 0 ignores it.
    QTest::newRow("0 stays") << QList<int>{1, 0} << 0;
    QTest::newRow("1 stays") << QList<int>{1} << 1;
    QTest::newRow("2 to 0") << QList<int>{1, 2} << 0;
    QTest::newRow("3 to previous") << QList<int>{1, 3} << 1;
    QTest::newRow("4 to previous") << QList<int>{2, 4} << 2;
    QTest::newRow("5 to previous") << QList<int>{1, 5} << 1;
    QTest::newRow("6 to 0") << QList<int>{1, 6} << 0;
    QTest::newRow("7 to 0") << QList<int>{10, 7} << 0;
    QTest::newRow("8 to previous") << QList<int>{2, 8} << 2;
    QTest::newRow("9 to previous") << QList<int>{1, 9} << 1;
    QTest::newRow("10 to previous") << QList<int>{1, 10} << 1;
    // Page 10 was never shown on this path: the target is fixed and not taken from the pages
    // visited.
    QTest::newRow("11 to 10") << QList<int>{1, 11} << 10;
}

void TestKivoHomeEntryController::backAction()
{
    QFETCH(QList<int>, steps);
    QFETCH(int, back);
    path(steps);
    // Enabled after the path, since a page change would disable it again. The check below then
    // shows that the back click disables it, even in the rows where the page stays the same.
    priv()->loginAction->setEnabled(true);
    // Capture starts after the path, so the lines counted below come from the back click alone.
    KivoLogCapture log;
    button("btn_page_back")->click();
    QCOMPARE(m_controller->currentPageType(), back);
    QVERIFY(!priv()->loginAction->isEnabled());
    QVERIFY(log.contains("[HOME ENTRY][KivoHomeEntryControllerPrivate::onPageBackTriggered] entry"));
    // The pending code and sign-in requests are forgotten.
    QCOMPARE(log.matching("[KivoAccountService::clearSeqs] entry").size(), 1);
    // The header title is a back button as well.
    path({1, 11});
    button("btn_page_title")->click();
    QCOMPARE(m_controller->currentPageType(), 10);
}

// Pages 3 and 4, like 6 and 7, are two forms of one step. Moving between them must not replace the
// previous page, or back would bounce between the twins and never leave them.
void TestKivoHomeEntryController::twinPagesKeepPreviousPage()
{
    path({1, 3});
    button("btn_page_misc")->click();
    QCOMPARE(m_controller->currentPageType(), 4);
    button("btn_page_misc")->click();
    QCOMPARE(m_controller->currentPageType(), 3);
    // 1 to 3 stored 1. The moves 3 to 4 and 4 to 3 left it alone, so back leads to 1.
    QCOMPARE(priv()->previousPageType, 1);
    button("btn_page_back")->click();
    QCOMPARE(m_controller->currentPageType(), 1);

    // The same holds for direct switches without the misc button: 2 to 6 stores 2, and 6 to 7 to 6
    // keeps it.
    path({2, 6, 7, 6});
    QCOMPARE(priv()->previousPageType, 2);
}

void TestKivoHomeEntryController::miscButtonAndClicks()
{
    KivoToolButton *misc = button("btn_page_misc");
    // Each path ends on the page to check. Most hidden cases start at 3, where the button shows,
    // so they prove that the page change hides it. For 8 and 9 the expected state is the one the
    // page before left: shown after 3, hidden after 0.
    const struct
    {
        QList<int> path;
        bool visible;
    } rows[] = {
        {{3}, true}, {{4}, true}, {{6}, true}, {{7}, true}, {{3, 0}, false}, {{3, 1}, false}, {{3, 2}, false},
        {{3, 5}, false}, {{3, 10}, false}, {{3, 11}, false}, {{3, 8}, true}, {{0, 9}, false},
    };
    for (const auto &row : rows) {
        path(row.path);
        // isHidden() tells the button's own state, whether or not the widgets around it are shown.
        QCOMPARE(!misc->isHidden(), row.visible);
    }

    KivoLogCapture log;
    // Each row holds the page to start on, the twin expected after a misc click, and the tail of
    // the event that the click must log.
    const struct
    {
        int from;
        int to;
        QString event;
    } clicks[] = {
        {3, 4, "Click_Sign_Up_Type, pro: sign_up_operation, value: click_signup_email_button"},
        {4, 3, "Click_Sign_Up_Type, pro: sign_up_operation, value: click_signup_cellphone_button"},
        {6, 7, "Click_Forgot_Password_Type, pro: forgot_password_operation, value: click_email_retrieve_button"},
        {7, 6, "Click_Forgot_Password_Type, pro: forgot_password_operation, value: click_cellphone_retrieve_button"},
    };
    for (const auto &click : clicks) {
        path({click.from});
        // The window's signal is emitted directly, so the controller's reaction is tested apart
        // from the button that normally causes it.
        emit entryWindow()->pageMiscClicked();
        QCOMPARE(m_controller->currentPageType(), click.to);
        QVERIFY2(log.contains(kTrack + click.event), qPrintable(click.event));
    }
    // Elsewhere the misc click does nothing.
    path({8});
    // The rows above logged events of their own. They are dropped here so that the empty result
    // below speaks for page 8 alone.
    log.clear();
    emit entryWindow()->pageMiscClicked();
    QCOMPARE(m_controller->currentPageType(), 8);
    QVERIFY(log.matching(kTrack).isEmpty());
}

// Expected request types of the two code actions after a switch to the page. Some pages set both,
// such as 4 with 128 and 128, and some just one, such as 3, which sets the phone action to 1 and
// leaves the mail action as it was.
void TestKivoHomeEntryController::requestTypes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("mail");
    QTest::addColumn<int>("phone");
    // -1: the type set before (99) stays
    QTest::newRow("0") << 0 << -1 << -1;
    QTest::newRow("1") << 1 << 4 << 4;
    QTest::newRow("2") << 2 << 8 << 8;
    QTest::newRow("3") << 3 << -1 << 1;
    QTest::newRow("4") << 4 << 128 << 128;
    QTest::newRow("5") << 5 << -1 << 32;
    QTest::newRow("6") << 6 << -1 << 2;
    QTest::newRow("7") << 7 << 2 << -1;
    QTest::newRow("8 without source") << 8 << -1 << -1;
    QTest::newRow("10") << 10 << -1 << -1;
    QTest::newRow("11") << 11 << -1 << -1;
}

void TestKivoHomeEntryController::requestTypes()
{
    QFETCH(int, type);
    QFETCH(int, mail);
    QFETCH(int, phone);
    // No row expects 99, so finding it afterwards means that the switch did not write the
    // property. For type 7 the mail action becomes 2 and the phone action still holds 99.
    priv()->mailCodeAction->setProperty("request_type", 99);
    priv()->phoneCodeAction->setProperty("request_type", 99);
    entryWindow()->switchPage(type);
    QCOMPARE(priv()->mailCodeAction->property("request_type").toInt(), mail < 0 ? 99 : mail);
    QCOMPARE(priv()->phoneCodeAction->property("request_type").toInt(), phone < 0 ? 99 : phone);
}

// Sets up the state of a running code countdown by hand, with its text, disabled actions and
// timer, and checks that a page change ends it.
void TestKivoHomeEntryController::pageChangeResetsCodeActions()
{
    KivoHomeEntryControllerPrivate *p = priv();
    p->phoneCodeAction->setText("45");
    p->phoneCodeAction->setEnabled(false);
    p->mailCodeAction->setEnabled(false);
    p->verifyAction->setEnabled(true);
    // A minute is far longer than the test takes, so an inactive timer below was stopped by the
    // page change and did not run out.
    p->countdownTimer->start(60000);
    entryWindow()->switchPage(3);
    QVERIFY(!p->countdownTimer->isActive());
    QVERIFY(!p->verifyAction->isEnabled());
    for (QAction *action : {p->phoneCodeAction, p->mailCodeAction}) {
        QCOMPARE(action->text(), kText_get_veri_code_p);
        QVERIFY(action->isEnabled());
    }
}

// Emits the sign-in pages' signals directly and checks the page each one leads to. Asking for the
// three pages first builds them without showing them.
void TestKivoHomeEntryController::loginPageSignals()
{
    KivoHomeEntryControllerPrivate *p = priv();
    auto *password = qobject_cast<KivoLoginPage *>(p->page(0));
    auto *code = qobject_cast<KivoLoginPage *>(p->page(1));
    auto *verify = qobject_cast<KivoLoginPage *>(p->page(2));
    KivoLogCapture log;

    // Enabled by hand, so that the disabled state seen after the signal is a result of the page
    // change.
    p->loginAction->setEnabled(true);
    p->verifyAction->setEnabled(true);
    emit password->verificationCodeLoginRequest();
    QCOMPARE(m_controller->currentPageType(), 1);
    QVERIFY(!p->loginAction->isEnabled());

    emit code->accountLoginRequest();
    QCOMPARE(m_controller->currentPageType(), 0);

    emit password->registerRequest();
    QCOMPARE(m_controller->currentPageType(), 3);
    QVERIFY(log.contains(kTrack + "Sign_Up, pro: current_page, value: cellphone_pwd_login"));

    path({1});
    emit code->forgetPasswordRequest();
    QCOMPARE(m_controller->currentPageType(), 6);

    path({1});
    // Mail sign-in has no page of its own. It is page 0 with account kind 1, which is why the next
    // register request from that page logs email_login where it logged cellphone_pwd_login before.
    emit code->mailLoginRequest();
    QCOMPARE(m_controller->currentPageType(), 0);
    QCOMPARE(password->accountKind(), 1);
    emit password->registerRequest();
    QVERIFY(log.contains(kTrack + "Sign_Up, pro: current_page, value: email_login"));

    path({2});
    emit verify->registerRequest();
    QCOMPARE(m_controller->currentPageType(), 3);
    QVERIFY(log.contains(kTrack + "Sign_Up, pro: current_page, value: cellphone_code_login"));

    // From page 0 while another page shows: the switch happens, the event does not.
    log.clear();
    emit password->registerRequest();
    QCOMPARE(m_controller->currentPageType(), 3);
    QVERIFY(log.matching(kTrack).isEmpty());

    path({0});
    emit password->forgetPasswordRequest();
    QCOMPARE(m_controller->currentPageType(), 6);
}

void TestKivoHomeEntryController::quickJoinPageSignals()
{
    auto *quickJoin = qobject_cast<KivoQuickJoinPage *>(priv()->page(10));
    QSignalSpy removed(m_controller, &KivoHomeEntryController::historyRemoveRequest);
    // An invalid index will do, as only the passing on of the signal is checked.
    emit quickJoin->historyRemoveRequest(QModelIndex());
    QCOMPARE(removed.count(), 1);

    emit quickJoin->userNameUpdated("Guest Li");
    QCOMPARE(kivoSettingsModel()->quickJoinName(), QString("Guest Li"));

    // A stored name is put into the page of the next window.
    KivoHomeEntryController other;
    QWidget host;
    other.window(&host);
    // The quick-join page does not exist yet, so the stored name has to be put in when the page is
    // built on request.
    QVERIFY(!host.findChild<KivoQuickJoinPage *>());
    auto *page = other.findChild<KivoHomeEntryControllerPrivate *>()->quickJoinPage();
    QCOMPARE(page->userName(), QString("Guest Li"));
    // The settings model is shared, so the name is cleared for the tests that follow.
    kivoSettingsModel()->setQuickJoinName(QString());
}

// options is a bit mask that in these rows equals the lowest three feature bits: ~2 gives 5, ~1
// gives 6 and ~7 gives 0. Bit 1 stands for the register button, bit 4 for the weixin button, and
// switchShown is true where bit 2 is set.
void TestKivoHomeEntryController::signInOptions_data()
{
    QTest::addColumn<quint32>("features");
    QTest::addColumn<int>("options");
    QTest::addColumn<bool>("switchShown");
    QTest::newRow("all") << 0xFFFFFFFFu << 7 << true;
    QTest::newRow("no 2") << ~2u << 5 << false;
    QTest::newRow("no 1") << ~1u << 6 << true;
    QTest::newRow("no 1, 2, 4") << ~7u << 0 << false;
}

void TestKivoHomeEntryController::signInOptions()
{
    QFETCH(quint32, features);
    QFETCH(int, options);
    QFETCH(bool, switchShown);
    // Set before a new controller builds its window. The one from init() was already built with
    // all bits on.
    KivoAppDCTesting::setFeatureBits(features);
    KivoHomeEntryController controller;
    QWidget host;
    controller.window(&host);
    auto *p = controller.findChild<KivoHomeEntryControllerPrivate *>();
    for (int type = 0; type < 3; ++type) {
        auto *page = qobject_cast<KivoLoginPage *>(p->page(type));
        QVERIFY(page);
        // findChild() returns null for a missing widget, so a refused option means that the button
        // was not created at all, not that it is merely hidden.
        QCOMPARE(bool(page->findChild<QWidget *>("btn_to_register")), bool(options & 1));
        QCOMPARE(bool(page->findChild<QWidget *>("btn_weixin_login")), bool(options & 4));
        if (page->mode() == 2)
            continue;
        auto *switchButton = page->findChild<QWidget *>("btn_page_switch");
        // Page mode 0 offers the switch only when the preferences allow it, mode 1 in any case.
        // With ~2 the button is missing or hidden in mode 0 and still shown in mode 1.
        QCOMPARE(switchButton && !switchButton->isHidden(), page->mode() != 0 || switchShown);
    }
}

// Stored values are read when a controller sets up its window, so each part writes the settings
// first and then builds its own. The inner scopes end one controller before the next part changes
// the settings.
void TestKivoHomeEntryController::storedSignInValues()
{
    KivoSettingsModel *settings = kivoSettingsModel();
    KivoAccountService *account = KivoCoreService::instance()->accountService();
    settings->setLoginName("13800000000");
    settings->setCountryCode("+852");
    {
        KivoHomeEntryController controller;
        QWidget host;
        controller.window(&host);
        auto *p = controller.findChild<KivoHomeEntryControllerPrivate *>();
        for (int type = 0; type < 2; ++type)
            QCOMPARE(qobject_cast<KivoLoginPage *>(p->page(type))->account(), QString("13800000000"));
        // The country code goes to an action of the shared account service and not into a page, so
        // it outlives this controller.
        QCOMPARE(account->countryCodeAction()->text(), QString("+852"));
    }
    settings->setCountryCode(QString());
    // Gives the action a known text. An empty stored code must leave it alone and not blank it.
    account->countryCodeAction()->setText("+86");
    {
        KivoHomeEntryController controller;
        QWidget host;
        controller.window(&host);
        QCOMPARE(account->countryCodeAction()->text(), QString("+86"));
    }
    settings->setLoginName(QString());
}

// The first account name is taken over and later ones are ignored, so a name already filled in is
// not replaced.
void TestKivoHomeEntryController::accountNameReachesPagesOnce()
{
    KivoAccountService *account = KivoCoreService::instance()->accountService();
    KivoHomeEntryControllerPrivate *p = priv();
    KivoLogCapture log;
    emit account->accountChanged("13900000000");
    QVERIFY(log.contains("[HOME ENTRY][KivoHomeEntryControllerPrivate::onAccountChanged] account:13900000000"));
    QCOMPARE(qobject_cast<KivoLoginPage *>(p->page(0))->account(), QString("13900000000"));
    // Page 1 was not built when the signal came. It is built by this call, so the name must also
    // reach pages made later.
    QCOMPARE(qobject_cast<KivoLoginPage *>(p->page(1))->account(), QString("13900000000"));
    emit account->accountChanged("13700000000");
    QCOMPARE(qobject_cast<KivoLoginPage *>(p->page(0))->account(), QString("13900000000"));
    // The second signal did not even log the slot's line, so the count stays at 1.
    QCOMPARE(log.matching("onAccountChanged").size(), 1);
}

// 52001105 is the one code here with a tip of its own. Its neighbour 52001106 and 0 both give the
// general network tip.
void TestKivoHomeEntryController::roomLoginFailure_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("tip");
    QTest::newRow("meeting full") << 52001105 << "conference_room_out_limit";
    QTest::newRow("other") << 52001106 << "network_reconnect_failed_tips";
    QTest::newRow("zero") << 0 << "network_reconnect_failed_tips";
}

void TestKivoHomeEntryController::roomLoginFailure()
{
    QFETCH(int, code);
    QFETCH(QString, tip);
    // Taken before the calls, since the busy indicator is attached to the page showing at that
    // time.
    IKivoHomePage *page = entryWindow()->currentPage();
    m_controller->onEnterRoomResponse(true);
    QVERIFY(KivoIndicatorWrapper::hasIndicator(page));
    m_controller->onRoomLoginFailed(code);
    QVERIFY(!KivoIndicatorWrapper::hasIndicator(page));
    // The joining step left a progress notice as well. Filtering by kind leaves just the failure
    // tip, which is aimed at the window and not at the page.
    const auto huds = KivoUtilsTesting::notices("text_hud");
    QCOMPARE(huds.size(), 1);
    QCOMPARE(huds[0].text, tip);
    QCOMPARE(huds[0].target.data(), static_cast<QObject *>(m_window));
}

// While busy, the right container is disabled and the page carries an indicator. Each way out has
// to undo both, or the user could not go on.
void TestKivoHomeEntryController::busyStatesOfMeetingEntry()
{
    QWidget *right = m_window->findChild<QWidget *>("container_right");
    IKivoHomePage *page = entryWindow()->currentPage();

    m_controller->onEnterRoomResponse(true);
    QCOMPARE(KivoUtilsTesting::noticeTexts("progress_hud"), QStringList{"joining_conference"});
    QVERIFY(!right->isEnabled());
    m_controller->onRoomLoginSucceed();
    QVERIFY(right->isEnabled());
    QVERIFY(!KivoIndicatorWrapper::hasIndicator(page));

    // A refused entry shows the network tip at once and never enters the busy state. The list
    // holds this one text, so the success before it gave no tip.
    m_controller->onEnterRoomResponse(false);
    QCOMPARE(KivoUtilsTesting::noticeTexts("text_hud"), QStringList{"network_reconnect_failed_tips"});
    QVERIFY(right->isEnabled());

    // Each row pairs a call that starts the leaving state with a different event that ends it.
    // Member pointers let one loop run both pairs.
    const struct
    {
        void (KivoHomeEntryController::*start)();
        void (KivoHomeEntryController::*stop)();
    } pairs[] = {
        {&KivoHomeEntryController::onRoomLeaving, &KivoHomeEntryController::onRoomKickout},
        {&KivoHomeEntryController::onConferenceWillEnd, &KivoHomeEntryController::handleNativeRoomDestroyed},
    };
    for (const auto &pair : pairs) {
        // Notices add up over the test, so they are cleared to leave exactly one progress text for
        // each pair.
        KivoUtilsTesting::clearNotices();
        (m_controller->*pair.start)();
        QCOMPARE(KivoUtilsTesting::noticeTexts("progress_hud"), QStringList{"room_leaving"});
        QVERIFY(!right->isEnabled());
        (m_controller->*pair.stop)();
        QVERIFY(right->isEnabled());
    }

    m_controller->onRoomLeaving();
    // With true the busy state stays, indicator included. The later call with false is what ends
    // it.
    m_controller->onConferenceEnded(true);
    QVERIFY(KivoIndicatorWrapper::hasIndicator(page));
    QVERIFY(!right->isEnabled());
    m_controller->onConferenceEnded(false);
    QVERIFY(!KivoIndicatorWrapper::hasIndicator(page));
    QVERIFY(right->isEnabled());

    KivoUtilsTesting::clearNotices();
    m_controller->showTip("a tip");
    QCOMPARE(KivoUtilsTesting::noticeTexts("text_hud"), QStringList{"a tip"});
}

// QTEST_MAIN supplies the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestKivoHomeEntryController)
#include "tst_kivohomeentrycontroller.moc"
