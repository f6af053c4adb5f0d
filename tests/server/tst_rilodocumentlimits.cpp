// What one member's documents may take of rilo-server, over real sockets on 127.0.0.1: a
// member's documents and uploads stay within its quota over all its connections, and a closed
// or cancelled upload gives its share back; an upload that gets no part for the idle time is
// thrown away; each member has one conversion running at a time while the other members' go
// on, and a conversion ends at its time limit; a picture is decoded by the sandbox's worker,
// never inside the server; a converter taken over by a hostile file reaches nothing of the
// server's.
#include "platform/kivoappdc/kivoappdcwire.h"
#include "platform/kivodocs/kivodocs.h"
#include "platform/kivodocs/kivodocsstore.h"
#include "platform/kivodocs/testing/kivodocstesting.h"
#include "platform/oscompat/kivoprocess.h"
#include "server/rilobackendservice.h"
#include "server/rilodocumentservice.h"
#include "server/rilorequestrouter.h"
#include "server/riloserver.h"
#include "server/riloserverconfig.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivotestprobereport.h"
#include "tests/support/kivotestprocesses.h"
#include "tests/support/kivotestwireclient.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QLocalServer>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <memory>

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace {

using Client = KivoTestWireClient;
constexpr qint64 kFrameBytes = 64 * 1024;
constexpr qint64 kQuota = 1024 * 1024;
constexpr int kIdleSeconds = 3;
constexpr int kConversionSeconds = 30;

bool signIn(Client &client, const char *mail)
{
    return client.code(QStringLiteral("kivo_appdc_user_login_by_mail"), {QString::fromLatin1(mail), QString::fromLatin1(Client::kPassword)})
           == 0;
}

QByteArray pngChunk(const char *type, const QByteArray &data)
{
    QByteArray chunk(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), chunk.data());
    const QByteArray body = QByteArray(type, 4) + data;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()))), crc.data());
    return chunk + body + crc;
}

// A PNG of one colour: small as a file, large once decoded (made row by row, never whole).
QByteArray solidPng(int width, int height)
{
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(quint32(width), header.data());
    qToBigEndian<quint32>(quint32(height), header.data() + 4);
    header[8] = 8; // bits a channel
    header[9] = 2; // RGB
    z_stream z{};
    if (deflateInit(&z, 9) != Z_OK)
        return QByteArray();
    QByteArray row(1 + 3 * width, '\0');
    for (int x = 0; x < width; ++x) {
        row[1 + 3 * x] = char(0x30);
        row[2 + 3 * x] = char(0x60);
        row[3 + 3 * x] = char(0x90);
    }
    QByteArray data;
    char out[65536];
    for (int y = 0; y <= height; ++y) {
        const bool last = y == height;
        z.next_in = reinterpret_cast<Bytef *>(last ? nullptr : row.data());
        z.avail_in = last ? 0 : uInt(row.size());
        int result = Z_OK;
        do {
            z.next_out = reinterpret_cast<Bytef *>(out);
            z.avail_out = sizeof out;
            result = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            data.append(out, int(sizeof out - z.avail_out));
        } while (z.avail_out == 0 || (last && result != Z_STREAM_END));
    }
    deflateEnd(&z);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", data) + pngChunk("IEND", {});
}

// The process's peak resident memory (VmHWM) in bytes; -1 when it cannot be read.
qint64 peakResidentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

// Starts the peak over from the memory held now.
bool resetPeakResident()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

} // namespace

class TestRiloDocumentLimits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void quotaHoldsOverAMembersConnections();
    void idleUploadIsThrownAway();
    void membersConvertInTurn();
    void memberServedLongestAgoComesFirst();
    void conversionEndsAtItsTimeLimit();
    void pictureIsDecodedOutsideTheServer();
    void converterReachesNothingOfTheServer_data();
    void converterReachesNothingOfTheServer();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<RiloServer> m_server;
    std::unique_ptr<RiloBackendService> m_backend;
    std::unique_ptr<RiloDocumentService> m_documents;
    QFile m_lock;

    QString storeRoot() const { return m_dir.filePath(QStringLiteral("store/kivodocs")); }
    qint64 storedBytes(quint32 member) const { return KivoDocsStore::bytesByCreator(storeRoot()).value(QString::number(member)); }
    int incomingFiles() const { return QDir(storeRoot() + QStringLiteral("/incoming")).entryList(QDir::Files).size(); }
    // The error of beginning an upload; *id is its id.
    static int begin(Client &client, const QString &name, qint64 size, QString *id = nullptr);
    // The stand-in converter works as long as the test holds its lock.
    void holdConverter();
    void releaseConverter();
};

void TestRiloDocumentLimits::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The converters this test starts are looked for among its own processes (other tests run
    // the same program), those whose parent ended too.
    QVERIFY(KivoTestProcesses::adoptOrphans());
    RiloServerConfig config;
    config.port = 0;
    config.store = m_dir.filePath(QStringLiteral("store"));
    config.maxFrameBytes = kFrameBytes;
    config.documentQuotaBytes = kQuota;
    config.uploadIdleSeconds = kIdleSeconds;
    config.conversionSeconds = kConversionSeconds;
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
    QVERIFY(Client::givePasswords());
    // What the test shows its converters is found by its path: as nobody, when the test runs as
    // root.
    QCOMPARE(::chmod(QFile::encodeName(m_dir.path()).constData(), 0711), 0);
    m_lock.setFileName(m_dir.filePath(QStringLiteral("converter.lock")));
    QVERIFY(m_lock.open(QIODevice::WriteOnly));
    qputenv("RILO_TEST_BUDGETED_LOCK", QFile::encodeName(m_lock.fileName()));
}

void TestRiloDocumentLimits::cleanupTestCase()
{
    releaseConverter();
    if (m_server)
        m_server->stop();
    if (m_documents)
        m_documents->close();
    if (m_backend)
        m_backend->close();
}

void TestRiloDocumentLimits::holdConverter()
{
    QCOMPARE(::flock(m_lock.handle(), LOCK_EX), 0);
    // The lock is the one thing of the test's the converter sees.
    KivoDocsTesting::showToConverter({m_lock.fileName()});
    KivoDocsTesting::setConverter(QStringLiteral(RILO_TEST_BUDGETED));
    qputenv("RILO_TEST_BUDGETED", "wait");
}

void TestRiloDocumentLimits::releaseConverter()
{
    if (m_lock.isOpen())
        ::flock(m_lock.handle(), LOCK_UN);
    KivoDocsTesting::setConverter(QString());
    KivoDocsTesting::showToConverter({});
    qunsetenv("RILO_TEST_BUDGETED");
}

int TestRiloDocumentLimits::begin(Client &client, const QString &name, qint64 size, QString *id)
{
    const QJsonObject begun = client.call(QStringLiteral("kivo_docs_upload_begin"), {name, size});
    if (id)
        *id = begun.value(QStringLiteral("text")).toString();
    return begun.value(QStringLiteral("error")).toInt(-1);
}

void TestRiloDocumentLimits::quotaHoldsOverAMembersConnections()
{
    // Two connections of Bob's: the second takes up the first one's session.
    Client one;
    Client two;
    QVERIFY(!one.connectTo(m_server->url()).isEmpty() && signIn(one, Client::kBobMail));
    const QString session = one.push(QStringLiteral("session")).value(QStringLiteral("token")).toString();
    QVERIFY(!session.isEmpty() && !two.connectTo(m_server->url(), session).isEmpty());
    const qint64 free = kQuota - storedBytes(Client::kBob);
    QVERIFY(free > 64 * 1024);
    // Uploads under way count at the size they announced, on every connection of the member.
    QString first;
    QString last;
    QCOMPARE(begin(one, QStringLiteral("a.txt"), free - 1000, &first), 0);
    QCOMPARE(begin(two, QStringLiteral("b.txt"), 1001), int(KIVO_DOCS_ERR_IO));
    QCOMPARE(begin(two, QStringLiteral("b.txt"), 1000, &last), 0);
    // A cancelled upload gives its share back, and so does one whose connection closed.
    QCOMPARE(one.code(QStringLiteral("kivo_docs_upload_cancel"), {first}), 0);
    QCOMPARE(begin(one, QStringLiteral("c.txt"), free - 1000), 0);
    QCOMPARE(begin(one, QStringLiteral("d.txt"), 1), int(KIVO_DOCS_ERR_IO));
    const int open = m_server->connectionCount();
    one.socket.close();
    QTRY_COMPARE(m_server->connectionCount(), open - 1);
    QCOMPARE(begin(two, QStringLiteral("d.txt"), free - 1000), 0);
    two.socket.close();

    // A converted document counts with all its store keeps of it.
    Client three;
    QVERIFY(!three.connectTo(m_server->url()).isEmpty() && signIn(three, Client::kBobMail));
    QByteArray plan;
    for (int line = 0; plan.size() < 20000; ++line)
        plan += "Line " + QByteArray::number(line) + " of the plan.\n";
    const qint64 before = storedBytes(Client::kBob);
    QTRY_VERIFY(incomingFiles() == 0);
    const QString planId = three.uploadDocument(QStringLiteral("plan.txt"), plan);
    QVERIFY(!planId.isEmpty());
    QCOMPARE(three.conversionEnd(planId, 60000), int(KIVO_DOCS_CONVERT_DONE));
    const qint64 after = storedBytes(Client::kBob);
    QVERIFY2(after > before + plan.size(), qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(after)));
    QCOMPARE(begin(three, QStringLiteral("e.txt"), kQuota - after + 1), int(KIVO_DOCS_ERR_IO));
    QCOMPARE(begin(three, QStringLiteral("e.txt"), kQuota - after), 0);
}

void TestRiloDocumentLimits::idleUploadIsThrownAway()
{
    Client alice;
    QVERIFY(!alice.connectTo(m_server->url()).isEmpty() && signIn(alice, Client::kAliceMail));
    QTRY_COMPARE(incomingFiles(), 0);
    const qint64 free = kQuota - storedBytes(Client::kAlice);
    KivoLogCapture log;
    QString idle;
    QCOMPARE(begin(alice, QStringLiteral("idle.txt"), free, &idle), 0);
    QCOMPARE(alice.code(QStringLiteral("kivo_docs_upload_part"), {idle, QString::fromLatin1(QByteArray(1000, 'i').toBase64())}), 0);
    QCOMPARE(incomingFiles(), 1);
    // Nothing comes for the idle time: the upload and its file go.
    QTRY_COMPARE_WITH_TIMEOUT(incomingFiles(), 0, 30000);
    QVERIFY(log.contains(QStringLiteral("an upload got no part for %1 s: thrown away").arg(kIdleSeconds)));
    QCOMPARE(alice.code(QStringLiteral("kivo_docs_upload_part"), {idle, QString::fromLatin1(QByteArray(1000, 'i').toBase64())}),
             int(KIVO_DOCS_ERR_INVALID_ARGUMENT));
    // Its share of the quota is back.
    QCOMPARE(begin(alice, QStringLiteral("whole.txt"), free), 0);
}

void TestRiloDocumentLimits::membersConvertInTurn()
{
    Client alice;
    Client bob;
    QVERIFY(!alice.connectTo(m_server->url()).isEmpty() && !bob.connectTo(m_server->url()).isEmpty());
    QVERIFY(signIn(alice, Client::kAliceMail) && signIn(bob, Client::kBobMail));
    holdConverter();
    // Alice's office files take their converter as long as the test lets them.
    QStringList slow;
    for (int i = 0; i < RiloDocumentService::kMaxUploads; ++i) {
        slow << alice.uploadDocument(QStringLiteral("slow%1.odt").arg(i), "PK\x03\x04 slow");
        QVERIFY(!slow.last().isEmpty());
    }
    QTRY_VERIFY(alice.conversionStates(slow.first()).contains(KIVO_DOCS_CONVERT_RENDERING));
    // Bob's note is converted meanwhile, while every other of hers still waits.
    const QString note = bob.uploadDocument(QStringLiteral("note.txt"), "A short note.\n");
    QVERIFY(!note.isEmpty());
    QCOMPARE(bob.conversionEnd(note, 60000), int(KIVO_DOCS_CONVERT_DONE));
    int waiting = 0;
    for (const QString &id : qAsConst(slow)) {
        const QList<int> states = alice.conversionStates(id);
        waiting += !states.isEmpty() && states.last() < KIVO_DOCS_CONVERT_DONE ? 1 : 0;
    }
    QVERIFY2(waiting >= 3, qPrintable(QString::number(waiting)));
    releaseConverter();
    // No PDF comes from the stand-in: each of hers fails (damaged, or over its time while it
    // waited for the test), and each began only after the one before had ended.
    for (const QString &id : qAsConst(slow)) {
        const int end = alice.conversionEnd(id, 60000);
        QVERIFY2(end == KIVO_DOCS_CONVERT_DAMAGED || end == KIVO_DOCS_CONVERT_FAILED, qPrintable(QString::number(end)));
    }
    QStringList order;
    for (const QJsonObject &p : alice.pushes(QStringLiteral("docs_convert"))) {
        const int status = p.value(QStringLiteral("status")).toInt();
        if (status == KIVO_DOCS_CONVERT_OPENING || status >= KIVO_DOCS_CONVERT_DONE)
            order << p.value(QStringLiteral("upload")).toString();
    }
    QStringList expected;
    for (const QString &id : qAsConst(slow))
        expected << id << id;
    QCOMPARE(order, expected);
}

// A thread that comes free goes to the member served longest ago: Carol, who had no turn yet,
// before Alice's second file, although Alice queued hers first.
void TestRiloDocumentLimits::memberServedLongestAgoComesFirst()
{
    // Two locks of the test's: each held file says which one its converter waits for.
    QFile first(m_dir.filePath(QStringLiteral("first.lock")));
    QFile second(m_dir.filePath(QStringLiteral("second.lock")));
    QVERIFY(first.open(QIODevice::WriteOnly) && second.open(QIODevice::WriteOnly));
    QCOMPARE(::flock(first.handle(), LOCK_EX), 0);
    QCOMPARE(::flock(second.handle(), LOCK_EX), 0);
    KivoDocsTesting::showToConverter({first.fileName(), second.fileName()});
    KivoDocsTesting::setConverter(QStringLiteral(RILO_TEST_BUDGETED));
    qputenv("RILO_TEST_BUDGETED", "wait");
    const auto restore = qScopeGuard([&] {
        ::flock(first.handle(), LOCK_UN);
        ::flock(second.handle(), LOCK_UN);
        KivoDocsTesting::setConverter(QString());
        KivoDocsTesting::showToConverter({});
        qunsetenv("RILO_TEST_BUDGETED");
    });
    const auto held = [](const QFile &lock) { return "PK\x03\x04 lock=" + QFile::encodeName(lock.fileName()) + "\n"; };

    Client alice;
    Client bob;
    Client carol;
    QVERIFY(!alice.connectTo(m_server->url()).isEmpty() && signIn(alice, Client::kAliceMail));
    QVERIFY(!bob.connectTo(m_server->url()).isEmpty() && signIn(bob, Client::kBobMail));
    QVERIFY(!carol.connectTo(m_server->url()).isEmpty() && signIn(carol, Client::kCarolMail));
    // Both threads busy: Alice's first file, and Bob's.
    const QString aliceFirst = alice.uploadDocument(QStringLiteral("a1.odt"), held(first));
    const QString aliceSecond = alice.uploadDocument(QStringLiteral("a2.odt"), held(second));
    const QString bobs = bob.uploadDocument(QStringLiteral("b1.odt"), held(second));
    QVERIFY(!aliceFirst.isEmpty() && !aliceSecond.isEmpty() && !bobs.isEmpty());
    QTRY_VERIFY(alice.conversionStates(aliceFirst).contains(KIVO_DOCS_CONVERT_RENDERING));
    QTRY_VERIFY(bob.conversionStates(bobs).contains(KIVO_DOCS_CONVERT_RENDERING));
    const QString note = carol.uploadDocument(QStringLiteral("note.txt"), "Carol's short note.\n");
    QVERIFY(!note.isEmpty());
    // Alice's first ends: the thread is Carol's, whose note is done while Bob's file and Alice's
    // second still wait for the other lock.
    QCOMPARE(::flock(first.handle(), LOCK_UN), 0);
    QVERIFY(alice.conversionEnd(aliceFirst, 60000) >= KIVO_DOCS_CONVERT_DONE);
    // (Well within the conversions' time limit, which would free a thread too.)
    QCOMPARE(carol.conversionEnd(note, kConversionSeconds * 1000 / 2), int(KIVO_DOCS_CONVERT_DONE));
    QVERIFY(!alice.conversionStates(aliceSecond).contains(KIVO_DOCS_CONVERT_RENDERING));
    QCOMPARE(::flock(second.handle(), LOCK_UN), 0);
    QVERIFY(alice.conversionEnd(aliceSecond, 60000) >= KIVO_DOCS_CONVERT_DONE);
    QVERIFY(bob.conversionEnd(bobs, 60000) >= KIVO_DOCS_CONVERT_DONE);
}

void TestRiloDocumentLimits::conversionEndsAtItsTimeLimit()
{
    Client alice;
    QVERIFY(!alice.connectTo(m_server->url()).isEmpty() && signIn(alice, Client::kAliceMail));
    holdConverter();
    KivoLogCapture log;
    QElapsedTimer clock;
    clock.start();
    const QString endless = alice.uploadDocument(QStringLiteral("endless.odt"), "PK\x03\x04 endless");
    QVERIFY(!endless.isEmpty());
    QCOMPARE(alice.conversionEnd(endless, (kConversionSeconds + 60) * 1000), int(KIVO_DOCS_CONVERT_FAILED));
    QVERIFY(clock.elapsed() >= kConversionSeconds * 1000 - 1000);
    QVERIFY(log.contains(QStringLiteral("a conversion ran for %1 s, its whole time: ended").arg(kConversionSeconds)));
    // Its converter went with it.
    QVERIFY(KivoTestProcesses::descendantsOf(QStringLiteral(RILO_TEST_BUDGETED)).isEmpty());
    releaseConverter();
}

void TestRiloDocumentLimits::pictureIsDecodedOutsideTheServer()
{
    // 5000 x 5000 pixels: 100 MB once decoded, some 100 KB as a file.
    const QSize size(5000, 5000);
    const QByteArray png = solidPng(size.width(), size.height());
    QVERIFY(png.size() > 0 && png.size() < 512 * 1024);
    Client alice;
    QVERIFY(!alice.connectTo(m_server->url()).isEmpty() && signIn(alice, Client::kAliceMail));
    QVERIFY(resetPeakResident());
    const qint64 before = peakResidentBytes();
    QVERIFY(before > 0);
    const QString id = alice.uploadDocument(QStringLiteral("wall.png"), png);
    QVERIFY(!id.isEmpty());
    QString docsId;
    QCOMPARE(alice.conversionEnd(id, 60000, &docsId), int(KIVO_DOCS_CONVERT_DONE));
    const qint64 grown = peakResidentBytes() - before;
    QVERIFY2(grown < 64LL * 1024 * 1024, qPrintable(QStringLiteral("the server grew by %1 bytes").arg(grown)));
    // Stored as one page of that size, its tile written by the worker.
    KivoDocsStoredDocument stored;
    QVERIFY(KivoDocsStore::find(storeRoot(), docsId, &stored));
    QCOMPARE(stored.pages.size(), 1);
    QCOMPARE(stored.pages.first().size, size);
    const QString tile = KivoDocsStore::pictureTileFile(storeRoot(), stored, stored.pages.first().tiles.first().id);
    QCOMPARE(QImageReader(tile).size(), size);
    QCOMPARE(QFile::permissions(tile) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
}

// The stand-in converter tries, from an uploaded office file's conversion, what one taken over by
// a hostile file would: the server's config and store, a local socket of the machine, the
// server's process and memory, 200 processes, a child that stays, more than its folder may hold.
void TestRiloDocumentLimits::converterReachesNothingOfTheServer_data()
{
    // The child the hostile file takes over: the office converter, or the worker that reads PDFs
    // and pictures (the real converter is not reached by these).
    QTest::addColumn<bool>("worker");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("office converter") << false << QStringLiteral("hostile.docx") << QByteArray("PK\x03\x04 hostile");
    QTest::newRow("pdf worker") << true << QStringLiteral("hostile.pdf") << QByteArray("%PDF-1.4\n% hostile\n");
    QTest::newRow("picture worker") << true << QStringLiteral("hostile.png") << QByteArray("\x89PNG\r\n\x1a\n hostile");
}

void TestRiloDocumentLimits::converterReachesNothingOfTheServer()
{
    QFETCH(bool, worker);
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    const QString config = m_dir.filePath(QStringLiteral("rilo-server.ini"));
    QFile configFile(config);
    QVERIFY(configFile.open(QIODevice::WriteOnly));
    configFile.write("[janus]\nadmin_key=media-admin-key\nroom_key=media-room-key\n");
    configFile.close();
    const QFileInfoList storeFiles = QDir(m_dir.filePath(QStringLiteral("store"))).entryInfoList(QDir::Files);
    QVERIFY(!storeFiles.isEmpty());
    const QString store = storeFiles.first().absoluteFilePath();
    // Unix socket paths are short: the socket sits in a folder of its own under /tmp.
    QTemporaryDir socketDir(QStringLiteral("/tmp/rilo-escape-XXXXXX"));
    QVERIFY(socketDir.isValid());
    QLocalServer outside;
    outside.setSocketOptions(QLocalServer::WorldAccessOption);
    QVERIFY(outside.listen(socketDir.filePath(QStringLiteral("s"))));
    QVERIFY(::chmod(QFile::encodeName(socketDir.path()).constData(), 0755) == 0);
    QTcpServer listener;
    QVERIFY(listener.listen(QHostAddress::LocalHost, 0));
    // The report comes back through a folder open to all that is shown to the converter.
    const QString reportFolder = m_dir.filePath(QStringLiteral("escape-report"));
    QVERIFY(QDir().mkpath(reportFolder));
    QCOMPARE(::chmod(QFile::encodeName(reportFolder).constData(), 0777), 0);
    const QString reportPath = reportFolder + QStringLiteral("/report");

    const KivoProcessLimits beforeRead = KivoDocsTesting::readLimits();
    const KivoProcessLimits beforeConvert = KivoDocsTesting::convertLimits();
    KivoProcessLimits read = beforeRead;
    KivoProcessLimits convert = beforeConvert;
    KivoProcessLimits &limits = worker ? read : convert;
    limits.folderBytes = 16LL << 20;
    limits.fileBytes = 64LL << 20;
    KivoDocsTesting::setChildLimits(read, convert);
    if (worker)
        KivoDocsTesting::setWorker(QStringLiteral(RILO_TEST_BUDGETED));
    else
        KivoDocsTesting::setConverter(QStringLiteral(RILO_TEST_BUDGETED));
    KivoDocsTesting::showToConverter({}, {reportFolder});
    const QList<QPair<const char *, QByteArray>> environment{
        {"RILO_TEST_BUDGETED", "escape"},
        {"RILO_TEST_PROBE_REPORT", QFile::encodeName(reportPath)},
        {"RILO_TEST_PROBE_PORT", QByteArray::number(listener.serverPort())},
        {"RILO_TEST_ESCAPE_CONFIG", QFile::encodeName(config)},
        {"RILO_TEST_ESCAPE_STORE", QFile::encodeName(store)},
        {"RILO_TEST_ESCAPE_SOCKET", QFile::encodeName(outside.fullServerName())},
        {"RILO_TEST_ESCAPE_SERVER", QByteArray::number(QCoreApplication::applicationPid())},
        {"RILO_TEST_ESCAPE_FOLDER_BYTES", QByteArray::number(limits.folderBytes)}};
    for (const auto &variable : environment)
        qputenv(variable.first, variable.second);
    const auto restore = qScopeGuard([&] {
        for (const auto &variable : environment)
            qunsetenv(variable.first);
        KivoDocsTesting::setChildLimits(beforeRead, beforeConvert);
        KivoDocsTesting::setConverter(QString());
        KivoDocsTesting::setWorker(QString());
        KivoDocsTesting::showToConverter({});
        QFile::remove(reportPath);
    });

    Client alice;
    QVERIFY(!alice.connectTo(m_server->url()).isEmpty() && signIn(alice, Client::kAliceMail));
    const QString id = alice.uploadDocument(name, content);
    QVERIFY(!id.isEmpty());
    // It tells nothing of the file: the file is taken for damaged.
    QCOMPARE(alice.conversionEnd(id, 120000), int(KIVO_DOCS_CONVERT_DAMAGED));
    const QMap<QString, QString> report = KivoTestProbeReport::read(reportPath);
    QVERIFY2(report.size() >= 12, qPrintable(QStringList(report.keys()).join(QLatin1Char(' '))));
    for (const char *row : {"config", "store", "store_write", "socket", "signal", "server_mem", "parent_mem"})
        QVERIFY2(report.value(QLatin1String(row)).startsWith(QLatin1String("refused: ")),
                 qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(row), report.value(QLatin1String(row)))));
    QVERIFY2(report.value(QStringLiteral("inet")) != QLatin1String("connected"), qPrintable(report.value(QStringLiteral("inet"))));
    QVERIFY(!listener.hasPendingConnections());
    QVERIFY(!outside.hasPendingConnections());
    QVERIFY2(report.value(QStringLiteral("processes")).startsWith(QLatin1String("refused after ")),
             qPrintable(report.value(QStringLiteral("processes"))));
    // Its folder holds what its bound lets it write, whatever the files.
    const QString folder = report.value(QStringLiteral("folder"));
    QVERIFY2(folder.startsWith(QLatin1String("refused after ")), qPrintable(folder));
    QVERIFY2(folder.section(QLatin1Char(' '), 2, 2).toLongLong() <= limits.folderBytes, qPrintable(folder));
    // No capability, and as root it is not root: the report it wrote is another user's.
    QCOMPARE(report.value(QStringLiteral("caps")), QStringLiteral("0000000000000000"));
    const uint owner = QFileInfo(reportPath).ownerId();
    if (geteuid() == 0)
        QVERIFY2(owner != 0, qPrintable(QString::number(owner)));
    else
        QCOMPARE(owner, uint(getuid()));
    // The child it left in a session of its own went with it.
    QCOMPARE(report.value(QStringLiteral("leftover")), QStringLiteral("started"));
    QTRY_VERIFY(KivoTestProcesses::descendantsOf(QStringLiteral(RILO_TEST_BUDGETED)).isEmpty());
    // Nothing of its folder stays in the store.
    QTRY_VERIFY(QDir(storeRoot() + QStringLiteral("/work")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

QTEST_MAIN(TestRiloDocumentLimits)
#include "tst_rilodocumentlimits.moc"
