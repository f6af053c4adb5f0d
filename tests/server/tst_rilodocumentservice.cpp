// The document store served by rilo-server, over real sockets on 127.0.0.1: an upload's content
// arrives in parts, is converted in the server's store for the session's member, and its
// conversion states go to the uploading connection only; a document's files are fetched only by
// those entitled to it, only after a fetch on that connection, and only by file names of its
// folder; every limit (names under the cloud disk's rule, sizes, parts, uploads at once) is
// refused with its code and leaves nothing behind. Without a session nothing is served.
#include "platform/kivoappdc/kivoappdcerrors.h"
#include "platform/kivoappdc/kivoappdcwire.h"
#include "platform/kivodocs/kivodocs.h"
#include "platform/kivodocs/kivodocsstore.h"
#include "platform/localbackend/kivolocalbackend.h"
#include "server/rilobackendservice.h"
#include "server/rilodocumentservice.h"
#include "server/rilorequestrouter.h"
#include "server/riloserver.h"
#include "server/riloserverconfig.h"
#include "tests/support/kivotestwireclient.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebSocket>
#include <QtTest>

#include <memory>

namespace {

using Client = KivoTestWireClient;
// A small frame limit: parts of about a kilobyte, so that a small file travels in several.
constexpr qint64 kFrameBytes = 2048;

bool signIn(Client &client, const char *mail)
{
    return client.code(QStringLiteral("kivo_appdc_user_login_by_mail"), {QString::fromLatin1(mail), QString::fromLatin1(Client::kPassword)})
           == 0;
}

} // namespace

class TestRiloDocumentService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void uploadIsConvertedForTheSessionsMember();
    void documentsGoOnlyToTheEntitled();
    void limitsAreRefused_data();
    void limitsAreRefused();
    void nothingWithoutASession();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<RiloServer> m_server;
    std::unique_ptr<RiloBackendService> m_backend;
    std::unique_ptr<RiloDocumentService> m_documents;
    QString m_docsId; // Alice's converted document
    QByteArray m_content;

    QString upload(Client &client, const QString &name, const QByteArray &content);
    int incomingFiles() const;
};

void TestRiloDocumentService::initTestCase()
{
    QVERIFY(m_dir.isValid());
    RiloServerConfig config;
    config.port = 0;
    config.store = m_dir.filePath(QStringLiteral("store"));
    config.maxFrameBytes = kFrameBytes;
    // The members of the demo company are this test's.
    config.demoData = true;
    m_server = std::make_unique<RiloServer>(config);
    m_backend = std::make_unique<RiloBackendService>(m_server.get());
    m_documents = std::make_unique<RiloDocumentService>(m_server.get(), config.maxFrameBytes);
    RiloRequestRouter router(m_server.get());
    router.serve(QLatin1String(RiloDocumentService::kCallPrefix), m_documents.get(), &RiloDocumentService::dispatch);
    router.otherwise(m_backend.get(), &RiloBackendService::dispatch);
    router.install();
    QString error;
    QVERIFY2(m_backend->open(config.store, &error), qPrintable(error));
    QVERIFY2(m_documents->open(config.store, &error), qPrintable(error));
    QVERIFY2(m_server->start(&error), qPrintable(error));
    QVERIFY(m_documents->partBytes() < kFrameBytes);
    QVERIFY(Client::givePasswords());
    for (int line = 0; line < 60; ++line)
        m_content += "Line " + QByteArray::number(line) + " of the plan for the documents on the server.\n";
}

void TestRiloDocumentService::cleanupTestCase()
{
    if (m_server)
        m_server->stop();
    if (m_documents)
        m_documents->close();
    if (m_backend)
        m_backend->close();
}

int TestRiloDocumentService::incomingFiles() const
{
    return QDir(m_dir.filePath(QStringLiteral("store/kivodocs/incoming"))).entryList(QDir::Files).size();
}

// Sends the content in parts; the docs id of the conversion's last state (empty when it failed).
QString TestRiloDocumentService::upload(Client &client, const QString &name, const QByteArray &content)
{
    const QString id = client.uploadDocument(name, content);
    QString docsId;
    if (id.isEmpty() || client.conversionEnd(id, 60000, &docsId) != KIVO_DOCS_CONVERT_DONE)
        return QString();
    return docsId;
}

void TestRiloDocumentService::uploadIsConvertedForTheSessionsMember()
{
    Client alice;
    Client bob;
    QVERIFY(!alice.connectTo(m_server->url()).isEmpty() && !bob.connectTo(m_server->url()).isEmpty());
    QVERIFY(signIn(alice, Client::kAliceMail) && signIn(bob, Client::kBobMail));
    QVERIFY(m_content.size() > 2 * m_documents->partBytes());
    m_docsId = upload(alice, QStringLiteral("Plan.txt"), m_content);
    QVERIFY(KivoDocsStore::validDocsId(m_docsId));
    // The states in order, from waiting to done, to Alice only.
    QList<int> states;
    for (const QJsonObject &p : alice.pushes(QStringLiteral("docs_convert")))
        states << p.value(QStringLiteral("status")).toInt();
    QCOMPARE(states.first(), int(KIVO_DOCS_CONVERT_WAITING));
    QCOMPARE(states.last(), int(KIVO_DOCS_CONVERT_DONE));
    QVERIFY(std::is_sorted(states.begin(), states.end()));
    QVERIFY(bob.pushes(QStringLiteral("docs_convert")).isEmpty());
    // Stored as Alice's, whatever the client could have claimed; the part files are gone.
    KivoDocsStoredDocument stored;
    QVERIFY(KivoDocsStore::find(m_dir.filePath(QStringLiteral("store/kivodocs")), m_docsId, &stored));
    QCOMPARE(stored.creator, QString::number(Client::kAlice));
    QCOMPARE(KivoLocalBackend::uploaderOf(m_docsId), QString::number(Client::kAlice));
    QCOMPARE(incomingFiles(), 0);
}

void TestRiloDocumentService::documentsGoOnlyToTheEntitled()
{
    QVERIFY(!m_docsId.isEmpty());
    Client alice;
    Client bob;
    QVERIFY(!alice.connectTo(m_server->url()).isEmpty() && !bob.connectTo(m_server->url()).isEmpty());
    QVERIFY(signIn(alice, Client::kAliceMail) && signIn(bob, Client::kBobMail));
    // Bob: no share token and not on his cloud disk, for loading or for a copy; a made-up token
    // does not help, and without a fetch no part comes.
    QCOMPARE(bob.code(QStringLiteral("kivo_docs_fetch"), {m_docsId, QString(), false}), int(KIVO_DOCS_ERR_ACCESS_DENIED));
    QCOMPARE(bob.code(QStringLiteral("kivo_docs_fetch"), {m_docsId, QString(), true}), int(KIVO_DOCS_ERR_ACCESS_DENIED));
    QCOMPARE(bob.code(QStringLiteral("kivo_docs_fetch"), {m_docsId, QStringLiteral("0123456789abcdef"), false}),
             int(KIVO_DOCS_ERR_ACCESS_DENIED));
    QCOMPARE(bob.code(QStringLiteral("kivo_docs_fetch_part"), {m_docsId, QStringLiteral("original.txt"), 0}),
             int(KIVO_DOCS_ERR_ACCESS_DENIED));
    QCOMPARE(bob.code(QStringLiteral("kivo_docs_fetch"), {QStringLiteral("../../store"), QString(), false}),
             int(KIVO_DOCS_ERR_INVALID_ARGUMENT));
    // A record of the account-less space (a device's, which a server has not) names the
    // document: it gives nobody a copy.
    QVERIFY(KivoLocalBackend::exec(QStringLiteral("INSERT INTO files (id, space, owner_id, parent_id, name, size, type,"
                                                  " docs_id, timestamp_ms, creator_id) VALUES (?, 2, 0, '', ?, 1, 1, ?, 0, ?)"),
                                   {QStringLiteral("device-file"), QStringLiteral("Plan.txt"), m_docsId, Client::kAlice}));
    QCOMPARE(bob.code(QStringLiteral("kivo_docs_fetch"), {m_docsId, QString(), true}), int(KIVO_DOCS_ERR_ACCESS_DENIED));
    // Alice, the uploader: the listing and the original, part by part, as uploaded.
    const QJsonObject listing = alice.call(QStringLiteral("kivo_docs_fetch"), {m_docsId, QString(), false});
    QCOMPARE(listing.value(QStringLiteral("error")).toInt(), 0);
    QStringList names;
    for (const QJsonValue &f : listing.value(QStringLiteral("record")).toObject().value(QStringLiteral("files")).toArray())
        names << f.toObject().value(QStringLiteral("name")).toString();
    QVERIFY2(names.contains(QStringLiteral("original.txt")) && names.contains(QStringLiteral("meta.json")), qPrintable(names.join(',')));
    QByteArray original;
    for (;;) {
        const QJsonObject part = alice.call(QStringLiteral("kivo_docs_fetch_part"), {m_docsId, QStringLiteral("original.txt"), original.size()});
        QCOMPARE(part.value(QStringLiteral("error")).toInt(), 0);
        const QByteArray bytes = QByteArray::fromBase64(part.value(QStringLiteral("text")).toString().toLatin1());
        if (bytes.isEmpty())
            break;
        QVERIFY(bytes.size() <= m_documents->partBytes());
        original += bytes;
    }
    QCOMPARE(original, m_content);
    // Only names of the document's folder.
    for (const char *name : {"../../rilo-local.sqlite", "/etc/passwd", ".", "meta.json/../original.txt"})
        QCOMPARE(alice.code(QStringLiteral("kivo_docs_fetch_part"), {m_docsId, QString::fromLatin1(name), 0}),
                 int(KIVO_DOCS_ERR_INVALID_ARGUMENT));
}

void TestRiloDocumentService::limitsAreRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<int>("partBytes");   // 0: none sent
    QTest::addColumn<int>("beginCode");
    QTest::addColumn<int>("partCode");
    QTest::addColumn<int>("endCode");
    const int bad = KIVO_DOCS_ERR_INVALID_ARGUMENT;
    QTest::newRow("empty") << QStringLiteral("a.txt") << qint64(0) << 0 << bad << bad << bad;
    QTest::newRow("over the upload limit") << QStringLiteral("a.txt") << KivoDocsStore::kMaxOfficeBytes + 1 << 0 << bad << bad << bad;
    QTest::newRow("a path") << QStringLiteral("../a.txt") << qint64(10) << 0 << bad << bad << bad;
    QTest::newRow("hidden") << QStringLiteral(".a.txt") << qint64(10) << 0 << bad << bad << bad;
    // The cloud disk's name rule: the document is filed under this name.
    QTest::newRow("a line feed") << QStringLiteral("a\nb.txt") << qint64(10) << 0 << bad << bad << bad;
    QTest::newRow("a nul") << (QStringLiteral("a") + QChar(0) + QStringLiteral("b.txt")) << qint64(10) << 0 << bad << bad << bad;
    QTest::newRow("a right-to-left override") << (QStringLiteral("report") + QChar(0x202e) + QStringLiteral("txt.exe"))
                                              << qint64(10) << 0 << bad << bad << bad;
    QTest::newRow("256 bytes") << (QString(252, QLatin1Char('a')) + QStringLiteral(".txt")) << qint64(10) << 0 << bad << bad << bad;
    QTest::newRow("part beyond the size") << QStringLiteral("a.txt") << qint64(10) << 11 << 0 << bad << bad;
    QTest::newRow("part over the part size") << QStringLiteral("a.txt") << qint64(100000) << 1400 << 0 << bad << bad;
    QTest::newRow("shorter than announced") << QStringLiteral("a.txt") << qint64(100) << 50 << 0 << 0 << bad;
}

void TestRiloDocumentService::limitsAreRefused()
{
    QFETCH(QString, name);
    QFETCH(qint64, size);
    QFETCH(int, partBytes);
    QFETCH(int, beginCode);
    QFETCH(int, partCode);
    QFETCH(int, endCode);
    Client alice;
    QVERIFY(!alice.connectTo(m_server->url()).isEmpty());
    QVERIFY(signIn(alice, Client::kAliceMail));
    const QJsonObject begun = alice.call(QStringLiteral("kivo_docs_upload_begin"), {name, size});
    QCOMPARE(begun.value(QStringLiteral("error")).toInt(), beginCode);
    const QString id = begun.value(QStringLiteral("text")).toString();
    if (partBytes > 0)
        QCOMPARE(alice.code(QStringLiteral("kivo_docs_upload_part"), {id, QString::fromLatin1(QByteArray(partBytes, 'x').toBase64())}),
                 partCode);
    QCOMPARE(alice.code(QStringLiteral("kivo_docs_upload_end"), {id}), endCode);
    // A refused upload leaves no part file, and no conversion was told.
    QTRY_COMPARE(incomingFiles(), 0);
    QVERIFY(alice.pushes(QStringLiteral("docs_convert")).isEmpty());
}

void TestRiloDocumentService::nothingWithoutASession()
{
    Client nobody;
    QVERIFY(!nobody.connectTo(m_server->url()).isEmpty());
    QCOMPARE(nobody.code(QStringLiteral("kivo_docs_upload_begin"), {QStringLiteral("a.txt"), 10}), int(KIVO_APPDC_ERR_NOT_SIGNED_IN));
    QCOMPARE(nobody.code(QStringLiteral("kivo_docs_fetch"), {m_docsId, QString(), false}), int(KIVO_APPDC_ERR_NOT_SIGNED_IN));
    // Another connection's upload is not this one's, and at most a few run at once.
    Client alice;
    Client bob;
    QVERIFY(!alice.connectTo(m_server->url()).isEmpty() && !bob.connectTo(m_server->url()).isEmpty());
    QVERIFY(signIn(alice, Client::kAliceMail) && signIn(bob, Client::kBobMail));
    QStringList ids;
    for (int i = 0; i < RiloDocumentService::kMaxUploads; ++i) {
        const QJsonObject begun = alice.call(QStringLiteral("kivo_docs_upload_begin"), {QStringLiteral("a.txt"), 10});
        QCOMPARE(begun.value(QStringLiteral("error")).toInt(), 0);
        ids << begun.value(QStringLiteral("text")).toString();
    }
    QCOMPARE(alice.code(QStringLiteral("kivo_docs_upload_begin"), {QStringLiteral("a.txt"), 10}), int(KIVO_DOCS_ERR_INVALID_ARGUMENT));
    // A cancelled upload makes room for the next one; another connection cannot cancel it.
    QCOMPARE(bob.code(QStringLiteral("kivo_docs_upload_cancel"), {ids.last()}), int(KIVO_DOCS_ERR_INVALID_ARGUMENT));
    QCOMPARE(alice.code(QStringLiteral("kivo_docs_upload_cancel"), {ids.takeLast()}), 0);
    QCOMPARE(incomingFiles(), RiloDocumentService::kMaxUploads - 1);
    const QJsonObject again = alice.call(QStringLiteral("kivo_docs_upload_begin"), {QStringLiteral("a.txt"), 10});
    QCOMPARE(again.value(QStringLiteral("error")).toInt(), 0);
    ids << again.value(QStringLiteral("text")).toString();
    QCOMPARE(bob.code(QStringLiteral("kivo_docs_upload_part"), {ids.first(), QString::fromLatin1(QByteArray("x").toBase64())}),
             int(KIVO_DOCS_ERR_INVALID_ARGUMENT));
    // Closing the connection throws its unfinished uploads away.
    QCOMPARE(incomingFiles(), RiloDocumentService::kMaxUploads);
    alice.socket.close();
    QTRY_COMPARE(incomingFiles(), 0);
}

QTEST_MAIN(TestRiloDocumentService)
#include "tst_rilodocumentservice.moc"
