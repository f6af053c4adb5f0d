/*
 * Turns each colour into its relative luminance and divides the lighter by the darker, so argument
 * order does not matter.
 */
#include "tests/support/kivocolourcontrast.h"

#include <QtGlobal>

#include <cmath>

double KivoColourContrast::ratio(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // White on black: 1.05 / 0.05 = 21.
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}
