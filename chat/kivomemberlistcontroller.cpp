#include "chat/kivomemberlistcontroller.h"

KivoMemberListController::KivoMemberListController(QObject *parent)
    : KivoRoomController(QStringLiteral("member_list"), parent)
{
}

KivoMemberListController::~KivoMemberListController() = default;
