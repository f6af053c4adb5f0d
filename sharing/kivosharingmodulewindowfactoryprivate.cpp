/*
 * Stores the constructor's arguments; the other members start from the header's initializers or
 * their types' default constructors.
 */
#include "sharing/kivosharingmodulewindowfactoryprivate.h"

KivoSharingModuleWindowFactoryPrivate::KivoSharingModuleWindowFactoryPrivate(KivoSharingModuleWindowFactory *factory,
                                                                             uint moduleType, bool syncWindows)
    : moduleType(moduleType)
    , syncWindows(syncWindows)
    , q(factory)
{
}
