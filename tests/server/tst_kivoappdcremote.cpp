// The data-collection library's remote face against a real rilo-server on 127.0.0.1: with a
// server address the client's requests are answered by the server through the same callbacks
// and thread as the embedded face; killing the server gives the network error and a
// meeting-change notice; a restarted server takes the client back without a new sign-in.
#include "platform/kivoappdc/kivoappdc.h"
#include "platform/kivoappdc/kivoappdctesting.h"
#include "tests/support/kivoteststart.h"

#include <QMutex>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <thread>

namespace {

const char *const kDemoMail = "demo@rilo.invalid";
const char *const kDemoPassword = "Remote-Test-2026";

struct Seen
{
    QMutex mutex;
    QList<QPair<KivoSeq, int>> logins;       // (seq, error)
    QList<QPair<KivoSeq, int>> selfInfos;    // (seq, error)
    quint32 selfId = 0;
    int changeNotices = 0;                   // meeting-change notices (seq 0)
    bool offLibraryThread = false;
};

Seen &seen()
{
    static Seen s;
    return s;
}

void noteThread()
{
    if (std::this_thread::get_id() != KivoAppDCTesting::libraryThreadId())
        seen().offLibraryThread = true;
}

void onLogin(KivoSeq seq, int error, uint32_t, int, const char *, const char *, void *)
{
    noteThread();
    QMutexLocker lock(&seen().mutex);
    seen().logins.append({seq, error});
}

void onSelfInfo(KivoSeq seq, int error, const KivoMemberRecord *record, void *)
{
    noteThread();
    QMutexLocker lock(&seen().mutex);
    seen().selfInfos.append({seq, error});
    seen().selfId = record ? record->id : 0;
}

void onUpdate(KivoSeq seq, int, const char *, void *)
{
    QMutexLocker lock(&seen().mutex);
    if (seq == 0)
        ++seen().changeNotices;
}

int errorOf(const QList<QPair<KivoSeq, int>> &list, KivoSeq seq)
{
    for (const auto &p : list) {
        if (p.first == seq)
            return p.second;
    }
    return 1 << 30; // not answered yet
}

int loginError(KivoSeq seq)
{
    QMutexLocker lock(&seen().mutex);
    return errorOf(seen().logins, seq);
}

} // namespace

class TestKivoAppDCRemote : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void requestsAreServedByTheServer();
    void lossAndReturnWithoutANewSignIn();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_server;
    QUrl m_url;
    bool startServer(const QString &listen);
    int selfInfo(quint32 *id);
    int changeNotices();
};

bool TestKivoAppDCRemote::startServer(const QString &listen)
{
    m_server = std::make_unique<QProcess>();
    m_server->setProcessChannelMode(QProcess::SeparateChannels);
    m_server->start(QStringLiteral(RILO_SERVER_PROGRAM),
                    {QStringLiteral("--listen"), listen, QStringLiteral("--store"), m_dir.filePath(QStringLiteral("store")),
                     QStringLiteral("--log"), m_dir.filePath(QStringLiteral("server.log"))});
    if (!m_server->waitForStarted())
        return false;
    QByteArray out;
    if (!QTest::qWaitFor([&] { return (out += m_server->readAllStandardOutput()).contains('\n'); }, 10000))
        return false;
    m_url = QUrl(QString::fromUtf8(out.mid(out.indexOf("ws://")).trimmed()));
    return m_url.port() > 0;
}

void TestKivoAppDCRemote::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The server (a child) reads the same deployment file: the demo account's password.
    QVERIFY(KivoTestStart::useDeployment(m_dir.path(), QByteArray("[deployment]\nlocal_demo_password=") + kDemoPassword + "\n"));
    QVERIFY(startServer(QStringLiteral("127.0.0.1:0")));
    kivo_appdc_set_server_url(m_url.toString().toUtf8().constData());
    KivoAppDCTesting::reset();
    kivo_appdc_user_reg_login_callback(onLogin, nullptr);
    kivo_appdc_user_reg_self_info_callback(onSelfInfo, nullptr);
    kivo_appdc_conference_reg_update_callback(onUpdate, nullptr);
    QVERIFY(kivo_appdc_init("RiloVideoConference", 1, m_dir.filePath(QStringLiteral("misc")).toUtf8().constData()));
}

void TestKivoAppDCRemote::cleanupTestCase()
{
    kivo_appdc_uninit();
    kivo_appdc_user_reg_login_callback(nullptr, nullptr);
    kivo_appdc_user_reg_self_info_callback(nullptr, nullptr);
    kivo_appdc_conference_reg_update_callback(nullptr, nullptr);
    kivo_appdc_set_server_url(nullptr);
    if (m_server) {
        m_server->terminate();
        m_server->waitForFinished(10000);
    }
}

int TestKivoAppDCRemote::selfInfo(quint32 *id)
{
    const KivoSeq seq = kivo_appdc_user_get_self_info();
    if (seq == 0)
        return -1;
    int error = 1 << 30;
    (void)QTest::qWaitFor(
        [&] {
            QMutexLocker lock(&seen().mutex);
            error = errorOf(seen().selfInfos, seq);
            *id = seen().selfId;
            return error != (1 << 30);
        },
        20000);
    return error;
}

int TestKivoAppDCRemote::changeNotices()
{
    QMutexLocker lock(&seen().mutex);
    return seen().changeNotices;
}

void TestKivoAppDCRemote::requestsAreServedByTheServer()
{
    // Sent at once after the start: it waits for the connection instead of failing.
    const KivoSeq seq = kivo_appdc_user_login_by_mail(kDemoMail, kDemoPassword);
    QVERIFY(seq != 0);
    QTRY_VERIFY_WITH_TIMEOUT(loginError(seq) != (1 << 30), 20000);
    QCOMPARE(loginError(seq), 0);
    quint32 id = 0;
    QCOMPARE(selfInfo(&id), 0);
    QCOMPARE(id, quint32(10001));
    QVERIFY(!seen().offLibraryThread);
    // The server did the work: its log names the calls, never the password.
    QFile log(m_dir.filePath(QStringLiteral("server.log")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray lines = log.readAll();
    QVERIFY(lines.contains("kivo_appdc_user_login_by_mail"));
    QVERIFY(!lines.contains(kDemoPassword));
}

void TestKivoAppDCRemote::lossAndReturnWithoutANewSignIn()
{
    quint32 id = 0;
    QCOMPARE(selfInfo(&id), 0);
    const int before = changeNotices();
    const QString listen = QStringLiteral("127.0.0.1:%1").arg(m_url.port());
    m_server->terminate();
    QVERIFY(m_server->waitForFinished(10000));
    // The loss is told, and requests get the network error at once.
    QTRY_VERIFY_WITH_TIMEOUT(changeNotices() > before, 10000);
    QCOMPARE(selfInfo(&id), -102);

    const int lost = changeNotices();
    QVERIFY(startServer(listen));
    // Back by itself: told again, and the session holds without a new sign-in.
    QTRY_VERIFY_WITH_TIMEOUT(changeNotices() > lost, 20000);
    id = 0;
    QCOMPARE(selfInfo(&id), 0);
    QCOMPARE(id, quint32(10001));
}

QTEST_GUILESS_MAIN(TestKivoAppDCRemote)
#include "tst_kivoappdcremote.moc"
