#include "platform/oscompat/kivomask.h"
#include "platform/oscompat/kivopaths.h"
#include "platform/oscompat/kivotimescale.h"

#include <QtTest>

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
    }

    void maskUrl()
    {
        QFETCH(QString, url);
        QFETCH(QString, masked);
        QCOMPARE(kivoMaskUrl(url), masked);
    }

    void maskJson()
    {
        QCOMPARE(kivoMaskJson(QStringLiteral("{\"a\":1,\"password\":\"p\",\"x\":{\"room_token\":\"t\"}}")),
                 QStringLiteral("{\"a\":1,\"password\":\"***\",\"x\":{\"room_token\":\"***\"}}"));
        QCOMPARE(kivoMaskJson(QStringLiteral("[{\"token_id\":\"7\"}]")), QStringLiteral("[{\"token_id\":\"***\"}]"));
        // A cut fragment still loses its secret.
        QCOMPARE(kivoMaskJson(QStringLiteral("{\"share_token\":\"abc\",\"na")),
                 QStringLiteral("{\"share_token\":\"***\",\"na"));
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
        const QString tmp = kivoUpgradeTempRoot();
        QVERIFY(kivoIsOwnRealDirectory(tmp));
        QCOMPARE(QFileInfo(tmp).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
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
