// The pre-meeting window: screens attached by index (also ahead of time), the shown screen,
// the mask, open drop-down lists on leaving and focus handling.
#include "home/kivohomewindow.h"
#include "platform/kivoutils/kivotitlebar.h"
#include "signin/kivolistvieweditor.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QStackedLayout>
#include <QStringListModel>
#include <QtTest>

// Works on the window alone, with plain widgets as screens and no controller. The tests look past
// the window's interface into its stacked layout, to tell a screen that was handed over from one
// that really has its place. The windows live on the stack while the window type sets
// WA_DeleteOnClose, so a test here must not close() one: Qt would then delete it a second time.
class TestKivoHomeWindow : public QObject
{
    Q_OBJECT

private:
    // Finds the container by its object name; null when it is missing or its layout is not a
    // stacked one.
    static QStackedLayout *stack(KivoHomeWindow &window)
    {
        QWidget *container = window.findChild<QWidget *>("home_container");
        return container ? qobject_cast<QStackedLayout *>(container->layout()) : nullptr;
    }

private slots:
    void frame()
    {
        KivoHomeWindow window;
        QCOMPARE(window.objectName(), QStringLiteral("home_window"));
        QCOMPARE(window.size(), QSize(820, 580));
        QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(window.testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(stack(window));
        // An empty stack has no current screen, which Qt reports as -1.
        QCOMPARE(window.currentIndex(), -1);
        window.showCentered();
        QVERIFY(window.isVisible());
        QVERIFY(!window.titleBar() || !window.titleBar()->isVisible());
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(qAbs(window.frameGeometry().center().x() - area.center().x()) <= 1);
        QVERIFY(qAbs(window.frameGeometry().center().y() - area.center().y()) <= 1);
    }

    void screenAheadOfItsIndexWaitsForTheOnesBelow_data()
    {
        QTest::addColumn<bool>("byShow");
        QTest::newRow("next attach") << false;
        QTest::newRow("show") << true;
    }

    void screenAheadOfItsIndexWaitsForTheOnesBelow()
    {
        QFETCH(bool, byShow);
        KivoHomeWindow window;
        QPointer<QWidget> home = new QWidget;
        QPointer<QWidget> entry = new QWidget;
        // Index 1 cannot be filled while index 0 is empty, so the screen is held back and the
        // stack stays at 0 entries. Attaching index 0 does not yet bring it in; the next attach or
        // show does.
        window.attachWindow(home, 1);
        QCOMPARE(stack(window)->count(), 0);
        window.attachWindow(entry, 0);
        QCOMPARE(stack(window)->indexOf(entry), 0);
        if (byShow) {
            window.showCentered();
        } else {
            auto *third = new QWidget;
            // The waiting screen goes in at 1 first, so the new one really lands at 2.
            window.attachWindow(third, 2);
            QCOMPARE(stack(window)->indexOf(third), 2);
            QCOMPARE(stack(window)->indexOf(home), 1);
            // After removeWindow() the screen is the caller's to delete, here and for the home
            // screen below.
            window.removeWindow(third);
            delete third;
        }
        QCOMPARE(stack(window)->indexOf(home), 1);
        window.switchWindow(0);
        QCOMPARE(window.currentIndex(), 0);

        // Removing the shown screen at index 1 brings index 0 back.
        window.switchWindow(1);
        QCOMPARE(window.currentIndex(), 1);
        window.removeWindow(home);
        QCOMPARE(window.currentIndex(), 0);
        QCOMPARE(stack(window)->currentWidget(), entry.data());
        delete home.data();
    }

    void maskCoversTheWholeWindowOnTop()
    {
        KivoHomeWindow window;
        window.attachWindow(new QWidget, 0);
        window.show();
        const QList<QWidget *> before = window.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        window.setMaskVisible(true);
        const QList<QWidget *> after = window.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        // The mask is made on first use, so exactly one child is added; showing it again after
        // hiding must reuse it, which the last count checks.
        QCOMPARE(after.size(), before.size() + 1);
        // Raised: last among the children.
        QWidget *mask = after.last();
        QVERIFY(!before.contains(mask));
        QVERIFY(mask->isVisible());
        QCOMPARE(mask->geometry(), QRect(QPoint(0, 0), window.size()));
        window.setMaskVisible(false);
        QVERIFY(!mask->isVisible());
        window.setMaskVisible(true);
        QCOMPARE(window.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).size(), after.size());
    }

    void leavingHidesAnOpenListUnlessTheCursorIsOverIt()
    {
        KivoHomeWindow window;
        auto *screen = new QWidget;
        auto *editor = new KivoListViewEditor(QStringLiteral("quick_attend_list_down"), screen);
        QStringListModel model({"123 456 789", "987 654 321"});
        editor->setModel(&model);
        editor->setFixedSize(300, 40);
        window.attachWindow(screen, 0);
        window.showCentered();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        editor->showPopup();
        QWidget *list = editor->popupWidget();
        QTRY_VERIFY(list->isVisible());
        // Opening a list takes the cursor out of the window, so a leave event alone cannot mean
        // the user has gone elsewhere; the cursor's position decides. The event is sent directly
        // and handled before sendEvent() returns.
        QCursor::setPos(list->frameGeometry().center());
        QEvent leaveOverList(QEvent::Leave);
        QCoreApplication::sendEvent(&window, &leaveOverList);
        QVERIFY(list->isVisible());

        // 40 px past the list's corner, clear of the list, so the same event now hides it.
        QCursor::setPos(list->frameGeometry().bottomRight() + QPoint(40, 40));
        QEvent leaveElsewhere(QEvent::Leave);
        QCoreApplication::sendEvent(&window, &leaveElsewhere);
        QVERIFY(!list->isVisible());
    }

    void pressOnAnEmptySpotTakesTheFocusFromALineEdit()
    {
        KivoHomeWindow window;
        auto *screen = new QWidget;
        auto *edit = new QLineEdit(screen);
        window.attachWindow(screen, 0);
        window.show();
        window.activateWindow();
        // A line edit gets real focus only in an active window, so this wait comes before
        // setFocus().
        QVERIFY(QTest::qWaitForWindowActive(&window));
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        // The click is sent to the window itself, as a press that no child has taken would reach
        // it.
        QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
        QVERIFY(!edit->hasFocus());
    }
};

QTEST_MAIN(TestKivoHomeWindow)
#include "tst_kivohomewindow.moc"
