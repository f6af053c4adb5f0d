#pragma once
// What the parts of the sharing scene's controller (its private part, media files, screen
// sharing) look up in the running program: the room service and, through it, the engine, its
// sharing modules and media player, the in-room controllers, the courseware factory, the
// whiteboard and the video sources. Every function answers null while the thing is missing.
// GUI thread only.

class KivoCoursewareFactory;
class KivoMediaPlayer;
class KivoRoomControllerManager;
class KivoRoomEngine;
class KivoRoomService;
class KivoSharingModuleManager;
class KivoVideoSourceFactory;
class KivoWhiteboardManager;

namespace KivoSharingSceneContext {

KivoRoomService *roomService();
KivoRoomEngine *engine();
KivoSharingModuleManager *modules();
KivoRoomControllerManager *controllers();
KivoCoursewareFactory *coursewares();
KivoWhiteboardManager *whiteboard();
KivoVideoSourceFactory *videos();
KivoMediaPlayer *mediaPlayer();

} // namespace KivoSharingSceneContext
