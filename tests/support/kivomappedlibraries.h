#pragma once
// The shared objects mapped into this process (/proc/self/maps): for the tests of the modules
// and libraries that are loaded only when first needed.

#include <QString>

class KivoMappedLibraries
{
public:
    // Whether a shared object whose path contains the text is mapped into this process.
    static bool contains(const QString &text);
};
