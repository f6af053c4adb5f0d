#pragma once
// Where the settings window goes when it is shown: the program implements it from its own windows
// and sets it on the settings controller once at start. The object outlives the controller or is
// taken out again (null). Without one the controller has no preference. GUI thread only.

class QPoint;
class QSize;

class IKivoSettingsPlacement
{
public:
    virtual ~IKivoSettingsPlacement() = default;

    // The top-left point of a settings window of that size, or the null point (0, 0) when the
    // program has no preference.
    virtual QPoint settingsWindowPosition(const QSize &size) const = 0;
};
