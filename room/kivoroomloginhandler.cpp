#include "room/kivoroomloginhandler.h"

KivoRoomLoginHandler::KivoRoomLoginHandler(QObject *parent)
    : QObject(parent)
{
}
