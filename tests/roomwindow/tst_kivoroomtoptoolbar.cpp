// The top tool bar and the meeting-information pop-up: the leave button by role, when the layout
// button and the sharing tool page are offered, the layout mode round trip with the layout
// manager, full screen, the information pop-up and the placing of the bar's parts.
#include "app/kivouitexts.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/testing/kivoroomenginetesting.h"
#include "platform/kivoutils/kivoindicatorwrapper.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/oscompat/kivotimescale.h"
#include "room/kivoroomlayoutmanager.h"
#include "roomwindow/kivoconferenceinfoview.h"
#include "roomwindow/kivoroomlayoutautosyncpage.h"
#include "roomwindow/kivoroomlayoutmodeitem.h"
#include "roomwindow/kivoroomlayoutselectbutton.h"
#include "roomwindow/kivoroomlayoutselectpage.h"
#include "roomwindow/kivoroommodepage.h"
#include "roomwindow/kivoroomsharingtoolpage.h"
#include "roomwindow/kivoroomtoptoolbar.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "sharing/kivosharingtoolcontroller.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivopaintedtexts.h"
#include "tests/support/kivotestroom.h"
#include "tests/support/kivotextfit.h"
#include "video/kivovideosourcefactory.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Null while there is no room service. Callers use the result directly, so they have to enter a
// room first.
KivoVideoSourceFactory *factory()
{
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    return room ? room->videoSourceFactory() : nullptr;
}

// Enters the room as "me" with the camera on and turns the video sources on.
bool enterWithSources(int role)
{
    // Set before entering, so the user is already in the room with the camera on when the sources
    // are first collected. That gives the one source the tests count for "me".
    KivoRoomEngineTesting::instance()->setSelfState({ { QStringLiteral("video"), true } });
    if (!KivoTestRoom::enter(QStringLiteral("me"), QStringLiteral("Me"), role))
        return false;
    // The spy is created before the call because the signal may arrive during it. In that case
    // wait() would sit out its 5 seconds for a second signal, so the count is looked at first.
    QSignalSpy done(factory(), &KivoVideoSourceFactory::initializeFinished);
    factory()->initializePostEnter();
    if (done.isEmpty() && !done.wait(5000))
        return false;
    factory()->enable(true);
    return true;
}

} // namespace

// Qt Test runs the slots in the order they are declared, and some of them change state that
// belongs to the whole application, such as the layout manager's single instance and the installed
// language. A new test has to set up the mode it needs and belongs before the language test at the
// end.
class TestKivoRoomTopToolbar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        kivoSetTimeScale(0.05);
        KivoRoomEngine::registerMetaType();
        // The data functions copy the kText_ strings into their rows, so the strings have to be
        // filled in before the first data function runs. initTestCase() is early enough.
        initUiTexts();
    }

    // Runs after every data row, so a row can enter the room afresh with another role. It also
    // runs after tests that never entered one.
    void cleanup()
    {
        KivoTestRoom::leave();
    }

    // Role 0 marks the row that enters no room. The button then has no text, while each role in a
    // room gives the same one.
    void leaveButtonByRole_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("text");
        QTest::newRow("outside a room") << 0 << QString();
        QTest::newRow("attendee") << int(KivoUserRoleAttendee) << kText_exit_conference_alert_title;
        // The button only leaves (its confirmation offers no end), so it reads "leave" for hosts too.
        QTest::newRow("host") << int(KivoUserRoleHost) << kText_exit_conference_alert_title;
        QTest::newRow("assistant") << int(KivoUserRoleAssistant) << kText_exit_conference_alert_title;
    }

    void leaveButtonByRole()
    {
        QFETCH(int, role);
        QFETCH(QString, text);
        if (role)
            QVERIFY(KivoTestRoom::enter(QStringLiteral("me"), QStringLiteral("Me"), role));
        QWidget window;
        KivoRoomTopToolbar bar(&window);
        QCOMPARE(bar.objectName(), QStringLiteral("top_toolbar"));
        QCOMPARE(bar.leaveButton()->text(), text);
        QCOMPARE(bar.leaveButton()->objectName(), QStringLiteral("quit_room_btn"));
        QSignalSpy leave(&bar, &KivoRoomTopToolbar::leaveRoomRequest);
        window.show();
        QTest::mouseClick(bar.leaveButton(), Qt::LeftButton);
        // Holds for the row without a room as well: the bar emits the request whatever the role,
        // and the decision lies with the receiver.
        QCOMPARE(leave.count(), 1);
    }

    void whatIsOffered_data()
    {
        QTest::addColumn<bool>("multiScreen");
        QTest::addColumn<QString>("scene");
        QTest::addColumn<int>("otherMembers");
        QTest::addColumn<bool>("roomSharing");
        QTest::addColumn<bool>("page");
        QTest::addColumn<bool>("button");
        // In the rows without multi-screen the page follows the scene alone: "sharing" offers it
        // whether or not the room is sharing. The button needs a choice of pictures, either two
        // sources or one source plus a sharing room.
        QTest::newRow("one source, nothing shared") << false << "purevideo" << 0 << false << false << false;
        QTest::newRow("two sources") << false << "purevideo" << 1 << false << false << true;
        QTest::newRow("one source, room sharing") << false << "sharing" << 0 << true << true << true;
        QTest::newRow("sharing scene, two sources") << false << "sharing" << 1 << false << true << true;
        // In the multi-screen rows the page needs the sharing scene and a sharing room together.
        // The button appears only outside the sharing scene with two sources; a sharing room no
        // longer stands in for the second source, as the row with one source shows.
        QTest::newRow("multi-screen, sharing scene, room sharing") << true << "sharing" << 1 << true << true << false;
        QTest::newRow("multi-screen, sharing scene, not sharing") << true << "sharing" << 1 << false << false << false;
        QTest::newRow("multi-screen, room sharing, one source") << true << "purevideo" << 0 << true << false << false;
        QTest::newRow("multi-screen, two sources") << true << "purevideo" << 1 << false << false << true;
    }

    void whatIsOffered()
    {
        QFETCH(bool, multiScreen);
        QFETCH(QString, scene);
        QFETCH(int, otherMembers);
        QFETCH(bool, roomSharing);
        QFETCH(bool, page);
        QFETCH(bool, button);
        QVERIFY(enterWithSources(KivoUserRoleHost));
        QWidget window;
        window.resize(800, 600);
        KivoRoomTopToolbar bar(&window);
        bar.resize(800, 32);
        window.show();
        bar.setIsMultiScreen(multiScreen);
        bar.setSceneName(scene);
        if (roomSharing)
            KivoRoomEngineTesting::instance()->injectSharingState(true);
        // Each added member has the camera on and so brings one source. Together with the user's
        // own that makes 1 + otherMembers.
        for (int i = 0; i < otherMembers; ++i)
            KivoRoomEngineTesting::instance()->addMember(QStringLiteral("u%1").arg(i), QStringLiteral("Hanna"),
                                                         KivoUserRoleAttendee, { { QStringLiteral("video"), true } });
        // The next refresh of the video sources re-evaluates.
        QTRY_COMPARE_WITH_TIMEOUT(factory()->videoSources().size(), 1 + otherMembers, 10000);
        factory()->refreshRequest(factory()->videoSources(), {}, {});
        // isHidden() reads the widget's own flag, so the result does not depend on whether the
        // window around it is on the screen.
        QCOMPARE(!bar.sharingToolPage()->isHidden(), page);
        QCOMPARE(!bar.layoutSelectButton()->isHidden(), button);
        // The width of the selection page follows the scene only. It is right even in rows where
        // the button that opens it is not offered.
        QCOMPARE(bar.layoutSelectPage()->width(), scene == QLatin1String("sharing") ? 248 : 172);
    }

    void layoutModeRoundTrip()
    {
        KivoLogCapture log;
        QWidget window;
        KivoRoomTopToolbar bar(&window);
        KivoRoomLayoutManager *manager = KivoRoomLayoutManager::instance();
        KivoRoomLayoutSelectButton *button = bar.layoutSelectButton();
        KivoRoomLayoutSelectPage *page = bar.layoutSelectPage();
        QVERIFY(page);
        // Without a parent the page is a window of its own, so it can open below the bar without
        // being clipped to it.
        QVERIFY(!page->parent());
        QVERIFY(page->isHidden());

        // The manager's signals are emitted by hand, which tests the bar's reaction apart from the
        // manager's own rules for choosing a mode.
        emit manager->layoutModeChanged(RoomService::LayoutModeEmbeddedVideo);
        QCOMPARE(button->text(), kText_sync_layout_mode_embed);
        QCOMPARE(button->iconName(), QStringLiteral("synclayout_toolbar_embedvideo"));
        emit manager->layoutModeChanged(RoomService::LayoutModeSpeaker);
        QCOMPARE(button->iconName(), QStringLiteral("synclayout_toolbar_speech_sidebyside"));
        // Neither of these modes has a title or an icon, so the button must drop those of the
        // speaker mode shown just before.
        for (RoomService::LayoutMode none : { RoomService::LayoutModeNone, RoomService::LayoutModeOwnScreenSharing }) {
            emit manager->layoutModeChanged(none);
            QCOMPARE(button->text(), QString());
            QCOMPARE(button->iconName(), QString());
        }

        // The room synchronises: the page follows the flag.
        emit manager->remoteSyncingStateChanged(true, QStringLiteral("u2"));
        QVERIFY(page->autoSyncPage()->isChecked());
        emit manager->remoteSyncingStateChanged(false, QStringLiteral("u2"));
        QVERIFY(!page->autoSyncPage()->isChecked());

        // The user's choice goes to the button and to the manager.
        emit page->layoutModeChanged(RoomService::LayoutModeGallery);
        QCOMPARE(button->text(), kText_sync_layout_mode_gallery);
        // The button and the manager are both checked because the choice starts on the page:
        // showing it on the button alone would leave the room in the old layout.
        QCOMPARE(manager->layoutMode(), RoomService::LayoutModeGallery);
    }

    // A bar made after the layout manager chose its mode (a window made later, or made after
    // the mode was emitted) shows that mode at once, on the button and on the page.
    void newBarShowsTheModeInForce()
    {
        KivoRoomLayoutManager *manager = KivoRoomLayoutManager::instance();
        manager->setLayoutMode(RoomService::LayoutModeSpeaker);
        QWidget window;
        KivoRoomTopToolbar bar(&window);
        QCOMPARE(bar.layoutSelectButton()->text(), kText_sync_layout_mode_speech);
        QCOMPARE(bar.layoutSelectButton()->iconName(), QStringLiteral("synclayout_toolbar_speech_sidebyside"));
        // Collects every checked item from both rows of the page. Comparing the whole list with
        // the single entry "2", the number of the speaker mode, also catches a second item left
        // checked.
        QStringList checked;
        for (int row : { 0, 1 }) {
            for (KivoRoomLayoutModeItem *item : bar.layoutSelectPage()->modePage(row)->items()) {
                if (item->isChecked())
                    checked << QString::number(int(item->mode()));
            }
        }
        QCOMPARE(checked, QStringList { QStringLiteral("2") });

        // Before any mode the button keeps its first look.
        manager->uninit();
        KivoRoomTopToolbar fresh(&window);
        QCOMPARE(fresh.layoutSelectButton()->text(), QString());
        QCOMPARE(fresh.layoutSelectButton()->iconName(), QStringLiteral("day_schedule_arrow_down"));
    }

    // The layout's icon on the bar is drawn whole in its small button, for every layout.
    void layoutIconsWhole()
    {
        QWidget window;
        KivoRoomTopToolbar bar(&window);
        auto *icon = bar.layoutSelectButton()->findChild<KivoToolButton *>(QStringLiteral("layout_select_button_left"));
        QVERIFY(icon);
        // LayoutModeNone and LayoutModeOwnScreenSharing are left out because they clear the icon,
        // which would fail the name check below.
        for (RoomService::LayoutMode mode :
             { RoomService::LayoutModeGallery, RoomService::LayoutModeSpeaker, RoomService::LayoutModeSideBySide,
               RoomService::LayoutModeEmbeddedVideo, RoomService::LayoutModeDataOnly }) {
            emit KivoRoomLayoutManager::instance()->layoutModeChanged(mode);
            QVERIFY(!icon->iconName().isEmpty());
            QVERIFY2(icon->rect().contains(icon->iconRect()),
                     qPrintable(QStringLiteral("%1: the icon at %2,%3 %4x%5 in a %6x%7 button")
                                    .arg(icon->iconName())
                                    .arg(icon->iconRect().x())
                                    .arg(icon->iconRect().y())
                                    .arg(icon->iconRect().width())
                                    .arg(icon->iconRect().height())
                                    .arg(icon->width())
                                    .arg(icon->height())));
        }
    }

    void selectionPopupTogglesUnderTheBar()
    {
        QWidget window;
        window.resize(800, 600);
        KivoRoomTopToolbar bar(&window);
        bar.resize(800, 32);
        window.show();
        // The pop-up is placed in global coordinates, so the window must have reached its place on
        // the screen before positions are compared.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        bar.setSceneName(QStringLiteral("sharing"));
        KivoRoomLayoutSelectPage *page = bar.layoutSelectPage();
        emit bar.layoutSelectButton()->clicked();
        QVERIFY(page->isVisible());
        // QRect::bottomLeft() lies on the last row of pixels: a bar 32 high gives y = 31. The
        // pop-up therefore starts 16 to the right of the bar's left edge and 31 below its top.
        QCOMPARE(page->pos(), bar.mapToGlobal(bar.rect().bottomLeft()) + QPoint(16, 0));
        QCOMPARE(page->width(), 248);
        // State 2 goes with the open pop-up and 0 with the closed one. The button may reach them a
        // little later than the pop-up itself, so both checks are retried.
        QTRY_COMPARE(bar.layoutSelectButton()->buttonState(), 2);
        emit bar.layoutSelectButton()->clicked();
        QVERIFY(!page->isVisible());
        QTRY_COMPARE(bar.layoutSelectButton()->buttonState(), 0);
    }

    void fullScreenAction()
    {
        QWidget window;
        KivoRoomTopToolbar bar(&window);
        QSignalSpy changed(&bar, &KivoRoomTopToolbar::fullActionChanged);
        QAction action;
        action.setCheckable(true);
        // Neither null nor a second attach of the same action counts as a change: three calls, one
        // signal.
        bar.attachFullScreenAction(nullptr);
        bar.attachFullScreenAction(&action);
        bar.attachFullScreenAction(&action);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(bar.fullScreenButton()->defaultAction(), &action);
        // The action is checkable, so each trigger flips it. The icon names what the next click
        // will do: "leave" while full screen is on, "enter" while it is off.
        action.trigger();
        QCOMPARE(bar.property("full_screen").toBool(), true);
        QCOMPARE(bar.fullScreenButton()->iconName(), QStringLiteral("synclayout_toolbar_leave_fullscreen"));
        action.trigger();
        QCOMPARE(bar.property("full_screen").toBool(), false);
        QCOMPARE(bar.fullScreenButton()->iconName(), QStringLiteral("synclayout_toolbar_enter_fullscreen"));
    }

    void partsArePlaced()
    {
        QWidget window;
        window.resize(900, 600);
        KivoRoomTopToolbar bar(&window);
        window.show();
        bar.setSceneName(QStringLiteral("sharing"));
        bar.resize(800, 32);
        // The parts are centred in the height of 32: a button 20 high starts at (32 - 20) / 2 = 6.
        // The layout button follows at 12 + 20 + 16 = 48.
        QCOMPARE(bar.infoButton()->geometry(), QRect(12, 6, 20, 20));
        QCOMPARE(bar.layoutSelectButton()->pos(), QPoint(48, 6));
        QCOMPARE(bar.fullScreenButton()->pos(), QPoint(768, 6));
        // Counted from the right: the full-screen button starts at 768, and the separator lies 12
        // before it and is 1 wide, so it starts at 768 - 13 = 755. The leave button ends 8 before
        // that and starts at 683.
        QCOMPARE(bar.separator()->geometry(), QRect(755, 10, 1, 12));
        QCOMPARE(bar.leaveButton()->geometry(), QRect(755 - 64 - 8, 5, 64, 22));
        KivoRoomSharingToolPage *page = bar.sharingToolPage();
        QCOMPARE(page->pos(), QPoint(400 - page->width() / 2, 0));
        // A page that changes its size is centred again.
        page->setFixedWidth(301);
        QCOMPARE(page->x(), 400 - 301 / 2);
    }

    void attachingTheToolController()
    {
        QWidget window;
        KivoRoomTopToolbar bar(&window);
        KivoSharingToolController tools(nullptr);
        bar.attachToolController(&tools);
        QCOMPARE(bar.sharingToolPage()->toolController(), &tools);
        bar.onSelfPermissionsChanged(UserModel(), 8);
        QCOMPARE(bar.sharingToolPage()->permissions(), 8u);

        KivoLogCapture log;
        // The bar must notice that its page has been deleted. Attaching a controller then only
        // logs the error, and a change of permissions has to pass without touching the page.
        delete bar.sharingToolPage();
        bar.attachToolController(&tools);
        bar.onSelfPermissionsChanged(UserModel(), 0);
        QVERIFY(log.contains("[ERROR][Top Toolbar][KivoRoomTopToolbar::attachToolController] tool container is nullptr"));
    }

    void informationPopup()
    {
        QWidget window;
        window.resize(800, 600);
        KivoRoomTopToolbar bar(&window);
        bar.resize(800, 32);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy requests(&bar, &KivoRoomTopToolbar::requesetConferenceInfo);
        // While the pop-up is closed, a click only asks for the information. The bar has no
        // content of its own and waits for someone to call showConferenceInfoView() with it.
        QTest::mouseClick(bar.infoButton(), Qt::LeftButton);
        QCOMPARE(requests.count(), 1);

        const QVariantMap content = { { QStringLiteral("conference_id"), QStringLiteral("123456789") },
                                      { QStringLiteral("conference_subject"), QStringLiteral("<b>Weekly</b>") },
                                      { QStringLiteral("host_name"), QStringLiteral("Hanna") },
                                      { QStringLiteral("invite_url"), QStringLiteral("https://rilo.example/j/1") } };
        bar.showConferenceInfoView(content);
        KivoConferenceInfoView *view = bar.conferenceInfoView();
        QVERIFY(view->isVisible());
        QCOMPARE(view->conferenceIdLabel()->text(), QStringLiteral("123-456-789"));
        // The tags in the subject have to appear as typed. A label left to detect the format would
        // take them for rich text and show a bold word instead.
        QCOMPARE(view->subjectLabel()->text(), QStringLiteral("<b>Weekly</b>"));
        QCOMPARE(view->subjectLabel()->textFormat(), Qt::PlainText);
        // topRight() is the button's last column, so with the geometry that partsArePlaced()
        // checks it is (31, 6). The pop-up starts 5 left of and 5 above that, at (26, 1) in the
        // bar, and so overlaps the button's corner.
        const QPoint corner = bar.mapToGlobal(bar.infoButton()->geometry().topRight());
        QCOMPARE(view->pos(), corner - QPoint(5, 5));

        // Open: the button closes it without asking again.
        QTest::mouseClick(bar.infoButton(), Qt::LeftButton);
        QCOMPARE(requests.count(), 1);
        QVERIFY(!view->isVisible());
    }

    void popupStaysOnTheScreen()
    {
        // The area may not start at 0, for instance beside a docked panel, so the expected
        // positions are worked out from its edges.
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        KivoRoomTopToolbar bar(nullptr);
        bar.resize(area.width(), 32);
        bar.move(area.topLeft());
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        // The information button sits at the right edge of the screen.
        bar.infoButton()->move(area.width() - 30, 6);
        bar.showConferenceInfoView({ { QStringLiteral("conference_id"), QStringLiteral("1") } });
        KivoConferenceInfoView *view = bar.conferenceInfoView();
        // The pop-up is pushed left until it fits. On an area 1920 wide starting at 0, right() is
        // 1919, and a hint of 388 gives x = 1531.
        QCOMPARE(view->x(), area.right() - view->sizeHint().width());
        // Near the left edge it never starts left of the area.
        view->hide();
        // With a button 20 wide its last column is at -25 + 19 = -6, and 5 further left is -11.
        // That lies outside the area, so the position is raised to the left edge.
        bar.infoButton()->move(-25, 6);
        bar.showConferenceInfoView({ { QStringLiteral("conference_id"), QStringLiteral("1") } });
        QCOMPARE(view->x(), area.left());
    }

    void meetingNumbers_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("shown");
        // The first two groups have three characters and the last takes the rest, so ten
        // characters end in a group of four. Eight characters or none stay as they are.
        QTest::newRow("nine") << "ABCDEFGHI" << "ABC-DEF-GHI";
        QTest::newRow("ten") << "ABCDEFGHIJ" << "ABC-DEF-GHIJ";
        QTest::newRow("eight") << "ABCDEFGH" << "ABCDEFGH";
        QTest::newRow("empty") << "" << "";
    }

    void meetingNumbers()
    {
        QFETCH(QString, number);
        QFETCH(QString, shown);
        KivoConferenceInfoView view;
        view.setContent({ { QStringLiteral("conference_id"), number } });
        QCOMPARE(view.conferenceIdLabel()->text(), shown);
    }

    void infoViewContentAndCopy()
    {
        KivoConferenceInfoView view;
        QCOMPARE(view.width(), 388);
        QCOMPARE(view.objectName(), QStringLiteral("conference_info_view"));
        // Two hundred wide letters cannot fit in the 300 pixels allowed for the name in any usual
        // font, so the ellipsis has to appear.
        view.setContent({ { QStringLiteral("host_name"), QString(200, QLatin1Char('H')) },
                          { QStringLiteral("invite_url"), QStringLiteral("https://rilo.example/j/1") } });
        QVERIFY(QFontMetrics(view.hostLabel()->font()).horizontalAdvance(view.hostLabel()->text()) <= 300);
        QVERIFY(view.hostLabel()->text().contains(QChar(0x2026)));
        // the whole name stays readable in the tool tip, and goes with a name that fits
        QCOMPARE(view.hostLabel()->toolTip(), QString(200, QLatin1Char('H')));
        // The tool tip has to be emptied here, or the 200 letters of the previous host would stay
        // behind a short name.
        view.setContent({ { QStringLiteral("host_name"), QStringLiteral("Host") } });
        QCOMPARE(view.hostLabel()->text(), QStringLiteral("Host"));
        QVERIFY(view.hostLabel()->toolTip().isEmpty());
        // Puts a known link in place again, so the check after the empty map compares against a
        // value set just before it.
        view.setContent({ { QStringLiteral("invite_url"), QStringLiteral("https://rilo.example/j/1") } });
        // An empty map changes nothing.
        view.setContent(QVariantMap());
        QCOMPARE(view.linkLabel()->text(), QStringLiteral("https://rilo.example/j/1"));

        view.show();
        QTest::mouseClick(view.copyButton(), Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("https://rilo.example/j/1"));
        // The click must also give the user a visible sign on the pop-up, since copying changes
        // nothing else there.
        QVERIFY(KivoIndicatorWrapper::hasIndicator(&view));
    }

    // The pop-up's background is dark: every text of it is light.
    void infoViewTextsAreLight()
    {
        KivoConferenceInfoView view;
        view.setContent({ { QStringLiteral("conference_id"), QStringLiteral("123456789") },
                          { QStringLiteral("conference_subject"), QStringLiteral("Review") },
                          { QStringLiteral("host_name"), QStringLiteral("Host") },
                          { QStringLiteral("invite_url"), QStringLiteral("https://rilo.example/j/1") } });
        view.show();
        const QList<QLabel *> labels = view.findChildren<QLabel *>();
        // Guards the loop below, which would pass without checking anything if the labels were not
        // found.
        QVERIFY(labels.size() >= 7);
        for (QLabel *label : labels) {
            // Colours from a style sheet reach the palette only when the widget is polished, so
            // this is forced before the colour is read.
            label->ensurePolished();
            // Lightness runs from 0 to 255, so 160 admits light greys as well as white and rejects
            // the dark default text.
            QVERIFY2(label->palette().color(QPalette::WindowText).lightness() >= 160, qPrintable(label->text()));
        }
        view.copyButton()->ensurePolished();
        QCOMPARE(view.copyButton()->palette().color(QPalette::ButtonText), QColor(Qt::white));
    }

    // Every layout title of every language, in the program's fonts, leaves the layout button's
    // arrow whole and apart from the title's letters, with the sharing tool page in the middle of
    // a bar narrower than any meeting window. (Last: it installs the language and the skin's
    // fonts for the whole application.)
    void layoutArrowStaysClearOfTheTitle_data()
    {
        QTest::addColumn<QString>("language");
        // One row for each language the helper lists, so a newly added language is tested without
        // a change here.
        for (const QString &language : KivoTextFit::languages())
            QTest::newRow(qPrintable(language)) << language;
    }

    void layoutArrowStaysClearOfTheTitle()
    {
        QFETCH(QString, language);
        KivoTextFit::installLanguage(language);
        QWidget window;
        window.resize(640, 400);
        KivoRoomTopToolbar bar(&window);
        bar.resize(640, 32);
        // The sharing scene brings the tool page into the middle of the bar, which leaves the
        // least room for the button on the left.
        bar.setSceneName(QStringLiteral("sharing"));
        KivoRoomLayoutSelectButton *button = bar.layoutSelectButton();
        // Offered in a meeting with more than one picture.
        button->show();
        auto *arrow = button->findChild<KivoToolButton *>(QStringLiteral("layout_select_button_right"));
        auto *title = button->findChild<QLabel *>(QStringLiteral("top_toolbar_layout_select_button_title"));
        QVERIFY(arrow && title);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        for (const QString &text : { kText_sync_layout_mode_gallery, kText_sync_layout_mode_speech,
                                     kText_sync_layout_mode_side_by_side, kText_sync_layout_mode_embed,
                                     kText_sync_layout_mode_data_only }) {
            // As the bar shows a mode the layout manager reports.
            button->setText(text);
            // A new title changes the width of the button and may move its neighbours, so the
            // geometry is read only after the layout has come to rest.
            KivoTextFit::settle(&window);
            // The arrow, the button and the tool page have different parents, so their rectangles
            // are all mapped to the window before they are compared.
            const QRect arrowRect(arrow->mapTo(&window, QPoint()), arrow->size());
            const QRect buttonRect(button->mapTo(&window, QPoint()), button->size());
            // The layout must not squeeze the arrow to make room for a long title, so its size is
            // checked for each text.
            QCOMPARE(arrow->size(), QSize(12, 12));
            QVERIFY2(buttonRect.contains(arrowRect) && arrow->rect().contains(arrow->iconRect()), qPrintable(text));
            // A tool page that is not visible cannot cover the arrow. If it is visible, the two
            // rectangles may not share a pixel.
            QVERIFY2(!bar.sharingToolPage()->isVisible()
                         || !QRect(bar.sharingToolPage()->mapTo(&window, QPoint()), bar.sharingToolPage()->size())
                                 .intersects(arrowRect),
                     qPrintable(text));
            // Holds the bounds of the letters as painted. The label's own rectangle would not do,
            // because it can be wider than its text or cut the text off.
            QRect ink;
            for (const KivoPaintedTexts::Item &item : KivoPaintedTexts::of(&window)) {
                if (item.widget == title)
                    ink = item.ink;
            }
            // An empty rectangle means that no painted text of the title was found, and the
            // distances below would then say nothing.
            QVERIFY2(!ink.isEmpty(), qPrintable(text));
            // Whole, and a few pixels short of the arrow, as the shorter titles are.
            QVERIFY2(title->text() == text && ink.left() >= buttonRect.left() && arrowRect.left() - ink.right() - 1 >= 4,
                     qPrintable(QStringLiteral("%1: letters %2..%3, arrow from %4")
                                    .arg(text)
                                    .arg(ink.left())
                                    .arg(ink.right())
                                    .arg(arrowRect.left())));
        }
    }
};

QTEST_MAIN(TestKivoRoomTopToolbar)
#include "tst_kivoroomtoptoolbar.moc"
