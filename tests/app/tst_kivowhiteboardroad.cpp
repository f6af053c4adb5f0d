// Drawings kept by the meeting, end to end on the program's own application object and the
// embedded platform layers, offscreen: the demo account joins its own meeting, opens a blank
// whiteboard from the share menu and draws two strokes on it with the mouse. It ends the
// whiteboard stays drawn after a document from the cloud disk has been opened over it and closed
// again. It ends the whiteboard (after being asked) and opens one again: the strokes are back, and the canvas tool
// bar's undo takes the last one away, in the room too. It leaves the meeting, joins it again and
// opens a whiteboard: the stroke left is there.

#include "program/kivodovanentry.h"
#include "app/kivouitexts.h"
#include "clouddisk/kivomycoursewarelistcontroller.h"
#include "courseware/kivodocumentmodelqt.h"
#include "courseware/kivocoursewarecanvasview.h"
#include "courseware/kivocoursewaremodel.h"
#include "courseware/kivocoursewarewidget.h"
#include "home/kivoconferencehomewindow.h"
#include "home/kivohomecontroller.h"
#include "home/kivohomewindow.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/testing/kivoroomenginetesting.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivosharingmodulemanager.h"
#include "platform/kivoutils/kivolineedit.h"
#include "platform/kivoutils/kivotoolbar.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivowhiteboard/kivowhiteboardcanvas.h"
#include "platform/kivowhiteboard/kivowhiteboardmanager.h"
#include "room/kivoroomcontrollermanager.h"
#include "services/roomlogin/kivoroomloginhandler.h"
#include "room/kivoroomwindowmanager.h"
#include "roomwindow/kivoroomwindow.h"
#include "roomwindow/kivoroomwindowcontroller.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "sharing/kivocanvastoolbar.h"
#include "sharing/kivocanvastoolbarcontroller.h"
#include "sharing/kivocurrentsharingmodulewidgetaio.h"
#include "sharing/kivosharingscene.h"
#include "sharing/kivosharingscenecontroller.h"
#include "sharing/kivosharingscenecontrollerprivate.h"
#include "signin/kivohomeentrycontroller.h"
#include "signin/kivohomeentrywindow.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivoteststart.h"
#include "tests/support/kivotestwait.h"

#include <QAbstractButton>
#include <QGraphicsPathItem>
#include <QGraphicsProxyWidget>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QtTest>

namespace {

// Used twice, for the sign-in in initTestCase() and for execOnProgram() in main(), so that both
// get the same value.
const char *const kWhiteboardRoadPassword = "Road2026draw";

KivoDovanEntry *roadEntry()
{
    // The cast is unchecked. It relies on main() running the test on the program's own application
    // object, not on a plain QApplication.
    return static_cast<KivoDovanEntry *>(QCoreApplication::instance());
}

KivoCoreService *roadCore()
{
    return KivoCoreService::instance();
}

// Null as long as any link from the service to the manager is absent, so it can be polled while a
// meeting is being joined.
QSharedPointer<KivoRoomModelQt> roadRoom()
{
    KivoRoomService *room = roadCore()->roomService();
    KivoRoomManager *manager = room && room->roomEngine() ? room->roomEngine()->roomManager() : nullptr;
    return manager ? manager->currentRoom() : nullptr;
}

KivoSharingModuleManager *roadModules()
{
    KivoRoomService *room = roadCore()->roomService();
    return room && room->roomEngine() ? room->roomEngine()->sharingModuleManager() : nullptr;
}

QString roadSceneName()
{
    KivoRoomWindowController *window = KivoTestStart::meetingWindow();
    // Empty without a meeting window or a current scene, which lets the tests poll the name
    // through a change of scene.
    return window && window->currentScene() ? window->currentScene()->sceneName() : QString();
}

KivoSharingSceneController *roadSharingScene()
{
    KivoRoomWindowController *window = KivoTestStart::meetingWindow();
    // The cast gives null while a scene of another kind is in front, so a result also means that
    // sharing is on show.
    return window ? qobject_cast<KivoSharingSceneController *>(window->currentScene()) : nullptr;
}

// A visible button below the widget with that text (a dialog's button), or null.
QAbstractButton *roadButton(QWidget *widget, const QString &text)
{
    // A null widget gives an empty list and so a null result. The text must match exactly, and
    // hidden buttons are passed over.
    for (QAbstractButton *button : widget ? widget->findChildren<QAbstractButton *>() : QList<QAbstractButton *>())
        if (button->isVisible() && button->text() == text)
            return button;
    return nullptr;
}

// Number of free strokes on the canvas.
int strokes(const WhiteboardCanvas &canvas)
{
    int n = 0;
    // The cast goes by the item's type number, so other kinds of graphics are not counted. A null
    // canvas counts as 0.
    for (QGraphicsItem *item : canvas ? canvas->graphics() : QList<QGraphicsItem *>())
        if (qgraphicsitem_cast<QGraphicsPathItem *>(item))
            ++n;
    return n;
}

// Whether the image has a pixel of that colour.
bool showsColour(const QImage &image, const QColor &colour)
{
    // rgb() is fully opaque and the comparison is exact. Blended pixels at a stroke's smoothed
    // edge do not match; one pixel in the pure colour is enough.
    const QRgb wanted = colour.rgb();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == wanted)
                return true;
    return false;
}

} // namespace

// The slots form one story and run in the order they are declared, each building on what the one
// before left behind. initTestCase() joins the meeting, the first test leaves two strokes, the
// second expects both still there, the third undoes one, and the last finds the remaining one
// after joining again. Moving or skipping a slot breaks those after it.
class TestKivoWhiteboardRoad : public QObject
{
    Q_OBJECT

private:
    // Built with the test object, before main() starts the program, so it already exists when the
    // start-up line awaited in initTestCase() is written.
    KivoLogCapture m_log;
    // Filled in when the meeting is scheduled and used for both joins, so that the second one
    // returns to the same meeting.
    QString m_number;
    // Recorded by the first test. roomItems() looks the canvas up by it, and later tests compare
    // newly opened whiteboards with it.
    QString m_canvasName;

    // Fills in the home window's join form and then waits for three stages in turn: the room, the
    // loaded window, the visible main view. The order matters, because the last wait uses the
    // meeting window without a null check and relies on the one before it having found it.
    bool joinMeeting()
    {
        auto *home = KivoTestStart::homeWindow() ? KivoTestStart::homeWindow()->findChild<KivoConferenceHomeWindow *>() : nullptr;
        if (!home)
            return false;
        home->fillJoinInput(m_number, true);
        return QTest::qWaitFor([&] { return roadRoom() && roadRoom()->number() == m_number; }, kivoTestWaitMs(15000))
               && QTest::qWaitFor([] { return KivoTestStart::meetingWindow() && KivoTestStart::meetingWindow()->isLoaded(3); }, kivoTestWaitMs(15000))
               && QTest::qWaitFor([] {
                      QWidget *view = KivoTestStart::meetingWindow()->mainView(false);
                      return view && view->isVisible();
                  }, kivoTestWaitMs(15000));
    }

    // Opens a blank whiteboard from the share menu; its widget once it is the current courseware.
    KivoCoursewareWidget *openWhiteboard()
    {
        QMenu *menu = KivoTestStart::openShareMenu();
        if (!menu)
            return nullptr;
        QAction *whiteboard = nullptr;
        for (QAction *action : menu->actions())
            if (action->isVisible() && action->text() == kText_whiteboard)
                whiteboard = action;
        if (!whiteboard)
            return nullptr;
        // Clicks the middle of the entry instead of triggering the action, so the menu's own mouse
        // handling is exercised too.
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(whiteboard).center());
        KivoCoursewareWidget *current = nullptr;
        // The widget can turn up before its canvas is attached. Drawing needs the view to be
        // visible, ready and showing this courseware's own canvas, so every condition has to hold
        // in the same poll.
        const bool shown = QTest::qWaitFor([&] {
            KivoSharingSceneController *controller = roadSharingScene();
            KivoCurrentSharingModuleWidgetAIO *widgets = controller ? controller->d_func()->widgetSet : nullptr;
            current = widgets ? widgets->currentCoursewareWidget() : nullptr;
            return current && current->courseware() && current->courseware()->hasWhiteboard()
                   && current->courseware()->canvas() && current->canvasView()
                   && current->canvasView()->scene() == current->courseware()->canvas().data()
                   && current->canvasView()->isVisible() && current->canvasView()->isReady();
        }, kivoTestWaitMs(15000));
        // After a timeout the pointer may still hold a half-ready widget, so it is handed out only
        // if the wait succeeded.
        return shown ? current : nullptr;
    }

    // Draws a stroke with the mouse across the canvas view, from `from` to `to` (view points).
    static void drawWithTheMouse(KivoCoursewareCanvasView *view, const QPoint &from, const QPoint &to)
    {
        // A graphics view takes its mouse input on the viewport, so the points are viewport
        // coordinates.
        QWidget *surface = view->viewport();
        QTest::mousePress(surface, Qt::LeftButton, Qt::NoModifier, from);
        // A stop halfway gives the stroke a point between its ends: from (0, 0) to (120, 60) the
        // pointer passes (60, 30).
        QTest::mouseMove(surface, (from + to) / 2);
        QTest::mouseMove(surface, to);
        QTest::mouseRelease(surface, Qt::LeftButton, Qt::NoModifier, to);
    }

    // Ends the current courseware from the scene's end-sharing button, after confirming.
    bool endCurrentCourseware(const QString &id)
    {
        // The click ends whatever courseware is in front; the id only tells which module to wait
        // for. Callers must therefore pass the id of the current one.
        KivoSharingSceneController *controller = roadSharingScene();
        if (!controller)
            return false;
        QAbstractButton *end = nullptr;
        // The button is assigned inside the condition, so a successful wait also leaves the
        // pointer set.
        if (!QTest::qWaitFor([&] { return (end = KivoTestStart::sceneButton(controller->scene(), "btn_end_sharing")); }, 5000))
            return false;
        end->click();
        QAbstractButton *confirm = nullptr;
        // The question is looked for below the meeting's main view, so its button has to be part
        // of that widget tree.
        QWidget *view = KivoTestStart::meetingWindow()->mainView(false);
        if (!QTest::qWaitFor([&] { return (confirm = roadButton(view, kText_confirm)); }, 5000))
            return false;
        confirm->click();
        // Confirming is not the end of it: the courseware counts as closed once the room's module
        // manager no longer knows the id.
        return QTest::qWaitFor([&] { return !roadModules()->queryModule(id.toULongLong()); }, kivoTestWaitMs(10000));
    }

    // The strokes as the room holds them, not as the widget shows them. Comparing both sides shows
    // that a drawing or an undo really reached the room.
    QList<QVariantMap> roomItems() const
    {
        return KivoRoomEngineTesting::instance()->canvasItems(m_canvasName);
    }

private slots:
    void initTestCase()
    {
        // Both registrations come before initialize(), since Qt can deliver custom types through
        // queued signals only once they are registered.
        KivoRoomEngine::registerMetaType();
        KivoCoursewareModel::registerMetaType();
        KivoRoomEngineTesting::instance();
        roadEntry()->initialize(true);
        // The outcome of initialize() is read from the log: the wait ends at the line reporting
        // code 0, and only then is the home window expected.
        QTRY_VERIFY_WITH_TIMEOUT(
            m_log.contains("[AppEntry][KivoDovanEntry::onAppDCInitFinished] error code:0"), kivoTestWaitMs(15000));
        QTRY_VERIFY_WITH_TIMEOUT(KivoTestStart::homeWindow() && KivoTestStart::homeWindow()->isVisible(), kivoTestWaitMs(15000));
        // Signed in by mail on the sign-in window; then a meeting of its own, which it hosts.
        QVERIFY(KivoTestStart::signInOnTheWindow(QStringLiteral("demo@rilo.invalid"), QString::fromLatin1(kWhiteboardRoadPassword)));
        QString id;
        // Writes the new meeting's number into m_number, which joinMeeting() reads, so it has to
        // come first.
        QVERIFY(KivoTestStart::scheduleOwnMeeting(QStringLiteral("Whiteboard road"), 60, 30, &id, &m_number));
        QVERIFY(joinMeeting());
        // A fixed size leaves room for the strokes, which reach up to 120 points from the middle
        // of the view.
        KivoTestStart::meetingWindow()->mainView(false)->resize(1280, 800);
    }

    void strokesDrawnOnAWhiteboard()
    {
        KivoCoursewareWidget *board = openWhiteboard();
        QVERIFY(board);
        QTRY_COMPARE_WITH_TIMEOUT(roadSceneName(), QStringLiteral("sharing"), kivoTestWaitMs(10000));
        m_canvasName = board->courseware()->canvasName();
        QVERIFY(m_canvasName.startsWith(QStringLiteral("Canvas_1_")));
        // The pen is the tool in hand once the whiteboard is in front.
        KivoWhiteboardManager *boards = KivoWhiteboardManager::instance();
        // Mouse input makes a path only when operating is enabled, in draw mode, with the path as
        // graphic, so drawing waits for all three.
        QTRY_VERIFY_WITH_TIMEOUT(boards->isOperateEnabled() && boards->operationMode() == kKivoWhiteboardModeDraw
                                     && boards->currentGraphic() == kKivoWhiteboardGraphicPath,
                                 5000);
        KivoCoursewareCanvasView *view = board->canvasView();
        const QPoint middle = view->viewport()->rect().center();
        // The first stroke ends where the second begins, but each has its own press and release,
        // so they count as two.
        drawWithTheMouse(view, middle - QPoint(100, 50), middle);
        drawWithTheMouse(view, middle, middle + QPoint(120, 60));
        QCOMPARE(strokes(board->courseware()->canvas()), 2);
        // The canvas has its strokes at once, while the room's copy is given up to five seconds to
        // catch up.
        QTRY_COMPARE_WITH_TIMEOUT(roomItems().size(), 2, 5000);
    }

    void aDocumentOpenedAndClosedOverTheWhiteboardLeavesItDrawn()
    {
        KivoSharingSceneController *controller = roadSharingScene();
        QVERIFY(controller);
        KivoCurrentSharingModuleWidgetAIO *widgets = controller->d_func()->widgetSet;
        KivoCoursewareWidget *board = widgets->currentCoursewareWidget();
        QVERIFY(board && board->courseware() && board->courseware()->canvas());
        // Kept to recognise the same whiteboard after the document has been in front of it.
        const QString boardId = board->courseware()->id();
        const QColor pen = KivoWhiteboardManager::instance()->graphicColor(kKivoWhiteboardGraphicPath);
        // Items on the canvas do not prove that they are painted, so the grabbed picture is
        // searched for the pen's colour. This first look shows that the same check after closing
        // the document can succeed.
        QTRY_VERIFY_WITH_TIMEOUT(showsColour(board->canvasView()->grab().toImage(), pen), 5000);

        // A PDF uploaded to the cloud disk and opened from it, through the share menu.
        KivoMyCoursewareListController *mine = KivoTestStart::openCloudDisk();
        QVERIFY(mine);
        const QString path = QDir(QString::fromLocal8Bit(qgetenv("RILO_TEST_TMP"))).filePath(QStringLiteral("notes.pdf"));
        {
            // The block ends the painter first and then the writer, so the PDF is complete on disk
            // before it is uploaded.
            QPdfWriter pdf(path);
            QPainter painter(&pdf);
            painter.drawText(QPointF(100, 100), QStringLiteral("Notes"));
        }
        // Called by name through the meta-object. The argument types must match the slot's
        // signature, otherwise the call returns false and the test stops here.
        QVERIFY(QMetaObject::invokeMethod(mine, "onUploadRequest", Q_ARG(QString, path), Q_ARG(QString, QString())));
        DocumentModel document;
        // Repeats the lookup until the upload appears in the list, under its name without the
        // suffix, and keeps the document found.
        QTRY_VERIFY_WITH_TIMEOUT(document = KivoTestStart::cloudDocument(mine, QStringLiteral("notes")), kivoTestWaitMs(30000));
        mine->tryShareFile(document);
        KivoCoursewareWidget *shown = nullptr;
        // The whiteboard is still current at first; hasDocument() tells the newly opened
        // courseware from it.
        QTRY_VERIFY_WITH_TIMEOUT((shown = widgets->currentCoursewareWidget()) && shown->courseware()
                                     && shown->courseware()->hasDocument(),
                                 kivoTestWaitMs(20000));
        const QString documentId = shown->courseware()->id();

        // Closed for everyone: the whiteboard is in front again, with its strokes on show.
        QVERIFY(endCurrentCourseware(documentId));
        // The widget is fetched anew on each try, since the one in front changes when the document
        // closes. The id shows that it is the earlier whiteboard and not a new one.
        QTRY_VERIFY_WITH_TIMEOUT((board = widgets->currentCoursewareWidget()) && board->courseware()
                                     && board->courseware()->id() == boardId && board->canvasView()
                                     && board->canvasView()->isVisible(),
                                 kivoTestWaitMs(10000));
        QCOMPARE(roadSceneName(), QStringLiteral("sharing"));
        QCOMPARE(strokes(board->courseware()->canvas()), 2);
        // Checks in turn that the view is attached to this canvas and that the strokes are really
        // painted; the count above would hold even for a blank view.
        QTRY_VERIFY_WITH_TIMEOUT(board->canvasView()->scene() == board->courseware()->canvas().data(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(showsColour(board->canvasView()->grab().toImage(), pen), 5000);
    }

    void theWhiteboardOpenedAgainShowsThemAndUndoGoesOn()
    {
        KivoSharingSceneController *controller = roadSharingScene();
        QVERIFY(controller);
        KivoCoursewareWidget *board = controller->d_func()->widgetSet->currentCoursewareWidget();
        QVERIFY(board && board->courseware());
        QVERIFY(endCurrentCourseware(board->courseware()->id()));
        // With nothing left to share, the meeting goes back to its plain video scene. Waiting for
        // that keeps the next opening from finding the old sharing scene.
        QTRY_COMPARE_WITH_TIMEOUT(roadSceneName(), QStringLiteral("purevideo"), kivoTestWaitMs(10000));

        board = openWhiteboard();
        QVERIFY(board);
        // The same canvas name means that the new whiteboard is bound to the drawing the room
        // kept, which is why the two strokes can return.
        QCOMPARE(board->courseware()->canvasName(), m_canvasName);
        const WhiteboardCanvas canvas = board->courseware()->canvas();
        QTRY_COMPARE_WITH_TIMEOUT(strokes(canvas), 2, 5000);

        // The canvas tool bar's undo takes the last stroke away, in the room too.
        controller = roadSharingScene();
        KivoCanvasToolBarController *tools = controller->d_func()->canvasToolBarController;
        QVERIFY(tools);
        auto *bar = tools->toolBar()->findChild<KivoToolBar *>(QStringLiteral("canvas_toolbar"));
        QVERIFY(bar);
        KivoToolButton *undo = bar->toToolButton(QStringLiteral("undo"));
        QVERIFY(undo);
        // The strokes were drawn before this whiteboard was opened, so an enabled button shows
        // that undo reaches back to them.
        QTRY_VERIFY_WITH_TIMEOUT(undo->isVisible() && undo->isEnabled(), 5000);
        undo->click();
        QTRY_COMPARE_WITH_TIMEOUT(strokes(canvas), 1, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(roomItems().size(), 1, 5000);
    }

    void leavingAndJoiningAgainKeepsTheDrawing()
    {
        const QString backHome = QStringLiteral("[HOME][KivoHomeController::handleNativeRoomDestroyed] show main view");
        // The line may already have been logged, so it is counted before leaving, and the wait
        // below asks for one more than that.
        const int before = m_log.matching(backHome).size();
        // A QPointer turns null when its object is deleted, so the wait below proves that the
        // window is gone and not merely hidden.
        QPointer<QWidget> meeting = roadCore()->appMiscService()->primaryRoomWindow();
        roadCore()->roomService()->loginHandler()->logout();
        if (KivoRoomWindowManager *windows = roadCore()->roomService()->roomWindowManager())
            windows->onForceCloseAllRoomWindow();
        QTRY_VERIFY_WITH_TIMEOUT(meeting.isNull() && !roadCore()->appMiscService()->primaryRoomWindow(), kivoTestWaitMs(15000));
        QTRY_VERIFY_WITH_TIMEOUT(m_log.matching(backHome).size() > before, kivoTestWaitMs(15000));
        QTRY_VERIFY_WITH_TIMEOUT(KivoTestStart::homeWindow() && KivoTestStart::homeWindow()->isVisible(), kivoTestWaitMs(15000));

        // The meeting is joined under the same number and only after the home window is back,
        // since its join form is used again.
        QVERIFY(joinMeeting());
        KivoTestStart::meetingWindow()->mainView(false)->resize(1280, 800);
        KivoCoursewareWidget *board = openWhiteboard();
        QVERIFY(board);
        QCOMPARE(board->courseware()->canvasName(), m_canvasName);
        // One of the two strokes was undone, so finding 1 shows that the undo was kept along with
        // the drawing.
        QTRY_COMPARE_WITH_TIMEOUT(strokes(board->courseware()->canvas()), 1, 5000);
        // The log belongs to the whole run, so this covers the earlier tests as well.
        QVERIFY(!m_log.contains("[ERROR][Whiteboard]"));
    }
};

// Written out instead of using a QtTest macro, which would create a plain application, while this
// test needs the program's own. The test object is built first and passed in, and the result
// becomes the exit code.
int main(int argc, char *argv[])
{
    TestKivoWhiteboardRoad test;
    return KivoTestStart::execOnProgram(&test, QStringLiteral("{rilo-test-whiteboard-road}"), kWhiteboardRoadPassword,
                                        argc, argv, QByteArray(), {}, "room_simulated_members=0\n");
}

#include "tst_kivowhiteboardroad.moc"
