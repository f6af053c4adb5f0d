// Where a program finds its own data files and helper programs: a program and the OS layer's
// library copied into the layout of a build folder and of installations of the client and the
// server, with the files of the case in place, and asked before and after its application
// object exists.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

bool copyExecutable(const QString &from, const QString &to)
{
    return QDir().mkpath(QFileInfo(to).absolutePath()) && QFile::copy(from, to)
           && QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

bool touch(const QString &path, bool executable)
{
    QFile file(path);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !file.open(QIODevice::WriteOnly))
        return false;
    file.close();
    return !executable || file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

} // namespace

class TestKivoProgramFiles : public QObject
{
    Q_OBJECT

private slots:
    void found_data();
    void found();
};

void TestKivoProgramFiles::found_data()
{
    QTest::addColumn<QString>("libraries"); // where the OS layer's library sits
    QTest::addColumn<QStringList>("present");  // the files of the case
    QTest::addColumn<QString>("data");      // where the data file "sound.wav" is found
    QTest::addColumn<QString>("helper");    // where the helper program "Helper" is found

    QTest::newRow("build folder") << "lib" << QStringList{"bin/sound.wav", "bin/Helper"} << "bin/sound.wav"
                                  << "bin/Helper";
    QTest::newRow("build folder, worker beside the libraries")
        << "lib" << QStringList{"lib/Helper"} << "bin/sound.wav" << "lib/Helper";
    QTest::newRow("installed client") << "lib/rilo" << QStringList{"share/rilo/sound.wav", "lib/rilo/Helper"}
                                      << "share/rilo/sound.wav" << "lib/rilo/Helper";
    QTest::newRow("beside the program first")
        << "lib/rilo" << QStringList{"bin/sound.wav", "share/rilo/sound.wav"} << "bin/sound.wav" << "bin/Helper";
    QTest::newRow("installed helper before one in bin")
        << "lib/rilo" << QStringList{"bin/Helper", "lib/rilo/Helper"} << "bin/sound.wav" << "lib/rilo/Helper";
    // A server installed beside the client never takes the client's files.
    QTest::newRow("installed server") << "lib/rilo-server"
                                      << QStringList{"share/rilo/sound.wav", "lib/rilo/Helper", "share/rilo-server/sound.wav"}
                                      << "share/rilo-server/sound.wav" << "bin/Helper";
    QTest::newRow("installed server, none of its own")
        << "lib/rilo-server" << QStringList{"share/rilo/sound.wav", "lib/rilo/Helper"} << "bin/sound.wav" << "bin/Helper";
    // A folder of that name is no helper program.
    QTest::newRow("missing everywhere") << "lib/rilo" << QStringList{"lib/rilo/Helper/x"} << "bin/sound.wav"
                                        << "bin/Helper";
}

void TestKivoProgramFiles::found()
{
    QFETCH(QString, libraries);
    QFETCH(QStringList, present);
    QFETCH(QString, data);
    QFETCH(QString, helper);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    const QString program = root + QStringLiteral("/bin/probe");
    QVERIFY(copyExecutable(QStringLiteral(RILO_TEST_PROGRAMFILESPROBE), program));
    const QString library = root + QLatin1Char('/') + libraries;
    QVERIFY(copyExecutable(QStringLiteral(RILO_TEST_OSCOMPAT), library + QStringLiteral("/liboscompat.so")));
    for (const QString &file : qAsConst(present))
        QVERIFY(touch(root + QLatin1Char('/') + file, file.contains(QLatin1String("Helper"))));

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The copied library before the build folder's one.
    env.insert(QStringLiteral("LD_LIBRARY_PATH"), library);
    process.setProcessEnvironment(env);
    process.start(program, {QStringLiteral("sound.wav"), QStringLiteral("Helper")});
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 0);
    const QStringList lines = QString::fromLocal8Bit(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    const QString expected = QStringLiteral("data=%1/%2\nhelper=%1/%3").arg(root, data, helper);
    QCOMPARE(lines, (expected + QLatin1Char('\n') + expected).split('\n'));
}

QTEST_MAIN(TestKivoProgramFiles)
#include "tst_kivoprogramfiles.moc"
