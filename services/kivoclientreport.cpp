#include "services/kivoclientreport.h"

KivoClientReport::KivoClientReport(QObject *parent)
    : QObject(parent)
{
}

KivoClientReport::~KivoClientReport() = default;

void KivoClientReport::registerOperation(int operation, const QString &name)
{
    m_operationNames.insert(operation, name);
}

void KivoClientReport::uninitialize()
{
}

