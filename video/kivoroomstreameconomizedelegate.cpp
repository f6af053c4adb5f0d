/*
 * Paints each row by hand over what QItemDelegate draws: a plate, a microphone glyph, a level mark
 * inside the glyph and the text. The row number picks the source from the model's visible list,
 * while the text comes through the index's roles. rowText and paint measure with the same font, so
 * the plate fits the text it carries.
 */
#include "video/kivoroomstreameconomizedelegate.h"

#include "platform/kivoutils/kivothemer.h"
#include "video/kivoroomstreameconomizetablemodel.h"

#include <QAction>
#include <QDateTime>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {
const int kPlateHeight = 36;
const qint64 kLevelHoldMs = 500;
}

KivoRoomStreamEconomizeDelegate::KivoRoomStreamEconomizeDelegate(QObject *parent)
    : QItemDelegate(parent)
{
    // Font, colour and both glyphs are fetched once here, and paint only uses these copies.
    m_font.setPixelSize(16);
    KivoThemer *themer = KivoThemer::instance();
    m_levelColor = QColor(themer->themeItem(QStringLiteral("$clr_dominant")).toString());
    m_mutedIcon = themer->truncateIcon(QStringLiteral("pure_video_mic_name_wave"), QIcon::Selected);
    m_micIcon = themer->truncateIcon(QStringLiteral("pure_video_mic_name_wave"), QIcon::Normal);
}

KivoRoomStreamEconomizeDelegate::~KivoRoomStreamEconomizeDelegate() = default;

void KivoRoomStreamEconomizeDelegate::setModel(KivoRoomStreamEconomizeTableModel *model)
{
    // The pointer is not owned and does not notice the model's end, so the model must outlive its
    // use in paint. With null, paint stops after the base drawing.
    m_model = model;
}

QString KivoRoomStreamEconomizeDelegate::rowText(const QModelIndex &index) const
{
    const QString text = index.data(Qt::ToolTipRole).toString();
    const QFontMetrics metrics(m_font);
    if (metrics.horizontalAdvance(text) <= kTextWidth)
        return text;
    const QString suffix = index.data(KivoRoomStreamEconomizeTableModel::RoleSuffixRole).toString();
    if (suffix.isEmpty())
        return metrics.elidedText(text, Qt::ElideRight, kTextWidth);
    // The model puts the suffix last, so cutting its length off the end leaves the bare name. With
    // a suffix 50 pixels wide, the name is elided to 192 - 50 = 142 pixels.
    const QString name = text.left(text.size() - suffix.size());
    return metrics.elidedText(name, Qt::ElideRight, kTextWidth - metrics.horizontalAdvance(suffix)) + suffix;
}

void KivoRoomStreamEconomizeDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                            const QModelIndex &index) const
{
    QItemDelegate::paint(painter, option, index);
    if (!m_model || index.row() < 0 || index.row() >= m_model->visibleSources().size())
        return;
    const QSharedPointer<KivoVideoSourceModel> source = m_model->visibleSources().at(index.row());
    if (!source)
        return;
    const QString text = rowText(index);
    const int width = QFontMetrics(m_font).horizontalAdvance(text);
    const QRect rect = option.rect;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    QPainterPath plate;
    // The text starts at 44 and 24 pixels stay free after it, which makes the 68: a text of 100
    // gives a plate of 168. The radius of 18 is half the height, so the ends are half circles.
    plate.addRoundedRect(QRectF(rect.left(), rect.top(), width + 68, kPlateHeight), 18, 18);
    painter->fillPath(plate, QColor(51, 54, 56, 224));

    const QSharedPointer<QAction> mute = source->action(QStringLiteral("mute"));
    // A source without a mute action counts as not muted.
    const bool muted = mute && mute->isChecked();
    const QPoint iconPos(rect.left() + 20, rect.top() + 10);
    if (muted) {
        painter->drawPixmap(iconPos, m_mutedIcon);
    } else {
        painter->drawPixmap(iconPos, m_micIcon);
        painter->setPen(m_levelColor);
        painter->setBrush(m_levelColor);
        int level = source->soundLevel() - 2;
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (level != 0) {
            m_lastLevelTime = now;
            m_lastLevel = level;
        } else if (now - m_lastLevelTime < kLevelHoldMs) {
            level = m_lastLevel;
        }
        drawLevel(painter, rect, level);
    }

    painter->setFont(m_font);
    painter->setPen(QColor(QStringLiteral("#edf1fa")));
    painter->drawText(QRect(rect.left() + 44, rect.top(), width, kPlateHeight), Qt::AlignLeft | Qt::AlignVCenter,
                      text);
    painter->restore();
}

// Fills the microphone from the bottom up, using the pen and brush that paint has set. Zero and
// negative levels draw nothing.
void KivoRoomStreamEconomizeDelegate::drawLevel(QPainter *painter, const QRect &rect, int level) const
{
    const int x = rect.left() + 27;
    const QRect box(x, rect.top() + 17, 3, 3);
    if (level <= 0)
        return;
    if (level <= 2) {
        // Qt counts angles in sixteenths of a degree, counter-clockwise from three o'clock, and
        // the 32 doubles the half angle. Level 1 gives a of about 60, a chord from about -30
        // sweeping 120 degrees clockwise, centred on the lowest point. Level 2 gives the full
        // lower half.
        const double a = qAcos((2.0 - level) / 2.0) * 57.29577951308232;
        painter->drawChord(box, int(a - 90) * 16, int(-a) * 32);
    } else if (level < 5) {
        // The lower half circle stays as the foot, and the bar on it grows upwards: its top is at
        // 15 for level 3 and at 14 for level 4.
        painter->drawChord(box, 0, -2880);
        painter->drawRect(QRect(x, rect.top() + 18 - level, 3, level));
    } else {
        // From 5 on the shape is fixed, so louder sound does not outgrow the glyph.
        painter->drawRoundedRect(QRect(x, rect.top() + 12, 3, 8), 2, 2);
    }
}
