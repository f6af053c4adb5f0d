// The operator's road through the real program: `rilo-server admin` gives a new store (SQLite
// or PostgreSQL) its company and members, who then sign in through the server; a reset and a
// removal take their old passwords away and end the member's live connections (on every server
// of the store); bad input is refused and changes nothing. Codes and
// invitations go through a stand-in mail program that records what it was given; a mail it
// refuses, and a code for a phone number, are answered as not sent.
#include "platform/kivoappdc/kivoappdcerrors.h"
#include "tests/support/kivoserverlistening.h"
#include "tests/support/kivotestpostgres.h"
#include "tests/support/kivotestwireclient.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int kWaitMs = 60000;

bool writeFile(const QString &path, const QByteArray &text, QFileDevice::Permissions mode)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size())
        return false;
    f.close();
    return f.setPermissions(mode);
}

QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// What one admin command did.
struct Run
{
    int code = -1;
    QString out;
    QString err;
};

// The password a command printed ("password: X").
QString printedPassword(const Run &run)
{
    static const QRegularExpression line(QStringLiteral("^password: (\\S+)$"), QRegularExpression::MultilineOption);
    return line.match(run.out).captured(1);
}

// A stand-in for sendmail: appends its arguments and the message to mails.txt beside it, or
// fails as a mail program that cannot reach its mail host does while "sendmail-fails" is there.
const char kStandInSendmail[] = "#!/bin/sh\n"
                                "dir=$(dirname \"$0\")\n"
                                "if [ -e \"$dir/sendmail-fails\" ]; then echo 'cannot reach the mail host' >&2; exit 75; fi\n"
                                "{ printf 'ARGS:'; for a in \"$@\"; do printf ' [%s]' \"$a\"; done; printf '\\n';"
                                " cat; printf '\\n.END\\n'; } >> \"$dir/mails.txt\"\n";

} // namespace

class TestRiloAdmin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void membersSignInThroughTheServer_data();
    void membersSignInThroughTheServer();
    void badInputIsRefusedAndChangesNothing_data();
    void badInputIsRefusedAndChangesNothing();
    void codesAndInvitationsGoThroughTheMailProgram();

private:
    // A config of its own in `folder`: the store below it, on the PostgreSQL database when set,
    // and the mail program when given.
    QString writeConfig(const QString &folder, const KivoStoreServer &db = {}, const QString &sendmail = {});
    Run admin(const QString &config, const QStringList &arguments);
    // Starts the program on the config; the address it listens on (empty when it did not start).
    QUrl startServer(QProcess &server, const QString &config, const QString &log);
    static int signIn(const QUrl &url, const QString &mail, const QString &password);

    QTemporaryDir m_dir;
    KivoTestPostgres m_postgres;
    QString m_noPostgres;
    bool m_refusalsReady = false; // the refusals' store has its company and member
};

void TestRiloAdmin::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_postgres.start(&m_noPostgres);
}

QString TestRiloAdmin::writeConfig(const QString &folder, const KivoStoreServer &db, const QString &sendmail)
{
    QDir().mkpath(folder);
    QByteArray text = "[server]\nlisten=127.0.0.1:0\nstore=store\n";
    if (db.isSet())
        text += QStringLiteral("[postgresql]\nhost=%1\nport=%2\ndatabase=%3\nuser=%4\npassword=%5\n")
                    .arg(db.host)
                    .arg(db.port)
                    .arg(db.database, db.user, db.password)
                    .toUtf8();
    if (!sendmail.isEmpty())
        text += "[mail]\nsendmail=" + sendmail.toUtf8() + "\nfrom=rilo@example.org\nserver_address=wss://meet.example.org:8443\n";
    const QString path = QDir(folder).filePath(QStringLiteral("rilo-server.ini"));
    // The store's folder exists before the first command, as the service makes it.
    QDir(folder).mkpath(QStringLiteral("store"));
    return writeFile(path, text, QFileDevice::ReadOwner | QFileDevice::WriteOwner) ? path : QString();
}

Run TestRiloAdmin::admin(const QString &config, const QStringList &arguments)
{
    QProcess program;
    program.start(QStringLiteral(RILO_SERVER_PROGRAM), QStringList{QStringLiteral("admin"), QStringLiteral("--config"), config} + arguments);
    Run run;
    if (!program.waitForFinished(kWaitMs) || program.exitStatus() != QProcess::NormalExit)
        return run;
    run.code = program.exitCode();
    run.out = QString::fromUtf8(program.readAllStandardOutput());
    run.err = QString::fromUtf8(program.readAllStandardError());
    return run;
}

QUrl TestRiloAdmin::startServer(QProcess &server, const QString &config, const QString &log)
{
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QStringLiteral(RILO_SERVER_PROGRAM), {QStringLiteral("--config"), config, QStringLiteral("--log"), log});
    if (!server.waitForStarted())
        return {};
    return kivoServerListeningUrl(server, kWaitMs);
}

int TestRiloAdmin::signIn(const QUrl &url, const QString &mail, const QString &password)
{
    KivoTestWireClient client;
    if (client.connectTo(url).isEmpty())
        return -1000;
    return client.code(QStringLiteral("kivo_appdc_user_login_by_mail"), {mail, password});
}

void TestRiloAdmin::membersSignInThroughTheServer_data()
{
    QTest::addColumn<bool>("postgres");
    QTest::newRow("sqlite") << false;
    QTest::newRow("postgresql") << true;
}

void TestRiloAdmin::membersSignInThroughTheServer()
{
    QFETCH(bool, postgres);
    KivoStoreServer db;
    if (postgres) {
        if (!m_postgres.isRunning())
            QSKIP(qPrintable(QStringLiteral("no PostgreSQL for this test: ") + m_noPostgres));
        QString why;
        db = m_postgres.createDatabase(QStringLiteral("rilo_admin_road"), &why);
        QVERIFY2(db.isSet(), qPrintable(why));
    }
    const QString folder = m_dir.filePath(QLatin1String(QTest::currentDataTag()));
    const QString config = writeConfig(folder, db);
    QVERIFY(!config.isEmpty());

    // A new store: one company, its administrator and a member.
    Run run = admin(config, {QStringLiteral("add-company"), QStringLiteral("Example Works")});
    QVERIFY2(run.code == 0, qPrintable(run.err));
    run = admin(config, {QStringLiteral("add-member"), QStringLiteral("--company"), QStringLiteral("Example Works"),
                         QStringLiteral("--mail"), QStringLiteral("alice@example.org"), QStringLiteral("--name"),
                         QStringLiteral("Alice Chen"), QStringLiteral("--admin")});
    QVERIFY2(run.code == 0, qPrintable(run.err));
    const QString alice = printedPassword(run);
    QVERIFY2(alice.size() >= 12, qPrintable(run.out));
    run = admin(config, {QStringLiteral("add-member"), QStringLiteral("--company"), QStringLiteral("example works"),
                         QStringLiteral("--mail"), QStringLiteral("Bob@Example.org")});
    QVERIFY2(run.code == 0, qPrintable(run.err));
    const QString bob = printedPassword(run);
    QVERIFY(!bob.isEmpty() && bob != alice);
    run = admin(config, {QStringLiteral("list")});
    QCOMPARE(run.code, 0);
    QVERIFY2(run.out.contains(QRegularExpression(QStringLiteral("company \\d+ \"Example Works\"\\n  member \\d+ alice@example.org "
                                                                "\"Alice Chen\" administrator\\n  member \\d+ Bob@Example.org \"Bob\"\\n"))),
             qPrintable(run.out));

    // Both sign in through the server, which runs while the commands go on.
    QProcess server;
    const QUrl url = startServer(server, config, QDir(folder).filePath(QStringLiteral("server.log")));
    QVERIFY(!url.isEmpty());
    QCOMPARE(signIn(url, QStringLiteral("alice@example.org"), alice), 0);
    QCOMPARE(signIn(url, QStringLiteral("bob@example.org"), bob), 0);
    QCOMPARE(signIn(url, QStringLiteral("bob@example.org"), alice), KIVO_APPDC_ERR_ACCOUNT_OR_PASSWORD);

    // Signed-in connections that stay: Alice's, and Bob's (on a second server of the store when
    // it is PostgreSQL, which learns of the commands through the store too).
    QProcess second;
    QUrl bobUrl = url;
    if (postgres) {
        bobUrl = startServer(second, config, QDir(folder).filePath(QStringLiteral("second.log")));
        QVERIFY(!bobUrl.isEmpty());
    }
    const QString byMail = QStringLiteral("kivo_appdc_user_login_by_mail");
    KivoTestWireClient aliceLive;
    QVERIFY(!aliceLive.connectTo(url).isEmpty());
    QCOMPARE(aliceLive.code(byMail, {QStringLiteral("alice@example.org"), alice}), 0);
    const auto liveBob = [&](KivoTestWireClient &client, const QString &password) {
        return !client.connectTo(bobUrl).isEmpty() && client.code(byMail, {QStringLiteral("bob@example.org"), password}) == 0;
    };
    // Bob's connection is told that its session is no longer valid (error notice 1 after its
    // session's end), then closed.
    const auto toldInvalid = [](KivoTestWireClient &client) {
        const QJsonObject notice = client.waitFor([](const QJsonObject &o) {
            return o.value(QStringLiteral("push")).toString() == QLatin1String("notice") && o.value(QStringLiteral("error")).toInt() == 1;
        });
        const QList<QJsonObject> sessions = client.pushes(QStringLiteral("session"));
        return !notice.isEmpty() && !sessions.isEmpty() && sessions.constLast().value(QStringLiteral("token")).toString().isEmpty();
    };
    KivoTestWireClient bobLive;
    QVERIFY(liveBob(bobLive, bob));

    // A reset: the old password is gone, the printed one signs in; Bob's connection ends.
    run = admin(config, {QStringLiteral("reset-password"), QStringLiteral("--mail"), QStringLiteral("bob@example.org")});
    QVERIFY2(run.code == 0, qPrintable(run.err));
    const QString bobAgain = printedPassword(run);
    QVERIFY(!bobAgain.isEmpty() && bobAgain != bob);
    QVERIFY(toldInvalid(bobLive));
    QTRY_VERIFY_WITH_TIMEOUT(bobLive.closed, kWaitMs);
    QCOMPARE(signIn(url, QStringLiteral("bob@example.org"), bob), KIVO_APPDC_ERR_ACCOUNT_OR_PASSWORD);
    QCOMPARE(signIn(url, QStringLiteral("bob@example.org"), bobAgain), 0);

    // A removed member is no account any more: answered as any wrong password is, so the answer
    // does not tell which addresses have an account; the connection it had ends.
    KivoTestWireClient bobLiveAgain;
    QVERIFY(liveBob(bobLiveAgain, bobAgain));
    run = admin(config, {QStringLiteral("remove-member"), QStringLiteral("--mail"), QStringLiteral("bob@example.org")});
    QVERIFY2(run.code == 0, qPrintable(run.err));
    QVERIFY(toldInvalid(bobLiveAgain));
    QTRY_VERIFY_WITH_TIMEOUT(bobLiveAgain.closed, kWaitMs);
    // Alice's connection was left alone.
    QVERIFY(!aliceLive.closed);
    QVERIFY(aliceLive.pushes(QStringLiteral("notice")).isEmpty());
    QCOMPARE(signIn(url, QStringLiteral("bob@example.org"), bobAgain), KIVO_APPDC_ERR_ACCOUNT_OR_PASSWORD);
    QCOMPARE(signIn(url, QStringLiteral("alice@example.org"), alice), 0);
    if (postgres) {
        second.terminate();
        QVERIFY(second.waitForFinished(kWaitMs));
    }
    server.terminate();
    QVERIFY(server.waitForFinished(kWaitMs));
    // No password the commands printed reaches the server's log.
    const QString log = readAll(QDir(folder).filePath(QStringLiteral("server.log")));
    QVERIFY(!log.isEmpty());
    for (const QString &password : {alice, bob, bobAgain})
        QVERIFY(!log.contains(password));
}

void TestRiloAdmin::badInputIsRefusedAndChangesNothing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("said");
    const QString company = QStringLiteral("--company");
    const QString mail = QStringLiteral("--mail");
    const QString addMember = QStringLiteral("add-member");
    QTest::newRow("empty company") << QStringList{QStringLiteral("add-company"), QStringLiteral("  ")} << 1
                                   << QStringLiteral("must not be empty");
    QTest::newRow("company twice") << QStringList{QStringLiteral("add-company"), QStringLiteral("FIRST co")} << 1
                                   << QStringLiteral("there is a company named \"FIRST co\" already");
    QTest::newRow("company named by a number") << QStringList{QStringLiteral("add-company"), QStringLiteral("42")} << 1
                                               << QStringLiteral("must not be a number");
    QTest::newRow("control character") << QStringList{QStringLiteral("add-company"), QStringLiteral("Evil\nLine")} << 1
                                       << QStringLiteral("control characters");
    QTest::newRow("two names") << QStringList{QStringLiteral("add-company"), QStringLiteral("A"), QStringLiteral("B")} << 2
                               << QStringLiteral("takes one argument");
    QTest::newRow("no address") << QStringList{addMember, company, QStringLiteral("First Co")} << 2
                                << QStringLiteral("needs --company and --mail");
    QTest::newRow("not an address") << QStringList{addMember, company, QStringLiteral("First Co"), mail, QStringLiteral("alice")}
                                    << 1 << QStringLiteral("\"alice\" is not a mail address");
    QTest::newRow("address as an option")
        << QStringList{addMember, company, QStringLiteral("First Co"), QStringLiteral("--mail=-oQ/tmp@example.org")} << 1
        << QStringLiteral("is not a mail address");
    QTest::newRow("address the client does not take")
        << QStringList{addMember, company, QStringLiteral("First Co"), mail, QStringLiteral("alice@localhost")} << 1
        << QStringLiteral("only with an address of a domain with a dot");
    QTest::newRow("two addresses")
        << QStringList{addMember, company, QStringLiteral("First Co"), mail, QStringLiteral("a@example.org,b@example.org")} << 1
        << QStringLiteral("is not a mail address");
    QTest::newRow("unknown company") << QStringList{addMember, company, QStringLiteral("Nobody Inc"), mail, QStringLiteral("c@example.org")}
                                     << 1 << QStringLiteral("there is no company \"Nobody Inc\"");
    QTest::newRow("address taken") << QStringList{addMember, company, QStringLiteral("1"), mail, QStringLiteral("FIRST@example.org")}
                                   << 1 << QStringLiteral("there is a member with the address FIRST@example.org already");
    QTest::newRow("invitation without mail program")
        << QStringList{addMember, company, QStringLiteral("First Co"), mail, QStringLiteral("d@example.org"), QStringLiteral("--invite")}
        << 1 << QStringLiteral("--invite needs a mail program");
    QTest::newRow("reset of nobody") << QStringList{QStringLiteral("reset-password"), mail, QStringLiteral("x@example.org")} << 1
                                     << QStringLiteral("there is no member with the address x@example.org");
    QTest::newRow("removal of nobody") << QStringList{QStringLiteral("remove-member"), mail, QStringLiteral("x@example.org")} << 1
                                       << QStringLiteral("there is no member");
    QTest::newRow("option of another command") << QStringList{QStringLiteral("list"), mail, QStringLiteral("x@example.org")} << 2
                                               << QStringLiteral("list takes no --mail");
    QTest::newRow("unknown command") << QStringList{QStringLiteral("drop-everything")} << 2
                                     << QStringLiteral("unknown command \"drop-everything\"");
    QTest::newRow("no command") << QStringList{} << 2 << QStringLiteral("no command given");
}

void TestRiloAdmin::badInputIsRefusedAndChangesNothing()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, said);
    const QString config = writeConfig(m_dir.filePath(QStringLiteral("refusals")));
    QVERIFY(!config.isEmpty());
    if (!m_refusalsReady) {
        m_refusalsReady = true;
        QCOMPARE(admin(config, {QStringLiteral("add-company"), QStringLiteral("First Co")}).code, 0);
        QCOMPARE(admin(config, {QStringLiteral("add-member"), QStringLiteral("--company"), QStringLiteral("First Co"),
                                QStringLiteral("--mail"), QStringLiteral("first@example.org")})
                     .code,
                 0);
    }
    const QString before = admin(config, {QStringLiteral("list")}).out;
    const Run run = admin(config, arguments);
    QCOMPARE(run.code, code);
    QVERIFY2(run.err.contains(said), qPrintable(run.err));
    QVERIFY2(run.out.isEmpty(), qPrintable(run.out));
    QCOMPARE(admin(config, {QStringLiteral("list")}).out, before);
}

void TestRiloAdmin::codesAndInvitationsGoThroughTheMailProgram()
{
    const QString folder = m_dir.filePath(QStringLiteral("mail"));
    QDir().mkpath(folder);
    const QString sendmail = QDir(folder).filePath(QStringLiteral("sendmail"));
    QVERIFY(writeFile(sendmail, kStandInSendmail, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    const QString mails = QDir(folder).filePath(QStringLiteral("mails.txt"));
    const QString fails = QDir(folder).filePath(QStringLiteral("sendmail-fails"));
    const QString config = writeConfig(folder, {}, sendmail);
    QVERIFY(!config.isEmpty());
    QCOMPARE(admin(config, {QStringLiteral("add-company"), QStringLiteral("Mail Co")}).code, 0);

    // An invitation: the member gets no password, and a mail that names the server's address.
    Run run = admin(config, {QStringLiteral("add-member"), QStringLiteral("--company"), QStringLiteral("Mail Co"),
                             QStringLiteral("--mail"), QStringLiteral("carol@example.org"), QStringLiteral("--invite")});
    QVERIFY2(run.code == 0, qPrintable(run.err));
    QVERIFY(printedPassword(run).isEmpty());
    QString sent = readAll(mails);
    QVERIFY2(sent.startsWith(QLatin1String("ARGS: [-i] [-f] [rilo@example.org] [--] [carol@example.org]\n")), qPrintable(sent));
    QVERIFY(sent.contains(QLatin1String("\nTo: carol@example.org\n")));
    QVERIFY(sent.contains(QLatin1String("\nFrom: rilo@example.org\n")));
    QVERIFY(sent.contains(QLatin1String("Mail Co")));
    QVERIFY(sent.contains(QLatin1String("wss://meet.example.org:8443")));
    QVERIFY(admin(config, {QStringLiteral("list")}).out.contains(QLatin1String("carol@example.org \"carol\" (no password yet)")));

    // A mail the program refuses: the member is not made.
    QVERIFY(writeFile(fails, "", QFileDevice::ReadOwner));
    run = admin(config, {QStringLiteral("add-member"), QStringLiteral("--company"), QStringLiteral("Mail Co"),
                         QStringLiteral("--mail"), QStringLiteral("dave@example.org"), QStringLiteral("--invite")});
    QCOMPARE(run.code, 1);
    QVERIFY2(run.err.contains(QLatin1String("cannot reach the mail host")), qPrintable(run.err));
    QVERIFY(!admin(config, {QStringLiteral("list")}).out.contains(QLatin1String("dave@example.org")));
    QVERIFY(QFile::remove(fails));

    // Through the server: a sign-in code goes by mail, and signs Carol in.
    QProcess server;
    const QString log = QDir(folder).filePath(QStringLiteral("server.log"));
    const QUrl url = startServer(server, config, log);
    QVERIFY(!url.isEmpty());
    KivoTestWireClient carol;
    QVERIFY(!carol.connectTo(url).isEmpty());
    QFile::remove(mails);
    // Request type 4: a sign-in's code.
    QJsonObject reply = carol.call(QStringLiteral("kivo_appdc_user_request_mail_code"), {QStringLiteral("carol@example.org"), 4});
    QCOMPARE(reply.value(QStringLiteral("error")).toInt(-1), 0);
    const qint64 verifySeq = qint64(QJsonDocument::fromJson(reply.value(QStringLiteral("text")).toString().toUtf8())
                                        .object()
                                        .value(QStringLiteral("verify_seq"))
                                        .toDouble());
    QVERIFY(verifySeq > 0);
    sent = readAll(mails);
    QVERIFY2(sent.startsWith(QLatin1String("ARGS: [-i] [-f] [rilo@example.org] [--] [carol@example.org]\n")), qPrintable(sent));
    const QString code = QRegularExpression(QStringLiteral("verification code is (\\d{6})")).match(sent).captured(1);
    QVERIFY2(!code.isEmpty(), qPrintable(sent));
    QCOMPARE(carol.code(QStringLiteral("kivo_appdc_user_login_by_code"), {verifySeq, code}), 0);
    // With a mail program there is no outbox.
    QVERIFY(!QFile::exists(QDir(folder).filePath(QStringLiteral("store/verification-outbox.txt"))));

    // Nothing sends text messages here, and a mail the program refuses is not sent: both are
    // answered as such, and neither code can sign in.
    KivoTestWireClient other;
    QVERIFY(!other.connectTo(url).isEmpty());
    reply = other.call(QStringLiteral("kivo_appdc_user_request_mobile_code"), {QStringLiteral("86"), QStringLiteral("13800000000"), 4});
    QCOMPARE(reply.value(QStringLiteral("error")).toInt(), KIVO_APPDC_ERR_CODE_NOT_SENT);
    QVERIFY(writeFile(fails, "", QFileDevice::ReadOwner));
    reply = other.call(QStringLiteral("kivo_appdc_user_request_mail_code"), {QStringLiteral("carol@example.org"), 4});
    QCOMPARE(reply.value(QStringLiteral("error")).toInt(), KIVO_APPDC_ERR_CODE_NOT_SENT);
    QVERIFY(!reply.value(QStringLiteral("text")).toString().contains(QLatin1String("verify_seq")));
    server.terminate();
    QVERIFY(server.waitForFinished(kWaitMs));
    const QString said = readAll(log);
    QVERIFY2(said.contains(QLatin1String("verification codes go by mail through")), qPrintable(said));
    QVERIFY(said.contains(QLatin1String("nothing delivers codes to phone numbers")));
    QVERIFY(said.contains(QLatin1String("cannot reach the mail host")));
    QVERIFY(!said.contains(code));
}

QTEST_GUILESS_MAIN(TestRiloAdmin)
#include "tst_riloadmin.moc"
