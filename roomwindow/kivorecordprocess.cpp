/*
 * Runs the recorder as a child process. init() prepares the QProcess and relays its signals,
 * start() launches it and reports the outcome, write() sends command lines to its input, and
 * uninit() ends it by closing that input and waiting. They share m_process, so init() has to come
 * first; before it, and again after uninit(), the others leave without acting.
 */
#include "roomwindow/kivorecordprocess.h"

#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivotimescale.h"

#include <QMetaType>

namespace {
const char *const kModule = "RecordServer";
constexpr int kStartTimeoutMs = 30000;
constexpr int kFinishTimeoutMs = 30000;
} // namespace

KivoRecordProcess::KivoRecordProcess(QObject *parent)
    : QObject(parent)
{
    // A queued signal stores copies of its arguments, which Qt can make only for types its
    // meta-type system knows.
    qRegisterMetaType<QStringList>("QStringList");
    qRegisterMetaType<QProcess::ExitStatus>("QProcess::ExitStatus");
    qRegisterMetaType<QProcess::ProcessError>("QProcess::ProcessError");
}

KivoRecordProcess::~KivoRecordProcess()
{
    delete m_process;
}

void KivoRecordProcess::init(QString workDir, QString program, QStringList args)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    // A repeated init() keeps the process object and its connections, so no signal is relayed
    // twice; only the settings below change.
    if (!m_process) {
        m_process = new QProcess;
        connect(m_process, &QProcess::started, this, &KivoRecordProcess::processStarted);
        connect(m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
                &KivoRecordProcess::processFinished);
        connect(m_process, &QProcess::errorOccurred, this, &KivoRecordProcess::processError);
    }
    // The recorder's own output goes where the client's goes; nothing piles up unread.
    m_process->setProcessChannelMode(QProcess::ForwardedChannels);
    m_process->setWorkingDirectory(workDir);
    m_process->setProgram(program);
    m_process->setArguments(args);
}

void KivoRecordProcess::write(QByteArray message)
{
    if (!m_process)
        return;
    m_process->write(message + "\n");
}

void KivoRecordProcess::start()
{
    if (!m_process)
        return;
    m_process->start(QIODevice::ReadWrite);
    // Blocks this thread until the launch is settled or the time is up. The process id goes out
    // before the result, so a listener to both has it first.
    const bool started = m_process->waitForStarted(kivoScaledMs(kStartTimeoutMs));
    if (started)
        emit processIdKnown(m_process->processId());
    emit processLanuched(started);
}

void KivoRecordProcess::uninit()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (!m_process)
        return;
    // Disconnected before the wait, so the exit awaited below emits no processFinished.
    m_process->disconnect(this);
    if (m_process->state() != QProcess::NotRunning) {
        // Still finishing its file: its input closes (the recorder ends on that as on "stop") and
        // it gets time to finish rather than being killed with the object.
        m_process->closeWriteChannel();
        if (!m_process->waitForFinished(kivoScaledMs(kFinishTimeoutMs)))
            KIVO_LOG_WARN(kModule, "[WARN][%s][%s] recorder did not end in time");
    }
    m_process->deleteLater();
    m_process = nullptr;
}
