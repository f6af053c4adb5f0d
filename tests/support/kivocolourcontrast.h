#pragma once
// The contrast of two colours as the web's accessibility guidelines count it: 1 for equal
// colours, 21 for black on white; text wants 4.5 or more, large marks 3.

#include <QColor>

class KivoColourContrast
{
public:
    static double ratio(const QColor &a, const QColor &b);

    KivoColourContrast() = delete;
};
