#pragma once
// The camera menu of the meeting window: a small pop-up panel (this controller's main view)
// with the local camera's preview and its switches.
//
// Least form for now: the controller registers as "camera_menu" with its view parameters; its
// main view is an empty tool window. The video scene subsystem completes it.

#include "room/kivoroomcontroller.h"

class KivoCameraMenuController : public KivoRoomController
{
    Q_OBJECT

public:
    explicit KivoCameraMenuController(QObject *parent = nullptr);
    ~KivoCameraMenuController() override;
};
