/*
 * Judges a frame by 16 sample pixels on one row: barPixels() counts those near a bar colour and
 * the distinct colours among them, and showsBars() sets the limits for both counts.
 */
#include "tests/support/kivotestpicturecheck.h"

#include <QColor>
#include <QSet>

namespace {
bool isBarColour(QRgb pixel, int tolerance)
{
    static const QColor bars[] = {Qt::white, Qt::yellow, Qt::cyan, Qt::green, Qt::magenta, Qt::red, Qt::blue, Qt::black};
    for (const QColor &c : bars)
        if (qAbs(qRed(pixel) - c.red()) <= tolerance && qAbs(qGreen(pixel) - c.green()) <= tolerance
            && qAbs(qBlue(pixel) - c.blue()) <= tolerance)
            return true;
    return false;
}
} // namespace

QPair<int, int> KivoTestPictureCheck::barPixels(const QImage &frame)
{
    if (frame.isNull())
        return {0, 0};
    int matching = 0;
    QSet<QRgb> colours;
    const int y = frame.height() / 3;
    for (int i = 0; i < 16; ++i) {
        // The middle of each of 16 equal columns: for a width of 640, x runs 20, 60 and so on to
        // 620.
        const QRgb p = frame.pixel((2 * i + 1) * frame.width() / 32, y);
        if (isBarColour(p, 48)) {
            ++matching;
            // Snapped to the pure colour, so shades count once: (210, 210, 40) becomes (255, 255,
            // 0).
            colours.insert(qRgb(qRed(p) > 127 ? 255 : 0, qGreen(p) > 127 ? 255 : 0, qBlue(p) > 127 ? 255 : 0));
        }
    }
    return {matching, colours.size()};
}

bool KivoTestPictureCheck::showsBars(const QImage &frame, QString *why)
{
    const auto bars = barPixels(frame);
    // Black is a bar colour, so an all-black frame matches 16 times; the colour count of 1 rejects
    // it.
    const bool ok = bars.first >= 12 && bars.second >= 3;
    if (!ok && why)
        *why = QStringLiteral("%1x%2 frame, %3 bar pixels of 16, %4 colours")
                   .arg(frame.width()).arg(frame.height()).arg(bars.first).arg(bars.second);
    return ok;
}
