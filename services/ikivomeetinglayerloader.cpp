/*
 * Holds the program's loader as a plain pointer; setting another one replaces it and deletes
 * nothing.
 */
#include "services/ikivomeetinglayerloader.h"

namespace {
IKivoMeetingLayerLoader *g_meetingLayerLoader = nullptr;
} // namespace

IKivoMeetingLayerLoader *IKivoMeetingLayerLoader::registered()
{
    return g_meetingLayerLoader;
}

void IKivoMeetingLayerLoader::setRegistered(IKivoMeetingLayerLoader *loader)
{
    g_meetingLayerLoader = loader;
}
