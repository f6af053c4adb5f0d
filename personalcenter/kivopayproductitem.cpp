/*
 * Builds one purchasable plan as a fixed-size tile and formats its price. The constructor lays
 * everything out once from its arguments: a checkable card button holding the minutes and the
 * price, and a gift badge over the card's corner. A click on the card is passed on as itemClick,
 * which carries no arguments, so the receiver has to work out which tile sent it. setSelected
 * later finds the button and labels by the object names given in the constructor, so the two must
 * stay in step.
 */
#include "personalcenter/kivopayproductitem.h"

#include "app/kivouitexts.h"
#include "platform/kivoutils/kivotoolbutton.h"

#include <QFont>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kTileWidth = 156;

// The plan's card, so that the gift badge sits on its top-left corner rather than in the gap
// between two plans.
const QString kCardSheet =
    QStringLiteral("#product_btn { background: #ffffff; border: 1px solid #dde2e9; border-radius: 8px; }");

// Measures in the application's default font, so the result only fits text drawn in that font at
// the same pixel size.
int textWidth(const QString &text, int pixelSize)
{
    QFont font;
    font.setPixelSize(pixelSize);
    return QFontMetrics(font).horizontalAdvance(text);
}

QLabel *label(const QString &name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

} // namespace

KivoPayProductItem::KivoPayProductItem(const QString &productName, int productId, int priceFen, int purchaseMinutes,
                                       int giftMinutes, QWidget *parent)
    : QWidget(parent)
    , m_productName(productName)
    , m_productId(productId)
    , m_priceFen(priceFen)
    , m_purchaseMinutes(purchaseMinutes)
    , m_giftMinutes(giftMinutes)
{
    setFixedSize(kTileWidth, 82);

    auto *container = new QWidget(this);
    container->setObjectName(QStringLiteral("container"));
    container->setFixedSize(kTileWidth, 82);
    auto *containerLayout = new QVBoxLayout(container);
    containerLayout->setContentsMargins(0, 0, 0, 0);
    containerLayout->setSpacing(0);
    // These 10 pixels and the 72-pixel card fill the 82-pixel tile, and let the 20-pixel badge
    // stand half above the card.
    containerLayout->addSpacing(10);

    auto *button = new KivoToolButton(QString(), container);
    button->setObjectName(QStringLiteral("product_btn"));
    button->setFixedSize(kTileWidth, 72);
    button->setCheckable(true);
    button->setChecked(false);
    button->setStyleSheet(kCardSheet);
    containerLayout->addWidget(button);
    // Signal to signal: the label colours do not follow a click until setSelected is called.
    connect(button, &KivoToolButton::clicked, this, &KivoPayProductItem::itemClick);

    auto *buttonLayout = new QVBoxLayout(button);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    buttonLayout->setSpacing(0);

    // The number (aligned right) and the unit (aligned left) meet where the pair is centred.
    const QString minutes = QString::number(m_purchaseMinutes);
    const int m = textWidth(minutes, 18);
    const int u = textWidth(kText_minute_p, 18);
    // With m = 30 and u = 36 this is (156 - 66) / 2 + 30 = 75: the number ends at x = 75, the unit
    // gets the other 81 pixels, and 45 pixels stay free on both sides of the pair.
    const int w = (kTileWidth - m - u) / 2 + m;

    auto *minutesRow = new QWidget(button);
    minutesRow->setFixedSize(kTileWidth, 40);
    auto *rowLayout = new QHBoxLayout(minutesRow);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(0);
    QLabel *duration = label(QStringLiteral("product_label_duration"), minutes, minutesRow);
    duration->setFixedSize(w, 40);
    duration->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    QLabel *unit = label(QStringLiteral("product_label_minute"), kText_minute_p, minutesRow);
    unit->setFixedSize(kTileWidth - w, 40);
    unit->setAlignment(Qt::AlignLeft);
    unit->setContentsMargins(0, 20, 0, 0);
    rowLayout->addWidget(duration);
    rowLayout->addWidget(unit);
    buttonLayout->addWidget(minutesRow);

    QLabel *priceLabel = label(QStringLiteral("product_label_price"), QString(kText_pay_price_p).arg(priceText()), button);
    priceLabel->setFixedSize(kTileWidth, 32);
    priceLabel->setAlignment(Qt::AlignHCenter);
    priceLabel->setContentsMargins(0, 4, 0, 0);
    buttonLayout->addWidget(priceLabel);

    // Without gift minutes m_giftBadge stays null. The 12 used for measuring must match the
    // font-size in the badge's sheet; the extra 6 pixels leave 3 on each side of the text.
    if (m_giftMinutes != 0) {
        const QString text = QString(kText_pay_gift_duration_p).arg(m_giftMinutes);
        m_giftBadge = label(QStringLiteral("product_label_gift"), text, this);
        m_giftBadge->setFixedSize(textWidth(text, 12) + 6, 20);
        m_giftBadge->move(0, 0);
        m_giftBadge->setAlignment(Qt::AlignCenter);
        m_giftBadge->setStyleSheet(QStringLiteral(
            "#product_label_gift { background: qlineargradient(spread:pad, x1:0, y1:1, x2:1, y2:0, "
            "stop:0 #ff824c, stop:1 #ff4e4c); font-size: 12px; color: #ffffff; border-top-left-radius: 8px; "
            "border-top-right-radius: 10px; border-bottom-right-radius: 10px; border-bottom-left-radius: 0px; }"));
        m_giftBadge->raise();
    }
}

int KivoPayProductItem::productId() const
{
    return m_productId;
}

QString KivoPayProductItem::productName() const
{
    return m_productName;
}

int KivoPayProductItem::price() const
{
    return m_priceFen / 100;
}

QString KivoPayProductItem::priceText() const
{
    return priceText(m_priceFen);
}

QString KivoPayProductItem::priceText(int priceFen)
{
    // Widened first because the absolute value of the smallest int does not fit in an int. The
    // sign is kept apart so that -5 fen gives -0.05 and does not lose its minus with the zero
    // yuan.
    const qint64 fen = priceFen;
    const QString sign = fen < 0 ? QStringLiteral("-") : QString();
    const qint64 magnitude = qAbs(fen);
    if (magnitude % 100 == 0)
        return sign + QString::number(magnitude / 100);
    // The remainder is padded to two digits: 1905 fen splits into 19 and 5 and gives 19.05.
    return sign + QStringLiteral("%1.%2").arg(magnitude / 100).arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

// Affects this tile alone, so the caller has to deselect the previous one. A child whose name no
// longer matches is skipped silently.
void KivoPayProductItem::setSelected(bool selected)
{
    if (auto *button = findChild<KivoToolButton *>(QStringLiteral("product_btn")))
        button->setChecked(selected);
    const QString sheet = selected ? QStringLiteral("color: #2953ff;") : QStringLiteral("color: #0f0f0f;");
    for (const char *name : {"product_label_duration", "product_label_minute", "product_label_price"}) {
        if (auto *l = findChild<QLabel *>(QLatin1String(name)))
            l->setStyleSheet(sheet);
    }
}
