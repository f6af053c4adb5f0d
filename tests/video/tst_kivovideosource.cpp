// Video sources and the player that paints them: the source's defaults, frames and statistics,
// presenting a member's stream of the room engine (frames from the engine's thread, one
// connection of each kind however often it starts), the render-zone aggregate; the player's
// frame rectangle, render-zone reports, background icon, attach and context menu; the own camera's
// frames made at the size they are shown at.

#include "app/kivouitexts.h"
#include "platform/kivoroomengine/kivomediathread.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/testing/kivoroomenginemediatesting.h"
#include "platform/kivoroomengine/kivostreammodelqt.h"
#include "platform/kivoutils/kivomenu.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/oscompat/kivotimescale.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivocountingpaintengine.h"
#include "tests/support/kivorecordingpaintdevice.h"
#include "tests/support/kivotestroom.h"
#include "settings/video/kivoobrinsourcemodel.h"
#include "settings/video/kivovideosourcemodelprivate.h"
#include "video/kivovideosourceplayer.h"
#include "video/kivovideosourceplayersurface.h"

#include <QAction>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>

namespace {

// The engine's stream class, with its receivers counted (the source connects to it).
class InspectedStream : public KivoStreamModelQt
{
public:
    InspectedStream()
        : KivoStreamModelQt(QStringLiteral("s1"), QStringLiteral("u1"), QStringLiteral("Bob"), true, Kind::Remote)
    {
    }
    int connections(const char *signal) const { return receivers(signal); }
};

QSharedPointer<KivoObrinSourceModel> newSource(const QString &id = QStringLiteral("u1"))
{
    return QSharedPointer<KivoObrinSourceModel>::create(id, QStringLiteral("Bob"), nullptr, true, true);
}

// A source presenting a fixed stream, holding the given frame.
// The frame a source hands its players now (null before the first).
QImage currentFrameOf(KivoVideoSourceModel &source)
{
    QImage frame;
    qint64 timestamp = 0;
    source.currentFrame(frame, timestamp);
    return frame;
}

QSharedPointer<KivoObrinSourceModel> presentingSource(const QImage &frame)
{
    auto source = newSource();
    source->setStream(QSharedPointer<KivoStreamModelQt>::create(QStringLiteral("s1"), QStringLiteral("u1"),
                                                                QStringLiteral("Bob"), true,
                                                                KivoStreamModelQt::Kind::Remote));
    source->startPresent();
    if (!frame.isNull())
        source->setFrame(frame, 0);
    return source;
}

QImage frameOf(int width, int height)
{
    QImage frame(width, height, QImage::Format_RGB32);
    frame.fill(Qt::darkGreen);
    return frame;
}

// A frame whose colours change across it, so that whatever is drawn over it in part shows how.
QImage gradientFrame(int width, int height, int hue)
{
    QImage frame(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            frame.setPixel(x, y, QColor::fromHsv((hue + x / 3) % 360, 128 + y % 128, 64 + (x + y) % 192).rgb());
    }
    return frame;
}

bool nearly(const QRectF &a, const QRectF &b)
{
    return qAbs(a.x() - b.x()) < 0.01 && qAbs(a.y() - b.y()) < 0.01 && qAbs(a.width() - b.width()) < 0.01
           && qAbs(a.height() - b.height()) < 0.01;
}

// An item that counts how often the view asks for its bounds (collecting the items it is to
// draw, setting up each one's style option) and has it painted.
class ProbeItem : public QGraphicsItem
{
public:
    QRectF boundingRect() const override
    {
        ++queried;
        return QRectF(0, 0, 40, 20);
    }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        ++painted;
        painter->fillRect(QRectF(0, 0, 40, 20), QColor(200, 30, 30));
    }
    mutable int queried = 0;
    int painted = 0;
};

// A large seat showing a gradient frame, shown: its name plate with the level glyph at the
// bottom, the camera and "more" buttons at the top.
class LargeSeat
{
public:
    LargeSeat()
        : source(presentingSource(gradientFrame(640, 360, 0)))
        , surface(new KivoVideoSourcePlayerSurface(1))
        , player(nullptr, surface)
    {
        source->updateSoundLevel(20, true);
        camera.setCheckable(true);
        camera.setProperty("add_to_menu", true);
        player.resize(640, 360);
        player.show();
    }
    bool attach()
    {
        if (!QTest::qWaitForWindowExposed(&player))
            return false;
        player.attach(source);
        surface->setCameraAction(&camera);
        surface->setMoreButtonVisible(true);
        return surface->cameraButton()->isVisible() && surface->moreButton()->isVisible();
    }
    // What the set-up posted runs out.
    void settle()
    {
        for (int turn = 0; turn < 5; ++turn) {
            player.viewport()->repaint();
            QCoreApplication::processEvents();
        }
    }
    // The colour a shot of the view shows on the left of the button.
    QColor buttonShown(const QImage &shot, KivoToolButton *button) const
    {
        QPointF at;
        for (QGraphicsItem *item : surface->items()) {
            auto *proxy = qgraphicsitem_cast<QGraphicsProxyWidget *>(item);
            if (proxy && proxy->widget() == button->window())
                at = proxy->scenePos() + button->mapTo(button->window(), QPoint(4, button->height() / 2));
        }
        return shot.pixelColor(player.mapFromScene(at));
    }

    QSharedPointer<KivoObrinSourceModel> source;
    KivoVideoSourcePlayerSurface *surface;
    QAction camera;
    KivoVideoSourcePlayer player;
};

} // namespace

class TestKivoVideoSource : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        kivoSetTimeScale(0.01);
        initUiTexts();
        KivoVideoSourceModel::registerMetaTypes();
    }

    void newSourceDefaults()
    {
        auto source = newSource();
        QCOMPARE(source->resolution(), QSize(16, 9));
        QCOMPARE(source->quality(), 3);
        QCOMPARE(source->videoState(), 1);
        QImage frame;
        qint64 timestamp = -1;
        QVERIFY(!source->currentFrame(frame, timestamp));
        QVERIFY(source->isValid() && source->isStreamSource());
        QCOMPARE(source->description(), QStringLiteral("Bob"));
        QCOMPARE(source->closeAction()->data().toString(), QStringLiteral("u1"));
        QVERIFY(!KivoObrinSourceModel(QStringLiteral("u2"), QString(), nullptr, false, true).closeAction());
        KivoVideoSourceModel base;
        QVERIFY(!base.isValid() && !base.startPresent());
        QCOMPARE(base.quality(), 0);

        QCOMPARE(source->ensureAction(QStringLiteral("mute")), source->ensureAction(QStringLiteral("mute")));
        QCOMPARE(source->ensureAction(QStringLiteral("mute"))->objectName(), QStringLiteral("mute"));
        source->setAction(QString(), QSharedPointer<QAction>::create(nullptr));
        source->setAction(QStringLiteral("camera"), QSharedPointer<QAction>());
        QVERIFY(!source->action(QStringLiteral("camera")));

        QVERIFY(!source->setResolution(QSize()));
        QVERIFY(!source->setResolution(QSize(0, 10)));
        QVERIFY(!source->setResolution(QSize(16, 9)));
        QSignalSpy resized(source->privateModel(), &KivoVideoSourceModelPrivate::resolutionChanged_p);
        QVERIFY(source->setResolution(QSize(640, 360)));
        QCOMPARE(resized.count(), 1);

        QSignalSpy described(source->privateModel(), &KivoVideoSourceModelPrivate::descriptionChanged_p);
        source->setDescription(QStringLiteral("Bob"));
        source->setDescription(QStringLiteral("Bob (guest)"));
        QCOMPARE(described.count(), 1);
    }

    void framesAndStaticFrames()
    {
        auto source = presentingSource(QImage());
        source->setQuality(1);
        source->onSourceFrame(QImage(), 20, true);
        QCOMPARE(source->quality(), 3);
        QCOMPARE(source->videoState(), 1);
        QCOMPARE(source->soundLevel(), 20);
        QVERIFY(source->isSoundAboveThreshold());

        const QImage frame = frameOf(320, 180);
        source->onSourceFrame(frame, 0, false);
        QCOMPARE(source->videoState(), 0);
        QCOMPARE(source->resolution(), QSize(320, 180));
        QImage current;
        qint64 timestamp = -1;
        QVERIFY(source->currentFrame(current, timestamp));
        QCOMPARE(timestamp, 0);
        // The source keeps the frame's pixels, never a copy of them.
        QCOMPARE(current.constBits(), frame.constBits());

        // A still image survives a statistics report without video; a stream frame does not.
        source->onSourceQualityUpdated({});
        QVERIFY(!source->currentFrame(current, timestamp));
        source->setStaticFrame(true, frame);
        source->onSourceQualityUpdated({});
        QVERIFY(source->currentFrame(current, timestamp));
        source->setStaticFrame(false, QImage());
        QVERIFY(source->currentFrame(current, timestamp));
    }

    void statisticsText_data()
    {
        QTest::addColumn<QVariantMap>("map");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("frameKept");
        QTest::newRow("all values") << QVariantMap{{KivoStreamModelQt::kStreamQualityVideoFramerate, 14.5},
                                                   {KivoStreamModelQt::kStreamQualityVideoBitrate, 300.25},
                                                   {KivoStreamModelQt::kStreamQualityAudioBitrate, 32},
                                                   {KivoStreamModelQt::kStreamQualityPkgLostRate, 1.5},
                                                   {KivoStreamModelQt::kStreamQualityRtt, 40},
                                                   {KivoStreamModelQt::kStreamQualityLevel, 1}}
                                    << "(640 * 360) | 14.50 f/s | 332.25 kb/s | rtt: 40 ms | pkg lost: 1.50% | level: 1"
                                    << true;
        QTest::newRow("peer-to-peer delay")
            << QVariantMap{{KivoStreamModelQt::kStreamQualityVideoFramerate, 15},
                           {KivoStreamModelQt::kStreamQualityRtt, 41},
                           {KivoStreamModelQt::kStreamQualityDelay, 100},
                           {KivoStreamModelQt::kStreamQualityDelayPeerToPeer, 180}}
            << "(640 * 360) | 15.00 f/s | 0.00 kb/s | rtt: 41 ms | pkg lost: 0.00% | level: 0 | delay: 59.5 ms"
            << true;
        QTest::newRow("no video: frame cleared")
            << QVariantMap{{KivoStreamModelQt::kStreamQualityAudioBitrate, 24}}
            << "(640 * 360) | 0.00 f/s | 24.00 kb/s | rtt: 0 ms | pkg lost: 0.00% | level: 0" << false;
    }

    void statisticsText()
    {
        QFETCH(QVariantMap, map);
        QFETCH(QString, text);
        QFETCH(bool, frameKept);
        auto source = presentingSource(frameOf(640, 360));
        source->setResolution(QSize(640, 360));
        source->onSourceQualityUpdated(map);
        QCOMPARE(source->qualityDetail(), text);
        QImage current;
        qint64 timestamp = 0;
        QCOMPARE(source->currentFrame(current, timestamp), frameKept);
    }

    void presentsAMembersStreamOfTheRoom()
    {
        auto source = newSource(QStringLiteral("sim-1"));
        QVERIFY(!source->startPresent()); // no room service

        QVERIFY(KivoTestRoom::enter(QStringLiteral("me"), QStringLiteral("Me"), KivoUserRoleHost));
        QVERIFY(!newSource(QStringLiteral("nobody"))->startPresent());
        KivoRoomEngine *engine = KivoTestRoom::engine();
        KivoRoomEngineMediaTesting media(engine->streamManager(), engine->deviceManager(), engine->mediaPlayer());
        const QSharedPointer<KivoStreamModelQt> stream =
            media.addStream(QStringLiteral("sim-1"), QStringLiteral("Sim"), true);
        stream->setVideoActive(true);
        stream->setAutomaticQuality(false);
        stream->enablePlay(true);
        QTRY_COMPARE(stream->playState(), 2);

        QVERIFY(source->startPresent());
        QVERIFY(source->startPresent());
        QVERIFY(source->isPresenting());
        QSignalSpy network(source.data(), &KivoVideoSourceModel::networkQualityChanged);
        QVERIFY(media.pushFrame(QStringLiteral("sim-1"), true, KivoRoomEngineMediaTesting::makeFrame(QSize(320, 240), Qt::red), 30));
        QTRY_COMPARE(source->resolution(), QSize(320, 240));
        QCOMPARE(source->videoState(), 0);
        QVERIFY(media.pushQuality(QStringLiteral("sim-1"), true, 2));
        QTRY_COMPARE(source->quality(), 2);
        QVERIFY(media.pushNetworkQuality(QStringLiteral("sim-1"), true, false));
        QTRY_COMPARE(network.count(), 1);

        // Stopped: no frames, but the sound level keeps moving.
        QVERIFY(source->stopPresent());
        QCOMPARE(source->quality(), 3);
        QVERIFY(media.pushFrame(QStringLiteral("sim-1"), true, KivoRoomEngineMediaTesting::makeFrame(QSize(160, 120), Qt::blue)));
        QVERIFY(media.pushSoundLevel(QStringLiteral("sim-1"), true, 55, true));
        QTRY_COMPARE(source->soundLevel(), 55);
        KivoRoomEngineMediaTesting::settle();
        QCOMPARE(source->resolution(), QSize(320, 240));

        // Stopping disconnects the stream it bound, even when the member's stream is gone.
        QVERIFY(source->startPresent());
        media.removeStream(QStringLiteral("sim-1"), true);
        QVERIFY(source->stopPresent());
        QVERIFY(!QObject::disconnect(stream.data(), &KivoStreamModelQt::frameAvailable, source.data(),
                                     &KivoObrinSourceModel::onSourceFrame));
        QVERIFY(QObject::disconnect(stream.data(), &KivoStreamModelQt::soundLevelChanged, source.data(),
                                    &KivoVideoSourceModel::updateSoundLevel));
        KivoTestRoom::leave();
    }

    void framesWaitingForTheGuiThreadAreDeliveredLatestOnly()
    {
        QVERIFY(KivoTestRoom::enter(QStringLiteral("me"), QStringLiteral("Me"), KivoUserRoleHost));
        KivoRoomEngine *engine = KivoTestRoom::engine();
        KivoRoomEngineMediaTesting media(engine->streamManager(), engine->deviceManager(), engine->mediaPlayer());
        QVector<QSharedPointer<KivoObrinSourceModel>> sources;
        for (const QString &id : {QStringLiteral("sim-1"), QStringLiteral("sim-2")}) {
            const QSharedPointer<KivoStreamModelQt> stream = media.addStream(id, id, true);
            stream->setVideoActive(true);
            stream->setAutomaticQuality(false);
            stream->enablePlay(true);
            QTRY_COMPARE(stream->playState(), 2);
            sources.append(newSource(id));
            QVERIFY(sources.last()->startPresent());
        }
        const quint64 first = sources.at(0)->frameSerial();
        const quint64 second = sources.at(1)->frameSerial();

        // Frames made while the GUI thread is busy: each source takes only the last one.
        for (int i = 0; i < 20; ++i) {
            QVERIFY(media.pushFrame(QStringLiteral("sim-1"), true,
                                    KivoRoomEngineMediaTesting::makeFrame(QSize(100 + i, 80), Qt::red)));
            QVERIFY(media.pushFrame(QStringLiteral("sim-2"), true,
                                    KivoRoomEngineMediaTesting::makeFrame(QSize(200 + i, 90), Qt::blue), 40));
        }
        KivoRoomEngineMediaTesting::settle();
        QCOMPARE(sources.at(0)->frameSerial(), first + 1);
        QCOMPARE(sources.at(1)->frameSerial(), second + 1);
        QCOMPARE(sources.at(0)->resolution(), QSize(119, 80));
        QCOMPARE(sources.at(1)->resolution(), QSize(219, 90));
        QCOMPARE(sources.at(1)->soundLevel(), 40);

        // The next frame is delivered again; after stopping, a waiting frame is dropped.
        QVERIFY(media.pushFrame(QStringLiteral("sim-1"), true,
                                KivoRoomEngineMediaTesting::makeFrame(QSize(64, 48), Qt::green)));
        QTRY_COMPARE(sources.at(0)->resolution(), QSize(64, 48));
        QVERIFY(media.pushFrame(QStringLiteral("sim-2"), true,
                                KivoRoomEngineMediaTesting::makeFrame(QSize(32, 24), Qt::green)));
        KivoMediaThread::sync();
        QVERIFY(sources.at(1)->stopPresent());
        const quint64 stopped = sources.at(1)->frameSerial();
        KivoRoomEngineMediaTesting::settle();
        QCOMPARE(sources.at(1)->frameSerial(), stopped);
        QCOMPARE(sources.at(1)->resolution(), QSize(219, 90));

        // A source that goes away with a frame on its way is not called.
        QVERIFY(media.pushFrame(QStringLiteral("sim-1"), true,
                                KivoRoomEngineMediaTesting::makeFrame(QSize(16, 16), Qt::green)));
        KivoMediaThread::sync();
        sources.clear();
        KivoRoomEngineMediaTesting::settle();
        KivoTestRoom::leave();
    }

    void oneConnectionOfEachKind()
    {
        auto stream = QSharedPointer<InspectedStream>::create();
        auto source = newSource();
        source->setStream(stream);
        for (int round = 0; round < 3; ++round) {
            QVERIFY(source->startPresent());
            QVERIFY(source->startPresent());
            QCOMPARE(stream->connections(SIGNAL(frameAvailable(QImage, int, bool))), 1);
            QCOMPARE(stream->connections(SIGNAL(qualityChanged(int))), 1);
            QCOMPARE(stream->connections(SIGNAL(qualityDetailUpdated(QVariantMap))), 1);
            QCOMPARE(stream->connections(SIGNAL(networkQualityChanged(bool))), 1);
            QCOMPARE(stream->connections(SIGNAL(soundLevelChanged(int, bool))), 1);
            QVERIFY(source->stopPresent());
            QCOMPARE(stream->connections(SIGNAL(frameAvailable(QImage, int, bool))), 0);
            QCOMPARE(stream->connections(SIGNAL(soundLevelChanged(int, bool))), 1);
        }
    }

    void renderZoneAggregate()
    {
        auto source = newSource();
        KivoVideoSourceModelPrivate *model = source->privateModel();
        QSignalSpy layer(source.data(), &KivoVideoSourceModel::playLayerChangeRequst);
        KivoLogCapture log;
        model->addPlayerSmallRenderZoneFlag(1, false); // the first player always reports
        QCOMPARE(layer.count(), 1);
        QCOMPARE(layer.last().first().toBool(), false);
        QVERIFY(log.contains("[VideoSource][KivoVideoSourceModelPrivate::addPlayerSmallRenderZoneFlag] !!!!!! "
                             "playerId: 1 small flag is change from true to false"));
        model->addPlayerSmallRenderZoneFlag(2, false);
        QCOMPARE(layer.count(), 1);
        model->addPlayerSmallRenderZoneFlag(3, true);
        QCOMPARE(layer.count(), 1);
        model->removePlayerSmallRenderZoneFlag(1);
        model->removePlayerSmallRenderZoneFlag(99);
        QCOMPARE(layer.count(), 1);
        model->removePlayerSmallRenderZoneFlag(2); // the only large player left
        QCOMPARE(layer.count(), 2);
        QCOMPARE(layer.last().first().toBool(), true);
        QVERIFY(log.contains("[VideoSource][KivoVideoSourceModelPrivate::removePlayerSmallRenderZoneFlag] !!!!!! "
                             "playerId: 2 small flag is change from 0 to 1"));

        auto small = newSource();
        QSignalSpy smallLayer(small.data(), &KivoVideoSourceModel::playLayerChangeRequst);
        small->privateModel()->addPlayerSmallRenderZoneFlag(7, true);
        QCOMPARE(smallLayer.count(), 1);
        QCOMPARE(smallLayer.last().first().toBool(), true);
    }

    void frameRectangle_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QRectF>("expected");
        QTest::newRow("fit") << 1 << QSize(1280, 720) << QRectF(-2.25, 85.25, 404.5, 229.5);
        QTest::newRow("fill") << 2 << QSize(1280, 720) << QRectF(-157.81, -2.25, 715.61, 404.5);
        QTest::newRow("stretch") << 0 << QSize(1280, 720) << QRectF(-2.25, -2.25, 404.5, 404.5);
        QTest::newRow("fit, portrait") << 1 << QSize(360, 640) << QRectF(85.25, -2.25, 229.5, 404.5);
    }

    void frameRectangle()
    {
        QFETCH(int, mode);
        QFETCH(QSize, frame);
        QFETCH(QRectF, expected);
        KivoVideoSourcePlayer player(nullptr);
        player.setDisplayMode(mode);
        player.resize(400, 400);
        player.show();
        auto source = presentingSource(frameOf(frame.width(), frame.height()));
        QSignalSpy rects(&player, &KivoVideoSourcePlayer::videoFrameRectFUpdated);
        player.attach(source);
        player.grab();
        QVERIFY2(nearly(player.frameRect(), expected), qPrintable(QString("%1 %2 %3 %4")
                                                                    .arg(player.frameRect().x())
                                                                    .arg(player.frameRect().y())
                                                                    .arg(player.frameRect().width())
                                                                    .arg(player.frameRect().height())));
        QVERIFY(nearly(rects.last().first().toRectF(), expected));
        // Unchanged size: not computed again.
        const int count = rects.count();
        player.grab();
        QCOMPARE(rects.count(), count);
        player.dettach();
        QVERIFY(rects.last().first().toRectF().isNull());
    }

    void additiveFrameShowsOnALightPanel()
    {
        // The camera menu's preview adds its frames; on the menu's light panel the frame still
        // shows as it is.
        QWidget panel;
        QPalette light = panel.palette();
        light.setColor(QPalette::Base, Qt::white);
        light.setColor(QPalette::Window, Qt::white);
        panel.setPalette(light);
        panel.resize(240, 160);
        auto *player = new KivoVideoSourcePlayer(&panel);
        player->setAdditiveComposition(true);
        player->setDisplayMode(2);
        player->setGeometry(16, 16, 208, 117);
        panel.show();
        auto source = presentingSource(frameOf(640, 360));
        player->attach(source);
        const QImage shot = player->grab().toImage();
        QCOMPARE(shot.pixelColor(shot.width() / 2, shot.height() / 2), QColor(Qt::darkGreen));
    }

    void mirroredFrameIsTurnedByThePainter_data()
    {
        QTest::addColumn<bool>("mirrored");
        QTest::addColumn<bool>("additive");
        QTest::newRow("as it is") << false << false;
        QTest::newRow("mirrored") << true << false;
        QTest::newRow("mirrored, added") << true << true;
    }

    void mirroredFrameIsTurnedByThePainter()
    {
        QFETCH(bool, mirrored);
        QFETCH(bool, additive);
        // Left half red, right half blue; the own view shows it the other way round.
        QImage halves(640, 360, QImage::Format_RGB32);
        halves.fill(Qt::red);
        QPainter(&halves).fillRect(320, 0, 320, 360, Qt::blue);
        auto source = presentingSource(halves);
        source->setMirrored(mirrored);
        KivoVideoSourcePlayer player(nullptr);
        player.setAdditiveComposition(additive);
        player.setDisplayMode(2);
        player.resize(320, 180);
        player.attach(source);
        const QImage shot = player.grab().toImage();
        QCOMPARE(shot.pixelColor(40, 90), QColor(mirrored ? Qt::blue : Qt::red));
        QCOMPARE(shot.pixelColor(280, 90), QColor(mirrored ? Qt::red : Qt::blue));
        // Switching the mirror is something new to paint.
        QCOMPARE(player.drawnFrameCount(), quint64(1));
        source->setMirrored(!mirrored);
        QVERIFY(player.hasNewFrame());
        const QImage again = player.grab().toImage();
        QCOMPARE(again.pixelColor(40, 90), QColor(mirrored ? Qt::red : Qt::blue));
    }

    void theCameraIsMadeAtTheSizeItIsShownAt_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QSize>("camera");
        QTest::addColumn<QSize>("view");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("mirrored");
        // The size the frames reach the source at while the view shows them.
        QTest::addColumn<QSize>("delivered");
        const int own = int(KivoStreamModelQt::Kind::OwnMain);
        QTest::newRow("own camera, fitted") << own << QSize(1280, 720) << QSize(320, 200) << 1 << false << QSize(320, 180);
        QTest::newRow("own camera, mirrored") << own << QSize(1280, 720) << QSize(320, 180) << 1 << true << QSize(320, 180);
        // Filled: only the part that shows is made (a pixel more on each side), as a part of the
        // picture at the size it is laid out at (356x200).
        QTest::newRow("local preview, filled and mirrored")
            << int(KivoStreamModelQt::Kind::Preview) << QSize(1280, 720) << QSize(320, 200) << 2 << true << QSize(322, 200);
        QTest::newRow("own camera smaller than its view")
            << own << QSize(160, 90) << QSize(320, 180) << 1 << true << QSize(160, 90);
        // A member's picture is fitted where it is decoded as well, not in the view's paint.
        QTest::newRow("a member's camera")
            << int(KivoStreamModelQt::Kind::Remote) << QSize(1280, 720) << QSize(320, 180) << 1 << true << QSize(320, 180);
        QTest::newRow("a member's camera, filled")
            << int(KivoStreamModelQt::Kind::Remote) << QSize(640, 360) << QSize(320, 200) << 2 << false << QSize(322, 200);
        QTest::newRow("a member's camera smaller than its view")
            << int(KivoStreamModelQt::Kind::Remote) << QSize(320, 180) << QSize(640, 360) << 1 << false << QSize(320, 180);
    }

    void theCameraIsMadeAtTheSizeItIsShownAt()
    {
        QFETCH(int, kind);
        QFETCH(QSize, camera);
        QFETCH(QSize, view);
        QFETCH(int, mode);
        QFETCH(bool, mirrored);
        QFETCH(QSize, delivered);
        const auto stream = QSharedPointer<KivoStreamModelQt>::create(QStringLiteral("s1"), QStringLiteral("me"),
                                                                      QStringLiteral("Me"), true,
                                                                      KivoStreamModelQt::Kind(kind));
        auto source = newSource(QStringLiteral("me"));
        source->setStream(stream);
        QVERIFY(source->startPresent());
        source->setMirrored(mirrored);
        KivoVideoSourcePlayer player(nullptr);
        player.setDisplayMode(mode);
        player.resize(view);
        player.attach(source);
        player.show();
        QVERIFY(QTest::qWaitForWindowExposed(&player));
        // The camera's picture: left half red, right half blue.
        QImage halves(camera, QImage::Format_RGB32);
        halves.fill(Qt::red);
        QPainter(&halves).fillRect(camera.width() / 2, 0, camera.width() / 2, camera.height(), Qt::blue);
        const auto deliver = [&] {
            const quint64 serial = source->frameSerial();
            stream->deliverFrame(halves, true);
            return QTest::qWaitFor([&] { return source->frameSerial() > serial; });
        };
        const auto shownSize = [&] { return currentFrameOf(*source).size(); };
        QVERIFY(deliver());
        QCOMPARE(shownSize(), delivered);
        QCOMPARE(source->resolution(), camera);
        if (mode == 2)
            QCOMPARE(KivoStreamModelQt::wholeOf(currentFrameOf(*source)), QSize(356, 200));

        // Whoever turned it, the view shows the picture turned once when mirrored, and as it
        // came when not, also before the next frame after the mirror was switched.
        const int left = view.width() / 6;
        const int right = view.width() - view.width() / 6;
        for (const bool turned : {mirrored, !mirrored}) {
            source->setMirrored(turned);
            const QImage shot = player.grab().toImage();
            QCOMPARE(shot.pixelColor(left, view.height() / 2), QColor(turned ? Qt::blue : Qt::red));
            QCOMPARE(shot.pixelColor(right, view.height() / 2), QColor(turned ? Qt::red : Qt::blue));
        }

        // Hidden, the view no longer asks for its size.
        player.hide();
        QVERIFY(deliver());
        QCOMPARE(shownSize(), camera);
    }

    // A seat that fills its area with a member's picture shows only a part of it: the stream
    // hears that part, the picture is made of only that part (as the decoder makes it), and the
    // seat still lays the picture out by its own shape, drawing the part where it lies in it:
    // the same pixels as the whole picture drawn cropped. The part follows the seat's size while
    // the pictures come; with a second view of another size the whole picture comes again.
    void aCroppedSeatIsGivenOnlyItsVisiblePart_data()
    {
        QTest::addColumn<bool>("mirrored");
        QTest::newRow("as it comes") << false;
        QTest::newRow("mirrored") << true;
    }

    void aCroppedSeatIsGivenOnlyItsVisiblePart()
    {
        QFETCH(bool, mirrored);
        const QSize sent(1280, 720);
        const auto stream = QSharedPointer<KivoStreamModelQt>::create(QStringLiteral("s1"), QStringLiteral("u1"),
                                                                      QStringLiteral("Bob"), true,
                                                                      KivoStreamModelQt::Kind::Remote);
        stream->setPlayState(2);
        auto source = newSource(QStringLiteral("u1"));
        source->setStream(stream);
        QVERIFY(source->startPresent());
        source->setMirrored(mirrored);
        // The picture at any size: red across, green down, and blue changing every pixel across
        // so that a part a pixel off its place shows.
        const auto pictureAt = [](const QSize &size) {
            QImage picture(size, QImage::Format_RGB32);
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x)
                    picture.setPixel(x, y, qRgb(x * 255 / size.width(), y * 255 / size.height(), (x % 3) * 120));
            return picture;
        };
        // As the decoder makes it: at the size shown, only the part shown, unturned.
        const auto deliver = [&] {
            const QSize size = stream->shownSize();
            const QRect part = stream->shownPartUnturned();
            QImage frame = pictureAt(size.isEmpty() ? sent : size);
            if (!part.isEmpty()) {
                frame = frame.copy(part);
                KivoStreamModelQt::markPart(frame, size, part.topLeft());
            }
            const quint64 serial = source->frameSerial();
            stream->deliverFrame(frame, sent);
            return QTest::qWaitFor([&] { return source->frameSerial() > serial; });
        };
        const auto shownFrame = [&] { return currentFrameOf(*source); };
        // The seat's pixels in its middle rows (clear of its plate and buttons) against the whole
        // picture at the size shown, centred and cropped by the view.
        const auto showsTheWholeCropped = [&](KivoVideoSourcePlayer &player, QString *why) {
            const QImage shot = player.grab().toImage();
            const QSize size = stream->shownSize();
            QImage whole = pictureAt(size);
            if (mirrored)
                whole = whole.mirrored(true, false);
            const QPoint corner(qRound((shot.width() - size.width()) / 2.0), qRound((shot.height() - size.height()) / 2.0));
            for (int y = shot.height() / 4; y < shot.height() * 3 / 4; ++y)
                for (int x = 0; x < shot.width(); ++x)
                    if (shot.pixel(x, y) != whole.pixel(QPoint(x, y) - corner)) {
                        *why = QStringLiteral("at %1,%2: %3, not %4").arg(x).arg(y).arg(shot.pixel(x, y), 8, 16)
                                   .arg(whole.pixel(QPoint(x, y) - corner), 8, 16);
                        return false;
                    }
            return true;
        };

        const auto showIn = [&](KivoVideoSourcePlayer &view, int mode, const QSize &size) {
            view.setDisplayMode(mode);
            view.resize(size);
            view.attach(source);
            view.show();
            return QTest::qWaitForWindowExposed(&view);
        };
        KivoVideoSourcePlayer player(nullptr);
        QVERIFY(showIn(player, 2, QSize(320, 360)));
        QVERIFY(deliver());
        // Narrower than the picture's shape, wider, and back: each size while the pictures come.
        for (const QSize &view : {QSize(320, 360), QSize(480, 360), QSize(640, 300), QSize(300, 300)}) {
            player.resize(view);
            // (A pixel more on each side, and one a view at half a pixel touches.)
            QTRY_VERIFY2(!stream->shownPart().isEmpty() && stream->shownPart().width() <= view.width() + 3
                             && stream->shownPart().height() <= view.height() + 3,
                         qPrintable(QStringLiteral("%1x%2: %3,%4 %5x%6 of %7x%8").arg(view.width()).arg(view.height())
                                        .arg(stream->shownPart().x()).arg(stream->shownPart().y())
                                        .arg(stream->shownPart().width()).arg(stream->shownPart().height())
                                        .arg(stream->shownSize().width()).arg(stream->shownSize().height())));
            QVERIFY(deliver());
            // Only about what shows comes, as a part of the picture at the size it is laid out at.
            const QImage frame = shownFrame();
            const QSize whole = KivoStreamModelQt::wholeOf(frame);
            QVERIFY2(qAbs(frame.width() - view.width()) <= 3 && qAbs(frame.height() - view.height()) <= 3,
                     qPrintable(QStringLiteral("%1x%2").arg(frame.width()).arg(frame.height())));
            QCOMPARE(whole, stream->shownSize());
            QVERIFY(KivoObrinSourceModel::sameShape(sent, whole));
            QVERIFY(whole.width() > view.width() || whole.height() > view.height());
            QCOMPARE(source->resolution(), sent);
            QCOMPARE(stream->videoSize(), sent);
            // Laid out by the picture's shape, not the part's.
            const QSizeF laidOut = player.frameRect().size() - QSizeF(4, 4);
            QVERIFY2(qAbs(laidOut.width() / laidOut.height() - 16.0 / 9.0) < 0.01,
                     qPrintable(QStringLiteral("%1x%2").arg(laidOut.width()).arg(laidOut.height())));
            QString why;
            QVERIFY2(showsTheWholeCropped(player, &why), qPrintable(why));
        }

        // A second view of the same member at another size: the whole picture comes again, and
        // the seat shows the same.
        KivoVideoSourcePlayer small(nullptr);
        QVERIFY(showIn(small, 1, QSize(160, 90)));
        QTRY_VERIFY(stream->shownPart().isEmpty());
        QVERIFY(deliver());
        QCOMPARE(shownFrame().size(), stream->shownSize());
        QCOMPARE(KivoStreamModelQt::wholeOf(shownFrame()), stream->shownSize());
        QString why;
        QVERIFY2(showsTheWholeCropped(player, &why), qPrintable(why));
    }

    void aPictureMadeAtTheViewsSizeIsTaken_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QSize>("rendition");
        // Made turned already (its halves swapped and marked).
        QTest::addColumn<bool>("turnedAlready");
        QTest::addColumn<bool>("mirrored");
        QTest::addColumn<bool>("taken");
        const int own = int(KivoStreamModelQt::Kind::OwnMain);
        QTest::newRow("the view's size") << own << QSize(320, 180) << false << false << true;
        QTest::newRow("the view's size, mirrored") << own << QSize(320, 180) << false << true << true;
        QTest::newRow("the view's size, made turned") << own << QSize(320, 180) << true << true << true;
        QTest::newRow("made turned, not mirrored") << own << QSize(320, 180) << true << false << true;
        QTest::newRow("another size") << own << QSize(480, 270) << false << true << false;
        QTest::newRow("a member's picture") << int(KivoStreamModelQt::Kind::Remote) << QSize(320, 180) << false << false
                                            << true;
    }

    void aPictureMadeAtTheViewsSizeIsTaken()
    {
        QFETCH(int, kind);
        QFETCH(QSize, rendition);
        QFETCH(bool, turnedAlready);
        QFETCH(bool, mirrored);
        QFETCH(bool, taken);
        const auto stream = QSharedPointer<KivoStreamModelQt>::create(QStringLiteral("s1"), QStringLiteral("me"),
                                                                      QStringLiteral("Me"), true,
                                                                      KivoStreamModelQt::Kind(kind));
        auto source = newSource(QStringLiteral("me"));
        source->setStream(stream);
        QVERIFY(source->startPresent());
        source->setMirrored(mirrored);
        KivoVideoSourcePlayer player(nullptr);
        player.resize(320, 180);
        player.attach(source);
        player.show();
        QVERIFY(QTest::qWaitForWindowExposed(&player));
        // The stream is told the size its views show it at, and whether they mirror it.
        QTRY_COMPARE(stream->shownSize(), QSize(320, 180));
        QCOMPARE(stream->isShownTurned(), mirrored);
        const auto halves = [](const QSize &size, Qt::GlobalColor left, Qt::GlobalColor right) {
            QImage picture(size, QImage::Format_RGB32);
            picture.fill(left);
            QPainter(&picture).fillRect(size.width() / 2, 0, size.width() / 2, size.height(), right);
            return picture;
        };
        const quint64 serial = source->frameSerial();
        QImage made = turnedAlready ? halves(rendition, Qt::yellow, Qt::green) : halves(rendition, Qt::green, Qt::yellow);
        if (turnedAlready)
            KivoVideoSourceModel::markTurned(made);
        stream->offerRendition(made);
        stream->deliverFrame(halves(QSize(1280, 720), Qt::red, Qt::blue), true);
        QTRY_VERIFY(source->frameSerial() > serial);
        QCOMPARE(source->resolution(), QSize(1280, 720));
        const QImage shot = player.grab().toImage();
        const QColor left = taken ? (mirrored ? Qt::yellow : Qt::green) : (mirrored ? Qt::blue : Qt::red);
        const QColor right = taken ? (mirrored ? Qt::green : Qt::yellow) : (mirrored ? Qt::red : Qt::blue);
        QCOMPARE(shot.pixelColor(50, 90), left);
        QCOMPARE(shot.pixelColor(270, 90), right);

        // Not shown any more: the stream hears so.
        QVERIFY(source->stopPresent());
        QCOMPARE(stream->shownSize(), QSize());
    }

    void aFrameIsFittedOnlyToAViewOfItsShape_data()
    {
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QSize>("view");
        QTest::addColumn<QSize>("fitted");
        QTest::newRow("smaller view") << QSize(1280, 720) << QSize(320, 180) << QSize(320, 180);
        QTest::newRow("within a pixel of the shape") << QSize(640, 360) << QSize(426, 240) << QSize(426, 240);
        QTest::newRow("another shape") << QSize(1280, 960) << QSize(320, 180) << QSize(1280, 960);
        QTest::newRow("two pixels off the shape") << QSize(640, 360) << QSize(426, 236) << QSize(640, 360);
        QTest::newRow("larger view") << QSize(320, 180) << QSize(640, 360) << QSize(320, 180);
        QTest::newRow("no view") << QSize(640, 360) << QSize() << QSize(640, 360);
    }

    void aFrameIsFittedOnlyToAViewOfItsShape()
    {
        QFETCH(QSize, frame);
        QFETCH(QSize, view);
        QFETCH(QSize, fitted);
        QImage picture(frame, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        const QImage made = KivoObrinSourceModel::fitToView(picture, view, false);
        QCOMPARE(made.size(), fitted);
        QCOMPARE(made.pixelColor(made.width() / 2, made.height() / 2), QColor(Qt::darkCyan));
    }

    void aFrameOfTheViewsSizeIsCopiedPixelForPixel_data()
    {
        QTest::addColumn<QSize>("view");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("mirrored");
        QTest::addColumn<bool>("additive");
        // The device's pixels to the view's (the view's size is in the view's pixels).
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("filled") << QSize(320, 180) << 2 << false << false << 1.0;
        QTest::newRow("fitted") << QSize(320, 180) << 1 << false << false << 1.0;
        QTest::newRow("mirrored") << QSize(320, 180) << 2 << true << false << 1.0;
        QTest::newRow("mirrored, added") << QSize(320, 180) << 2 << true << true << 1.0;
        QTest::newRow("fitted between bars") << QSize(320, 200) << 1 << false << false << 1.0;
        QTest::newRow("a pixel wider") << QSize(321, 180) << 1 << false << false << 1.0;
        QTest::newRow("device pixels of another ratio, filled") << QSize(256, 144) << 2 << false << false << 1.25;
        QTest::newRow("device pixels of another ratio, mirrored") << QSize(256, 144) << 2 << true << false << 1.25;
        QTest::newRow("device pixels of another ratio, between bars") << QSize(256, 160) << 1 << false << false << 1.25;
    }

    void aFrameOfTheViewsSizeIsCopiedPixelForPixel()
    {
        QFETCH(QSize, view);
        QFETCH(int, mode);
        QFETCH(bool, mirrored);
        QFETCH(bool, additive);
        QFETCH(qreal, ratio);
        // One-pixel squares of red and blue: any resampling mixes them.
        QImage checks(320, 180, QImage::Format_RGB32);
        for (int y = 0; y < checks.height(); ++y) {
            for (int x = 0; x < checks.width(); ++x)
                checks.setPixel(x, y, (x + y) % 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
        }
        checks.setPixel(0, 0, qRgb(0, 255, 0));
        auto source = presentingSource(checks);
        source->setMirrored(mirrored);
        KivoVideoSourcePlayer player(nullptr);
        player.setAdditiveComposition(additive);
        player.setDisplayMode(mode);
        player.resize(view);
        player.attach(source);
        QImage shot;
        if (ratio == 1.0) {
            shot = player.grab().toImage().convertToFormat(QImage::Format_RGB32);
        } else {
            shot = QImage(qRound(view.width() * ratio), qRound(view.height() * ratio), QImage::Format_RGB32);
            shot.setDevicePixelRatio(ratio);
            player.QWidget::render(&shot);
            shot.setDevicePixelRatio(1.0);
        }
        const QImage expected = mirrored ? checks.mirrored(true, false) : checks;
        // Where the frame lies: centred, whole pixels of the device.
        const QSize device = shot.size();
        view = device;
        const int top = (device.height() - 180) / 2;
        const int left = device.width() > 320 ? qRound((device.width() - 320) / 2.0) : 0;
        for (int y = 0; y < 180; ++y) {
            for (int x = 0; x < 320; ++x) {
                if (shot.pixel(left + x, top + y) != expected.pixel(x, y))
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is %3, not %4")
                                         .arg(x)
                                         .arg(y)
                                         .arg(QColor(shot.pixel(left + x, top + y)).name(),
                                              QColor(expected.pixel(x, y)).name())));
            }
        }
        // Beside the frame the view's own ground shows, nothing of the frame.
        for (int y : {0, top - 1, top + 180, view.height() - 1}) {
            if (y >= 0 && (y < top || y >= top + 180)) {
                const QRgb ground = shot.pixel(view.width() / 2, y);
                QVERIFY(ground != qRgb(255, 0, 0) && ground != qRgb(0, 0, 255));
            }
        }
    }

    void renderZoneReports_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("small");
        QTest::newRow("640x360") << QSize(640, 360) << true;
        QTest::newRow("641x360") << QSize(641, 360) << false;
        QTest::newRow("320x180") << QSize(320, 180) << true;
    }

    void renderZoneReports()
    {
        QFETCH(QSize, size);
        QFETCH(bool, small);
        auto source = presentingSource(frameOf(640, 360));
        KivoVideoSourcePlayer player(nullptr);
        player.setDisplayMode(2);
        player.resize(size);
        player.show();
        QSignalSpy layer(source.data(), &KivoVideoSourceModel::playLayerChangeRequst);
        player.attach(source);
        QCOMPARE(player.isSmallRenderZone(), small);
        QCOMPARE(source->privateModel()->playerFlags.value(player.playerId()), small);
        QCOMPARE(layer.count(), 1);
        QCOMPARE(layer.last().first().toBool(), small);

        // Hidden: small, reported even when unchanged.
        KivoLogCapture log;
        player.hide();
        QVERIFY(player.isSmallRenderZone());
        QVERIFY(source->privateModel()->playerFlags.value(player.playerId()));
        QVERIFY(log.contains("[VideoSource][KivoVideoSourcePlayer::setRenderZoneFlag] !!!!!! source: u1, render zone "
                             "small flag from"));
        player.dettach();
        QVERIFY(!source->privateModel()->playerFlags.contains(player.playerId()));
    }

    void backgroundIconPolicy_data()
    {
        QTest::addColumn<bool>("presenting");
        QTest::addColumn<int>("videoState");
        QTest::addColumn<int>("policy");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("video on, no frame, default policy") << true << 0 << 4 << true;
        QTest::newRow("camera off, default policy") << true << 1 << 4 << false;
        QTest::newRow("camera off, policy 2") << true << 1 << 2 << true;
        QTest::newRow("device error, policy 1") << true << 2 << 1 << true;
        QTest::newRow("device error, policy 6") << true << 2 << 6 << false;
        QTest::newRow("not presenting") << false << 0 << 7 << false;
    }

    void backgroundIconPolicy()
    {
        QFETCH(bool, presenting);
        QFETCH(int, videoState);
        QFETCH(int, policy);
        QFETCH(bool, drawn);
        auto source = presenting ? presentingSource(QImage()) : newSource();
        source->setBackgroundIcon(QStringLiteral("seat_camera_off"));
        source->setVideoState(videoState);
        KivoVideoSourcePlayer player(nullptr);
        player.setBackgroundIconPolicy(policy);
        player.resize(200, 200);
        player.attach(source);
        player.grab();
        QCOMPARE(!player.iconRect().isNull(), drawn);
        if (drawn)
            QVERIFY(QLineF(player.iconRect().center(), QPointF(100, 100)).length() < 1.5);
    }

    void placeholderAndOverlayFollowTheSourceOutsidePainting_data()
    {
        QTest::addColumn<bool>("withFrame");
        QTest::addColumn<bool>("renderEnabled");
        QTest::addColumn<bool>("placeholderShown");
        QTest::newRow("frame") << true << true << false;
        QTest::newRow("no frame yet") << false << true << true;
        QTest::newRow("rendering off") << true << false << false;
    }

    void placeholderAndOverlayFollowTheSourceOutsidePainting()
    {
        QFETCH(bool, withFrame);
        QFETCH(bool, renderEnabled);
        QFETCH(bool, placeholderShown);
        // Proxied into an outer scene, as seat pages sit in the meeting scene.
        QGraphicsScene outer;
        QGraphicsView outerView(&outer);
        auto *surface = new KivoVideoSourcePlayerSurface(1);
        auto *player = new KivoVideoSourcePlayer(nullptr, surface);
        player->resize(400, 300);
        auto *placeholder = new QWidget;
        placeholder->resize(120, 60);
        player->setPlaceholderWidget(placeholder);
        player->setPlaceholderRaised(true);
        player->setRenderEnabled(renderEnabled);
        outer.addWidget(player);
        outerView.resize(500, 400);
        outerView.show();
        auto source = presentingSource(withFrame ? frameOf(640, 360) : QImage());
        source->updateSoundLevel(40, true);
        player->attach(source);
        QCOMPARE(placeholder->isVisible(), placeholderShown);
        QVERIFY(surface->levelSteps() > 2);

        // Painting changes no widget: once what the set-up posted has run, a paint asks for no
        // further paint of either scene.
        QSignalSpy innerChanges(surface, &QGraphicsScene::changed);
        QSignalSpy outerChanges(&outer, &QGraphicsScene::changed);
        int rounds = 0;
        do {
            innerChanges.clear();
            outerChanges.clear();
            outerView.viewport()->repaint();
            QCoreApplication::processEvents();
        } while ((!innerChanges.isEmpty() || !outerChanges.isEmpty()) && ++rounds < 8);
        QVERIFY(rounds < 8);
        QCOMPARE(placeholder->isVisible(), placeholderShown);

        // The render tick brings a later frame and a silent source in.
        source->setFrame(frameOf(640, 360), 1);
        source->updateSoundLevel(0, false);
        player->syncWithSource();
        QVERIFY(!placeholder->isVisible());
        QCOMPARE(surface->levelSteps(), 2);
    }

    void theOverlayIsDrawnFromOnePicture_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("a level step") << 0;
        QTest::newRow("the pointer over a button") << 1;
        QTest::newRow("a button pressed") << 2;
    }

    void theOverlayIsDrawnFromOnePicture()
    {
        QFETCH(int, change);
        LargeSeat seat;
        auto &source = seat.source;
        KivoVideoSourcePlayerSurface *surface = seat.surface;
        KivoVideoSourcePlayer &player = seat.player;
        QVERIFY(seat.attach());
        QVERIFY(surface->levelSteps() > 2);
        seat.settle();

        // New frames without a change of the overlay: each paint draws the frame, one picture of
        // all the items and the picture of the level's step, and no picture is made again.
        const quint64 made = player.overlayPictureCount();
        QVERIFY(made > 0);
        for (int frame = 1; frame <= 3; ++frame) {
            const quint64 drawn = player.drawnFrameCount();
            source->setFrame(gradientFrame(640, 360, frame * 40), frame);
            player.renderTick();
            QTRY_COMPARE(player.drawnFrameCount(), drawn + 1);
            KivoCountingPaintEngine engine;
            KivoRecordingPaintDevice device(player.viewport()->size(), &engine);
            player.viewport()->render(&device);
            QCOMPARE(engine.images, 1);
            QCOMPARE(engine.pixmaps, 2);
        }
        QCOMPARE(player.overlayPictureCount(), made);

        // A change of what an item shows is painted at once (a paint of its part draws the items
        // one by one); the picture is made again with the next frame, once. A level step changes
        // no item: only the level's own picture is drawn anew.
        KivoToolButton *button = surface->moreButton();
        const int steps = surface->levelSteps();
        if (change == 0) {
            source->updateSoundLevel(90, true);
        } else if (change == 1) {
            QEvent enter(QEvent::Enter);
            QCoreApplication::sendEvent(button, &enter);
        } else {
            QTest::mousePress(button, Qt::LeftButton);
        }
        for (int turn = 0; turn < 5; ++turn)
            QCoreApplication::processEvents();
        QCOMPARE(player.overlayPictureCount(), made);
        const quint64 remade = made + (change == 0 ? 0 : 1);
        for (int frame = 4; frame <= 6; ++frame) {
            const quint64 drawn = player.drawnFrameCount();
            source->setFrame(gradientFrame(640, 360, 120), frame);
            player.renderTick();
            QTRY_COMPARE(player.drawnFrameCount(), drawn + 1);
            QCOMPARE(player.overlayPictureCount(), remade);
        }

        // The picture shows what drawing the items one by one shows: the same pixels, but for the
        // rounding of a colour value by one where the picture's see-through parts were first laid
        // over each other rather than over the frame.
        const QImage one = player.viewport()->grab().toImage();
        player.setOptimizationFlag(QGraphicsView::IndirectPainting, false);
        const QImage each = player.viewport()->grab().toImage();
        player.setOptimizationFlag(QGraphicsView::IndirectPainting, true);
        QCOMPARE(one.size(), each.size());
        int differing = 0;
        for (int y = 0; y < one.height(); ++y) {
            for (int x = 0; x < one.width(); ++x) {
                const QRgb a = one.pixel(x, y);
                const QRgb b = each.pixel(x, y);
                differing += qAbs(qRed(a) - qRed(b)) > 1 || qAbs(qGreen(a) - qGreen(b)) > 1
                                     || qAbs(qBlue(a) - qBlue(b)) > 1
                                 ? 1
                                 : 0;
            }
        }
        QCOMPARE(differing, 0);
        QCOMPARE(player.overlayPictureCount(), remade);
        if (change == 0)
            QVERIFY(steps > 2 && surface->levelSteps() > steps);
        if (change != 0) {
            // The button turned blue in the picture.
            const QColor shown = seat.buttonShown(one, button);
            QVERIFY2(shown.blue() > 200 && shown.red() < 80, qPrintable(shown.name()));
        }
        if (change == 2)
            QTest::mouseRelease(button, Qt::LeftButton);
    }

    void aWholePaintWithAReadyPictureCollectsNoItem_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("the pointer over a button") << 0;
        QTest::newRow("a button pressed") << 1;
        QTest::newRow("a paint of a part") << 2;
    }

    void aWholePaintWithAReadyPictureCollectsNoItem()
    {
        QFETCH(int, change);
        LargeSeat seat;
        auto &source = seat.source;
        KivoVideoSourcePlayerSurface *surface = seat.surface;
        KivoVideoSourcePlayer &player = seat.player;
        QVERIFY(seat.attach());
        auto *probe = new ProbeItem;
        probe->setPos(300, 150);
        probe->setZValue(10);
        surface->addItem(probe);
        seat.settle();
        QVERIFY(probe->painted > 0);

        // Frames over an unchanged overlay: the view neither collects nor draws an item.
        auto nextFrame = [&](int number) {
            const quint64 drawn = player.drawnFrameCount();
            source->setFrame(gradientFrame(640, 360, number * 40), number);
            player.renderTick();
            QTRY_COMPARE(player.drawnFrameCount(), drawn + 1);
        };
        const quint64 made = player.overlayPictureCount();
        const quint64 direct = player.directPaintCount();
        probe->queried = 0;
        probe->painted = 0;
        for (int frame = 1; frame <= 3; ++frame)
            nextFrame(frame);
        QCOMPARE(probe->queried, 0);
        QCOMPARE(probe->painted, 0);
        QCOMPARE(player.directPaintCount(), direct + 3);
        QCOMPARE(player.overlayPictureCount(), made);

        // A changed item, or a paint of a part, takes the view's own road; a changed picture is
        // made again with the next whole paint. Drawn from the picture then ready, a whole paint
        // shows the same pixels as that road.
        KivoToolButton *button = surface->moreButton();
        QRect compared = player.viewport()->rect();
        QImage viaWalk;
        if (change == 2) {
            compared = QRect(280, 140, 80, 40);
            viaWalk = QImage(player.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
            viaWalk.fill(Qt::transparent);
            player.viewport()->render(&viaWalk, compared.topLeft(), QRegion(compared));
            QCOMPARE(player.directPaintCount(), direct + 3);
            QCOMPARE(player.overlayPictureCount(), made);
        } else {
            if (change == 0) {
                QEvent enter(QEvent::Enter);
                QCoreApplication::sendEvent(button, &enter);
            } else {
                QTest::mousePress(button, Qt::LeftButton);
            }
            for (int turn = 0; turn < 5; ++turn)
                QCoreApplication::processEvents();
            const quint64 walked = player.directPaintCount();
            viaWalk = player.viewport()->grab().toImage();
            QVERIFY(probe->queried > 0 && probe->painted > 0);
            QCOMPARE(player.directPaintCount(), walked);
            QCOMPARE(player.overlayPictureCount(), made + 1);
        }
        probe->queried = 0;
        const QImage fromPicture = player.viewport()->grab().toImage();
        QCOMPARE(probe->queried, 0);
        QCOMPARE(fromPicture.copy(compared).convertToFormat(QImage::Format_RGB32),
                 viaWalk.copy(compared).convertToFormat(QImage::Format_RGB32));
        // The probe and, hovered or pressed, the button show in the picture.
        QCOMPARE(fromPicture.pixelColor(player.mapFromScene(QPointF(320, 160))), QColor(200, 30, 30));
        if (change != 2) {
            const QColor shown = seat.buttonShown(fromPicture, button);
            QVERIFY2(shown.blue() > 200 && shown.red() < 80, qPrintable(shown.name()));
        }
        const quint64 before = player.directPaintCount();
        nextFrame(7);
        QCOMPARE(player.directPaintCount(), before + 1);
        if (change == 1)
            QTest::mouseRelease(button, Qt::LeftButton);
    }

    void theOverlaysSeeThroughMarginsAreLeftOutAtAnyRatio_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("1") << 1.0;
        QTest::newRow("1.0008 (an X display of 96 dpi)") << 1.0008;
        QTest::newRow("1.04 (offscreen)") << 1.04;
        QTest::newRow("1.25") << 1.25;
        QTest::newRow("1.5") << 1.5;
        QTest::newRow("2") << 2.0;
    }

    void theOverlaysSeeThroughMarginsAreLeftOutAtAnyRatio()
    {
        QFETCH(qreal, ratio);
        // A picture of the overlay at the view's size and ratio: a bar as wide as the seat whose
        // buttons (soft-edged, off the pixel grid) take its right third, and an area with nothing.
        const QSize view(400, 120);
        QImage picture(QSize(qRound(view.width() * ratio), qRound(view.height() * ratio)),
                       QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        const QRect bar(8, 10, 384, 40);
        const QRectF buttons(270.3, 14.6, 96.5, 30.2);
        const QRect empty(8, 70, 100, 30);
        {
            QPainter painter(&picture);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(40, 120, 250, 200));
            painter.drawRoundedRect(buttons, 6, 6);
        }
        const QRegion covered = KivoVideoSourcePlayer::coveredArea(picture, {bar, empty});

        // Every pixel of the picture that is not clear lies in what is drawn.
        QVector<QRectF> drawn;
        for (const QRect &part : covered)
            drawn.append(QRectF(QPointF(part.topLeft()) * ratio, QSizeF(part.size()) * ratio));
        int shown = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                if (qAlpha(picture.pixel(x, y)) == 0)
                    continue;
                ++shown;
                const QRectF pixel(x, y, 1, 1);
                const bool inside = std::any_of(drawn.cbegin(), drawn.cend(),
                                                [&](const QRectF &part) { return part.contains(pixel); });
                QVERIFY2(inside, qPrintable(QStringLiteral("pixel %1,%2 left out").arg(x).arg(y)));
            }
        }
        QVERIFY(shown > 0);
        // What is drawn is the buttons' box, give or take two pixels, and nothing of the empty area.
        const QRect box = buttons.toAlignedRect();
        QVERIFY2(box.adjusted(-2, -2, 2, 2).contains(covered.boundingRect()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(covered.boundingRect().x())
                                .arg(covered.boundingRect().y())
                                .arg(covered.boundingRect().width())
                                .arg(covered.boundingRect().height())));
        QVERIFY(!covered.intersects(empty));
    }

    void aLevelStepIsDrawnFromItsPicture()
    {
        // The glyph's filled part grows with the level; a step shown before is drawn from the
        // picture made then, the same pixels.
        auto source = presentingSource(frameOf(640, 360));
        auto *surface = new KivoVideoSourcePlayerSurface(1);
        KivoVideoSourcePlayer player(nullptr, surface);
        player.resize(640, 360);
        player.show();
        QVERIFY(QTest::qWaitForWindowExposed(&player));
        player.attach(source);
        auto glyphAt = [&](int level) {
            source->updateSoundLevel(level, true);
            player.syncWithSource();
            for (int turn = 0; turn < 3; ++turn)
                QCoreApplication::processEvents();
            const QImage shot = player.viewport()->grab().toImage();
            QRect plate = player.mapFromScene(surface->userDisplayerRect()).boundingRect();
            return shot.copy(plate.intersected(shot.rect()));
        };
        auto filled = [&](const QImage &plate) {
            int count = 0;
            // The level's accent blue, mixed in by at least half.
            for (int y = 0; y < plate.height(); ++y) {
                for (int x = 0; x < plate.width(); ++x) {
                    const QColor pixel = plate.pixelColor(x, y);
                    count += pixel.blue() > 120 && pixel.blue() > pixel.red() + 80 ? 1 : 0;
                }
            }
            return count;
        };
        const QImage quiet = glyphAt(10);
        const int made = surface->levelPictureCount();
        const QImage loud = glyphAt(100);
        QCOMPARE(surface->levelPictureCount(), made + 1);
        QVERIFY2(filled(loud) > filled(quiet) && filled(quiet) > 0,
                 qPrintable(QStringLiteral("%1 %2").arg(filled(loud)).arg(filled(quiet))));
        // Both steps again: nothing is drawn anew, and each shows as it did.
        QCOMPARE(glyphAt(10), quiet);
        QCOMPARE(glyphAt(100), loud);
        QCOMPARE(surface->levelPictureCount(), made + 1);
        // Muted, the glyph shows no level at all.
        QAction mute;
        mute.setCheckable(true);
        mute.setChecked(true);
        surface->setMuteAction(&mute);
        QCOMPARE(filled(glyphAt(100)), 0);
    }

    void aLevelStepIsPaintedWithItsFrame_data()
    {
        QTest::addColumn<bool>("withFrame");
        QTest::newRow("with a new frame") << true;
        QTest::newRow("without one") << false;
    }

    void aLevelStepIsPaintedWithItsFrame()
    {
        // A level step taken in by a pass that repaints the seat with a newer frame is painted
        // in that frame's paint, asking nothing more of the event loop; a step without a frame is
        // painted on its own, in the plate's part of the view.
        QFETCH(bool, withFrame);
        LargeSeat seat;
        auto &source = seat.source;
        KivoVideoSourcePlayer &player = seat.player;
        // As the render helper: the player says when its source has something new.
        int arrivals = 0;
        connect(&player, &KivoVideoSourcePlayer::frameArrived, this, [&arrivals] { ++arrivals; });
        QVERIFY(seat.attach());
        seat.settle();
        const QRect plate = player.mapFromScene(seat.surface->userDisplayerRect()).boundingRect();
        const int steps = seat.surface->levelSteps();

        // Counts the calls queued to the player and the paints of its view.
        struct Watch : QObject
        {
            QObject *player = nullptr;
            QObject *viewport = nullptr;
            int calls = 0;
            QRegion painted;
            int paints = 0;
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                if (watched == player && event->type() == QEvent::MetaCall)
                    ++calls;
                if (watched == viewport && event->type() == QEvent::Paint) {
                    painted |= static_cast<QPaintEvent *>(event)->region();
                    ++paints;
                }
                return false;
            }
        } watch;
        watch.player = &player;
        watch.viewport = player.viewport();
        player.installEventFilter(&watch);
        player.viewport()->installEventFilter(&watch);
        const quint64 drawn = player.drawnFrameCount();
        source->updateSoundLevel(100, true);
        if (withFrame)
            source->setFrame(gradientFrame(640, 360, 80), 1);
        player.renderTick();
        QTRY_VERIFY(watch.paints > 0);
        for (int turn = 0; turn < 5; ++turn)
            QCoreApplication::processEvents();
        player.removeEventFilter(&watch);
        player.viewport()->removeEventFilter(&watch);
        QVERIFY(arrivals > 0);
        QVERIFY(seat.surface->levelSteps() > steps);
        QVERIFY(watch.painted.intersects(plate));
        if (withFrame) {
            QCOMPARE(player.drawnFrameCount(), drawn + 1);
            QCOMPARE(watch.calls, 0);
            QCOMPARE(watch.paints, 1);
        } else {
            QCOMPARE(player.drawnFrameCount(), drawn);
            QVERIFY(watch.calls > 0);
            QVERIFY(!watch.painted.contains(player.viewport()->rect().center()));
        }
    }

    void aPassReadsThePixelRatioOnlyAfterAScreenChange()
    {
        // The view's size is reported in device pixels with every pass; the ratio, found through
        // the window the view lies in, is read once and again only after the screen changed.
        struct RatioViewport : QWidget
        {
            mutable int reads = 0;
            int metric(PaintDeviceMetric metric) const override
            {
                if (metric == PdmDevicePixelRatio || metric == PdmDevicePixelRatioScaled)
                    ++reads;
                return QWidget::metric(metric);
            }
        };
        LargeSeat seat;
        auto *viewport = new RatioViewport;
        seat.player.setViewport(viewport);
        QVERIFY(seat.attach());
        seat.settle();
        KivoVideoSourcePlayer &player = seat.player;
        const QSize reported = seat.source->privateModel()->viewSize();
        QVERIFY(!reported.isEmpty());
        auto pass = [&](int number) {
            const quint64 drawn = player.drawnFrameCount();
            seat.source->setFrame(gradientFrame(640, 360, number * 40), number);
            viewport->reads = 0;
            player.renderTick();
            const int reads = viewport->reads;
            [&] { QTRY_COMPARE(player.drawnFrameCount(), drawn + 1); }();
            return reads;
        };
        for (int frame = 1; frame <= 3; ++frame)
            QCOMPARE(pass(frame), 0);
        QEvent changed(QEvent::ScreenChangeInternal);
        QCoreApplication::sendEvent(viewport, &changed);
        QVERIFY(pass(4) > 0);
        QCOMPARE(pass(5), 0);
        QCOMPARE(seat.source->privateModel()->viewSize(), reported);
    }

    void aPassDeletesNothingDeletedLater()
    {
        // Players (and their overlays) deleted later in the turn of a pass stay until the pass
        // is over, whatever the pass takes in of their scenes' reports.
        QVector<QPointer<KivoVideoSourcePlayer>> players;
        QVector<QPointer<QGraphicsScene>> scenes;
        QWidget window;
        window.resize(640, 360);
        for (int i = 0; i < 3; ++i) {
            auto *surface = new KivoVideoSourcePlayerSurface(1);
            auto *player = new KivoVideoSourcePlayer(&window, surface);
            player->setGeometry(i * 200, 0, 200, 120);
            players.append(player);
            scenes.append(surface);
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVector<QSharedPointer<KivoObrinSourceModel>> sources;
        for (const QPointer<KivoVideoSourcePlayer> &player : players) {
            sources.append(presentingSource(frameOf(200, 120)));
            player->attach(sources.last());
        }
        QCoreApplication::processEvents();
        QVector<KivoVideoSourcePlayer *> pass;
        for (int i = 0; i < players.size(); ++i) {
            sources.at(i)->setFrame(frameOf(200, 120), 1);
            // Each overlay has a change to report, and the first player and the last overlay go.
            static_cast<KivoVideoSourcePlayerSurface *>(scenes.at(i).data())->setUserDisplayerVisible(true);
            pass.append(players.at(i));
        }
        players.first()->deleteLater();
        scenes.last()->deleteLater();
        KivoVideoSourcePlayer::renderTogether(pass);
        QVERIFY(players.first() && scenes.last());
        QTRY_VERIFY(!players.first() && !scenes.last());
    }

    void attachingTheSameSourceDoesNothing()
    {
        auto source = presentingSource(frameOf(64, 36));
        KivoVideoSourcePlayer player(nullptr, new KivoVideoSourcePlayerSurface(0));
        KivoLogCapture log;
        player.attach(source);
        QCOMPARE(log.matching("attach source id: u1, name: Bob").size(), 1);
        player.attach(source);
        QCOMPARE(log.matching("attach source id: u1").size(), 1);
        QVERIFY(log.matching("dettach source id").isEmpty());
        player.attach(nullptr);
        QVERIFY(log.contains("[VideoSource][KivoVideoSourcePlayer::attach] attach null source !"));
        QVERIFY(!player.source());
    }

    void contextMenuFollowsTheBoundActions()
    {
        auto source = presentingSource(frameOf(64, 36));
        // Without an overlay scene there is no menu.
        {
            KivoVideoSourcePlayer plain(nullptr);
            plain.attach(source);
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
            QApplication::sendEvent(plain.viewport(), &event);
            QVERIFY(!plain.contextMenu());
        }
        auto *surface = new KivoVideoSourcePlayerSurface(1);
        KivoVideoSourcePlayer player(nullptr, surface);
        player.resize(400, 300);
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
        QApplication::sendEvent(player.viewport(), &event);
        QVERIFY(!player.contextMenu()); // no source

        player.attach(source);
        QApplication::sendEvent(player.viewport(), &event);
        QVERIFY(!player.contextMenu()); // no entry

        QAction camera;
        camera.setCheckable(true);
        camera.setProperty("add_to_menu", true);
        surface->setCameraAction(&camera);
        QSignalSpy triggered(&camera, &QAction::triggered);
        QApplication::sendEvent(player.viewport(), &event);
        QPointer<KivoMenu> menu = player.contextMenu();
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), 1);
        QAction *entry = menu->actions().first();
        QCOMPARE(entry->text(), kText_conference_advanced_camera_on);
        // The camera was switched elsewhere while the menu was open: the entry does nothing.
        camera.setChecked(true);
        entry->trigger();
        QCOMPARE(triggered.count(), 0);

        QApplication::sendEvent(player.viewport(), &event);
        QTRY_VERIFY(menu.isNull());
        menu = player.contextMenu();
        entry = menu->actions().first();
        QCOMPARE(entry->text(), kText_close_camera);
        KivoLogCapture log;
        entry->trigger();
        QCOMPARE(triggered.count(), 1);
        QVERIFY(!camera.isChecked());
        QVERIFY(log.contains("[VideoSource][KivoVideoSourcePlayer::onMenuVideoRequested] entry"));

        // A masked camera button disables the entry; a forbidden own device hides it.
        surface->cameraButton()->enableMask(true);
        QApplication::sendEvent(player.viewport(), &event);
        QVERIFY(!player.contextMenu()->actions().first()->isEnabled());
        camera.setProperty("isSelf", true);
        camera.setProperty("allow_use", false);
        QApplication::sendEvent(player.viewport(), &event);
        QVERIFY(!player.contextMenu()->actions().first()->isVisible());
        player.contextMenu()->close();
    }
};

QTEST_MAIN(TestKivoVideoSource)
#include "tst_kivovideosource.moc"
