// Video seats: the cell (rebinding, network quality of its source, see-him-only), the empty
// page, the seat page (cells reused in place, the stream-pull policy that stops hidden muted
// members' streams and never touches the own one, one pull and one paint per new frame, a level
// between frames painted with the next one, a round's frames with their levels in one paint per
// seat) and the seat controller's layouts.

#include "app/kivouitexts.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/testing/kivoroomenginemediatesting.h"
#include "platform/kivoroomengine/testing/kivoroomenginetesting.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivostreammanager.h"
#include "platform/kivoroomengine/kivostreammodelqt.h"
#include "platform/kivoutils/kivogallerylayout.h"
#include "platform/kivoutils/kivogridlayout.h"
#include "room/kivoroomcontrollermanager.h"
#include "settings/room/kivorenderhelper.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "tests/support/kivotestroom.h"
#include "settings/video/kivoobrinsourcemodel.h"
#include "video/kivoroomvideoemptypage.h"
#include "video/kivoroomvideoseatcell.h"
#include "video/kivoroomvideoseatcontroller.h"
#include "video/kivoroomvideoseatpage.h"
#include "video/kivovideosourceplayer.h"
#include "video/kivovideosourceplayersurface.h"

#include <QDialog>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

KivoRoomEngineTesting *face()
{
    return KivoRoomEngineTesting::instance();
}

// Each call makes a new source object, so two calls with the same id give sources that do not
// compare equal as pointers. Tests that check identity keep the returned pointer in a variable.
// The second constructor argument is the id in upper case, "a" giving "A".
VideoSourceModel sourceOf(const QString &id)
{
    return VideoSourceModel(new KivoObrinSourceModel(id, id.toUpper(), nullptr, true, true));
}

// The muted flag comes first: state(false, true) is an unmuted member with video, state(true,
// true) a muted one with video.
QVariantMap state(bool muted, bool video)
{
    return {{QStringLiteral("muted"), muted}, {QStringLiteral("video"), video}};
}

// A cell without a source adds an empty string instead of being skipped, so position i in the list
// stays cell i of the page and a missing source shows up in a comparison.
QStringList cellIds(KivoRoomVideoSeatPage *page)
{
    QStringList ids;
    for (KivoRoomVideoSeatCell *cell : page->cells())
        ids.append(cell->source() ? cell->source()->id() : QString());
    return ids;
}

// A member's camera source that counts how often a view pulls its frame.
class CountingSource : public KivoObrinSourceModel
{
public:
    explicit CountingSource(const QString &id)
        : KivoObrinSourceModel(id, id.toUpper(), nullptr, true, true)
    {
    }
    // Counts the call before handing it to the base class, so a pull that brings no new frame is
    // counted too. The frame, the timestamp and the result are the base class's own.
    bool currentFrame(QImage &frame, qint64 &timestamp) override
    {
        ++pulls;
        return KivoObrinSourceModel::currentFrame(frame, timestamp);
    }
    int pulls = 0;
};

// A member whose camera stream plays, with its source presenting; null when either fails.
QSharedPointer<CountingSource> playingMember(KivoRoomEngineMediaTesting &media, const QString &id)
{
    // The id serves as both user id and name here, and again for the stream below, so pushFrame
    // and pushSoundLevel can address the member by that same id.
    face()->addMember(id, id, KivoUserRoleAttendee, state(false, true));
    const QSharedPointer<KivoStreamModelQt> stream = media.addStream(id, id, true);
    stream->setVideoActive(true);
    stream->setAutomaticQuality(false);
    stream->enablePlay(true);
    // Play starts asynchronously, so the event loop must run until the state is 2. A timeout gives
    // a null pointer, which callers check with QVERIFY. The macro cannot be used in here, because
    // it leaves the function with a plain return and this one has a result.
    if (!QTest::qWaitFor([&stream] { return stream->playState() == 2; }))
        return {};
    auto source = QSharedPointer<CountingSource>::create(id);
    return source->startPresent() ? source : QSharedPointer<CountingSource>();
}

// Counts the paints of a view's viewport: those of the whole viewport and those of a part.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QWidget *viewport)
        : m_viewport(viewport)
    {
        // Qt drops an event filter when the filter object is destroyed, so a watch counts for just
        // its own lifetime. Tests create it after the warm-up paints, and the counts then start
        // from zero.
        viewport->installEventFilter(this);
    }
    int whole = 0;
    int part = 0;

protected:
    // Sees each event before the viewport does and sorts the paints by how much of the viewport
    // their region covers.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            const QRegion painted = static_cast<QPaintEvent *>(event)->region();
            // Takes the painted region away from the full rectangle. With a 200 x 200 viewport, a
            // paint of 200 x 200 leaves nothing and counts as whole, while a paint of 20 x 20
            // leaves the rest and counts as a part.
            if (QRegion(m_viewport->rect()).subtracted(painted).isEmpty())
                ++whole;
            else
                ++part;
        }
        // False lets the event go on to the viewport. Returning true would swallow the paint, and
        // the view under test would never draw.
        return false;
    }

private:
    // Not owned. It is read only while an event of this viewport is being delivered, when the
    // widget is still alive.
    QWidget *m_viewport;
};

// Shows the page, 400 x 200, with the sources' seats in one row of `columns`.
bool showSeatRow(KivoRoomVideoSeatPage &page, const QVector<VideoSourceModel> &sources, int columns)
{
    // The layout has to be set before relayoutSeats, since a page without one creates no cells.
    // The final wait matters as well: a window that is not yet exposed gets no paint events, so
    // the paint counts would mean nothing. A timeout there returns false.
    auto *grid = new KivoGridLayout(1, nullptr);
    grid->setMaxRowColumnDisplayCountOfEqualMode(1, columns);
    page.setSeatLayout(grid);
    page.resize(400, 200);
    page.show();
    page.relayoutSeats(sources, true, false);
    return QTest::qWaitForWindowExposed(&page);
}

// Fires one tick of the helper by hand, so a test decides how many ticks fall between two frames.
// The slot is looked up by name at run time and must keep that name. processEvents then delivers
// the paints that the tick asked for; without it they would still be queued when the counts are
// read.
void renderTick(KivoRenderHelper &helper)
{
    QMetaObject::invokeMethod(&helper, "renderTimeout");
    QCoreApplication::processEvents();
}

} // namespace

// Tests share the process-wide engine, so each one enters the room with its own role and adds its
// own members, and cleanup leaves the room again. Within a test the usual order is members and
// streams first, then sources, then the page with a layout, then its seats.
class TestKivoRoomVideoSeats : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, ahead of the data function below, which already reads the kText_ values when it
    // builds its rows.
    void initTestCase()
    {
        initUiTexts();
    }

    // Qt Test calls this after each test and each data row, also after a failed one. A failing
    // QVERIFY returns early from the test, so leaving the room at the end of the test body would
    // not be reliable.
    void cleanup()
    {
        KivoTestRoom::leave();
    }

    void cellFollowsItsSource()
    {
        QVERIFY(KivoTestRoom::enter(QStringLiteral("me"), QStringLiteral("Me"), KivoUserRoleHost));
        face()->addMember(QStringLiteral("a"), QStringLiteral("A"), KivoUserRoleAttendee, state(false, true));
        KivoRoomVideoSeatCell cell(1, nullptr);
        QCOMPARE(cell.player()->objectName(), QStringLiteral("video_player"));
        QVERIFY(cell.surface());
        const VideoSourceModel a = sourceOf(QStringLiteral("a"));
        const VideoSourceModel b = sourceOf(QStringLiteral("b"));
        cell.attachSource(a);
        // Attaching the same source a second time must change nothing; the source is still the
        // same pointer afterwards.
        cell.attachSource(a);
        QCOMPARE(cell.source(), a);
        cell.attachSource(b);
        QCOMPARE(cell.source(), b);

        // The old source no longer reaches the cell.
        QSignalSpy toast(&cell, &KivoRoomVideoSeatCell::selfNetworkQualityBad);
        // Bad quality is reported on the replaced source on purpose: if its connection were still
        // there, this could raise the toast. The single count of 0 below covers this emission and
        // the good quality of the own source. Only bad quality on the own attached source brings
        // the count to 1.
        emit a->networkQualityChanged(false);
        cell.attachSource(sourceOf(QStringLiteral("me")));
        emit cell.source()->networkQualityChanged(true);
        QCOMPARE(toast.count(), 0);
        emit cell.source()->networkQualityChanged(false);
        QCOMPARE(toast.count(), 1);

        // See him only: the attached source's id, or cleared.
        const QSharedPointer<KivoRoomModelQt> room = KivoTestRoom::engine()->roomManager()->currentRoom();
        cell.attachSource(sourceOf(QStringLiteral("a")));
        // The signal carries only a flag, so the cell has to supply the id from the source
        // attached at that moment. That is why "a" is attached again first; the cell still held
        // "me".
        emit cell.surface()->seeHimRequest(true);
        QCOMPARE(room->seeHimOnlyId(), QStringLiteral("a"));
        emit cell.surface()->seeHimRequest(false);
        QCOMPARE(room->seeHimOnlyId(), QString());
        // Unlike the see-him-only request, this signal carries the member's id itself.
        emit cell.surface()->setSpeechRequest(QStringLiteral("a"));
        QCOMPARE(room->localSpeakerId(), QStringLiteral("a"));
    }

    // A role given during the meeting, and taken back, shows on the seat's name plate at once,
    // on the own seat and on another member's, though the page keeps its cells and sources.
    void namePlateFollowsRoleChanges_data()
    {
        QTest::addColumn<int>("selfRole");
        QTest::addColumn<QString>("seat");
        QTest::addColumn<int>("role");
        // the plate's suffix before the change and with the role given
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("given");

        // The own seat has a suffix even without a role, so its plain value is not empty: the
        // plate goes from "(I-text)" to "(I-text, role)". Another member's plate goes from no
        // suffix at all to "(role)".
        const QString me = kText_I;
        QTest::newRow("member made assistant") << int(KivoUserRoleHost) << QStringLiteral("b")
                                               << int(KivoUserRoleAssistant) << QString()
                                               << QStringLiteral("(%1)").arg(kText_assist_host);
        QTest::newRow("own seat made assistant")
            << int(KivoUserRoleAttendee) << QStringLiteral("me") << int(KivoUserRoleAssistant)
            << QStringLiteral("(%1)").arg(me) << QStringLiteral("(%1, %2)").arg(me, kText_assist_host);
        QTest::newRow("member made host") << int(KivoUserRoleAttendee) << QStringLiteral("b") << int(KivoUserRoleHost)
                                          << QString()
                                          << QStringLiteral("(%1)").arg(kText_conference_detail_host_description_p);
        QTest::newRow("member made administrator") << int(KivoUserRoleHost) << QStringLiteral("b")
                                                   << int(KivoUserRoleAdministrator) << QString()
                                                   << QStringLiteral("(%1)").arg(kText_admin);
    }

    void namePlateFollowsRoleChanges()
    {
        QFETCH(int, selfRole);
        QFETCH(QString, seat);
        QFETCH(int, role);
        QFETCH(QString, plain);
        QFETCH(QString, given);
        QVERIFY(KivoTestRoom::enter(QStringLiteral("me"), QStringLiteral("Me"), selfRole));
        face()->addMember(QStringLiteral("b"), QStringLiteral("B"), KivoUserRoleAttendee, state(false, true));
        KivoRoomVideoSeatPage page(1, Qt::Vertical, nullptr);
        page.resize(600, 400);
        page.setSeatLayout(new KivoGridLayout(1, nullptr));
        page.relayoutSeats({sourceOf(QStringLiteral("me")), sourceOf(QStringLiteral("b"))}, true, false);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        KivoVideoSourcePlayerSurface *surface = nullptr;
        // The seat is looked up by source id, so the test does not depend on the order of the
        // cells. The surface pointer is then kept across both role changes, which works because
        // the page keeps its cells.
        for (KivoRoomVideoSeatCell *cell : page.cells())
            if (cell->source() && cell->source()->id() == seat)
                surface = cell->surface();
        QVERIFY(surface);
        // the name may give way to the plate's width; the suffix stays whole
        const auto suffix = [surface] {
            const QString text = surface->userDisplayText();
            return text.endsWith(QLatin1Char(')')) ? text.mid(text.lastIndexOf(QLatin1Char('('))) : QString();
        };
        QCOMPARE(suffix(), plain);

        const QList<KivoRoomVideoSeatCell *> cells = page.cells();
        QVERIFY(face()->changeRole(seat, role));
        // The change may reach the plate through the event loop after changeRole has returned, so
        // the check polls instead of reading once.
        QTRY_COMPARE(suffix(), given);
        // Takes the role back: the own user returns to the role it entered with, the other member
        // to attendee, the role it was added with.
        QVERIFY(face()->changeRole(seat, seat == QLatin1String("me") ? selfRole : int(KivoUserRoleAttendee)));
        QTRY_COMPARE(suffix(), plain);
        // The same cell pointers as before the changes show that the plates were updated in place
        // and not by building new cells.
        QCOMPARE(page.cells(), cells);
    }

    // The constructor flag picks the form: false gives a 50 pixel image and one text, true an 80
    // pixel image and a further text. The labels are found by object name, so renaming one breaks
    // this test even if the page looks the same.
    void emptyPageForms()
    {
        KivoRoomVideoEmptyPage small(false, nullptr);
        QCOMPARE(small.objectName(), QStringLiteral("video_seats_view"));
        QCOMPARE(small.findChild<QLabel *>(QStringLiteral("video_seats_tips_image"))->height(), 50);
        QVERIFY(small.findChild<QLabel *>(QStringLiteral("video_seats_tips_text")));
        QVERIFY(!small.findChild<QLabel *>(QStringLiteral("video_seats_more_tips_text")));
        KivoRoomVideoEmptyPage large(true, nullptr);
        QCOMPARE(large.findChild<QLabel *>(QStringLiteral("video_seats_tips_image"))->height(), 80);
        QVERIFY(large.findChild<QLabel *>(QStringLiteral("video_seats_more_tips_text")));
    }

    void pageReusesCells()
    {
        QVERIFY(KivoTestRoom::enter(QStringLiteral("me"), QStringLiteral("Me"), KivoUserRoleHost));
        KivoRoomVideoSeatPage page(1, Qt::Vertical, nullptr);
        page.resize(600, 400);
        page.show();
        const QVector<VideoSourceModel> sources = {sourceOf(QStringLiteral("a")), sourceOf(QStringLiteral("b")),
                                                   sourceOf(QStringLiteral("c"))};
        page.relayoutSeats(sources, true, false); // no layout yet: nothing
        QVERIFY(page.cells().isEmpty());

        page.setSeatLayout(new KivoGridLayout(1, nullptr));
        // The spy starts after the call without a layout, so its counts begin with the first
        // relayout that really creates cells.
        QSignalSpy changed(&page, &KivoRoomVideoSeatPage::videoSourcesChanged);
        page.relayoutSeats(sources, true, false);
        QCOMPARE(cellIds(&page), QStringList({"a", "b", "c"}));
        QCOMPARE(changed.count(), 1);
        const QList<KivoRoomVideoSeatCell *> cells = page.cells();
        QCOMPARE(cells.first()->player()->displayMode(), 2);

        // The same sources with other flags: the cells stay, and the signal is not sent again
        // because the list did not change. The display mode stays 2 when only the first flag
        // changes and becomes 1 when the last one is set.
        page.relayoutSeats(sources, false, false);
        QCOMPARE(page.cells(), cells);
        QCOMPARE(cells.first()->player()->displayMode(), 2);
        page.relayoutSeats(sources, false, true);
        QCOMPARE(page.cells(), cells);
        QCOMPARE(cells.first()->player()->displayMode(), 1);
        QCOMPARE(changed.count(), 1);

        // Fewer sources: the first cells are rebound, the rest go.
        page.relayoutSeats({sources.at(2)}, false, false);
        QCOMPARE(cellIds(&page), QStringList({"c"}));
        QCOMPARE(page.cells().first(), cells.first());
        page.relayoutSeats({}, false, false);
        QVERIFY(page.cells().isEmpty());
        // One signal for the first three sources, one for the cut to "c" and one for the empty
        // list make 3. The last one carries the empty list.
        QCOMPARE(changed.count(), 3);
        QVERIFY(changed.last().first().value<QVector<VideoSourceModel>>().isEmpty());

        // A new layout keeps the cells; none removes them.
        page.relayoutSeats(sources, false, false);
        // The sources are not passed again: the page lays out the cells it already has with the
        // new layout.
        page.setSeatLayout(new KivoGalleryLayout(nullptr));
        QCOMPARE(cellIds(&page), QStringList({"a", "b", "c"}));
        page.setSeatLayout(nullptr);
        QVERIFY(page.cells().isEmpty());
        QVERIFY(!page.seatLayout());
    }

    // A modal window opened over the meeting (a file picker, say) blocks the seat page's window:
    // the page takes the notice without looping through its scroll bar.
    void modalWindowOverThePage()
    {
        QVERIFY(KivoTestRoom::enter(QStringLiteral("me"), QStringLiteral("Me"), KivoUserRoleHost));
        KivoRoomVideoSeatPage page(1, Qt::Vertical, nullptr);
        page.resize(600, 400);
        page.setSeatLayout(new KivoGridLayout(1, nullptr));
        page.relayoutSeats({sourceOf(QStringLiteral("a")), sourceOf(QStringLiteral("b"))}, true, false);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QDialog picker;
        // A modal dialog opened with show() blocks the page's window but returns at once, unlike
        // exec(), so the test can carry on while the block is in force.
        picker.setModal(true);
        picker.show();
        QTRY_VERIFY(picker.isVisible());
        picker.close();
        QCOMPARE(cellIds(&page), QStringList({"a", "b"}));
    }

    void hiddenMutedStreamsStopUntilEnough()
    {
        QVERIFY(KivoTestRoom::enter(QStringLiteral("me"), QStringLiteral("Me"), KivoUserRoleHost));
        KivoRoomEngine *engine = KivoTestRoom::engine();
        KivoRoomEngineMediaTesting media(engine->streamManager(), engine->deviceManager(), engine->mediaPlayer());
        // A limit of 5 streams leaves the page a pull budget of 4, as checked right after the page
        // is created.
        media.setMaxPlayStreamCount(5);
        // Seats 0-3 visible (the own seat first), 4-7 hidden: 4, 5, 6 muted, 7 not.
        QVector<VideoSourceModel> sources = {sourceOf(QStringLiteral("me"))};
        QMap<QString, QSharedPointer<KivoStreamModelQt>> streams;
        streams.insert(QStringLiteral("me"), media.addStream(QStringLiteral("me"), QStringLiteral("Me"), true));
        for (int i = 1; i < 8; ++i) {
            const QString id = QStringLiteral("m%1").arg(i);
            face()->addMember(id, id, KivoUserRoleAttendee, state(i >= 4 && i <= 6, true));
            streams.insert(id, media.addStream(id, id, true));
            sources.append(sourceOf(id));
        }
        KivoRoomVideoSeatPage page(1, Qt::Vertical, nullptr);
        QCOMPARE(page.pullBudget(), 4);
        auto *grid = new KivoGridLayout(1, nullptr);
        grid->setMaxRowColumnDisplayCountOfEqualMode(2, 2);
        page.setSeatLayout(grid);
        page.resize(400, 400);
        page.show();
        page.relayoutSeats(sources, true, false);
        // The number of visible rows and columns is settled by the layout as events run. The test
        // waits for 2 x 2 = 4 seats, so that the visible and hidden indexes passed below match the
        // grid.
        QTRY_COMPARE(grid->visibleRow() * grid->visibleColumn(), 4);

        // Two streams play: need = 2 + 4 - 4 = 2.
        for (const QString &id : {QStringLiteral("m4"), QStringLiteral("m5")}) {
            streams.value(id)->enablePlay(true);
            QTRY_COMPARE(streams.value(id)->playState(), 2);
        }
        QCOMPARE(engine->streamManager()->playingStreamCount(), 2);
        // Set before the journal is cleared. The journal then holds only calls made by the policy,
        // and an entry for the own stream can only mean that the policy touched it.
        streams.value(QStringLiteral("me"))->setVideoActive(true);
        media.enableJournal(true);
        media.clearJournal();
        // The numbers are positions in the sources list: 0 is the own seat and 4 is m4. The first
        // list is the visible seats, the second the hidden ones.
        page.updateVideoActiveState({0, 1, 2, 3}, {4, 5, 6, 7});

        QTRY_COMPARE(streams.value(QStringLiteral("m4"))->playState(), 0);
        QTRY_COMPARE(streams.value(QStringLiteral("m5"))->playState(), 0);
        // Journal entries are looked up by stream id and method name. Stopping m4 and m5 already
        // meets the need of 2, so the third muted member, m6, gets no enablePlay call at all.
        QVERIFY(media.journal(streams.value(QStringLiteral("m6"))->id() + QStringLiteral(".enablePlay")).isEmpty());
        QVERIFY(!streams.value(QStringLiteral("m6"))->isVideoActive());
        // The unmuted hidden member keeps (gets) its audio.
        QVERIFY(streams.value(QStringLiteral("m7"))->isAudioActive());
        QVERIFY(streams.value(QStringLiteral("m1"))->isVideoActive());
        // The own stream is never touched.
        const QString own = streams.value(QStringLiteral("me"))->id();
        QVERIFY(media.journal(own + QStringLiteral(".enablePlay")).isEmpty());
        QVERIFY(media.journal(own + QStringLiteral(".setVideoActive")).isEmpty());
        QVERIFY(streams.value(QStringLiteral("me"))->isVideoActive());

        // Shown again (the seats scrolled back, or the video scene back in front), the streams
        // the policy stopped play again; a stream it never stopped is left as it is.
        media.clearJournal();
        // Only the three muted members are passed, now as visible. For m4 and m5 the policy undoes
        // its own stop; m6 must not be started just because it came into view.
        page.updateVideoActiveState({4, 5, 6}, {});
        QTRY_COMPARE(streams.value(QStringLiteral("m4"))->playState(), 2);
        QTRY_COMPARE(streams.value(QStringLiteral("m5"))->playState(), 2);
        QVERIFY(media.journal(streams.value(QStringLiteral("m6"))->id() + QStringLiteral(".enablePlay")).isEmpty());

        // Pulling stopped: the policy only logs; the own seat still paints.
        page.stopAllPullVideos();
        QVERIFY(!page.isPullStreamActive());
        media.clearJournal();
        // The same call as the one that stopped two streams earlier, now with pulling off. The
        // whole journal must stay empty, while rendering stays on for the own seat and goes off
        // for the member next to it.
        page.updateVideoActiveState({0, 1, 2, 3}, {4, 5, 6, 7});
        QVERIFY(media.journal().isEmpty());
        QVERIFY(page.cells().first()->player()->isRenderEnabled());
        QVERIFY(!page.cells().at(1)->player()->isRenderEnabled());
    }

    void seatsPaintOncePerNewFrame()
    {
        QVERIFY(KivoTestRoom::enter(QStringLiteral("me"), QStringLiteral("Me"), KivoUserRoleHost));
        KivoRoomEngine *engine = KivoTestRoom::engine();
        KivoRoomEngineMediaTesting media(engine->streamManager(), engine->deviceManager(), engine->mediaPlayer());
        QVector<VideoSourceModel> sources;
        // Holds the same objects as the sources list, but with their own type, so the test can
        // read the pull counts.
        QVector<QSharedPointer<CountingSource>> counting;
        for (const QString &id : {QStringLiteral("a"), QStringLiteral("b")}) {
            const QSharedPointer<CountingSource> source = playingMember(media, id);
            QVERIFY(source);
            counting.append(source);
            sources.append(source);
        }
        KivoRenderHelper helper(nullptr);
        KivoRoomVideoSeatPage page(1, Qt::Vertical, nullptr);
        QVERIFY(showSeatRow(page, sources, 2));
        QCOMPARE(page.cells().size(), 2);
        KivoVideoSourcePlayer *players[] = {page.cells().at(0)->player(), page.cells().at(1)->player()};
        for (KivoVideoSourcePlayer *player : players)
            helper.addWidget(player);
        for (const QString &id : {QStringLiteral("a"), QStringLiteral("b")})
            QVERIFY(media.pushFrame(id, true, KivoRoomEngineMediaTesting::makeFrame(QSize(320, 180), Qt::gray)));
        KivoRoomEngineMediaTesting::settle();
        renderTick(helper);
        QTRY_VERIFY(players[0]->drawnFrameCount() > 0 && players[1]->drawnFrameCount() > 0);
        // A second settle and tick lets work left over from the first frames run out, so the
        // baselines taken below do not move by themselves.
        KivoRoomEngineMediaTesting::settle();
        renderTick(helper);

        // Member a sends three frames, b none; the timer ticks three times per frame. The seat
        // paints all of its view itself: nothing beneath it is painted with its frames.
        PaintWatch first(players[0]->viewport());
        PaintWatch second(players[1]->viewport());
        // Watches the cell widget under the player. Since the viewport declares itself opaque, Qt
        // has no need to paint the parent first, and this count has to stay 0.
        PaintWatch beneath(page.cells().at(0));
        QVERIFY(players[0]->viewport()->testAttribute(Qt::WA_OpaquePaintEvent));
        const quint64 drawn[] = {players[0]->drawnFrameCount(), players[1]->drawnFrameCount()};
        const int pulls[] = {counting.at(0)->pulls, counting.at(1)->pulls};
        for (int frame = 1; frame <= 3; ++frame) {
            QVERIFY(media.pushFrame(QStringLiteral("a"), true,
                                    KivoRoomEngineMediaTesting::makeFrame(QSize(320, 180), QColor::fromHsv(frame * 90, 200, 200))));
            KivoRoomEngineMediaTesting::settle();
            // Three frames with three ticks each make nine ticks but only three pulls and three
            // paints. After frame 2, for example, the seat has 2 whole paints and 2 more pulls
            // than at the start. Each frame has another hue, so no two are alike.
            for (int tick = 0; tick < 3; ++tick)
                renderTick(helper);
            QTRY_COMPARE(first.whole, frame);
            QCOMPARE(players[0]->drawnFrameCount(), drawn[0] + frame);
            QCOMPARE(counting.at(0)->pulls, pulls[0] + frame);
        }
        QCOMPARE(beneath.whole + beneath.part, 0);
        QCOMPARE(second.whole, 0);
        QCOMPARE(players[1]->drawnFrameCount(), drawn[1]);
        QCOMPARE(counting.at(1)->pulls, pulls[1]);

        // A sound level moves b's level bar only: no paint of its whole video.
        KivoVideoSourcePlayerSurface *overlay = page.cells().at(1)->surface();
        QVERIFY(overlay);
        QVERIFY(media.pushSoundLevel(QStringLiteral("b"), true, 80, true));
        QTRY_COMPARE(counting.at(1)->soundLevel(), 80);
        renderTick(helper);
        QTRY_VERIFY(overlay->levelSteps() > 2);
        for (int tick = 0; tick < 3; ++tick)
            renderTick(helper);
        QCOMPARE(second.whole, 0);
        QCOMPARE(players[1]->drawnFrameCount(), drawn[1]);
        QCOMPARE(counting.at(1)->pulls, pulls[1]);
        // Another level of the same step draws nothing again; a level of another step that comes
        // with a frame is drawn in the frame's paint, not in a paint of its own.
        const int parts = second.part;
        QVERIFY(media.pushSoundLevel(QStringLiteral("b"), true, 90, true));
        QTRY_COMPARE(counting.at(1)->soundLevel(), 90);
        for (int tick = 0; tick < 3; ++tick)
            renderTick(helper);
        QCOMPARE(second.part, parts);
        const int loud = overlay->levelSteps();
        QVERIFY(media.pushSoundLevel(QStringLiteral("b"), true, 10, true));
        QVERIFY(media.pushFrame(QStringLiteral("b"), true, KivoRoomEngineMediaTesting::makeFrame(QSize(320, 180), Qt::blue)));
        KivoRoomEngineMediaTesting::settle();
        QTRY_COMPARE(counting.at(1)->soundLevel(), 10);
        for (int tick = 0; tick < 3; ++tick)
            renderTick(helper);
        QTRY_COMPARE(second.whole, 1);
        QCOMPARE(second.part, parts);
        QVERIFY(overlay->levelSteps() > 2 && overlay->levelSteps() < loud);

        // A page that is not shown pulls, converts and paints nothing.
        page.hide();
        const int hiddenPulls = counting.at(0)->pulls;
        const quint64 hiddenDrawn = players[0]->drawnFrameCount();
        for (int frame = 0; frame < 3; ++frame) {
            QVERIFY(media.pushFrame(QStringLiteral("a"), true, KivoRoomEngineMediaTesting::makeFrame(QSize(320, 180), Qt::red)));
            KivoRoomEngineMediaTesting::settle();
            renderTick(helper);
        }
        QCOMPARE(counting.at(0)->pulls, hiddenPulls);
        QCOMPARE(players[0]->drawnFrameCount(), hiddenDrawn);
        // Shown again, it paints the latest frame once.
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        renderTick(helper);
        // Three frames came while the page was hidden, yet the count rises by just 1: the view
        // takes the latest frame and does not catch up on the others.
        QTRY_COMPARE(players[0]->drawnFrameCount(), hiddenDrawn + 1);
        // The seat is about 200 x 200, half of the 400 pixel row, so this point lies near the
        // middle of the picture. grab() paints the widget again, which is why it comes after the
        // count has been checked.
        QCOMPARE(players[0]->grab().toImage().pixelColor(100, 100), QColor(Qt::red));
    }

    void aLevelBetweenFramesIsPaintedWithTheNextFrame()
    {
        QVERIFY(KivoTestRoom::enter(QStringLiteral("me"), QStringLiteral("Me"), KivoUserRoleHost));
        KivoRoomEngine *engine = KivoTestRoom::engine();
        KivoRoomEngineMediaTesting media(engine->streamManager(), engine->deviceManager(), engine->mediaPlayer());
        face()->addMember(QStringLiteral("a"), QStringLiteral("a"), KivoUserRoleAttendee, state(false, true));
        const QSharedPointer<KivoStreamModelQt> stream = media.addStream(QStringLiteral("a"), QStringLiteral("a"), true);
        stream->setVideoActive(true);
        stream->setAutomaticQuality(false);
        stream->enablePlay(true);
        QTRY_COMPARE(stream->playState(), 2);
        auto source = QSharedPointer<CountingSource>::create(QStringLiteral("a"));
        QVERIFY(source->startPresent());
        KivoRenderHelper helper(nullptr);
        KivoRoomVideoSeatPage page(1, Qt::Vertical, nullptr);
        QVERIFY(showSeatRow(page, {source}, 1));
        KivoVideoSourcePlayer *player = page.cells().at(0)->player();
        KivoVideoSourcePlayerSurface *overlay = page.cells().at(0)->surface();
        QVERIFY(overlay);
        helper.addWidget(player);
        QVERIFY(media.pushFrame(QStringLiteral("a"), true, KivoRoomEngineMediaTesting::makeFrame(QSize(320, 180), Qt::gray)));
        KivoRoomEngineMediaTesting::settle();
        // No tick is sent by hand in this test or the next one; the painting has to come about by
        // itself while the event loop runs.
        QTRY_VERIFY(player->drawnFrameCount() > 0);

        // While frames come, a level that comes between two of them asks for no paint of its own
        // (told to the seat at the moment the level reaches its source)...
        QSignalSpy asked(player, &KivoVideoSourcePlayer::frameArrived);
        const int quiet = overlay->levelSteps();
        QVERIFY(media.pushSoundLevel(QStringLiteral("a"), true, 80, true));
        QTRY_COMPARE(source->soundLevel(), 80);
        QCOMPARE(asked.count(), 0);
        // ... and is drawn in the next frame's paint.
        const quint64 drawn = player->drawnFrameCount();
        QVERIFY(media.pushFrame(QStringLiteral("a"), true, KivoRoomEngineMediaTesting::makeFrame(QSize(320, 180), Qt::blue)));
        KivoRoomEngineMediaTesting::settle();
        QTRY_COMPARE(player->drawnFrameCount(), drawn + 1);
        QVERIFY(overlay->levelSteps() > quiet);

        // Without a next frame, the level is shown all the same.
        const int loud = overlay->levelSteps();
        QVERIFY(media.pushSoundLevel(QStringLiteral("a"), true, 5, false));
        QTRY_VERIFY(overlay->levelSteps() < loud);
        // The overlay dropped to the lower level, but the frame count did not move: the level was
        // shown without drawing another video frame.
        QCOMPARE(player->drawnFrameCount(), drawn + 1);
    }

    void aRoundOfFramesWithTheirLevelsIsOnePaintPerSeat()
    {
        QVERIFY(KivoTestRoom::enter(QStringLiteral("me"), QStringLiteral("Me"), KivoUserRoleHost));
        KivoRoomEngine *engine = KivoTestRoom::engine();
        KivoRoomEngineMediaTesting media(engine->streamManager(), engine->deviceManager(), engine->mediaPlayer());
        const QStringList ids = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        QVector<VideoSourceModel> sources;
        for (const QString &id : ids) {
            const QSharedPointer<CountingSource> source = playingMember(media, id);
            QVERIFY(source);
            sources.append(source);
        }
        KivoRenderHelper helper(nullptr);
        KivoRoomVideoSeatPage page(1, Qt::Vertical, nullptr);
        QVERIFY(showSeatRow(page, sources, 3));
        QCOMPARE(page.cells().size(), 3);
        QVector<KivoVideoSourcePlayer *> players;
        for (KivoRoomVideoSeatCell *cell : page.cells()) {
            players.append(cell->player());
            helper.addWidget(cell->player());
        }
        for (const QString &id : ids)
            QVERIFY(media.pushFrame(id, true, KivoRoomEngineMediaTesting::makeFrame(QSize(128, 72), Qt::gray)));
        KivoRoomEngineMediaTesting::settle();
        for (KivoVideoSourcePlayer *player : players)
            QTRY_VERIFY(player->drawnFrameCount() > 0);
        // The first frames place the overlay's items: let what that asks for run out.
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();

        // Rounds in which every member's level steps and its frame follows: each seat's frame
        // and level glyph are drawn in one paint of the whole seat, and nothing of it after.
        for (int round = 1; round <= 3; ++round) {
            QVector<int> steps;
            QVector<quint64> drawn;
            // A PaintWatch is a QObject and cannot be copied, so the watches are held by pointer.
            // They are destroyed at the end of the round, and the next round starts with fresh
            // counts.
            std::vector<std::unique_ptr<PaintWatch>> watches;
            for (int i = 0; i < players.size(); ++i) {
                steps.append(page.cells().at(i)->surface()->levelSteps());
                drawn.append(players.at(i)->drawnFrameCount());
                watches.emplace_back(new PaintWatch(players.at(i)->viewport()));
            }
            // The level goes 90, 5, 90 over the three rounds, so it changes step each time.
            // Repeating a level would leave the glyph as it was, and the check on the steps below
            // would fail.
            const int level = round % 2 ? 90 : 5;
            for (const QString &id : ids)
                QVERIFY(media.pushSoundLevel(id, true, level, round % 2));
            for (const QString &id : ids)
                QVERIFY(media.pushFrame(id, true, KivoRoomEngineMediaTesting::makeFrame(QSize(128, 72), QColor::fromHsv(round * 90, 200, 200))));
            KivoRoomEngineMediaTesting::settle();
            for (int i = 0; i < players.size(); ++i)
                QTRY_COMPARE(players.at(i)->drawnFrameCount(), drawn.at(i) + 1);
            // What a paint leaves to do is posted: let it run out.
            for (int turn = 0; turn < 3; ++turn)
                QCoreApplication::processEvents();
            for (int i = 0; i < players.size(); ++i) {
                QCOMPARE(watches.at(i)->whole, 1);
                QCOMPARE(watches.at(i)->part, 0);
                QVERIFY(page.cells().at(i)->surface()->levelSteps() != steps.at(i));
            }
        }
    }

    void controllerArrangesTheSeats()
    {
        // The limits are set before the room is entered. A row count of 0 is not taken as it is:
        // the grid ends up with 3 rows, while the column count of 4 is used unchanged.
        face()->setRoomConfig(QStringLiteral("max_meeting_room_video_row_count"), 0);
        face()->setRoomConfig(QStringLiteral("max_meeting_room_video_column_count"), 4);
        QVERIFY(KivoTestRoom::enter(QStringLiteral("me"), QStringLiteral("Me"), KivoUserRoleHost));
        auto *controller = new KivoRoomVideoSeatController(KivoCoreService::instance()->roomService()->roomControllerManager());
        // Called by name through the meta-object. The seat page and its grid are used only after
        // this call.
        QVERIFY(QMetaObject::invokeMethod(controller, "onInitView"));
        KivoRoomVideoSeatPage *page = controller->seatPage();
        QVERIFY(page);
        QCOMPARE(controller->viewForLayoutMode(RoomService::LayoutModeGallery), page);
        auto *grid = qobject_cast<KivoGridLayout *>(page->seatLayout());
        QVERIFY(grid);
        QCOMPARE(grid->maxRows(), 3);
        QCOMPARE(grid->maxColumns(), 4);
        // Without an audio-only switch nothing is pulled.
        QVERIFY(!page->isPullStreamActive());

        page->relayoutSeats({sourceOf(QStringLiteral("a")), sourceOf(QStringLiteral("b"))}, false, false);
        const QList<KivoRoomVideoSeatCell *> cells = page->cells();
        // Choosing the gallery mode while the page already has its grid must keep both the layout
        // object and the cells, so seats do not flicker or lose their players.
        controller->setLayoutMode(RoomService::LayoutModeGallery);
        QCOMPARE(page->seatLayout(), grid);
        QCOMPARE(page->cells(), cells);

        QSharedPointer<QAction> audioOnly(new QAction());
        audioOnly->setCheckable(true);
        // The action is unchecked, so audio-only is off. With the action known, the next change of
        // mode turns pulling on.
        controller->setAudioOnlyAction(audioOnly);
        controller->setLayoutMode(RoomService::LayoutModeSpeaker);
        QVERIFY(qobject_cast<KivoGalleryLayout *>(page->seatLayout()));
        QVERIFY(page->isPullStreamActive());
        QCOMPARE(page->property("sharing_background").toBool(), true);

        // This mode takes the layout away, and with it the cells, but pulling stays active: having
        // no seats is not the same as having pulling stopped.
        controller->setLayoutMode(RoomService::LayoutModeEmbeddedVideo);
        QVERIFY(!page->seatLayout());
        QVERIFY(page->cells().isEmpty());
        QVERIFY(page->isPullStreamActive());
    }
};

// The test class with Q_OBJECT is defined in a .cpp, so its generated moc code has to be included
// below the class; without that include the program would not link.
QTEST_MAIN(TestKivoRoomVideoSeats)
#include "tst_kivoroomvideoseats.moc"
