#pragma once
// Fills the services' creators of the meeting layer (services/kivoservicecreators.h): the room
// service's parts (login handler, courseware and video source factories, room controller and
// window managers) with their wiring, the render-refresh timer of the app-misc service and the
// document service, and the settings' hooks into the meeting (settings/kivosettingsmeetinghooks.h).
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
