#pragma once
// Names of the two room scenes: the video-only scene and the scene shown while something is
// shared.

#include <QString>

extern const QString kKivoScenePurevideo;
extern const QString kKivoSceneSharing;
