// The render timer: registration once, weak entries dropped on the next tick, repaints only of
// visible widgets that carry "render_enable", of players only when their source has a new
// frame, scenes updated, and the player's registration. A player is also repainted when its
// frame arrives, without a tick, and at most once per display refresh; players start no timer,
// their overlay follows the source without one, and the timer stops once nothing needs it.

#include "settings/room/kivorenderhelper.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivoteststart.h"
#include "video/kivoroomvideoseatcell.h"
#include "video/kivovideosourceplayer.h"
#include "video/kivovideosourceplayersurface.h"

#include <QElapsedTimer>
#include <QGraphicsScene>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

class CountingWidget : public QWidget
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};

// Counts the paint events of the whole widget it watches (an overlay item repaints only a part).
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            const QRect whole = static_cast<QWidget *>(watched)->rect();
            if (QRegion(whole).subtracted(static_cast<QPaintEvent *>(event)->region()).isEmpty())
                ++paints;
        }
        return false;
    }
};

// A source that presents the frames the test gives it.
class PresentingSource : public KivoVideoSourceModel
{
public:
    PresentingSource() { setPresenting(true); }
};

QImage frame(const QColor &color)
{
    QImage image(320, 180, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// Registers the player with the test's helper only. A player made while the application's
// services run (an earlier test function started them) registers itself with the application's
// helper as well, whose passes would then paint it too, out of step with the helper measured.
void paceBy(KivoRenderHelper &helper, KivoVideoSourcePlayer *player)
{
    if (KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService()) {
        if (KivoRenderHelper *application = misc->renderHelper())
            QObject::disconnect(player, nullptr, application, nullptr);
    }
    helper.addWidget(player);
}

void tick(KivoRenderHelper &helper)
{
    QMetaObject::invokeMethod(&helper, "renderTimeout");
    QCoreApplication::processEvents();
}

} // namespace

class TestKivoRenderHelper : public QObject
{
    Q_OBJECT

private slots:
    void repaintsWhatQualifies()
    {
        KivoRenderHelper helper(this);
        QVERIFY(!helper.parent());
        QVERIFY(!helper.isTicking());

        CountingWidget enabled;
        enabled.setProperty("render_enable", true);
        CountingWidget absent;
        CountingWidget hidden;
        hidden.setProperty("render_enable", true);
        enabled.show();
        absent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&enabled));
        QVERIFY(QTest::qWaitForWindowExposed(&absent));
        QCoreApplication::processEvents();

        KivoLogCapture log;
        helper.addWidget(&enabled);
        helper.addWidget(&enabled);
        helper.addWidget(&absent);
        helper.addWidget(&hidden);
        helper.addWidget(nullptr);
        QCOMPARE(log.matching("[RenderHelper][KivoRenderHelper::addWidget] add widget: ").size(), 3);
        QVERIFY(helper.isTicking());
        const QTimer *timer = helper.findChild<QTimer *>(QStringLiteral("renderTimer"));
        QVERIFY(timer);
        QCOMPARE(timer->interval(), 66);

        const int enabledPaints = enabled.paints;
        const int absentPaints = absent.paints;
        tick(helper);
        QTRY_VERIFY(enabled.paints > enabledPaints);
        QCOMPARE(absent.paints, absentPaints);
        QCOMPARE(hidden.paints, 0);

        // The property is followed as it changes after the widget registered.
        for (const bool firstOn : {false, true}) {
            enabled.setProperty("render_enable", firstOn);
            absent.setProperty("render_enable", firstOn ? QVariant() : QVariant(true));
            QCoreApplication::processEvents();
            CountingWidget &on = firstOn ? enabled : absent;
            CountingWidget &off = firstOn ? absent : enabled;
            const int onBefore = on.paints;
            const int offBefore = off.paints;
            tick(helper);
            QTRY_VERIFY(on.paints > onBefore);
            QCOMPARE(off.paints, offBefore);
        }

        // A destroyed widget is simply gone on the next tick.
        auto *gone = new CountingWidget;
        gone->setProperty("render_enable", true);
        gone->show();
        helper.addWidget(gone);
        delete gone;
        tick(helper);
    }

    void scenesAndOtherObjects()
    {
        KivoRenderHelper helper(nullptr);
        QObject plain;
        helper.addWidget(&plain); // ignored, but the timer runs
        QVERIFY(helper.isTicking());
        QGraphicsScene scene;
        KivoLogCapture log;
        helper.addWidget(&scene);
        helper.addWidget(&scene);
        QCOMPARE(log.matching("add scene: ").size(), 1);
        QSignalSpy changed(&scene, &QGraphicsScene::changed);
        tick(helper);
        QTRY_COMPARE(changed.count(), 1);
    }

    void playersRegisterThemselves()
    {
        QTemporaryDir folder;
        QVERIFY(KivoTestStart::startLibrary(folder.path(), 0x01000000));
        KivoAppMiscService *misc = KivoTestStart::startAppMiscService();
        QVERIFY(misc && misc->renderHelper());
        KivoLogCapture log;
        KivoVideoSourcePlayer player(nullptr);
        QVERIFY(player.property("render_enable").toBool());
        QVERIFY(log.contains("[RenderHelper][KivoRenderHelper::addWidget] add widget: "));
        QVERIFY(log.contains(QString("[VideoSource][KivoVideoSourcePlayer::KivoVideoSourcePlayer] @@@@@@ new playerId: %1")
                                 .arg(player.playerId())));
        // A player says when it has something new: it starts no timer.
        QVERIFY(!misc->renderHelper()->isTicking());
    }

    void theTimerRunsOnlyWhileSomethingNeedsIt()
    {
        KivoRenderHelper helper(nullptr);
        KivoRoomVideoSeatCell cell(0, nullptr);
        cell.resize(320, 180);
        cell.show();
        QVERIFY(QTest::qWaitForWindowExposed(&cell));
        paceBy(helper, cell.player());
        QVERIFY(!helper.isTicking());

        auto *plain = new CountingWidget;
        plain->setProperty("render_enable", true);
        plain->show();
        QVERIFY(QTest::qWaitForWindowExposed(plain));
        helper.addWidget(plain);
        QVERIFY(helper.isTicking());
        tick(helper);
        QVERIFY(helper.isTicking());
        // The tick after the last widget that needs it is gone stops the timer; the next such
        // widget starts it again.
        delete plain;
        tick(helper);
        QVERIFY(!helper.isTicking());
        auto scene = std::make_unique<QGraphicsScene>();
        helper.addWidget(scene.get());
        QVERIFY(helper.isTicking());
        scene.reset();
        tick(helper);
        QVERIFY(!helper.isTicking());
    }

    void theOverlayFollowsItsSourceWithoutATick()
    {
        KivoRenderHelper helper(nullptr);
        KivoRoomVideoSeatCell cell(0, nullptr);
        cell.resize(320, 180);
        auto source = QSharedPointer<PresentingSource>::create();
        cell.attachSource(source);
        cell.show();
        QVERIFY(QTest::qWaitForWindowExposed(&cell));
        paceBy(helper, cell.player());
        QVERIFY(!helper.isTicking());
        KivoVideoSourcePlayerSurface *overlay = cell.surface();
        QVERIFY(overlay);
        const int silent = overlay->levelSteps();

        source->updateSoundLevel(80, true);
        QTRY_VERIFY(overlay->levelSteps() > silent);
        source->updateSoundLevel(0, false);
        QTRY_COMPARE(overlay->levelSteps(), silent);
        // A frame is painted when it arrives, and the overlay shows it has one.
        const quint64 drawn = cell.player()->drawnFrameCount();
        source->setFrame(frame(Qt::gray), 0);
        QTRY_COMPARE(cell.player()->drawnFrameCount(), drawn + 1);
        QVERIFY(!helper.isTicking());
    }

    void aTickPaintsTheVideoOfEverySeatThatHasANewFrame()
    {
        // The seat's video and overlay are painted in the player's viewport, which covers the
        // seat: a tick must reach it, not only the seat around it, but only when its source has a
        // frame the seat has not painted yet.
        KivoRenderHelper helper(nullptr);
        QWidget page;
        page.resize(640, 360);
        auto *cell = new KivoRoomVideoSeatCell(0, &page);
        cell->setGeometry(0, 0, 320, 180);
        auto *other = new KivoRoomVideoSeatCell(0, &page);
        other->setGeometry(320, 180, 320, 180);
        auto first = QSharedPointer<PresentingSource>::create();
        auto second = QSharedPointer<PresentingSource>::create();
        cell->attachSource(first);
        other->attachSource(second);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCoreApplication::processEvents();
        PaintCounter firstPaints;
        PaintCounter secondPaints;
        cell->player()->viewport()->installEventFilter(&firstPaints);
        other->player()->viewport()->installEventFilter(&secondPaints);
        paceBy(helper, cell->player());
        paceBy(helper, other->player());
        first->setFrame(frame(Qt::gray), 0);
        second->setFrame(frame(Qt::gray), 0);
        tick(helper);
        QTRY_VERIFY(firstPaints.paints > 0 && secondPaints.paints > 0);
        for (int round = 0; round < 3; ++round) {
            const int before[] = {firstPaints.paints, secondPaints.paints};
            first->setFrame(frame(Qt::red), round);
            second->setFrame(frame(Qt::blue), round);
            tick(helper);
            QTRY_COMPARE(firstPaints.paints, before[0] + 1);
            QTRY_COMPARE(secondPaints.paints, before[1] + 1);
            // Nothing new: the next ticks paint nothing.
            tick(helper);
            tick(helper);
            QCOMPARE(firstPaints.paints, before[0] + 1);
            QCOMPARE(secondPaints.paints, before[1] + 1);
        }
        // One source sends, the other stays still.
        const int still = secondPaints.paints;
        const quint64 drawn = cell->player()->drawnFrameCount();
        first->setFrame(frame(Qt::green), 9);
        tick(helper);
        QTRY_COMPARE(cell->player()->drawnFrameCount(), drawn + 1);
        QCOMPARE(secondPaints.paints, still);
    }

    void aFrameIsPaintedWhenItArrivesAtMostOncePerRefresh()
    {
        KivoRenderHelper helper(nullptr);
        KivoRoomVideoSeatCell cell(0, nullptr);
        cell.resize(320, 180);
        auto source = QSharedPointer<PresentingSource>::create();
        cell.attachSource(source);
        cell.show();
        QVERIFY(QTest::qWaitForWindowExposed(&cell));
        KivoVideoSourcePlayer *player = cell.player();
        paceBy(helper, player);
        // No tick comes: whatever is painted is painted because a frame arrived.
        QTimer *timer = helper.findChild<QTimer *>(QStringLiteral("renderTimer"));
        QVERIFY(timer);
        timer->stop();
        const QTimer *refresh = helper.findChild<QTimer *>(QStringLiteral("refreshTimer"));
        QVERIFY(refresh);
        QVERIFY(helper.refreshInterval() >= 2 && helper.refreshInterval() <= 50);

        quint64 drawn = player->drawnFrameCount();
        source->setFrame(frame(Qt::gray), 0);
        QTRY_COMPARE(player->drawnFrameCount(), drawn + 1);

        // Frames that arrive before the next refresh are painted together, the latest shown.
        QTRY_VERIFY(!refresh->isActive());
        QCoreApplication::processEvents();
        drawn = player->drawnFrameCount();
        const QColor colors[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::magenta};
        for (const QColor &color : colors)
            source->setFrame(frame(color), 1);
        QTRY_COMPARE(player->drawnFrameCount(), drawn + 1);
        QTRY_VERIFY(!refresh->isActive());
        QCoreApplication::processEvents();
        QCOMPARE(player->drawnFrameCount(), drawn + 1);

        // Frames coming as fast as they can are painted at most once per display refresh.
        drawn = player->drawnFrameCount();
        QElapsedTimer elapsed;
        elapsed.start();
        int frames = 0;
        while (player->drawnFrameCount() < drawn + 5 && elapsed.elapsed() < 10000) {
            for (int i = 0; i < 3; ++i, ++frames)
                source->setFrame(frame(QColor::fromHsv(frames % 360, 200, 200)), frames + 1);
            QCoreApplication::processEvents();
        }
        const qint64 paints = qint64(player->drawnFrameCount() - drawn);
        QCOMPARE(paints, 5);
        QVERIFY2(paints <= elapsed.elapsed() / helper.refreshInterval() + 1,
                 qPrintable(QStringLiteral("%1 paints in %2 ms").arg(paints).arg(elapsed.elapsed())));
        QVERIFY(frames > paints);

        // A hidden player is not painted when its frame arrives.
        cell.hide();
        drawn = player->drawnFrameCount();
        source->setFrame(frame(Qt::cyan), 2);
        QTRY_VERIFY(!refresh->isActive());
        QCoreApplication::processEvents();
        QCOMPARE(player->drawnFrameCount(), drawn);
    }
};

QTEST_MAIN(TestKivoRenderHelper)
#include "tst_kivorenderhelper.moc"
