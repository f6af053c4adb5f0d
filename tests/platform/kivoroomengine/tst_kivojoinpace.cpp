// The order of a join's work: the meeting window is built at once when no media join is under
// way (the embedded room, a server without media, a grant that comes after the room), and
// otherwise once the media's first signalling settled (done, failed or left), on a later turn
// of the event loop and never inside the media's own call, or when the bound is over.

#include "platform/kivoroomengine/kivojoinpace.h"

#include <QtTest>

#include <memory>

class TestKivoJoinPace : public QObject
{
    Q_OBJECT

private slots:
    void windowWaitsForTheMediaOnly_data()
    {
        QTest::addColumn<bool>("mediaJoining");   // a grant came before the window is asked for
        QTest::addColumn<bool>("settledBefore");  // the media settled before the window is asked for
        QTest::addColumn<bool>("settles");        // it settles while the window waits
        QTest::addColumn<bool>("ownerGoes");      // the window's owner goes while it waits
        QTest::addColumn<bool>("builtAtOnce");
        QTest::addColumn<bool>("built");
        QTest::newRow("no media: the room answered, no grant yet") << false << false << false << false << true << true;
        QTest::newRow("grant first, media signalled") << true << false << true << false << false << true;
        QTest::newRow("grant first, media never settles: the bound") << true << false << false << false << false << true;
        QTest::newRow("grant first, media settled already") << true << true << false << false << true << true;
        QTest::newRow("grant first, the owner goes meanwhile") << true << false << true << true << false << false;
    }

    void windowWaitsForTheMediaOnly()
    {
        QFETCH(bool, mediaJoining);
        QFETCH(bool, settledBefore);
        QFETCH(bool, settles);
        QFETCH(bool, ownerGoes);
        QFETCH(bool, builtAtOnce);
        QFETCH(bool, built);
        KivoJoinPace *pace = KivoJoinPace::instance();
        QVERIFY(!pace->isMediaJoining());
        if (mediaJoining)
            pace->mediaJoining();
        if (settledBefore)
            pace->mediaSettled();
        auto owner = std::make_unique<QObject>();
        int builds = 0;
        // A long bound where the media settles (it must not be what lets the window go).
        const int boundMs = settles ? 60000 : 200;
        QElapsedTimer clock;
        clock.start();
        pace->whenWindowMayBuild(owner.get(), [&builds] { ++builds; }, boundMs);
        QCOMPARE(builds, builtAtOnce ? 1 : 0);
        if (builtAtOnce)
            return;
        // Nothing goes while the media has not settled.
        QCoreApplication::processEvents();
        QCOMPARE(builds, 0);
        if (ownerGoes)
            owner.reset();
        if (settles) {
            pace->mediaSettled();
            // Not inside the media's own call.
            QCOMPARE(builds, 0);
        }
        if (built) {
            QTRY_COMPARE(builds, 1);
            if (!settles)
                QVERIFY(clock.elapsed() >= boundMs);
        } else {
            QCoreApplication::processEvents();
            QCOMPARE(builds, 0);
        }
        QVERIFY(!pace->isMediaJoining());
        // Built once only, whatever settles later.
        pace->mediaSettled();
        QCoreApplication::processEvents();
        QCOMPARE(builds, built ? 1 : 0);
    }
};

QTEST_MAIN(TestKivoJoinPace)
#include "tst_kivojoinpace.moc"
