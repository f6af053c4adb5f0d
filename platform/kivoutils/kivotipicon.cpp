/*
 * Shows a themed icon and, while the mouse is over it, a separate tool-tip window with the tip
 * text. Entering calls showTip(), which creates the popup once and reuses it afterwards; leaving
 * hides it. Text, width and margins are copied to the popup at each showing, so a setter called
 * while the tip is open takes effect at the next hover.
 */
#include "platform/kivoutils/kivotipicon.h"

#include "platform/kivoutils/kivothemer.h"

KivoTipIcon::KivoTipIcon(const QString &tip, Qt::Alignment tipAlignment, const QString &iconName, QWidget *parent)
    : QLabel(parent)
    , m_tip(tip)
    , m_alignment(tipAlignment)
{
    setObjectName(QStringLiteral("tip_icon"));
    setIconName(iconName);
}

KivoTipIcon::~KivoTipIcon()
{
    // The popup is created without a parent, so Qt's parent-child cleanup does not cover it; it is
    // null if no tip was shown.
    delete m_popup;
}

QString KivoTipIcon::tip() const { return m_tip; }
void KivoTipIcon::setTip(const QString &tip) { m_tip = tip; }
QString KivoTipIcon::iconName() const { return m_iconName; }
void KivoTipIcon::setTipTextWidth(int width) { m_width = width; }
int KivoTipIcon::tipTextWidth() const { return m_width; }
void KivoTipIcon::setTipTextMargins(int left, int top, int right, int bottom) { m_margins = QMargins(left, top, right, bottom); }
QMargins KivoTipIcon::tipTextMargins() const { return m_margins; }
bool KivoTipIcon::isTipVisible() const { return m_popup && m_popup->isVisible(); }

void KivoTipIcon::setIconName(const QString &iconName)
{
    m_iconName = iconName;
    const QPixmap pm = KivoThemer::instance()->truncateIcon(iconName);
    setPixmap(pm);
    // Pixmap sizes are in device pixels: 32x32 at ratio 2 gives a 16x16 widget.
    setFixedSize(pm.size() / pm.devicePixelRatio());
}

void KivoTipIcon::enterEvent(QEvent *event)
{
    showTip();
    QLabel::enterEvent(event);
}

void KivoTipIcon::leaveEvent(QEvent *event)
{
    hideTip();
    QLabel::leaveEvent(event);
}

void KivoTipIcon::showTip()
{
    if (m_tip.isEmpty())
        return;
    if (!m_popup) {
        m_popup = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
        m_popup->setObjectName(QStringLiteral("tip_icon_popup"));
        m_popup->setWordWrap(true);
        m_popup->setTextFormat(Qt::PlainText);
        m_popup->setStyleSheet(QStringLiteral("QLabel { background: #1f2733; color: white; border-radius: 4px; font-size: 12px; }"));
    }
    m_popup->setContentsMargins(m_margins);
    m_popup->setText(m_tip);
    m_popup->setFixedWidth(m_width);
    // Has to precede the placement, which reads the popup's size.
    m_popup->adjustSize();
    QPoint at;
    const QPoint g = mapToGlobal(QPoint(0, 0));
    // Below is the fallback. A 16 wide icon at x 300 with a 240 wide popup gives x = 300 + 8 - 120
    // = 188.
    if (m_alignment & Qt::AlignTop)
        at = QPoint(g.x() + width() / 2 - m_popup->width() / 2, g.y() - m_popup->height() - 4);
    else if (m_alignment & Qt::AlignLeft)
        at = QPoint(g.x() - m_popup->width() - 4, g.y());
    else if (m_alignment & Qt::AlignRight)
        at = QPoint(g.x() + width() + 4, g.y());
    else
        at = QPoint(g.x() + width() / 2 - m_popup->width() / 2, g.y() + height() + 4);
    m_popup->move(at);
    m_popup->show();
}

void KivoTipIcon::hideTip()
{
    if (m_popup)
        m_popup->hide();
}
