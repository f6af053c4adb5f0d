/*
 * Checks the media player window and the shared video window on hand-made video sources, with no
 * room or engine behind them. Plain QActions take the part of playback: position, duration and
 * volume travel in their data, play in their checked state. The tests change an action and read
 * the widgets, or work the widgets and read the action. enableOperate() decides between operator
 * and viewer and is called before any action is bound. Mouse and menu events are sent straight to
 * the window, and menus still open are closed after each test.
 */
#include "app/kivouitexts.h"
#include "platform/kivoutils/kivoaudiowaveview.h"
#include "platform/kivoutils/kivomenu.h"
#include "platform/kivoutils/kivotitlebar.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "platform/kivoutils/kivowindowwatermark.h"
#include "screenshare/kivosharingmediawindow.h"
#include "screenshare/kivosharingvideowindow.h"
#include "tests/support/kivoscopedtimescale.h"
#include "video/kivovideosourceplayer.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QSlider>
#include <QtTest>

namespace {

// The resolution is set before any window gets the source, because the windows derive their
// minimum size from it on construction. An invalid QSize() is used together with audioOnly.
QSharedPointer<KivoVideoSourceModel> mediaSource(const QSize &resolution, bool audioOnly = false)
{
    auto source = QSharedPointer<KivoVideoSourceModel>::create(nullptr, true);
    source->setResolution(resolution);
    source->setAudioOnly(audioOnly);
    return source;
}

// setCheckable() comes first, since a checked state only counts on a checkable action.
QAction *checkableAction(QObject *parent, bool checked)
{
    auto *action = new QAction(parent);
    action->setCheckable(true);
    action->setChecked(checked);
    return action;
}

// The value lives in the action's data. setData() emits changed(), the signal by which a bound
// window can learn of a new position, duration or volume.
QAction *dataAction(QObject *parent, const QVariant &data)
{
    auto *action = new QAction(parent);
    action->setData(data);
    return action;
}

// The footer's controls and the window's overlays, found by their names.
struct MediaWindowParts
{
    // Looks the widgets up once; the window keeps owning them, so the pointers are good only while
    // it lives. The names must match those set by the window, and footer_view and banner_view must
    // exist, as they are searched in turn.
    explicit MediaWindowParts(KivoSharingMediaWindow *window)
    {
        footer = window->findChild<QFrame *>(QStringLiteral("footer_view"));
        progress = footer->findChild<QSlider *>();
        // Both time labels carry the same name and are told apart by their order, position first
        // and duration second. value() gives null instead of failing when one is missing.
        const QList<QLabel *> times = footer->findChildren<QLabel *>(QStringLiteral("time_label"));
        position = times.value(0);
        duration = times.value(1);
        // Only direct children are searched, which leaves out the sliders in the footer and in the
        // volume pop-up. What remains is the thin line at the window's lower edge.
        for (QSlider *slider : window->findChildren<QSlider *>(QString(), Qt::FindDirectChildrenOnly))
            line = slider;
        volume = window->findChild<QFrame *>(QStringLiteral("banner_view"))->findChild<QSlider *>();
        volumeButton = window->findChild<KivoToolButton *>(QStringLiteral("volume_button"));
        playButton = window->findChild<KivoToolButton *>(QStringLiteral("play_button"));
        centerPlay = window->findChild<KivoToolButton *>(QStringLiteral("center_play_btn"));
        fastForward = window->findChild<KivoToolButton *>(QStringLiteral("fast_forward_buttons"));
        rewind = window->findChild<KivoToolButton *>(QStringLiteral("rewind_button"));
        pauseBox = window->findChild<QFrame *>(QStringLiteral("pause_container"));
        // Again direct children only, so that a label of the same name deeper in the window is not
        // taken for the waiting text.
        for (QLabel *label : window->findChildren<QLabel *>(QStringLiteral("title_label"), Qt::FindDirectChildrenOnly))
            waiting = label;
    }

    QFrame *footer = nullptr;
    // Counts in seconds, while the position and duration actions hold milliseconds.
    QSlider *progress = nullptr;
    QLabel *position = nullptr;
    QLabel *duration = nullptr;
    QSlider *line = nullptr;
    QSlider *volume = nullptr;
    KivoToolButton *volumeButton = nullptr;
    KivoToolButton *playButton = nullptr;
    // Large play button for the operator, visible while playback is not running; a viewer does not
    // get it.
    KivoToolButton *centerPlay = nullptr;
    KivoToolButton *fastForward = nullptr;
    KivoToolButton *rewind = nullptr;
    // Seen by a viewer when playback stops after it has run once.
    QFrame *pauseBox = nullptr;
    // Seen by a viewer before playback has started for the first time.
    QLabel *waiting = nullptr;
};

// Menus are top-level widgets, so they are looked for in the application and not below the window.
// Hidden ones are left out because a closed menu can exist for a while until it is deleted.
QList<KivoMenu *> openMediaMenus()
{
    QList<KivoMenu *> menus;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *menu = qobject_cast<KivoMenu *>(widget); menu && menu->isVisible())
            menus << menu;
    }
    return menus;
}

void closeMediaMenus()
{
    // Loops over a list made beforehand, so closing a menu does not disturb the iteration.
    for (KivoMenu *menu : openMediaMenus())
        menu->close();
}

// A separator becomes a dash, so one comparison covers the entries, their order and their
// grouping.
QStringList mediaMenuTexts(KivoMenu *menu)
{
    QStringList texts;
    for (QAction *action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// The event goes to the window itself even when a child widget lies under the point. The window
// therefore has to judge by the position whether the double click counts.
void doubleClickMedia(QWidget *window, const QPoint &pos)
{
    QMouseEvent event(QEvent::MouseButtonDblClick, pos, window->mapToGlobal(pos), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(window, &event);
}

// No button is held, so this is plain hovering and not a drag. The local and the global position
// are kept in agreement.
void moveOverMedia(QWidget *window, const QPoint &pos)
{
    QMouseEvent event(QEvent::MouseMove, pos, window->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window, &event);
}

void requestMediaMenu(QWidget *window)
{
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(50, 50), window->mapToGlobal(QPoint(50, 50)));
    QApplication::sendEvent(window, &event);
}

} // namespace

class TestKivoSharingMediaWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Loads the texts before any test compares a label or a menu entry with them.
        initUiTexts();
        KivoVideoSourceModel::registerMetaTypes();
    }
    void init() { KivoUtilsTesting::reset(); }
    void cleanup() { closeMediaMenus(); }

    // The media window scales the longer side to 400: 1920x1080 gives 400 by 400 * 1080 / 1920 =
    // 225, and portrait is the same turned round. The video window fixes the width at 320 instead:
    // landscape gives a height of 180, and portrait 320 * 1920 / 1080 = 568.9, cut to 568.
    void minimumSizes_data()
    {
        QTest::addColumn<QSize>("resolution");
        QTest::addColumn<QSize>("media");
        QTest::addColumn<QSize>("video");
        QTest::newRow("landscape") << QSize(1920, 1080) << QSize(400, 225) << QSize(320, 180);
        QTest::newRow("portrait") << QSize(1080, 1920) << QSize(225, 400) << QSize(320, 568);
        QTest::newRow("square") << QSize(500, 500) << QSize(400, 400) << QSize(320, 320);
    }
    void minimumSizes()
    {
        QFETCH(QSize, resolution);
        QFETCH(QSize, media);
        QFETCH(QSize, video);
        KivoSharingMediaWindow mediaWindow(mediaSource(resolution), nullptr, false);
        QCOMPARE(mediaWindow.minimumSize(), media);
        QCOMPARE(mediaWindow.property("type").toString(), QStringLiteral("media_player"));
        QCOMPARE(mediaWindow.objectName(), QStringLiteral("video_subwindow"));
        KivoSharingVideoWindow videoWindow(mediaSource(resolution), nullptr, false, 0);
        QCOMPARE(videoWindow.minimumSize(), video);
    }

    // The hours wrap at midnight: 90061 seconds are 86400 + 3661, and the remaining 3661 read as
    // 01:01:01. 125 seconds are 2 * 60 + 5.
    void timeTexts_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0 << QStringLiteral("00:00:00");
        QTest::newRow("minutes") << 125 << QStringLiteral("00:02:05");
        QTest::newRow("last of day") << 86399 << QStringLiteral("23:59:59");
        QTest::newRow("next day") << 90061 << QStringLiteral("01:01:01");
    }
    void timeTexts()
    {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        QCOMPARE(KivoSharingMediaWindow::timeString(seconds), text);
    }

    // The source's close action works by clicking the title bar's close button, so the window is
    // created with a title bar. When the source is replaced, the old one must be disconnected, and
    // a null source is ignored, leaving the previous one bound.
    void videoWindowFollowsItsSource()
    {
        auto first = mediaSource(QSize(640, 360));
        auto second = mediaSource(QSize(640, 360));
        KivoSharingVideoWindow window(first, nullptr, true, KivoUtils::WindowTitleBar);
        QCOMPARE(window.videoSource(), first);
        QSignalSpy clicks(window.titleBar()->closeButton(), &QAbstractButton::clicked);
        first->closeAction()->trigger();
        QCOMPARE(clicks.count(), 1);

        window.setVideoSource(second);
        QCOMPARE(window.videoSource(), second);
        // The replaced source must no longer reach the window, so the count stays at 1.
        first->closeAction()->trigger();
        QCOMPARE(clicks.count(), 1);
        second->closeAction()->trigger();
        QCOMPARE(clicks.count(), 2);
        window.setVideoSource({});
        QCOMPARE(window.videoSource(), second);
    }

    // Actions speak milliseconds, sliders and labels seconds. The test goes both ways, from the
    // action to the widgets and from the slider back to the action, and then through the jumps, a
    // repeated binding and the loss of the action.
    void positionDurationAndSeeking()
    {
        KivoSharingMediaWindow window(mediaSource(QSize(1280, 720)), nullptr, false);
        window.resize(640, 360);
        window.enableOperate(true);
        MediaWindowParts parts(&window);
        // The actions are declared after the window and so are destroyed before it. The window has
        // to cope with losing a bound action at the end of the test as well.
        QScopedPointer<QAction> position(dataAction(nullptr, 0));
        QScopedPointer<QAction> duration(dataAction(nullptr, 600000u));
        window.setProgressAction(position.data());
        window.setProgressMaxAction(duration.data());
        // 600000 ms / 1000 = 600 seconds, shown as 00:10:00. The footer slider and the thin line
        // share the range.
        QCOMPARE(parts.progress->maximum(), 600);
        QCOMPARE(parts.line->maximum(), 600);
        QCOMPARE(parts.duration->text(), QStringLiteral("00:10:00"));

        position->setData(125000);
        // 125000 ms become 125 on both sliders and 00:02:05 in the label.
        QCOMPARE(parts.progress->value(), 125);
        QCOMPARE(parts.line->value(), 125);
        QCOMPARE(parts.position->text(), QStringLiteral("00:02:05"));
        // Moving the slider from the action must not write a different value back into the action.
        QCOMPARE(position->data().toInt(), 125000);

        // the end of the file puts the slider back to the start
        position->setData(600000);
        QCOMPARE(parts.progress->value(), 0);
        QCOMPARE(parts.position->text(), QStringLiteral("00:00:00"));

        // dragging writes the position without it coming back to the slider
        QSignalSpy moved(parts.progress, &QSlider::valueChanged);
        parts.progress->setValue(42);
        // Here the slider leads: 42 seconds are written as 42000 ms, and the single valueChanged
        // shows that the action's change did not move the slider a second time.
        QCOMPARE(position->data().toInt(), 42000);
        QCOMPARE(parts.position->text(), QStringLiteral("00:00:42"));
        QCOMPARE(moved.count(), 1);
        QCOMPARE(parts.line->value(), 42);

        // 15-second jumps, clamped to the file
        parts.fastForward->click();
        // 42 + 15 = 57 seconds.
        QCOMPARE(position->data().toInt(), 57000);
        parts.progress->setValue(10);
        parts.rewind->click();
        // 10 - 15 would be -5, so the position stops at 0.
        QCOMPARE(position->data().toInt(), 0);
        window.setProgressOffset(10000);
        // The offset is in seconds too. 10000 lies far beyond the 600 seconds of the file, so the
        // position stops at its end, 600000 ms.
        QCOMPARE(position->data().toInt(), 600000);

        // binding the same action again leaves the shown position alone; a new duration applies
        parts.progress->setValue(30);
        window.setProgressAction(position.data());
        QCOMPARE(parts.progress->value(), 30);
        // The duration action is already bound, so changing its data is enough: 3600000 ms give a
        // maximum of 3600 and 01:00:00.
        duration->setData(3600000u);
        QCOMPARE(parts.progress->maximum(), 3600);
        QCOMPARE(parts.duration->text(), QStringLiteral("01:00:00"));

        // a destroyed position action is forgotten
        position.reset();
        // The slider can still be moved, but the label is fed by way of the action, so it keeps
        // the 00:00:30 from before the action went.
        parts.progress->setValue(50);
        QCOMPARE(parts.position->text(), QStringLiteral("00:00:30"));
    }

    // A viewer has three states: the waiting text before the first start, nothing over the picture
    // while playing, and the pause box after playback has stopped again. None of them offers a
    // control, and the thin line replaces the footer.
    void viewerSeesStatusOnly()
    {
        KivoSharingMediaWindow window(mediaSource(QSize(1280, 720)), nullptr, false);
        window.resize(640, 360);
        window.enableOperate(false);
        MediaWindowParts parts(&window);
        QScopedPointer<QAction> play(checkableAction(nullptr, false));
        window.setPlayAction(play.data());
        QVERIFY(parts.footer->isHidden());
        QVERIFY(!parts.line->isHidden());
        QVERIFY(!parts.progress->isEnabled());
        // The property holds a string, not a bool, so it is compared with the text true.
        QCOMPARE(parts.progress->property("simplified").toString(), QStringLiteral("true"));
        QVERIFY(!parts.waiting->isHidden());
        QCOMPARE(parts.waiting->text(), kText_media_await_playing);
        QVERIFY(parts.pauseBox->isHidden());
        QVERIFY(parts.centerPlay->isHidden());

        play->setChecked(true);
        QVERIFY(parts.waiting->isHidden());
        QVERIFY(parts.pauseBox->isHidden());
        // The action is unchecked as it was at the start, yet the pause box appears instead of the
        // waiting text, because playback has run in between.
        play->setChecked(false);
        QVERIFY(!parts.pauseBox->isHidden());
        QVERIFY(parts.waiting->isHidden());
        QVERIFY(parts.centerPlay->isHidden());
        QVERIFY(parts.footer->isHidden());

        // no menu, no toggling by double click, no footer on moves
        requestMediaMenu(&window);
        QVERIFY(openMediaMenus().isEmpty());
        doubleClickMedia(&window, QPoint(320, 180));
        QVERIFY(!play->isChecked());
        moveOverMedia(&window, QPoint(100, 100));
        QVERIFY(parts.footer->isHidden());
    }

    // For an operator the play action can be toggled by the centre button, or by a double click in
    // the middle of the picture. Icon, tooltip and centre button follow the action's checked state
    // and not the click itself.
    void operatorPlaysByButtonsAndDoubleClick()
    {
        KivoSharingMediaWindow window(mediaSource(QSize(1280, 720)), nullptr, false);
        window.resize(640, 360);
        window.enableOperate(true);
        MediaWindowParts parts(&window);
        QVERIFY(!parts.footer->isHidden());
        QVERIFY(parts.line->isHidden());
        QCOMPARE(parts.progress->property("simplified").toString(), QStringLiteral("false"));
        QScopedPointer<QAction> play(checkableAction(nullptr, false));
        window.setPlayAction(play.data());
        QVERIFY(!parts.centerPlay->isHidden());
        QCOMPARE(parts.playButton->toolTip(), kText_media_play);

        parts.centerPlay->click();
        QVERIFY(play->isChecked());
        QVERIFY(parts.centerPlay->isHidden());
        QCOMPARE(parts.playButton->iconName(), QStringLiteral("media_pause"));
        QCOMPARE(parts.playButton->toolTip(), kText_pause);
        // another change of the action keeps the centre button away while playing
        play->setEnabled(true);
        // A new text makes the action emit changed() although its checked state is the same. The
        // window has to read the state again and must not take each change for a stop.
        play->setText(QStringLiteral("again"));
        QVERIFY(parts.centerPlay->isHidden());

        // In a window 360 high, the double clicks at y = 20 and y = 345 are too near the top and
        // bottom edges to count; 345 lies within the footer's strip. Only the one at y = 180
        // toggles playback.
        doubleClickMedia(&window, QPoint(320, 20));
        QVERIFY(play->isChecked());
        doubleClickMedia(&window, QPoint(320, 345));
        QVERIFY(play->isChecked());
        doubleClickMedia(&window, QPoint(320, 180));
        QVERIFY(!play->isChecked());
        QVERIFY(!parts.centerPlay->isHidden());
        QCOMPARE(parts.playButton->iconName(), QStringLiteral("media_play"));

        // a destroyed play action unbinds both buttons
        play.reset();
        QVERIFY(!parts.playButton->defaultAction());
        QVERIFY(!parts.centerPlay->defaultAction());
        doubleClickMedia(&window, QPoint(320, 180));
        requestMediaMenu(&window);
        QVERIFY(openMediaMenus().isEmpty());
    }

    // Muting sets the volume action to 0 and remembers the level, and the same request restores
    // it. Offsets are added to the current level and stop at 100.
    void muteAndVolume()
    {
        KivoSharingMediaWindow window(mediaSource(QSize(1280, 720)), nullptr, false);
        window.enableOperate(true);
        MediaWindowParts parts(&window);
        QScopedPointer<QAction> volume(dataAction(nullptr, 60));
        window.setVolumeAction(volume.data());
        QCOMPARE(parts.volume->value(), 60);

        // The slot is called by its name, so renaming it in the window breaks this only at run
        // time.
        QMetaObject::invokeMethod(&window, "onMenuMuteRequested");
        QCOMPARE(volume->data().toInt(), 0);
        QCOMPARE(parts.volumeButton->iconName(), QStringLiteral("media_mute"));
        QMetaObject::invokeMethod(&window, "onMenuMuteRequested");
        QCOMPARE(volume->data().toInt(), 60);
        QCOMPARE(parts.volumeButton->iconName(), QStringLiteral("media_sound"));

        window.setVolumeOffset(70);
        // 60 + 70 would be 130 and is cut to 100; the next offset starts from there, 100 - 30 =
        // 70.
        QCOMPARE(volume->data().toInt(), 100);
        window.setVolumeOffset(-30);
        QCOMPARE(volume->data().toInt(), 70);
        // muting remembers the last volume set while audible
        QMetaObject::invokeMethod(&window, "onMenuMuteRequested");
        QMetaObject::invokeMethod(&window, "onMenuMuteRequested");
        QCOMPARE(volume->data().toInt(), 70);

        // the pop-up opens above the volume button and closes on the next click
        window.resize(640, 360);
        // The window has to be really shown here, since isVisible() on the pop-up is true only
        // when its parents are visible too.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QFrame *popup = window.findChild<QFrame *>(QStringLiteral("banner_view"));
        parts.volumeButton->click();
        QVERIFY(popup->isVisible());
        // The button's own coordinates are relative to its parent, so they are converted to the
        // window's, in which the pop-up is placed.
        const QPoint button = parts.volumeButton->mapTo(&window, QPoint(0, 0));
        // The pop-up's lower edge touches the button's upper edge, and the pop-up is centred on
        // the button: half the button's width to the right, half its own width back.
        QCOMPARE(popup->y() + popup->height(), button.y());
        QCOMPARE(popup->x(), button.x() + parts.volumeButton->width() / 2 - popup->width() / 2);
        parts.volumeButton->click();
        QVERIFY(!popup->isVisible());
    }

    // The menu is built anew for each request from the current state of the actions. The first one
    // is opened while playing and audible; its entries then pause and mute, so the second one
    // offers play and unmute in the same places.
    void operatorMenu()
    {
        KivoSharingMediaWindow window(mediaSource(QSize(1280, 720)), nullptr, false);
        window.enableOperate(true);
        QScopedPointer<QAction> play(checkableAction(nullptr, true));
        QScopedPointer<QAction> volume(dataAction(nullptr, 40));
        window.setPlayAction(play.data());
        window.setVolumeAction(volume.data());
        requestMediaMenu(&window);
        QList<KivoMenu *> menus = openMediaMenus();
        QCOMPARE(menus.size(), 1);
        QCOMPARE(menus.first()->width(), 140);
        QCOMPARE(mediaMenuTexts(menus.first()),
                 QStringList({kText_pause, QStringLiteral("-"), kText_play_fast_forward, kText_play_rewind,
                              QStringLiteral("-"), kText_mute}));
        menus.first()->actions().constFirst()->trigger();
        QVERIFY(!play->isChecked());
        // Without a close action the mute entry is the last one. Once a close action is bound, the
        // entry for ending the share takes that place.
        menus.first()->actions().last()->trigger();
        QCOMPARE(volume->data().toInt(), 0);
        // The menu deletes itself some time after closing. The guarded pointer turns null then,
        // without being left pointing at freed memory.
        QPointer<KivoMenu> first = menus.first();
        first->close();
        QTRY_VERIFY(!first);

        QScopedPointer<QAction> close(new QAction);
        QSignalSpy closing(close.data(), &QAction::triggered);
        window.setCloseAction(close.data());
        requestMediaMenu(&window);
        menus = openMediaMenus();
        QCOMPARE(menus.size(), 1);
        QCOMPARE(mediaMenuTexts(menus.first()),
                 QStringList({kText_media_play, QStringLiteral("-"), kText_play_fast_forward, kText_play_rewind,
                              QStringLiteral("-"), kText_cancel_mute, QStringLiteral("-"),
                              kText_end_share_opened_file}));
        menus.first()->actions().last()->trigger();
        QCOMPARE(closing.count(), 1);
    }

    void footerHidesWhenStill()
    {
        // Declared before the window, so the scale applies when the window starts its timers and
        // lasts until the window is gone.
        KivoScopedTimeScale scale(0.02);
        KivoSharingMediaWindow window(mediaSource(QSize(1280, 720)), nullptr, false);
        window.resize(640, 360);
        window.enableOperate(true);
        MediaWindowParts parts(&window);
        QScopedPointer<QAction> play(checkableAction(nullptr, true));
        window.setPlayAction(play.data());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!parts.footer->isHidden());
        // Centred with a gap of 6 below: x = (640 - 460) / 2 = 90 and y = 360 - 6 - 52 = 302.
        QCOMPARE(parts.footer->geometry(), QRect((640 - 460) / 2, 360 - 6 - 52, 460, 52));

        QTRY_VERIFY_WITH_TIMEOUT(parts.footer->isHidden(), 10000);
        QVERIFY(!parts.line->isHidden());
        // One pixel is left free on either side, 640 - 2 = 638, and one below: the line covers the
        // rows 357 and 358 of 360.
        QCOMPARE(parts.line->geometry(), QRect(1, 357, 638, 2));

        // A mouse move brings the footer back and takes the line away. The wait then starts over,
        // so the footer hides a second time without further help.
        moveOverMedia(&window, QPoint(100, 100));
        QVERIFY(!parts.footer->isHidden());
        QVERIFY(parts.line->isHidden());
        QTRY_VERIFY_WITH_TIMEOUT(parts.footer->isHidden(), 10000);
    }

    void footerStaysWhileHovered()
    {
        KivoScopedTimeScale scale(0.02);
        KivoSharingMediaWindow window(mediaSource(QSize(1280, 720)), nullptr, false);
        window.resize(640, 360);
        window.enableOperate(true);
        MediaWindowParts parts(&window);
        QEvent enter(QEvent::Enter);
        // The enter event is sent to the footer directly, so the test does not depend on where the
        // real pointer is.
        QApplication::sendEvent(parts.footer, &enter);
        // a companion window without hovering shows how long the footer stays otherwise
        KivoSharingMediaWindow other(mediaSource(QSize(1280, 720)), nullptr, false);
        other.enableOperate(true);
        QFrame *otherFooter = other.findChild<QFrame *>(QStringLiteral("footer_view"));
        // The second window became operable later than the first. Once its footer has gone, the
        // first one's would have gone too if hovering did not hold it, so no fixed waiting time is
        // needed.
        QTRY_VERIFY_WITH_TIMEOUT(otherFooter->isHidden(), 10000);
        QVERIFY(!parts.footer->isHidden());
        QEvent leave(QEvent::Leave);
        // Leaving the footer must allow hiding again, or it would stay for good after one hover.
        QApplication::sendEvent(parts.footer, &leave);
        QTRY_VERIFY_WITH_TIMEOUT(parts.footer->isHidden(), 10000);
    }

    // With sound only, the player's placeholder carries the display: first a label with the centre
    // text, then, once playback starts, a wave view in its place.
    void audioOnlyShowsWave()
    {
        KivoSharingMediaWindow window(mediaSource(QSize(), true), nullptr, false);
        window.enableOperate(false);
        window.setCenterText(QStringLiteral("waiting for song"));
        KivoVideoSourcePlayer *player = window.findChild<KivoVideoSourcePlayer *>();
        auto *label = qobject_cast<QLabel *>(player->placeholderWidget());
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("waiting for song"));
        QScopedPointer<QAction> play(checkableAction(nullptr, false));
        window.setPlayAction(play.data());
        // Bound while stopped and started afterwards, so the change from label to wave happens in
        // the running window.
        play->setChecked(true);
        QVERIFY(qobject_cast<KivoAudioWaveView *>(player->placeholderWidget()));
        // The old label is deleted through the event loop, hence the waiting check.
        QTRY_VERIFY(!player->findChild<QLabel *>());
        // Nothing is compared: the call has to get by without the label, which no longer exists at
        // this point.
        window.setCenterText(QStringLiteral("gone"));
    }

    // The last constructor argument decides whether a watermark is made; without it watermark() is
    // null. The window is its parent, so Qt deletes it together with the window.
    void watermarkOnlyWhenAsked()
    {
        KivoSharingMediaWindow plain(mediaSource(QSize(640, 360)), nullptr, false);
        QVERIFY(!plain.watermark());
        KivoSharingMediaWindow marked(mediaSource(QSize(640, 360)), nullptr, true);
        QVERIFY(marked.watermark());
        QCOMPARE(marked.watermark()->parentWidget(), &marked);
    }
};

// Creates the QApplication that the widgets in these tests need before running them.
QTEST_MAIN(TestKivoSharingMediaWindow)
#include "tst_kivosharingmediawindow.moc"
