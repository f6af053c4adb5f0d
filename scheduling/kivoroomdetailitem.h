#pragma once
// One room of the occupancy grid: the room with its bookings, whether it is the chosen one and
// whether one of its bookings overlaps the meeting being planned.

#include "services/kivoconferenceroomschdule.h"

#include <QMetaType>

struct KivoRoomDetailItem : public ConferenceService::KivoConferenceRoomSchdule
{
    bool checked = false;
    bool conflict = false;
};

Q_DECLARE_METATYPE(KivoRoomDetailItem)
