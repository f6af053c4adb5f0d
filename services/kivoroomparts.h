#pragma once
// The room service's parts, made by the meeting layer (services/ikivomeetingparts.h) when the
// room service initialises and taken down in order when it uninitialises. The services know their
// classes by name only.

class KivoCoursewareFactory;
class KivoRoomControllerManager;
class KivoRoomLoginHandler;
class KivoRoomWindowManager;
class KivoRoomWindows;
class KivoVideoSourceFactory;
class KivoWhiteboardManager;

struct KivoRoomParts
{
    KivoRoomLoginHandler *loginHandler = nullptr;
    KivoCoursewareFactory *coursewareFactory = nullptr;
    KivoVideoSourceFactory *videoSourceFactory = nullptr;
    KivoRoomWindowManager *roomWindowManager = nullptr;
    // The same object as roomWindowManager, as the layers below the meeting see it.
    KivoRoomWindows *roomWindows = nullptr;
    KivoRoomControllerManager *roomControllerManager = nullptr;
    // The whiteboard manager, attached to the room engine's drawings when the parts are made.
    KivoWhiteboardManager *whiteboardManager = nullptr;
};
