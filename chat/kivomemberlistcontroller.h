#pragma once
// Room controller of the participants panel (controller name "member_list"); its main view is
// the participants list.
//
// Least form for now: the main view is the base class's plain window; the list, roles and
// member actions come with the participants subsystem.

#include "room/kivoroomcontroller.h"

class KivoMemberListController : public KivoRoomController
{
    Q_OBJECT

public:
    explicit KivoMemberListController(QObject *parent);
    ~KivoMemberListController() override;
};
