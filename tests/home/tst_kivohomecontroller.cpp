#include "home/kivoconferencehomewindow.h"
#include "home/kivohomecontroller.h"
#include "platform/kivoutils/kivotitlebar.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivoutilstesting.h"
#include "signin/kivohomeentrycontroller.h"
#include "signin/kivohomeentrywindow.h"
#include "tests/support/kivologcapture.h"

#include <QAbstractButton>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

class TestKivoHomeController : public QObject
{
    Q_OBJECT
private slots:
    void showCentredThenHideAndRaise();
    void closeForgetsWindow();
    void userCloseDestroysWindow();
    void automaticSignInAnsweredOnce();
    void showTipIsPlainText();
    void entryTitleBarClosesHomeWindow();
    void quickJoinLogsTrigger();
};

void TestKivoHomeController::showCentredThenHideAndRaise()
{
    KivoHomeController controller;
    QVERIFY(!controller.mainView());

    controller.showMainView(true, true);
    QWidget *view = controller.mainView();
    QVERIFY(view);
    QVERIFY(view->isVisible());
    QVERIFY(view->windowFlags() & Qt::FramelessWindowHint);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(qAbs(view->frameGeometry().center().x() - area.center().x()) <= 1);
    QVERIFY(qAbs(view->frameGeometry().center().y() - area.center().y()) <= 1);
    // Nobody is signed in: the sign-in screen shows; the home screen comes with a sign-in.
    QCOMPARE(view->objectName(), QStringLiteral("home_window"));
    QVERIFY(view->findChild<KivoHomeEntryWindow *>()->isVisible());
    QVERIFY(!view->findChild<KivoConferenceHomeWindow *>());

    controller.showMainView(false, false);
    QCOMPARE(controller.mainView(), view);
    QVERIFY(!view->isVisible());

    view->setWindowState(Qt::WindowMinimized);
    controller.showMainView(true, false);
    QCOMPARE(controller.mainView(), view);
    QVERIFY(view->isVisible());
    QVERIFY(!(view->windowState() & Qt::WindowMinimized));
}

void TestKivoHomeController::closeForgetsWindow()
{
    KivoHomeController controller;
    controller.showMainView(true, true);
    QPointer<QWidget> view = controller.mainView();
    controller.closeMainView();
    QVERIFY(!controller.mainView());
    QTRY_VERIFY(view.isNull());
    // Nothing left to close or raise: no crash.
    controller.closeMainView();
    controller.raiseMainView();
    controller.handleNativeRoomDestroyed();
}

void TestKivoHomeController::userCloseDestroysWindow()
{
    KivoHomeController controller;
    controller.showMainView(true, true);
    QPointer<QWidget> view = controller.mainView();
    emit controller.findChild<KivoHomeEntryController *>()->scheduleShowRequest();
    QTRY_VERIFY(view->findChild<KivoConferenceHomeWindow *>());
    // The home screen's own title bar closes the whole window.
    auto *bar = view->findChild<KivoConferenceHomeWindow *>()->findChild<KivoTitleBar *>("schedule_title");
    QVERIFY(bar);
    bar->getButton(KivoTitleBar::CloseButton)->click();
    QTRY_VERIFY(view.isNull());
    QVERIFY(!controller.mainView());

    // A new window is built on the next show.
    controller.showMainView(true, true);
    QVERIFY(controller.mainView());
}

void TestKivoHomeController::automaticSignInAnsweredOnce()
{
    KivoHomeController controller;
    QSignalSpy spy(&controller, &KivoHomeController::autoLoginResponse);
    controller.showMainView(true, true);
    controller.showMainView(true, false);
    QTRY_COMPARE(spy.count(), 1);
    QCoreApplication::processEvents();
    QCOMPARE(spy.count(), 1);
}

void TestKivoHomeController::showTipIsPlainText()
{
    KivoUtilsTesting::clearNotices();
    KivoHomeController controller;
    controller.showTip("before window"); // no window: ignored
    controller.showMainView(true, true);
    // Nobody is signed in: the sign-in screen shows and takes the tip.
    auto *entry = controller.mainView()->findChild<KivoHomeEntryWindow *>();
    QVERIFY(entry);
    QVERIFY(entry->isVisible());
    controller.showTip("on sign-in");
    QCOMPARE(KivoUtilsTesting::noticeTexts("text_hud"), QStringList{"on sign-in"});

    // Once a sign-in succeeded the other screen shows.
    auto *entryController = controller.findChild<KivoHomeEntryController *>();
    QVERIFY(entryController);
    emit entryController->scheduleShowRequest();
    QTRY_VERIFY(!entry->isVisible());
    auto *home = controller.mainView()->findChild<KivoConferenceHomeWindow *>();
    QVERIFY(home->isVisible());
    KivoUtilsTesting::clearNotices();
    controller.showTip("<b>tip</b>");
    const QList<KivoNoticeRecord> tips = KivoUtilsTesting::notices("top_tip");
    QCOMPARE(tips.size(), 1);
    QCOMPARE(tips.first().text, QString("<b>tip</b>"));
    QCOMPARE(tips.first().target.data(), home);
}

void TestKivoHomeController::entryTitleBarClosesHomeWindow()
{
    KivoHomeController controller;
    controller.showMainView(true, true);
    QPointer<QWidget> view = controller.mainView();
    auto *entry = view->findChild<KivoHomeEntryWindow *>();
    QCOMPARE(entry->window(), view.data());
    // The sign-in page is shown.
    auto *entryController = controller.findChild<KivoHomeEntryController *>();
    QCOMPARE(entryController->currentPageType(), 0);
    auto *close = entry->findChild<KivoTitleBar *>("normal_style_titlebar")->closeButton();
    close->click();
    QTRY_VERIFY(view.isNull());
    QVERIFY(!controller.mainView());
    QCOMPARE(entryController->currentPageType(), -1);
    // The next show builds the window and its sign-in screen again.
    controller.showMainView(true, true);
    QVERIFY(controller.mainView()->findChild<KivoHomeEntryWindow *>());
}

void TestKivoHomeController::quickJoinLogsTrigger()
{
    KivoLogCapture log;
    KivoHomeController controller;
    controller.tryProtocolQuickJoin(true);
    controller.tryProtocolQuickJoin(false);
    QVERIFY(log.contains("[HOME][KivoHomeController::tryProtocolQuickJoin] auto trigger:true"));
    QVERIFY(log.contains("[HOME][KivoHomeController::tryProtocolQuickJoin] auto trigger:false"));
}

QTEST_MAIN(TestKivoHomeController)
#include "tst_kivohomecontroller.moc"
