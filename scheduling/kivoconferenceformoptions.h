#pragma once
// What the meeting form is opened with besides the meeting itself.

struct KivoConferenceFormOptions
{
    bool serviceModeTwo = false; // rooms are booked with the meeting
};
