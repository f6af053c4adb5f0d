#include "clouddisk/kivocoursewarediskcontroller.h"

KivoCoursewareDiskController::KivoCoursewareDiskController(QObject *parent)
    : KivoRoomController(QStringLiteral("courseware_disk"), parent)
{
}

KivoCoursewareDiskController::~KivoCoursewareDiskController() = default;
