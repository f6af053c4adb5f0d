#pragma once
// What the services make of the meeting layer, which builds on the settings: the room service's
// parts (login handler, courseware and video source factories, room controller and window
// managers, whiteboard) with their wiring, and the core service's document service. The meeting
// layer implements it (room/kivomeetingcreators) and registers its one object when its library is
// loaded. The program does not link that library: it loads it after the first window, or on the
// first use that needs it through loaded(), which asks the registered loader
// (services/ikivomeetinglayerloader.h). Nothing registered: no room service and no document
// service. GUI thread only.

struct KivoRoomParts;
class KivoCoreService;
class KivoDocumentService;
class KivoRoomService;

class IKivoMeetingParts
{
public:
    virtual ~IKivoMeetingParts() = default;

    // Creates the parts still missing and wires them.
    virtual void createRoomParts(KivoRoomService *owner, KivoRoomParts *parts) = 0;
    // Leaves the room and deletes the controller manager, the window manager and the login
    // handler.
    virtual void releaseRoomWindows(KivoRoomParts *parts) = 0;
    // Uninitialises the whiteboard manager and uninitialises and deletes the courseware and video
    // source factories.
    virtual void releaseRoomFactories(KivoRoomParts *parts) = 0;
    // Whether the login handler is in a room.
    virtual bool roomLoggedIn(const KivoRoomParts &parts) const = 0;
    // Connects the room controllers to preference updates and the document service to the room
    // of core's room service.
    virtual void followRoom(KivoCoreService *core) = 0;
    // The document service of the core service locator (initialised; no Qt parent), deleted
    // through deleteDocumentService.
    virtual KivoDocumentService *createDocumentService(KivoCoreService *core) = 0;
    virtual void deleteDocumentService(KivoDocumentService *documents) = 0;

    // The meeting layer's parts; null while none are registered.
    static IKivoMeetingParts *registered();
    // The registered parts, after asking the registered loader to load the meeting layer when
    // there are none; null when it cannot (or there is no loader).
    static IKivoMeetingParts *loaded();
    // Put in place by the meeting layer (null takes them out again). The object lives as long as
    // the program.
    static void setRegistered(IKivoMeetingParts *parts);
};
