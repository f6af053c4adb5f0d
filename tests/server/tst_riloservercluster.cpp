// Several rilo-servers on one PostgreSQL store and one rilo-server on several Janus instances,
// all inside a private network namespace the test makes (servers on 127.0.0.1 and 127.0.0.2,
// Janus on 192.0.2.1 and 192.0.2.3), skipped with the reason where the namespace, PostgreSQL
// or Janus cannot be had. A meeting scheduled through one server reaches its attendee
// connected to the other at once, and so do its change and its deletion; a sign-in through one
// server ends the account's session on the other (the notice "signed in elsewhere"), the
// session of another account staying. With two Janus instances the meetings' media rooms are
// spread over both; one SIGKILLed, its meeting's members get new grants (new rooms, new
// tokens) on the other, while the other meeting keeps its room; the server killed and started
// again, the meetings it takes up are spread over both instances again. Both servers keep their
// documents in one folder: a document converted through one is fetched through the other, and
// the end of a conversion whose uploading connection closed reaches the uploader on the other.
// The look for meetings without an owner names only those no store session holds. What a
// stranger's address tried through one server holds it back on the other too. A database role
// without rights cannot speak for the servers on their channel. A member who asks a server that
// does not serve the meeting is sent to the port its owner listens on (the servers listen on
// port 0 and advertise no address of their own), and is let in there with his session.
#include "platform/kivoappdc/kivoappdcerrors.h"
#include "platform/kivoappdc/kivoappdcwire.h"
#include "platform/kivodocs/kivodocs.h"
#include "platform/localbackend/kivolocalbackend.h"
#include "server/riloroomowners.h"
#include "server/riloroomstore.h"
#include "tests/support/kivoserverlistening.h"
#include "tests/support/kivotestnetns.h"
#include "tests/support/kivotestpostgres.h"
#include "tests/support/kivotestrawwireclient.h"
#include "tests/support/kivotestwireclient.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

using Client = KivoTestWireClient;

const char kAdminKey[] = "cluster-test-admin-key-0123456789";
const char kRoomKey[] = "cluster-test-room-key-0123456789";

bool writeOwnerOnly(const QString &path, const QByteArray &text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size())
        return false;
    f.close();
    return f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

bool signIn(Client &client, const char *mail)
{
    return client.code(QStringLiteral("kivo_appdc_user_login_by_mail"),
                       {QString::fromLatin1(mail), QString::fromLatin1(Client::kPassword)})
        == 0;
}

// The "media" pushes a client got so far for the meeting.
QList<QJsonObject> grants(const Client &client, const QString &meeting)
{
    QList<QJsonObject> found;
    for (const QJsonObject &o : client.pushes(QStringLiteral("media"))) {
        if (o.value(QStringLiteral("room")).toString() == meeting)
            found.append(o);
    }
    return found;
}

} // namespace

class TestRiloServerCluster : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void aMeetingScheduledThroughOneServerReachesAnAttendeeOnAnother();
    void aSignInThroughOneServerEndsTheSessionOnAnother();
    void meetingsSpreadOverJanusInstancesAndMoveWhenOneDies();
    void aDocumentConvertedThroughOneServerIsFetchedThroughAnother();
    void theTakeUpLooksOnlyAtMeetingsNobodyHolds();
    void whatAnAddressTriedCountsOnEveryServer();
    void aRoleWithoutRightsCannotPublish();
    void aMemberElsewhereIsSentWhereTheOwnerListens();

private:
    // Starts a rilo-server on that address of the namespace's loopback with the store in the
    // test's database and the extra ini text; its URL (empty on failure, said in *why).
    QUrl startServer(const QString &name, const QString &address, const QByteArray &extra, QString *why);
    void needCluster();
    // Ends every server started so far (twoServers() starts them again).
    void stopServers();
    // Two servers on the store (started once): false with why when one did not start.
    bool twoServers(QString *why);

    QTemporaryDir m_dir;
    KivoTestPostgres m_postgres;
    KivoStoreServer m_database;
    QString m_missing;
    std::vector<std::unique_ptr<QProcess>> m_servers;
    QUrl m_one;
    QUrl m_two;
};

void TestRiloServerCluster::initTestCase()
{
    QString why;
    if (!KivoTestNetns::enter(&why))
        QSKIP(qPrintable(QStringLiteral("no private network namespace here: ") + why));
    QVERIFY(m_dir.isValid());
    if (!m_postgres.start(&m_missing))
        return; // the tests skip, saying why
    m_database = m_postgres.createDatabase(QStringLiteral("rilo_cluster"), &m_missing);
    if (!m_database.isSet())
        return;
    // The store made and seeded here; the members get the test's password.
    KivoLocalBackend::setStoreServer(m_database);
    const QString folder = m_dir.filePath(QStringLiteral("seed"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY2(KivoLocalBackend::open(folder), qPrintable(KivoLocalBackend::openError()));
    QVERIFY(Client::givePasswords());
    KivoLocalBackend::close();
    KivoLocalBackend::setStoreServer(KivoStoreServer());
}

void TestRiloServerCluster::cleanupTestCase()
{
    stopServers();
    m_postgres.stop();
}

void TestRiloServerCluster::stopServers()
{
    for (const std::unique_ptr<QProcess> &server : m_servers) {
        server->terminate();
        if (!server->waitForFinished(20000))
            server->kill();
    }
    m_servers.clear();
    m_one.clear();
    m_two.clear();
}

void TestRiloServerCluster::needCluster()
{
    if (!m_database.isSet())
        QSKIP(qPrintable(QStringLiteral("no PostgreSQL for this test: ") + m_missing));
}

QUrl TestRiloServerCluster::startServer(const QString &name, const QString &address, const QByteArray &extra, QString *why)
{
    const QString folder = m_dir.filePath(name);
    QDir().mkpath(folder);
    const QString config = folder + QStringLiteral("/rilo-server.ini");
    const QByteArray ini = QStringLiteral("[server]\nlisten=%1:0\nstore=store\nlog=server.log\n[postgresql]\nhost=%2\nport=%3\n"
                                          "database=%4\nuser=%5\npassword=%6\n")
                               .arg(address, m_database.host)
                               .arg(m_database.port)
                               .arg(m_database.database, m_database.user, m_database.password)
                               .toUtf8()
        + extra;
    if (!writeOwnerOnly(config, ini)) {
        *why = QStringLiteral("the config file cannot be written");
        return {};
    }
    auto server = std::make_unique<QProcess>();
    server->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server->start(QStringLiteral(RILO_SERVER_PROGRAM), {QStringLiteral("--config"), config});
    QByteArray said;
    const QUrl url = server->waitForStarted() ? kivoServerListeningUrl(*server, 30000, &said) : QUrl();
    if (url.isEmpty())
        *why = QStringLiteral("%1 did not start: %2").arg(name, QString::fromUtf8(said));
    m_servers.push_back(std::move(server));
    return url;
}

bool TestRiloServerCluster::twoServers(QString *why)
{
    // One document folder for both, as a deployment shares it.
    const QByteArray documents = "[documents]\nfolder=" + m_dir.filePath(QStringLiteral("documents")).toUtf8() + "\n";
    if (m_one.isEmpty())
        m_one = startServer(QStringLiteral("one"), QStringLiteral("127.0.0.1"), documents, why);
    if (!m_one.isEmpty() && m_two.isEmpty())
        m_two = startServer(QStringLiteral("two"), QStringLiteral("127.0.0.2"), documents, why);
    return !m_one.isEmpty() && !m_two.isEmpty();
}

void TestRiloServerCluster::aMeetingScheduledThroughOneServerReachesAnAttendeeOnAnother()
{
    needCluster();
    QString why;
    QVERIFY2(twoServers(&why), qPrintable(why));
    const QUrl one = m_one;
    const QUrl two = m_two;
    QCOMPARE(two.host(), QStringLiteral("127.0.0.2"));

    Client alice;
    Client bob;
    QVERIFY(!alice.connectTo(one).isEmpty());
    QVERIFY(!bob.connectTo(two).isEmpty());
    QVERIFY(signIn(alice, Client::kAliceMail));
    QVERIFY(signIn(bob, Client::kBobMail));

    // Created through server one: Bob, on server two, hears of it at once.
    const QString meeting = alice.scheduleMeetingWithBob(QStringLiteral("Across two servers"));
    QVERIFY(!meeting.isEmpty());
    const auto changed = [&](const QString &change) {
        return bob.waitFor([&](const QJsonObject &o) {
            return o.value(QStringLiteral("push")).toString() == QLatin1String("meeting_changed")
                && o.value(QStringLiteral("meeting")).toString() == meeting
                && o.value(QStringLiteral("change")).toString() == change;
        });
    };
    QVERIFY2(!changed(QStringLiteral("create")).isEmpty(), "the attendee on the other server was not told");
    // Its deletion reaches him too; Alice's own connection is told nothing by the other server.
    QCOMPARE(alice.code(QStringLiteral("kivo_appdc_conference_delete"), {meeting, QString(), 0}), 0);
    QVERIFY(!changed(QStringLiteral("delete")).isEmpty());
    QVERIFY(alice.pushes(QStringLiteral("meeting_changed")).isEmpty());
    for (const std::unique_ptr<QProcess> &server : m_servers)
        QCOMPARE(server->state(), QProcess::Running);
}

void TestRiloServerCluster::aSignInThroughOneServerEndsTheSessionOnAnother()
{
    needCluster();
    QString why;
    QVERIFY2(twoServers(&why), qPrintable(why));
    const QUrl first = m_one;
    const QUrl second = m_two;

    Client bobOld;
    Client alice;
    QVERIFY(!bobOld.connectTo(second).isEmpty());
    QVERIFY(!alice.connectTo(second).isEmpty());
    QVERIFY(signIn(bobOld, Client::kBobMail));
    QVERIFY(signIn(alice, Client::kAliceMail));
    Client bobNew;
    QVERIFY(!bobNew.connectTo(first).isEmpty());
    QVERIFY(signIn(bobNew, Client::kBobMail));
    // Bob's connection on the other server is signed out and told why.
    const QJsonObject notice = bobOld.waitFor([](const QJsonObject &o) {
        return o.value(QStringLiteral("push")).toString() == QLatin1String("notice")
            && o.value(QStringLiteral("error")).toInt() == 20;
    });
    QVERIFY2(!notice.isEmpty(), "the session on the other server was not ended");
    QVERIFY(bobOld.waitFor([](const QJsonObject &o) {
                      return o.value(QStringLiteral("push")).toString() == QLatin1String("session")
                          && o.value(QStringLiteral("token")).toString().isEmpty();
                  })
                .size()
            > 0);
    // A request of the old session needs a session now; Alice's session on that server stays.
    QCOMPARE(bobOld.code(QStringLiteral("kivo_appdc_conference_delete"), {QStringLiteral("1"), QString(), 0}),
             KIVO_APPDC_ERR_NOT_SIGNED_IN);
    QVERIFY(alice.pushes(QStringLiteral("notice")).isEmpty());
    QCOMPARE(bobNew.pushes(QStringLiteral("notice")).size(), 0);
}

void TestRiloServerCluster::meetingsSpreadOverJanusInstancesAndMoveWhenOneDies()
{
    needCluster();
    QString why;
    const QString secondAddress = QStringLiteral("192.0.2.3");
    QVERIFY2(KivoTestNetns::addInterface(QStringLiteral("rilo3"), secondAddress, &why), qPrintable(why));
    KivoTestNetns janusA;
    KivoTestNetns janusB;
    janusB.setJanusAddress(secondAddress, QStringLiteral("rilo3"), QStringLiteral("20200-20399"));
    QDir().mkpath(m_dir.filePath(QStringLiteral("janus-a")));
    QDir().mkpath(m_dir.filePath(QStringLiteral("janus-b")));
    if (!janusA.startJanus(QStringLiteral(RILO_SOURCE_DIR), m_dir.filePath(QStringLiteral("janus-a/config")),
                           QString::fromLatin1(kAdminKey), &why))
        QSKIP(qPrintable(QStringLiteral("no Janus for this test: ") + why));
    QVERIFY2(janusB.startJanus(QStringLiteral(RILO_SOURCE_DIR), m_dir.filePath(QStringLiteral("janus-b/config")),
                               QString::fromLatin1(kAdminKey), &why),
             qPrintable(why));
    const QString a = janusA.janusUrl().toString();
    const QString b = janusB.janusUrl().toString();
    const QByteArray janus = QStringLiteral("[janus]\nurl=%1, %2\nadmin_key=%3\nroom_key=%4\nplain_hosts=%5, %6\n")
                                 .arg(a, b, QLatin1String(kAdminKey), QLatin1String(kRoomKey), KivoTestNetns::janusAddress(),
                                      secondAddress)
                                 .toUtf8();
    // Alone on the store: another server would take this one's meetings up while it is down.
    stopServers();
    const size_t serverIndex = m_servers.size();
    const QUrl url = startServer(QStringLiteral("media"), QStringLiteral("127.0.0.1"), janus, &why);
    QVERIFY2(!url.isEmpty(), qPrintable(why));
    // Both instances reached before the meetings start.
    const QString log = m_dir.filePath(QStringLiteral("media/server.log"));
    const auto logged = [&](const QString &text) {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) && f.readAll().contains(text.toUtf8());
    };
    QTRY_VERIFY_WITH_TIMEOUT(logged(QStringLiteral("media server ready at ") + a), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(logged(QStringLiteral("media server ready at ") + b), 30000);

    // Alice and Bob, each on one connection per meeting (a connection is in one room at a
    // time): the second connections take the sessions of the first up.
    Client alice[2];
    Client bob[2];
    QVERIFY(!alice[0].connectTo(url).isEmpty());
    QVERIFY(!bob[0].connectTo(url).isEmpty());
    QVERIFY(signIn(alice[0], Client::kAliceMail));
    QVERIFY(signIn(bob[0], Client::kBobMail));
    QVERIFY(!alice[1].connectTo(url, alice[0].push(QStringLiteral("session")).value(QStringLiteral("token")).toString()).isEmpty());
    QVERIFY(!bob[1].connectTo(url, bob[0].push(QStringLiteral("session")).value(QStringLiteral("token")).toString()).isEmpty());
    // Two meetings, both members in each: one room on each instance (the least loaded).
    QStringList meetings;
    QStringList placedOn;
    for (int i = 0; i < 2; ++i) {
        const QString meeting = alice[0].scheduleMeetingWithBob(QStringLiteral("Media %1").arg(i));
        QVERIFY(!meeting.isEmpty());
        for (Client *member : {&alice[i], &bob[i]})
            QCOMPARE(member->code(QStringLiteral("room_join"), {QVariantMap{{QStringLiteral("room"), meeting}}}), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!grants(alice[i], meeting).isEmpty() && !grants(bob[i], meeting).isEmpty(), 20000);
        meetings.append(meeting);
        placedOn.append(grants(alice[i], meeting).constFirst().value(QStringLiteral("janus")).toString());
        QCOMPARE(grants(bob[i], meeting).constFirst().value(QStringLiteral("janus")).toString(), placedOn.last());
    }
    QCOMPARE(QSet<QString>(placedOn.cbegin(), placedOn.cend()), (QSet<QString>{a, b}));

    // The instance of one meeting dies: its members get new grants on the other one.
    const int moved = placedOn.indexOf(a);
    const int stayed = 1 - moved;
    const double oldCamera = grants(alice[moved], meetings.at(moved)).constLast().value(QStringLiteral("camera")).toDouble();
    const int grantsOfStayed = grants(alice[stayed], meetings.at(stayed)).size();
    QVERIFY(janusA.killJanus());
    for (Client *member : {&alice[moved], &bob[moved]}) {
        QTRY_VERIFY_WITH_TIMEOUT(grants(*member, meetings.at(moved)).constLast().value(QStringLiteral("janus")).toString() == b,
                                 20000);
        const QJsonObject grant = grants(*member, meetings.at(moved)).constLast();
        QVERIFY(grant.value(QStringLiteral("camera")).toDouble() != oldCamera);
        QVERIFY(grant.value(QStringLiteral("media_room")).toDouble() > 0);
    }
    // The meeting on the instance that lives keeps its room: no new grant for it.
    QCOMPARE(grants(alice[stayed], meetings.at(stayed)).size(), grantsOfStayed);
    QVERIFY(logged(QStringLiteral("the media of 1 meeting(s) are made anew")));

    // Janus A back, the server killed and started again: the two meetings it takes up from the
    // store are spread over both instances, not all put on the first one that answers.
    QVERIFY2(janusA.restartJanus(&why), qPrintable(why));
    QProcess *server = m_servers.at(serverIndex).get();
    server->kill();
    QVERIFY(server->waitForFinished(20000));
    const qint64 before = QFileInfo(log).size();
    QVERIFY2(!startServer(QStringLiteral("media"), QStringLiteral("127.0.0.1"), janus, &why).isEmpty(), qPrintable(why));
    const auto placedAfterRestart = [&](const QString &meeting) {
        QFile f(log);
        if (!f.open(QIODevice::ReadOnly) || !f.seek(before))
            return QString();
        const QByteArray text = f.readAll();
        const QByteArray mark = "media of meeting " + meeting.toUtf8() + " on ";
        const int at = text.indexOf(mark);
        if (at < 0)
            return QString();
        const int from = at + mark.size();
        return QString::fromUtf8(text.mid(from, text.indexOf(' ', from) - from));
    };
    QTRY_VERIFY_WITH_TIMEOUT(!placedAfterRestart(meetings.at(0)).isEmpty() && !placedAfterRestart(meetings.at(1)).isEmpty(),
                             30000);
    QCOMPARE((QSet<QString>{placedAfterRestart(meetings.at(0)), placedAfterRestart(meetings.at(1))}), (QSet<QString>{a, b}));
}

void TestRiloServerCluster::aDocumentConvertedThroughOneServerIsFetchedThroughAnother()
{
    needCluster();
    QString why;
    QVERIFY2(twoServers(&why), qPrintable(why));
    QByteArray content;
    for (int line = 0; line < 40; ++line)
        content += "Line " + QByteArray::number(line) + " of the plan shared by two servers.\n";
    // Alice uploads through server one; her second connection, on server two, takes her session.
    Client there;
    QVERIFY(!there.connectTo(m_one).isEmpty());
    QVERIFY(signIn(there, Client::kAliceMail));
    const QString token = there.push(QStringLiteral("session")).value(QStringLiteral("token")).toString();
    Client here;
    QVERIFY(here.connectTo(m_two, token).value(QStringLiteral("signed_in")).toBool());
    const QString first = there.uploadDocument(QStringLiteral("Plan.txt"), content);
    QVERIFY(!first.isEmpty());
    QString docsId;
    QCOMPARE(there.conversionEnd(first, 60000, &docsId), int(KIVO_DOCS_CONVERT_DONE));
    // The uploading connection had it: nothing to the other one.
    QVERIFY(here.conversionStates(first).isEmpty());
    // Fetched whole through server two.
    const auto fetched = [&](const QString &id) {
        if (here.code(QStringLiteral("kivo_docs_fetch"), {id, QString(), false}) != 0)
            return QByteArray("(refused)");
        QByteArray original;
        for (;;) {
            const QJsonObject part = here.call(QStringLiteral("kivo_docs_fetch_part"), {id, QStringLiteral("original.txt"), original.size()});
            const QByteArray bytes = QByteArray::fromBase64(part.value(QStringLiteral("text")).toString().toLatin1());
            if (part.value(QStringLiteral("error")).toInt() != 0 || bytes.isEmpty())
                return original;
            original += bytes;
        }
    };
    QCOMPARE(fetched(docsId), content);

    // An upload whose connection closes right after its end: the end of its conversion reaches
    // Alice's connection on server two.
    const QJsonObject begun = there.call(QStringLiteral("kivo_docs_upload_begin"), {QStringLiteral("Notes.txt"), content.size()});
    const QString second = begun.value(QStringLiteral("text")).toString();
    QVERIFY(!second.isEmpty());
    const int part = begun.value(QStringLiteral("value1")).toInt();
    QVERIFY(part > 0);
    for (int at = 0; at < content.size(); at += part)
        QCOMPARE(there.code(QStringLiteral("kivo_docs_upload_part"), {second, QString::fromLatin1(content.mid(at, part).toBase64())}), 0);
    there.socket.sendTextMessage(
        QString::fromUtf8(KivoAppDCWire::request(there.nextId++, QStringLiteral("kivo_docs_upload_end"), {second})));
    there.socket.close();
    QString secondDocs;
    QCOMPARE(here.conversionEnd(second, 60000, &secondDocs), int(KIVO_DOCS_CONVERT_DONE));
    QCOMPARE(fetched(secondDocs), content);
}

void TestRiloServerCluster::theTakeUpLooksOnlyAtMeetingsNobodyHolds()
{
    needCluster();
    // Two store sessions in this process: this thread's, and a worker thread's (each thread has
    // a connection of its own), each with its owners' claims.
    KivoLocalBackend::setStoreServer(m_database);
    QVERIFY2(KivoLocalBackend::open(m_dir.filePath(QStringLiteral("seed"))), qPrintable(KivoLocalBackend::openError()));
    RiloRoomStore store;
    QVERIFY(store.createTables());
    const QUrl here(QStringLiteral("ws://127.0.0.1:1"));
    const QUrl there(QStringLiteral("ws://127.0.0.2:1"));
    RiloRoomOwners owners(&store, here);
    owners.start();
    QVERIFY(owners.shared());
    QThread worker;
    QObject context;
    context.moveToThread(&worker);
    worker.start();
    std::unique_ptr<RiloRoomOwners> others;
    const auto onWorker = [&](const std::function<void()> &f) { QMetaObject::invokeMethod(&context, f, Qt::BlockingQueuedConnection); };
    onWorker([&] {
        others = std::make_unique<RiloRoomOwners>(&store, there);
        others->start();
    });
    const QStringList kept{QStringLiteral("held-there"), QStringLiteral("held-here"), QStringLiteral("free")};
    RiloRoomOwners::Claim claimed = RiloRoomOwners::Claim::Failed;
    onWorker([&] { claimed = others->claim(QStringLiteral("held-there")); });
    QCOMPARE(claimed, RiloRoomOwners::Claim::Owned);
    QCOMPARE(owners.claim(QStringLiteral("held-here")), RiloRoomOwners::Claim::Owned);
    // Only the meeting nobody holds is worth a claim; the other session's meeting is named.
    QCOMPARE(owners.unowned(kept), QStringList{QStringLiteral("free")});
    QUrl owner;
    QCOMPARE(owners.claim(QStringLiteral("held-there"), &owner), RiloRoomOwners::Claim::Elsewhere);
    QCOMPARE(owner, there);
    // Let go there, it is free again (and here too once this session lets it go).
    onWorker([&] { others->release(QStringLiteral("held-there")); });
    QCOMPARE(owners.unowned(kept), (QStringList{QStringLiteral("held-there"), QStringLiteral("free")}));
    owners.release(QStringLiteral("held-here"));
    QCOMPARE(owners.unowned(kept), kept);
    onWorker([&] {
        others.reset();
        // The worker's store connection goes with its thread.
        KivoLocalBackend::database().close();
    });
    worker.quit();
    worker.wait();
    KivoLocalBackend::close();
    KivoLocalBackend::setStoreServer(KivoStoreServer());
}

void TestRiloServerCluster::whatAnAddressTriedCountsOnEveryServer()
{
    needCluster();
    QString why;
    QVERIFY2(twoServers(&why), qPrintable(why));
    const auto connect = [](KivoTestRawWireClient &c, const QUrl &server, const char *from) {
        c.host = QHostAddress(server.host());
        return c.connectTo(quint16(server.port()), QHostAddress(QLatin1String(from)));
    };
    // Through the first server, one address enters as many wrong codes as an address may.
    KivoTestRawWireClient guesser;
    QVERIFY(connect(guesser, m_one, "127.0.0.77"));
    for (int i = 0; i < 30; ++i)
        QCOMPARE(guesser.code(QStringLiteral("kivo_appdc_user_login_by_code"), {70000 + i, QStringLiteral("123456")}),
                 KIVO_APPDC_ERR_CODE_WRONG);
    // Through the second, that address may enter no code, even one it was sent; another may.
    const auto codeOf = [](const QJsonObject &reply) {
        return qint64(QJsonDocument::fromJson(reply.value(QStringLiteral("text")).toString().toUtf8())
                          .object()
                          .value(QStringLiteral("verify_seq"))
                          .toDouble());
    };
    KivoTestRawWireClient again;
    QVERIFY(connect(again, m_two, "127.0.0.77"));
    const qint64 seq = codeOf(again.call(QStringLiteral("kivo_appdc_user_request_mobile_code"), {QStringLiteral("86"), QStringLiteral("13900000077"), 4}));
    QVERIFY(seq > 0);
    QCOMPARE(again.code(QStringLiteral("kivo_appdc_user_check_verification_code"), {seq, QStringLiteral("123456")}),
             KIVO_APPDC_ERR_TOO_FREQUENT);
    KivoTestRawWireClient other;
    QVERIFY(connect(other, m_two, "127.0.0.78"));
    const qint64 mine = codeOf(other.call(QStringLiteral("kivo_appdc_user_request_mobile_code"), {QStringLiteral("86"), QStringLiteral("13900000078"), 4}));
    QVERIFY(mine > 0);
    QCOMPARE(other.code(QStringLiteral("kivo_appdc_user_check_verification_code"), {mine, QStringLiteral("000000")}),
             KIVO_APPDC_ERR_CODE_WRONG);
}

void TestRiloServerCluster::aRoleWithoutRightsCannotPublish()
{
    needCluster();
    QString why;
    QVERIFY2(twoServers(&why), qPrintable(why));
    Client alice;
    Client bob;
    QVERIFY(!alice.connectTo(m_one).isEmpty());
    QVERIFY(!bob.connectTo(m_two).isEmpty());
    QVERIFY(signIn(alice, Client::kAliceMail));
    QVERIFY(signIn(bob, Client::kBobMail));
    // A role that may only connect tells Bob's server of a change, plainly and with a made-up sign.
    KivoTestPostgres::lookUp(m_postgres.adminDatabase(), QStringLiteral("CREATE ROLE stranger LOGIN PASSWORD 'Stranger2026pw'"));
    KivoStoreServer stranger = m_database;
    stranger.user = QStringLiteral("stranger");
    stranger.password = QStringLiteral("Stranger2026pw");
    const QByteArray forged = QJsonDocument(QJsonObject{{QStringLiteral("kind"), QStringLiteral("meeting_changed")},
                                                        {QStringLiteral("from"), QStringLiteral("elsewhere")},
                                                        {QStringLiteral("at"), QDateTime::currentMSecsSinceEpoch()},
                                                        {QStringLiteral("meeting"), QStringLiteral("forged")},
                                                        {QStringLiteral("change"), QStringLiteral("delete")},
                                                        {QStringLiteral("members"), QJsonArray{qint64(Client::kBob)}}})
                                  .toJson(QJsonDocument::Compact);
    const QByteArray signedForged = QJsonDocument(QJsonObject{{QStringLiteral("push"), QString::fromUtf8(forged)},
                                                              {QStringLiteral("sign"), QString(64, QLatin1Char('0'))}})
                                        .toJson(QJsonDocument::Compact);
    for (const QByteArray &payload : {forged, signedForged})
        QCOMPARE(KivoTestPostgres::lookUp(stranger, QStringLiteral("SELECT count(*) FROM (SELECT pg_notify('rilo_push', ?)) AS sent"),
                                          {QString::fromUtf8(payload)})
                     .toInt(),
                 1);
    // A change a server makes still reaches him after those; the stranger's never did.
    const QString meeting = alice.scheduleMeetingWithBob(QStringLiteral("Signed"));
    QVERIFY(!meeting.isEmpty());
    QVERIFY(!bob.waitFor([&](const QJsonObject &o) {
                    return o.value(QStringLiteral("push")).toString() == QLatin1String("meeting_changed")
                        && o.value(QStringLiteral("meeting")).toString() == meeting;
                }).isEmpty());
    for (const QJsonObject &o : bob.pushes(QStringLiteral("meeting_changed")))
        QVERIFY(o.value(QStringLiteral("meeting")).toString() != QLatin1String("forged"));
}

void TestRiloServerCluster::aMemberElsewhereIsSentWhereTheOwnerListens()
{
    needCluster();
    QString why;
    QVERIFY2(twoServers(&why), qPrintable(why));
    const auto joinOf = [](const QString &meeting) { return QVariantList{QVariantMap{{QStringLiteral("room"), meeting}}}; };
    Client alice;
    QVERIFY(!alice.connectTo(m_one).isEmpty());
    QVERIFY(signIn(alice, Client::kAliceMail));
    const QString meeting = alice.scheduleMeetingWithBob(QStringLiteral("Sent to its owner"));
    QVERIFY(!meeting.isEmpty());
    QCOMPARE(alice.code(QStringLiteral("room_join"), joinOf(meeting)), 0);

    Client bob;
    QVERIFY(!bob.connectTo(m_two).isEmpty());
    QVERIFY(signIn(bob, Client::kBobMail));
    const QJsonObject sent = bob.call(QStringLiteral("room_join"), joinOf(meeting));
    QCOMPARE(sent.value(QStringLiteral("error")).toInt(), KIVO_APPDC_ERR_ELSEWHERE);
    QCOMPARE(QUrl(sent.value(QStringLiteral("record")).toObject().value(QStringLiteral("server")).toString()), m_one);
    // There, with the session he has, he is let in without a new sign-in.
    const QString token = bob.push(QStringLiteral("session")).value(QStringLiteral("token")).toString();
    QVERIFY(!token.isEmpty());
    Client moved;
    QVERIFY(moved.connectTo(m_one, token).value(QStringLiteral("signed_in")).toBool());
    QCOMPARE(moved.code(QStringLiteral("room_join"), joinOf(meeting)), 0);
}

QTEST_GUILESS_MAIN(TestRiloServerCluster)
#include "tst_riloservercluster.moc"
