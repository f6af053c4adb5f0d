#pragma once
// One camera, microphone or speaker of the settings model's device lists.

#include <QString>

struct DeviceEntry
{
    // The list's size when the entry was appended (the default-device entry has 0).
    int index = 0;
    QString name;
    // Empty for the default-device entry, which stands for the system's default device.
    QString id;
    // 0 while the device is present; other values are states the device manager reported.
    int state = 1;
};
