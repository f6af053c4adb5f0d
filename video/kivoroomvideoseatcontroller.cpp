#include "video/kivoroomvideoseatcontroller.h"

KivoRoomVideoSeatController::KivoRoomVideoSeatController(QObject *parent)
    : KivoRoomController(QStringLiteral("videoseats"), parent)
{
}

KivoRoomVideoSeatController::~KivoRoomVideoSeatController() = default;
