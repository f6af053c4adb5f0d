#include "sharing/kivosharingtoolcontroller.h"

KivoSharingToolController::KivoSharingToolController(QObject *parent)
    : QObject(parent)
{
}

KivoSharingToolController::~KivoSharingToolController() = default;

bool KivoSharingToolController::isMultiScreenMode() const
{
    return m_multiScreenMode;
}

void KivoSharingToolController::onMultiScreenModeChanged(bool multiScreenMode)
{
    m_multiScreenMode = multiScreenMode;
    emit multiScreenModeChanged(multiScreenMode);
}
