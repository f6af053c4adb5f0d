#pragma once
// Whether a decoded frame shows the engine's test picture: pixels across its upper third
// (where the moving colour bars are) are bar colours within a tolerance, and several colours
// among them.

#include <QImage>
#include <QString>

class KivoTestPictureCheck
{
public:
    // 16 pixels across the frame's upper third: how many are bar colours, how many colours.
    static QPair<int, int> barPixels(const QImage &frame);
    // The bars are seen (12 of 16 pixels, 3 colours or more); why not in `why`.
    static bool showsBars(const QImage &frame, QString *why = nullptr);
};
