// A client that never signs in and sends frames whose objects repeat a key (each repeated value
// an object, what Qt 5.15's own parser loses the memory of) makes rilo-server keep nothing: every
// frame is refused as malformed, the connection stays served (a request after them gets its
// answer), and the memory in use after many such frames is what it was after the first few.
#include "platform/kivoappdc/kivoappdcerrors.h"
#include "platform/kivoappdc/kivoappdcwire.h"
#include "server/riloserver.h"
#include "server/riloserverconfig.h"
#include "server/riloserverconnection.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#if defined(__SANITIZE_ADDRESS__)
#define RILO_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RILO_TEST_ASAN 1
#endif
#endif
#ifdef RILO_TEST_ASAN
#include <sanitizer/allocator_interface.h>
#else
#include <malloc.h>
#endif

namespace {

// Bytes the process has allocated and not freed.
qint64 allocatedBytes()
{
#ifdef RILO_TEST_ASAN
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks) + qint64(info.hblkhd);
#endif
}

// A request whose arguments' object repeats one key `repeats` times, each time with an object.
QByteArray repeatingFrame(int id, int repeats)
{
    QByteArray members;
    for (int i = 0; i < repeats; ++i)
        members += QByteArrayLiteral(",\"k\":{\"v\":[1,2,3],\"w\":{\"x\":\"y\"}}");
    return "{\"id\":" + QByteArray::number(id) + ",\"call\":\"kivo_appdc_user_login\",\"args\":[{\"a\":0"
        + members + "}]}";
}

} // namespace

class TestRiloServerRepeatedKeys : public QObject
{
    Q_OBJECT

private slots:
    void framesThatRepeatKeysLeaveNothingBehind()
    {
        RiloServerConfig config;
        config.requestsPerSecond = 1000;
        config.requestBurst = 1000;
        RiloServer server(config);
        int served = 0;
        server.setOpenCalls({QStringLiteral("kivo_appdc_user_login")});
        server.setDispatcher([&](RiloServerConnection *c, qint64 id, const QString &, const QJsonArray &) {
            ++served;
            server.reply(c, id, KivoAppDCAnswer());
        });
        QList<QJsonObject> received;
        bool closed = false;
        RiloServerConnection::Outlet outlet;
        outlet.send = [&](const QByteArray &frame) { received.append(QJsonDocument::fromJson(frame).object()); };
        outlet.close = [&](QWebSocketProtocol::CloseCode, const QString &) { closed = true; };
        auto *connection = new RiloServerConnection(QStringLiteral("192.0.2.7:4000"), outlet, config.requestsPerSecond,
                                                    config.requestBurst);
        server.addConnection(connection);
        server.readMessage(connection, QString::fromUtf8(KivoAppDCWire::hello()));
        QCOMPARE(received.size(), 1);
        QCOMPARE(connection->memberId, quint32(0));

        constexpr int kRepeats = 2000;
        constexpr int kWarmUp = 10;
        constexpr int kFrames = 200;
        const QByteArray sample = repeatingFrame(1, kRepeats);
        QVERIFY(sample.size() < config.maxFrameBytes);
        qint64 before = 0;
        for (int n = 1; n <= kWarmUp + kFrames; ++n) {
            if (n == kWarmUp + 1)
                before = allocatedBytes();
            server.readMessage(connection, QString::fromUtf8(repeatingFrame(n, kRepeats)));
        }
        const qint64 grown = allocatedBytes() - before;
        // Without the check each frame kept about 2000 objects (some 100 bytes each).
        QVERIFY2(grown < 2 * 1024 * 1024, qPrintable(QStringLiteral("%1 bytes kept after %2 frames").arg(grown).arg(kFrames)));

        QCOMPARE(served, 0);
        QVERIFY(!closed);
        QCOMPARE(received.size(), 1 + kWarmUp + kFrames);
        for (int i = 1; i < received.size(); ++i) {
            QCOMPARE(received.at(i).value(QStringLiteral("error")).toInt(), KIVO_APPDC_ERR_BAD_ARGUMENT);
            QVERIFY(received.at(i).value(QStringLiteral("text")).toString().startsWith(QLatin1String("malformed JSON")));
        }

        // The connection is still served.
        server.readMessage(connection, QString::fromUtf8(KivoAppDCWire::request(kWarmUp + kFrames + 1,
                                                                                 QStringLiteral("kivo_appdc_user_login"), {})));
        QCOMPARE(served, 1);
        QCOMPARE(received.last().value(QStringLiteral("id")).toInt(), kWarmUp + kFrames + 1);
        QCOMPARE(received.last().value(QStringLiteral("error")).toInt(), 0);
    }
};

QTEST_GUILESS_MAIN(TestRiloServerRepeatedKeys)
#include "tst_riloserverrepeatedkeys.moc"
