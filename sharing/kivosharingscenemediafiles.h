#pragma once
// Media files of the sharing scene, a part of its controller's private part
// (KivoSharingSceneControllerPrivate): a new file replaces the own one already shared (played
// once the old window has gone); a file is loaded into the engine's player muted, started and
// paused, and shared on the own sharing stream with the resolution, frame rate and bit rate the
// room allows; the media window opens centred in the scene's area, stepping down and right past
// windows already there. While a share is under way the module list's emptiness does not end
// the sharing state. Its log lines carry the names of the private part's operations.
// GUI thread only.

#include <QRect>
#include <QSize>
#include <QString>
#include "platform/kivoroomengine/kivoroomenginetypes.h"

class KivoSharingSceneControllerPrivate;

class KivoSharingSceneMediaFiles
{
public:
    explicit KivoSharingSceneMediaFiles(KivoSharingSceneControllerPrivate *owner);

    // Ends the own media-file module, then plays path once its window has gone.
    void replaceOwnMediaFile(const SharingModuleModel &module, const QString &path);
    // Loads the file into the engine's player muted, starts and pauses it, then shares it.
    void startMediaPlay(const QString &path);
    // The paused file's encoding parameters on the own sharing stream, then its module.
    void startMediaSharing();
    // 400 on the longer side (400 x 225 for an empty resolution), before scaling to the area.
    static QSize mediaWindowBaseSize(QSize resolution);
    // Centred in the effective rectangle, stepping 20 px down-right past occupied places.
    QRect findMediaSharingWindowProperInitGeometry(QSize resolution);

private:
    KivoSharingSceneControllerPrivate *w = nullptr;
};
