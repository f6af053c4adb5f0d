#pragma once
// Controller of the video seats of a meeting (grid and strip pages, stream pull policy).
//
// Least form for now: it exists and registers with the room controller manager, so that seat
// overlays know the room shows video seats; pages and policies come later.

#include "room/kivoroomcontroller.h"

class KivoRoomVideoSeatController : public KivoRoomController
{
    Q_OBJECT

public:
    explicit KivoRoomVideoSeatController(QObject *parent = nullptr);
    ~KivoRoomVideoSeatController() override;
};
