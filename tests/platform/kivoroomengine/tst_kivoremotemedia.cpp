// The remote room's media face: its library (and GStreamer with it) stays out of the process
// until it is prepared for the first meeting at a server, then is loaded once, GStreamer with it,
// while the caller goes on; the face made then takes it; a missing library is one error line and
// no face; the members' publisher ids as the server sends them.

#include "platform/kivoroomengine/kivoremotemedia.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivomappedlibraries.h"

#include <QJsonDocument>
#include <QtTest>

class TestKivoRemoteMedia : public QObject
{
    Q_OBJECT

private slots:
    void loadedOnceWhenPrepared()
    {
        QVERIFY(!KivoMappedLibraries::contains(QStringLiteral("libKivoRoomMedia")));
        QVERIFY(!KivoMappedLibraries::contains(QStringLiteral("libgst")));
        QVERIFY(!KivoMappedLibraries::contains(QStringLiteral("libnice")));
        KivoLogCapture log;
        KivoRemoteMedia::prepare();
        KivoRemoteMedia::prepare();
        // Loaded, and GStreamer started with the plugins a peer needs, without a face made.
        QTRY_VERIFY_WITH_TIMEOUT(KivoMappedLibraries::contains(QStringLiteral("libgstwebrtc")), 60000);
        QVERIFY(KivoMappedLibraries::contains(QStringLiteral("libKivoRoomMedia")));
        QTRY_VERIFY_WITH_TIMEOUT(KivoMappedLibraries::contains(QStringLiteral("libgstvpx")), 60000);
        QObject owner;
        KivoRemoteMedia *media = KivoRemoteMedia::create(nullptr, QString(), &owner);
        QVERIFY(media);
        QCOMPARE(media->parent(), &owner);
        QCOMPARE(log.matching(QStringLiteral("[RoomEngine][KivoRemoteMedia::loadFactory] meeting media loaded")).size(), 1);
        // The next meeting takes the loaded library without loading or telling it again.
        QVERIFY(KivoRemoteMedia::create(nullptr, QString(), &owner));
        QCOMPARE(log.matching(QStringLiteral("loadFactory")).size(), 1);
        QCOMPARE(owner.children().size(), 2);
    }

    void missingLibrary()
    {
        KivoLogCapture log;
        QVERIFY(!KivoRemoteMedia::loadFactory(QStringLiteral("libKivoNoSuchRoomMedia.so")));
        const QStringList lines = log.matching(QStringLiteral("KivoRemoteMedia::loadFactory"));
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith(QLatin1String("[ERROR][RoomEngine][KivoRemoteMedia::loadFactory] "
                                                        "meetings go on without media (no video, no sound): ")),
                 qPrintable(lines.first()));
        QVERIFY2(lines.first().contains(QLatin1String("libKivoNoSuchRoomMedia.so")), qPrintable(lines.first()));
    }

    void feedsFrom_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("members");
        QTest::addColumn<QList<qint64>>("ids"); // camera, sharing per member in that order
        QTest::newRow("two members") << QByteArray(R"({"10001":{"camera":11,"sharing":12},"10002":{"camera":21,"sharing":22}})")
                                     << QStringList{"10001", "10002"} << QList<qint64>{11, 12, 21, 22};
        QTest::newRow("sharing not named") << QByteArray(R"({"10001":{"camera":4503599627370495}})")
                                           << QStringList{"10001"} << QList<qint64>{4503599627370495LL, 0};
        QTest::newRow("ids not numbers") << QByteArray(R"({"10001":{"camera":"11","sharing":null},"10002":7})")
                                         << QStringList{"10001", "10002"} << QList<qint64>{0, 0, 0, 0};
        QTest::newRow("none") << QByteArray("{}") << QStringList{} << QList<qint64>{};
    }

    void feedsFrom()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, members);
        QFETCH(QList<qint64>, ids);
        const auto feeds = KivoRemoteMedia::feedsFrom(QJsonDocument::fromJson(json).object());
        QStringList keys = feeds.keys();
        keys.sort();
        QCOMPARE(keys, members);
        QList<qint64> found;
        for (const QString &member : members)
            found << feeds.value(member).camera << feeds.value(member).sharing;
        QCOMPARE(found, ids);
    }
};

QTEST_MAIN(TestKivoRemoteMedia)
#include "tst_kivoremotemedia.moc"
