/*
 * Lays tiles side by side and keeps them exclusive when the user presses one: the others are
 * unchecked, then the mode is passed on.
 */
#include "roomwindow/kivoroommodepage.h"

#include "roomwindow/kivoroomlayoutmodeitem.h"

#include <QHBoxLayout>

KivoRoomModePage::KivoRoomModePage(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(110);
    m_layout = new QHBoxLayout(this);
    // The margins of 24 and 18 and a tile of 68 fill the fixed height of 110.
    m_layout->setContentsMargins(14, 24, 14, 18);
    m_layout->setSpacing(8);
}

KivoRoomModePage::~KivoRoomModePage() = default;

void KivoRoomModePage::addModeItem(const QString &title, RoomService::LayoutMode mode)
{
    auto *item = new KivoRoomLayoutModeItem(title, mode, this);
    connect(item, &KivoRoomLayoutModeItem::checkedChanged, this, &KivoRoomModePage::onItemCheckedChanged);
    m_layout->addWidget(item);
    m_items.append(item);
}

void KivoRoomModePage::setLayoutMode(RoomService::LayoutMode mode)
{
    for (KivoRoomLayoutModeItem *item : qAsConst(m_items))
        item->setChecked(item->mode() == mode);
}

QList<KivoRoomLayoutModeItem *> KivoRoomModePage::items() const
{
    return m_items;
}

void KivoRoomModePage::onItemCheckedChanged(RoomService::LayoutMode mode)
{
    // The pressed tile has already checked itself. Unchecking the others emits nothing, so this
    // cannot recurse, and listeners find the row settled.
    for (KivoRoomLayoutModeItem *item : qAsConst(m_items)) {
        if (item->mode() != mode)
            item->setChecked(false);
    }
    emit layoutModeChanged(mode);
}
