// The backend core served to connections without a socket (what is sent goes to an outlet, as
// the server's in-process users and its fuzz targets read it): their requests are answered
// through the outlet, each to its own connection, and a connection that closed before its
// answer came gets nothing (and nothing breaks).
#include "platform/kivoappdc/kivoappdcwire.h"
#include "server/rilobackendservice.h"
#include "server/rilorequestrouter.h"
#include "server/riloserver.h"
#include "server/riloserverconfig.h"
#include "server/riloserverconnection.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The outlet's lambdas hold a plain pointer to it, so it must outlive the last call they make.
struct Inbox
{
    QList<QJsonObject> answers;
    bool closed = false;
};

RiloServerConnection *addPeer(RiloServer &server, Inbox *inbox, int n)
{
    RiloServerConnection::Outlet outlet;
    outlet.send = [inbox](const QByteArray &frame) {
        const QJsonObject o = QJsonDocument::fromJson(frame).object();
        // Pushes are left out because they answer no request and would upset the exact counts the
        // test compares. A frame that is no JSON object parses to an empty one and is still
        // counted.
        if (!o.contains(QStringLiteral("push")))
            inbox->answers.append(o);
    };
    outlet.close = [inbox](QWebSocketProtocol::CloseCode, const QString &) { inbox->closed = true; };
    auto *c = new RiloServerConnection(QStringLiteral("192.0.2.%1:4000").arg(n), outlet, 100, 100);
    server.addConnection(c);
    server.readMessage(c, QString::fromUtf8(KivoAppDCWire::hello()));
    return c;
}

} // namespace

class TestRiloBackendOutlet : public QObject
{
    Q_OBJECT

private slots:
    void answersGoToTheirOwnOutlet()
    {
        // Declared first and so destroyed last: the store's folder outlasts the backend that has
        // it open.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        RiloServerConfig config;
        RiloServer server(config);
        RiloBackendService backend(&server);
        RiloRequestRouter router(&server);
        router.otherwise(&backend, &RiloBackendService::dispatch);
        router.install();
        QString error;
        QVERIFY2(backend.open(dir.filePath(QStringLiteral("store")), &error), qPrintable(error));

        Inbox first;
        Inbox second;
        RiloServerConnection *a = addPeer(server, &first, 1);
        RiloServerConnection *b = addPeer(server, &second, 2);
        // Compared without waiting, so the hello must be answered inside readMessage itself.
        QCOMPARE(first.answers.size(), 1); // the hello's
        QCOMPARE(second.answers.size(), 1);
        // Both requests go in before either answer is awaited, and their ids differ, so an answer
        // in the wrong inbox shows.
        server.readMessage(a, QString::fromUtf8(KivoAppDCWire::request(7, QStringLiteral("kivo_appdc_country_search"),
                                                                       {QStringLiteral("86")})));
        server.readMessage(b, QString::fromUtf8(KivoAppDCWire::request(9, QStringLiteral("kivo_appdc_country_search"),
                                                                       {QStringLiteral("1")})));
        QTRY_COMPARE_WITH_TIMEOUT(first.answers.size(), 2, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(second.answers.size(), 2, 30000);
        QCOMPARE(first.answers.last().value(QStringLiteral("id")).toInt(), 7);
        QCOMPARE(second.answers.last().value(QStringLiteral("id")).toInt(), 9);
        QCOMPARE(first.answers.last().value(QStringLiteral("error")).toInt(), 0);

        // Closed before its answer comes: the answer goes nowhere.
        server.readMessage(a, QString::fromUtf8(KivoAppDCWire::request(8, QStringLiteral("kivo_appdc_country_search"),
                                                                       {QStringLiteral("44")})));
        // No event loop runs here between request 8 and the drop, so an answer delivered through
        // the loop finds the connection gone.
        server.dropConnection(a);
        server.readMessage(b, QString::fromUtf8(KivoAppDCWire::request(10, QStringLiteral("kivo_appdc_country_search"),
                                                                       {QStringLiteral("44")})));
        // Request 10 went in after 8, so its answer gives the wait an end. By then the second
        // inbox holds three answers (hello, 9, 10) and the first still two (hello, 7).
        QTRY_COMPARE_WITH_TIMEOUT(second.answers.size(), 3, 30000);
        QCOMPARE(second.answers.last().value(QStringLiteral("id")).toInt(), 10);
        QCOMPARE(first.answers.size(), 2);
        server.stop();
        backend.close();
    }
};

// The waits above need an event loop but no display, which a QCoreApplication gives.
QTEST_GUILESS_MAIN(TestRiloBackendOutlet)
#include "tst_rilobackendoutlet.moc"
