#pragma once
// The rules of sharing in the sharing scene, a part of its controller's private part
// (KivoSharingSceneControllerPrivate): a screen may be shared only while nobody else shares
// one and the own user may operate; a media file only while the own user does not share a
// screen and fewer than three media windows are open; asking to share the screen while the own
// media file is shared offers to end that first; a screen shared when the room gets prepared
// puts the room into the sharing state. Refusals show their tip. Its log lines carry the names
// of the private part's operations. GUI thread only.

#include "platform/kivoroomengine/kivoroomenginetypes.h"

class KivoSharingSceneControllerPrivate;

class KivoSharingSceneScreenSharing
{
public:
    explicit KivoSharingSceneScreenSharing(KivoSharingSceneControllerPrivate *owner);

    // Kind 1 screen, 2 media file: false (with a tip) when the room's rules forbid it now.
    bool checkIfSharingAvailable(int kind);
    bool hasPermissionsForScreenSharing();
    // A screen shared in the room when it gets prepared puts the room into the sharing state.
    void checkIfScreenSharingOnRoomPrepared();
    // Only logs whether a shared screen or media file exists (false in a secondary window).
    bool checkIfSharingVideoExists();
    // The screen manager's check before the own screen sharing starts: false refuses it; while
    // the own media file is shared it asks to end that first and answers false.
    bool checkScreenSharingAllowed();
    // The own media-file module once the video-sharing window factory is ready, else null.
    static SharingModuleModel ownMediaFileModule();
    static bool isOwnMediaFileShared();

private:
    KivoSharingSceneControllerPrivate *w = nullptr;
};
