// The sharing scene controller's tools and end-sharing questions in a meeting on the room
// engine's test face: keys of a focused document list are left to it, the tools of the meeting
// window act on the sharing scene, the room's switch into the sharing state carries on the
// request that asked for it, going back to the video layout asks while something is shared, and
// ending the current module, a courseware or another member's screen asks first and is reported
// to analytics; a member sent to the waiting room ends the current media file.

#include "tests/platform/kivoroomengine/kivoavifile.h"

#include "app/kivouitexts.h"
#include "clouddisk/kivomycoursewarelistcontroller.h"
#include "courseware/kivocoursewarecanvasview.h"
#include "courseware/kivocoursewarefactory.h"
#include "courseware/kivocoursewaremodel.h"
#include "courseware/kivocoursewarepaginationmodel.h"
#include "courseware/kivocoursewarewidget.h"
#include "screenshare/kivocoursewarezoomability.h"
#include "platform/analytics/testing/sensorsanalyticstesting.h"
#include "platform/kivoroomengine/kivomediaplayer.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/testing/kivoroomenginemediatesting.h"
#include "platform/kivoroomengine/testing/kivoroomenginetesting.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivosharingmodulemanager.h"
#include "platform/kivoroomengine/kivosharingmodulemodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "platform/kivowhiteboard/kivowhiteboardcanvas.h"
#include "platform/kivowhiteboard/kivowhiteboardmanager.h"
#include "platform/kivowhiteboard/testing/kivowhiteboardtesting.h"
#include "platform/oscompat/kivotimescale.h"
#include "room/kivoroomcontrollermanager.h"
#include "room/kivoroomcontrollerprivate.h"
#include "services/kivoanalytics.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "sharing/kivocurrentsharingmodulecontroller.h"
#include "sharing/kivocurrentsharingmodulelistmodel.h"
#include "sharing/kivocurrentsharingmodulewidgetaio.h"
#include "sharing/kivocanvastoolbar.h"
#include "sharing/kivocanvastoolbarcontroller.h"
#include "sharing/kivosharingmodulewindowfactory.h"
#include "sharing/kivosharingscene.h"
#include "sharing/kivosharingscenecontroller.h"
#include "sharing/kivosharingscenecontrollerprivate.h"
#include "sharing/kivosharingsceneprivate.h"
#include "sharing/kivosharingtoolcontroller.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivotestroom.h"
#include "video/kivocameramenucontroller.h"
#include "video/kivovideosourcefactory.h"

#include <QAction>
#include <QGraphicsProxyWidget>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Stands for the room's server side: modules, members, permissions and the waiting room are
// changed through it, and it counts the calls the controller makes.
KivoRoomEngineTesting *shkFace()
{
    return KivoRoomEngineTesting::instance();
}

// Looked up again on each call, and valid from init() to cleanup(). Callers use the result
// unchecked.
QSharedPointer<KivoRoomModelQt> shkRoom()
{
    return KivoTestRoom::engine()->roomManager()->currentRoom();
}

KivoRoomService *shkRoomService()
{
    return KivoCoreService::instance()->roomService();
}

// Null without a room service, as is shkCoursewares(). cleanup() relies on that when entering the
// room has failed.
KivoVideoSourceFactory *shkSources()
{
    return shkRoomService() ? shkRoomService()->videoSourceFactory() : nullptr;
}

KivoCoursewareFactory *shkCoursewares()
{
    return shkRoomService() ? shkRoomService()->coursewareFactory() : nullptr;
}

// Unlike the factories' helpers this one doesn't check the service, so it may be called in a room
// and not after leaving.
KivoRoomControllerManager *shkControllers()
{
    return shkRoomService()->roomControllerManager();
}

KivoSharingModuleManager *shkModules()
{
    return KivoTestRoom::engine()->sharingModuleManager();
}

// A module carries its content and extra info as JSON text inside the property map, so nested maps
// have to be flattened with this first.
QString shkJson(const QVariantMap &map)
{
    return QString::fromUtf8(QJsonDocument::fromVariant(map).toJson(QJsonDocument::Compact));
}

// A document (or a blank whiteboard) module as `creator` publishes it.
QVariantMap shkCourseware(const QString &creator, bool withDocument, const QString &title)
{
    // The name is the id in capitals, "u2" giving "U2", which matches the member added in init().
    const QVariantMap sharing{{"creator_id", creator},
                              {"creator_name", creator.toUpper()},
                              {"creator_role", 2},
                              {"default_style", QVariantMap{{"scroll_mode", 1}, {"payload", "PDF"}}}};
    // The key decides the kind: file_metadata makes a document, whiteboard_metadata a blank
    // whiteboard. Both have the same module type and sub type, so nothing else tells them apart.
    QVariantMap content;
    if (withDocument)
        content.insert("file_metadata", QVariantMap{{"file_id", "f1"}, {"docs_file_id", "k-f1"}, {"page_count", 3}});
    else
        content.insert("whiteboard_metadata", QVariantMap{{"canvas_name", "Canvas_1_" + creator}, {"page_count", 5}});
    // Content and extra info go in as text, the rest as plain values. The canvas name built above,
    // "Canvas_1_u2" for u2, must be that of the canvas injected by addCurrentCourseware().
    return {{kKivoSharingModuleType, kKivoSharingModuleTypeCourseware},
            {kKivoSharingModuleSubType, 10u},
            {kKivoSharingModuleTitle, title},
            {kKivoSharingModuleContent, shkJson(content)},
            {kKivoSharingModuleExtraInfo, shkJson({{"sharing_params", sharing}})},
            {kKivoSharingModuleReserved, 0u},
            {kKivoSharingModuleVisible, true},
            {kKivoSharingModulePosition, QPoint(0, 0)},
            {kKivoSharingModuleSize, QSize(640, 360)}};
}

// The records are reset once for the whole run, so the list keeps growing from test to test.
// Compare its size with one taken earlier in the same test, and read the newest entry from the
// end.
QList<SensorsAnalyticsTesting::Record> shkShareEnds()
{
    QList<SensorsAnalyticsTesting::Record> ends;
    for (const SensorsAnalyticsTesting::Record &record : SensorsAnalyticsTesting::tracked()) {
        if (record.event == QLatin1String("Meetingroom_Share_End"))
            ends.append(record);
    }
    return ends;
}

// Dialogs asked since the last clearNotices(), whether or not they have been answered, so a second
// question shows up as a second entry.
QStringList shkDialogTexts()
{
    return KivoUtilsTesting::noticeTexts(QStringLiteral("dialog"));
}

} // namespace

// Tests press tools and call the end-sharing slots on a controller in a fake meeting, answer the
// recorded dialogs by button text, and then check the room's modules, the signals and the
// analytics records. Each row gets a new room and new controllers, while analytics and the
// temporary directory last for the whole run.
class TestKivoSharingSceneTools : public QObject
{
    Q_OBJECT

private:
    // Must outlive the scene controller, which holds it by raw pointer. Declaration order and
    // cleanup() both see to that.
    std::unique_ptr<KivoSharingToolController> m_tools;
    std::unique_ptr<KivoSharingSceneController> m_controller;
    std::unique_ptr<QGraphicsView> m_view;
    std::unique_ptr<QWidget> m_window;
    // Takes the analytics file and the generated clip, and removes them when the test object goes.
    // Analytics is shut down before that, in cleanupTestCase().
    QTemporaryDir m_dir;

    KivoSharingScene *scene() const
    {
        return qobject_cast<KivoSharingScene *>(m_controller->scene());
    }

    KivoSharingSceneControllerPrivate *d() const
    {
        return m_controller->d_func();
    }

    // The model behind the tool bars. The pen test uses it to show the canvas tools without a
    // button press.
    KivoCoursewarePaginationModel *pagination() const
    {
        return m_tools->paginationModel();
    }

    // Init, enter and prepared, with a view on the scene and a meeting window around it.
    void prepare(bool withWindow = true)
    {
        // Makes the scene that the view and the scene rectangle need, so it comes first.
        m_controller->onInitScene();
        m_view.reset(new QGraphicsView(scene()));
        m_view->resize(1280, 800);
        scene()->setSceneRect(0, 0, 1280, 800);
        m_controller->onLoadScene(1);
        // The list of open modules (made by the scene's set-up) follows the room once prepared.
        KivoCurrentSharingModuleController *modules = currentModules();
        // Asked for without creating it, so null here would mean that the scene's set-up has not
        // made the controller. Its view has to exist before the phases below are run.
        QVERIFY(modules && modules->mainView(true));
        // Walks the list controller through phases 1 to 3 of reason 1 and then of reason 3, six
        // calls in this order. After that its list follows the room, which addCurrentCourseware()
        // waits for.
        for (int reason : {1, 3}) {
            for (int phase = 1; phase <= 3; ++phase)
                modules->privateController()->ready(reason, 0, phase);
        }
        // Comes after the list is ready, so the scene's prepared step finds it working.
        m_controller->onLoadScene(3);
        // With a parent window the questions appear as dialogs, which the tests then answer by
        // button.
        if (withWindow) {
            m_window.reset(new QWidget);
            m_controller->setParentWindow(m_window.get());
        }
        KivoUtilsTesting::clearNotices();
    }

    // Waits for the model, because tools behave differently outside the sharing state: the canvas
    // tool, for one, then asks the room first instead of opening a canvas.
    void enterSharingState()
    {
        shkFace()->injectSharingState(true);
        QTRY_COMPARE(shkRoom()->sharingState(), 1);
    }

    // The list of open modules follows the room (its controller is made by the scene's set-up).
    KivoCurrentSharingModuleController *currentModules() const
    {
        // False means "don't create", so the result is null until the scene is set up. Creating it
        // here would hide a set-up that failed to do so.
        return shkControllers()->controller<KivoCurrentSharingModuleController>(false);
    }

    // A courseware of u2 that the room names as the current module; 0 on failure.
    quint64 addCurrentCourseware(bool withDocument, const QString &title)
    {
        // A blank whiteboard needs its canvas to exist under the name the module will carry, so it
        // is injected first. A document skips this step.
        if (!withDocument && !KivoWhiteboardTesting::injectCanvas("Canvas_1_u2", QSize(6400, 720), true))
            return 0;
        const quint64 id = shkFace()->injectModuleAdded(shkCourseware("u2", withDocument, title), "u2");
        const QString idText = QString::number(id);
        // Three waits in the order in which the news travels: the factory makes the courseware,
        // the room names it as current, and the list model picks it up. Skipping the last would
        // let a test end "the current module" while the list still has none.
        if (!QTest::qWaitFor([&] { return shkCoursewares()->queryCourseware(idText) != nullptr; }, 5000))
            return 0;
        shkFace()->injectCurrentModule(idText, "u2", "U2");
        if (!QTest::qWaitFor([&] { return shkRoom()->currentSharingModuleId() == idText; }, 5000))
            return 0;
        // With no list the condition stays false, so the wait runs out and 0 is returned instead
        // of a crash.
        KivoCurrentSharingModuleListModel *list = currentModules() ? currentModules()->listModel() : nullptr;
        if (!QTest::qWaitFor([&] { return list && list->currentSharingModule() && list->currentSharingModule()->idString() == idText; },
                             5000))
            return 0;
        return id;
    }

    // A video module of that member, once its window exists; 0 on failure.
    quint64 addVideoModule(uint subType, const QString &creator, const QString &title)
    {
        // Adds the module but doesn't name it as current. Tests that need that call
        // injectCurrentModule() afterwards.
        const quint64 id = shkFace()->injectModuleAdded(KivoTestRoom::videoModule(subType, creator, title), creator);
        KivoSharingModuleWindowFactory *windows = shkSources()->sharingModuleWindowFactory();
        // Found by creator and kind, so use one module of a kind per member; an earlier one would
        // end the wait too soon.
        if (!QTest::qWaitFor([&] { return windows->queryWindowOfUser(creator, subType) != nullptr; }, 5000))
            return 0;
        return id;
    }

private slots:
    void initTestCase()
    {
        // Set before the first room is entered, so it holds for the whole run.
        kivoSetTimeScale(0.01);
        KivoCoursewareModel::registerMetaType();
        initUiTexts();
        // Checked before the directory is used, as the analytics file is placed in it just below.
        QVERIFY(m_dir.isValid());
        SensorsAnalyticsTesting::reset();
        // Analytics has to run before the first test, since several of them count the share-end
        // events.
        KivoCoreService::instance()->initAnalytics();
        KivoCoreService::instance()->analytics()->init(m_dir.filePath("analytics.stat"), "device-1", false);
    }

    void cleanupTestCase()
    {
        // Runs after the last cleanup(), with the rooms left and no controller around to report
        // anything more.
        KivoCoreService::instance()->uninitAnalytics();
    }

    // The fakes are reset and the own user set before entering; the factories are started next,
    // and the controllers made last. A QVERIFY that fails here leaves the controllers unset, which
    // cleanup() allows for.
    void init()
    {
        KivoUtilsTesting::reset();
        KivoWhiteboardTesting::reset();
        shkFace()->setSelfPermissions(1);
        // Set explicitly because some tests move the own user to the waiting room, and a test that
        // failed there must not pass that on.
        shkFace()->setSelfWaitState(0);
        QVERIFY(KivoTestRoom::enter(QStringLiteral("me"), QStringLiteral("Me"), KivoUserRoleHost));
        // The spy comes before the call and is checked before waiting, so a signal sent during the
        // call isn't missed.
        QSignalSpy coursewaresDone(shkCoursewares(), &KivoCoursewareFactory::initializeFinished);
        shkCoursewares()->initializePostEnter();
        QVERIFY(!coursewaresDone.isEmpty() || coursewaresDone.wait(5000));
        // Coursewares are synced before the video sources are started, and both before the
        // controllers exist.
        shkCoursewares()->applySync();
        QSignalSpy sourcesDone(shkSources(), &KivoVideoSourceFactory::initializeFinished);
        shkSources()->initializePostEnter();
        QVERIFY(!sourcesDone.isEmpty() || sourcesDone.wait(5000));
        shkSources()->applySync();
        shkSources()->enable(true);
        shkFace()->addMember(QStringLiteral("u2"), QStringLiteral("U2"));
        m_tools.reset(new KivoSharingToolController(nullptr));
        m_controller.reset(new KivoSharingSceneController(nullptr));
        m_controller->setSharingToolController(m_tools.get());
    }

    void cleanup()
    {
        // A scene is there if the test got as far as prepare(). The window is detached while it
        // still exists, and deleted further down.
        if (m_controller && m_controller->scene()) {
            m_controller->setParentWindow(nullptr);
            m_controller->onUninitScene();
        }
        m_view.reset();
        m_window.reset();
        m_controller.reset();
        m_tools.reset();
        // Null if entering the room failed. Shut down before leaving, while the room service still
        // offers it.
        if (shkCoursewares())
            shkCoursewares()->uninitialize();
        KivoTestRoom::leave();
        KivoUtilsTesting::reset();
    }

    // Follows a stroke through the layers: the mouse on the view's viewport, the scene, the proxy
    // item, the embedded canvas view, and finally the whiteboard canvas.
    void thePenDrawsOnABlankWhiteboard()
    {
        prepare();
        // The view must be shown, as the test waits for real visibility and sends mouse events to
        // its viewport.
        m_view->show();
        enterSharingState();
        QVERIFY(addCurrentCourseware(false, "Board"));
        KivoCurrentSharingModuleWidgetAIO *widgets = d()->widgetSet;
        QVERIFY(widgets);
        KivoCoursewareWidget *board = nullptr;
        // The assignment inside the macro is intended: the expression is evaluated on each try, so
        // the pointer is set as soon as the widget exists.
        QTRY_VERIFY(board = widgets->currentCoursewareWidget());
        KivoCoursewareCanvasView *canvasView = board->findChild<KivoCoursewareCanvasView *>();
        QVERIFY(canvasView);
        KivoWhiteboardCanvas *canvas = nullptr;
        QTRY_VERIFY(canvas = qobject_cast<KivoWhiteboardCanvas *>(canvasView->scene()));
        // The board may sit in a zoom wrapper. Then the wrapper is the widget embedded in the
        // scene, and the board itself has no proxy of its own. The item is taken from whichever of
        // the two has one.
        QWidget *frame = widgets->zoomWrapper(board);
        QGraphicsProxyWidget *item = frame && frame->graphicsProxyWidget() ? frame->graphicsProxyWidget()
                                                                           : board->graphicsProxyWidget();
        QVERIFY(item);
        // Events sent before both are visible would not reach the canvas.
        QTRY_VERIFY(item->isVisible() && canvasView->isVisible());

        // The canvas tool bar floats over the scene with the pen in use.
        pagination()->setCanvasToolVisible(true, true);
        KivoCanvasToolBar *bar = d()->canvasToolBarController ? d()->canvasToolBarController->toolBar() : nullptr;
        QVERIFY(bar);
        // The bar must be in this very scene, not just visible, or it would not float over the
        // shared content.
        QTRY_VERIFY(bar->isVisible() && bar->graphicsProxyWidget() && bar->graphicsProxyWidget()->scene() == scene());
        d()->canvasToolBarController->selectPathTool();
        KivoWhiteboardManager *boards = KivoWhiteboardManager::instance();
        // Mode, graphic and the right to operate are checked apart from the drag, so a failure
        // tells whether the pen wasn't chosen or the mouse didn't arrive.
        QCOMPARE(boards->operationMode(), kKivoWhiteboardModeDraw);
        QCOMPARE(boards->currentGraphic(), kKivoWhiteboardGraphicPath);
        QVERIFY(boards->isOperateEnabled());

        // A drag over the whiteboard in the meeting's view leaves a stroke.
        const QPointF centre = item->mapToScene(QPointF(canvasView->mapTo(item->widget(), canvasView->rect().center())));
        const QPoint at = m_view->mapFromScene(centre);
        QWidget *viewport = m_view->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, at);
        // Moves from the press point by (8, 4) per step, reaching (40, 20) at step 5, which is
        // where the button is released.
        for (int step = 1; step <= 5; ++step) {
            const QPoint to = at + QPoint(8 * step, 4 * step);
            // Built by hand with the left button in the pressed state; a move without it would
            // count as hovering and draw nothing.
            QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QCoreApplication::sendEvent(viewport, &move);
        }
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at + QPoint(40, 20));
        // One drag makes one graphic, not one for each move.
        QCOMPARE(canvas->graphics().size(), 1);
        // The release has to arrive as well. An item that kept the mouse would take the events
        // meant for others.
        QVERIFY(!scene()->mouseGrabberItem());
    }

    // Checks the routing alone: the page is given the focus, and the controller's answer to each
    // key is read from its return value.
    void keysOfOtherInputsAreLeftToThem()
    {
        prepare();
        auto *documents = shkControllers()->controller<KivoMyCoursewareListController>(QStringLiteral("myList"), true);
        QVERIFY(documents);
        QWidget *page = documents->mainView(true);
        QVERIFY(page);
        page->show();
        // A widget has the focus only in an active window, so the window is activated and waited
        // for before the table is focused.
        QApplication::setActiveWindow(page->window());
        QVERIFY(QTest::qWaitForWindowActive(page->window()));
        auto *table = page->findChild<QTableView *>();
        QVERIFY(table);
        // An empty list shows a placeholder over its table and waits for its first listing; the key
        // routing only asks where the focus is.
        for (QWidget *each = table; each; each = each->parentWidget())
            each->setEnabled(true);
        // The table must be the page shown in its stack, as a hidden widget can't hold the focus.
        if (auto *stack = qobject_cast<QStackedLayout *>(table->parentWidget()->layout()))
            stack->setCurrentWidget(table);
        table->setFocus();
        QTRY_VERIFY(documents->hasFocus());

        // Return, Up and Down belong to the focused document list; other keys are not its own.
        for (const char *key : {"Return", "Up", "Down"}) {
            // Set to 0 before each key. Still 0 afterwards means the controller stepped aside for
            // the list before noting a hot key of its own.
            d()->lastHotKeyTime = 0;
            // True although the scene did nothing with the key: it counts as dealt with because
            // the list has it.
            QVERIFY2(m_controller->onRoomHotKeyRequested(key), key);
            QCOMPARE(d()->lastHotKeyTime, qint64(0));
        }
        // The list still has the focus here, so the refusal depends on the key and not on where
        // the focus is.
        QVERIFY(!m_controller->onRoomHotKeyRequested("Esc"));
        page->hide();
    }

    // Tools arrive by name with a position and a checked state. The return value says that the
    // name was taken, and the spies show what came of it.
    void toolsActOnTheSharingScene()
    {
        prepare();
        QSignalSpy screen(m_controller.get(), &KivoSharingSceneController::tryStartScreenSharingRequested);
        QSignalSpy switched(m_controller.get(), &KivoSharingSceneController::windowsSwitch);
        QSignalSpy requests(m_controller.get(), &KivoSharingSceneController::sharingRequested);
        QVERIFY(m_controller->onToolTriggered("room_share__screen_share", QPoint(), false));
        // The controller sends a request and leaves the start of the screen sharing to its
        // receiver.
        QCOMPARE(screen.count(), 1);
        QVERIFY(m_controller->onToolTriggered("window_switch", QPoint(), false));
        QCOMPARE(switched.count(), 1);
        // Outside the sharing state the canvas asks the room first.
        QVERIFY(m_controller->onToolTriggered("room_share__canvas", QPoint(), false));
        // The request carries the tool's name, so that the same tool can be carried on once the
        // room has switched to the sharing state.
        QCOMPARE(requests.count(), 1);
        QCOMPARE(requests.first().at(0).toString(), QStringLiteral("room_share__canvas"));
        // The media tool opens the file dialog.
        KivoUtilsTesting::enqueueFilesDialogAnswer({});
        // The answer queued above has no files, as if the user had closed the dialog; the test is
        // just about the dialog having been opened.
        QVERIFY(m_controller->onToolTriggered("room_share__media_share", QPoint(), false));
        QCOMPARE(KivoUtilsTesting::filesDialogs().size(), 1);

        // The camera menu hangs under its button, and any other tool takes it away.
        auto *camera = shkControllers()->controller<KivoCameraMenuController>(true);
        QWidget *menu = camera->mainView(true);
        QVERIFY(m_controller->onToolTriggered("camera_device_extern", QPoint(500, 700), true));
        QCOMPARE(scene()->d_func()->cameraMenu, menu);
        // The menu is centred on the button's x and then moved 68 to the left. With a width of 200
        // that gives 500 - 100 - 68 = 332. The button's y of 700 plays no part; the menu stays at
        // 56.
        QCOMPARE(menu->pos(), QPoint(500 - menu->width() / 2 - 68, 56));
        QVERIFY(menu->graphicsProxyWidget() && menu->graphicsProxyWidget()->scene() == scene());
        QVERIFY(m_controller->onToolTriggered("member", QPoint(), true));
        // Taken away can mean no proxy, another scene or merely hidden; the test accepts each of
        // these.
        QVERIFY(!menu->graphicsProxyWidget() || menu->graphicsProxyWidget()->scene() != scene()
                || !menu->isVisible());
    }

    // One sequence through five cases. The quit count carries over from step to step, so read the
    // numbers 1, 2 and 3 as a running total.
    void backToVideoAsksWhileSomethingIsShared()
    {
        prepare();
        QSignalSpy quit(m_controller.get(), &KivoSharingSceneController::requestQuitSharing);
        // Nothing shared: at once.
        QVERIFY(m_controller->onToolTriggered("back_to_purevideo", QPoint(), false));
        QCOMPARE(quit.count(), 1);
        // True here, while the scene leaves with false when sharing has simply run out. Receivers
        // can tell the user's own wish by it.
        QCOMPARE(quit.first(), QVariantList{true});
        QVERIFY(shkDialogTexts().isEmpty());

        // An open module: asked first; "cancel" stays, "confirm" leaves.
        enterSharingState();
        QVERIFY(addCurrentCourseware(true, "Deck"));
        m_controller->onToolTriggered("back_to_purevideo", QPoint(), false);
        QCOMPARE(shkDialogTexts(), QStringList{kText_back_to_video_mode_altert_text});
        QVERIFY(KivoUtilsTesting::clickDialogButton("sharing_confirm", kText_cancel));
        // Unchanged after "cancel": the request is sent from the confirm button, not when the
        // question is asked.
        QCOMPARE(quit.count(), 1);
        m_controller->onToolTriggered("back_to_purevideo", QPoint(), false);
        QVERIFY(KivoUtilsTesting::clickDialogButton("sharing_confirm", kText_confirm));
        // The spy records the request but nothing carries it out here, so the room goes on sharing
        // and the next press asks again.
        QCOMPARE(quit.count(), 2);
        // The question goes when the own user is sent to the waiting room.
        m_controller->onToolTriggered("back_to_purevideo", QPoint(), false);
        QVERIFY(KivoUtilsTesting::findDialog("sharing_confirm"));
        shkFace()->injectWaitingRoom(true);
        // Withdrawn without an answer, so the count stays at 2. Otherwise the user could confirm
        // from the waiting room.
        QTRY_VERIFY(!KivoUtilsTesting::findDialog("sharing_confirm"));
        QCOMPARE(quit.count(), 2);
        shkFace()->injectWaitingRoom(false);

        // A member shares the screen: asked with the sharer's name, told after leaving.
        KivoUtilsTesting::clearNotices();
        QVERIFY(addVideoModule(1, "u2", "Screen"));
        // The question needs the sharer's name, which comes from the video source and not from the
        // module, so the source has to be there first.
        QTRY_VERIFY(shkSources()->queryScreenSharingVideoSource("u2"));
        const QString name = shkSources()->queryScreenSharingVideoSource("u2")->name();
        m_controller->onToolTriggered("back_to_purevideo", QPoint(), false);
        // The courseware from above was not closed by the test, yet the question names the sharer:
        // a shared screen goes before a module.
        QCOMPARE(shkDialogTexts(), QStringList{kText_make_sure_to_return_to_video_communication.arg(name)});
        QVERIFY(KivoUtilsTesting::clickDialogButton("sharing_confirm", kText_confirm));
        QCOMPARE(quit.count(), 3);
        // Shown after confirming, and as the notices were cleared before this part, it is the
        // single tip.
        QCOMPARE(KivoUtilsTesting::noticeTexts("text_hud"), QStringList{kText_screen_share_has_been_exited_p.arg(name)});

        // Without the right to operate: the permission tip, no question and no request.
        KivoUtilsTesting::clearNotices();
        QVERIFY(shkFace()->setMemberState("me", {{"permissions", 0u}}));
        QTRY_VERIFY(!KivoSharingSceneControllerPrivate::mayOperate());
        // Still true, as the tool is known; the refusal shows in the tip and in the missing
        // request.
        QVERIFY(m_controller->onToolTriggered("back_to_purevideo", QPoint(), false));
        QVERIFY(shkDialogTexts().isEmpty());
        QCOMPARE(quit.count(), 3);
        QCOMPARE(KivoUtilsTesting::noticeTexts("text_hud"), QStringList{kText_meetingRoom_no_permission_tips});
        // Given back and waited for, so the test ends with the own user in the state it began
        // with.
        QVERIFY(shkFace()->setMemberState("me", {{"permissions", 1u}}));
        QTRY_VERIFY(KivoSharingSceneControllerPrivate::mayOperate());
    }

    // The second half of a tool press made outside the sharing state: once the room has switched,
    // the tool's name and its parameters come back here and the action goes on.
    void theRoomsSwitchCarriesOnTheRequest()
    {
        prepare();
        enterSharingState();
        // A media file picked before the room was sharing is played once it is.
        const QString path = m_dir.filePath(QStringLiteral("talk.avi"));
        // Ten small pictures in alternating colours, enough for a real file that the player can
        // open.
        QList<QImage> pictures;
        for (int i = 0; i < 10; ++i)
            pictures.append(KivoRoomEngineMediaTesting::makeFrame(QSize(64, 36), i % 2 ? Qt::darkGreen : Qt::darkBlue));
        QVERIFY(kivoWriteTestAvi(path, pictures, 10));
        m_controller->onSetRoomToSharingStateFinished("room_share__media_share", {{"media_path", path}});
        // The path is set during the call, so it is read at once. The module follows from playback
        // and gets a longer wait.
        QCOMPARE(KivoTestRoom::engine()->mediaPlayer()->currentMediaFilePath(), path);
        QTRY_VERIFY_WITH_TIMEOUT(shkSources()->isMediaFileSharingExistsOfUser("me"), 10000);

        // A blank canvas asked from the sharing menu is opened now.
        const int asked = shkFace()->callCount(KivoRoomOperations::ManagerGetWhiteboardCounter);
        m_controller->onSetRoomToSharingStateFinished("room_share__canvas", QVariantMap());
        // Opening a blank canvas begins by asking the room for its whiteboard counter, so one more
        // such call shows that it was started.
        QCOMPARE(shkFace()->callCount(KivoRoomOperations::ManagerGetWhiteboardCounter), asked + 1);

        // Screen sharing goes on by itself; unknown tools and sources do nothing.
        QSignalSpy screen(m_controller.get(), &KivoSharingSceneController::tryStartScreenSharingRequested);
        // Made before the calls below, since an ignored request leaves its trace in the log and
        // nowhere else.
        KivoLogCapture log;
        m_controller->onSetRoomToSharingStateFinished("room_share__screen_share", QVariantMap());
        m_controller->onSetRoomToSharingStateFinished("continue_to_sharing", QVariantMap());
        m_controller->onSetRoomToSharingStateFinished("room_share__coursewares_disk", {{"source", "elsewhere"}});
        // No second request here, or a screen sharing already on its way would be started twice.
        QVERIFY(screen.isEmpty());
        QVERIFY(log.contains("!!! already continue to sharing !!!"));
        // Same number as before: a disk request with an unknown source must not fall through to
        // opening a canvas.
        QCOMPARE(shkFace()->callCount(KivoRoomOperations::ManagerGetWhiteboardCounter), asked + 1);
    }

    // Kind 0 is a document, 1 a blank whiteboard and 2 a media file. The second column is the
    // share_type that the analytics event must carry when that kind ends.
    void endingTheCurrentModuleAsksFirst_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("shareType");
        QTest::newRow("document") << 0 << "file";
        QTest::newRow("blank whiteboard") << 1 << "whiteboard";
        QTest::newRow("media file") << 2 << "media_file";
    }

    // Asks four times about one module: cancelled, withdrawn when the right is lost, confirmed
    // while waiting, and confirmed for real. The module must survive the first three.
    void endingTheCurrentModuleAsksFirst()
    {
        QFETCH(int, kind);
        QFETCH(QString, shareType);
        prepare();
        enterSharingState();
        quint64 id = 0;
        QString title;
        // Kinds 0 and 1 are coursewares and are made current by their helper; the media file has
        // to be named as current by hand.
        if (kind < 2) {
            id = addCurrentCourseware(kind == 0, kind == 0 ? "Deck" : "Board");
            // a blank whiteboard is asked about by name
            title = kind == 0 ? QStringLiteral("Deck") : QStringLiteral("%1 Board").arg(kText_whiteboard_name);
        } else {
            title = "clip.mp4";
            id = addVideoModule(2, "u2", title);
            shkFace()->injectCurrentModule(QString::number(id), "u2", "U2");
            KivoCurrentSharingModuleListModel *list = currentModules()->listModel();
            // The question is about the list's current module, so the list has to know it, not
            // just the room.
            QTRY_VERIFY(list->currentSharingModule() && list->currentSharingModule()->id() == id);
        }
        QVERIFY(id);

        m_controller->onEndCurrentSharingRequested();
        const QList<KivoNoticeRecord> dialogs = KivoUtilsTesting::notices("dialog");
        QCOMPARE(dialogs.size(), 1);
        // Question and title are joined by a line break. For a media file the second line is
        // "clip.mp4"; for a whiteboard it is the general whiteboard name followed by "Board".
        QCOMPARE(dialogs.first().text, QString("%1\n%2").arg(kText_make_sure_to_end_sharing_current_module, title));
        QCOMPARE(dialogs.first().buttons, (QStringList{kText_cancel, kText_confirm}));
        QVERIFY(KivoUtilsTesting::clickDialogButton("sharing_confirm", kText_cancel));
        QVERIFY(shkModules()->queryModule(id));

        // Losing the right to operate takes the question away.
        m_controller->onEndCurrentSharingModuleRequested();
        QVERIFY(shkFace()->setMemberState("me", {{"permissions", 0u}}));
        // Nobody clicked, so the dialog was closed by the change of permissions itself.
        QTRY_VERIFY(!KivoUtilsTesting::findDialog("sharing_confirm"));
        QVERIFY(shkFace()->setMemberState("me", {{"permissions", 1u}}));
        QTRY_VERIFY(KivoSharingSceneControllerPrivate::mayOperate());
        // A member waiting to be admitted ends nothing.
        m_controller->onEndCurrentSharingModuleRequested();
        QVERIFY(shkFace()->setMemberState("me", {{"wait_state", 1}}));
        // This dialog stays open while waiting, unlike the one above, so the refusal has to happen
        // when "confirm" is pressed.
        QTRY_VERIFY(KivoSharingSceneControllerPrivate::isWaiting());
        // (What the move to the waiting room itself ends is counted apart.)
        const int whileWaiting = shkShareEnds().size();
        QVERIFY(KivoUtilsTesting::clickDialogButton("sharing_confirm", kText_confirm));
        QVERIFY(shkModules()->queryModule(id));
        // Neither the module nor the analytics may change: an event for a sharing that goes on
        // would falsify the count.
        QCOMPARE(shkShareEnds().size(), whileWaiting);
        QVERIFY(shkFace()->setMemberState("me", {{"wait_state", 0}}));
        QTRY_VERIFY(!KivoSharingSceneControllerPrivate::isWaiting());
        // Counted again, because being let in may have added events of its own. What follows must
        // add exactly one.
        const int letIn = shkShareEnds().size();

        m_controller->onEndCurrentSharingModuleRequested();
        QVERIFY(KivoUtilsTesting::clickDialogButton("sharing_confirm", kText_confirm));
        // The room removes the module with a delay. The event is counted right after that.
        QTRY_VERIFY(!shkModules()->queryModule(id));
        QCOMPARE(shkShareEnds().size(), letIn + 1);
        const SensorsAnalyticsTesting::Record event = shkShareEnds().constLast();
        QCOMPARE(event.properties.value("share_type").toString(), shareType);
        // The role comes from init(), which enters the room as host.
        QCOMPARE(event.properties.value("role").toString(), QString("host"));
        QCOMPARE(event.properties.value("meeting_id").toString(), shkRoom()->number());
    }

    // Here the courseware is handed in by the caller instead of being taken from the list of open
    // modules.
    void aCoursewareEndsFromItsOwnMenu()
    {
        prepare();
        enterSharingState();
        const quint64 id = addCurrentCourseware(true, "Deck");
        QVERIFY(id);
        // Fetched while the module exists and kept past its end, so the second request below can
        // be made with a courseware the room no longer has.
        const CoursewareModel courseware = shkCoursewares()->queryCourseware(QString::number(id));
        m_controller->onEndCoursewareSharingFromMenuRequested(courseware);
        QCOMPARE(shkDialogTexts(), QStringList{QString("%1\n%2").arg(kText_make_sure_to_end_sharing_current_module, "Deck")});
        QVERIFY(KivoUtilsTesting::clickDialogButton("sharing_confirm", kText_confirm));
        QTRY_VERIFY(!shkModules()->queryModule(id));
        // Unknown to the room: nothing is asked.
        KivoUtilsTesting::clearNotices();
        m_controller->onEndCoursewareSharingFromMenuRequested(courseware);
        // The object is still valid but its module is gone, so the room is asked before the user
        // is.
        QVERIFY(shkDialogTexts().isEmpty());
    }

    void aSharedScreenIsNotCoveredByTheGuidePage()
    {
        prepare();
        enterSharingState();
        // Called directly, so the test doesn't depend on which event would bring the update about.
        d()->updateControlWidgetsForCurrentSharing();
        // The room is sharing but there is nothing to show, which is the case the guide page is
        // for.
        QVERIFY(scene()->isGuidePageVisible());
        // Another member shares a screen: no current module, but its stage video is in front.
        QVERIFY(addVideoModule(1, "u2", "Screen"));
        QString userId;
        QString userName;
        // Fills in both strings when it succeeds. Waiting for it makes sure that the update below
        // sees the sharer.
        QTRY_VERIFY(shkSources()->queryScreenSharingUser(userId, userName));
        d()->updateControlWidgetsForCurrentSharing();
        QVERIFY(!scene()->isGuidePageVisible());
    }

    void anotherMembersScreenEndsAfterAsking()
    {
        prepare();
        enterSharingState();
        KivoLogCapture log;
        m_controller->onEndScreenSharingRequested();
        // With no sharer the request ends early and leaves just a log line, so nothing is asked.
        QVERIFY(log.contains("NOT screen sharing now, abort"));
        const quint64 id = addVideoModule(1, "u2", "Screen");
        QVERIFY(id);
        QString userId;
        QString userName;
        // The name filled in here is the one expected in the question.
        QTRY_VERIFY(shkSources()->queryScreenSharingUser(userId, userName));

        // The end button ends the screen before any module.
        m_controller->onEndCurrentSharingRequested();
        // Asked through the general end button, with a text of its own that names the sharer
        // instead of a module title.
        QCOMPARE(shkDialogTexts(), QStringList{kText_make_sure_to_end_other_screen_sharing_p.arg(userName)});
        QVERIFY(KivoUtilsTesting::clickDialogButton("sharing_confirm", kText_cancel));
        // Still shared after "cancel", so the next request starts from the same state.
        QVERIFY(shkModules()->queryModule(id));
        m_controller->onEndCurrentSharingRequested();
        QVERIFY(KivoUtilsTesting::clickDialogButton("sharing_confirm", kText_confirm));
        QTRY_VERIFY(!shkModules()->queryModule(id));
    }

    // Nobody is asked here: the own user's move to the waiting room ends the current media file by
    // itself, even one shared by u2.
    void theWaitingRoomEndsTheCurrentMediaFile()
    {
        prepare();
        enterSharingState();
        const quint64 id = addVideoModule(2, "u2", "clip.mp4");
        QVERIFY(id);
        // Starting value for the events, as the records of earlier tests are still in the list.
        const int tracked = shkShareEnds().size();
        // Leaving the waiting room, or a current courseware, ends nothing.
        m_controller->onSelfNeedEntryWaitState(false);
        shkFace()->injectCurrentModule(QString::number(id), "u2", "U2");
        // Just the current module is ended, so the list has to show the file as current before the
        // user is sent away.
        QTRY_VERIFY(currentModules()->listModel()->currentSharingModule()
                    && currentModules()->listModel()->currentSharingModule()->id() == id);
        // Neither the call with false nor naming the module as current has been reported as an
        // end.
        QCOMPARE(shkShareEnds().size(), tracked);

        shkFace()->injectWaitingRoom(true);
        QTRY_VERIFY(!shkModules()->queryModule(id));
        // One event for one file, although the module was ended without a dialog.
        QCOMPARE(shkShareEnds().size(), tracked + 1);
        QCOMPARE(shkShareEnds().constLast().properties.value("share_type").toString(), QString("media_file"));
        // Lets the own user back in before cleanup() leaves the room.
        shkFace()->injectWaitingRoom(false);
    }
};

// Makes the QApplication that the widgets, the focus handling and the mouse events need. The moc
// file belongs below it, as the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestKivoSharingSceneTools)
#include "tst_kivosharingscenetools.moc"
