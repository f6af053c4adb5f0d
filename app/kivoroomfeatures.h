#pragma once
// Room features that the room service evaluates against the current room and user (false when
// not configured).

#include <QString>

extern const QString kKivoFeatureBigroomMessageEnable;
extern const QString kKivoFeatureMemberListVisible;
extern const QString kKivoFeatureWhiteboardEnable;
extern const QString kKivoFeatureJoinliveWindowVisible;
