#include "services/ikivomeetingparts.h"

#include "services/ikivomeetinglayerloader.h"

namespace {
IKivoMeetingParts *g_meetingParts = nullptr;
} // namespace

IKivoMeetingParts *IKivoMeetingParts::registered()
{
    return g_meetingParts;
}

IKivoMeetingParts *IKivoMeetingParts::loaded()
{
    if (g_meetingParts)
        return g_meetingParts;
    IKivoMeetingLayerLoader *loader = IKivoMeetingLayerLoader::registered();
    // The load registers the parts while it runs; its answer stands when they are still missing.
    return loader && loader->loadMeetingLayer() ? g_meetingParts : nullptr;
}

void IKivoMeetingParts::setRegistered(IKivoMeetingParts *parts)
{
    g_meetingParts = parts;
}
