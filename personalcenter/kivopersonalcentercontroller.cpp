#include "personalcenter/kivopersonalcentercontroller.h"

#include "platform/oscompat/kivolog.h"

namespace {
const char *const kModule = "PersonalCenter";
} // namespace

KivoPersonalCenterController::KivoPersonalCenterController(QObject *parent)
    : KivoAccountController(QStringLiteral("personal_center"), parent)
{
}

KivoPersonalCenterController::~KivoPersonalCenterController() = default;

void KivoPersonalCenterController::showBindMobilePage()
{
    // The window with its pages does not exist in this form: nothing to switch.
    KIVO_LOG(kModule, "[%s][%s] entry");
}
