/*
 * Checks the floating tool bar shown on the desktop during a screen share: its size, the sliding
 * of its tool part, the meeting number, the masked buttons and its place on the screen. The
 * helpers find the bar's inner parts through the QObject tree and send bare Enter and Leave events
 * in place of a real pointer. A Leave starts the hide timer, whose timeout slides the panel up,
 * and an Enter stops the timer or brings the panel back down. Tests that wait for a full slide
 * mostly shorten time with KivoScopedTimeScale, created before the bar.
 */
#include "app/kivouitexts.h"
#include "platform/kivoutils/kivotoolbar.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivotoolelementlist.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "screenshare/kivodesktoptoolbar.h"
#include "tests/support/kivoscopedtimescale.h"

#include <QtTest>

#include <QAction>
#include <QClipboard>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>

namespace {

// The panel is the part that slides, and its position within the bar tells whether the tools are
// up or down.
QWidget *desktopBarPanel(KivoDesktopToolBar *bar)
{
    return bar->findChild<KivoToolBar *>()->parentWidget();
}

QTimer *desktopBarHideTimer(KivoDesktopToolBar *bar)
{
    // Searches direct children only, so a timer belonging to a nested widget cannot be mistaken
    // for the hide timer.
    return bar->findChild<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
}

// Sliding up and down use separate animations, so each one has to be asked.
bool desktopBarAnimating(KivoDesktopToolBar *bar)
{
    for (QPropertyAnimation *animation : bar->findChildren<QPropertyAnimation *>()) {
        if (animation->state() == QAbstractAnimation::Running)
            return true;
    }
    return false;
}

void desktopBarMouse(KivoDesktopToolBar *bar, QEvent::Type type)
{
    QEvent event(type);
    QCoreApplication::sendEvent(bar, &event);
}

} // namespace

class TestKivoDesktopToolBar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initUiTexts(); }
    // Runs before each test function and each data row. meetingNumber() expects exactly one notice
    // per row, so notices left over from the row before would break it.
    void init() { KivoUtilsTesting::reset(); }

    void buildsAndSizes()
    {
        KivoToolElementList list("room_central_tool");
        QVERIFY(list.isLoaded());
        QPointer<KivoDesktopToolBar> bar = new KivoDesktopToolBar;
        QVERIFY(bar->testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(bar->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(bar->findChild<QWidget *>("meetingId"));
        QVERIFY(bar->findChild<QWidget *>("stopScreenShare"));
        // The toast spans the bar's whole width and is 60 high, so it must let the mouse through
        // to the buttons in the same area.
        QVERIFY(bar->findChild<QWidget *>("toast")->testAttribute(Qt::WA_TransparentForMouseEvents));
        QVERIFY(!bar->toolButton("member"));

        bar->setToolElements(&list);
        QVERIFY(bar->toolButton("member"));
        QVERIFY(!bar->toolButton("nothing"));
        KivoToolBar *tools = bar->findChild<KivoToolBar *>();
        QCOMPARE(tools->height(), 62);
        QWidget *panel = desktopBarPanel(bar);
        QCOMPARE(panel->pos(), QPoint(0, 6));
        // The panel starts 6 below the top edge, so the bar is 6 higher than the panel.
        QCOMPARE(bar->size(), panel->size() + QSize(0, 6));
        // At least as wide as the number and the stop button side by side.
        const int buttons = 278 + 6 + 202;
        QCOMPARE(bar->width(), qMax(tools->width(), buttons));
        QCOMPARE(bar->findChild<QWidget *>("toast")->size(), QSize(bar->width(), 60));

        // The same list again changes nothing and reports a trigger once.
        const QSize size = bar->size();
        bar->setToolElements(&list);
        // A null list is ignored and the present one stays connected, as the trigger below still
        // arrives.
        bar->setToolElements(nullptr);
        QCOMPARE(bar->size(), size);
        QSignalSpy triggered(bar.data(), &KivoDesktopToolBar::toolBarTriggered);
        list.setToolChecked("member", true, true);
        // A second connection made by setting the same list twice would give two signals here.
        QCOMPARE(triggered.size(), 1);
        QCOMPARE(triggered.at(0), (QVariantList{"member", true}));

        bar->close();
        QTRY_VERIFY(!bar);
    }

    void slidesUpAndBack()
    {
        KivoScopedTimeScale fast(0.02);
        KivoToolElementList list("room_central_tool");
        KivoDesktopToolBar bar;
        // The bar lives on the stack here, so closing it must not delete it; the other tests with
        // a local bar do the same.
        bar.setAttribute(Qt::WA_DeleteOnClose, false);
        bar.setToolElements(&list);
        bar.showOnScreen();
        QWidget *panel = desktopBarPanel(&bar);

        // Without a visit the tool part slides up by the tool bar's height.
        QTRY_COMPARE_WITH_TIMEOUT(panel->pos(), QPoint(0, -62), 10000);
        // Waits for the animation to stop as well, since the last position can be set while it
        // still counts as running.
        QTRY_VERIFY(!desktopBarAnimating(&bar));

        desktopBarMouse(&bar, QEvent::Enter);
        QTRY_COMPARE_WITH_TIMEOUT(panel->pos(), QPoint(0, 6), 10000);
        QTRY_VERIFY(!desktopBarAnimating(&bar));
        QVERIFY(!desktopBarHideTimer(&bar)->isActive());

        // Down already: a visit only stops the wait.
        desktopBarMouse(&bar, QEvent::Leave);
        // No events are processed between this Leave and the next Enter, so the shortened wait
        // cannot run out in between.
        QVERIFY(desktopBarHideTimer(&bar)->isActive());
        desktopBarMouse(&bar, QEvent::Enter);
        QVERIFY(!desktopBarHideTimer(&bar)->isActive());
        QVERIFY(!desktopBarAnimating(&bar));
        QCOMPARE(panel->pos(), QPoint(0, 6));

        desktopBarMouse(&bar, QEvent::Leave);
        QTRY_COMPARE_WITH_TIMEOUT(panel->pos(), QPoint(0, -62), 10000);
    }

    void visitWhileSliding()
    {
        // Real durations; the wait before sliding is cut short by firing its timer.
        KivoToolElementList list("room_central_tool");
        KivoDesktopToolBar bar;
        bar.setAttribute(Qt::WA_DeleteOnClose, false);
        bar.setToolElements(&list);
        bar.showOnScreen();
        QWidget *panel = desktopBarPanel(&bar);
        QTimer *hide = desktopBarHideTimer(&bar);
        QCOMPARE(hide->interval(), 5000);
        QVERIFY(hide->isActive());
        // Invoking the signal does not itself stop a timer, so the inactive timer checked next
        // shows that the bar stops it when the slide begins.
        QVERIFY(QMetaObject::invokeMethod(hide, "timeout"));
        QVERIFY(!hide->isActive());
        QVERIFY(desktopBarAnimating(&bar));
        // Lets the panel leave its lower place first; otherwise the way down would have nothing to
        // cover.
        QTRY_VERIFY(panel->pos().y() < 6);

        // Entering while it slides up: it turns and slides down from where it is.
        desktopBarMouse(&bar, QEvent::Enter);
        const QList<QPropertyAnimation *> animations = bar.findChildren<QPropertyAnimation *>();
        QCOMPARE(animations.size(), 2);
        QPropertyAnimation *down = nullptr;
        for (QPropertyAnimation *animation : animations) {
            if (animation->state() == QAbstractAnimation::Running)
                down = animation;
        }
        QVERIFY(down);
        QCOMPARE(down->duration(), 1000);
        QCOMPARE(down->endValue().toPoint(), QPoint(0, 6));
        // The start must lie strictly between both ends: a start at -62 would make the panel jump
        // up before it came down.
        QVERIFY(down->startValue().toPoint().y() < 6);
        QVERIFY(down->startValue().toPoint().y() > -62);

        // Entering again while it slides down changes nothing.
        desktopBarMouse(&bar, QEvent::Enter);
        // A restart from the current place would make the slide take longer with each Enter.
        QCOMPARE(down->state(), QAbstractAnimation::Running);
        QTRY_COMPARE_WITH_TIMEOUT(panel->pos(), QPoint(0, 6), 10000);
        QTRY_VERIFY(!desktopBarAnimating(&bar));
    }

    void downPlacesWhereTheDesktopComposes_data()
    {
        QTest::addColumn<int>("composing");
        QTest::newRow("compositing desktop") << 1;
        QTest::newRow("no compositor") << 0;
    }

    // Up, the bar keeps the places of its parts when down only where see-through places can take
    // the mouse (elsewhere they would show black); a press there puts the tool part down at once.
    void downPlacesWhereTheDesktopComposes()
    {
        QFETCH(int, composing);
        KivoScopedTimeScale fast(0.02);
        // Forced before the bar is created, so the bar is under this setting from its first mask
        // on.
        KivoUtilsTesting::forceComposition(composing);
        KivoToolElementList list("room_central_tool");
        KivoDesktopToolBar bar;
        bar.setAttribute(Qt::WA_DeleteOnClose, false);
        bar.setToolElements(&list);
        bar.setMeetingNumber(QStringLiteral("123456789"));
        bar.showOnScreen();
        QWidget *panel = desktopBarPanel(&bar);
        auto *number = bar.findChild<KivoToolButton *>("meetingId");
        // The centre of the number while the panel is down, in the bar's coordinates. It is kept
        // as a fixed point, because the button itself moves away from there when the panel slides
        // up.
        const QPoint down = number->mapTo(&bar, number->rect().center());
        QVERIFY(bar.mask().contains(down));
        QTRY_COMPARE_WITH_TIMEOUT(panel->pos(), QPoint(0, -62), 10000);
        QCOMPARE(bar.mask().contains(down), composing == 1);
        // Mapped anew, this is the number's place when up, which has to stay in the mask with or
        // without a compositor.
        QVERIFY(bar.mask().contains(number->mapTo(&bar, number->rect().center())));
        if (!composing)
            return;

        // Emptied first, so the number found later can only come from this click.
        QGuiApplication::clipboard()->clear();
        // Sent to the window and not to the button, so that the position decides which widget gets
        // it. The press brings the panel down without an animation, and the same click then ends
        // on the number and copies it.
        QTest::mouseClick(bar.windowHandle(), Qt::LeftButton, Qt::NoModifier, down);
        QCOMPARE(panel->pos(), QPoint(0, 6));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("123456789"));
        QVERIFY(!desktopBarAnimating(&bar));
    }

    void meetingNumber_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("shown");
        // Digits are grouped in threes from the left and the last group may be shorter, so 1234567
        // becomes 123-456-7; a number with a single group gets no dash.
        QTest::newRow("nine digits") << "123456789" << "123-456-789";
        QTest::newRow("seven digits") << "1234567" << "123-456-7";
        QTest::newRow("six digits") << "123456" << "123-456";
        QTest::newRow("two digits") << "12" << "12";
    }
    void meetingNumber()
    {
        QFETCH(QString, number);
        QFETCH(QString, shown);
        KivoDesktopToolBar bar;
        bar.setAttribute(Qt::WA_DeleteOnClose, false);
        bar.setMeetingNumber(number);
        auto *button = bar.findChild<KivoToolButton *>("meetingId");
        QCOMPARE(button->text(), QString(kText_conference_id_placeholder_p).replace("%1", shown));

        // The text keeps off the box's rounded left edge: nothing dark in its first 12 columns.
        const QImage image = button->grab().toImage();
        for (int x = 0; x < 12; ++x) {
            // A grey value above 160 counts as background, and the failure message names the pixel
            // as x,y.
            for (int y = 0; y < image.height(); ++y)
                QVERIFY2(qGray(image.pixel(x, y)) > 160, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        }
        QVERIFY(button->shownText() == button->text());

        QGuiApplication::clipboard()->clear();
        button->click();
        // The clipboard gets the plain digits, without the dashes or the words around the number.
        QCOMPARE(QGuiApplication::clipboard()->text(), number);
        QCOMPARE(KivoUtilsTesting::noticeTexts("text_hud"), QStringList{kText_copy_succeeded});
        // The notice is aimed at the bar's own toast widget, so it appears on the bar.
        QCOMPARE(KivoUtilsTesting::notices("text_hud").at(0).target.data(), bar.findChild<QObject *>("toast"));
    }

    void maskedButtons()
    {
        KivoToolElementList list("room_central_tool");
        KivoDesktopToolBar bar;
        bar.setAttribute(Qt::WA_DeleteOnClose, false);
        bar.setToolElements(&list);
        QAction stop;
        QSignalSpy stopped(&stop, &QAction::triggered);
        bar.setStopShareAction(&stop);
        // Passing null keeps the first action: the click below still triggers it.
        bar.setStopShareAction(nullptr);
        QCOMPARE(stop.text(), kText_stop_screen_share);
        auto *stopButton = bar.findChild<KivoToolButton *>("stopScreenShare");
        QSignalSpy maskClicks(&bar, &KivoDesktopToolBar::toolBarButtonMaskClicked);

        // click() works while the bar is hidden and sends no mouse events; the masked clicks
        // further down are real mouse events, so the bar is shown before them.
        stopButton->click();
        QCOMPARE(stopped.size(), 1);
        QVERIFY(maskClicks.isEmpty());

        bar.enableButtonMask(true);
        QVERIFY(stopButton->isMaskEnabled());
        QVERIFY(bar.toolButton("member")->isMaskEnabled());
        bar.show();
        QTest::mouseClick(stopButton, Qt::LeftButton);
        QTest::mouseClick(bar.toolButton("member"), Qt::LeftButton);
        // A masked click is reported under the button's object name and does not reach the action,
        // so the count stays at one from the click before the mask.
        QCOMPARE(stopped.size(), 1);
        QCOMPARE(maskClicks.size(), 2);
        QCOMPARE(maskClicks.at(0).at(0).toString(), QStringLiteral("stopScreenShare"));
        QCOMPARE(maskClicks.at(1).at(0).toString(), QStringLiteral("member"));

        bar.enableButtonMask(false);
        QVERIFY(!stopButton->isMaskEnabled());
        QVERIFY(!bar.toolButton("member")->isMaskEnabled());
    }

    void showsTopCentre()
    {
        KivoDesktopToolBar bar;
        bar.setAttribute(Qt::WA_DeleteOnClose, false);
        // A fixed size is enough here, as the place on the screen does not depend on any tools.
        bar.setFixedSize(300, 120);
        bar.setScreen(QGuiApplication::primaryScreen());
        bar.showOnScreen();
        QVERIFY(bar.isVisible());
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QCOMPARE(bar.geometry().top(), screen.top());
        QCOMPARE(bar.geometry().center().x(), screen.center().x());
    }

    void leavesTheKeyboardToTheSharedApplication()
    {
        // The bar shows without asking for the keyboard (this test platform activates whatever
        // it shows, whatever it is told: the platform of a desktop follows the attribute).
        KivoDesktopToolBar bar;
        bar.setAttribute(Qt::WA_DeleteOnClose, false);
        bar.setFixedSize(300, 120);
        bar.showOnScreen();
        QVERIFY(bar.testAttribute(Qt::WA_ShowWithoutActivating));
        // The application the user shares has the keyboard; the bar, shown on its screen again
        // (a screen came or went), leaves it there.
        QWidget shared;
        shared.setGeometry(100, 200, 400, 300);
        shared.show();
        shared.activateWindow();
        // Activation arrives through the event loop, so the test waits until the shared window
        // really has it before showing the bar again.
        QTRY_VERIFY(shared.isActiveWindow());
        bar.showOnScreen();
        // Delivers any activation change caused by showing the bar, which would otherwise come
        // only after the check.
        QCoreApplication::processEvents();
        QVERIFY(bar.isVisible());
        QCOMPARE(QApplication::activeWindow(), &shared);
    }
};

// Provides a main() with a QApplication, which the widgets need; the moc file is included because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestKivoDesktopToolBar)
#include "tst_kivodesktoptoolbar.moc"
