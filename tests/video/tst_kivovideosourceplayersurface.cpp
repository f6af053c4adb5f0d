// The seat overlay: microphone level steps and the glyph's hold, the statistics strip opened by
// quick presses on the name, the name plate's role suffix, hover visibilities, bound actions,
// mask tips and the more menu; the member list model of the speaker menu.

#include "app/kivouitexts.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/testing/kivoroomenginetesting.h"
#include "platform/kivoutils/kivomenu.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/oscompat/kivotimescale.h"
#include "room/kivoroomcontrollermanager.h"
#include "room/kivoroomlayoutmanager.h"
#include "room/kivoroomwindowmanager.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "tests/support/kivomodelprobe.h"
#include "tests/support/kivotestroom.h"
#include "video/kivoroomvideoseatcontroller.h"
#include "video/kivosurfacemenumodel.h"
#include "video/kivovideosourceplayersurface.h"

#include <QAction>
#include <QFrame>
#include <QGraphicsProxyWidget>
#include <QGraphicsView>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The time the surfaces see, in milliseconds. It moves only when a test adds to it and is not set
// back between tests, so write times as steps from the present value and not as absolute numbers.
long long g_now = 1000;
// Installed as the monotonic clock for the whole run. Press gaps and hold times can thus be tested
// exactly and without waiting.
long long manualClock()
{
    return g_now;
}

// The overlay is a graphics scene whose widgets sit in proxies. The search goes through the
// proxies to the one that contains the name plate and takes the first label in it; null means
// there is no plate.
QLabel *nameLabel(KivoVideoSourcePlayerSurface &surface)
{
    for (QGraphicsItem *item : surface.items()) {
        if (auto *proxy = qgraphicsitem_cast<QGraphicsProxyWidget *>(item)) {
            if (auto *plate = proxy->widget()->findChild<QFrame *>(QStringLiteral("user_displayer")))
                return plate->findChild<QLabel *>();
        }
    }
    return nullptr;
}

// The end of the object name is compared, so a name with something in front of it is found as
// well. Null means that no proxied widget contains such a button.
KivoToolButton *micGlyph(KivoVideoSourcePlayerSurface &surface)
{
    for (QGraphicsItem *item : surface.items()) {
        if (auto *proxy = qgraphicsitem_cast<QGraphicsProxyWidget *>(item)) {
            for (auto *button : proxy->widget()->findChildren<KivoToolButton *>()) {
                if (button->objectName().endsWith(QLatin1String("mic_wave_button")))
                    return button;
            }
        }
    }
    return nullptr;
}

// Sends a press without a release, as it is the presses that are counted. The clock stands still
// here; the caller moves it to set the gap.
void pressName(KivoVideoSourcePlayerSurface &surface)
{
    QTest::mousePress(nameLabel(surface), Qt::LeftButton);
}

// Entering and leaving a view of the overlay (the view hands both to its scene).
void hover(KivoVideoSourcePlayerSurface &surface, bool enter)
{
    // The view lives only for this call, so what the tests check afterwards must be kept in the
    // surface itself. The event goes to the viewport, because that is the widget whose events the
    // view takes up.
    QGraphicsView view(&surface);
    QEvent event(enter ? QEvent::Enter : QEvent::Leave);
    QCoreApplication::sendEvent(view.viewport(), &event);
}

} // namespace

// The surfaces are built directly on the stack; a room is entered only where roles, members or
// room switches matter. The layout manager is a singleton and keeps its mode from one test to the
// next, so a test that depends on the layout sets it first, and those that choose an unusual one
// go back to the gallery.
class TestKivoVideoSourcePlayerSurface : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        kivoSetTimeScale(0.01);
        // The kText_ values used in the comparisons are filled here, so this has to run before the
        // first test.
        initUiTexts();
        // The clock is in place before the first surface is made, so no surface mixes real and
        // manual times.
        kivoSetMonotonicClock(&manualClock);
    }

    // A test that fails half-way still leaves its room.
    void cleanup()
    {
        // Many tests have left by then or never entered a room, so this call also has to work with
        // no room open.
        KivoTestRoom::leave();
    }

    // Takes the manual clock out again, so nothing asks for g_now once the tests are over.
    void cleanupTestCase()
    {
        kivoSetMonotonicClock(nullptr);
    }

    // The number of steps depends on style and level together: 100 gives 8 steps in style 0 but 14
    // in style 1. Silence still leaves 2 steps in style 0, and a level of 250 is accepted and
    // gives 14 in style 2.
    void levelSteps_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("steps");
        QTest::newRow("style 0, 100") << 0 << 100 << 8;
        QTest::newRow("style 0, 9") << 0 << 9 << 4;
        QTest::newRow("style 0, 0") << 0 << 0 << 2;
        QTest::newRow("style 1, 100") << 1 << 100 << 14;
        QTest::newRow("style 1, 30") << 1 << 30 << 10;
        QTest::newRow("style 2, 250") << 2 << 250 << 14;
    }

    // The steps can be read right after the level is set; neither a paint nor an event loop is
    // needed for them.
    void levelSteps()
    {
        QFETCH(int, style);
        QFETCH(int, level);
        QFETCH(int, steps);
        KivoVideoSourcePlayerSurface surface(style);
        surface.setSoundLevel(level, false);
        QCOMPARE(surface.levelSteps(), steps);
    }

    // Covers the time a loud level stays visible after it has gone, and the muted state that
    // overrules it.
    void glyphHoldsTheLastLevel()
    {
        KivoVideoSourcePlayerSurface surface(1);
        KivoToolButton *glyph = micGlyph(surface);
        QVERIFY(glyph);
        QCOMPARE(glyph->objectName(), QStringLiteral("mic_wave_button"));
        surface.setSoundLevel(80, true);
        // grab() paints the glyph at once. The mark is read after a paint each time, because below
        // it changes with nothing but the clock and a new paint in between.
        glyph->grab();
        QVERIFY(glyph->property("highlight").toBool());
        // Counted from the loud level: after 100 ms the mark is still there though the level is
        // now 0, after 550 ms it is gone. The hold lies between the two.
        g_now += 100;
        surface.setSoundLevel(0, false);
        glyph->grab();
        QVERIFY(glyph->property("highlight").toBool()); // held
        g_now += 450;
        glyph->grab();
        QVERIFY(!glyph->property("highlight").toBool());

        // A muted (checked) glyph is never filled.
        QAction mute;
        // The mute action has to be checkable, otherwise setChecked() below would do nothing and
        // the glyph would not become checked.
        mute.setCheckable(true);
        surface.setMuteAction(&mute);
        // The level is at its loudest when the mute is switched on, so the missing mark can only
        // come from the checked state.
        surface.setSoundLevel(100, true);
        mute.setChecked(true);
        QVERIFY(glyph->isChecked());
        glyph->grab();
        QVERIFY(!glyph->property("highlight").toBool());
    }

    // The strip opens on the third counted press. A press after too long a gap is the start of a
    // new row and counts zero, so it takes four presses in quick order.
    void quickPressesOpenTheStatistics()
    {
        KivoVideoSourcePlayerSurface surface(0);
        // The width of the scene matters at the end, where the strip has to span all of it.
        surface.setSceneRect(0, 0, 400, 300);
        surface.setCloseAction(nullptr);
        // Two presses 500 ms apart are too few. The clock is moved after each press, so it stands
        // 500 ms past the second one when the loop ends.
        for (int i = 0; i < 2; ++i) {
            pressName(surface);
            g_now += 500;
        }
        QVERIFY(!surface.isStatisticsVisible());
        g_now += 200; // a 700 ms gap: the press that follows counts zero
        // The gap is 700 ms, so counting starts over: this press is 0, the next two are 1 and 2,
        // and the last one makes 3 and opens the strip. Had the old count been kept, the strip
        // would already be open at the check in between.
        pressName(surface);
        g_now += 500;
        pressName(surface);
        g_now += 500;
        pressName(surface);
        QVERIFY(!surface.isStatisticsVisible());
        g_now += 500;
        pressName(surface);
        QVERIFY(surface.isStatisticsVisible());

        // The strip follows the quality level while it is shown.
        surface.setNetworkQuality(2, QStringLiteral("(640 * 360) | 15.00 f/s"));
        // The strip is found by its object name, and the test stops if there is none, before its
        // properties are read.
        QFrame *strip = nullptr;
        for (QGraphicsItem *item : surface.items()) {
            if (auto *proxy = qgraphicsitem_cast<QGraphicsProxyWidget *>(item))
                if (proxy->widget()->objectName() == QLatin1String("stat_view"))
                    strip = qobject_cast<QFrame *>(proxy->widget());
        }
        QVERIFY(strip);
        // The level is kept as a property of the widget and compared as text; the details go to
        // the tool tip of the label.
        QCOMPARE(strip->property("quality").toString(), QStringLiteral("2"));
        QCOMPARE(strip->findChild<QLabel *>()->toolTip(), QStringLiteral("(640 * 360) | 15.00 f/s"));
        // As wide as the scene rectangle set above, with a fixed height of 24.
        QCOMPARE(strip->geometry().size(), QSize(400, 24));
    }

    // The last three arguments of setUserInfo() are the flags for self, host and administrator, as
    // the suffixes expected here show. The role of assistant has no flag.
    void namePlateSuffix()
    {
        QVERIFY(KivoTestRoom::enter(QStringLiteral("me"), QStringLiteral("Me"), KivoUserRoleHost));
        // Only u2 is added to the room. The other ids stand for members the room does not know,
        // whose suffix can come from the flags alone.
        KivoRoomEngineTesting::instance()->addMember(QStringLiteral("u2"), QStringLiteral("Bob"),
                                                      KivoUserRoleAssistant);
        // The role suffix always stays whole; the name gives way when the plate is too narrow.
        KivoVideoSourcePlayerSurface own(0);
        // With two flags set both words appear in one pair of brackets, the own mark first.
        own.setUserInfo(QStringLiteral("me"), QStringLiteral("Me"), true, true, false);
        // Only the end is compared, since the name in front may be cut in this small style.
        QVERIFY(own.userDisplayText().endsWith(
            QStringLiteral("(%1, %2)").arg(kText_I, kText_conference_detail_host_description_p)));
        KivoVideoSourcePlayerSurface assistant(0);
        // No flag is set, yet the suffix names the assistant: the surface finds this role by
        // looking the member up in the room.
        assistant.setUserInfo(QStringLiteral("u2"), QStringLiteral("Bob"), false, false, false);
        QVERIFY(assistant.userDisplayText().endsWith(QStringLiteral("(%1)").arg(kText_assist_host)));
        KivoVideoSourcePlayerSurface admin(1);
        admin.setUserInfo(QStringLiteral("u3"), QStringLiteral("Carol"), false, false, true);
        QVERIFY(admin.userDisplayText().endsWith(QStringLiteral("(%1)").arg(kText_admin)));
        KivoVideoSourcePlayerSurface plain(1);
        plain.setUserInfo(QStringLiteral("u5"), QStringLiteral("Dave"), false, false, false);
        // With no flag and no member of that id in the room there is no suffix, not even empty
        // brackets.
        QCOMPARE(plain.userDisplayText(), QStringLiteral("Dave"));
        KivoVideoSourcePlayerSurface self(1);
        self.setUserInfo(QStringLiteral("u6"), QStringLiteral("Eve"), true, false, false);
        QCOMPARE(self.userDisplayText(), QStringLiteral("Eve(%1)").arg(kText_I));
        KivoVideoSourcePlayerSurface longName(1);
        // Sixty wide letters cannot fit. Without a suffix the text ends with the ellipsis itself.
        longName.setUserInfo(QStringLiteral("u4"), QString(60, QLatin1Char('W')), false, false, false);
        QVERIFY(longName.userDisplayText().endsWith(QChar(0x2026)));
        // The whole text fits its label, and the microphone glyph keeps a gap after it.
        for (KivoVideoSourcePlayerSurface *surface : {&own, &self, &plain}) {
            QLabel *label = nameLabel(*surface);
            KivoToolButton *glyph = micGlyph(*surface);
            // The label sits in the plate and the plate in the container that the scene proxies,
            // hence the two steps up.
            QWidget *container = label->parentWidget()->parentWidget();
            // Nothing has been shown yet, so the layout is brought up to date first; the
            // geometries read below could otherwise be from before the text was set.
            container->adjustSize();
            // Both widgets must have the same parent, or their geometries could not be compared
            // with each other.
            QCOMPARE(glyph->parentWidget(), label->parentWidget());
            QVERIFY2(label->sizeHint().width() <= label->width(), qPrintable(label->text()));
            // right() is the last pixel inside the label, so this asks for at least 4 free pixels:
            // a label ending at 50 needs a glyph starting at 55 or later.
            QVERIFY2(label->geometry().right() + 4 < glyph->geometry().left(), qPrintable(label->text()));
            QVERIFY(glyph->geometry().right() < container->width());
        }
        KivoTestRoom::leave();
    }

    // A seat narrower than the name plate at its longest (the small seats beside shared content)
    // keeps the whole plate inside itself, its margin on both sides: the name gives way further.
    void namePlateStaysInsideASmallSeat()
    {
        QVERIFY(KivoTestRoom::enter(QStringLiteral("me"), QStringLiteral("Me"), KivoUserRoleHost));
        // Two widths are tight for the long name, and 300 leaves far more room. The same limits
        // must hold for each of them.
        for (const int seatWidth : {137, 120, 300}) {
            KivoVideoSourcePlayerSurface surface(0);
            // A view of the same size as the seat is attached, so scene and view agree on how much
            // room there is.
            QGraphicsView view(&surface);
            view.setFixedSize(seatWidth, 77);
            surface.setSceneRect(0, 0, seatWidth, 77);
            surface.setUserInfo(QStringLiteral("me"), QStringLiteral("Demo User Longname"), true, false, false);
            surface.setFrameShown(true);
            surface.setVideoRect(QRectF(0, 0, seatWidth, 77));
            // The plate is placed by hand after the rectangles, the name and the frame are set,
            // because its position and width depend on them.
            surface.placeUserDisplayer();
            QLabel *label = nameLabel(surface);
            QVERIFY(label);
            QWidget *container = label->parentWidget()->parentWidget();
            // Gives null if the container is not the widget embedded in the scene. The position is
            // taken from the proxy, since that is what is moved inside the seat.
            QGraphicsProxyWidget *plate = container->graphicsProxyWidget();
            QVERIFY(plate);
            // Built before the checks so that each failure names the seat width, the plate and the
            // text; the loop has no data rows to tell the widths apart.
            const QString what = QStringLiteral("seat %1: plate at %2, %3 wide, \"%4\"")
                                     .arg(seatWidth)
                                     .arg(plate->pos().x())
                                     .arg(container->width())
                                     .arg(label->text());
            // the style's margin of 4 from the seat's edges
            QVERIFY2(plate->pos().x() >= 4, qPrintable(what));
            // In a seat of 137 the plate has to end at 133 or before. With the 4 kept on the left
            // it can be at most 129 wide, and in a seat of 120 only 112.
            QVERIFY2(plate->pos().x() + container->width() <= seatWidth - 4, qPrintable(what));
            // However far the name is cut, the own mark has to stay complete.
            QVERIFY2(label->text().endsWith(QStringLiteral("(%1)").arg(kText_I)), qPrintable(what));
        }
        KivoTestRoom::leave();
    }

    void hoverInSmallSeats()
    {
        QVERIFY(KivoTestRoom::enter(QStringLiteral("me"), QStringLiteral("Me"), KivoUserRoleAttendee));
        KivoRoomEngineTesting::instance()->addMember(QStringLiteral("u2"), QStringLiteral("Bob"),
                                                      KivoUserRoleAttendee);
        // The layout is set explicitly, as an earlier test may have left another one in the
        // singleton.
        KivoRoomLayoutManager::instance()->setLayoutMode(RoomService::LayoutModeGallery);
        KivoVideoSourcePlayerSurface other(0);
        other.setUserInfo(QStringLiteral("u2"), QStringLiteral("Bob"), false, false, false);
        // The event does reach the surface; it is the role that makes it ignore the hover over
        // somebody else's seat.
        hover(other, true);
        QVERIFY(!other.isHovered()); // an attendee gets nothing over another member
        KivoVideoSourcePlayerSurface own(0);
        own.setUserInfo(QStringLiteral("me"), QStringLiteral("Me"), true, false, false);
        hover(own, true);
        QVERIFY(own.isHovered());
        // A level update comes in while the mouse is over the seat, as it would during speech, and
        // must leave the two buttons shown.
        own.setSoundLevel(0, false);
        // isHidden() asks about the button itself. isVisible() would also depend on its parents
        // being shown.
        QVERIFY(!own.cameraButton()->isHidden());
        QVERIFY(!own.micButton()->isHidden());
        QVERIFY(own.moreButton()->isHidden());
        hover(own, false);
        QVERIFY(!own.isHovered());
        own.setSoundLevel(0, false);
        // Large seats ignore hovering.
        KivoVideoSourcePlayerSurface large(1);
        // The same user and role as before, so only the style makes the difference.
        large.setUserInfo(QStringLiteral("me"), QStringLiteral("Me"), true, false, false);
        hover(large, true);
        QVERIFY(!large.isHovered());
        KivoTestRoom::leave();
    }

    // The same clicks are made in two roles: an attendee is told that the host does not allow it,
    // an assistant gets no tip.
    void maskClicksTellAttendeesOnly()
    {
        QVERIFY(KivoTestRoom::enter(QStringLiteral("me"), QStringLiteral("Me"), KivoUserRoleAttendee));
        KivoRoomWindowManager *windows = KivoCoreService::instance()->roomService()->roomWindowManager();
        QSignalSpy tips(windows, &KivoRoomWindowManager::showTipAllWindowRequest);
        KivoVideoSourcePlayerSurface surface(1);
        // The signals are sent by hand, so no mask has to be active on the buttons for this test.
        emit surface.micButton()->maskClicked();
        emit surface.cameraButton()->maskClicked();
        // Both tips are there at once and in the order of the clicks, microphone before camera,
        // each with its own text.
        QCOMPARE(tips.count(), 2);
        QCOMPARE(tips.at(0).first().toString(), kText_all_attendee_not_allow_mic_on_by_host);
        QCOMPARE(tips.at(1).first().toString(), kText_all_attendee_not_allow_camera_on_by_host);
        KivoTestRoom::leave();

        QVERIFY(KivoTestRoom::enter(QStringLiteral("me"), QStringLiteral("Me"), KivoUserRoleAssistant));
        // The window manager is fetched again after the second entry and gets a new spy, so the
        // two tips from the first room cannot be counted here.
        QSignalSpy managerTips(KivoCoreService::instance()->roomService()->roomWindowManager(),
                               &KivoRoomWindowManager::showTipAllWindowRequest);
        KivoVideoSourcePlayerSurface managed(1);
        emit managed.micButton()->maskClicked();
        QCOMPARE(managerTips.count(), 0);
        KivoTestRoom::leave();
    }

    void ownSeatButtonsAreMaskedByTheRoom()
    {
        // Set before entering: the attendee comes into a room that already forbids the microphone,
        // and is muted himself.
        KivoRoomEngineTesting::instance()->setRoomSwitch(QStringLiteral("allow_control_microphone"), false);
        KivoRoomEngineTesting::instance()->setSelfState({{QStringLiteral("muted"), true}});
        QVERIFY(KivoTestRoom::enter(QStringLiteral("me"), QStringLiteral("Me"), KivoUserRoleAttendee));
        KivoRoomLayoutManager::instance()->setLayoutMode(RoomService::LayoutModeGallery);
        KivoVideoSourcePlayerSurface own(1);
        own.setUserInfo(QStringLiteral("me"), QStringLiteral("Me"), true, false, false);
        // The mask is up as soon as the seat knows it is the own one; no later signal from the
        // room is needed.
        QVERIFY(own.micButton()->isMaskEnabled());
        // The permission changes while the surface exists, so this checks that the surface follows
        // the room and does not only read the switch at the start.
        KivoRoomEngineTesting::instance()->injectAllowControlMicrophone(true);
        QTRY_VERIFY(!own.micButton()->isMaskEnabled());
        KivoTestRoom::leave();
    }

    // One surface takes four actions in turn. Each part reads the button's hidden state after
    // changing the action, so the link must work through the action's own signals.
    void boundActions()
    {
        KivoVideoSourcePlayerSurface surface(1);
        // Permissions: the mark follows the checked state; the same action twice does nothing.
        QAction permissions;
        permissions.setCheckable(true);
        permissions.setChecked(true);
        surface.setPermissionsAction(&permissions);
        QCOMPARE(surface.permissionsAction(), &permissions);
        KivoToolButton *mark = nullptr;
        for (QGraphicsItem *item : surface.items()) {
            if (auto *proxy = qgraphicsitem_cast<QGraphicsProxyWidget *>(item))
                if (proxy->widget()->objectName() == QLatin1String("banner_view"))
                    mark = proxy->widget()->findChild<KivoToolButton *>();
        }
        // The mark is shown but disabled: it tells the state and is not meant to be pressed.
        QVERIFY(mark && !mark->isHidden() && !mark->isEnabled());
        // The mark is hidden behind the surface's back. Setting the same action again must return
        // early; binding it anew would show the mark again, as the action is checked.
        mark->hide();
        surface.setPermissionsAction(&permissions);
        QVERIFY(mark->isHidden());
        // Setting it to checked directly would change nothing, as it is checked already. Going
        // through unchecked gives a real change, and with it the mark comes back.
        permissions.setChecked(false);
        permissions.setChecked(true);
        QVERIFY(!mark->isHidden());

        // Camera: shown by "add_to_menu" in large seats, hidden for a forbidden own device.
        {
            QAction camera;
            camera.setProperty("add_to_menu", true);
            surface.setCameraAction(&camera);
            QVERIFY(!surface.cameraButton()->isHidden());
            QVERIFY(surface.cameraButton()->text().isEmpty());
            camera.setProperty("add_to_menu", false);
            // Changing a dynamic property does not make an action report a change, but a new text
            // does. The text itself is of no interest here.
            camera.setText(QStringLiteral("changed"));
            QVERIFY(surface.cameraButton()->isHidden());
            camera.setProperty("add_to_menu", true);
            // The menu mark alone would allow the button again; an own device that may not be used
            // overrules it.
            camera.setProperty("isSelf", true);
            camera.setProperty("allow_use", false);
            surface.setCameraAction(&camera);
            QVERIFY(surface.cameraButton()->isHidden());
        }
        // The action went out of scope at the end of the block, and the button must not keep a
        // pointer to it.
        QVERIFY(!surface.cameraButton()->defaultAction()); // destroyed: detached

        // Microphone: hidden in the embed layout on every change.
        QAction mute;
        mute.setCheckable(true);
        mute.setProperty("add_to_menu", true);
        surface.setMuteAction(&mute);
        QVERIFY(!surface.micButton()->isHidden());
        // The caller's wish is added to the rules of the action: false hides a button the action
        // would show, and true gives the decision back to the action.
        surface.setMicButtonVisibleIfAllowed(false);
        QVERIFY(surface.micButton()->isHidden());
        surface.setMicButtonVisibleIfAllowed(true);
        QVERIFY(!surface.micButton()->isHidden());
        KivoRoomLayoutManager::instance()->setLayoutMode(RoomService::LayoutModeEmbeddedVideo);
        // The layout is looked at again when the action changes, so the text is changed to bring
        // that about.
        mute.setText(QStringLiteral("changed"));
        QVERIFY(surface.micButton()->isHidden());
        // The layout manager outlives this test, so the usual mode is put back.
        KivoRoomLayoutManager::instance()->setLayoutMode(RoomService::LayoutModeGallery);

        // Close: follows the action; detached when null.
        QAction close;
        surface.setCloseAction(&close);
        surface.setSceneRect(0, 0, 300, 200);
        KivoToolButton *closeButton = nullptr;
        for (QGraphicsItem *item : surface.items()) {
            if (auto *proxy = qgraphicsitem_cast<QGraphicsProxyWidget *>(item))
                if (proxy->widget()->objectName() == QLatin1String("close_button"))
                    closeButton = qobject_cast<KivoToolButton *>(proxy->widget());
        }
        QVERIFY(closeButton && !closeButton->isHidden());
        // The button follows the action's own visible state here, not the "add_to_menu" property
        // used for camera and microphone.
        close.setVisible(false);
        QVERIFY(closeButton->isHidden());
        // Null is a valid argument: it takes the action off the button and hides it, so a seat
        // without a close action shows none.
        surface.setCloseAction(nullptr);
        QVERIFY(!closeButton->defaultAction() && closeButton->isHidden());
    }

    // The warning is shown on a bad network and put away by a click, which also asks for the
    // message.
    void networkWarning()
    {
        KivoVideoSourcePlayerSurface surface(0);
        QSignalSpy toast(&surface, &KivoVideoSourcePlayerSurface::networkQualityToastRequest);
        surface.setNetworkQualityGood(false);
        KivoToolButton *warning = nullptr;
        for (QGraphicsItem *item : surface.items()) {
            if (auto *proxy = qgraphicsitem_cast<QGraphicsProxyWidget *>(item))
                if (proxy->widget()->objectName() == QLatin1String("tip_network_quality"))
                    warning = proxy->widget()->findChild<KivoToolButton *>(QStringLiteral("btn_network_quality"));
        }
        // The parent is what gets shown and hidden, so its visibility is checked and not that of
        // the button.
        QVERIFY(warning && warning->parentWidget()->isVisible());
        warning->click();
        QCOMPARE(toast.count(), 1);
        QVERIFY(!warning->parentWidget()->isVisible());
    }

    // No menu is made when there is no seat controller or when no entry is left to show. Each
    // check removes one of these reasons, so the order of the steps matters.
    void moreMenu()
    {
        QVERIFY(KivoTestRoom::enter(QStringLiteral("me"), QStringLiteral("Me"), KivoUserRoleHost));
        KivoRoomEngineTesting::instance()->addMember(QStringLiteral("u2"), QStringLiteral("Bob"),
                                                      KivoUserRoleAttendee);
        KivoRoomControllerManager *controllers = KivoCoreService::instance()->roomService()->roomControllerManager();
        KivoVideoSourcePlayerSurface surface(1);
        surface.setUserInfo(QStringLiteral("u2"), QStringLiteral("Bob"), false, false, false);
        QAction permissions;
        permissions.setCheckable(true);
        surface.setPermissionsAction(&permissions);

        // Without a video seat controller there is no menu.
        KivoRoomLayoutManager::instance()->setLayoutMode(RoomService::LayoutModeSideBySide);
        // The layout is one that gives a menu further down, so here only the absent controller can
        // be the reason for having none.
        surface.onMoreMenuRequest(false);
        QVERIFY(!surface.moreMenu());

        // From here on the controller exists, and the menus still missing below are due to their
        // entries.
        QVERIFY(controllers->controller<KivoRoomVideoSeatController>(true));
        // With at most one video source, the gallery menu is empty and not shown.
        KivoRoomLayoutManager::instance()->setLayoutMode(RoomService::LayoutModeGallery);
        surface.onMoreMenuRequest(false);
        QVERIFY(!surface.moreMenu());

        KivoRoomLayoutManager::instance()->setLayoutMode(RoomService::LayoutModeSideBySide);
        surface.onMoreMenuRequest(false);
        // The menu deletes itself after it is closed. The guarded pointer turns null then, where a
        // plain one would be left dangling.
        QPointer<KivoMenu> menu = surface.moreMenu();
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), 1);
        // The permission action is not checked, so the one entry offers to give the permission.
        QCOMPARE(menu->actions().first()->text(), kText_surface_menu_give_permission_p);
        QSignalSpy triggered(&permissions, &QAction::triggered);
        // The entry passes the click on to the bound action exactly once; the surface does not
        // change any permission by itself here.
        menu->actions().first()->trigger();
        QCOMPARE(triggered.count(), 1);
        menu->close();
        // The deletion happens later through the event loop, so it is polled for.
        QTRY_VERIFY(menu.isNull());

        // A host's seat offers no permissions entry.
        KivoVideoSourcePlayerSurface hostSeat(1);
        // The layout is still side by side, which gave u2 a menu with the same action. The host
        // flag leaves no entry, and with that no menu.
        hostSeat.setUserInfo(QStringLiteral("me"), QStringLiteral("Me"), true, true, false);
        hostSeat.setPermissionsAction(&permissions);
        hostSeat.onMoreMenuRequest(false);
        QVERIFY(!hostSeat.moreMenu());
        KivoRoomLayoutManager::instance()->setLayoutMode(RoomService::LayoutModeGallery);
        KivoTestRoom::leave();
    }

    void menuModel()
    {
        KivoSurfaceMenuModel model;
        // The probe is attached before the first change, so it is there while the model is filled
        // and emptied.
        KivoModelProbe tester(&model);
        model.setMenuItems({{QStringLiteral("u1"), QStringLiteral("Alice")}, {QStringLiteral("u2"), QStringLiteral("Bob")}});
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.index(1, 0).data().toString(), QStringLiteral("Bob"));
        QCOMPARE(model.index(1, 0).data(Qt::EditRole).toString(), QStringLiteral("Bob"));
        // 257 is Qt::UserRole + 1 and gives the id; the display and edit roles both give the name.
        QCOMPARE(model.index(1, 0).data(257).toString(), QStringLiteral("u2"));
        // The root index has no row, so the model must answer with an invalid value instead of
        // reading its list.
        QVERIFY(!model.data(QModelIndex(), 257).isValid());
        // An empty list has to clear the rows set before, not be ignored.
        model.setMenuItems({});
        QCOMPARE(model.rowCount(), 0);
    }
};

// Creates the application object that the widgets need before any surface is made, then runs the
// private slots; the moc output for this class follows below.
QTEST_MAIN(TestKivoVideoSourcePlayerSurface)
#include "tst_kivovideosourceplayersurface.moc"
