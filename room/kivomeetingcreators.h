#pragma once
// Fills the services' creators of the meeting layer (services/kivoservicecreators.h): the room
// service's parts (login handler, courseware and video source factories, room controller and
// window managers) with their wiring, the render-refresh timer and the settings controller of the
// app-misc service, the settings reads of the lower layers, and the document service. Runs by
// itself when the meeting library is loaded; the program calls install() at start as well.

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
