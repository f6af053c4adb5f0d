// The personal-centre window: rows per feature flag, filling from an account, the organisation
// row's states and editors, the name editor, page navigation with its title bar, and the
// requests forwarded from the security pages.

#include "app/kivouitexts.h"
#include "personalcenter/kivoaccountbindpage.h"
#include "personalcenter/kivochangepasswordpage.h"
#include "personalcenter/kivoforgetpasswordpage.h"
#include "personalcenter/kivopersonalcenterwindow.h"
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "platform/kivoutils/kivolineedit.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "tests/support/kivoteststart.h"

#include <QAction>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QtTest>

#include <memory>

using AccountService::KivoAccountModel;

namespace {

// Returns a new account on every call, so a test can change its fields without touching another's.
// The defaults describe a joined member with a password and both contacts, and the parameters
// cover what the tests vary most. An empty string for mobile or mail means not bound.
QSharedPointer<KivoAccountModel> makeAccount(int status = 4, const QString &mobile = "13800000000",
                                             const QString &mail = "sam@rilo.invalid")
{
    auto account = QSharedPointer<KivoAccountModel>::create();
    account->m_name = "Sam Smith";
    account->m_cellphone = mobile;
    // Without a plus sign. The mobile row joins it to the number as "86-13800000000".
    account->m_countryCode = "86";
    account->m_email = mail;
    account->m_wxName = "sam_wx";
    account->m_companyName = "Demo Co";
    account->m_departmentName = "Research";
    // 4 means joined, 2 pending and 8 rejected. The tests use 0 and 3 for not joined.
    account->m_bindStatus = status;
    // Shown as the enterprise edition, as 8 is too, while 2 is professional and 0 personal.
    account->m_version = 4;
    account->m_passwordSet = true;
    return account;
}

} // namespace

// Tests the window without its controller. The tests take the controller's part: they fill the
// window with updatePersonalPage(), move it with showPage(), report a verified code with
// onVerifyCodeVerified(), and watch the window's signals with spies. Each test builds its own
// window through makeWindow(), and cleanup() destroys it, so no window state passes from one test
// to the next.
class TestKivoPersonalCenterWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void rowsPerFlags_data();
    void rowsPerFlags();
    void fillFromAccount();
    void organizationStates_data();
    void organizationStates();
    void organizationEditors();
    void organizationButtons();
    void nameEditor();
    void pageNavigationAndTitle();
    void changePasswordNeedsMobileOrMail();
    void bindPageBackAndClose();
    void forwardedRequests_data();
    void forwardedRequests();
    void controllerOperations();

private:
    // Bit 1 adds the WeChat row, bit 2 the edition row and the leave button. The default 3 builds
    // everything.
    KivoPersonalCenterWindow *makeWindow(int flags = 3);
    // Returns null for a row that was not built, which rowsPerFlags() uses as its test for
    // absence.
    QLabel *label(const QString &name) const { return m_window->findChild<QLabel *>(name); }
    // Meant for names that are unique in the window. btn_confirm exists in the name row and in the
    // organisation row, so tests look for it from the row instead.
    KivoToolButton *button(const QString &name) const { return m_window->findChild<KivoToolButton *>(name); }
    // The index in the organisation row's stack: 0 joined, 1 not joined, 2 the editor, 3 pending,
    // 4 rejected.
    int organizationState() const;
    QStackedLayout *stackOf(const QString &container) const;
    // A page of the window's page stack.
    template<typename T>
    T *page(int index) const
    {
        // The cast gives null when the page has another type. "content" must exist, as the result
        // of stackOf() is used unchecked.
        return qobject_cast<T *>(stackOf("content")->widget(index));
    }

    // Owns the window as its parent widget. m_window only points into it and must not be deleted
    // separately.
    std::unique_ptr<QWidget> m_view;
    KivoPersonalCenterWindow *m_window = nullptr;
};

void TestKivoPersonalCenterWindow::initTestCase()
{
    // Runs before the _data functions and tests that use the kText_ strings.
    initUiTexts();
    QVERIFY(KivoTestStart::startAppMiscService());
}

void TestKivoPersonalCenterWindow::init()
{
    KivoUtilsTesting::reset();
    // Without this a confirmation box would wait for a user. A queued 1 declines the next box, and
    // an empty queue confirms it.
    KivoUtilsTesting::setScriptedMessageBoxes(true);
    KivoAppDCTesting::setFeatureBits(0xFFFFFFFFu);
}

void TestKivoPersonalCenterWindow::cleanup()
{
    // Destroys the window along with its parent, so the plain pointer is cleared right after and
    // cannot dangle.
    m_view.reset();
    m_window = nullptr;
}

// A second call within a test replaces the view, which destroys the earlier window and every
// pointer taken from it.
KivoPersonalCenterWindow *TestKivoPersonalCenterWindow::makeWindow(int flags)
{
    m_view = std::make_unique<QWidget>();
    m_window = new KivoPersonalCenterWindow(flags, m_view.get());
    // The window is created before the parent is shown and so becomes visible with it. The checks
    // on isVisible(), keyboard focus and mouse clicks need that.
    m_view->show();
    return m_window;
}

// Gives null if the container is missing or its layout is not a stack. Callers use the result
// directly, so they have to name a container that was built.
QStackedLayout *TestKivoPersonalCenterWindow::stackOf(const QString &container) const
{
    QWidget *host = m_window->findChild<QWidget *>(container);
    return host ? qobject_cast<QStackedLayout *>(host->layout()) : nullptr;
}

int TestKivoPersonalCenterWindow::organizationState() const
{
    return stackOf("container_organization")->currentIndex();
}

// The base is 4 personal and 3 security rows. Bit 2 adds one personal row and bit 1 one security
// row, so flags 3 give 5 and 4.
void TestKivoPersonalCenterWindow::rowsPerFlags_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("personalRows");
    QTest::addColumn<int>("securityRows");
    QTest::newRow("0") << 0 << 4 << 3;
    QTest::newRow("1: WeChat") << 1 << 4 << 4;
    QTest::newRow("2: edition and leave") << 2 << 5 << 3;
    QTest::newRow("3") << 3 << 5 << 4;
}

void TestKivoPersonalCenterWindow::rowsPerFlags()
{
    QFETCH(int, flags);
    QFETCH(int, personalRows);
    QFETCH(int, securityRows);
    makeWindow(flags);
    // nameEditor() counts on this size too: its click at (470, 350) has to land inside the window.
    QCOMPARE(m_window->size(), QSize(480, 360));
    auto *personal = qobject_cast<QFormLayout *>(m_window->findChild<QWidget *>("container_personal_page")->layout());
    auto *security = qobject_cast<QFormLayout *>(m_window->findChild<QWidget *>("container_security_page")->layout());
    QCOMPARE(personal->rowCount(), personalRows);
    QCOMPARE(security->rowCount(), securityRows);
    // The edition label, the leave button and the button for more about the edition come and go
    // together with bit 2, although the form grows by only one row.
    QCOMPARE(label("label_app_version") != nullptr, bool(flags & 2));
    QCOMPARE(button("btn_quit_org") != nullptr, bool(flags & 2));
    QCOMPARE(button("btn_more_version") != nullptr, bool(flags & 2));
    QCOMPARE(m_window->findChild<QWidget *>("container_security_wechat") != nullptr, bool(flags & 1));
    QCOMPARE(m_window->currentPageIndex(), 0);

    // A fill without those rows only fills what exists.
    m_window->updatePersonalPage(makeAccount());
    QCOMPARE(label("label_account_name")->text(), QString("Sam Smith"));
}

// Fills one window several times: with nothing, a complete account, changed editions, a name that
// is too long, and finally an account with nothing bound.
void TestKivoPersonalCenterWindow::fillFromAccount()
{
    makeWindow(3);
    m_window->updatePersonalPage(nullptr); // ignored
    QCOMPARE(label("label_account_name")->text(), QString());

    // The same object is changed and passed in again below. The window shows a change only after
    // another updatePersonalPage().
    QSharedPointer<KivoAccountModel> account = makeAccount();
    m_window->updatePersonalPage(account);
    QCOMPARE(label("label_app_version")->text(), kText_company_enterprise);
    QCOMPARE(label("label_account_icon")->text(), account->avatarText());
    QCOMPARE(label("label_department")->text(), QString("Research"));
    QCOMPARE(label("label_joined_department")->text(), QString("Demo Co"));
    // In the three security rows index 0 shows the bound value and index 1 the "not bound" side.
    QCOMPARE(stackOf("container_security_mobile")->currentIndex(), 0);
    QCOMPARE(label("label_account_mobile")->text(), QString("86-13800000000"));
    QCOMPARE(stackOf("container_security_mail")->currentIndex(), 0);
    QCOMPARE(label("label_account_mail")->text(), QString("sam@rilo.invalid"));
    QCOMPARE(stackOf("container_security_wechat")->currentIndex(), 0);
    QCOMPARE(label("label_account_wechat")->text(), QString("sam_wx"));

    // Editions and a long name.
    const struct
    {
        int edition;
        QString text;
    } editions[] = {{2, kText_company_professional}, {8, kText_company_enterprise}, {0, kText_company_personal}};
    for (const auto &e : editions) {
        account->m_version = e.edition;
        m_window->updatePersonalPage(account);
        QCOMPARE(label("label_app_version")->text(), e.text);
    }
    QLabel *name = label("label_account_name");
    QString longName = "W";
    // Measures with the label's own font, so the name is sure to be too wide whatever font the
    // platform supplies: over 300 pixels, against the 170 allowed below.
    while (QFontMetrics(name->font()).horizontalAdvance(longName) < 300)
        longName += "W";
    account->m_name = longName;
    m_window->updatePersonalPage(account);
    // U+2026 is the ellipsis put in place of the cut end. The shortened text including it has to
    // fit into 170 pixels.
    QVERIFY(name->text().endsWith(QChar(0x2026)));
    QVERIFY(QFontMetrics(name->font()).horizontalAdvance(name->text()) <= 170);

    // Nothing bound: "not bound" rows, and the bind buttons open the bind pages.
    auto bare = makeAccount(4, QString(), QString());
    // makeAccount() has no parameter for the WeChat name, so it is cleared by hand.
    bare->m_wxName.clear();
    m_window->updatePersonalPage(bare);
    QCOMPARE(stackOf("container_security_mobile")->currentIndex(), 1);
    QCOMPARE(stackOf("container_security_mail")->currentIndex(), 1);
    QCOMPARE(stackOf("container_security_wechat")->currentIndex(), 1);
    QCOMPARE(label("label_account_mobile")->text(), QString());
    const QList<KivoToolButton *> binds = m_window->findChildren<KivoToolButton *>("btn_bind");
    // Only the mobile and the mail row offer binding. They are found in the order of the form, so
    // the first opens page 1 and the second page 2.
    QCOMPARE(binds.size(), 2);
    QVERIFY(!m_window->findChild<QWidget *>("container_security_wechat")->findChild<KivoToolButton *>("btn_bind"));
    binds.at(0)->click();
    QCOMPARE(m_window->currentPageIndex(), 1);
    // Leads back to page 0 with the security tab selected, where the bind buttons are, instead of
    // the personal tab.
    m_window->returnToSecurityTab();
    QCOMPARE(m_window->currentPageIndex(), 0);
    QCOMPARE(m_window->findChild<QStackedWidget *>("stack_home_page")->currentIndex(), 1);
    binds.at(1)->click();
    QCOMPARE(m_window->currentPageIndex(), 2);
}

// Maps the account's status to the row's state. The numbers differ: status 2 gives state 3, status
// 8 state 4, status 4 state 0, and both 3 and 0 give state 1. Only the pending state needs the
// taller row of 100 pixels.
void TestKivoPersonalCenterWindow::organizationStates_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("height");
    QTest::newRow("4 joined") << 4 << 0 << 34;
    QTest::newRow("2 pending") << 2 << 3 << 100;
    QTest::newRow("8 rejected") << 8 << 4 << 34;
    QTest::newRow("3 not joined") << 3 << 1 << 34;
    QTest::newRow("0 not joined") << 0 << 1 << 34;
}

void TestKivoPersonalCenterWindow::organizationStates()
{
    QFETCH(int, status);
    QFETCH(int, state);
    QFETCH(int, height);
    makeWindow(3);
    m_window->updatePersonalPage(makeAccount(status));
    QCOMPARE(organizationState(), state);
    QWidget *container = m_window->findChild<QWidget *>("container_organization");
    QCOMPARE(container->height(), height);
    // The minimum height has to follow as well, or the layout could squeeze the pending row or
    // keep a normal one too tall.
    QCOMPARE(container->minimumHeight(), height);
    const Qt::Alignment titleAlignment = label("title_organization")->alignment();
    // Beside the tall pending row the title moves to the top, and in all other states it is
    // centred vertically.
    QCOMPARE(titleAlignment, state == 3 ? (Qt::AlignLeft | Qt::AlignTop) : (Qt::AlignLeft | Qt::AlignVCenter));
    if (state == 3)
        QCOMPARE(label("label_applying_department")->text(), QString("Demo Co"));
}

void TestKivoPersonalCenterWindow::organizationEditors()
{
    makeWindow(3);
    // Starts from rejected, state 4, so that going back to the earlier state can be told from
    // falling back to "not joined", state 1.
    m_window->updatePersonalPage(makeAccount(8));
    QSignalSpy requests(m_window, &KivoPersonalCenterWindow::organizationStateUpdate);
    QLineEdit *query = m_window->findChild<QLineEdit *>("linedit_query");
    QWidget *orgRow = m_window->findChild<QWidget *>("container_organization");
    // Looked up inside the organisation row, since the name row has a btn_confirm of its own.
    KivoToolButton *orgConfirm = orgRow->findChild<KivoToolButton *>("btn_confirm");
    KivoToolButton *orgCancel = orgRow->findChild<KivoToolButton *>("btn_cancel");

    // Rejected -> editor -> cancel returns to rejected.
    button("btn_join_org_apply")->click();
    QCOMPARE(organizationState(), 2);
    QVERIFY(!orgConfirm->isEnabled());
    // The button is disabled while the field is empty, so the click must not emit anything.
    orgConfirm->click();
    QCOMPARE(requests.count(), 0);
    QTest::keyClicks(query, "Rilo Demo Company");
    QVERIFY(orgConfirm->isEnabled());
    orgConfirm->click();
    QCOMPARE(requests.count(), 1);
    QCOMPARE(requests.last().at(0).toInt(), 0);
    QCOMPARE(requests.last().at(1).toString(), QString("Rilo Demo Company"));
    // Cancel goes back to the state before the editor was opened, here the rejected one.
    orgCancel->click();
    QCOMPARE(organizationState(), 4);

    // The name editor closes an open organisation editor (back to the state before it).
    button("btn_join_org_apply")->click();
    // The name typed earlier is gone when the editor opens again.
    QCOMPARE(query->text(), QString());
    QWidget *nameRow = m_window->findChild<QWidget *>("container_name");
    nameRow->findChild<KivoToolButton *>("btn_edit_name")->click();
    QCOMPARE(organizationState(), 4);
    QCOMPARE(qobject_cast<QStackedLayout *>(nameRow->layout())->currentIndex(), 1);

    // Switching to the security tab cancels the open editors of the personal tab.
    button("btn_join_org_apply")->click();
    QCOMPARE(organizationState(), 2);
    // Changing the tab has to close the editors, or an unfinished entry would still be open on the
    // way back.
    button("btn_list_account_security")->click();
    QCOMPARE(m_window->findChild<QStackedWidget *>("stack_home_page")->currentIndex(), 1);
    QCOMPARE(organizationState(), 4);
    QCOMPARE(qobject_cast<QStackedLayout *>(nameRow->layout())->currentIndex(), 0);
}

void TestKivoPersonalCenterWindow::organizationButtons()
{
    makeWindow(3);
    QSignalSpy requests(m_window, &KivoPersonalCenterWindow::organizationStateUpdate);

    // Leaving and withdrawing ask first; only a confirmation sends.
    m_window->updatePersonalPage(makeAccount(4));
    // Declines the first leave request. The second click finds no queued answer, counts as
    // confirmed and sends type 1 without a value.
    KivoUtilsTesting::enqueueMessageBoxAnswer(1);
    button("btn_quit_org")->click();
    QCOMPARE(requests.count(), 0);
    button("btn_quit_org")->click();
    QCOMPARE(requests.count(), 1);
    QCOMPARE(requests.last(), (QList<QVariant>{1, QVariant()}));
    m_window->updatePersonalPage(makeAccount(2));
    button("btn_cancel_org_apply")->click();
    QCOMPARE(requests.last(), (QList<QVariant>{2, QVariant()}));
    // The declined click asked as well, hence the leave question appears twice before the one for
    // withdrawing.
    QCOMPARE(KivoUtilsTesting::noticeTexts("message_box"),
             (QStringList{kText_quit_company_alert_msg, kText_quit_company_alert_msg, kText_cancel_apply_alert_msg}));

    // Joining needs a mobile number: otherwise the bind prompt, and confirming opens page 1.
    m_window->updatePersonalPage(makeAccount(0));
    button("btn_join_org")->click();
    QCOMPARE(organizationState(), 2);
    // Closes the editor just opened by going back to "not joined", so the check after the refused
    // prompt starts from state 1.
    m_window->setOrganizationState(1, QVariant());
    // The mail address stays bound here, which shows that joining asks for the mobile number in
    // particular.
    m_window->updatePersonalPage(makeAccount(0, QString()));
    KivoUtilsTesting::clearNotices();
    KivoUtilsTesting::enqueueMessageBoxAnswer(1);
    button("btn_join_org")->click();
    // A declined prompt neither opens the editor nor leaves page 0.
    QCOMPARE(organizationState(), 1);
    QCOMPARE(m_window->currentPageIndex(), 0);
    button("btn_join_org")->click();
    QCOMPARE(m_window->currentPageIndex(), 1);
    QCOMPARE(KivoUtilsTesting::noticeTexts("message_box"), (QStringList{kText_bind_phone_alert_msg, kText_bind_phone_alert_msg}));
    QCOMPARE(KivoUtilsTesting::notices("message_box").last().buttons.value(0), kText_bind_now);
}

// Goes through the editor by keyboard and mouse. The window itself handles Return, Enter, Escape
// and clicks outside, so the events are sent to it and not to the field.
void TestKivoPersonalCenterWindow::nameEditor()
{
    makeWindow(3);
    m_window->updatePersonalPage(makeAccount());
    QSignalSpy names(m_window, &KivoPersonalCenterWindow::accountNameUpdate);
    QWidget *nameRow = m_window->findChild<QWidget *>("container_name");
    auto *nameStack = qobject_cast<QStackedLayout *>(nameRow->layout());
    QLineEdit *edit = m_window->findChild<QLineEdit *>("lineedit_account_name");
    KivoToolButton *confirm = nameRow->findChild<KivoToolButton *>("btn_confirm");
    QCOMPARE(edit->maxLength(), 40);

    nameRow->findChild<KivoToolButton *>("btn_edit_name")->click();
    QCOMPARE(nameStack->currentIndex(), 1);
    QCOMPARE(edit->text(), QString("Sam Smith"));
    // Focus may arrive only once the event loop has run, so the check waits for it.
    QTRY_VERIFY(edit->hasFocus());

    // Return with an empty name sends nothing; Escape closes the editor.
    edit->clear();
    QVERIFY(!confirm->isEnabled());
    // Return follows the same rule as the disabled confirm button, so the keyboard cannot send an
    // empty name.
    QTest::keyClick(m_window, Qt::Key_Return);
    QCOMPARE(names.count(), 0);
    QTest::keyClicks(edit, "Samuel");
    // Key_Enter is the key on the number pad. It has to work like Return.
    QTest::keyClick(m_window, Qt::Key_Enter);
    QCOMPARE(names.count(), 1);
    QCOMPARE(names.last().at(0).toString(), QString("Samuel"));
    QCOMPARE(nameStack->currentIndex(), 1); // stays open until the refresh
    QTest::keyClick(m_window, Qt::Key_Escape);
    QCOMPARE(nameStack->currentIndex(), 0);

    // A click outside the focused editor cancels it; every fill closes it too.
    nameRow->findChild<KivoToolButton *>("btn_edit_name")->click();
    // Only a focused editor is cancelled by a click elsewhere, so clicking before the focus has
    // arrived would test nothing.
    QTRY_VERIFY(edit->hasFocus());
    // Lands 5 pixels inside the field, converted to window coordinates, and must leave the editor
    // open.
    QTest::mouseClick(m_window, Qt::LeftButton, {}, edit->mapTo(m_window, QPoint(0, 0)) + QPoint(5, 5));
    QCOMPARE(nameStack->currentIndex(), 1);
    // Close to the lower right corner of the 480 x 360 window, well away from the name row.
    QTest::mouseClick(m_window, Qt::LeftButton, {}, QPoint(470, 350));
    QCOMPARE(nameStack->currentIndex(), 0);
    nameRow->findChild<KivoToolButton *>("btn_edit_name")->click();
    m_window->updatePersonalPage(makeAccount());
    QCOMPARE(nameStack->currentIndex(), 0);
}

// Opens pages 1 to 5 in turn and checks the title bar, then the values handed to a page, the misc
// button and the way back.
void TestKivoPersonalCenterWindow::pageNavigationAndTitle()
{
    makeWindow(3);
    m_window->updatePersonalPage(makeAccount());
    QSignalSpy clears(m_window, &KivoPersonalCenterWindow::clearVerifyCodeInfoRequest);
    QSignalSpy backs(m_window, &KivoPersonalCenterWindow::pageBackTriggered);
    QStackedLayout *titleStack = stackOf("container_title_stack");
    KivoToolButton *title = button("btn_page_title");
    KivoToolButton *misc = button("btn_page_misc");

    // An empty misc text means that the button is hidden on that page. Pages 4 and 5 each offer
    // the other one.
    const struct
    {
        int page;
        QString title;
        QString misc;
    } rows[] = {
        {1, kText_bind_phone_alert_title, QString()},
        {2, kText_user_center_bind_mail, QString()},
        {3, kText_modify_pwd, kText_modify_pwd_forget_old_pwd},
        {4, kText_back_password_phone_p, kText_back_password_email_p},
        {5, kText_back_password_email_p, kText_back_password_phone_p},
    };
    for (const auto &row : rows) {
        // Going back to page 0 at the end of a round may signal as well, so the spy is emptied and
        // the count covers a single showPage().
        clears.clear();
        m_window->showPage(row.page);
        QCOMPARE(m_window->currentPageIndex(), row.page);
        QCOMPARE(clears.count(), 1);
        QCOMPARE(titleStack->currentIndex(), 1);
        QCOMPARE(title->text(), row.title);
        QCOMPARE(misc->text(), row.misc);
        QCOMPARE(misc->isVisible(), !row.misc.isEmpty());
        m_window->showPage(0);
        QCOMPARE(titleStack->currentIndex(), 0);
    }

    // The bind page takes the account's password flag; the reset pages show the account.
    auto *bindMobile = page<KivoAccountBindPage>(1);
    m_window->showPage(1);
    // With a password set the verify button completes the binding and reads "confirm".
    // bindPageBackAndClose() covers the other label.
    QVERIFY(bindMobile->passwordSet());
    QCOMPARE(bindMobile->findChild<KivoToolButton *>("btn_verify")->text(), kText_confirm);
    m_window->showPage(4);
    QCOMPARE(m_window->currentAccountInput(), QString("13800000000"));
    QCOMPARE(m_window->currentCountryCode(), QString("86"));
    m_window->showPage(5);
    QCOMPARE(m_window->currentAccountInput(), QString("sam@rilo.invalid"));

    // The misc button moves between the reset pages, and from page 3 to the mobile reset.
    misc->click();
    QCOMPARE(m_window->currentPageIndex(), 4);
    misc->click();
    QCOMPARE(m_window->currentPageIndex(), 5);
    m_window->showPage(3);
    misc->click();
    QCOMPARE(m_window->currentPageIndex(), 4);

    // Back clears the page's fields and returns to page 0.
    auto *reset = page<KivoForgetPasswordPage>(4);
    // Puts something into the field so that the clearing done by the back button can be seen.
    QTest::keyClicks(reset->findChild<KivoLineEdit *>("edit_verify_code")->lineEdit(), "1234");
    backs.clear();
    button("btn_page_back")->click();
    QCOMPARE(m_window->currentPageIndex(), 0);
    QCOMPARE(backs.count(), 1);
    QVERIFY(reset->findChild<KivoLineEdit *>("edit_verify_code")->lineEdit()->text().isEmpty());
}

// The user's button refuses the password page when there is no contact to recover the password
// with, and the misc button then offers only a reset that the account can use.
void TestKivoPersonalCenterWindow::changePasswordNeedsMobileOrMail()
{
    makeWindow(3);
    // Without mobile and mail: the page is refused with the bind prompt; confirming opens page 1.
    m_window->updatePersonalPage(makeAccount(4, QString(), QString()));
    button("btn_list_account_security")->click();
    // Declines the first prompt, so the window stays where it is. The second click is confirmed
    // and leads to the mobile bind page.
    KivoUtilsTesting::enqueueMessageBoxAnswer(1);
    button("btn_update_password")->click();
    QCOMPARE(m_window->currentPageIndex(), 0);
    QCOMPARE(KivoUtilsTesting::noticeTexts("message_box"), QStringList{kText_bind_phone_alert_msg});
    button("btn_update_password")->click();
    QCOMPARE(m_window->currentPageIndex(), 1);

    // With a mail address only: page 3 opens, its misc button leads to the mail reset.
    m_window->returnToSecurityTab();
    // One contact is enough to open the page. Without a mobile number the misc button has to skip
    // page 4 and go to page 5.
    m_window->updatePersonalPage(makeAccount(4, QString()));
    button("btn_update_password")->click();
    QCOMPARE(m_window->currentPageIndex(), 3);
    QVERIFY(button("btn_page_misc")->isVisible());
    button("btn_page_misc")->click();
    QCOMPARE(m_window->currentPageIndex(), 5);
    // There is no mobile reset to switch to, so the button disappears on the mail reset.
    QVERIFY(!button("btn_page_misc")->isVisible());

    // The controller's showPage does not check.
    m_window->updatePersonalPage(makeAccount(4, QString(), QString()));
    // The contact check belongs to the button, not to showPage(), so the page opens here. With
    // neither contact there is no reset to offer.
    m_window->showPage(3);
    QCOMPARE(m_window->currentPageIndex(), 3);
    QVERIFY(!button("btn_page_misc")->isVisible());
}

void TestKivoPersonalCenterWindow::bindPageBackAndClose()
{
    makeWindow(3);
    auto account = makeAccount();
    // Set before the fill so that the bind page takes its two-step form, whose first button reads
    // "next step".
    account->m_passwordSet = false;
    m_window->updatePersonalPage(account);
    QSignalSpy backs(m_window, &KivoPersonalCenterWindow::pageBackTriggered);
    m_window->showPage(1);
    auto *bind = page<KivoAccountBindPage>(1);
    QCOMPARE(bind->findChild<KivoToolButton *>("btn_verify")->text(), kText_next_step);

    // The page's leave check says no: only the signal.
    KivoUtilsTesting::enqueueMessageBoxAnswer(1);
    button("btn_page_back")->click();
    QCOMPARE(m_window->currentPageIndex(), 1);
    QCOMPARE(backs.count(), 1);

    // On the password step a confirmed back returns to the code step, still on the page.
    m_window->onVerifyCodeVerified(0);
    QCOMPARE(bind->currentStep(), 1);
    QCOMPARE(button("btn_page_title")->text(), kText_setting_pwd);
    // No answer is queued, so the question counts as confirmed. From the second step this goes
    // back one step, not to page 0.
    button("btn_page_back")->click();
    QCOMPARE(bind->currentStep(), 0);
    QCOMPARE(m_window->currentPageIndex(), 1);
    QCOMPARE(backs.count(), 2);

    // Closing from a bind page asks first; declining keeps everything.
    KivoUtilsTesting::enqueueMessageBoxAnswer(1);
    button("btn_close")->click();
    QVERIFY(m_view->isVisible());
    QCOMPARE(m_window->currentPageIndex(), 1);
    // A confirmed close also resets the window to page 0 and the first tab before the view is
    // hidden.
    button("btn_close")->click();
    QCOMPARE(m_window->currentPageIndex(), 0);
    QVERIFY(button("btn_list_person_info")->isChecked());
    QVERIFY(!m_view->isVisible());
}

// Each row names a window signal in its SIGNAL() form, so the spy can connect by string, and the
// arguments expected from the texts typed in forwardedRequests().
void TestKivoPersonalCenterWindow::forwardedRequests_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QByteArray>("windowSignal");
    QTest::addColumn<QVariantList>("arguments");
    QTest::newRow("bind mobile") << 1 << QByteArray(SIGNAL(bindMobileRequest(QString))) << QVariantList{"123456"};
    QTest::newRow("verify mobile code") << 1 << QByteArray(SIGNAL(mobileVerifyCodeVerifyRequest(QString)))
                                        << QVariantList{"123456"};
    QTest::newRow("bind mobile with password")
        << 1 << QByteArray(SIGNAL(bindMobileWithPasswordRequest(QString, QString))) << QVariantList{"abc12345", "abc12345"};
    QTest::newRow("bind mail") << 2 << QByteArray(SIGNAL(bindMailRequest(QString))) << QVariantList{"123456"};
    QTest::newRow("verify mail code") << 2 << QByteArray(SIGNAL(mailVerifyCodeVerifyRequest(QString)))
                                      << QVariantList{"123456"};
    QTest::newRow("bind mail with password")
        << 2 << QByteArray(SIGNAL(bindMailWithPasswordRequest(QString, QString))) << QVariantList{"abc12345", "abc12345"};
    QTest::newRow("change") << 3 << QByteArray(SIGNAL(changePasswordByOriginRequest(QString, QString, QString)))
                            << QVariantList{"abc12345", "abc12345", "abc12345"};
    QTest::newRow("reset mobile") << 4 << QByteArray(SIGNAL(changePasswordByMobileRequest(QString, QString, QString)))
                                  << QVariantList{"123456", "abc12345", "abc12345"};
    QTest::newRow("reset mail") << 5 << QByteArray(SIGNAL(changePasswordByMailRequest(QString, QString, QString)))
                                << QVariantList{"123456", "abc12345", "abc12345"};
}

// Fills in the page as a user would and checks that its button reaches the matching window signal
// once, with the arguments in the right order.
void TestKivoPersonalCenterWindow::forwardedRequests()
{
    QFETCH(int, page);
    QFETCH(QByteArray, windowSignal);
    QFETCH(QVariantList, arguments);
    makeWindow(3);
    auto account = makeAccount();
    // The plain bind needs an account with a password, the others one without.
    account->m_passwordSet = windowSignal.contains("bindMobileRequest") || windowSignal.contains("bindMailRequest");
    // The flag decides what btn_verify does: with a password it asks for the binding, without one
    // it only asks for the code to be verified. So the fill has to come before showPage().
    m_window->updatePersonalPage(account);
    m_window->showPage(page);
    QSignalSpy spy(m_window, windowSignal.constData());
    // this-> is needed because the local variable "page" hides the member function of that name.
    QWidget *current = this->page<IKivoAccountSecurityPage>(page);
    QVERIFY(current->isVisible());
    // findChildren() returns an empty list for a name the page lacks, so the same calls serve
    // every page and skip the fields it does not have.
    auto fill = [current](const QString &name, const QString &text) {
        for (KivoLineEdit *edit : current->findChildren<KivoLineEdit *>(name))
            QTest::keyClicks(edit->lineEdit(), text);
    };
    fill("edit_account", "13800000000");
    fill("edit_verify_code", "123456");
    fill("edit_origin_password", "abc12345");
    // The password fields belong to the second step. Clicking verify and reporting success takes
    // the page there, and the spy does not count that click because it listens to another signal.
    if (windowSignal.contains("WithPassword")) {
        current->findChild<KivoToolButton *>("btn_verify")->click();
        m_window->onVerifyCodeVerified(0);
        fill("edit_once_password", "abc12345");
    }
    fill("edit_password", "abc12345");
    fill("line_edit", "abc12345");
    // On pages 1 and 2 the single-step and verify rows end with btn_verify. The password step and
    // the pages 3 to 5 end with btn_finish.
    const QString buttonName = page <= 2 && !windowSignal.contains("WithPassword") ? "btn_verify" : "btn_finish";
    const QList<KivoToolButton *> buttons = current->findChildren<KivoToolButton *>(buttonName);
    QCOMPARE(buttons.size(), 1);
    buttons.first()->click();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.last(), arguments);
}

void TestKivoPersonalCenterWindow::controllerOperations()
{
    makeWindow(3);
    m_window->updatePersonalPage(makeAccount());

    // Page errors reach only the security pages.
    m_window->showPageError(100002, "wrong code");
    m_window->showPage(1);
    m_window->showPageError(100002, "wrong code");
    KivoLineEdit *code = page<KivoAccountBindPage>(1)->findChild<KivoLineEdit *>("edit_verify_code");
    QVERIFY(code->isErrorTipsVisible());
    QCOMPARE(code->errorTipsText(), QString("wrong code"));

    // Code actions go to the pages of their kind.
    QAction mail("mail-code");
    QAction mobile("mobile-code");
    m_window->setMailVeriCodeAction(&mail);
    m_window->setMobileVeriCodeAction(&mobile);
    const QList<KivoToolButton *> requests = m_window->findChildren<KivoToolButton *>("btn_verify_code_request");
    // Two bind pages and two reset pages, each with one request button.
    QCOMPARE(requests.size(), 4);
    QStringList texts;
    for (KivoToolButton *request : requests)
        texts << request->text();
    // Sorted so that the comparison counts the texts without depending on the order of the pages:
    // two buttons per kind.
    texts.sort();
    QCOMPARE(texts, (QStringList{"mail-code", "mail-code", "mobile-code", "mobile-code"}));

    // Loading: progress notices and the spinner.
    m_window->showLoadingTip(kText_saving);
    QCOMPARE(KivoUtilsTesting::notices("progress_hud").last().text, kText_saving);
    m_window->setLoading(true);
    m_window->setLoading(false);
    m_window->showTextTip("top", true);
    m_window->showTextTip("plain", false);
    // The second argument of showTextTip() chooses between a notice at the top, moved down by 48
    // pixels, and a plain one.
    QCOMPARE(KivoUtilsTesting::notices("top_text_hud").last().offset, QPoint(0, 48));
    QCOMPARE(KivoUtilsTesting::notices("text_hud").last().text, QString("plain"));
}

// Provides main() with a QApplication. As in any test whose Q_OBJECT class sits in the .cpp file,
// the .moc include has to follow.
QTEST_MAIN(TestKivoPersonalCenterWindow)
#include "tst_kivopersonalcenterwindow.moc"
