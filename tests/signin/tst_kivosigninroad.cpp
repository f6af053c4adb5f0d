// Signing in through the real home window on the data-collection library's embedded default
// (threaded, local store, test deployment file): the demo account's password, a wrong password,
// a verification code read from the local outbox, and the automatic sign-in of a later start
// with the stored session.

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
#include "tests/support/kivoscopedtimescale.h"
#include "tests/support/kivoteststart.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString kDemoMail = QStringLiteral("demo@rilo.invalid");
const QString kDemoPhone = QStringLiteral("13800000000");
const QString kDemoPassword = QStringLiteral("Road2026demo");

// A field of the sign-in page shown now.
KivoLineEdit *field(QWidget *entry, const char *name)
{
    for (QWidget *page : entry->findChildren<QWidget *>(QStringLiteral("home_login_page"))) {
        if (page->isVisible())
            return page->findChild<KivoLineEdit *>(name);
    }
    return nullptr;
}

KivoToolButton *button(QWidget *entry, const char *name)
{
    for (auto *candidate : entry->findChildren<KivoToolButton *>(QString::fromLatin1(name))) {
        if (candidate->isVisible())
            return candidate;
    }
    return nullptr;
}

QLineEdit *edit(QWidget *entry, const char *name)
{
    KivoLineEdit *found = field(entry, name);
    return found ? found->lineEdit() : nullptr;
}

// The code last written to the outbox for that target.
QString lastCode(const QString &target)
{
    QFile outbox(kivoUserDataFolder() + "/misc/verification-outbox.txt");
    if (!outbox.open(QIODevice::ReadOnly))
        return QString();
    QString code;
    for (const QString &line : QString::fromUtf8(outbox.readAll()).split('\n')) {
        // The target may carry its country code ("to +86 138...").
        const QString marker = " " + target + ": ";
        const int at = line.indexOf(marker);
        if (at >= 0)
            code = line.mid(at + marker.size()).trimmed();
    }
    return code;
}
} // namespace

class TestKivoSignInRoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void passwordCodeAndAutomaticSignIn();

private:
    QTemporaryDir m_deployment;
};

void TestKivoSignInRoad::initTestCase()
{
    initUiTexts();
    QVERIFY(KivoTestStart::useDeployment(m_deployment.path(),
                                         "[deployment]\nlocal_demo_password=" + kDemoPassword.toUtf8() + "\n"));
    QVERIFY(KivoTestStart::startAppMiscService());
    KivoCoreService::instance()->initAccountService();
    KivoCoreService::instance()->initAnalytics();
    // From here on the library answers on its own thread, as in the program.
    KivoAppDCTesting::setDeterministic(false);
    kivoSetTimeScale(0.01);
}

void TestKivoSignInRoad::passwordCodeAndAutomaticSignIn()
{
    KivoAccountService *account = KivoCoreService::instance()->accountService();
    {
        KivoHomeController home;
        QSignalSpy automatic(&home, &KivoHomeController::autoLoginResponse);
        home.showMainView(true, true);
        auto *entry = home.mainView()->findChild<KivoHomeEntryWindow *>();
        QVERIFY(entry->isVisible());
        // No stored session yet.
        QTRY_COMPARE(automatic.size(), 1);
        QCOMPARE(automatic.at(0).at(0).toBool(), false);

        // A wrong password: the page's text at the account field.
        button(entry, "btn_phone_or_mail_login")->click();
        QLineEdit *name = edit(entry, "edit_user_name");
        QLineEdit *password = edit(entry, "edit_user_password");
        QTest::keyClicks(name, kDemoMail);
        QTest::keyClicks(password, "wrong1234");
        QTest::keyClick(password, Qt::Key_Return);
        auto *tip = field(entry, "edit_user_name")->findChild<QLabel *>("error_tips");
        QTRY_COMPARE(tip->text(), kText_account_or_pwd_error);
        QVERIFY(entry->isVisible());

        // The demo password signs in: the signed-in screen replaces the entry window.
        password->clear();
        QTest::keyClicks(password, kDemoPassword);
        QTest::keyClick(password, Qt::Key_Return);
        QTRY_VERIFY(!entry->isVisible());
        QVERIFY(account->isLogined());
        account->logout();
    }
    {
        // Signed out: sign-in by a code from the outbox.
        KivoHomeController home;
        QSignalSpy automatic(&home, &KivoHomeController::autoLoginResponse);
        home.showMainView(true, true);
        auto *entry = home.mainView()->findChild<KivoHomeEntryWindow *>();
        QTRY_COMPARE(automatic.size(), 1);
        QCOMPARE(automatic.at(0).at(0).toBool(), false);
        button(entry, "btn_page_switch")->click();
        QLineEdit *source = edit(entry, "edit_verification_code_source");
        QVERIFY(source);
        source->clear();
        QTest::keyClicks(source, kDemoPhone);
        KivoLineEdit *code = field(entry, "edit_verification_code");
        QVERIFY(code);
        // The 60 s countdown runs at full length while this test looks at it.
        const KivoScopedTimeScale fullTime(1.0);
        code->normalButton()->click();
        QTRY_VERIFY(!lastCode(kDemoPhone).isEmpty());
        QTRY_VERIFY(code->normalButton()->text().startsWith(kText_veri_code_elapse_seconds));
        QTest::keyClicks(code->lineEdit(), lastCode(kDemoPhone));
        QTest::keyClick(code->lineEdit(), Qt::Key_Return);
        QTRY_VERIFY(!entry->isVisible());
        QVERIFY(account->isLogined());
    }
    // The client ends without signing out; a later start signs in by itself with the session the
    // library stored.
    KivoCoreService::instance()->uninitAccountService();
    KivoCoreService::instance()->initAccountService();
    QVERIFY(!KivoCoreService::instance()->accountService()->isLogined());
    {
        KivoHomeController home;
        QSignalSpy automatic(&home, &KivoHomeController::autoLoginResponse);
        home.showMainView(true, true);
        auto *entry = home.mainView()->findChild<KivoHomeEntryWindow *>();
        QTRY_COMPARE(automatic.size(), 1);
        QCOMPARE(automatic.at(0).at(0).toBool(), true);
        QTRY_VERIFY(!entry->isVisible());
    }
}

QTEST_MAIN(TestKivoSignInRoad)
#include "tst_kivosigninroad.moc"
