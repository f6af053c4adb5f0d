#pragma once
// Fills the services' creators of the settings layer (services/kivoservicecreators.h): the
// render-refresh timer and the settings controller of the app-misc service and the reads of the
// settings store that the lower layers make. Runs by itself when the settings library is loaded; the program calls install()
// at start as well.

class KivoSettingsCreators
{
public:
    // Idempotent.
    static void install();
};
