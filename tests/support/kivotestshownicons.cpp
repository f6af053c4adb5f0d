#include "tests/support/kivotestshownicons.h"

#include "app/kivoiconnames.h"
#include "platform/kivoutils/kivothemer.h"

#include <QBackingStore>
#include <QPixmap>
#include <QTableView>
#include <QWidget>

#include <limits>

namespace {

constexpr int kIcon = 16;
constexpr int kRowHeight = 40;

QImage iconPicture(const QString &name, int size)
{
    return KivoThemer::instance()->truncateIcon(name, QIcon::Normal).toImage().convertToFormat(QImage::Format_ARGB32)
        .scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The closest the icon comes to a square of `shown` whose top left lies in `area`
// (mean colour distance over the icon's opaque pixels; the columns where the sound-level bar is
// drawn over the microphone left out).
double closest(const QImage &shown, const QRect &area, const QImage &icon)
{
    const int size = icon.width();
    QVector<QPoint> opaque;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (qAlpha(icon.pixel(x, y)) >= 200 && (x < 6 * size / kIcon || x > 10 * size / kIcon))
                opaque.append(QPoint(x, y));
    if (opaque.isEmpty())
        return std::numeric_limits<double>::max();
    const QRect inside = area & QRect(0, 0, shown.width() - size + 1, shown.height() - size + 1);
    qint64 best = std::numeric_limits<qint64>::max();
    for (int top = inside.top(); top <= inside.bottom(); ++top)
        for (int left = inside.left(); left <= inside.right(); ++left) {
            qint64 sum = 0;
            for (const QPoint &p : qAsConst(opaque)) {
                const QRgb want = icon.pixel(p);
                const QRgb got = shown.pixel(left + p.x(), top + p.y());
                sum += qAbs(qRed(got) - qRed(want)) + qAbs(qGreen(got) - qGreen(want)) + qAbs(qBlue(got) - qBlue(want));
                if (sum >= best)
                    break;
            }
            best = qMin(best, sum);
        }
    return double(best) / opaque.size();
}

QChar onOrOff(const QImage &shown, const QRect &band, int size, const QString &on, const QString &off)
{
    return closest(shown, band, iconPicture(on, size)) < closest(shown, band, iconPicture(off, size)) ? QLatin1Char('1')
                                                                                                    : QLatin1Char('0');
}

} // namespace

QImage KivoTestShownIcons::windowAsShown(const QWidget *widget)
{
    // The window's backing store: what the window last painted and puts on the screen.
    const QWidget *top = widget ? widget->window() : nullptr;
    QBackingStore *store = top && top->isVisible() ? top->backingStore() : nullptr;
    QPaintDevice *device = store ? store->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return QImage();
    return static_cast<QImage *>(device)->convertToFormat(QImage::Format_RGB32);
}

QString KivoTestShownIcons::memberRow(const QTableView *table, const QModelIndex &index)
{
    const QImage shown = windowAsShown(table);
    const QRect cell = table ? table->visualRect(index) : QRect();
    if (shown.isNull() || !cell.isValid())
        return QString();
    // The row painter puts the icons in the middle of the row's height, right-aligned; they are
    // looked for along the row's band of the window's picture (in its device pixels), each as
    // the better match of its two pictures.
    const qreal ratio = table->window()->devicePixelRatioF();
    const int size = qRound(kIcon * ratio);
    const QPoint top = table->viewport()->mapTo(table->window(), cell.topLeft());
    const int y = qRound((top.y() + (kRowHeight - kIcon) / 2) * ratio);
    const QRect band(0, y - 4, shown.width(), 9);
    return QString(onOrOff(shown, band, size, kKivoIconMemberlistMicOn, kKivoIconMemberlistMicOff)) + QLatin1Char(' ')
        + onOrOff(shown, band, size, kKivoIconMemberlistCameraOn, kKivoIconMemberlistCameraOff);
}
