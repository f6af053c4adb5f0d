// The video-only scene controller, scene and page on the local room: a lone source is shown by
// itself until a second one comes, the reduced-traffic view ignores refreshes, sharing tools
// need the sharing permission, the camera menu sits higher in a full-screen window, the strip
// follows the page height, a new scene gets a new reduced-traffic list, the seats beneath the
// bottom bar of a full-screen meeting window show their names above it, the seats' page laid over
// the meeting window's room view paints only the seat whose frame came, the views without seats
// show the page's own background, and a press on a seat reaches the scene and a double click there
// asks for full screen.

#include "app/kivouitexts.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/testing/kivoroomenginemediatesting.h"
#include "platform/kivoroomengine/testing/kivoroomenginetesting.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "platform/oscompat/kivotimescale.h"
#include "room/kivoroomcontrollermanager.h"
#include "roomwindow/kivoroomwindow.h"
#include "services/roomlogin/kivoroomloginhandler.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivotestroom.h"
#include "tests/support/kivoteststart.h"
#include "video/kivocameramenucontroller.h"
#include "video/kivopurevideopage.h"
#include "video/kivopurevideoscene.h"
#include "video/kivopurevideoscenecontroller.h"
#include "video/kivoroomstreameconomizetablemodel.h"
#include "video/kivoroomvideoseatcell.h"
#include "video/kivovideosourcefactory.h"
#include "video/kivovideosourceplayer.h"
#include "video/kivovideosourceplayersurface.h"

#include <QAction>
#include <QGraphicsProxyWidget>
#include <QGraphicsView>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

KivoCoreService *core()
{
    return KivoCoreService::instance();
}

KivoRoomEngineTesting *face()
{
    return KivoRoomEngineTesting::instance();
}

KivoVideoSourceFactory *factory()
{
    return core()->roomService()->videoSourceFactory();
}

QVariantMap talking()
{
    return {{QStringLiteral("muted"), false}, {QStringLiteral("video"), true}};
}

// Where a seat's name plate is shown in the meeting window: from the seat's overlay through its
// player and the page laid over the window's room view.
QRect plateInWindow(KivoRoomVideoSeatCell *cell, KivoRoomWindow *window)
{
    KivoVideoSourcePlayer *player = cell->player();
    const QRect inPlayer = player->mapFromScene(cell->surface()->userDisplayerRect()).boundingRect();
    if (!window->isAncestorOf(player))
        return {};
    return QRect(player->viewport()->mapTo(window, inPlayer.topLeft()), inPlayer.size());
}

// A seat's place in the meeting window.
QRect seatInWindow(KivoRoomVideoSeatCell *cell, KivoRoomWindow *window)
{
    if (!window->isAncestorOf(cell))
        return {};
    return QRect(cell->mapTo(window, QPoint()), cell->size());
}

// Counts the paints a widget gets.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *widget)
        : m_widget(widget)
    {
        widget->installEventFilter(this);
    }
    ~PaintCounter() override
    {
        if (m_widget)
            m_widget->removeEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_widget && event->type() == QEvent::Paint)
            ++count;
        return false;
    }

private:
    QPointer<QWidget> m_widget;
};

} // namespace

class TestKivoPureVideoScene : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<KivoPureVideoSceneController> m_controller;

    KivoPureVideoScene *scene() const
    {
        return qobject_cast<KivoPureVideoScene *>(m_controller->scene());
    }

    KivoPureVideoPage *page() const
    {
        return scene() ? scene()->page() : nullptr;
    }

    // Shows the scene in a meeting window, as the meeting does.
    bool showInWindow(KivoRoomWindow &window)
    {
        if (!window.attachRoomScene(scene()))
            return false;
        window.resize(960, 640);
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }

    // Enters with two members besides the own one (three seats in two rows, the bottom one with
    // empty room beside it) and shows the scene in a meeting window.
    bool threeSeatsShownIn(KivoRoomWindow &window)
    {
        if (!enterWithScene())
            return false;
        face()->addMember(QStringLiteral("a"), QStringLiteral("Ann"), KivoUserRoleAttendee, talking());
        face()->addMember(QStringLiteral("b"), QStringLiteral("Ben"), KivoUserRoleAttendee, talking());
        return QTest::qWaitFor([] { return factory()->videoSources().size() == 3; }) && showInWindow(window);
    }

    // Enters, turns the factory on and loads a fresh controller's scene.
    bool enterWithScene(uint permissions = 1)
    {
        face()->setSelfState(talking());
        face()->setSelfPermissions(permissions);
        if (!KivoTestRoom::loginWithVideoSources(QStringLiteral("8"), QStringLiteral("Otto")))
            return false;
        m_controller.reset(new KivoPureVideoSceneController(nullptr));
        m_controller->onInitScene();
        m_controller->onLoadScene(1);
        m_controller->onLoadScene(3);
        return page() != nullptr;
    }

private slots:
    void initTestCase()
    {
        kivoSetTimeScale(0.05);
        KivoRoomEngine::registerMetaType();
        QVERIFY(KivoTestStart::useDeployment(m_dir.path(), "[deployment]\n"));
        QVERIFY(KivoTestStart::startAppMiscService());
        initUiTexts();
    }

    void init()
    {
        KivoRoomEngineTesting::instance();
        core()->initRoomService();
        QSignalSpy canLogin(core()->roomService()->loginHandler(), &KivoRoomLoginHandler::canLogin);
        QVERIFY(canLogin.wait(30000));
    }

    void cleanup()
    {
        if (m_controller)
            m_controller->onUninitScene();
        m_controller.reset();
        core()->uninitRoomService();
        core()->uninitDocumentService();
        KivoRoomEngineTesting::destroy();
    }

    void loneSourceIsShownAlone()
    {
        QVERIFY(enterWithScene());
        QVERIFY(face()->setMemberState(QStringLiteral("8"), {{"muted", true}, {"video", false}}));
        QTRY_COMPARE(factory()->videoSources().size(), 0);
        QTRY_COMPARE(page()->currentView(), int(KivoPureVideoPage::EmptyView));
        face()->addMember(QStringLiteral("a"), QStringLiteral("Ann"), KivoUserRoleAttendee, talking());
        QTRY_COMPARE(factory()->videoSources().size(), 1);
        QTRY_COMPARE(page()->currentView(), int(KivoPureVideoPage::SeeHimOnlyView));
        QCOMPARE(page()->seeHimOnlySource()->id(), QStringLiteral("a"));

        // A second source ends it, since the count started it.
        face()->addMember(QStringLiteral("b"), QStringLiteral("Ben"), KivoUserRoleAttendee, talking());
        QTRY_COMPARE(page()->currentView(), int(KivoPureVideoPage::GalleryView));
        QVERIFY(!page()->isSeeHimOnly());

        // Speech layout: a speaker is chosen and shown in the large cell.
        m_controller->onLayoutModeChanged(RoomService::LayoutModeSpeaker);
        QCOMPARE(page()->currentView(), int(KivoPureVideoPage::SpeechView));
        QVERIFY(page()->speakerSource());
        QCOMPARE(page()->speakerCell()->source(), page()->speakerSource());
    }

    void reducedTrafficViewIgnoresRefreshes()
    {
        QVERIFY(enterWithScene());
        QVERIFY(face()->setMemberState(QStringLiteral("8"), {{"muted", true}, {"video", false}}));
        face()->addMember(QStringLiteral("a"), QStringLiteral("Ann"), KivoUserRoleAttendee, talking());
        face()->addMember(QStringLiteral("b"), QStringLiteral("Ben"), KivoUserRoleAttendee, talking());
        QTRY_COMPARE(page()->currentView(), int(KivoPureVideoPage::GalleryView));
        factory()->streamEconomizeAction()->trigger();
        QCOMPARE(page()->currentView(), int(KivoPureVideoPage::EconomizeView));
        QTRY_COMPARE(m_controller->economizeModel()->rowCount(), 2);
        QVERIFY(face()->removeMember(QStringLiteral("a")));
        QVERIFY(face()->removeMember(QStringLiteral("b")));
        QTRY_COMPARE(factory()->videoSources().size(), 0);
        QCOMPARE(page()->currentView(), int(KivoPureVideoPage::EconomizeView));
        // Back to video with no sources shows the placeholder.
        factory()->streamEconomizeAction()->trigger();
        QCOMPARE(page()->currentView(), int(KivoPureVideoPage::EmptyView));
    }

    void stripFollowsThePageHeight()
    {
        QVERIFY(enterWithScene());
        KivoPureVideoPage standalone(nullptr);
        QCOMPARE(standalone.stripWidget()->maximumHeight(), 89);
        standalone.resize(1280, 960);
        standalone.show();
        QTRY_COMPARE(standalone.height(), 960);
        QTRY_COMPARE(standalone.stripWidget()->maximumHeight(), 108);
    }

    void sharingNeedsThePermission_data()
    {
        QTest::addColumn<uint>("permissions");
        QTest::newRow("no permission") << 0u;
        QTest::newRow("permitted") << 1u;
    }

    void sharingNeedsThePermission()
    {
        QFETCH(uint, permissions);
        QVERIFY(enterWithScene(permissions));
        QSignalSpy screen(m_controller.get(), &KivoPureVideoSceneController::sharingScreenRequested);
        QSignalSpy sharing(m_controller.get(), &KivoPureVideoSceneController::sharingRequested);
        QSignalSpy switches(m_controller.get(), &KivoPureVideoSceneController::windowsSwitch);
        KivoLogCapture log;
        QVERIFY(m_controller->onToolTriggered(QStringLiteral("room_share__screen_share"), QPoint(), true));
        QVERIFY(m_controller->onToolTriggered(QStringLiteral("room_share__canvas"), QPoint(), true));
        QVERIFY(m_controller->onToolTriggered(QStringLiteral("window_switch"), QPoint(), true));
        QCOMPARE(switches.count(), 1);
        QCOMPARE(screen.count(), permissions ? 1 : 0);
        QCOMPARE(sharing.count(), permissions ? 1 : 0);
        QCOMPARE(log.contains(QStringLiteral("no permissions for sharing")), permissions == 0);
        if (permissions)
            QCOMPARE(sharing.first().first().toString(), QStringLiteral("room_share__canvas"));
    }

    void pickedMediaFileIsShared_data()
    {
        QTest::addColumn<QStringList>("answer");
        QTest::addColumn<QString>("expected");
        QTest::newRow("picked") << QStringList{QStringLiteral("/tmp/clip.mp4")} << QStringLiteral("/tmp/clip.mp4");
        QTest::newRow("cancelled") << QStringList() << QString();
    }

    void pickedMediaFileIsShared()
    {
        QFETCH(QStringList, answer);
        QFETCH(QString, expected);
        QVERIFY(enterWithScene());
        KivoUtilsTesting::reset();
        KivoUtilsTesting::enqueueFilesDialogAnswer(answer);
        QSignalSpy sharing(m_controller.get(), &KivoPureVideoSceneController::sharingRequested);
        QVERIFY(m_controller->onToolTriggered(QStringLiteral("room_share__media_share"), QPoint(), true));
        const QList<QStringList> asked = KivoUtilsTesting::filesDialogs();
        KivoUtilsTesting::reset();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().value(0), kText_open_media_file);
        QCOMPARE(asked.first().value(1), QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
        QVERIFY(asked.first().value(2).contains(QStringLiteral("*.mp4")));
        QCOMPARE(sharing.count(), expected.isEmpty() ? 0 : 1);
        if (!expected.isEmpty()) {
            QCOMPARE(sharing.first().at(0).toString(), QStringLiteral("room_share__media_share"));
            QCOMPARE(sharing.first().at(1).toMap().value(QStringLiteral("media_path")).toString(), expected);
        }
    }

    void cameraMenuSitsHigherInFullScreen()
    {
        QVERIFY(enterWithScene());
        QWidget window;
        window.resize(1280, 720);
        // as the meeting window shows the scene
        auto *view = new QGraphicsView(scene(), &window);
        view->setFrameShape(QFrame::NoFrame);
        view->setGeometry(0, 0, 1280, 600);
        scene()->setSceneRect(0, 0, 1280, 600);
        scene()->setHostView(view);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QPoint button(640, 650);
        m_controller->onToolTriggered(QStringLiteral("camera_device_extern"), button, true);
        QWidget *menu = scene()->cameraMenuView();
        QVERIFY(menu && menu->isVisible());
        const QPoint normal = menu->pos();
        QCOMPARE(normal.x(), 640 - menu->width() / 2 - 68);
        QCOMPARE(normal.y(), 600 - menu->height() - 4 - 56);
        // It lies over the seats' page, which fills the view.
        QTRY_COMPARE(page()->geometry(), view->viewport()->rect());
        QVERIFY(page()->isVisible());
        QWidget *hit = view->viewport()->childAt(menu->geometry().center());
        QVERIFY(hit && (hit == menu || menu->isAncestorOf(hit)));
        m_controller->onToolTriggered(QStringLiteral("camera_device_extern"), button, false);
        QVERIFY(!scene()->cameraMenuView());
        QVERIFY(!menu->isVisible());

        window.setWindowState(Qt::WindowFullScreen);
        QVERIFY(window.isFullScreen());
        m_controller->onToolTriggered(QStringLiteral("camera_device_extern"), button, true);
        QCOMPARE(scene()->cameraMenuView()->pos().y(), normal.y() - 40);
        m_controller->onToolTriggered(QStringLiteral("camera_device_extern"), button, false);
        scene()->setHostView(nullptr);
    }

    void namePlatesStayAboveTheFullScreenBar_data()
    {
        QTest::addColumn<int>("layout");
        QTest::newRow("gallery") << int(RoomService::LayoutModeGallery);
        QTest::newRow("speaker") << int(RoomService::LayoutModeSpeaker);
    }

    void namePlatesStayAboveTheFullScreenBar()
    {
        // In full screen the bottom bar lies over the picture: the seats beneath it show their
        // names above the bar while it is shown; once it has faded they are told nothing covers
        // them.
        QFETCH(int, layout);
        QVERIFY(enterWithScene());
        // three seats: two rows in the gallery
        face()->addMember(QStringLiteral("a"), QStringLiteral("Ann"), KivoUserRoleAttendee, talking());
        face()->addMember(QStringLiteral("b"), QStringLiteral("Ben"), KivoUserRoleAttendee, talking());
        QTRY_COMPARE(factory()->videoSources().size(), 3);
        m_controller->onLayoutModeChanged(RoomService::LayoutMode(layout));
        KivoRoomWindow window(nullptr);
        QVERIFY(window.attachRoomScene(scene()));
        QAction fullScreen;
        fullScreen.setCheckable(true);
        window.attachFullScreenAction(&fullScreen);
        window.resize(640, 480);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.setWindowState(Qt::WindowFullScreen);
        fullScreen.trigger();
        QTRY_COMPARE(window.size(), window.screen()->size());
        QWidget *bar = window.toolbarContainer();
        QTRY_COMPARE(window.roomView()->geometry().bottom(), window.contentWidget()->height() - 1);
        QTRY_COMPARE(page()->height(), window.roomView()->height());
        const QRect barRect(bar->mapTo(&window, QPoint()), bar->size());
        // The pointer on the bar keeps it.
        QCursor::setPos(window.mapToGlobal(barRect.center()));

        const auto seats = [this] {
            QList<KivoRoomVideoSeatCell *> shown;
            for (KivoRoomVideoSeatCell *cell : page()->findChildren<KivoRoomVideoSeatCell *>()) {
                if (cell->isVisibleTo(page()) && cell->source() && cell->surface())
                    shown << cell;
            }
            return shown;
        };
        const auto covered = [&] {
            QList<KivoRoomVideoSeatCell *> under;
            for (KivoRoomVideoSeatCell *cell : seats()) {
                if (seatInWindow(cell, &window).intersects(barRect))
                    under << cell;
            }
            return under;
        };
        QTRY_VERIFY(!covered().isEmpty());
        // Pictures as high as the seats: the names stand at the pictures' bottom right.
        KivoRoomEngine *engine = KivoTestRoom::engine();
        KivoRoomEngineMediaTesting media(engine->streamManager(), engine->deviceManager(), engine->mediaPlayer());
        for (KivoRoomVideoSeatCell *cell : seats())
            media.pushFrame(cell->source()->id(), true, KivoRoomEngineMediaTesting::makeFrame(QSize(240, 240), Qt::gray));
        KivoRoomEngineMediaTesting::settle();
        // The first seat whose name meets the bar or leaves the seat, or nothing.
        const auto plateOverBar = [&]() -> QString {
            for (KivoRoomVideoSeatCell *cell : covered()) {
                const QRect plate = plateInWindow(cell, &window);
                if (plate.intersects(barRect) || !seatInWindow(cell, &window).contains(plate))
                    return QStringLiteral("%1: plate at %2..%3, bar from %4")
                        .arg(cell->source()->id())
                        .arg(plate.top())
                        .arg(plate.bottom())
                        .arg(barRect.top());
            }
            return {};
        };
        QTRY_VERIFY2(plateOverBar().isEmpty(), qPrintable(plateOverBar()));

        // The bar fades with the pointer gone: the seats hear that nothing covers them; with the
        // bar back, their names come above it again.
        QCursor::setPos(window.mapToGlobal(QPoint(barRect.center().x(), 100)));
        for (KivoRoomVideoSeatCell *cell : covered())
            QTRY_COMPARE_WITH_TIMEOUT(cell->surface()->bottomCover(), 0.0, 10000);
        QCursor::setPos(window.mapToGlobal(barRect.center()));
        for (KivoRoomVideoSeatCell *cell : covered())
            QTRY_VERIFY(cell->surface()->bottomCover() > 0);
        QTRY_VERIFY2(plateOverBar().isEmpty(), qPrintable(plateOverBar()));
    }

    void aNewFrameRepaintsOnlyItsSeat()
    {
        // Three seats in two rows, the bottom one with empty room beside it: a frame for one seat
        // paints that seat, not the room view beneath the page nor the other seats.
        KivoRoomWindow window(nullptr);
        QVERIFY(threeSeatsShownIn(window));
        QTRY_COMPARE(page()->size(), window.roomView()->viewport()->size());
        QList<KivoRoomVideoSeatCell *> seats;
        const auto shownSeats = [&] {
            seats.clear();
            for (KivoRoomVideoSeatCell *cell : page()->findChildren<KivoRoomVideoSeatCell *>()) {
                if (cell->isVisible() && cell->source() && cell->player())
                    seats << cell;
            }
            return seats.size();
        };
        QTRY_COMPARE(shownSeats(), 3);
        KivoRoomEngine *engine = KivoTestRoom::engine();
        KivoRoomEngineMediaTesting media(engine->streamManager(), engine->deviceManager(), engine->mediaPlayer());
        // The members' seats (the own one shows the local camera).
        KivoRoomVideoSeatCell *target = nullptr;
        for (KivoRoomVideoSeatCell *cell : qAsConst(seats)) {
            if (cell->source()->id() == QStringLiteral("a"))
                target = cell;
        }
        QVERIFY(target);
        const auto pushTo = [&](KivoRoomVideoSeatCell *cell, Qt::GlobalColor colour) {
            const quint64 drawn = cell->player()->drawnFrameCount();
            if (!media.pushFrame(cell->source()->id(), true, KivoRoomEngineMediaTesting::makeFrame(QSize(320, 180), colour)))
                return false;
            KivoRoomEngineMediaTesting::settle();
            return QTest::qWaitFor([&] { return cell->player()->drawnFrameCount() > drawn; });
        };
        // Both members' seats have drawn a frame, and nothing waits to be painted.
        for (KivoRoomVideoSeatCell *cell : qAsConst(seats)) {
            if (cell->source()->id() != QStringLiteral("8"))
                QVERIFY(pushTo(cell, Qt::gray));
        }
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();

        // (the own seat shows the local camera's frames meanwhile)
        KivoRoomVideoSeatCell *other = nullptr;
        for (KivoRoomVideoSeatCell *cell : qAsConst(seats)) {
            if (cell->source()->id() == QStringLiteral("b"))
                other = cell;
        }
        QVERIFY(other);
        PaintCounter room(window.roomView()->viewport());
        PaintCounter otherSeat(other->player()->viewport());
        PaintCounter painted(target->player()->viewport());
        for (Qt::GlobalColor colour : {Qt::red, Qt::green, Qt::blue})
            QVERIFY(pushTo(target, colour));
        QVERIFY(painted.count >= 3);
        QCOMPARE(room.count, 0);
        QCOMPARE(otherSeat.count, 0);
    }

    void viewsWithoutSeatsShowThePageBackground()
    {
        // Between seats the room view shows; the reduced-traffic view shows the page's own
        // background, as when the page was a window of its own.
        KivoRoomWindow window(nullptr);
        QVERIFY(threeSeatsShownIn(window));
        QTRY_COMPARE(page()->currentView(), int(KivoPureVideoPage::GalleryView));
        const QColor pageColour = page()->palette().color(QPalette::Window);
        const auto cornerColour = [&] {
            const QImage shot = window.grab().toImage();
            return QColor(shot.pixel(page()->mapTo(&window, QPoint(1, page()->height() - 2))));
        };
        // (the bottom row's one seat leaves the corner empty)
        QTRY_VERIFY(cornerColour() != pageColour);
        factory()->streamEconomizeAction()->trigger();
        QCOMPARE(page()->currentView(), int(KivoPureVideoPage::EconomizeView));
        QTRY_COMPARE(cornerColour(), pageColour);
    }

    void aPressOnASeatReachesTheScene()
    {
        // The member comes once the page is shown, as in a meeting: the seat is made then.
        QVERIFY(enterWithScene());
        KivoRoomWindow window(nullptr);
        QVERIFY(showInWindow(window));
        face()->addMember(QStringLiteral("a"), QStringLiteral("Ann"), KivoUserRoleAttendee, talking());
        QTRY_COMPARE(factory()->videoSources().size(), 2);
        KivoRoomVideoSeatCell *seat = nullptr;
        const auto shownSeat = [&] {
            for (KivoRoomVideoSeatCell *cell : page()->findChildren<KivoRoomVideoSeatCell *>()) {
                if (cell->isVisible() && cell->source() && cell->source()->id() == QStringLiteral("a") && cell->player())
                    return (seat = cell) != nullptr;
            }
            return false;
        };
        QTRY_VERIFY(shownSeat());
        QSignalSpy requested(scene(), &KivoRoomScene::fullScreenStateRequest);
        QSignalSpy pressed(scene(), &KivoRoomScene::pagePressed);
        KivoVideoSourcePlayer *player = seat->player();
        QWidget *port = player->viewport();
        // On the seat's picture, away from the controls over it.
        QPoint picture(-1, -1);
        for (int y = port->height() / 8; y < port->height() && picture.x() < 0; y += port->height() / 8) {
            for (int x = port->width() / 8; x < port->width() && picture.x() < 0; x += port->width() / 8) {
                if (!qgraphicsitem_cast<QGraphicsProxyWidget *>(player->itemAt(QPoint(x, y))))
                    picture = QPoint(x, y);
            }
        }
        QVERIFY(picture.x() >= 0);
        QTest::mouseClick(port, Qt::LeftButton, Qt::NoModifier, picture);
        // (the seat, a button, takes the press: the scene hears of it all the same, and the
        // meeting window closes the camera menu with it)
        QCOMPARE(pressed.count(), 1);
        QTest::mouseDClick(port, Qt::LeftButton, Qt::NoModifier, picture);
        QTRY_COMPARE(requested.count(), 1);
    }

    void newSceneGetsNewList()
    {
        QVERIFY(enterWithScene());
        KivoLogCapture log;
        m_controller->onInitScene();
        QVERIFY(log.contains(QStringLiteral("pure video scene is already exists")));
        QPointer<KivoRoomStreamEconomizeTableModel> first = m_controller->economizeModel();
        m_controller->onUninitScene();
        QVERIFY(!m_controller->scene());
        m_controller->onInitScene();
        QVERIFY(!first);
        QVERIFY(m_controller->economizeModel());
    }
};

QTEST_MAIN(TestKivoPureVideoScene)
#include "tst_kivopurevideoscene.moc"
