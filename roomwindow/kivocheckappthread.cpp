/*
 * Searches for running processes of a given program on its own thread, ends those it finds and
 * then emits one result, also when there was nothing to end.
 */
#include "roomwindow/kivocheckappthread.h"

#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivoprocess.h"

namespace {
const char *const kModule = "RecordController";
constexpr int kGraceMs = 2000;
} // namespace

KivoCheckAppThread::KivoCheckAppThread(QObject *parent)
    : KivoThread(parent)
{
}

KivoCheckAppThread::~KivoCheckAppThread()
{
    // run() reads m_program, so the member has to outlive it.
    wait();
}

void KivoCheckAppThread::setProgram(const QString &program)
{
    m_program = program;
}

void KivoCheckAppThread::run()
{
    bool ended = false;
    if (!m_program.isEmpty() && !processesOf(m_program).isEmpty()) {
        const int count = endProcessesOf(m_program, kGraceMs);
        KIVO_LOG(kModule, "[%s][%s] left-over recorder ended: %d", count);
        ended = true;
    }
    emit checkFinish(ended);
}
