/*
 * Draws one pressable tile and reduces its enabled, checked and hovered conditions to a single
 * number for the style sheet. A mouse area over the whole tile reports enter, leave and press; its
 * callbacks change the flags, and updateState recomputes the number and applies it to the
 * children. A press can only check the tile, so unchecking is left to the owner through
 * setChecked.
 */
#include "roomwindow/kivoroomlayoutmodeitem.h"

#include "app/kivolayoutmodes.h"
#include "platform/kivoutils/kivomousearea.h"

#include <QEvent>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// A style sheet rule that selects on a property is not evaluated again when the property changes,
// so the widget is unpolished and polished to take up the new look.
void applyState(QWidget *widget, int state)
{
    widget->setProperty("item_state", state);
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

} // namespace

KivoRoomLayoutModeItem::KivoRoomLayoutModeItem(const QString &title, RoomService::LayoutMode mode, QWidget *parent)
    : QWidget(parent)
    , m_mode(mode)
{
    setFixedSize(68, 68);

    m_iconBackground = new QWidget(this);
    m_iconBackground->setObjectName(QStringLiteral("layout_mode_item_icon_bg"));
    m_iconBackground->setFixedSize(40, 40);
    m_iconBackground->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *iconLayout = new QVBoxLayout(m_iconBackground);
    iconLayout->setContentsMargins(0, 0, 0, 0);
    iconLayout->setSpacing(0);

    m_icon = new QLabel(m_iconBackground);
    // No picture is set here: the object name chosen by mode, together with "item_state", lets the
    // style sheet supply the icon.
    m_icon->setObjectName(kKivoLayoutModeIcons.value(int(mode)));
    m_icon->setFixedSize(24, 24);
    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    iconLayout->addWidget(m_icon, 0, Qt::AlignCenter);

    m_title = new QLabel(title, this);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setObjectName(QStringLiteral("layout_mode_item_title_label"));
    m_title->setFixedSize(68, 24);
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    // a small caption, so that a five-character title fits the tile
    QFont caption = m_title->font();
    caption.setPixelSize(12);
    m_title->setFont(caption);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_iconBackground, 0, Qt::AlignHCenter);
    layout->addWidget(m_title);

    updateState();

    // Created last, the area lies above the other children and receives the mouse. Its geometry is
    // set once, which is enough because the tile has a fixed size.
    auto *area = new KivoMouseArea(this);
    area->setGeometry(rect());
    area->setEnterCallback([this]() {
        m_hovered = true;
        updateState();
    });
    area->setLeaveCallback([this]() {
        m_hovered = false;
        updateState();
    });
    area->setPressCallback([this](QMouseEvent *) {
        // Pressing the checked tile neither unchecks it nor announces its mode again.
        if (m_checked)
            return;
        m_checked = true;
        updateState();
        emit checkedChanged(m_mode);
    });
}

KivoRoomLayoutModeItem::~KivoRoomLayoutModeItem() = default;

RoomService::LayoutMode KivoRoomLayoutModeItem::mode() const
{
    return m_mode;
}

bool KivoRoomLayoutModeItem::isChecked() const
{
    return m_checked;
}

void KivoRoomLayoutModeItem::setChecked(bool checked)
{
    m_checked = checked;
    updateState();
}

int KivoRoomLayoutModeItem::itemState() const
{
    return m_state;
}

void KivoRoomLayoutModeItem::changeEvent(QEvent *event)
{
    // Qt also sends EnabledChange when a parent is enabled or disabled, so the tile follows its
    // surroundings too.
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        updateState();
}

void KivoRoomLayoutModeItem::updateState()
{
    // Disabled outranks the other conditions but leaves their flags alone: a checked tile without
    // hover goes from 1 to 0 and returns to 1 when enabled again.
    if (!isEnabled())
        m_state = 0;
    else if (m_checked)
        m_state = m_hovered ? 2 : 1;
    else
        m_state = m_hovered ? 4 : 3;
    applyState(m_iconBackground, m_state);
    applyState(m_icon, m_state);
    applyState(m_title, m_state);
}
