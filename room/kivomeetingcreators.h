#pragma once
// Fills the services' creators of the meeting layer (services/kivoservicecreators.h): the room
// service's parts (login handler, courseware and video source factories, room controller and
// window managers) with their wiring and the document service, the settings' hooks into the
// meeting (settings/kivosettingsmeetinghooks.h) and the render helper's player tick.
// Runs by itself when the meeting library is loaded.

class KivoRoomLoginHandler;
class KivoRoomManager;

class KivoMeetingCreators
{
public:
    // Idempotent.
    static void install();
    // Connects the room manager's answers to the login handler's protected slots.
    static void connectLoginHandler(KivoRoomManager *manager, KivoRoomLoginHandler *handler);
};

// The one function a program that loads the meeting library (app/kivomeetinglayerloader) calls:
// registers the layer's types, hands the document library its log and cache folders (empty or
// null: left as they are) and its uninitialisation to the services, and installs the creators;
// true when the meeting layer's entries are all there.
extern "C" bool kivoMeetingLayerRegister(const char *logFolder, const char *cacheFolder);
