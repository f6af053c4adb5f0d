// The desktop video strip alone (paging, own video, folding, nobody) and its controller on the
// local room (which streams are pulled with video, audio only or not at all).
#include "app/kivouitexts.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/testing/kivoroomenginetesting.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivostreammanager.h"
#include "platform/kivoroomengine/kivostreammodelqt.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/oscompat/kivotimescale.h"
#include "settings/room/kivoroomaccess.h"
#include "room/kivoroomcontrollermanager.h"
#include "services/roomlogin/kivoroomloginhandler.h"
#include "screenshare/kivodesktopvideocontroller.h"
#include "screenshare/kivodesktopvideowindow.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivotestroom.h"
#include "tests/support/kivoteststart.h"
#include "video/kivovideosourcefactory.h"
#include "video/kivovideosourceplayer.h"

#include <QAction>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QStateMachine>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Stands in for a camera source with no picture behind it. The strip tests compare only ids and
// count players, so the id and its upper-case form are all it sets.
class StripTestSource : public KivoVideoSourceModel
{
public:
    explicit StripTestSource(const QString &id) { setSourceInfo(id, id.toUpper(), QString()); }
};

// The sources are numbered from zero, so the id matches the index: stripSources(3) gives s0, s1
// and s2, and the range 2 to 5 in a test means s2 to s5.
videoSourceVector stripSources(int count)
{
    videoSourceVector sources;
    for (int i = 0; i < count; ++i)
        sources << VideoSourceModel(new StripTestSource(QStringLiteral("s%1").arg(i)));
    return sources;
}

// Both ends are included, so stripIds(sources, 0, 3) gives four ids. The index to must be below
// the number of sources, as at() does no growing or clamping.
QStringList stripIds(const videoSourceVector &sources, int from, int to)
{
    QStringList ids;
    for (int i = from; i <= to; ++i)
        ids << sources.at(i)->id();
    return ids;
}

// Reads the state machine that the window keeps as a child object. configuration() holds all the
// active states at once, nested ones included, so the wanted name is searched for among them.
// Without a machine the answer is false, and a QTRY_VERIFY around it simply times out.
bool stripInState(KivoDesktopVideoWindow *window, const QString &state)
{
    auto *machine = window->findChild<QStateMachine *>();
    if (!machine)
        return false;
    for (QAbstractState *active : machine->configuration()) {
        if (active->objectName() == state)
            return true;
    }
    return false;
}

// A strip in a frame, fed like the controller feeds it.
struct StripBench
{
    // Both lambdas capture this, so a bench must stay where it was built and not be copied. The
    // window is their context object, which ends the connections together with it.
    explicit StripBench(const videoSourceVector &initial)
        : sources(initial)
    {
        window = new KivoDesktopVideoWindow(&frame);
        QObject::connect(window, &KivoDesktopVideoWindow::refreshRequest, window, [this]() { feed(); });
        QObject::connect(window, &KivoDesktopVideoWindow::videoPlayerPageTurnRequest, window,
                         [this](bool up) { window->disposePageTurn(sources, up); });
        // Paging buttons have object names to search by; the mode and fold buttons below have to
        // be recognised by other traits.
        pageUp = window->findChild<KivoToolButton *>(QStringLiteral("page_up"));
        pageDown = window->findChild<KivoToolButton *>(QStringLiteral("page_down"));
        const QList<KivoToolButton *> buttons = window->findChildren<KivoToolButton *>();
        for (KivoToolButton *button : buttons) {
            // The mode button is known by its icon or by its width of 256, the width of the whole
            // strip. With several matches the last one wins.
            if (button->iconName() == QLatin1String("share_seats_display_all") || button->width() == 256)
                mode = button;
        }
        fold = window->findChild<QWidget *>(QStringLiteral("titlebar"))->findChild<KivoToolButton *>();
    }

    // The own source goes in before the refresh, so that the layout made by refreshPlayerView()
    // already knows which video is the user's own.
    void feed()
    {
        window->setSelfVideoSourceModel(own);
        window->refreshPlayerView(sources);
    }

    // Uses isHidden(), which tells the player's own state. The frame is never shown in these
    // tests, and isVisible() is false for a child as long as its parent is not visible.
    int shownPlayers() const
    {
        int count = 0;
        for (KivoVideoSourcePlayer *player : window->findChildren<KivoVideoSourcePlayer *>())
            count += player->isHidden() ? 0 : 1;
        return count;
    }

    // Parent of the window, which is therefore deleted along with the bench.
    QWidget frame;
    KivoDesktopVideoWindow *window = nullptr;
    videoSourceVector sources;
    // Null until a test sets it, which stands for a user without an own video. A new value reaches
    // the strip only at the next feed().
    VideoSourceModel own;
    KivoToolButton *pageUp = nullptr;
    KivoToolButton *pageDown = nullptr;
    KivoToolButton *mode = nullptr;
    KivoToolButton *fold = nullptr;
};

KivoCoreService *stripCore()
{
    return KivoCoreService::instance();
}

KivoRoomEngineTesting *stripFace()
{
    return KivoRoomEngineTesting::instance();
}

// Goes through the room service, so call initRoomService() first, as the controller test does.
KivoVideoSourceFactory *stripFactory()
{
    return stripCore()->roomService()->videoSourceFactory();
}

// The controller test checks the result for null once per listed source; its later lookups of the
// same users dereference it directly.
QSharedPointer<KivoStreamModelQt> stripStream(const QString &userId)
{
    return kivoRoomEngine()->streamManager()->queryUserStream(userId, true);
}

} // namespace

// Qt Test runs the slots in the order they are declared. The tests built on StripBench need no
// room; the last one starts the room service, logs in and takes everything down again at its end.
class TestKivoDesktopVideoWindow : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // Role and device state are set before the login, so that the local user joins as a host with
    // microphone and camera on. The id 8 used here is the one the strip later reports as its own.
    bool enterStripRoom()
    {
        stripFace()->setSelfRole(KivoUserRoleHost);
        stripFace()->setSelfState({{QStringLiteral("muted"), false}, {QStringLiteral("video"), true}});
        return KivoTestRoom::loginWithVideoSources(QStringLiteral("8"), QStringLiteral("Otto"));
    }

private slots:
    void initTestCase()
    {
        kivoSetTimeScale(0.05);
        // Signal arguments of the engine's and sources' own types must be known to Qt's meta-type
        // system before QSignalSpy or a queued connection can carry them.
        KivoRoomEngine::registerMetaType();
        KivoVideoSourceModel::registerMetaTypes();
        // If this fails, initTestCase() returns here and Qt Test runs none of the test functions.
        QVERIFY(KivoTestStart::useDeployment(m_dir.path(), "[deployment]\n"));
        QVERIFY(KivoTestStart::startAppMiscService());
        initUiTexts();
    }

    void ownVideoOnlyAtFirst()
    {
        StripBench bench(stripSources(3));
        QTRY_VERIFY(stripInState(bench.window, QStringLiteral("OnlyOwn")));
        // Three sources are there but none is the user's own, so this mode has nothing to show.
        // The frame is 20 wider and 18 higher than the strip: 256 + 20 = 276 and 50 + 18 = 68.
        QCOMPARE(bench.window->size(), QSize(256, 50));
        QCOMPARE(bench.frame.size(), QSize(276, 68));
        QCOMPARE(bench.shownPlayers(), 0);
        QVERIFY(bench.window->visibleSourceIds().isEmpty());
        // The button names what a click would do, not the mode the strip is in.
        QCOMPARE(bench.mode->text(), kText_expand_all);

        bench.own = bench.sources.at(1);
        bench.feed();
        // One player takes 142 and the rest of the strip 48, which makes 190; the frame again adds
        // 18 and comes to 208. The sizes are compared without waiting, so feed() has to finish the
        // layout before it returns.
        QCOMPARE(bench.window->size(), QSize(256, 190));
        QCOMPARE(bench.frame.size(), QSize(276, 208));
        QCOMPARE(bench.shownPlayers(), 1);
        QCOMPARE(bench.window->visibleSourceIds(), QStringList({QStringLiteral("s1")}));
    }

    void pagesThroughSixSources()
    {
        StripBench bench(stripSources(6));
        // Only stored here. This test never calls feed() itself, so the strip learns of its own
        // source by emitting refreshRequest.
        bench.own = bench.sources.at(0);
        QTRY_VERIFY(stripInState(bench.window, QStringLiteral("OnlyOwn")));
        // Attached before the click, so that the request sent on entering the new mode is
        // recorded.
        QSignalSpy pulls(bench.window, &KivoDesktopVideoWindow::adjustPullStreamStrategyRequest);
        bench.mode->click();
        QTRY_VERIFY(stripInState(bench.window, QStringLiteral("OwnShown")));
        QCOMPARE(bench.mode->text(), kText_only_look_self);
        QCOMPARE(bench.mode->iconName(), QStringLiteral("share_seats_only_self"));
        QCOMPARE(bench.window->visibleSourceIds(), stripIds(bench.sources, 0, 3));
        // The ids asked for must be the ones on show, in the same order; otherwise a player would
        // stay without its stream, or a stream be pulled for nobody.
        QCOMPARE(pulls.last().first().toStringList(), stripIds(bench.sources, 0, 3));
        QCOMPARE(bench.shownPlayers(), 4);
        // Four players fill a page: 4 * 142 + 48 = 616, and 634 with the frame's extra 18.
        QCOMPARE(bench.window->height(), 4 * 142 + 48);
        QCOMPARE(bench.frame.height(), 634);
        QVERIFY(!bench.pageUp->isHidden());
        QVERIFY(!bench.pageDown->isHidden());
        QVERIFY(!bench.pageUp->isEnabled());
        QVERIFY(bench.pageDown->isEnabled());

        // The last page is filled up rather than left half empty. With six sources, a step of four
        // from 0 would begin at 4 and show only two, so the page begins at 6 - 4 = 2 and overlaps
        // the first. Stepping back from 2 stops at 0.
        bench.pageDown->click();
        QCOMPARE(bench.window->visibleSourceIds(), stripIds(bench.sources, 2, 5));
        QVERIFY(bench.pageUp->isEnabled());
        QVERIFY(!bench.pageDown->isEnabled());
        bench.pageUp->click();
        QCOMPARE(bench.window->visibleSourceIds(), stripIds(bench.sources, 0, 3));

        // the pool lends its four players and never more
        QCOMPARE(bench.window->findChildren<KivoVideoSourcePlayer *>().size(), 4);

        // back to the own video only
        bench.mode->click();
        QTRY_VERIFY(stripInState(bench.window, QStringLiteral("OnlyOwn")));
        // The own video needs a single player, so the other three are hidden and paging has no
        // use.
        QCOMPARE(bench.shownPlayers(), 1);
        QVERIFY(bench.pageUp->isHidden());
        QVERIFY(bench.pageDown->isHidden());
    }

    // The columns first and last are the indexes expected on show after the sources have left.
    // From page 4 to 7, five remaining sources move the page to 1 to 4, because 5 - 4 = 1. Three
    // remaining fit on one page, 0 to 2, and the strip shrinks to 3 * 142 + 48 = 474. With nobody
    // leaving, the page must stay put.
    void pageFollowsLeavingSources_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("remaining");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("height");
        QTest::newRow("8 then 5") << 8 << 5 << 1 << 4 << 4 * 142 + 48;
        QTest::newRow("8 then 3") << 8 << 3 << 0 << 2 << 3 * 142 + 48;
        QTest::newRow("8 then 8") << 8 << 8 << 4 << 7 << 4 * 142 + 48;
    }
    void pageFollowsLeavingSources()
    {
        QFETCH(int, total);
        QFETCH(int, remaining);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(int, height);
        StripBench bench(stripSources(total));
        // No own source is set in this test, so the click below leads to AllSources and not to
        // OwnShown.
        QTRY_VERIFY(stripInState(bench.window, QStringLiteral("OnlyOwn")));
        bench.mode->click();
        QTRY_VERIFY(stripInState(bench.window, QStringLiteral("AllSources")));
        bench.pageDown->click();
        QCOMPARE(bench.window->visibleSourceIds(), stripIds(bench.sources, 4, 7));
        // Drops sources from the end of the list, the ones on the current page. The strip knows
        // nothing of it until feed().
        bench.sources.resize(remaining);
        bench.feed();
        QCOMPARE(bench.window->visibleSourceIds(), stripIds(bench.sources, first, last));
        QCOMPARE(bench.window->height(), height);
        // Up to four sources fit on one page, and then the paging buttons go away altogether
        // instead of being disabled.
        QCOMPARE(bench.pageDown->isHidden(), remaining <= 4);
    }

    void foldsAndUnfolds()
    {
        StripBench bench(stripSources(3));
        QTRY_VERIFY(stripInState(bench.window, QStringLiteral("OnlyOwn")));
        bench.mode->click();
        QTRY_VERIFY(stripInState(bench.window, QStringLiteral("AllSources")));
        // Three players: 3 * 142 + 48 = 474. That is less than a full page, hence no paging
        // buttons.
        QCOMPARE(bench.window->height(), 3 * 142 + 48);
        QVERIFY(bench.pageUp->isHidden());
        // the own source is missing: the mode button has nothing to offer
        QTRY_VERIFY(stripInState(bench.window, QStringLiteral("NoOwnSource")));
        QVERIFY(!bench.mode->isEnabled());

        QSignalSpy pulls(bench.window, &KivoDesktopVideoWindow::adjustPullStreamStrategyRequest);
        bench.fold->click();
        QTRY_VERIFY(stripInState(bench.window, QStringLiteral("Folded")));
        // Folded, only the fixed 48 of the height sums is left, and the frame follows with 48 + 18
        // = 66.
        QCOMPARE(bench.window->size(), QSize(256, 48));
        QCOMPARE(bench.frame.size(), QSize(276, 66));
        // Has to come before the next line, because last() must not be called on an empty list.
        QVERIFY(!pulls.isEmpty());
        // A folded strip still sends a request, with no ids in it. Without that the streams of the
        // players just hidden would go on being pulled with video.
        QVERIFY(pulls.last().first().toStringList().isEmpty());
        QVERIFY(bench.window->visibleSourceIds().isEmpty());
        QCOMPARE(bench.mode->text(), kText_unfold_view_all_p);
        QCOMPARE(bench.fold->iconName(), QStringLiteral("screen_share_unfold"));

        // unfolding returns to the mode used before
        bench.fold->click();
        QTRY_VERIFY(stripInState(bench.window, QStringLiteral("AllSources")));
        QCOMPARE(bench.window->visibleSourceIds(), stripIds(bench.sources, 0, 2));
        QCOMPARE(bench.fold->iconName(), QStringLiteral("screen_share_fold"));

        // from the own video only, folding and the mode button go straight to all sources
        bench.own = bench.sources.at(0);
        // Gaining an own source while all are shown moves the strip on to OwnShown by itself, and
        // the mode button can be used again.
        bench.feed();
        QTRY_VERIFY(stripInState(bench.window, QStringLiteral("OwnShown")));
        QVERIFY(bench.mode->isEnabled());
        bench.mode->click();
        QTRY_VERIFY(stripInState(bench.window, QStringLiteral("OnlyOwn")));
        bench.fold->click();
        QTRY_VERIFY(stripInState(bench.window, QStringLiteral("Folded")));
        bench.mode->click();
        QTRY_VERIFY(stripInState(bench.window, QStringLiteral("OwnShown")));
        QCOMPARE(bench.window->visibleSourceIds().size(), 3);
    }

    void nobodyInTheMeeting()
    {
        StripBench bench(stripSources(2));
        // shown, as in its meeting window: leaving a state gives back the visibility it found
        bench.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(bench.window));
        QTRY_VERIFY(stripInState(bench.window, QStringLiteral("OnlyOwn")));
        // Emptying the list changes nothing in the strip yet; the feed() that follows carries the
        // news.
        bench.sources.clear();
        bench.feed();
        QTRY_VERIFY(stripInState(bench.window, QStringLiteral("NoOne")));
        QVERIFY(bench.fold->isHidden());
        QVERIFY(!bench.mode->isEnabled());
        QCOMPARE(bench.mode->text(), kText_file_opened_video_empty_tips);

        // These are new objects with the old ids s0 and s1. The strip must leave NoOne for its
        // starting mode, with the fold button back and the mode button's text restored.
        bench.sources = stripSources(2);
        bench.feed();
        QTRY_VERIFY(stripInState(bench.window, QStringLiteral("OnlyOwn")));
        QVERIFY(!bench.fold->isHidden());
        QCOMPARE(bench.mode->text(), kText_expand_all);
    }

    void controllerPullsShownVideosOnly()
    {
        // The result is dropped on purpose: the call is there for what instance() does, and it has
        // to come before the room service starts.
        KivoRoomEngineTesting::instance();
        stripCore()->initRoomService();
        // wait() needs an emission that comes after it is called, so nothing between creating the
        // service and waiting may run the event loop.
        QSignalSpy canLogin(stripCore()->roomService()->loginHandler(), &KivoRoomLoginHandler::canLogin);
        QVERIFY(canLogin.wait(30000));
        QVERIFY(enterStripRoom());
        const QVariantMap talking{{QStringLiteral("muted"), false}, {QStringLiteral("video"), true}};
        const QVariantMap mutedVideo{{QStringLiteral("muted"), true}, {QStringLiteral("video"), true}};
        // Members a to d are unmuted and e is muted, all with their camera on. This gives the
        // controller both cases: a stream worth keeping for its sound, and one that has nothing to
        // offer once its video is not shown.
        for (const char *id : {"a", "b", "c", "d", "e"})
            stripFace()->addMember(QLatin1String(id), QString::fromLatin1(id).toUpper(), KivoUserRoleAttendee,
                                   QLatin1String(id) == QLatin1String("e") ? mutedVideo : talking);
        // The five added members and the local user.
        QTRY_COMPARE(stripFactory()->videoSources().size(), 6);
        for (const VideoSourceModel &source : stripFactory()->videoSources()) {
            QSharedPointer<KivoStreamModelQt> stream = stripStream(source->id());
            QVERIFY(stream);
            // Puts each stream in the fully pulled condition, playing (2) and with video, so that
            // a later difference comes from the strip's requests.
            stream->setPlayState(2);
            stream->setVideoActive(true);
        }

        auto *controller = kivoRoomControllerManager()->controller<KivoDesktopVideoController>(true);
        QVERIFY(controller);
        controller->showDesktopVideoWindow();
        KivoDesktopVideoWindow *strip = controller->desktopVideoWindow();
        QVERIFY(strip);
        QVERIFY(controller->mainView(false)->isVisible());
        // The id from the login must reach the strip, which could not pick out the own video
        // without it.
        QCOMPARE(strip->property("self_id").toString(), QStringLiteral("8"));
        QWidget *view = controller->mainView(false);
        // The same sizes as in the bench with one own player: 256 + 20 by 190 + 18.
        QTRY_COMPARE(view->size(), QSize(276, 208));
        QCOMPARE(strip->size(), QSize(256, 190));
        // Measured against the available area, which leaves out task bars and docks, not against
        // the whole screen.
        QCOMPARE(view->geometry().topRight(), QGuiApplication::primaryScreen()->availableGeometry().topRight());
        // own video only: every other member audio only, the muted one not pulled
        QTRY_COMPARE(strip->visibleSourceIds(), QStringList({QStringLiteral("8")}));
        QTRY_VERIFY(!stripStream(QStringLiteral("a"))->isVideoActive());
        // Video off but still playing means that a is heard and not seen.
        QVERIFY(stripStream(QStringLiteral("a"))->playState() == 2);
        QTRY_VERIFY(stripStream(QStringLiteral("e"))->playState() != 2);
        QVERIFY(stripStream(QStringLiteral("8"))->isVideoActive());

        // all sources: the first page pulls video
        KivoToolButton *mode = nullptr;
        for (KivoToolButton *button : strip->findChildren<KivoToolButton *>()) {
            if (button->width() == 256)
                mode = button;
        }
        QVERIFY(mode);
        mode->click();
        QTRY_COMPARE(strip->visibleSourceIds().size(), 4);
        for (const QString &id : strip->visibleSourceIds()) {
            // The own stream is passed over: it was never switched off, so it would prove nothing
            // about the page.
            if (id != QLatin1String("8"))
                QVERIFY2(stripStream(id)->isVideoActive(), qPrintable(id));
        }

        // reduced traffic: the strip changes no switch
        stripFactory()->streamEconomizeAction()->trigger();
        QVERIFY(stripFactory()->streamEconomizeAction()->isChecked());
        const bool before = stripStream(QStringLiteral("a"))->isVideoActive();
        // An empty request would normally turn the others' video off. With the switch on it must
        // leave a as it was, whichever way that is.
        controller->onAdjustPullStreamStrategyRequest(QStringList());
        QCOMPARE(stripStream(QStringLiteral("a"))->isVideoActive(), before);
        // Toggles the switch back, as the steps below need requests to take effect again.
        stripFactory()->streamEconomizeAction()->trigger();

        // the muted member's stream stopped and pulled again before the stop went through: it
        // ends playing
        const QSharedPointer<KivoStreamModelQt> muted = stripStream(QStringLiteral("e"));
        controller->onAdjustPullStreamStrategyRequest({QStringLiteral("e")});
        QTRY_COMPARE(muted->playState(), 2);
        QSignalSpy mutedStates(muted.data(), &KivoStreamModelQt::playStateChanged);
        controller->onAdjustPullStreamStrategyRequest(QStringList());
        controller->onAdjustPullStreamStrategyRequest({QStringLiteral("e")});
        // Still 2 directly after both calls, because the stop takes effect only once the event
        // loop runs.
        QCOMPARE(muted->playState(), 2);
        QTRY_VERIFY(!mutedStates.isEmpty());
        // Proves that the stop did happen (state 0) and was followed by a new start, not that the
        // two requests cancelled each other out.
        QCOMPARE(mutedStates.first().at(0).toInt(), 0);
        QTRY_COMPARE(muted->playState(), 2);
        // Stops e once more, so that hiding the strip has a stopped stream to bring back.
        controller->onAdjustPullStreamStrategyRequest(QStringList());

        // hiding pulls every video again; the stream the strip stopped (the muted member's)
        // plays again, so that its seat is not left black
        QPointer<KivoDesktopVideoWindow> guard(strip);
        controller->hideDesktopVideoWindow();
        // The window may be deleted later than the call, so the guard is polled until it turns
        // null.
        QTRY_VERIFY(!guard);
        for (const char *id : {"a", "b", "c", "d", "e"})
            QVERIFY2(stripStream(QLatin1String(id))->isVideoActive(), id);
        QTRY_COMPARE(stripStream(QStringLiteral("e"))->playState(), 2);
        // Hiding again with no window left must do nothing.
        controller->hideDesktopVideoWindow();

        // The services go first and the engine's testing object last, the reverse of the order at
        // the start.
        stripCore()->uninitRoomService();
        stripCore()->uninitDocumentService();
        KivoRoomEngineTesting::destroy();
    }
};

QTEST_MAIN(TestKivoDesktopVideoWindow)
#include "tst_kivodesktopvideowindow.moc"
