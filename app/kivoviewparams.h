#pragma once
// Keys of the parameter map that configures a room controller's view
// (KivoRoomController::setViewParams applies the keys present).

#include <QString>

// skin: text; window_flags: integer; show_title: boolean; aspect_ratio: size;
// custom_layout: boolean.
extern const QString kKivoViewParamSkin;
extern const QString kKivoViewParamWindowFlags;
extern const QString kKivoViewParamShowTitle;
extern const QString kKivoViewParamAspectRatio;
extern const QString kKivoViewParamCustomLayout;
