#pragma once
// One person to show as an attendee chip.

#include <QString>

struct KivoAttendeeChipInfo
{
    int id = 0; // 0: known only by e-mail
    QString name;
    QString email;
};
