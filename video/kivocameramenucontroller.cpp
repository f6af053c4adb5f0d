#include "video/kivocameramenucontroller.h"

#include "app/kivoviewparams.h"

#include <QVariantMap>

KivoCameraMenuController::KivoCameraMenuController(QObject *parent)
    : KivoRoomController(QStringLiteral("camera_menu"), parent)
{
    setViewParams({{kKivoViewParamShowTitle, false}, {kKivoViewParamWindowFlags, 2}}, false);
}

KivoCameraMenuController::~KivoCameraMenuController() = default;
