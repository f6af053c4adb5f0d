// Registering, resetting a password and activating an account through the real home window on
// the data-collection library's embedded default (threaded, local store, test deployment file),
// with the verification codes read from the local outbox: each flow ends signed in, and a
// registered account signs in with its password afterwards.

#include "app/kivouitexts.h"
#include "home/kivohomecontroller.h"
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "platform/kivoutils/kivolineedit.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/oscompat/kivopaths.h"
#include "platform/oscompat/kivotimescale.h"
#include "services/kivoaccountservice.h"
#include "services/kivocoreservice.h"
#include "signin/kivohomeentrywindow.h"
#include "tests/support/kivoteststart.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
// The visible widget of that type and name in the entry window.
template <typename T>
T *shown(QWidget *entry, const char *name)
{
    for (T *candidate : entry->findChildren<T *>(QString::fromLatin1(name))) {
        if (candidate->isVisible())
            return candidate;
    }
    return nullptr;
}

QLineEdit *edit(QWidget *entry, const char *name)
{
    auto *field = shown<KivoLineEdit>(entry, name);
    return field ? field->lineEdit() : nullptr;
}

// The code last written to the outbox for that target.
QString lastCode(const QString &target)
{
    QFile outbox(kivoUserDataFolder() + "/misc/verification-outbox.txt");
    if (!outbox.open(QIODevice::ReadOnly))
        return QString();
    QString code;
    for (const QString &line : QString::fromUtf8(outbox.readAll()).split('\n')) {
        const QString marker = " " + target + ": ";
        const int at = line.indexOf(marker);
        if (at >= 0)
            code = line.mid(at + marker.size()).trimmed();
    }
    return code;
}

// Asks for a code with the code field's button and types the code the outbox received.
bool enterCode(QWidget *entry, const QString &target)
{
    const QString before = lastCode(target);
    auto *code = shown<KivoLineEdit>(entry, "edit_verification_code");
    if (!code)
        return false;
    code->normalButton()->click();
    // The page is busy until the answer arrives.
    if (!QTest::qWaitFor([&]() {
            return !lastCode(target).isEmpty() && lastCode(target) != before && code->lineEdit()->isEnabled();
        }))
        return false;
    QTest::keyClicks(code->lineEdit(), lastCode(target));
    return true;
}
} // namespace

class TestKivoRegistrationRoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void registerResetAndActivate();

private:
    // A new home window showing the entry window, after its automatic sign-in was refused.
    QWidget *openEntry();

    QTemporaryDir m_deployment;
    std::unique_ptr<KivoHomeController> m_home;
};

void TestKivoRegistrationRoad::initTestCase()
{
    initUiTexts();
    QVERIFY(KivoTestStart::useDeployment(m_deployment.path(), "[deployment]\nlocal_demo_password=Road2026demo\n"));
    QVERIFY(KivoTestStart::startAppMiscService());
    KivoCoreService::instance()->initAccountService();
    KivoCoreService::instance()->initAnalytics();
    KivoAppDCTesting::setDeterministic(false);
    kivoSetTimeScale(0.01);
}

QWidget *TestKivoRegistrationRoad::openEntry()
{
    m_home.reset();
    m_home.reset(new KivoHomeController);
    QSignalSpy automatic(m_home.get(), &KivoHomeController::autoLoginResponse);
    m_home->showMainView(true, true);
    auto *entry = m_home->mainView()->findChild<KivoHomeEntryWindow *>();
    if (!entry || !QTest::qWaitFor([&]() { return automatic.size() == 1; }) || automatic.at(0).at(0).toBool())
        return nullptr;
    return entry;
}

void TestKivoRegistrationRoad::registerResetAndActivate()
{
    KivoAccountService *account = KivoCoreService::instance()->accountService();
    const QString phone = QStringLiteral("13900000077");

    // Registration by phone: code, agreement, name and password; the new account is signed in.
    QWidget *entry = openEntry();
    QVERIFY(entry);
    shown<KivoToolButton>(entry, "btn_to_register")->click();
    QTRY_VERIFY(shown<QWidget>(entry, "home_register_page"));
    QTest::keyClicks(edit(entry, "edit_verification_code_source"), phone);
    QVERIFY(enterCode(entry, phone));
    shown<QCheckBox>(entry, "checkbox_agreement")->click();
    shown<KivoToolButton>(entry, "btn_verify")->click();
    QTRY_VERIFY(edit(entry, "edit_user_name"));
    QTest::keyClicks(edit(entry, "edit_user_name"), "Road Runner");
    QTest::keyClicks(edit(entry, "edit_user_password"), "abc12345");
    QTest::keyClick(edit(entry, "edit_user_password"), Qt::Key_Return);
    QTRY_VERIFY(!entry->isVisible());
    QVERIFY(account->isLogined());
    QCOMPARE(account->currentAccount()->m_name, QString("Road Runner"));
    account->logout();

    // The new account signs in with its password.
    entry = openEntry();
    QVERIFY(entry);
    edit(entry, "edit_user_name")->clear();
    QTest::keyClicks(edit(entry, "edit_user_name"), phone);
    QTest::keyClicks(edit(entry, "edit_user_password"), "abc12345");
    QTest::keyClick(edit(entry, "edit_user_password"), Qt::Key_Return);
    QTRY_VERIFY(!entry->isVisible());
    account->logout();

    // Password reset: code, then the new password twice; signed in with it.
    entry = openEntry();
    QVERIFY(entry);
    shown<KivoLineEdit>(entry, "edit_user_password")->normalButton()->click();
    QTRY_VERIFY(shown<QWidget>(entry, "home_rest_password_page"));
    edit(entry, "edit_verification_code_source")->clear();
    QTest::keyClicks(edit(entry, "edit_verification_code_source"), phone);
    QVERIFY(enterCode(entry, phone));
    shown<KivoToolButton>(entry, "btn_verify")->click();
    QTRY_VERIFY(edit(entry, "edit_first_password"));
    QTest::keyClicks(edit(entry, "edit_first_password"), "newpass12");
    QTest::keyClicks(edit(entry, "edit_user_password"), "newpass12");
    QTest::keyClick(edit(entry, "edit_user_password"), Qt::Key_Return);
    QTRY_VERIFY(!entry->isVisible());
    account->logout();

    entry = openEntry();
    QVERIFY(entry);
    edit(entry, "edit_user_name")->clear();
    QTest::keyClicks(edit(entry, "edit_user_name"), phone);
    QTest::keyClicks(edit(entry, "edit_user_password"), "abc12345");
    QTest::keyClick(edit(entry, "edit_user_password"), Qt::Key_Return);
    auto *tip = shown<KivoLineEdit>(entry, "edit_user_name")->findChild<QLabel *>("error_tips");
    QTRY_COMPARE(tip->text(), kText_account_or_pwd_error);

    // Activation: a colleague's account without a password gets its first one.
    const QString colleague = QStringLiteral("13800000003");
    edit(entry, "edit_user_name")->clear();
    edit(entry, "edit_user_password")->clear();
    QTest::keyClicks(edit(entry, "edit_user_name"), colleague);
    QTest::keyClicks(edit(entry, "edit_user_password"), "anything1");
    QTest::keyClick(edit(entry, "edit_user_password"), Qt::Key_Return);
    QTRY_VERIFY(shown<QLabel>(entry, "label_source_display"));
    QTRY_VERIFY(!lastCode(colleague).isEmpty());
    QTest::keyClicks(edit(entry, "edit_verification_code"), lastCode(colleague));
    shown<KivoToolButton>(entry, "btn_verify")->click();
    QTRY_VERIFY(edit(entry, "edit_first_password"));
    QTest::keyClicks(edit(entry, "edit_first_password"), "bobpass12");
    QTest::keyClicks(edit(entry, "edit_user_password"), "bobpass12");
    QTest::keyClick(edit(entry, "edit_user_password"), Qt::Key_Return);
    QTRY_VERIFY(!entry->isVisible());
    QCOMPARE(account->currentAccount()->m_cellphone, colleague);
    account->logout();
    m_home.reset();
}

QTEST_MAIN(TestKivoRegistrationRoad)
#include "tst_kivoregistrationroad.moc"
