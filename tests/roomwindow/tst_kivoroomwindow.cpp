// The meeting window frame on its own: its parts and their places, the loading mask over the
// content, plugin views (replacing, removing, the chat view inside the room view), the wheel
// over plugin views, and the copied invitation with its analytics event.
#include "platform/analytics/testing/sensorsanalyticstesting.h"
#include "platform/kivoutils/kivotoolelementlist.h"
#include "room/kivologinmaskview.h"
#include "roomwindow/kivoroominvitewindow.h"
#include "roomwindow/kivoroomwindow.h"
#include "services/kivoanalytics.h"
#include "services/kivocoreservice.h"
#include "tests/support/kivotestscenes.h"
#include "tests/support/kivoteststart.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGraphicsView>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtTest>

namespace {

// The event goes straight to the window and not to the child under the position, so the window
// itself has to work out from the position who gets the turn. sendEvent returns after delivery,
// which lets callers compare the scene's counter on the next line.
void turnWheel(QWidget *window, const QPoint &position)
{
    // The pixel delta stays empty. The angle delta of 120 eighths of a degree is 15 degrees, one
    // notch of a common wheel.
    QWheelEvent event(position, window->mapToGlobal(position), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(window, &event);
}

} // namespace

class TestKivoRoomWindow : public QObject
{
    Q_OBJECT

private:
    // Holds the deployment settings and the analytics file, and is removed together with the test
    // object.
    QTemporaryDir m_dir;

private slots:
    // Runs once before the tests and their data functions. If a check fails here, Qt Test runs
    // none of them.
    void initTestCase()
    {
        QVERIFY(KivoTestStart::useDeployment(m_dir.path(), "[deployment]\n"));
        QVERIFY(KivoTestStart::startAppMiscService());
    }

    void partsAndPlaces()
    {
        KivoRoomWindow window(nullptr);
        window.resize(800, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.roomView()->objectName(), QString("room_view"));
        QCOMPARE(window.toolbarContainer()->objectName(), QString("toolbar_container"));
        QCOMPARE(window.toolbarContainer()->height(), 66);
        // Normal mode: below the title bar, the room view between the two tool bar areas.
        QCOMPARE(window.contentWidget()->geometry(), QRect(0, 24, 800, 576));
        // In the content's coordinates: 32 pixels stay free above and 480 go to the view, which
        // ends at 512 and leaves 64 of the 576 below it.
        QCOMPARE(window.roomView()->geometry(), QRect(0, 32, 800, 576 - 96));
        // Unlike the content, this rectangle starts at the window's top edge and gives up only the
        // tool bar's 66 pixels, so it is 534 high.
        QCOMPARE(window.mainViewRect(), QRect(0, 0, 800, 600 - 66));

        // The loading mask keeps covering the content, on top of it.
        window.loadingMask()->show();
        window.resize(900, 700);
        // Compared with the content's current size on every retry, since the mask may follow the
        // resize a little later.
        QTRY_COMPARE(window.loadingMask()->geometry(), QRect(QPoint(0, 0), window.contentWidget()->size()));
        // Qt keeps the children in stacking order, so the last child is the topmost one.
        QCOMPARE(window.contentWidget()->children().constLast(), static_cast<QObject *>(window.loadingMask()));

        // Waiting replaces the content with the waiting view.
        window.setWaitingState(true, false);
        QVERIFY(window.contentWidget()->isHidden());
        // isVisible() also needs every ancestor to be shown, which is why the window was shown at
        // the start.
        QVERIFY(window.findChild<QWidget *>("wait_view")->isVisible());
        window.setWaitingState(false, false);
        QVERIFY(window.contentWidget()->isVisible());
    }

    void pluginViews()
    {
        KivoRoomWindow window(nullptr);
        window.resize(800, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy moves(&window, &KivoRoomWindow::pluginViewMoveRequested);
        auto *chat = new QWidget;
        // attachPluginView returns the view held under the name before the call, so a first
        // registration gives null. The chat view becomes a child of the room view; "member" below
        // becomes a child of the window.
        QVERIFY(!window.attachPluginView("chat_view", chat, true, true, false));
        QCOMPARE(chat->parentWidget(), static_cast<QWidget *>(window.roomView()));
        QCOMPARE(chat->property("plugin_support_show"), QVariant(true));

        auto *first = new QWidget;
        auto *second = new QWidget;
        QVERIFY(!window.attachPluginView("member", first, true, true, true));
        QCOMPARE(first->parentWidget(), static_cast<QWidget *>(&window));
        // Registering the same view again returns that view, so a non-null result alone does not
        // mean that something was replaced.
        QCOMPARE(window.attachPluginView("member", first, true, true, true), first);
        // Replaced: the first view is detached and hidden.
        QCOMPARE(window.attachPluginView("member", second, true, false, true), first);
        // With its parent gone the window no longer deletes the replaced view. The test owns it
        // from here and deletes it below.
        QVERIFY(!first->parent() && first->isHidden());
        QCOMPARE(window.pluginView("member"), second);
        // Registering null removes the name.
        QCOMPARE(window.attachPluginView("member", nullptr, true, false, false), second);
        QVERIFY(!window.pluginView("member"));
        // An empty name also gives null.
        QVERIFY(!window.attachPluginView(QString(), second, true, false, false));
        delete first;
        delete second;

        // Every registered view is asked to move, with the area above the tool bars.
        moves.clear();
        window.requestUpdatePluginViewGeometry();
        // Only the chat view is left, because "member" was removed above. The spy was cleared
        // first, so moves emitted while attaching do not count.
        QCOMPARE(moves.size(), 1);
        QCOMPARE(moves.first().at(0).toString(), QString("chat_view"));
        QCOMPARE(moves.first().at(3).toRect(), QRect(0, 0, 800, 600 - 66));
        delete chat;
        // Deleting a view from outside also drops its name, so a lookup gives null and not a
        // dangling pointer.
        QVERIFY(!window.pluginView("chat_view"));
    }

    void sceneTakesTheBackgroundOver()
    {
        KivoRoomWindow window(nullptr);
        const QColor room(QStringLiteral("#1a1a1a"));
        QCOMPARE(window.roomView()->backgroundBrush().color(), room);
        KivoRecordingRoomScene scene;
        QVERIFY(window.attachRoomScene(&scene));
        // A graphics view paints its scene's background only while its own brush is empty. With
        // the brush left in place, the scene's colour would never show.
        QCOMPARE(window.roomView()->backgroundBrush().style(), Qt::NoBrush);
        QCOMPARE(scene.backgroundBrush().color(), room);
        // A scene's own background stays.
        KivoRecordingRoomScene white;
        white.setBackgroundBrush(Qt::white);
        QVERIFY(window.attachRoomScene(&white));
        QCOMPARE(white.backgroundBrush().color(), QColor(Qt::white));
        QVERIFY(window.attachRoomScene(nullptr));
        // Detaching the scene puts the room colour back on the view.
        QCOMPARE(window.roomView()->backgroundBrush().color(), room);
    }

    void fullScreenBarReadableOverAnyPicture_data()
    {
        // The rows cover both ends of the grey scale and a dark colour between them: white is 255,
        // black 0, and the blue (40 * 16 + 200 * 5) / 32 = 51.
        QTest::addColumn<QColor>("picture");
        QTest::newRow("white") << QColor(Qt::white);
        QTest::newRow("black") << QColor(Qt::black);
        QTest::newRow("blue") << QColor(0, 40, 200);
    }

    void fullScreenBarReadableOverAnyPicture()
    {
        // In full screen the bottom bar lies over the picture: whatever the picture, its names
        // stand on the bar's own ground, far from their colour.
        QFETCH(QColor, picture);
        KivoRoomWindow window(nullptr);
        KivoToolElementList tools("room_central_tool");
        window.attachCentralToolElements(&tools);
        KivoRecordingRoomScene scene;
        scene.setBackgroundBrush(picture);
        QVERIFY(window.attachRoomScene(&scene));
        QAction fullScreen;
        // A checkable action flips its state with each trigger, so the first trigger enters full
        // screen and the second one leaves it.
        fullScreen.setCheckable(true);
        window.attachFullScreenAction(&fullScreen);
        window.resize(900, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        fullScreen.trigger();
        QWidget *bar = window.toolbarContainer();
        // The picture runs down to the content's bottom, the bar lies over it.
        QTRY_COMPARE(window.roomView()->geometry().bottom(), window.contentWidget()->height() - 1);
        // The overlap makes the colour check below meaningful: without it the bar would not lie
        // over the picture at all.
        QVERIFY(window.roomView()->geometry().intersects(bar->geometry()));
        const QImage shot = window.grab().toImage();
        // Both sample points are mapped to the window, because the shot shows the whole window
        // from its own top left corner.
        const QPoint inBar = bar->mapTo(&window, QPoint(4, bar->height() / 2));
        const QPoint onPicture = window.roomView()->mapTo(&window, QPoint(window.roomView()->width() / 2, 40));
        // Shows that the picture is really painted, so the ground measured next is not judged
        // against an empty view.
        QCOMPARE(shot.pixelColor(onPicture), picture);
        const QColor ground = shot.pixelColor(inBar);
        const QColor names = window.centralToolButton("invite")->palette().color(QPalette::ButtonText);
        // The distance is taken between grey values from 0 to 255. White names on a ground of
        // #1a1a1a give 255 - 26 = 229 and pass; on a bare white picture they would give 0.
        QVERIFY2(qAbs(qGray(ground.rgb()) - qGray(names.rgb())) > 120,
                 qPrintable(ground.name() + " under " + names.name()));
        // Leaving full screen gives the bar back to the window's ground.
        fullScreen.trigger();
        QVERIFY(!bar->autoFillBackground());
    }

    void wheelOverAPluginViewStaysThere()
    {
        KivoRoomWindow window(nullptr);
        window.resize(800, 600);
        KivoRecordingRoomScene scene;
        QVERIFY(window.attachRoomScene(&scene));
        auto *panel = new QWidget;
        window.attachPluginView("member", panel, false, true, false);
        // The panel covers 10 to 109 in both directions, so (50, 50) hits it and (400, 300) misses
        // it.
        panel->setGeometry(10, 10, 100, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        turnWheel(&window, QPoint(50, 50));
        QCOMPARE(scene.wheelTurns, 0);
        turnWheel(&window, QPoint(400, 300));
        QCOMPARE(scene.wheelTurns, 1);
        // A hidden panel no longer catches the wheel.
        panel->hide();
        turnWheel(&window, QPoint(50, 50));
        // The point that was blocked before now reaches the scene, so visibility counts and not
        // mere registration.
        QCOMPARE(scene.wheelTurns, 2);
        QVERIFY(window.attachRoomScene(nullptr));
    }

    void copiedInvitation_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("operation");
        QTest::newRow("link") << "https://meet.rilo.invalid/j/123" << "copy_url";
        QTest::newRow("capital prefix") << "HTTP://meet.rilo.invalid/j/123" << "copy_text";
        QTest::newRow("invitation text") << "Me invites you to a meeting" << "copy_text";
    }

    void copiedInvitation()
    {
        QFETCH(QString, text);
        QFETCH(QString, operation);
        // Drops the records of earlier rows; otherwise the wait below could end at once on an old
        // event.
        SensorsAnalyticsTesting::reset();
        KivoCoreService::instance()->initAnalytics();
        KivoCoreService::instance()->analytics()->init(m_dir.filePath("analytics.stat"), "device-1", false);
        KivoRoomWindow window(nullptr);
        QVERIFY(window.inviteWindow() && window.inviteWindow()->isHidden());
        // The signal is emitted on the hidden invite window, so the room window's handling is
        // tested without any click. The clipboard is filled before emit returns, whereas the event
        // is waited for.
        emit window.inviteWindow()->inviteMemberRequested(text);
        QCOMPARE(QApplication::clipboard()->text(), text);
        QTRY_VERIFY(!SensorsAnalyticsTesting::tracked().isEmpty());
        const SensorsAnalyticsTesting::Record event = SensorsAnalyticsTesting::tracked().constLast();
        QCOMPARE(event.event, QString("Meetingroom_Invite_PC"));
        QCOMPARE(event.properties.value("meetingroom_invite_operation").toString(), operation);
        QCOMPARE(event.properties.value("version").toString(), QString("basic"));
    }
};

QTEST_MAIN(TestKivoRoomWindow)
#include "tst_kivoroomwindow.moc"
