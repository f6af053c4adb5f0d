#include "platform/oscompat/kivothread.h"

KivoThread::KivoThread(QObject *parent)
    : QThread(parent)
{
    // started is emitted on the new thread before run(), whatever run() a subclass has.
    connect(this, &QThread::started, this, [] { KivoCrashHandler::prepareThread(); }, Qt::DirectConnection);
}

KivoThread::~KivoThread() = default;
