#pragma once
// Sets the delays' time scale for the scope and puts the one before back at its end.

#include "platform/oscompat/kivotimescale.h"

class KivoScopedTimeScale
{
public:
    explicit KivoScopedTimeScale(double scale)
        : m_previous(kivoTimeScale())
    {
        kivoSetTimeScale(scale);
    }
    ~KivoScopedTimeScale() { kivoSetTimeScale(m_previous); }

    KivoScopedTimeScale(const KivoScopedTimeScale &) = delete;
    KivoScopedTimeScale &operator=(const KivoScopedTimeScale &) = delete;

private:
    double m_previous;
};
