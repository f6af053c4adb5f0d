/*
 * Puts the test program into a network namespace of its own and runs Janus there as a child
 * process. enter() has to come first: outside a namespace it replaces the process, so the program
 * begins anew, and inside it builds the interfaces the default addresses rest on. startJanus()
 * then writes a config from the address, interface and ports held in the object and remembers its
 * folder. killJanus() and stopJanus() leave that folder set, so restartJanus() can launch from the
 * same config again.
 */
#include "tests/support/kivotestnetns.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

namespace {
// Set before the program starts itself again and inherited through execvp(), so its presence tells
// enter() to build the network instead of unsharing once more.
const char kInside[] = "RILO_TEST_NETNS";

// True only when the command ended normally with exit code 0 within 20 seconds. The merged output
// is stored behind the command line in either case, so a failed step leaves its reason there.
bool run(const QString &program, const QStringList &args, QString *output)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    const bool ok = p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (output)
        *output = QStringLiteral("%1 %2: %3").arg(program, args.join(QLatin1Char(' ')), QString::fromUtf8(p.readAll()).trimmed());
    return ok;
}
} // namespace

QString KivoTestNetns::janusAddress() { return QStringLiteral("192.0.2.1"); }

QString KivoTestNetns::peerAddress() { return QStringLiteral("192.0.2.2"); }

bool KivoTestNetns::addInterface(const QString &name, const QString &address, QString *why)
{
    // For the name "rilo2" the peer is "rilo2p". The pair must exist before it can hold an
    // address, and both ends are set up because a veth end has no carrier while its peer is down.
    const QString peer = name + QStringLiteral("p");
    const QList<QStringList> steps{
        {"link", "add", name, "type", "veth", "peer", "name", peer},
        {"addr", "add", address + "/32", "dev", name},
        {"link", "set", name, "up"},
        {"link", "set", peer, "up"},
    };
    for (const QStringList &step : steps)
        if (!run(QStringLiteral("ip"), step, why))
            return false;
    return true;
}

void KivoTestNetns::setJanusAddress(const QString &address, const QString &interface, const QString &rtpPorts)
{
    m_address = address;
    m_interface = interface;
    m_rtpPorts = rtpPorts;
}

bool KivoTestNetns::enter(QString *why)
{
    if (qEnvironmentVariableIsSet(kInside)) {
        const QList<QStringList> steps{
            {"link", "set", "lo", "up"},
            {"link", "add", "rilo0", "type", "veth", "peer", "name", "rilo1"},
            {"addr", "add", janusAddress() + "/24", "dev", "rilo0"},
            {"addr", "add", peerAddress() + "/24", "dev", "rilo1"},
            {"link", "set", "rilo0", "up"},
            {"link", "set", "rilo1", "up"},
        };
        for (const QStringList &step : steps)
            if (!run(QStringLiteral("ip"), step, why))
                return false;
        return true;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("ip")).isEmpty()) {
        *why = QStringLiteral("unshare or ip is missing");
        return false;
    }
    // A trial in a namespace that vanishes with the command: it shows, while the test can still be
    // skipped, that this user may unshare and make a veth pair.
    if (!run(QStringLiteral("unshare"), {"--net", "--", "ip", "link", "add", "rilo0", "type", "veth", "peer", "name", "rilo1"}, why))
        return false;
    qputenv(kInside, "1");
    QByteArray self = QCoreApplication::applicationFilePath().toLocal8Bit();
    std::vector<QByteArray> args{"unshare", "--net", "--", self};
    for (const QString &a : QCoreApplication::arguments().mid(1))
        args.push_back(a.toLocal8Bit());
    // These pointers lead into the byte arrays of args, so args must not change between here and
    // execvp().
    std::vector<char *> argv;
    for (QByteArray &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // Replacing the process discards what stdio still buffers, so it is written out first.
    // execvp() returns only when it failed.
    std::fflush(stdout);
    std::fflush(stderr);
    execvp("unshare", argv.data());
    *why = QStringLiteral("unshare could not be started");
    return false;
}

KivoTestNetns::~KivoTestNetns()
{
    stopJanus();
}

bool KivoTestNetns::startJanus(const QString &sourceDir, const QString &folder, const QString &adminKey, QString *why)
{
    const QString janus = QStandardPaths::findExecutable(QStringLiteral("janus"));
    if (janus.isEmpty()) {
        *why = QStringLiteral("janus is missing (Debian package janus)");
        return false;
    }
    QProcess writer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RILO_JANUS_ADMIN_KEY"), adminKey);
    writer.setProcessEnvironment(env);
    writer.start(QStringLiteral("bash"), {sourceDir + QStringLiteral("/scripts/janus-config"), folder, "--ws",
                                          m_address + ":8188", "--rtp-ports", m_rtpPorts, "--ice-interfaces",
                                          m_interface, "--interface", m_address});
    if (!writer.waitForFinished(30000) || writer.exitCode() != 0) {
        *why = QStringLiteral("janus-config: ") + QString::fromUtf8(writer.readAllStandardError());
        return false;
    }
    m_folder = folder;
    return launchJanus(why);
}

bool KivoTestNetns::launchJanus(QString *why)
{
    m_janus = std::make_unique<QProcess>();
    m_janus->setProcessChannelMode(QProcess::MergedChannels);
    // Appending keeps the output from before a restart. For the folder /tmp/t/janus the log is
    // /tmp/t/janus.log.
    m_janus->setStandardOutputFile(QFileInfo(m_folder).absolutePath() + QStringLiteral("/janus.log"), QIODevice::Append);
    m_janus->start(QStandardPaths::findExecutable(QStringLiteral("janus")), {"-C", m_folder + "/janus.jcfg", "-F", m_folder});
    if (!m_janus->waitForStarted(5000)) {
        *why = QStringLiteral("janus did not start");
        return false;
    }
    return true;
}

bool KivoTestNetns::killJanus()
{
    if (!m_janus || m_janus->state() != QProcess::Running)
        return false;
    m_janus->kill();
    const bool gone = m_janus->waitForFinished(10000);
    m_janus.reset();
    return gone;
}

bool KivoTestNetns::pauseJanus(bool paused)
{
    // The state is checked first because processId() is 0 without a running process, and kill() on
    // 0 would signal the test's own process group.
    return m_janus && m_janus->state() == QProcess::Running
        && ::kill(static_cast<pid_t>(m_janus->processId()), paused ? SIGSTOP : SIGCONT) == 0;
}

bool KivoTestNetns::restartJanus(QString *why)
{
    if (m_folder.isEmpty()) {
        *why = QStringLiteral("janus was never started");
        return false;
    }
    return launchJanus(why);
}

void KivoTestNetns::stopJanus()
{
    if (!m_janus)
        return;
    // A paused Janus does not act on SIGTERM until it is continued; the SIGKILL after ten seconds
    // ends a stopped process too.
    m_janus->terminate();
    if (!m_janus->waitForFinished(10000))
        m_janus->kill();
    m_janus->waitForFinished(5000);
    m_janus.reset();
}

QUrl KivoTestNetns::janusUrl() const
{
    return QUrl(QStringLiteral("ws://%1:8188").arg(m_address));
}

qint64 KivoTestNetns::janusPid() const
{
    return m_janus ? m_janus->processId() : 0;
}
