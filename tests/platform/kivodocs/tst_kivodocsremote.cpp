// The document library's remote face against a scripted server on 127.0.0.1 (the data-collection
// library's remote connection, a WebSocket server of the test's own): a fetched document lands
// in the local store owner-only and complete, and a complete copy is not fetched again; the
// server's refusal comes through as its code; a listing naming paths outside the document, or a
// part beyond what was announced, leaves nothing in the store; a server that is gone gives an
// error at once instead of a wait. An upload sends its content and reports the pushed
// conversion states in order, up to the last one; a cancelled one is thrown away on the server.
#include "platform/kivoappdc/kivoappdcremote.h"
#include "platform/kivoappdc/kivoappdcwire.h"
#include "platform/kivodocs/kivodocsremote.h"
#include "tests/support/kivoscriptedwireserver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QWebSocket>
#include <QtTest>

#include <atomic>
#include <functional>
#include <thread>

namespace docsremote {

const QString kDocsId = QStringLiteral("0123456789abcdef0123456789abcdef");

using ScriptedServer = KivoScriptedWireServer;

// A listing of one file and its parts, as a server gives them.
ScriptedServer::Handler serving(const QString &name, const QByteArray &content, qint64 announced = -1)
{
    return [=](QWebSocket *, const QString &call, const QJsonArray &args) {
        if (call == QLatin1String("kivo_docs_fetch")) {
            // announced -2: no files at all.
            QJsonArray files;
            if (announced != -2)
                files.append(QJsonObject{{QStringLiteral("name"), name},
                                         {QStringLiteral("size"), announced < 0 ? content.size() : announced}});
            return QJsonObject{{QStringLiteral("record"), QJsonObject{{QStringLiteral("files"), files}}},
                               {QStringLiteral("value1"), 4}};
        }
        const qint64 offset = args.at(2).toVariant().toLongLong();
        return QJsonObject{{QStringLiteral("text"), QString::fromLatin1(content.mid(int(offset), 4).toBase64())}};
    };
}

} // namespace docsremote

using namespace docsremote;

class TestKivoDocsRemote : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void fetchedDocumentLandsComplete();
    void refusalsAndHostileAnswersLeaveNothing_data();
    void refusalsAndHostileAnswersLeaveNothing();
    void goneServerAnswersAtOnce();
    void callDuringTheFirstConnectionWaitsForIt();
    void uploadReportsThePushedStates();

private:
    QTemporaryDir m_dir;
    ScriptedServer m_server;
    QString root() const { return m_dir.filePath(QStringLiteral("kivodocs")); }
    // Runs a blocking call of the face on a thread of its own while this one serves.
    template <typename Result>
    Result offThread(const std::function<Result()> &work)
    {
        std::atomic_bool done{false};
        Result result{};
        std::thread t([&] {
            result = work();
            done = true;
        });
        const bool finished = QTest::qWaitFor([&] { return done.load(); }, 30000);
        t.join();
        if (!finished)
            qWarning("the face's call did not return in time");
        return result;
    }
    KivoDocsErrorCode fetch()
    {
        return offThread<KivoDocsErrorCode>([this] { return KivoDocsRemote::fetch(root(), kDocsId, QStringLiteral("tok"), false); });
    }
};

void TestKivoDocsRemote::init()
{
    QVERIFY(m_dir.isValid());
    QDir(root()).removeRecursively();
    QVERIFY(QDir().mkpath(root()));
    m_server.calls.clear();
    m_server.handler = nullptr;
    QVERIFY(m_server.start());
    KivoAppDCRemote::setServerUrl(m_server.url().toString());
    KivoAppDCRemote::start(m_dir.path());
    // A call made while the connection is being made waits for it.
    m_server.handler = [](QWebSocket *, const QString &, const QJsonArray &) { return QJsonObject(); };
    QCOMPARE(offThread<int>([] { return KivoAppDCRemote::call(QStringLiteral("ping"), {}).error; }), 0);
}

void TestKivoDocsRemote::cleanup()
{
    KivoAppDCRemote::stop();
    m_server.stop();
}

void TestKivoDocsRemote::fetchedDocumentLandsComplete()
{
    const QByteArray content("The plan, fetched in parts of four bytes.");
    m_server.handler = serving(QStringLiteral("original.txt"), content);
    QCOMPARE(fetch(), KIVO_DOCS_OK);
    const QString file = root() + QStringLiteral("/docs/") + kDocsId + QStringLiteral("/original.txt");
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), content);
    QCOMPARE(QFileInfo(file).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
             QFile::Permissions());
    // The copy is complete: the server is asked for the rights again, not for the parts.
    m_server.calls.clear();
    QCOMPARE(fetch(), KIVO_DOCS_OK);
    QCOMPARE(m_server.calls, QStringList{QStringLiteral("kivo_docs_fetch")});
}

void TestKivoDocsRemote::refusalsAndHostileAnswersLeaveNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("announced");
    QTest::addColumn<int>("refusal");
    QTest::addColumn<int>("expected");
    QTest::newRow("refused") << QStringLiteral("original.txt") << qint64(-1) << int(KIVO_DOCS_ERR_ACCESS_DENIED)
                             << int(KIVO_DOCS_ERR_ACCESS_DENIED);
    QTest::newRow("path out of the document") << QStringLiteral("../../escaped.txt") << qint64(-1) << 0 << int(KIVO_DOCS_ERR_IO);
    QTest::newRow("hidden name") << QStringLiteral(".profile") << qint64(-1) << 0 << int(KIVO_DOCS_ERR_IO);
    QTest::newRow("more than announced") << QStringLiteral("original.txt") << qint64(6) << 0 << int(KIVO_DOCS_ERR_IO);
    QTest::newRow("no files") << QString() << qint64(-2) << 0 << int(KIVO_DOCS_ERR_IO);
    QTest::newRow("over the size limit") << QStringLiteral("original.txt") << KivoDocsRemote::kMaxFetchBytes + 1 << 0
                                         << int(KIVO_DOCS_ERR_IO);
}

void TestKivoDocsRemote::refusalsAndHostileAnswersLeaveNothing()
{
    QFETCH(QString, name);
    QFETCH(qint64, announced);
    QFETCH(int, refusal);
    QFETCH(int, expected);
    const ScriptedServer::Handler parts = serving(name, QByteArray("0123456789"), announced);
    m_server.handler = [=](QWebSocket *s, const QString &call, const QJsonArray &args) {
        return refusal ? QJsonObject{{QStringLiteral("error"), refusal}} : parts(s, call, args);
    };
    QCOMPARE(int(fetch()), expected);
    QVERIFY(!QFileInfo::exists(root() + QStringLiteral("/docs/") + kDocsId));
    QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("escaped.txt"))));
    QVERIFY(QDir(root() + QStringLiteral("/work")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

void TestKivoDocsRemote::goneServerAnswersAtOnce()
{
    m_server.stop();
    QElapsedTimer clock;
    clock.start();
    // Told of the loss, the connection answers every call with the network error at once.
    QVERIFY(QTest::qWaitFor([this] { return fetch() == KIVO_DOCS_ERR_IO; }, 20000));
    QCOMPARE(fetch(), KIVO_DOCS_ERR_IO);
    QVERIFY(clock.elapsed() < KivoAppDCRemote::kRequestTimeoutMs);
}

void TestKivoDocsRemote::callDuringTheFirstConnectionWaitsForIt()
{
    // Started anew, with the server slow to welcome it: a fetch asked meanwhile is served once
    // the connection is made, instead of failing with the network error.
    KivoAppDCRemote::stop();
    m_server.holdHellos = true;
    KivoAppDCRemote::start(m_dir.path());
    m_server.handler = serving(QStringLiteral("original.txt"), QByteArray("while connecting"));
    std::atomic_int result{-1};
    std::thread caller([&] { result = int(KivoDocsRemote::fetch(root(), kDocsId, QStringLiteral("tok"), false)); });
    QVERIFY(QTest::qWaitFor([this] { return !m_server.heldHellos.isEmpty(); }, 20000));
    QCOMPARE(result.load(), -1);
    m_server.releaseHellos();
    const bool returned = QTest::qWaitFor([&] { return result.load() != -1; }, 30000);
    caller.join();
    QVERIFY(returned);
    QCOMPARE(result.load(), int(KIVO_DOCS_OK));
    QVERIFY(m_server.calls.contains(QStringLiteral("kivo_docs_fetch")));

    // A first connection that never comes: the call ends with its time-out, not before.
    KivoAppDCRemote::stop();
    m_server.holdHellos = true;
    KivoAppDCRemote::start(m_dir.path());
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(offThread<int>([] { return KivoAppDCRemote::call(QStringLiteral("ping"), {}, 1500).error; }),
             KivoAppDCRemote::kNetworkError);
    QVERIFY(clock.elapsed() >= 1000);
    m_server.releaseHellos();
}

void TestKivoDocsRemote::uploadReportsThePushedStates()
{
    const QString file = m_dir.filePath(QStringLiteral("Plan.txt"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write("0123456789") == 10);
    f.close();
    QByteArray received;
    m_server.handler = [&](QWebSocket *socket, const QString &call, const QJsonArray &args) {
        if (call == QLatin1String("kivo_docs_upload_begin"))
            return QJsonObject{{QStringLiteral("text"), QStringLiteral("up1")}, {QStringLiteral("value1"), 4}};
        if (call == QLatin1String("kivo_docs_upload_part"))
            received += QByteArray::fromBase64(args.at(1).toString().toLatin1());
        if (call == QLatin1String("kivo_docs_upload_end")) {
            for (int status : {1, 2, 8, 16}) {
                QJsonObject push{{QStringLiteral("upload"), QStringLiteral("up1")}, {QStringLiteral("status"), status}};
                if (status == 16) {
                    push.insert(QStringLiteral("docs_id"), kDocsId);
                    push.insert(QStringLiteral("pages"), 1);
                }
                socket->sendTextMessage(QString::fromUtf8(KivoAppDCWire::push(QStringLiteral("docs_convert"), push)));
            }
        }
        return QJsonObject();
    };
    QList<int> states;
    QString docsId;
    KivoDocsErrorCode error = KIVO_DOCS_ERR_IO;
    const int last = offThread<int>([&] {
        return KivoDocsRemote::upload(
            file, QStringLiteral("Plan.txt"),
            [&](int status, const QString &id, int) {
                states << status;
                docsId = id;
            },
            nullptr, &error);
    });
    QCOMPARE(last, int(KIVO_DOCS_CONVERT_DONE));
    QCOMPARE(error, KIVO_DOCS_OK);
    QCOMPARE(received, QByteArray("0123456789"));
    QCOMPARE(states, (QList<int>{1, 2, 8, 16}));
    QCOMPARE(docsId, kDocsId);
    // A cancelled upload is thrown away on the server, and never converted.
    m_server.calls.clear();
    const std::atomic_bool cancelled{true};
    QCOMPARE(offThread<int>([&] { return KivoDocsRemote::upload(file, QStringLiteral("Plan.txt"), [](int, const QString &, int) {}, &cancelled, &error); }),
             int(KIVO_DOCS_CONVERT_FAILED));
    QVERIFY(m_server.calls.contains(QStringLiteral("kivo_docs_upload_cancel")));
    QVERIFY(!m_server.calls.contains(QStringLiteral("kivo_docs_upload_end")));
    // A refused upload: its code, and no conversion.
    m_server.handler = [](QWebSocket *, const QString &, const QJsonArray &) {
        return QJsonObject{{QStringLiteral("error"), int(KIVO_DOCS_ERR_INVALID_ARGUMENT)}};
    };
    QCOMPARE(offThread<int>([&] { return KivoDocsRemote::upload(file, QStringLiteral("Plan.txt"), [](int, const QString &, int) {}, nullptr, &error); }),
             int(KIVO_DOCS_CONVERT_FAILED));
    QCOMPARE(error, KIVO_DOCS_ERR_INVALID_ARGUMENT);
}

QTEST_GUILESS_MAIN(TestKivoDocsRemote)
#include "tst_kivodocsremote.moc"
