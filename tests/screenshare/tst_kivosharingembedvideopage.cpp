// The floating speaker window of the embedded-video layout on the local room: who is shown,
// when it shows, the stream-pull policy, the more menu and the masked device buttons.
#include "app/kivouitexts.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/testing/kivoroomenginemediatesting.h"
#include "platform/kivoroomengine/testing/kivoroomenginetesting.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivostreammanager.h"
#include "platform/kivoroomengine/kivostreammodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivoutils/kivomenu.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/oscompat/kivotimescale.h"
#include "settings/room/kivoroomaccess.h"
#include "room/kivoroomcontrollermanager.h"
#include "room/kivoroomlayoutmanager.h"
#include "services/roomlogin/kivoroomloginhandler.h"
#include "room/kivoroomwindowmanager.h"
#include "screenshare/kivosharingembedvideopage.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivotestroom.h"
#include "tests/support/kivoteststart.h"
#include "video/kivoroomvideoseatcell.h"
#include "video/kivosurfacemenumodel.h"
#include "video/kivovideosourcefactory.h"
#include "video/kivovideosourceplayer.h"

#include <QAction>
#include <QListView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidgetAction>
#include <QtTest>

#include <memory>

namespace {

// The singleton is looked up on each call, so the helpers below hold no service pointer across
// init() and cleanup(), which start and stop the room service around every test.
KivoCoreService *embedCore()
{
    return KivoCoreService::instance();
}

// Not to be cached: cleanup() destroys the instance after each test and init() asks for it again.
KivoRoomEngineTesting *embedFace()
{
    return KivoRoomEngineTesting::instance();
}

// Goes through the room service, so it may only be used between initRoomService() and
// uninitRoomService().
KivoVideoSourceFactory *embedFactory()
{
    return embedCore()->roomService()->videoSourceFactory();
}

KivoStreamManager *embedStreams()
{
    return kivoRoomEngine()->streamManager();
}

// State of a member who speaks with the camera on. It serves both for adding a member and for
// changing one who is already in the room.
QVariantMap embedTalking()
{
    return {{QStringLiteral("muted"), false}, {QStringLiteral("video"), true}};
}

// Muted, but with the camera on: the member still counts as a video source, yet becomes the one
// the pull policy may stop completely when hidden.
QVariantMap embedMutedWithVideo()
{
    return {{QStringLiteral("muted"), true}, {QStringLiteral("video"), true}};
}

// Raises the sharing flag first and sets the mode second, so the mode change reaches the layout
// manager when it already counts as sharing.
void setEmbedLayout(RoomService::LayoutMode mode)
{
    KivoRoomLayoutManager::instance()->setIsSharing(true);
    KivoRoomLayoutManager::instance()->setLayoutMode(mode);
}

// A remote member's main stream set to playing with video and audio pulled.
QSharedPointer<KivoStreamModelQt> playingStream(const QString &userId)
{
    // The result is null when the user has no main stream, which is why callers wrap the call in
    // QVERIFY. The three setters bring the stream into the same starting state whatever an earlier
    // policy run did to it, so a later check shows only what the next run changed.
    QSharedPointer<KivoStreamModelQt> stream = embedStreams()->queryUserStream(userId, true);
    if (!stream)
        return stream;
    stream->setPlayState(2);
    stream->setVideoActive(true);
    stream->setAudioActive(true);
    return stream;
}

} // namespace

// Each test runs against its own engine and room service. The usual order is enterRoom(), then
// addTalkers(), then the page, then the local speaker and the layout, because the page picks its
// speaker from the sources that exist when the layout is switched on.
class TestKivoSharingEmbedVideoPage : public QObject
{
    Q_OBJECT

private:
    // A member rather than a local of initTestCase(), so the directory with the deployment stays
    // on disk until the last test has run.
    QTemporaryDir m_dir;

    // Enters as user 8 with the given role and turns the video sources on; the own camera is off.
    bool enterRoom(int role)
    {
        // The role is set before the login, so user 8 is already host, assistant or attendee when
        // the room is entered.
        embedFace()->setSelfRole(role);
        if (!KivoTestRoom::loginWithVideoSources(QStringLiteral("8"), QStringLiteral("Otto")))
            return false;
        // the own camera is off: the own seat goes
        if (!embedFace()->setMemberState(QStringLiteral("8"),
                                         {{QStringLiteral("muted"), true}, {QStringLiteral("video"), false}}))
            return false;
        // Waits for the own source to disappear. Otherwise the counts in addTalkers() would
        // include it and the first source could be the own one.
        return QTest::qWaitFor([] { return embedFactory()->videoSources().isEmpty(); }, 5000);
    }

    // Adds unmuted members with video and waits until the factory has caught up. expectedSources
    // is the total in the factory, not the number added; after enterRoom() the list is empty, so
    // both are the same. Names are the ids in upper case, so member e shows up as E in log lines.
    bool addTalkers(const QStringList &ids, int expectedSources)
    {
        for (const QString &id : ids)
            embedFace()->addMember(id, id.toUpper(), KivoUserRoleAttendee, embedTalking());
        return QTest::qWaitFor([&] { return embedFactory()->videoSources().size() == expectedSources; }, 5000);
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
        // Called only so that the engine instance exists before the room service is started on it;
        // the result is not needed.
        KivoRoomEngineTesting::instance();
        embedCore()->initRoomService();
        // wait() counts only emissions that arrive while it runs, so the room service has to
        // report from the event loop that a login is possible, within 30 seconds.
        QSignalSpy canLogin(embedCore()->roomService()->loginHandler(), &KivoRoomLoginHandler::canLogin);
        QVERIFY(canLogin.wait(30000));
    }

    void cleanup()
    {
        // An open menu is a top-level widget and need not go with the page, so it is closed here
        // before it can reach into the next test.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<KivoMenu *>(widget))
                widget->close();
        }
        // The reverse of init(): the layout is reset while the room service still runs, then the
        // services go, and the engine they work on goes last.
        KivoRoomLayoutManager::instance()->setLayoutMode(RoomService::LayoutModeGallery);
        embedCore()->uninitRoomService();
        embedCore()->uninitDocumentService();
        KivoRoomEngineTesting::destroy();
    }

    // Follows the window through the cases that decide its visibility: the layout switched on and
    // off, a speaker without a source, and finally no sources at all. isHidden() is used because
    // it tells whether the page was explicitly hidden, whatever the window system has done so far.
    void showsTheSpeakerOnlyInItsLayout()
    {
        QVERIFY(enterRoom(KivoUserRoleHost));
        QVERIFY(addTalkers({QStringLiteral("a"), QStringLiteral("b")}, 2));
        KivoSharingEmbedVideoPage page;
        QCOMPARE(page.objectName(), QStringLiteral("embed_video_page"));
        QCOMPARE(page.size(), QSize(314, 181));
        setEmbedLayout(RoomService::LayoutModeEmbeddedVideo);
        QVERIFY(!page.isHidden());
        // nobody was chosen: the first source becomes the local speaker
        const QSharedPointer<KivoRoomModelQt> room = kivoCurrentRoom();
        // The order of the sources is not assumed. The test reads which one is first and derives
        // the other from it, so it holds for a before b and for b before a.
        const QString first = embedFactory()->videoSources().first()->id();
        QCOMPARE(room->localSpeakerId(), first);
        QCOMPARE(page.seatCell()->source()->id(), first);

        const QString other = first == QLatin1String("a") ? QStringLiteral("b") : QStringLiteral("a");
        room->setLocalSpeakerId(other);
        QTRY_COMPARE(page.seatCell()->source()->id(), other);

        setEmbedLayout(RoomService::LayoutModeDataOnly);
        QVERIFY(page.isHidden());
        setEmbedLayout(RoomService::LayoutModeEmbeddedVideo);
        QVERIFY(!page.isHidden());

        // a speaker without a video source hides the page
        page.onSpeakerIdChanged(QStringLiteral("nobody"));
        // The slot is called directly with an id that no source carries, so the check needs no
        // waiting. The cell must let go of its source too, or the last speaker's picture would
        // stay bound to a hidden page.
        QVERIFY(page.isHidden());
        QVERIFY(!page.seatCell()->source());

        // the last source gone: no speaker, a tip on every room window
        QSignalSpy tips(embedCore()->roomService()->roomWindowManager(), &KivoRoomWindowManager::showTipAllWindowRequest);
        // The members leave one after the other, so the page may pass through a state with one
        // source left before it has none.
        QVERIFY(embedFace()->removeMember(QStringLiteral("a")));
        QVERIFY(embedFace()->removeMember(QStringLiteral("b")));
        QTRY_VERIFY(embedFactory()->videoSources().isEmpty());
        QTRY_VERIFY(room->localSpeakerId().isEmpty());
        QVERIFY(page.isHidden());
        QVERIFY(!tips.isEmpty());
        // Only the last tip is compared, as the two departures may raise more than one. The inner
        // first() is the signal's first argument, the text.
        QCOMPARE(tips.last().first().toString(), kText_sync_layout_embed_speaker_camera_off);
    }

    // A layout synchronised from the room can name a speaker who has no video. The page then shows
    // the first source instead and logs both ids; when the next sync names a member with a source,
    // that member wins over the fallback.
    void syncedSpeakerWithoutVideoFallsBack()
    {
        QVERIFY(enterRoom(KivoUserRoleAttendee));
        QVERIFY(addTalkers({QStringLiteral("a"), QStringLiteral("b")}, 2));
        KivoSharingEmbedVideoPage page;
        KivoLogCapture log;
        // Nobody called gone was added, so this speaker id cannot be matched to a source.
        embedFace()->injectLayoutSync(true, RoomService::LayoutModeEmbeddedVideo, QStringLiteral("gone"),
                                      QStringLiteral("5"));
        // The sync arrives through the event loop. Checking the speaker before the remote mode is
        // in place would test the state before the sync.
        QTRY_COMPARE(KivoRoomLayoutManager::instance()->remoteLayoutMode(), RoomService::LayoutModeEmbeddedVideo);
        page.checkSetHimAsSpeakerIsValid();
        const QString first = embedFactory()->videoSources().first()->id();
        QVERIFY(page.seatCell()->source());
        QCOMPARE(page.seatCell()->source()->id(), first);
        QVERIFY(log.contains(QStringLiteral("Syncing speaker(gone) is invalid, we find other(%1) to display!").arg(first)));

        // the synchronised speaker with a source is shown
        const QString other = first == QLatin1String("a") ? QStringLiteral("b") : QStringLiteral("a");
        // No direct call to the check this time: the page has to follow a valid speaker by itself.
        embedFace()->injectLayoutSync(true, RoomService::LayoutModeEmbeddedVideo, other, QStringLiteral("5"));
        QTRY_COMPARE(page.seatCell()->source()->id(), other);
    }

    // With a limit of 5 the policy works with a budget of 4, so five playing streams are 5 - 4 = 1
    // too many. In the first row E is muted and hidden and can be stopped, so nothing is missing.
    // In the second row all hidden members are audible, none may be stopped, and the log asks for
    // 1 more.
    void pullPolicy_data()
    {
        QTest::addColumn<bool>("muteHidden");
        QTest::addColumn<int>("warningNeed");
        // budget 4 of 5; five streams play: a muted hidden member makes room, else one too many
        QTest::newRow("muted hidden member stopped") << true << 0;
        QTest::newRow("nobody to stop") << false << 1;
    }
    void pullPolicy()
    {
        QFETCH(bool, muteHidden);
        QFETCH(int, warningNeed);
        QVERIFY(enterRoom(KivoUserRoleHost));
        const QStringList ids = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                                 QStringLiteral("e")};
        QVERIFY(addTalkers(ids, 5));
        // The mute is set before the page exists, so the policy sees it from its first run.
        if (muteHidden)
            QVERIFY(embedFace()->setMemberState(QStringLiteral("e"), embedMutedWithVideo()));
        // Declared before the page and therefore destroyed after it, so the stream limit holds for
        // the page's whole life.
        KivoRoomEngineMediaTesting media(embedStreams(), nullptr, nullptr);
        media.setMaxPlayStreamCount(5);
        KivoSharingEmbedVideoPage page;
        // Choosing the speaker before the layout keeps the page from falling back to the first
        // source, whose id is not fixed.
        kivoCurrentRoom()->setLocalSpeakerId(QStringLiteral("a"));
        setEmbedLayout(RoomService::LayoutModeEmbeddedVideo);
        QTRY_COMPARE(page.seatCell()->source()->id(), QStringLiteral("a"));
        // Done after the page has settled on a, so the explicit policy run below starts with all
        // five streams playing and pulling both video and audio.
        for (const QString &id : ids)
            QVERIFY(playingStream(id));
        QCOMPARE(embedStreams()->playingStreamCount(), 5);

        KivoLogCapture log;
        page.updatePullStreamAction();
        // later refreshes of the room run the policy again on the streams' next states
        const QStringList lines = log.lines();
        const auto stream = [](const char *id) { return embedStreams()->queryUserStream(QLatin1String(id), true); };
        // Only the speaker is visible in this layout. The hidden members lose their video, but b
        // keeps its audio, since an audible member must still be heard.
        QVERIFY(stream("a")->isVideoActive());
        QVERIFY(!stream("b")->isVideoActive());
        QVERIFY(!stream("e")->isVideoActive());
        // Stopping a stream takes effect later than dropping its video, hence the waiting check.
        // Without the mute, e must go on playing.
        QTRY_COMPARE(stream("e")->playState() == 2, !muteHidden);
        QCOMPARE(KivoLogCapture::indexOf(lines, QStringLiteral("Stream has been stopped cause user is muted and hidden: E")) >= 0,
                 muteHidden);
        QVERIFY(stream("b")->isAudioActive());
        const QStringList warnings = lines.filter(QStringLiteral("still not enough for pull new stream"));
        if (warningNeed == 0) {
            QVERIFY(warnings.isEmpty());
        } else {
            // Exactly one warning, with the shortage at its end: five streams against a budget of
            // 4 gives "Need another 1".
            QCOMPARE(warnings.size(), 1);
            QVERIFY(warnings.first().endsWith(QStringLiteral("Need another %1").arg(warningNeed)));
        }
    }

    // handled tells whether the policy touches the streams at all in this mode. Side by side is
    // left alone, so both videos stay on; data only shows nobody, so both go off; embedded keeps
    // the speaker a and drops b.
    void pullPolicyByLayout_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<bool>("speakerVideo");
        QTest::newRow("side by side") << int(RoomService::LayoutModeSideBySide) << false << true;
        QTest::newRow("data only") << int(RoomService::LayoutModeDataOnly) << true << false;
        QTest::newRow("embedded") << int(RoomService::LayoutModeEmbeddedVideo) << true << true;
    }
    void pullPolicyByLayout()
    {
        QFETCH(int, mode);
        QFETCH(bool, handled);
        QFETCH(bool, speakerVideo);
        QVERIFY(enterRoom(KivoUserRoleHost));
        QVERIFY(addTalkers({QStringLiteral("a"), QStringLiteral("b")}, 2));
        KivoSharingEmbedVideoPage page;
        kivoCurrentRoom()->setLocalSpeakerId(QStringLiteral("a"));
        // The page first enters its own layout with a as speaker and only then moves to the mode
        // under test, so each row starts from the same state. For the embedded row the second call
        // repeats the mode.
        setEmbedLayout(RoomService::LayoutModeEmbeddedVideo);
        setEmbedLayout(static_cast<RoomService::LayoutMode>(mode));
        // Set after the layout changes, which may already have run the policy; what is read below
        // is then the work of the explicit call.
        QVERIFY(playingStream(QStringLiteral("a")));
        QVERIFY(playingStream(QStringLiteral("b")));
        KivoLogCapture log;
        page.updatePullStreamAction();
        QCOMPARE(log.contains(QStringLiteral("Ignore update pull stream action cause layout mode not handle: %1").arg(mode)),
                 !handled);
        QCOMPARE(embedStreams()->queryUserStream(QStringLiteral("b"), true)->isVideoActive(), !handled);
        QCOMPARE(embedStreams()->queryUserStream(QStringLiteral("a"), true)->isVideoActive(), speakerVideo);

        // the reduced-traffic state keeps the speaker's video off too
        if (mode == RoomService::LayoutModeEmbeddedVideo) {
            embedFactory()->streamEconomizeAction()->trigger();
            // Switching to reduced traffic may itself drop the video, so it is turned on again to
            // prove that the policy run drops it.
            QVERIFY(playingStream(QStringLiteral("a")));
            page.updatePullStreamAction();
            QVERIFY(!embedStreams()->queryUserStream(QStringLiteral("a"), true)->isVideoActive());
            QVERIFY(!page.seatCell()->player()->isRenderEnabled());
        }
    }

    // Opens the menu with its button, checks the list of possible speakers and picks another one.
    // Choosing changes the room's local speaker at once, while the cell follows through the event
    // loop, which is why only the second check waits.
    void moreMenuListsSpeakersAndPermissions()
    {
        QVERIFY(enterRoom(KivoUserRoleHost));
        QVERIFY(addTalkers({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, 3));
        KivoSharingEmbedVideoPage page;
        kivoCurrentRoom()->setLocalSpeakerId(QStringLiteral("b"));
        setEmbedLayout(RoomService::LayoutModeEmbeddedVideo);
        QTRY_COMPARE(page.seatCell()->source()->id(), QStringLiteral("b"));

        page.findChild<KivoToolButton *>(QStringLiteral("synclayout_surface_more"))->click();
        KivoMenu *menu = page.moreMenu();
        QVERIFY(menu);
        const QList<QAction *> entries = menu->actions();
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(0)->text(), kText_surface_menu_select_as_speaker_p);
        // Which of the two texts appears depends on the permission b currently has, so either is
        // accepted.
        QVERIFY(entries.at(1)->text() == kText_surface_menu_give_permission_p ||
                entries.at(1)->text() == kText_surface_menu_forbid_permission_p);

        QWidget *container = nullptr;
        // The names are not ordinary menu entries: they sit in a list view inside a widget that a
        // QWidgetAction brings into the submenu.
        for (QAction *action : entries.at(0)->menu()->actions()) {
            if (auto *holder = qobject_cast<QWidgetAction *>(action))
                container = holder->defaultWidget();
        }
        QVERIFY(container);
        QCOMPARE(container->objectName(), QStringLiteral("container_listview"));
        // The object name has to match letter for letter, in this spelling.
        auto *list = container->findChild<QListView *>(QStringLiteral("listveiw_namelist"));
        QVERIFY(list);
        QCOMPARE(list->model()->rowCount(), 3);
        // The height follows the number of names: 84 for three rows, which comes to 28 a row.
        QCOMPARE(list->height(), 84);
        QCOMPARE(list->currentIndex().data(KivoSurfaceMenuModel::kIdRole).toString(), QStringLiteral("b"));

        // Looks the row up by id because the order of the names is not fixed. The loop ends only
        // at c, so c has to be among the three sources added above.
        int row = 0;
        while (list->model()->index(row, 0).data(KivoSurfaceMenuModel::kIdRole).toString() != QLatin1String("c"))
            ++row;
        page.selectSpeaker(list->model()->index(row, 0));
        QCOMPARE(kivoCurrentRoom()->localSpeakerId(), QStringLiteral("c"));
        QTRY_COMPARE(page.seatCell()->source()->id(), QStringLiteral("c"));
    }

    // A click on a masked camera button has three outcomes: an attendee gets a tip and nothing
    // else, an assistant has the own video action triggered, and for a host neither happens. The
    // texts can be used here because QtTest calls data functions after initTestCase().
    void maskedDeviceButtons_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("cameraTip");
        QTest::addColumn<bool>("ownAction");
        QTest::newRow("attendee") << int(KivoUserRoleAttendee) << kText_all_attendee_not_allow_camera_on_by_host << false;
        QTest::newRow("assistant") << int(KivoUserRoleAssistant) << QString() << true;
        QTest::newRow("host") << int(KivoUserRoleHost) << QString() << false;
    }
    void maskedDeviceButtons()
    {
        QFETCH(int, role);
        QFETCH(QString, cameraTip);
        QFETCH(bool, ownAction);
        QVERIFY(enterRoom(role));
        KivoSharingEmbedVideoPage page;
        auto *camera = page.findChild<KivoToolButton *>(QStringLiteral("pure_video_camera"));
        auto *mic = page.findChild<KivoToolButton *>(QStringLiteral("pure_video_mic"));
        // an attendee sees no device buttons until he himself is the speaker
        QCOMPARE(camera->isHidden(), role == KivoUserRoleAttendee);
        QCOMPARE(mic->isHidden(), role == KivoUserRoleAttendee);

        QSignalSpy tips(embedCore()->roomService()->roomWindowManager(), &KivoRoomWindowManager::showTipAllWindowRequest);
        // Spying on the user's own action shows whether the click was passed on to it, without
        // depending on what the action does.
        QSignalSpy own(kivoCurrentUser()->action(kKivoUserVideoAction).data(), &QAction::triggered);
        // The signal is emitted directly, so the test needs no mask on the button and no mouse
        // position.
        emit camera->maskClicked();
        QCOMPARE(tips.isEmpty(), cameraTip.isEmpty());
        if (!cameraTip.isEmpty())
            QCOMPARE(tips.first().first().toString(), cameraTip);
        QCOMPARE(own.count(), ownAction ? 1 : 0);
        emit mic->maskClicked();
        // The camera click has already left a tip for the attendee, so the microphone's tip is the
        // last one.
        if (role == KivoUserRoleAttendee)
            QCOMPARE(tips.last().first().toString(), kText_all_attendee_not_allow_mic_on_by_host);

        if (role == KivoUserRoleAttendee) {
            // Turning the own camera on gives user 8 a source again. Only then can he be chosen as
            // speaker, which makes the device buttons appear for an attendee.
            QVERIFY(embedFace()->setMemberState(QStringLiteral("8"), embedTalking()));
            QVERIFY(QTest::qWaitFor([] { return !embedFactory()->videoSources().isEmpty(); }, 5000));
            kivoCurrentRoom()->setLocalSpeakerId(QStringLiteral("8"));
            setEmbedLayout(RoomService::LayoutModeEmbeddedVideo);
            QTRY_VERIFY(page.seatCell()->source());
            QCOMPARE(page.seatCell()->source()->id(), QStringLiteral("8"));
            QVERIFY(!camera->isHidden());
            QVERIFY(!mic->isHidden());
        }
    }

    // A release without a press is enough to make the window report its place. The last argument
    // is false on the first release after the move and true on the second, when the window is
    // still where it was reported before.
    void reportsMovesOnRelease()
    {
        QVERIFY(enterRoom(KivoUserRoleHost));
        KivoSharingEmbedVideoPage page;
        QSignalSpy moved(&page, &KivoWindow::dragMoved);
        page.move(40, 30);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&page, &release);
        QVERIFY(!moved.isEmpty());
        QCOMPARE(moved.last().at(0).toPoint(), QPoint(40, 30));
        QCOMPARE(moved.last().at(1).toPoint(), QPoint(0, 0));
        QCOMPARE(moved.last().at(2).toBool(), false);
        QApplication::sendEvent(&page, &release);
        QCOMPARE(moved.last().at(2).toBool(), true);
    }
};

// The Q_OBJECT class is defined in this .cpp, so its moc output has to be included here as well,
// or the link fails.
QTEST_MAIN(TestKivoSharingEmbedVideoPage)
#include "tst_kivosharingembedvideopage.moc"
