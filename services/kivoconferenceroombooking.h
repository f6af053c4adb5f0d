#pragma once
// One conference booked in a meeting room.

#include <QDateTime>
#include <QString>

namespace ConferenceService {

struct KivoConferenceRoomBooking
{
    QDateTime begin;
    QDateTime end;
    QString hostName;
};

} // namespace ConferenceService
