// Two real client processes sharing one user's folders: the second start hands its launch URL
// to the first and exits, without taking over the first one's port; a start without a URL
// only asks the first to come forward; a second start that first finds the previous run's
// port, secret and process hands over once the first has named its own, never sends the
// current secret to the previous port nor takes an answer from whoever holds that port, sends
// once to an older client that names no process, and says so when none answers in time;
// after the first is gone a new start becomes the first and acts on its own URL once the
// start-up is done. A link's control characters stay inside its log line, on standard error
// and in the log file alike: nobody forges a line with one.

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QMessageAuthenticationCode>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QNetworkDatagram>
#include <QUdpSocket>
#include <QtTest>

#include <memory>

namespace {
const char *const kJoinLine = "[HOME][KivoHomeController::tryProtocolQuickJoin] auto trigger:";
const char *const kSignInAnswered = "[AppEntry][KivoDovanEntry::updateProtocalFlagValue] flag:1, value:true";
constexpr int kStartUpWaitMs = 60000;

// One client process with its log lines (the log goes to standard error).
class Client
{
public:
    Client(const QProcessEnvironment &env, const QStringList &args)
    {
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(QStringLiteral(RILO_CLIENT_PROGRAM), args);
    }
    ~Client()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000)) {
                m_process.kill();
                m_process.waitForFinished(5000);
            }
        }
    }

    QProcess &process() { return m_process; }

    QStringList lines()
    {
        m_text += QString::fromUtf8(m_process.readAllStandardError());
        return m_text.split('\n');
    }
    int count(const QString &text)
    {
        int n = 0;
        for (const QString &line : lines())
            n += line.contains(text) ? 1 : 0;
        return n;
    }
    int indexOf(const QString &text, int from = 0)
    {
        const QStringList all = lines();
        for (int i = qMax(0, from); i < all.size(); ++i) {
            if (all.at(i).contains(text))
                return i;
        }
        return -1;
    }
    bool waitForLine(const QString &text, int ms)
    {
        QElapsedTimer clock;
        clock.start();
        while (count(text) == 0) {
            if (clock.elapsed() > ms || m_process.state() == QProcess::NotRunning)
                return count(text) > 0;
            m_process.waitForReadyRead(100);
        }
        return true;
    }

private:
    QProcess m_process;
    QString m_text;
};
} // namespace

class TestKivoSingleInstance : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void secondStartHandsOverUrl();
    void secondStartWithoutUrl();
    void secondStartFindsThePortOfThePreviousRun_data();
    void secondStartFindsThePortOfThePreviousRun();
    void nobodyTakesTheUrlInTime_data();
    void nobodyTakesTheUrlInTime();
    void newFirstAfterTheFirstIsGone();
    void aLinkForgesNoLogLine();
    void cleanupTestCase();

private:
    int storedPort() const;
    // Waits until the first process has named a port other than before (0: any port).
    int waitForStoredPort(int before = 0) const;
    // An invalid pid leaves the process out, as an older client writes the file.
    void storeLaunchSettings(int port, const QString &secret, const QVariant &pid) const;
    void restoreLaunchSettings() const;
    // A foreign socket on the port of the previous run and the process named with it.
    void staleRows();
    QVariant stalePid(const QString &kind) const;
    bool startFirst(const QStringList &args);
    QString runSecond(const QStringList &args);
    bool handOverMarker();

    QString m_root;
    QProcessEnvironment m_env;
    // What the first process named for the hand-over.
    int m_firstPort = 0;
    QString m_firstSecret;
    std::unique_ptr<Client> m_first;
};

void TestKivoSingleInstance::initTestCase()
{
    // Both processes of the scenario share one user's folders, apart from the test's own.
    m_root = qEnvironmentVariable("RILO_TEST_TMP", QDir::tempPath()) + "/two-processes";
    m_env = QProcessEnvironment::systemEnvironment();
    const QStringList folders = {"home", "data", "config", "cache", "runtime"};
    const QStringList names = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"};
    for (int i = 0; i < folders.size(); ++i) {
        const QString path = m_root + "/" + folders.at(i);
        QVERIFY(QDir().mkpath(path));
        m_env.insert(names.at(i), path);
    }
    QVERIFY(QFile::setPermissions(m_root + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    m_env.insert("QT_QPA_PLATFORM", "offscreen");
    m_env.insert("RILO_LOG_STDERR", "1");

    QVERIFY(startFirst({}));
}

int TestKivoSingleInstance::storedPort() const
{
    const QString file = m_root + "/config/RiloVideoConference/RiloVideoConference.ini";
    return QSettings(file, QSettings::IniFormat).value("url_protocol_port", 0).toInt();
}

int TestKivoSingleInstance::waitForStoredPort(int before) const
{
    // The first process writes its port off its main thread.
    int port = 0;
    const bool named = QTest::qWaitFor([&] {
        port = storedPort();
        return port > 0 && port != before;
    }, kStartUpWaitMs);
    return named ? port : 0;
}

void TestKivoSingleInstance::storeLaunchSettings(int port, const QString &secret, const QVariant &pid) const
{
    QSettings settings(m_root + "/config/RiloVideoConference/RiloVideoConference.ini", QSettings::IniFormat);
    settings.setValue("url_protocol_port", port);
    settings.setValue("url_protocol_secret", secret);
    if (pid.isValid())
        settings.setValue("url_protocol_pid", pid);
    else
        settings.remove("url_protocol_pid");
    settings.sync();
    QCOMPARE(settings.status(), QSettings::NoError);
}

void TestKivoSingleInstance::restoreLaunchSettings() const
{
    storeLaunchSettings(m_firstPort, m_firstSecret, m_first->process().processId());
}

void TestKivoSingleInstance::staleRows()
{
    QTest::addColumn<QString>("process");
    QTest::addColumn<QString>("url");
    QTest::newRow("process ended") << "ended" << "rilo://quickjoin?rn=561";
    QTest::newRow("process of another program") << "other" << "rilo://quickjoin?rn=562";
    QTest::newRow("older client naming no process") << "none" << "rilo://quickjoin?rn=563";
}

QVariant TestKivoSingleInstance::stalePid(const QString &kind) const
{
    if (kind == "other")
        return QCoreApplication::applicationPid();
    if (kind == "none")
        return QVariant();
    QProcess ended;
    ended.start("/bin/true", QStringList());
    if (!ended.waitForStarted())
        return QVariant();
    const qint64 pid = ended.processId();
    ended.waitForFinished();
    return pid;
}

bool TestKivoSingleInstance::startFirst(const QStringList &args)
{
    m_first = std::make_unique<Client>(m_env, args);
    if (!m_first->waitForLine("[AppEntry][KivoDovanEntry::enableProtocolSocket] socket bind: true", kStartUpWaitMs))
        return false;
    return m_first->waitForLine(kSignInAnswered, kStartUpWaitMs);
}

// Runs a second start to its end; its log, or an empty text when it did not end with 0.
QString TestKivoSingleInstance::runSecond(const QStringList &args)
{
    QProcess second;
    second.setProcessEnvironment(m_env);
    second.start(QStringLiteral(RILO_CLIENT_PROGRAM), args);
    if (!second.waitForFinished(kStartUpWaitMs)) {
        second.kill();
        second.waitForFinished();
        return QString();
    }
    if (second.exitStatus() != QProcess::NormalExit || second.exitCode() != 0)
        return QString();
    return QString::fromUtf8(second.readAllStandardError()) + "\n";
}

// Hands a link without a meeting number to the first process and waits until it has rejected
// it: whatever the first did with the links before, it has logged by then.
bool TestKivoSingleInstance::handOverMarker()
{
    const int before = m_first->count("launch url rejected, code:4");
    if (runSecond({"rilo://quickjoin"}).isEmpty())
        return false;
    return QTest::qWaitFor([&] {
        m_first->process().waitForReadyRead(50);
        return m_first->count("launch url rejected, code:4") > before;
    }, 10000);
}

void TestKivoSingleInstance::secondStartHandsOverUrl()
{
    const int port = waitForStoredPort();
    QVERIFY(port > 0);
    const QSettings stored(m_root + "/config/RiloVideoConference/RiloVideoConference.ini", QSettings::IniFormat);
    QCOMPARE(stored.value("url_protocol_pid").toLongLong(), m_first->process().processId());
    m_firstPort = port;
    m_firstSecret = stored.value("url_protocol_secret").toString();
    QCOMPARE(m_firstSecret.size(), 64);
    QCOMPARE(m_first->count(kJoinLine), 0);

    const QString log = runSecond({"rilo://quickjoin?rn=123"});
    QVERIFY2(!log.isEmpty(), "the second start did not exit with 0");
    QVERIFY(log.contains("[AppEntry][KivoDovanEntry::enableProtocolSocket] enable:true, is listener:false"));
    QVERIFY(log.contains("[AppEntry][KivoDovanEntry::sendProtocol] entry"));
    QVERIFY(!log.contains("socket bind"));
    // The second start does not start up.
    QVERIFY(!log.contains("[AppEntry][KivoDovanEntry::initLogger]"));
    QCOMPARE(storedPort(), port);
    QVERIFY(log.contains(QString("launch URL taken by the instance on port %1").arg(port)));

    QVERIFY(m_first->waitForLine(QString(kJoinLine) + "true", 10000));
    QVERIFY(m_first->count("[AppEntry][KivoDovanEntry::onProtocalSocketReadyRead] protocal:rilo://quickjoin?rn=123") == 1);
    QVERIFY(handOverMarker());
    QCOMPARE(m_first->count(kJoinLine), 1);
}

void TestKivoSingleInstance::secondStartWithoutUrl()
{
    const int port = storedPort();
    const QString log = runSecond({});
    QVERIFY2(!log.isEmpty(), "the second start did not exit with 0");
    // No socket of its own and no new port: the first keeps receiving launch URLs.
    QVERIFY(!log.contains("enableProtocolSocket"));
    QCOMPARE(storedPort(), port);
    QVERIFY(m_first->process().state() == QProcess::Running);

    QVERIFY(!runSecond({"rilo://quickjoin?rn=77"}).isEmpty());
    QVERIFY(m_first->waitForLine("protocal:rilo://quickjoin?rn=77", 10000));
    QTRY_COMPARE(m_first->count(kJoinLine), 2);
}

void TestKivoSingleInstance::secondStartFindsThePortOfThePreviousRun_data()
{
    staleRows();
}

void TestKivoSingleInstance::secondStartFindsThePortOfThePreviousRun()
{
    QFETCH(QString, process);
    QFETCH(QString, url);
    QVERIFY(m_firstPort > 0);
    // Someone holds the previous run's port and answers whatever it gets.
    QUdpSocket squatter;
    QVERIFY(squatter.bind(QHostAddress(QHostAddress::LocalHost), 0));
    const QString staleSecret(m_firstSecret.size(), QLatin1Char('0'));
    const QVariant pid = stalePid(process);
    QVERIFY(process == "none" || pid.isValid());
    const auto restore = qScopeGuard([&] { restoreLaunchSettings(); });
    storeLaunchSettings(squatter.localPort(), staleSecret, pid);

    Client second(m_env, {url});
    QList<QByteArray> squatted;
    if (process == "none") {
        // An older client's values are sent to as they are; an answer from the holder of that
        // port, even one keyed with the secret it got, does not end the wait.
        QVERIFY(squatter.waitForReadyRead(kStartUpWaitMs));
        const QNetworkDatagram got = squatter.receiveDatagram();
        squatted << got.data();
        QCOMPARE(got.data(), staleSecret.toLatin1() + "\n" + url.toUtf8());
        squatter.writeDatagram("ack", got.senderAddress(), static_cast<quint16>(got.senderPort()));
        squatter.writeDatagram(QMessageAuthenticationCode::hash(got.data(), staleSecret.toLatin1(), QCryptographicHash::Sha256),
                               got.senderAddress(), static_cast<quint16>(got.senderPort()));
    } else {
        QVERIFY(second.waitForLine("[AppEntry][KivoDovanEntry::sendProtocol] the launch port on file belongs to no running instance",
                                   kStartUpWaitMs));
    }
    // The first names its port while the second waits: the URL reaches it once.
    restoreLaunchSettings();
    QVERIFY(second.process().waitForFinished(kStartUpWaitMs));
    QCOMPARE(second.process().exitCode(), 0);
    QCOMPARE(second.count(QString("launch URL taken by the instance on port %1").arg(m_firstPort)), 1);
    QVERIFY(m_first->waitForLine("protocal:" + url, 10000));
    QVERIFY(handOverMarker());
    QCOMPARE(m_first->count("[AppEntry][KivoDovanEntry::onProtocalSocketReadyRead] protocal:" + url), 1);
    // The current secret never went to the previous run's port.
    while (squatter.hasPendingDatagrams())
        squatted << squatter.receiveDatagram().data();
    QCOMPARE(squatted.size(), process == "none" ? 1 : 0);
    for (const QByteArray &datagram : qAsConst(squatted))
        QVERIFY(!datagram.contains(m_firstSecret.toLatin1()));
}

void TestKivoSingleInstance::nobodyTakesTheUrlInTime_data()
{
    staleRows();
}

void TestKivoSingleInstance::nobodyTakesTheUrlInTime()
{
    QFETCH(QString, process);
    // Nobody names other values than the previous run's: the second says why its URL was not
    // taken, and still ends; an older client that does not answer got the URL once.
    QUdpSocket previous;
    QVERIFY(previous.bind(QHostAddress(QHostAddress::LocalHost), 0));
    const QString staleSecret(m_firstSecret.size(), QLatin1Char('1'));
    const QVariant pid = stalePid(process);
    QVERIFY(process == "none" || pid.isValid());
    const auto restore = qScopeGuard([&] { restoreLaunchSettings(); });
    storeLaunchSettings(previous.localPort(), staleSecret, pid);

    const QString log = runSecond({"rilo://quickjoin?rn=57"});
    QVERIFY2(!log.isEmpty(), "the second start did not exit with 0");
    QVERIFY(!log.contains("launch URL taken"));
    QList<QByteArray> received;
    while (previous.hasPendingDatagrams())
        received << previous.receiveDatagram().data();
    if (process == "none") {
        QVERIFY(log.contains(QString("the instance on port %1 did not answer in time: it may still take the launch URL")
                                 .arg(previous.localPort())));
        QCOMPARE(received, QList<QByteArray>{staleSecret.toLatin1() + "\nrilo://quickjoin?rn=57"});
    } else {
        QVERIFY(log.contains("no running instance named its launch port in time: launch URL not handed over"));
        QVERIFY(received.isEmpty());
    }
    restoreLaunchSettings();
    QVERIFY(handOverMarker());
    QCOMPARE(m_first->count("protocal:rilo://quickjoin?rn=57"), 0);
}

void TestKivoSingleInstance::newFirstAfterTheFirstIsGone()
{
    // The first process dies without cleaning up; its lock is taken over by the next start,
    // which acts on its own URL only once its start-up is done.
    const int before = waitForStoredPort();
    m_first->process().kill();
    QVERIFY(m_first->process().waitForFinished(10000));

    QVERIFY(startFirst({"rilo://quickjoin?rn=888"}));
    // The new first has named its own port and secret: the hand-over below reaches it.
    QVERIFY(waitForStoredPort(before) > 0);
    QVERIFY(m_first->waitForLine(QString(kJoinLine) + "true", 10000));
    QVERIFY(handOverMarker());
    QCOMPARE(m_first->count(kJoinLine), 1);
    const int init = m_first->indexOf("[AppEntry][KivoDovanEntry::onAppDCInitFinished] error code:");
    const int answered = m_first->indexOf(kSignInAnswered);
    const int join = m_first->indexOf(kJoinLine);
    QVERIFY(init >= 0);
    QVERIFY(answered > init);
    QVERIFY(join > answered);
    QVERIFY(storedPort() > 0);
}

void TestKivoSingleInstance::aLinkForgesNoLogLine()
{
    const QString forged = "[ERROR][AppEntry][KivoDovanEntry::forged] forged line";
    QVERIFY(!runSecond({"rilo://quickjoin?rn=99\n" + forged + "\r\x1b[2J\u2028" + forged}).isEmpty());
    QVERIFY(handOverMarker());
    // The link is told inside lines of the client's own, its controls written out.
    QVERIFY(m_first->count(forged) > 0);
    for (const QString &line : m_first->lines())
        QVERIFY2(!line.startsWith(forged) && !line.contains(QChar(0x1b)) && !line.contains(QChar(0x2028)), qPrintable(line));
    // So in the log file.
    QStringList files;
    for (QDirIterator it(m_root + "/data", {"kivoappdc_*.log"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        files << it.next();
    QVERIFY(!files.isEmpty());
    bool told = false;
    for (const QString &name : qAsConst(files)) {
        QFile file(name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY(!text.contains(QChar(0x1b)) && !text.contains(QChar(0x2028)));
        for (const QString &line : text.split('\n')) {
            QVERIFY2(!line.startsWith(forged), qPrintable(line));
            told = told || line.contains(forged);
        }
    }
    QVERIFY(told);
}

void TestKivoSingleInstance::cleanupTestCase()
{
    m_first.reset();
}

QTEST_GUILESS_MAIN(TestKivoSingleInstance)
#include "tst_kivosingleinstance.moc"
