/*
 * Lays out a fixed-size tile, a checkable button with a picture label above a centred icon and
 * name, and turns clicks on the button into signals that carry the tile's id. Single clicks come
 * from the button's own signal; double clicks are caught by an event filter on the button. The
 * child widgets are built once, in the constructor.
 */
#include "screenshare/kivothumbnailviewitem.h"

#include "platform/kivoutils/kivotoolbutton.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int kItemWidth = 200;
constexpr int kIconWidth = 20;
constexpr int kIconSpacing = 6;
}

KivoThumbnailViewItem::KivoThumbnailViewItem(int id, const QString &name, const QPixmap &icon, QWidget *parent)
    : QWidget(parent)
    , m_id(id)
{
    // 155 is the button's 123 plus the name row's 32; the outer layout adds no spacing or margins,
    // so these heights must change together.
    setFixedSize(kItemWidth, 155);

    m_button = new KivoToolButton(QString(), this);
    m_button->setCheckable(true);
    m_button->setChecked(false);
    m_button->setFixedSize(kItemWidth, 123);
    m_button->setToolTip(name);
    m_button->installEventFilter(this);
    m_pictureLabel = new QLabel(m_button);
    m_pictureLabel->setObjectName(QStringLiteral("label_bkg"));
    m_pictureLabel->setFixedSize(176, 100);
    auto *buttonLayout = new QHBoxLayout(m_button);
    // The margins fit the picture exactly into the button: 12 + 176 + 12 = 200 across and 11 + 100
    // + 12 = 123 down.
    buttonLayout->setContentsMargins(12, 11, 12, 12);
    buttonLayout->addWidget(m_pictureLabel);
    // The lambda keeps its own copy of the full name, so the signal carries it unshortened even
    // when the label shows an elided text.
    connect(m_button, &QAbstractButton::clicked, this, [this, name]() { emit itemBtnClick(m_id, name); });

    auto *nameRow = new QWidget(this);
    nameRow->setFixedHeight(32);
    m_iconLabel = new QLabel(nameRow);
    m_iconLabel->setFixedSize(kIconWidth, kIconWidth);
    m_nameLabel = new QLabel(nameRow);
    m_nameLabel->setFixedHeight(32);
    m_nameLabel->setToolTip(name);
    // The name takes what the row leaves beside the icon (all of it without one), measured in the
    // font the label shows; a longer one loses its middle (a window title keeps its start and end).
    m_nameLabel->ensurePolished();
    // With an icon 200 - 6 - 20 = 174 pixels remain, without one 194: the spacing stays in the row
    // even when the icon is hidden.
    const int room = kItemWidth - kIconSpacing - (icon.isNull() ? 0 : kIconWidth);
    m_nameLabel->setText(QFontMetrics(m_nameLabel->font()).elidedText(name, Qt::ElideMiddle, room));
    m_nameLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    if (icon.isNull())
        m_iconLabel->hide();
    else
        m_iconLabel->setPixmap(icon);
    auto *nameLayout = new QHBoxLayout(nameRow);
    nameLayout->setSpacing(0);
    nameLayout->setContentsMargins(0, 0, 0, 0);
    nameLayout->addStretch();
    nameLayout->addWidget(m_iconLabel);
    nameLayout->addSpacing(kIconSpacing);
    nameLayout->addWidget(m_nameLabel);
    nameLayout->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_button);
    layout->addWidget(nameRow);
}

KivoThumbnailViewItem::~KivoThumbnailViewItem() = default;

int KivoThumbnailViewItem::id() const
{
    return m_id;
}

KivoToolButton *KivoThumbnailViewItem::button() const
{
    return m_button;
}

QLabel *KivoThumbnailViewItem::nameLabel() const
{
    return m_nameLabel;
}

QLabel *KivoThumbnailViewItem::pictureLabel() const
{
    return m_pictureLabel;
}

bool KivoThumbnailViewItem::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_button && event->type() == QEvent::MouseButtonDblClick)
        emit itemDbClick(m_id);
    // False passes the event on, so the button still handles the double click itself.
    return false;
}
