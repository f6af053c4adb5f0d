#pragma once
// One row of a time list: its text and whether it may be chosen.

#include <QString>

struct KivoConferenceTimeItem
{
    QString text;
    bool enabled = true;
};
