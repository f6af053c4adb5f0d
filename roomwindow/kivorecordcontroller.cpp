#include "roomwindow/kivorecordcontroller.h"

#include "platform/oscompat/kivolog.h"

KivoRecordController::KivoRecordController(QObject *parent)
    : KivoRoomController(QStringLiteral("record"), parent)
{
}

KivoRecordController::~KivoRecordController() = default;

int KivoRecordController::recordState() const
{
    return m_recordState;
}

void KivoRecordController::updateRecordWindow(QWidget *window)
{
    KIVO_LOG("Record", "[%s][%s] window: %s", window ? window->objectName().toUtf8().constData() : "");
    m_recordWindow = window;
}

QWidget *KivoRecordController::recordWindow() const
{
    return m_recordWindow;
}
