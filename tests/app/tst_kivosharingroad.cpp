// The sharing area end to end, on the program's own application object and the embedded
// platform layers, offscreen, with the room engine's test face watching the room: the demo
// account signs in, joins a meeting of its own from its home screen and, in the meeting window,
// opens a blank whiteboard from the share menu. The room enters the sharing state, the window
// shows the sharing scene with the whiteboard in front and the page tool bar shows and turns its
// pages. A document uploaded to the cloud disk and opened from it becomes the current courseware,
// and the simulated members' word that they opened it completes its open-sync count; so does a
// PowerPoint file, converted by LibreOffice, whose page the member turns. While the member points
// at a document of the cloud disk, another one's conversion ends without moving the list under
// the pointer, and the press brings the document pointed at to the front. Then another member
// shares a screen, the member ends it, the documents and the whiteboard, each after being asked,
// and the window is back on the video scene once nothing is shared.

#include "program/kivodovanentry.h"
#include "app/kivouitexts.h"
#include "clouddisk/kivocoursewarelistmodel.h"
#include "clouddisk/kivomycoursewarelistcontroller.h"
#include "courseware/kivodocumentmodelqt.h"
#include "courseware/kivocoursewarefactory.h"
#include "courseware/kivocoursewaremodel.h"
#include "courseware/kivocoursewarepagetoolbar.h"
#include "courseware/kivocoursewarepagetoolbarprivate.h"
#include "courseware/kivocoursewarepaginationmodel.h"
#include "courseware/kivocoursewarecanvasview.h"
#include "courseware/kivocoursewarewidget.h"
#include "screenshare/kivocoursewarezoomability.h"
#include "screenshare/kivodesktoptoolbar.h"
#include "screenshare/kivodesktopvideowindow.h"
#include "screenshare/kivoscreenshotborderview.h"
#include "screenshare/kivosharethumbnailwindow.h"
#include "home/kivoconferencehomewindow.h"
#include "home/kivohomecontroller.h"
#include "home/kivohomewindow.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/testing/kivoroomenginetesting.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivostreammanager.h"
#include "platform/kivoroomengine/kivostreammodelqt.h"
#include "platform/kivoroomengine/kivosharingmodulemanager.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivoutils/kivoeditabletoolbutton.h"
#include "platform/kivoutils/kivolineedit.h"
#include "platform/kivoutils/kivoskin.h"
#include "platform/kivoutils/kivotipdialog.h"
#include "platform/kivoutils/kivotoolbar.h"
#include "platform/kivoutils/kivotoolelementlist.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivowindow.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "platform/kivowhiteboard/kivowhiteboardcanvas.h"
#include "platform/kivowhiteboard/kivowhiteboardmanager.h"
#include "room/kivoroomcontrollermanager.h"
#include "services/roomlogin/kivoroomloginhandler.h"
#include "roomwindow/kivoroomsharingtoolpage.h"
#include "roomwindow/kivoroomtoptoolbar.h"
#include "roomwindow/kivoroomwindow.h"
#include "roomwindow/kivoroomwindowcontroller.h"
#include "services/kivoaccountservice.h"
#include "services/kivoappmiscservice.h"
#include "services/kivoconferenceservice.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "sharing/kivocurrentsharingmodulewidgetaio.h"
#include "sharing/kivosharingscene.h"
#include "sharing/kivosharingscenecontroller.h"
#include "sharing/kivosharingscenecontrollerprivate.h"
#include "sharing/kivosharingtoolcontroller.h"
#include "signin/kivohomeentrycontroller.h"
#include "signin/kivohomeentrywindow.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivoteststart.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QJsonDocument>
#include <QJsonObject>
#include <QGraphicsPathItem>
#include <QGraphicsProxyWidget>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QHeaderView>
#include <QWindow>
#include <QtTest>

namespace {

const char *const kSharingRoadMail = "demo@rilo.invalid";
const char *const kSharingRoadPassword = "Road2026share";
constexpr int kSharingRoadMembers = 2;

KivoDovanEntry *sharingRoadEntry()
{
    return static_cast<KivoDovanEntry *>(QCoreApplication::instance());
}

KivoCoreService *sharingRoadCore()
{
    return KivoCoreService::instance();
}

KivoSharingModuleManager *sharingRoadModules()
{
    KivoRoomService *room = sharingRoadCore()->roomService();
    return room && room->roomEngine() ? room->roomEngine()->sharingModuleManager() : nullptr;
}

QSharedPointer<KivoRoomModelQt> sharingRoadRoom()
{
    KivoRoomService *room = sharingRoadCore()->roomService();
    KivoRoomManager *manager = room && room->roomEngine() ? room->roomEngine()->roomManager() : nullptr;
    return manager ? manager->currentRoom() : nullptr;
}

// A visible button below the widget with that text (a dialog's button), or null.
QAbstractButton *sharingRoadButton(QWidget *widget, const QString &text)
{
    for (QAbstractButton *button : widget->findChildren<QAbstractButton *>())
        if (button->isVisible() && button->text() == text)
            return button;
    return nullptr;
}

// The entry of the open menu with that text, or null.
QAction *sharingRoadMenuEntry(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions())
        if (action->isVisible() && action->text() == text)
            return action;
    return nullptr;
}

// The visible top-level widget of that type, or null.
template <typename T>
T *sharingRoadTopLevel()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *found = qobject_cast<T *>(top); found && found->isVisible())
            return found;
    return nullptr;
}

// The program's visible windows that take a click at that desktop point: those whose place
// holds it, that are not transparent for input and whose mask (when they have one) holds it.
QList<QWidget *> sharingRoadClickTargets(QPoint global)
{
    QList<QWidget *> targets;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible() || !top->frameGeometry().contains(global))
            continue;
        if (top->windowFlags().testFlag(Qt::WindowTransparentForInput)
            || (top->windowHandle() && top->windowHandle()->flags().testFlag(Qt::WindowTransparentForInput)))
            continue;
        if (!top->mask().isEmpty() && !top->mask().contains(top->mapFromGlobal(global)))
            continue;
        targets << top;
    }
    return targets;
}

} // namespace

class TestKivoSharingRoad : public QObject
{
    Q_OBJECT

private:
    KivoLogCapture m_log;
    QString m_whiteboard;
    QString m_document;
    quint64 m_screenModule = 0;

    KivoSharingSceneController *sharingScene() const
    {
        KivoRoomWindowController *window = KivoTestStart::meetingWindow();
        return window ? qobject_cast<KivoSharingSceneController *>(window->currentScene()) : nullptr;
    }

    // The item that shows a courseware widget in the scene: its zoom frame's proxy, or its own.
    static QGraphicsProxyWidget *shownItem(KivoCurrentSharingModuleWidgetAIO *widgets, KivoCoursewareWidget *widget)
    {
        QWidget *frame = widgets->zoomWrapper(widget);
        return frame && frame->graphicsProxyWidget() ? frame->graphicsProxyWidget() : widget->graphicsProxyWidget();
    }

    // Every other courseware of the scene is hidden or below this one.
    static bool inFront(KivoCurrentSharingModuleWidgetAIO *widgets, KivoCoursewareWidget *widget)
    {
        QGraphicsProxyWidget *item = shownItem(widgets, widget);
        if (!item || !item->isVisible())
            return false;
        for (KivoCoursewareWidget *other : widgets->widgets()) {
            QGraphicsProxyWidget *below = other == widget ? nullptr : shownItem(widgets, other);
            if (below && below->isVisible() && below->zValue() >= item->zValue())
                return false;
        }
        return true;
    }

    // Schedules a meeting of the signed-in account beginning now; its number, empty on failure.
    static QString scheduleOwnMeeting()
    {
        using namespace ConferenceService;
        KivoAccountService *account = sharingRoadCore()->accountService();
        KivoConferenceService *conference = sharingRoadCore()->conferenceService();
        if (!account || !conference || !account->currentAccount())
            return QString();
        QObject caller;
        int created = -100;
        QString id;
        const KivoConferenceModel model = KivoConferenceService::buildConferenceModel(
            QStringLiteral("Sharing road"), QDateTime::currentDateTime().addSecs(60), 30, QString(),
            KivoConferenceRecurrence(), {}, KivoConferenceSettings(), KivoConferenceRoom(), account->currentAccount());
        if (!conference->createConference(model, &caller,
                                          [&](int error, QString made, QDateTime) {
                                              created = error;
                                              id = made;
                                          })
            || !QTest::qWaitFor([&] { return created != -100; }, 5000) || created != 0)
            return QString();
        int queried = -100;
        QString number;
        if (!conference->queryConference(id, QString(), &caller,
                                         [&](int error, KivoConferenceModel meeting) {
                                             queried = error;
                                             number = meeting.tokenId;
                                         })
            || !QTest::qWaitFor([&] { return queried != -100; }, 5000) || queried != 0)
            return QString();
        return number;
    }

    // The meeting window's view, where the scenes' dialogs open.
    static QWidget *meetingView()
    {
        KivoRoomWindowController *window = KivoTestStart::meetingWindow();
        return window ? window->mainView(false) : nullptr;
    }

    // A visible label of the meeting window shows the text.
    static bool meetingShowsText(const QString &text)
    {
        QWidget *view = meetingView();
        for (QLabel *label : view ? view->findChildren<QLabel *>() : QList<QLabel *>())
            if (label->isVisible() && label->text().contains(text))
                return true;
        return false;
    }

    // A pen stroke dragged over the canvas view from `from` to `to` (view coordinates); the
    // stroke it leaves on the canvas, or null.
    static QGraphicsPathItem *drawStroke(KivoCoursewareCanvasView *view, const WhiteboardCanvas &canvas, QPoint from,
                                         QPoint to)
    {
        const int before = canvas->graphics().size();
        QWidget *surface = view->viewport();
        QTest::mousePress(surface, Qt::LeftButton, Qt::NoModifier, from);
        QMouseEvent move(QEvent::MouseMove, (from + to) / 2, surface->mapToGlobal((from + to) / 2), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(surface, &move);
        QTest::mouseRelease(surface, Qt::LeftButton, Qt::NoModifier, to);
        if (canvas->graphics().size() != before + 1)
            return nullptr;
        return dynamic_cast<QGraphicsPathItem *>(canvas->graphics().last());
    }

    // The part of the canvas the view shows.
    static QRectF shownPart(KivoCoursewareCanvasView *view)
    {
        return view->mapToScene(view->viewport()->rect()).boundingRect();
    }

    QString currentSceneName() const
    {
        KivoRoomWindowController *window = KivoTestStart::meetingWindow();
        return window && window->currentScene() ? window->currentScene()->sceneName() : QString();
    }

    // Shares the own screen from the meeting window's share menu: the picker, its first screen,
    // start. The desktop tool bar that shows then, or null.
    static KivoDesktopToolBar *startOwnScreenShare()
    {
        KivoRoomWindowController *window = KivoTestStart::meetingWindow();
        KivoToolBar *tools = window ? window->roomWindow()->centralToolbar() : nullptr;
        if (!tools)
            return nullptr;
        tools->toToolButton(QStringLiteral("room_share"))->click();
        QMenu *menu = tools->toolMenu(QStringLiteral("room_share"));
        if (!QTest::qWaitFor([&] { return menu->isVisible(); }, 5000))
            return nullptr;
        QAction *screen = tools->toolElements()->action(QStringLiteral("room_share__screen_share")).data();
        if (!screen || !menu->actions().contains(screen))
            return nullptr;
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(screen).center());
        KivoShareThumbnailWindow *picker = nullptr;
        if (!QTest::qWaitFor([&] { return picker = sharingRoadTopLevel<KivoShareThumbnailWindow>(); }, 10000))
            return nullptr;
        QAbstractButton *start = nullptr;
        if (!QTest::qWaitFor(
                [&] {
                    start = picker->findChild<QAbstractButton *>(QStringLiteral("share_button"));
                    return start && start->isVisible() && start->isEnabled();
                },
                5000))
            return nullptr;
        start->click();
        KivoDesktopToolBar *bar = nullptr;
        (void)QTest::qWaitFor([&] { return bar = sharingRoadTopLevel<KivoDesktopToolBar>(); }, 15000);
        return bar;
    }

    // The stop of the own screen share asks first; confirmed, the share ends and the meeting
    // window is back on the videos.
    void confirmOwnScreenShareStop()
    {
        KivoTipDialog *ask = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(ask = sharingRoadTopLevel<KivoTipDialog>(), 5000);
        QCOMPARE(ask->text(), kText_make_sure_to_end_screen_sharing);
        QVERIFY(ask->clickButton(kText_confirm));
        QTRY_VERIFY_WITH_TIMEOUT(!sharingRoadTopLevel<KivoDesktopToolBar>(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!sharingRoadTopLevel<KivoScreenshotBorderView>(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(sharingRoadRoom()->sharingState(), 0, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(currentSceneName(), QStringLiteral("purevideo"), 10000);
    }

private slots:
    void initTestCase()
    {
        KivoRoomEngine::registerMetaType();
        KivoCoursewareModel::registerMetaType();
        // The room engine's test face watches every engine of the process from now on.
        KivoRoomEngineTesting::instance();
        sharingRoadEntry()->initialize(true);
        QTRY_VERIFY_WITH_TIMEOUT(
            m_log.contains("[AppEntry][KivoDovanEntry::onAppDCInitFinished] error code:0"), 15000);
    }

    // Back to what the desktop really does after a test that said otherwise.
    void cleanup() { KivoUtilsTesting::forceComposition(-1); }

    void signedInMemberJoinsTheMeeting()
    {
        QTRY_VERIFY_WITH_TIMEOUT(KivoTestStart::homeWindow() && KivoTestStart::homeWindow()->isVisible(), 15000);
        QVERIFY(KivoTestStart::signInOnTheWindow(QString::fromLatin1(kSharingRoadMail), QString::fromLatin1(kSharingRoadPassword)));
        QVERIFY(sharingRoadCore()->accountService()->isLogined());

        // The member's own meeting (it is its host), joined by number from the home page.
        const QString number = scheduleOwnMeeting();
        QVERIFY(!number.isEmpty());
        auto *home = KivoTestStart::homeWindow()->findChild<KivoConferenceHomeWindow *>();
        QVERIFY(home);
        home->fillJoinInput(number, true);
        QTRY_VERIFY_WITH_TIMEOUT(sharingRoadRoom() && sharingRoadRoom()->number() == number, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(KivoTestStart::meetingWindow() && KivoTestStart::meetingWindow()->isLoaded(3), 15000);
        QWidget *view = KivoTestStart::meetingWindow()->mainView(false);
        QTRY_VERIFY_WITH_TIMEOUT(view && view->isVisible(), 15000);
        view->resize(1280, 800);
        QVERIFY(KivoRoomEngineTesting::instance()->engine());
        QCOMPARE(currentSceneName(), QStringLiteral("purevideo"));
        QCOMPARE(sharingRoadRoom()->sharingState(), 0);
        KivoRoomManager *rooms = sharingRoadCore()->roomService()->roomEngine()->roomManager();
        QCOMPARE(rooms->currentUser()->role(), int(KivoUserRoleHost));
    }

    void blankWhiteboardFromTheShareMenu()
    {
        KivoRoomWindowController *window = KivoTestStart::meetingWindow();
        QVERIFY(window);
        KivoRoomWindow *frame = window->roomWindow();
        KivoToolBar *tools = frame->centralToolbar();
        QVERIFY(tools);
        KivoToolButton *share = tools->toToolButton(QStringLiteral("room_share"));
        QVERIFY(share && share->isVisible());
        share->click();
        QMenu *menu = tools->toolMenu(QStringLiteral("room_share"));
        QVERIFY(menu);
        QTRY_VERIFY_WITH_TIMEOUT(menu->isVisible(), 5000);
        QAction *whiteboard = sharingRoadMenuEntry(menu, kText_whiteboard);
        QVERIFY(whiteboard);
        const QRect place = menu->actionGeometry(whiteboard);
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, place.center());

        // The room enters the sharing state and the window shows the sharing scene.
        QTRY_VERIFY_WITH_TIMEOUT(sharingRoadRoom()->sharingState() != 0, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(currentSceneName(), QStringLiteral("sharing"), 10000);
        KivoSharingSceneController *controller = sharingScene();
        QVERIFY(controller);
        QCOMPARE(frame->roomView()->scene(), controller->scene());

        // The whiteboard is the room's current courseware and its widget is in front.
        KivoCurrentSharingModuleWidgetAIO *widgets = controller->d_func()->widgetSet;
        QVERIFY(widgets);
        KivoCoursewareWidget *current = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(current = widgets->currentCoursewareWidget(), 10000);
        QVERIFY(current->courseware());
        QVERIFY(current->courseware()->hasWhiteboard());
        QVERIFY(!current->courseware()->hasDocument());
        QGraphicsProxyWidget *item = shownItem(widgets, current);
        QVERIFY(item);
        QTRY_VERIFY_WITH_TIMEOUT(item->isVisible(), 5000);
        QCOMPARE(item->scene(), controller->scene());
        QVERIFY(inFront(widgets, current));

        // The page tool bar of the top tool bar shows its pages.
        KivoRoomSharingToolPage *page = frame->topToolbar()->sharingToolPage();
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(page->isVisible(), 5000);
        KivoCoursewarePageToolBar *pages = page->pageToolBar();
        QVERIFY(pages && pages->paginationModel());
        QTRY_VERIFY_WITH_TIMEOUT(pages->isVisible(), 5000);
        KivoCoursewarePaginationModel *model = pages->paginationModel();
        QTRY_VERIFY_WITH_TIMEOUT(model->pageCountAction()->text().toInt() >= 1, 5000);
        KivoCoursewarePageToolBarPrivate *bar = pages->d_func();
        QCOMPARE(bar->pageCountButton->text(), QString::number(current->courseware()->pageCount()));
        QTRY_COMPARE_WITH_TIMEOUT(bar->currentPageEditor->text(), QStringLiteral("1"), 5000);
        QVERIFY(current->courseware()->pageCount() > 1);

        // The pen from the canvas tools draws where it is pressed (not from the board's corner).
        QTRY_VERIFY_WITH_TIMEOUT(bar->canvasToolButton->isVisible(), 5000);
        if (!bar->canvasToolButton->isChecked())
            bar->canvasToolButton->click();
        QAbstractButton *pen = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(pen = KivoTestStart::sceneButton(controller->scene(), "path"), 5000);
        pen->click();
        QTRY_COMPARE_WITH_TIMEOUT(KivoWhiteboardManager::instance()->currentGraphic(), kKivoWhiteboardGraphicPath, 5000);
        KivoCoursewareCanvasView *board = current->canvasView();
        const WhiteboardCanvas canvas = current->courseware()->canvas();
        QVERIFY(board && canvas && board->scene() == canvas.data());
        QTRY_VERIFY_WITH_TIMEOUT(board->isReady(), 5000);
        const QPoint pressed(board->width() / 3, board->height() / 3);
        QGraphicsPathItem *first = drawStroke(board, canvas, pressed, pressed + QPoint(60, 40));
        QVERIFY(first);
        QCOMPARE(QPointF(first->path().elementAt(0)), board->mapToScene(pressed));
        QCOMPARE(first->path().currentPosition(), board->mapToScene(pressed + QPoint(60, 40)));
        QVERIFY(shownPart(board).contains(first->sceneBoundingRect()));

        // Turning a page: the next-page button moves the whiteboard on and the bar follows; the
        // board shows the next page, without the first page's drawing, and a stroke drawn
        // there stays on that page.
        QTRY_VERIFY_WITH_TIMEOUT(bar->nextButton->isVisible() && bar->nextButton->isEnabled(), 5000);
        bar->nextButton->click();
        QTRY_COMPARE_WITH_TIMEOUT(bar->currentPageEditor->text(), QStringLiteral("2"), 5000);
        QCOMPARE(model->currentPageAction()->text(), QStringLiteral("2"));
        QTRY_VERIFY_WITH_TIMEOUT(current->courseware()->scrolledPos() > 0, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!shownPart(board).intersects(first->sceneBoundingRect()), 5000);
        QGraphicsPathItem *second = drawStroke(board, canvas, pressed, pressed + QPoint(40, 60));
        QVERIFY(second);
        QVERIFY(shownPart(board).contains(second->sceneBoundingRect()));
        QVERIFY(!second->sceneBoundingRect().intersects(first->sceneBoundingRect()));

        // Back on the first page, its drawing shows again and the second page's does not.
        QTRY_VERIFY_WITH_TIMEOUT(bar->previousButton->isVisible() && bar->previousButton->isEnabled(), 5000);
        bar->previousButton->click();
        QTRY_COMPARE_WITH_TIMEOUT(bar->currentPageEditor->text(), QStringLiteral("1"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(shownPart(board).contains(first->sceneBoundingRect()), 5000);
        QVERIFY(!shownPart(board).intersects(second->sceneBoundingRect()));
        // The room has taken the turn before the next one.
        QTRY_COMPARE_WITH_TIMEOUT(current->courseware()->scrolledPos(), 0u, 5000);
        bar->nextButton->click();
        QTRY_COMPARE_WITH_TIMEOUT(bar->currentPageEditor->text(), QStringLiteral("2"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(shownPart(board).contains(second->sceneBoundingRect()), 5000);
        m_whiteboard = current->courseware()->id();
    }

    void cloudDocumentBecomesTheCurrentCourseware()
    {
        KivoRoomWindowController *window = KivoTestStart::meetingWindow();
        KivoSharingSceneController *controller = sharingScene();
        QVERIFY(window && controller);
        // The documents tool of the share menu opens the cloud disk and lets its lists share.
        KivoMyCoursewareListController *mine = KivoTestStart::openCloudDisk();
        QVERIFY(mine);

        // A document of the member's own: a two-page PDF uploaded into its cloud disk.
        const QString path = QDir(QString::fromLocal8Bit(qgetenv("RILO_TEST_TMP"))).filePath(QStringLiteral("plan.pdf"));
        {
            QPdfWriter pdf(path);
            QPainter painter(&pdf);
            painter.drawText(QPointF(100, 100), QStringLiteral("Plan, page 1"));
            pdf.newPage();
            painter.drawText(QPointF(100, 100), QStringLiteral("Plan, page 2"));
        }
        QVERIFY(QMetaObject::invokeMethod(mine, "onUploadRequest", Q_ARG(QString, path), Q_ARG(QString, QString())));
        DocumentModel document;
        QTRY_VERIFY_WITH_TIMEOUT(document = KivoTestStart::cloudDocument(mine, QStringLiteral("plan")), 30000);

        // Opened from the list, it becomes the room's current courseware and is shown in front.
        mine->tryShareFile(document);
        KivoCurrentSharingModuleWidgetAIO *widgets = controller->d_func()->widgetSet;
        KivoCoursewareWidget *current = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((current = widgets->currentCoursewareWidget()) && current->courseware()
                                     && current->courseware()->hasDocument(),
                                 20000);
        QVERIFY(current->courseware()->id() != m_whiteboard);
        QTRY_VERIFY_WITH_TIMEOUT(inFront(widgets, current), 5000);
        QCOMPARE(sharingRoadRoom()->currentSharingModuleId(), current->courseware()->id());
        QCOMPARE(currentSceneName(), QStringLiteral("sharing"));
        // Every member in the room, the simulated ones too, reports it opened.
        QTRY_VERIFY_WITH_TIMEOUT(current->courseware()->isOpenSyncFinished(), 20000);
        QCOMPARE(current->courseware()->openSyncOpenedCount(), current->courseware()->openSyncTotalCount());
        QCOMPARE(current->courseware()->openSyncTotalCount(), 1 + kSharingRoadMembers);
        m_document = current->courseware()->id();
    }

    void officeSlidesOpenedAndTurned()
    {
        KivoSharingSceneController *controller = sharingScene();
        KivoRoomControllerManager *controllers = sharingRoadCore()->roomService()->roomControllerManager();
        KivoMyCoursewareListController *mine =
            controllers->controller<KivoMyCoursewareListController>(QStringLiteral("myList"), false);
        QVERIFY(controller && mine);
        // Two slides made with LibreOffice, converted by it on upload.
        const QString slides = QFINDTESTDATA("../platform/kivodocs/data/slides.pptx");
        QVERIFY(!slides.isEmpty());
        QVERIFY(QMetaObject::invokeMethod(mine, "onUploadRequest", Q_ARG(QString, slides), Q_ARG(QString, QString())));
        DocumentModel document;
        // LibreOffice converts them; its first start takes minutes on a crowded machine.
        QTRY_VERIFY_WITH_TIMEOUT(document = KivoTestStart::cloudDocument(mine, QStringLiteral("slides")), 600000);

        mine->tryShareFile(document);
        KivoCurrentSharingModuleWidgetAIO *widgets = controller->d_func()->widgetSet;
        KivoCoursewareWidget *current = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((current = widgets->currentCoursewareWidget()) && current->courseware()
                                     && current->courseware()->hasDocument()
                                     && current->courseware()->id() != m_document,
                                 20000);
        QCOMPARE(current->courseware()->fileType(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(inFront(widgets, current), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(current->courseware()->isOpenSyncFinished(), 30000);

        // Its page tool bar shows two pages and turns to the second.
        KivoRoomSharingToolPage *page = KivoTestStart::meetingWindow()->roomWindow()->topToolbar()->sharingToolPage();
        KivoCoursewarePageToolBar *pages = page->pageToolBar();
        QVERIFY(pages && pages->paginationModel());
        KivoCoursewarePageToolBarPrivate *bar = pages->d_func();
        QTRY_COMPARE_WITH_TIMEOUT(bar->pageCountButton->text(), QStringLiteral("2"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(bar->currentPageEditor->text(), QStringLiteral("1"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(bar->nextButton->isVisible() && bar->nextButton->isEnabled(), 10000);
        bar->nextButton->click();
        QTRY_COMPARE_WITH_TIMEOUT(bar->currentPageEditor->text(), QStringLiteral("2"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(current->courseware()->scrolledPos() > 0, 5000);
    }

    // The member rests the pointer on a document of the cloud disk while another one is being
    // converted. The conversion ends and the new document gets its size, but the list keeps its
    // order under the pointer: the press opens the document pointed at, and the list is sorted
    // by size again once the documents window steps aside.
    void pointedDocumentOpensWhileAnotherIsConverted()
    {
        KivoSharingSceneController *controller = sharingScene();
        KivoMyCoursewareListController *mine = KivoTestStart::openCloudDisk();
        QVERIFY(controller && mine);
        QWidget *page = mine->mainView(false);
        auto *table = page ? page->findChild<QTableView *>() : nullptr;
        QVERIFY(table);
        QTRY_VERIFY_WITH_TIMEOUT(table->isVisible(), 5000);
        auto *proxy = qobject_cast<QSortFilterProxyModel *>(table->model());
        QVERIFY(proxy);
        const DocumentModel plan = KivoTestStart::cloudDocument(mine, QStringLiteral("plan"));
        QVERIFY(plan);
        auto entryAt = [&](int row) { return mine->model()->documentAt(proxy->mapToSource(proxy->index(row, 0))); };
        auto rowOf = [&](const DocumentModel &document) {
            for (int row = 0; row < proxy->rowCount(); ++row)
                if (entryAt(row) == document)
                    return row;
            return -1;
        };

        // A larger document than the plan: while it is converted it has no size yet and comes first.
        const QString path = QDir(QString::fromLocal8Bit(qgetenv("RILO_TEST_TMP"))).filePath(QStringLiteral("minutes.pdf"));
        {
            QPdfWriter pdf(path);
            QPainter painter(&pdf);
            for (int page = 1; page <= 6; ++page) {
                if (page > 1)
                    pdf.newPage();
                for (int line = 0; line < 40; ++line)
                    painter.drawText(QPointF(100, 100 + line * 150), QStringLiteral("Minutes, page %1, line %2").arg(page).arg(line));
            }
        }
        const int before = proxy->rowCount();
        QVERIFY(QMetaObject::invokeMethod(mine, "onUploadRequest", Q_ARG(QString, path), Q_ARG(QString, QString())));
        QTRY_COMPARE_WITH_TIMEOUT(proxy->rowCount(), before + 1, 5000);
        QVERIFY(!KivoTestStart::cloudDocument(mine, QStringLiteral("minutes")));
        const int planRow = rowOf(plan);
        QVERIFY(planRow > 0);

        // The pointer comes from the list's header onto the plan and rests there (moved over the
        // window, so that the widgets below it see it come and go).
        auto pointTo = [](QWidget *widget, QPoint at) {
            QWidget *top = widget->window();
            QTest::mouseMove(top->windowHandle(), widget->mapTo(top, at));
        };
        QWidget *port = table->viewport();
        const QPoint onPlan = table->visualRect(proxy->index(planRow, KivoCoursewareListModel::TitleColumn)).center();
        pointTo(table->horizontalHeader(), QPoint(20, 5));
        pointTo(port, onPlan);
        QTRY_VERIFY_WITH_TIMEOUT(port->underMouse(), 5000);
        DocumentModel minutes;
        QTRY_VERIFY_WITH_TIMEOUT(minutes = KivoTestStart::cloudDocument(mine, QStringLiteral("minutes")), 30000);
        QVERIFY(minutes->size() > plan->size());
        QCOMPARE(rowOf(plan), planRow);
        QCOMPARE(table->indexAt(onPlan).row(), planRow);

        // The press opens the plan: it comes to the front of the sharing area.
        QTest::mouseClick(port, Qt::LeftButton, Qt::NoModifier, onPlan);
        KivoCurrentSharingModuleWidgetAIO *widgets = controller->d_func()->widgetSet;
        KivoCoursewareWidget *current = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((current = widgets->currentCoursewareWidget()) && current->courseware()
                                     && current->courseware()->id() == m_document,
                                 20000);
        QTRY_VERIFY_WITH_TIMEOUT(inFront(widgets, current), 5000);

        // Once the pointer is out of the list (the documents window steps aside, or the pointer
        // moves on), the list is sorted by size again, files smallest first.
        if (page->isVisible())
            pointTo(table->horizontalHeader(), QPoint(20, 5));
        QTRY_VERIFY_WITH_TIMEOUT(rowOf(minutes) > rowOf(plan), 5000);
        for (int row = 1; row < proxy->rowCount(); ++row)
            QVERIFY(entryAt(row - 1)->size() <= entryAt(row)->size());
    }

    void anotherMembersScreenAppearsInTheSharingScene()
    {
        KivoSharingSceneController *controller = sharingScene();
        QVERIFY(controller);
        auto *scene = qobject_cast<KivoSharingScene *>(controller->scene());
        QVERIFY(scene);
        // A simulated member of the room shares its screen: a screen module as this program
        // creates one (it names neither visibility nor input).
        const QString sharer = QStringLiteral("sim-1");
        QSharedPointer<KivoUserModelQt> member;
        QTRY_VERIFY_WITH_TIMEOUT(member = sharingRoadRoom()->queryMember(sharer), 10000);
        const QJsonObject params{{QStringLiteral("creator_id"), sharer},
                                 {QStringLiteral("stream_id"), sharer + QStringLiteral("_aux")}};
        m_screenModule = KivoRoomEngineTesting::instance()->injectModuleAdded(
            {{kKivoSharingModuleType, kKivoSharingModuleTypeVideo},
             {kKivoSharingModuleSubType, 1u},
             {kKivoSharingModuleTitle, member->name()},
             {kKivoSharingModulePosition, QPoint(0, 0)},
             {kKivoSharingModuleSize, QSize(640, 360)},
             {kKivoSharingModuleReserved, 0u},
             {kKivoSharingModuleExtraInfo,
              QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("sharing_params"), params}})
                                    .toJson(QJsonDocument::Compact))}},
            sharer);
        QVERIFY(m_screenModule);
        KivoWindow *window = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(window = scene->findVideoWindow(sharer, KivoSharingScene::DesktopWindow), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(window->isVisible(), 5000);
        QCOMPARE(currentSceneName(), QStringLiteral("sharing"));
    }

    void endingEverySharingGoesBackToVideo()
    {
        KivoSharingSceneController *controller = sharingScene();
        QVERIFY(controller);
        auto *scene = qobject_cast<KivoSharingScene *>(controller->scene());
        QVERIFY(scene);
        const QString sharer = QStringLiteral("sim-1");

        // The end-sharing button asks first about the other member's screen; cancelled, it stays.
        QAbstractButton *end = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(end = KivoTestStart::sceneButton(scene, "btn_end_sharing"), 5000);
        end->click();
        QAbstractButton *cancel = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(cancel = sharingRoadButton(meetingView(), kText_cancel), 5000);
        QVERIFY(meetingShowsText(
            kText_make_sure_to_end_other_screen_sharing_p.arg(sharingRoadRoom()->queryMember(sharer)->name())));
        cancel->click();
        QTRY_VERIFY_WITH_TIMEOUT(!sharingRoadButton(meetingView(), kText_confirm), 5000);
        QVERIFY(scene->findVideoWindow(sharer, KivoSharingScene::DesktopWindow));

        // Confirmed: the screen sharing ends; the whiteboard is shared on.
        QTRY_VERIFY_WITH_TIMEOUT(end = KivoTestStart::sceneButton(scene, "btn_end_sharing"), 5000);
        end->click();
        QAbstractButton *confirm = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(confirm = sharingRoadButton(meetingView(), kText_confirm), 5000);
        confirm->click();
        QTRY_VERIFY_WITH_TIMEOUT(!scene->findVideoWindow(sharer, KivoSharingScene::DesktopWindow), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!sharingRoadModules()->queryModule(m_screenModule), 10000);
        QCOMPARE(currentSceneName(), QStringLiteral("sharing"));
        QVERIFY(sharingRoadRoom()->sharingState() != 0);

        // Then the documents in front and after them the whiteboard, each after being asked; the
        // next one comes to the front; nothing is shared and the video scene is back.
        KivoCurrentSharingModuleWidgetAIO *widgets = controller->d_func()->widgetSet;
        for (const bool document : {true, true, false}) {
            KivoCoursewareWidget *current = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((current = widgets->currentCoursewareWidget()) && current->courseware(), 10000);
            QCOMPARE(current->courseware()->hasDocument(), document);
            const QString ending = current->courseware()->id();
            QTRY_VERIFY_WITH_TIMEOUT(end = KivoTestStart::sceneButton(scene, "btn_end_sharing"), 5000);
            end->click();
            QTRY_VERIFY_WITH_TIMEOUT(confirm = sharingRoadButton(meetingView(), kText_confirm), 5000);
            QVERIFY(meetingShowsText(kText_make_sure_to_end_sharing_current_module));
            confirm->click();
            QTRY_VERIFY_WITH_TIMEOUT(!sharingRoadModules()->queryModule(ending.toULongLong()), 10000);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!sharingRoadModules()->hasSharingModule(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(sharingRoadRoom()->sharingState(), 0, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(currentSceneName(), QStringLiteral("purevideo"), 10000);
        KivoRoomWindowController *window = KivoTestStart::meetingWindow();
        QCOMPARE(window->roomWindow()->roomView()->scene(), window->currentScene()->scene());
        QVERIFY(!m_log.contains("[ERROR][Sharing]"));
    }

    void ownScreenShareStopsWithItsButtonAndWithEsc()
    {
        KivoRoomWindowController *window = KivoTestStart::meetingWindow();
        QVERIFY(window);
        KivoRoomManager *rooms = sharingRoadCore()->roomService()->roomEngine()->roomManager();
        // The muted member (sim-1) and the other one play before the share.
        KivoStreamManager *streams = sharingRoadCore()->roomService()->roomEngine()->streamManager();
        const QStringList members{QStringLiteral("sim-1"), QStringLiteral("sim-2")};
        QVERIFY(rooms->currentRoom()->queryMember(members.first())->isMuted());
        const auto playing = [&]() {
            for (const QString &id : members) {
                const QSharedPointer<KivoStreamModelQt> stream = streams->queryUserStream(id, true);
                if (!stream || stream->playState() == 0 || !stream->isVideoActive())
                    return false;
            }
            return true;
        };
        QTRY_VERIFY_WITH_TIMEOUT(playing(), 10000);

        for (const bool byButton : {true, false}) {
            // Sharing: the frame around the screen and the tool bar with its stop button.
            KivoDesktopToolBar *bar = nullptr;
            QVERIFY(bar = startOwnScreenShare());
            KivoScreenshotBorderView *frame = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT(frame = sharingRoadTopLevel<KivoScreenshotBorderView>(), 5000);
            auto *stop = bar->findChild<QAbstractButton *>(QStringLiteral("stopScreenShare"));
            QVERIFY(stop && stop->isVisible());
            const QPoint stopAt = stop->mapToGlobal(stop->rect().center());

            // The frame takes no input and covers nothing but its edge: a click at the stop
            // button's place goes to the tool bar, which stays above the windows below it.
            QVERIFY(frame->windowHandle() && frame->windowHandle()->flags().testFlag(Qt::WindowTransparentForInput));
            QVERIFY(frame->geometry().contains(stopAt));
            QVERIFY(!frame->mask().isEmpty());
            QVERIFY(!frame->mask().contains(frame->mapFromGlobal(stopAt)));
            QVERIFY(frame->mask().contains(QPoint(1, 1)));
            QVERIFY(!frame->mask().contains(frame->rect().center()));
            const QList<QWidget *> targets = sharingRoadClickTargets(stopAt);
            QVERIFY(targets.contains(bar));
            QVERIFY(!targets.contains(frame));
            // (The strip of videos, which the user may move, overlaps the tool bar on this small
            // test screen; it is no window below the frame.)
            for (QWidget *other : targets)
                QVERIFY(other == bar || other->findChild<KivoDesktopVideoWindow *>()
                        || !other->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

            if (byButton) {
                QTest::mouseClick(stop, Qt::LeftButton, Qt::NoModifier, stop->rect().center());
            } else {
                // Esc, the hot key that ends a screen share, in the tool bar that has the focus:
                // the bar never takes it from the shared application, the user gives it by
                // clicking into the bar.
                bar->activateWindow();
                QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), static_cast<QWidget *>(bar), 5000);
                QTest::keyClick(bar, Qt::Key_Escape);
            }
            // The stop asks first; confirmed, the share ends.
            confirmOwnScreenShareStop();
            if (QTest::currentTestFailed())
                return;

            // Every member's video plays again, the muted one's too.
            QTRY_VERIFY_WITH_TIMEOUT(playing(), 10000);
        }
    }
    void collapsedToolBarTakesTheFirstClickAtItsPlace_data()
    {
        QTest::addColumn<bool>("whereItShowsUp");
        // Where the meeting number shows once the tool part is down, nothing of the bar shows
        // while it is up: the first press there still reaches the number.
        QTest::newRow("where it shows down") << false;
        // Where the number shows while the tool part is up: the press goes to what shows there.
        QTest::newRow("where it shows up") << true;
    }

    void collapsedToolBarTakesTheFirstClickAtItsPlace()
    {
        QFETCH(bool, whereItShowsUp);
        // A desktop that shows see-through windows, as every compositing desktop does.
        KivoUtilsTesting::forceComposition(1);
        KivoDesktopToolBar *bar = nullptr;
        QVERIFY(bar = startOwnScreenShare());
        auto *number = bar->findChild<QAbstractButton *>(QStringLiteral("meetingId"));
        QWidget *panel = number ? number->parentWidget() : nullptr;
        QVERIFY(panel);
        const QPoint down(0, 6);
        QTRY_COMPARE_WITH_TIMEOUT(panel->pos(), down, 5000);
        const QPoint downAt = number->mapTo(bar, number->rect().center());

        // Without a visit the tool part slides up out of sight, and the number with it.
        QTRY_COMPARE_WITH_TIMEOUT(panel->pos(), QPoint(0, -bar->findChild<KivoToolBar *>()->height()), 15000);
        const QPoint upAt = number->mapTo(bar, number->rect().center());
        QVERIFY(upAt.y() < downAt.y());
        const QPoint at = whereItShowsUp ? upAt : downAt;
        QCOMPARE(bar->childAt(at) == number, whereItShowsUp);

        // The window takes the press at that place: no window below gets it.
        QVERIFY(sharingRoadClickTargets(bar->mapToGlobal(at)).contains(bar));
        QGuiApplication::clipboard()->clear();
        QTest::mouseClick(bar->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::clipboard()->text(), sharingRoadRoom()->number(), 5000);
        QCOMPARE(panel->pos() == down, !whereItShowsUp);
        if (!whereItShowsUp) {
            QCOMPARE(bar->childAt(at), number);
            QVERIFY(bar->mask().contains(at));
        }

        auto *stop = bar->findChild<QAbstractButton *>(QStringLiteral("stopScreenShare"));
        QVERIFY(stop);
        stop->click();
        confirmOwnScreenShareStop();
    }

    void noWindowShowedAStandInImage()
    {
        // every icon and picture the windows of this road asked the skin for is one of its own
        QCOMPARE(KivoSkin::fallbackNames(), QStringList());
    }
};

int main(int argc, char *argv[])
{
    TestKivoSharingRoad test;
    return KivoTestStart::execOnProgram(&test, QStringLiteral("{rilo-test-sharing-road}"), kSharingRoadPassword, argc,
                                        argv, QByteArray(), {},
                                        "room_simulated_members=" + QByteArray::number(kSharingRoadMembers) + "\n");
}

#include "tst_kivosharingroad.moc"
