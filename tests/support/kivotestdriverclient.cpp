/*
 * Starts a client program as a child process and drives it line by line: commands go to its
 * standard input, and output lines beginning with "@ " are its answers. ask() pairs a command with
 * the next answer, and the longer scripts, startSignedIn() and meetWith(), hand back the first
 * answer that is not the expected one. Standard error goes to a file, which tellEnd() quotes when
 * the program ended too early or did not quit properly. givePassword() needs no client process and
 * talks to a server directly.
 */
#include "tests/support/kivotestdriverclient.h"

#include "platform/kivoappdc/kivoappdcwire.h"
#include "tests/support/kivotestwait.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QWebSocket>
#include <QtTest>

#include <tuple>

#include <csignal>
#include <time.h>

namespace {
constexpr int kAnswerMs = 90000;
} // namespace

KivoTestDriverClient::KivoTestDriverClient(const QString &name, const QString &program)
    : m_name(name)
    , m_program(program)
{
}

KivoTestDriverClient::~KivoTestDriverClient()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
}

void KivoTestDriverClient::setEnvironment(const QString &name, const QString &value)
{
    m_extra.insert(name, value);
}

bool KivoTestDriverClient::start(const QString &root, const QUrl &server)
{
    return start(root, server.toString());
}

bool KivoTestDriverClient::start(const QString &root, const QString &servers)
{
    QDir dir(root);
    for (const char *sub : {"home", "data", "config", "cache", "runtime"}) {
        if (!dir.mkpath(QString::fromLatin1(sub)))
            return false;
    }
    // The XDG base directory specification wants the runtime folder open to its owner only, and Qt
    // checks this.
    QFile::setPermissions(dir.filePath(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("RILO_TEST_TMP"), root);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("RILO_DRIVER_SERVER"), servers);
    env.insert(QStringLiteral("RILO_DRIVER_PROFILE"), m_name);
    env.remove(QStringLiteral("RILO_DEPLOYMENT_FILE"));
    // Inserted last, so setEnvironment() can override any value above and even bring back the
    // deployment file just removed. It has to be called before start().
    env.insert(m_extra);
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_stderrPath = dir.filePath(QStringLiteral("stderr.log"));
    // A file keeps standard error apart from the answers and can still be read after the program
    // has ended.
    m_process.setStandardErrorFile(m_stderrPath);
    m_process.start(m_program, QStringList());
    return m_process.waitForStarted(20000);
}

qint64 KivoTestDriverClient::processId() const
{
    return m_process.state() == QProcess::NotRunning ? 0 : m_process.processId();
}

void KivoTestDriverClient::send(const QString &command)
{
    // The newline ends a command, so a command cannot contain one. write() only buffers; the line
    // leaves while answer() waits and events run.
    m_process.write(command.toUtf8() + '\n');
}

QString KivoTestDriverClient::answer()
{
    QString found;
    // Called again and again during the wait. The buffer is a member, so half a line or a further
    // answer stays for later: with "log", "@ ok" and "@ 5" on three lines, this call finds "ok"
    // and the next one "5".
    const auto scan = [&] {
        m_buffer += m_process.readAllStandardOutput();
        for (;;) {
            const int end = m_buffer.indexOf('\n');
            // Whole lines are used up before the state is looked at, so an answer given just
            // before the program ended still counts. An ended program stops the wait with nothing
            // found.
            if (end < 0)
                return m_process.state() == QProcess::NotRunning;
            const QByteArray line = m_buffer.left(end).trimmed();
            m_buffer.remove(0, end + 1);
            if (line.startsWith("@ ")) {
                found = QString::fromUtf8(line.mid(2));
                return true;
            }
        }
    };
    if (!QTest::qWaitFor(scan, kivoTestWaitMs(kAnswerMs)) || found.isEmpty()) {
        const bool ended = m_process.state() == QProcess::NotRunning;
        if (ended)
            tellEnd();
        // Failures come back as an answer too, so callers that compare with "ok" need no second
        // check for a timeout or a crash.
        return QStringLiteral("fail no answer from %1%2").arg(m_name, ended ? QStringLiteral(" (it ended)") : QString());
    }
    return found;
}

QString KivoTestDriverClient::ask(const QString &command)
{
    // Nothing but order ties an answer to its command, so each send() needs its own answer()
    // before the next ask().
    send(command);
    return answer();
}

QString KivoTestDriverClient::startSignedIn(const QString &mail, const QString &password)
{
    const QString started = ask(QStringLiteral("start"));
    if (started != QLatin1String("ok"))
        return started;
    return ask(QStringLiteral("signin %1 %2").arg(mail, password));
}

QString KivoTestDriverClient::meetWith(KivoTestDriverClient &guest, const QString &subject, const QString &hostId,
                                       const QString &guestId, const QString &guestMail)
{
    const QString scheduled = ask(QStringLiteral("schedule %1 %2 %3").arg(subject, guestId, guestMail));
    if (!scheduled.startsWith(QLatin1String("ok ")))
        return scheduled;
    const QString meet = QStringLiteral("meet ") + scheduled.mid(3);
    const QString both = QStringLiteral("%1|%2").arg(hostId, guestId);
    // Both clients are in the meeting before either is asked for its members. Each must then name
    // both in the order hostId, guestId: for ids a and b exactly "ok a|b".
    for (const auto &[client, command, expected] :
         {std::make_tuple(this, meet, QStringLiteral("ok")), std::make_tuple(&guest, meet, QStringLiteral("ok")),
          std::make_tuple(this, QStringLiteral("members ") + both, QStringLiteral("ok ") + both),
          std::make_tuple(&guest, QStringLiteral("members ") + both, QStringLiteral("ok ") + both)}) {
        const QString answered = client->ask(command);
        if (answered != expected)
            return answered;
    }
    return QStringLiteral("ok");
}

bool KivoTestDriverClient::killHard()
{
    if (::kill(static_cast<pid_t>(m_process.processId()), SIGKILL) != 0)
        return false;
    return m_process.waitForFinished(20000);
}

bool KivoTestDriverClient::quit()
{
    send(QStringLiteral("quit"));
    // The channel closes only after the buffered command is written, so the client reads quit and
    // then the end of its input.
    m_process.closeWriteChannel();
    // The exit code counts as well as the end itself: a leak that LeakSanitizer reports at exit
    // makes it nonzero.
    if (m_process.waitForFinished(kivoTestWaitMs(60000)) && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0)
        return true;
    tellEnd();
    return false;
}

void KivoTestDriverClient::tellEnd() const
{
    QFile log(m_stderrPath);
    if (!log.open(QIODevice::ReadOnly))
        return;
    const QByteArray text = log.readAll();
    // A sanitizer's report whole (from its first line), else the last lines.
    int from = -1;
    // The earlier of the two marks wins, as one report may be followed by others.
    for (const char *mark : {"==ERROR: ", "runtime error: "}) {
        const int at = text.indexOf(mark);
        if (at >= 0 && (from < 0 || at < from))
            from = at;
    }
    // Steps back to the start of the mark's line: with the mark at 5 and the newline before it at
    // 1, from becomes 2; on the first line lastIndexOf() gives -1 and from 0. Without a mark,
    // 10000 bytes are shown from 6000.
    from = from >= 0 ? qMax(0, text.lastIndexOf('\n', from) + 1) : qMax(0, text.size() - 4000);
    qWarning("%s ended (%s, exit code %d); the end of its standard error:\n%s", qPrintable(m_name),
             m_process.exitStatus() == QProcess::NormalExit ? "normally" : "crashed", m_process.exitCode(),
             text.mid(from, 24000).constData());
}

// Gives an account a password the way a user would: asks the server for a mail code, reads the
// code from the server's outbox file and sends it back with the new password. True only when the
// server answers the last request with error 0.
bool KivoTestDriverClient::givePassword(const QUrl &server, const QString &outboxPath, const char *mail, const char *password)
{
    QWebSocket socket;
    QList<QJsonObject> received;
    QObject::connect(&socket, &QWebSocket::textMessageReceived,
                     [&](const QString &m) { received.append(QJsonDocument::fromJson(m.toUtf8()).object()); });
    QSignalSpy connected(&socket, &QWebSocket::connected);
    socket.open(server);
    if (!connected.wait(20000))
        return false;
    socket.sendTextMessage(QString::fromUtf8(KivoAppDCWire::hello()));
    // Searches everything received so far, so a reply that came early is found too. Pushes are
    // passed over, and a message without an id reads as 0, which matches neither request. After a
    // timeout the object is empty.
    const auto reply = [&](int id) {
        QJsonObject found;
        (void)QTest::qWaitFor(
            [&] {
                for (const QJsonObject &o : qAsConst(received)) {
                    if (!o.contains(QStringLiteral("push")) && o.value(QStringLiteral("id")).toInt() == id) {
                        found = o;
                        return true;
                    }
                }
                return false;
            },
            kivoTestWaitMs(kAnswerMs));
        return found;
    };
    socket.sendTextMessage(QString::fromUtf8(
        KivoAppDCWire::request(1, QStringLiteral("kivo_appdc_user_request_mail_code"), {QString::fromLatin1(mail), 2})));
    const QJsonObject sent = reply(1);
    // The reply's text is JSON inside a string. Going through QVariant takes verify_seq as a
    // number or as digits in a string; a missing one becomes 0.
    const qint64 verifySeq =
        QJsonDocument::fromJson(sent.value(QStringLiteral("text")).toString().toUtf8()).object().value(QStringLiteral("verify_seq")).toVariant().toLongLong();
    QFile outbox(outboxPath);
    // An empty reply reads as error 0 here, so it is the zero verifySeq that stops it. The outbox
    // is read once, so the code has to be in it by the time the reply arrives.
    if (sent.value(QStringLiteral("error")).toInt() != 0 || verifySeq == 0 || !outbox.open(QIODevice::ReadOnly)) {
        qWarning("no code for the second account: %s", QJsonDocument(sent).toJson().constData());
        return false;
    }
    // Without the multiline option $ matches only at the end of the text, so the last entry has to
    // be this account's; a later code for another one makes the match fail.
    const QRegularExpressionMatch code =
        QRegularExpression(QStringLiteral("to %1: (\\S+)\\s*$").arg(QRegularExpression::escape(QString::fromLatin1(mail)))).match(QString::fromUtf8(outbox.readAll()));
    if (!code.hasMatch())
        return false;
    socket.sendTextMessage(QString::fromUtf8(
        KivoAppDCWire::request(2, QStringLiteral("kivo_appdc_user_reset_password"),
                               {verifySeq, code.captured(1), QString::fromLatin1(password)})));
    // The default of -1 turns a missing reply into a failure.
    return reply(2).value(QStringLiteral("error")).toInt(-1) == 0;
}

qint64 KivoTestDriverClient::monotonicNs()
{
    timespec now{};
    // On Linux this clock is the same for all processes and does not jump when the time of day is
    // set, so times taken in different programs can be compared.
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

qint64 KivoTestDriverClient::answeredNs(const QString &answer)
{
    // "ok 1500" gives 1500; a failure or something that is not a number gives 0, which therefore
    // means no time.
    return answer.startsWith(QLatin1String("ok ")) ? answer.mid(3).toLongLong() : 0;
}
