#include "platform/oscompat/kivomask.h"
#include "platform/oscompat/kivopaths.h"
#include "platform/oscompat/kivotimescale.h"

#include <QtTest>

#include <cerrno>

class TestKivoMask : public QObject
{
    Q_OBJECT

private slots:
    void maskText()
    {
        QCOMPARE(kivoMask(QString()), QString());
        QCOMPARE(kivoMask(QStringLiteral("secret")), QStringLiteral("***"));
    }

    void maskUrl_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("masked");
        QTest::newRow("token and sign") << "rilo://login?token=abc&lang=en&sign=xyz"
                                        << "rilo://login?token=***&lang=en&sign=***";
        QTest::newRow("no query") << "https://host/path" << "https://host/path";
        QTest::newRow("code pwd password") << "https://h/p?code=1&pwd=2&password=3&rn=123"
                                           << "https://h/p?code=***&pwd=***&password=***&rn=123";
        QTest::newRow("password in the user part") << "https://user:SECRET@host/p" << "https://user:***@host/p";
        QTest::newRow("fragment") << "https://h/p#token=SECRET&x=1" << "https://h/p#token=***&x=1";
        QTest::newRow("semicolon items") << "https://h/p?a=1;token=SECRET" << "https://h/p?a=1;token=***";
        QTest::newRow("encoded equals") << "https://h/p?a=1;token%3DSECRET" << "https://h/p?a=1;token=***";
        QTest::newRow("encoded twice") << "https://h/p?a=1%26token%253DSECRET" << "https://h/p?a=1&token=***";
        QTest::newRow("key in capitals") << "https://h/p?Token=SECRET&PWD=SECRET" << "https://h/p?Token=***&PWD=***";
        QTest::newRow("link inside a value") << "https://h/p?next=https%3A%2F%2Fx%2Fq%3Fsign%3DSECRET"
                                             << "https://h/p?next=https://x/q?sign=***";
        QTest::newRow("escaped separators in a secret") << "rilo://login?token=%23SE%26CRET%3Bx&lang=en"
                                                        << "rilo://login?token=***&lang=en";
        QTest::newRow("semicolon in a secret") << "https://h/p?token=SE;CRET&x=1" << "https://h/p?token=***&x=1";
        QTest::newRow("question mark in a linked secret")
            << "https://h/p?next=https%3A%2F%2Fx%2F%3Fsign%3DSE%3FCRET%23f" << "https://h/p?next=https://x/?sign=***#f";
        QTest::newRow("not a valid url") << "http://[bad?token=SECRET" << "http://[bad?token=***";
    }

    void maskUrl()
    {
        QFETCH(QString, url);
        QFETCH(QString, masked);
        QCOMPARE(kivoMaskUrl(url), masked);
        if (QUrl(url).isValid())
            QCOMPARE(kivoMaskUrl(QUrl(url)), masked);
        else
            QCOMPARE(kivoMaskUrl(QUrl(url)), QString());
    }

    void maskJson_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("masked");
        QTest::newRow("nested members") << "{\"a\":1,\"password\":\"p\",\"x\":{\"room_token\":\"t\"}}"
                                        << "{\"a\":1,\"password\":\"***\",\"x\":{\"room_token\":\"***\"}}";
        QTest::newRow("array") << "[{\"token_id\":\"7\"}]" << "[{\"token_id\":\"***\"}]";
        QTest::newRow("key in capitals") << "{\"Token\":\"SECRET\",\"PassWord\":\"SECRET\"}"
                                         << "{\"PassWord\":\"***\",\"Token\":\"***\"}";
        QTest::newRow("JSON inside a string") << "{\"a\":\"{\\\"password\\\":\\\"SECRET\\\",\\\"b\\\":2}\"}"
                                              << "{\"a\":\"{\\\"b\\\":2,\\\"password\\\":\\\"***\\\"}\"}";
        QTest::newRow("cut fragment") << "{\"share_token\":\"abc\",\"na" << "{\"share_token\":\"***\",\"na";
        QTest::newRow("cut value with a space") << "{\"a\":1,\"password\":\"abc SECRET" << "{\"a\":1,\"password\":\"***\"";
        QTest::newRow("bare value") << "{\"password\": 12 SECRET, \"b\":1" << "{\"password\": \"***\", \"b\":1";
        QTest::newRow("escaped inside text") << "reply: {\\\"token\\\":\\\"SECRET\\\",\\\"n\\\":1}"
                                             << "reply: {\\\"token\\\":\\\"***\\\",\\\"n\\\":1}";
        QTest::newRow("escaped quote in the value") << "x {\"password\":\"a\\\"SECRET\", \"b\":1"
                                                    << "x {\"password\":\"***\", \"b\":1";
        const QString longValue = QString(30000, QLatin1Char('a')) + QStringLiteral("SECRET");
        QTest::newRow("long value in text") << QStringLiteral("x {\"token\":\"%1\",\"b\":1").arg(longValue)
                                            << "x {\"token\":\"***\",\"b\":1";
        QTest::newRow("codes, signs and meeting passwords")
            << "{\"code\":\"A1\",\"sign\":\"s\",\"pwd\":\"p\",\"verify_code\":\"v\","
               "\"conference_password\":\"c\",\"n\":1}"
            << "{\"code\":\"***\",\"conference_password\":\"***\",\"n\":1,\"pwd\":\"***\",\"sign\":\"***\","
               "\"verify_code\":\"***\"}";
        QTest::newRow("keys and secrets of servers and launch URLs")
            << "{\"secret\":\"s1\",\"access_token\":\"a1\",\"x\":{\"admin_key\":\"k1\"},"
               "\"url_protocol_secret\":\"u1\",\"n\":1}"
            << "{\"access_token\":\"***\",\"n\":1,\"secret\":\"***\",\"url_protocol_secret\":\"***\","
               "\"x\":{\"admin_key\":\"***\"}}";
        QTest::newRow("secrets in text") << "x {\"Secret\":\"s1\", \"access_token\": a1, \"secrets\":2"
                                         << "x {\"Secret\":\"***\", \"access_token\": \"***\", \"secrets\":2";
        QTest::newRow("numeric verification code") << "{\"verify_code\":654321}" << "{\"verify_code\":\"***\"}";
        QTest::newRow("result codes stay") << "{\"ret\":{\"code\":0,\"message\":\"ok\"}}"
                                           << "{\"ret\":{\"code\":0,\"message\":\"ok\"}}";
        QTest::newRow("codes in text") << "x {\"code\":\"123456\",\"verify_code\":654321, \"code\": 3, \"sign\":ab"
                                       << "x {\"code\":\"***\",\"verify_code\":\"***\", \"code\": 3, \"sign\":\"***\"";
        QTest::newRow("other members stay") << "x {\"name\":\"pass\",\"tokens\":2" << "x {\"name\":\"pass\",\"tokens\":2";
    }

    void maskJson()
    {
        QFETCH(QString, text);
        QFETCH(QString, masked);
        QCOMPARE(kivoMaskJson(text), masked);
    }

    void safeChild()
    {
        QTemporaryDir dir;
        const QString root = QFileInfo(dir.path()).canonicalFilePath();
        QCOMPARE(kivoSafeChild(root, QStringLiteral("a/b.txt")), root + "/a/b.txt");
        QCOMPARE(kivoSafeChild(root, QStringLiteral("a\\b.txt")), root + "/a/b.txt");
        QVERIFY(kivoSafeChild(root, QStringLiteral("../x")).isEmpty());
        QVERIFY(kivoSafeChild(root, QStringLiteral("/etc/passwd")).isEmpty());
        QVERIFY(kivoSafeChild(root, QStringLiteral("C:/x")).isEmpty());
        QVERIFY(kivoSafeChild(root, QStringLiteral("a//b")).isEmpty());
        QVERIFY(kivoSafeChild(root, QString::fromUtf8("a\nb")).isEmpty());
        QVERIFY(QFile::link(QStringLiteral("/tmp"), root + "/out"));
        QVERIFY(kivoSafeChild(root, QStringLiteral("out/x")).isEmpty());
        // A dangling link inside the root: writing through it would create a file elsewhere.
        QTemporaryDir elsewhere;
        const QString target = elsewhere.filePath(QStringLiteral("created-by-link"));
        QVERIFY(QFile::link(target, root + "/dangling"));
        QVERIFY(kivoSafeChild(root, QStringLiteral("dangling")).isEmpty());
        QVERIFY(kivoSafeChild(root, QStringLiteral("dangling/x")).isEmpty());
        QVERIFY(QFile::link(elsewhere.path() + "/missing-folder", root + "/dangling-folder"));
        QVERIFY(kivoSafeChild(root, QStringLiteral("dangling-folder/x")).isEmpty());
        // Links that stay inside the root are followed.
        QVERIFY(QDir(root).mkpath(QStringLiteral("real/sub")));
        QVERIFY(QFile::link(root + "/real", root + "/inner"));
        QCOMPARE(kivoSafeChild(root, QStringLiteral("inner/sub/new.txt")), root + "/real/sub/new.txt");
        QVERIFY(!QFileInfo::exists(target));
    }

    void foldersAndNames()
    {
        QCOMPARE(kivoExecutableName(QStringLiteral("KivoRecord.exe")), QStringLiteral("KivoRecord"));
        QCOMPARE(kivoExecutableName(QStringLiteral("KivoRecord")), QStringLiteral("KivoRecord"));
        // On a fresh account the data location and its parent do not exist yet.
        QTemporaryDir home;
        qputenv("XDG_DATA_HOME", (home.path() + "/fresh/.local/share").toLocal8Bit());
        const QString location = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QVERIFY(!QFileInfo::exists(QFileInfo(location).absolutePath()));
        const QString folder = kivoUserDataFolder();
        QCOMPARE(folder, QFileInfo(location).absolutePath() + "/RiloVideoConference");
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        const QString tmp = kivoUpgradeTempRoot();
        QVERIFY(kivoIsOwnRealDirectory(tmp));
        QCOMPARE(QFileInfo(tmp).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    }

    void privateFoldersAndFiles()
    {
        QTemporaryDir dir;
        const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
        // New: created owner-only (and the parents that were missing).
        const QString folder = dir.filePath(QStringLiteral("a/b"));
        QVERIFY(kivoMakePrivateFolder(folder));
        const QFile::Permissions others = QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
        QCOMPARE(QFileInfo(folder).permissions() & others, QFile::Permissions());
        QCOMPARE(QFileInfo(dir.filePath(QStringLiteral("a"))).permissions() & others, QFile::Permissions());
        const QString file = folder + QStringLiteral("/secret.txt");
        int error = -1;
        QVERIFY(kivoMakePrivateFile(file, &error));
        QCOMPARE(error, 0);
        QCOMPARE(QFileInfo(file).permissions(), ownerOnly);
        // Why a file cannot be made, as an errno value.
        QVERIFY(!kivoMakePrivateFile(dir.filePath(QStringLiteral("missing/secret.txt")), &error));
        QCOMPARE(error, ENOENT);
        QVERIFY(!kivoMakePrivateFile(folder, &error));
        QVERIFY(error != 0);
        // Existing ones readable by others: repaired, content kept.
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("kept");
        f.close();
        QVERIFY(QFile::setPermissions(file, ownerOnly | QFile::ReadGroup | QFile::ReadOther));
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                                  | QFile::ExeOther));
        QVERIFY(kivoMakePrivateFolder(folder));
        QVERIFY(kivoMakePrivateFile(file));
        QCOMPARE(QFileInfo(file).permissions(), ownerOnly);
        QVERIFY(!(QFileInfo(folder).permissions() & QFile::ReadOther));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("kept"));
        f.close();
        // Never through a link.
        const QString link = folder + QStringLiteral("/link.txt");
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("elsewhere.txt")), link));
        QVERIFY(!kivoMakePrivateFile(link));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("elsewhere.txt"))));
    }

    void timeScale()
    {
        kivoSetTimeScale(0.001);
        QCOMPARE(kivoScaledMs(5000), 5);
        QCOMPARE(kivoScaledMs(10), 1);
        QCOMPARE(kivoScaledMs(0), 0);
        kivoSetTimeScale(1.0);
        QCOMPARE(kivoScaledMs(5000), 5000);
    }
};

QTEST_GUILESS_MAIN(TestKivoMask)
#include "tst_kivomask.moc"
