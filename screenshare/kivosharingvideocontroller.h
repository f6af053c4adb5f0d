#pragma once
// Room controller of the participants' video while something is shared: the seat column beside
// the shared content, the members' stage windows, shared screens and media files.
//
// Least form for now: it switches the video source factory on once the room is prepared (so
// the factory follows the members and their video), refreshes it, and off again when the room
// unloads; it keeps the layout mode it is handed. Its page, the stage windows and the sharing
// modules come with the screen and media sharing subsystem.

#include "platform/kivoroomengine/kivoroomenginetypes.h"
#include "room/kivoroomcontroller.h"

class KivoSharingVideoController : public KivoRoomController
{
    Q_OBJECT

public:
    explicit KivoSharingVideoController(QObject *parent);
    ~KivoSharingVideoController() override;

    void setLayoutMode(RoomService::LayoutMode mode);
    RoomService::LayoutMode layoutMode() const;

protected slots:
    void loadView(int reason, int errorCode) override;
    void viewDidLoad(int reason, int errorCode) override;
    void viewWillUnload(int reason, int errorCode) override;

private:
    RoomService::LayoutMode m_layoutMode = RoomService::LayoutModeNone;
};
