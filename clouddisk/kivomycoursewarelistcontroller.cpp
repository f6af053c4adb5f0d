#include "clouddisk/kivomycoursewarelistcontroller.h"

KivoMyCoursewareListController::KivoMyCoursewareListController(QObject *parent)
    : KivoRoomController(QStringLiteral("my_courseware_list"), parent)
{
}

KivoMyCoursewareListController::~KivoMyCoursewareListController() = default;
