/*
 * Keeps a level and the matching picture from the icon table, and paints that picture centred over
 * the base button.
 */
#include "platform/kivoutils/kivosignalbutton.h"

#include "platform/kivoutils/kivothemer.h"

#include <QPainter>

KivoSignalButton::KivoSignalButton(QWidget *parent)
    : KivoToolButton(QString(), parent)
{
    setObjectName(QStringLiteral("signal_button"));
    setIconSize(QSize(16, 16));
    setQualityLevel(0);
}

KivoSignalButton::~KivoSignalButton() = default;

QString KivoSignalButton::iconNameOfLevel(int level)
{
    switch (level) {
    case 0: return QStringLiteral("signal_best");
    case 1: return QStringLiteral("signal_good");
    case 2: return QStringLiteral("signal_average");
    default: return QStringLiteral("signal_bad");
    }
}

void KivoSignalButton::setQualityLevel(int level)
{
    // The level is stored before the lookup, so qualityLevel() reports it even when the picture
    // stays the old one.
    m_level = level;
    KivoIconTablePtr table = KivoThemer::instance()->queryIconTable(QStringLiteral("signal"));
    if (!table)
        return; // keeps the current icon
    const QString name = iconNameOfLevel(level);
    const QPixmap pm = table->truncateIcon(name, QIcon::Normal);
    if (pm.isNull())
        return;
    m_pixmap = pm;
    setProperty("icon_name", name);
    update();
}

int KivoSignalButton::qualityLevel() const
{
    return m_level;
}

void KivoSignalButton::paintEvent(QPaintEvent *event)
{
    // The base draws first; the picture would otherwise lie under it.
    KivoToolButton::paintEvent(event);
    if (m_pixmap.isNull())
        return;
    QPainter p(this);
    // size() counts device pixels: 32 x 32 at a ratio of 2 becomes 16 x 16 in the painter's
    // logical coordinates.
    const QSize s = m_pixmap.size() / m_pixmap.devicePixelRatio();
    p.drawPixmap(QRect(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s), m_pixmap);
}
