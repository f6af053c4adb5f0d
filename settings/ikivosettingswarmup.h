#pragma once
// Where the settings controller's start-up warm-up of the media engine begins: the program
// implements it to run the start once its first window is on screen. Set on the controller before
// its initialize; the object outlives the controller or is taken out again (null). Without one
// the warm-up starts inside initialize. GUI thread only.

#include <functional>

class QObject;

class IKivoSettingsWarmUp
{
public:
    virtual ~IKivoSettingsWarmUp() = default;

    // Runs start once, now or later; start is dropped when context (the controller) is gone.
    virtual void scheduleWarmUp(QObject *context, std::function<void()> start) = 0;
};
