#pragma once
// The primary meeting window of a test room (see KivoTestRoom), driven through the load phases
// as the room controller manager runs them.

class KivoRoomController;
class KivoRoomWindowController;

class KivoTestRoomWindow
{
public:
    // Enters the test room with the role and makes the primary window's controller and view;
    // with loads, the window is loaded for entering (1) and prepared (3). Null when entering fails.
    static KivoRoomWindowController *enter(int role, bool loads);
    // The three load phases of a reason.
    static void load(KivoRoomController *controller, int reason, int errorCode);

    KivoTestRoomWindow() = delete;
};
