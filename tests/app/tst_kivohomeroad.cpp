// The client from its start to a meeting and back, on the program's own application object and
// the embedded local backend, offscreen: started by a quick-join launch URL, the sign-in window
// opens on the quick-join page with the meeting's number; the guest joins, the meeting window
// opens with the guest in the room, and after leaving the home window is back. Then the demo
// account signs in on the password page, its home screen lists the seeded meetings, and a
// meeting joined from the home page opens the meeting window; after leaving, the home screen
// is back.
#include "program/kivodovanentry.h"
#include "home/kivoaccountcontrollermanager.h"
#include "home/kivoconferencehomecontroller.h"
#include "home/kivoconferencehomewindow.h"
#include "home/kivohomecontroller.h"
#include "home/kivohomewindow.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivoutils/kivolineedit.h"
#include "platform/kivoutils/kivoskin.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "services/roomlogin/kivoroomloginhandler.h"
#include "room/kivoroomwindowmanager.h"
#include "services/kivoaccountservice.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "signin/kivohomeentrycontroller.h"
#include "signin/kivohomeentrywindow.h"
#include "signin/kivolistvieweditor.h"
#include "signin/kivoquickjoinpage.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivoteststart.h"

#include <QAbstractItemModel>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>

namespace {

const char *const kDemoMail = "demo@rilo.invalid";
const char *const kDemoPassword = "Road2026home";
const char *const kOpenMeeting = "900000001";

KivoDovanEntry *entry()
{
    return static_cast<KivoDovanEntry *>(QCoreApplication::instance());
}

KivoCoreService *core()
{
    return KivoCoreService::instance();
}

KivoAppMiscService *misc()
{
    return core()->appMiscService();
}

KivoHomeWindow *homeWindow()
{
    KivoHomeController *home = entry()->currentHomeController();
    return home ? qobject_cast<KivoHomeWindow *>(home->mainView()) : nullptr;
}

QString currentRoomNumber()
{
    KivoRoomService *room = core()->roomService();
    KivoRoomManager *manager = room && room->roomEngine() ? room->roomEngine()->roomManager() : nullptr;
    const QSharedPointer<KivoRoomModelQt> current = manager ? manager->currentRoom() : nullptr;
    return current ? current->number() : QString();
}

// A visible tool button or line edit of the sign-in window's page shown now.
KivoToolButton *visibleButton(QWidget *window, const char *name)
{
    for (auto *candidate : window->findChildren<KivoToolButton *>(QString::fromLatin1(name)))
        if (candidate->isVisible())
            return candidate;
    return nullptr;
}

QLineEdit *visibleField(QWidget *window, const char *name)
{
    for (auto *candidate : window->findChildren<KivoLineEdit *>(QString::fromLatin1(name)))
        if (candidate->isVisible())
            return candidate->lineEdit();
    return nullptr;
}

} // namespace

class TestKivoHomeRoad : public QObject
{
    Q_OBJECT

private:
    KivoLogCapture m_log;

    // The meeting window is open with the user in the room of that number.
    bool inMeeting(const QString &number)
    {
        if (!QTest::qWaitFor([&] { return currentRoomNumber() == number; }, 15000))
            return false;
        if (!QTest::qWaitFor([] { return misc()->primaryRoomWindow() && misc()->primaryRoomWindow()->isVisible(); },
                             15000))
            return false;
        KivoRoomManager *manager = core()->roomService()->roomEngine()->roomManager();
        return manager->currentUser() && core()->roomService()->loginHandler()->isLoggedIn();
    }

    // The user leaves; the meeting window goes and the home window is back, done with the meeting.
    bool leaveMeeting()
    {
        const QString backHome = QStringLiteral("[HOME][KivoHomeController::handleNativeRoomDestroyed] show main view");
        const int before = m_log.matching(backHome).size();
        QPointer<QWidget> meeting = misc()->primaryRoomWindow();
        core()->roomService()->loginHandler()->logout();
        if (KivoRoomService *room = core()->roomService()) {
            if (KivoRoomWindowManager *windows = room->roomWindowManager())
                windows->onForceCloseAllRoomWindow();
        }
        return QTest::qWaitFor([&] { return meeting.isNull() && !misc()->primaryRoomWindow(); }, 15000)
            && QTest::qWaitFor([&] { return m_log.matching(backHome).size() > before; }, 15000)
            && homeWindow() && homeWindow()->isVisible();
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(entry()->protocolUrl(), QStringLiteral("rilo://quickjoin?rn=") + kOpenMeeting);
        entry()->initialize(true);
        QTRY_VERIFY_WITH_TIMEOUT(m_log.contains("[AppEntry][KivoDovanEntry::onAppDCInitFinished] error code:0"), 15000);
    }

    void quickJoinLaunchUrlEntersTheMeeting()
    {
        // Nobody is signed in: the launch URL opens the quick-join page with the number.
        QTRY_VERIFY_WITH_TIMEOUT(homeWindow() && homeWindow()->isVisible(), 15000);
        auto *page = homeWindow()->findChild<KivoQuickJoinPage *>();
        QTRY_VERIFY_WITH_TIMEOUT(page = homeWindow()->findChild<KivoQuickJoinPage *>(), 15000);
        QLineEdit *number = page->findChild<KivoListViewEditor *>("list_conference_history")->lineEdit();
        QTRY_COMPARE_WITH_TIMEOUT(number->text().remove(' '), QString(kOpenMeeting), 15000);
        QCOMPARE(entry()->currentHomeController()->findChild<KivoHomeEntryController *>()->currentPageType(), 10);

        QLineEdit *name = nullptr;
        for (QLineEdit *edit : page->findChildren<QLineEdit *>())
            if (edit != number && edit->isVisible())
                name = edit;
        QVERIFY(name);
        name->clear();
        QTest::keyClicks(name, "Guest Road");
        QTest::keyClick(name, Qt::Key_Return);
        QVERIFY(inMeeting(kOpenMeeting));
        QCOMPARE(core()->roomService()->roomEngine()->roomManager()->currentUser()->name(), QStringLiteral("Guest Road"));
        QVERIFY(leaveMeeting());
        QCOMPARE(homeWindow()->currentIndex(), 0);
    }

    void demoAccountJoinsFromItsHomeScreen()
    {
        // The password sign-in page: the demo account signs in and the home screen replaces it.
        auto *entryController = entry()->currentHomeController()->findChild<KivoHomeEntryController *>();
        entryController->showLoginPage();
        QVERIFY(homeWindow()->findChild<QWidget *>("container_right")->isEnabled());
        QWidget *signIn = homeWindow()->findChild<KivoHomeEntryWindow *>();
        visibleButton(signIn, "btn_phone_or_mail_login")->click();
        QLineEdit *name = visibleField(signIn, "edit_user_name");
        QLineEdit *password = visibleField(signIn, "edit_user_password");
        QVERIFY(name && password);
        QTest::keyClicks(name, kDemoMail);
        QTest::keyClicks(password, kDemoPassword);
        QCOMPARE(name->text(), QString::fromLatin1(kDemoMail));
        QTest::keyClick(password, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(homeWindow()->currentIndex(), 1, 15000);
        QVERIFY(core()->accountService()->isLogined());

        // The meeting page's day view lists the seeded meetings (they begin tomorrow and after).
        auto *home = homeWindow()->findChild<KivoConferenceHomeWindow *>();
        QVERIFY(home);
        home->findChild<KivoToolButton *>("btn_conference_page")->defaultAction()->trigger();
        QAbstractItemModel *day = home->findChild<QTableView *>("table_day_schedule")->model();
        const auto listed = [day](const QString &title) {
            for (int row = 0; row < day->rowCount(); ++row)
                for (int column = 0; column < day->columnCount(); ++column)
                    if (day->index(row, column).data().toString().contains(title))
                        return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(listed(QStringLiteral("Sales weekly review")), 15000);
        QVERIFY(listed(QStringLiteral("Support training")));

        // Join by number from the home page's join box.
        home->fillJoinInput(QString::fromLatin1(kOpenMeeting), true);
        QVERIFY(inMeeting(kOpenMeeting));
        QVERIFY(leaveMeeting());
        QCOMPARE(homeWindow()->currentIndex(), 1);
        QVERIFY(!m_log.contains("[ERROR][RoomLoginHandler]"));
    }
    void noWindowShowedAStandInImage()
    {
        // every icon and picture the windows of this road asked the skin for is one of its own
        QCOMPARE(KivoSkin::fallbackNames(), QStringList());
    }
};

int main(int argc, char *argv[])
{
    TestKivoHomeRoad test;
    return KivoTestStart::execOnProgram(&test, QStringLiteral("{rilo-test-home-road}"), kDemoPassword, argc, argv,
                                        QByteArray("rilo://quickjoin?rn=") + kOpenMeeting);
}

#include "tst_kivohomeroad.moc"
