#pragma once
// What the meeting form is opened with besides the meeting itself.

struct KivoConferenceFormOptions
{
    bool hostOrAdmin = false;    // the signed-in account hosts the meeting or administers the company
    bool serviceModeTwo = false; // rooms are booked with the meeting
};
