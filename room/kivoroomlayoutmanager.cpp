#include "room/kivoroomlayoutmanager.h"

KivoRoomLayoutManager *KivoRoomLayoutManager::instance()
{
    static KivoRoomLayoutManager *manager = new KivoRoomLayoutManager;
    return manager;
}

KivoRoomLayoutManager::KivoRoomLayoutManager()
    : QObject(nullptr)
{
}

RoomService::LayoutMode KivoRoomLayoutManager::remoteLayoutMode() const
{
    return m_mode;
}

RoomService::LayoutMode KivoRoomLayoutManager::layoutMode() const
{
    return m_mode;
}

RoomService::LayoutMode KivoRoomLayoutManager::rememberedLayoutMode(bool sharing) const
{
    return sharing ? m_withSharing : m_withoutSharing;
}

void KivoRoomLayoutManager::setLayoutMode(RoomService::LayoutMode mode)
{
    if (mode >= 3 && mode <= 5)
        m_withSharing = mode;
    else if (mode == 1 || mode == 2)
        m_withoutSharing = mode;
    m_mode = mode;
    emit layoutModeChanged(mode);
}
