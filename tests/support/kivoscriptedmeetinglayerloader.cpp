/*
 * The constructor remembers the registered loader before taking its place and the destructor puts
 * that one back, so nested instances have to end in reverse order.
 */
#include "tests/support/kivoscriptedmeetinglayerloader.h"

#include <utility>

KivoScriptedMeetingLayerLoader::KivoScriptedMeetingLayerLoader(std::function<bool()> load)
    : m_load(std::move(load))
    , m_previous(IKivoMeetingLayerLoader::registered())
{
    IKivoMeetingLayerLoader::setRegistered(this);
}

KivoScriptedMeetingLayerLoader::~KivoScriptedMeetingLayerLoader()
{
    IKivoMeetingLayerLoader::setRegistered(m_previous);
}

bool KivoScriptedMeetingLayerLoader::loadMeetingLayer()
{
    ++m_loads;
    // An empty function counts as a failed load.
    return m_load && m_load();
}

int KivoScriptedMeetingLayerLoader::loads() const
{
    return m_loads;
}
