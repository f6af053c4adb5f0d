#include "home/kivohomecreators.h"

#include "home/kivoaccountcontrollermanager.h"
#include "services/kivoaccountservice.h"

void KivoHomeCreators::install()
{
    // Never deleted: the services may reach it while they are taken down at exit.
    static KivoHomeCreators *const parts = new KivoHomeCreators;
    IKivoHomeParts::setRegistered(parts);
}

IKivoAccountControllers *KivoHomeCreators::createAccountControllers(KivoAccountService *owner)
{
    return new KivoAccountControllerManager(owner);
}

// The home layer's parts are there as soon as its library is.
namespace {
const struct KivoHomeCreatorsAtLoad
{
    KivoHomeCreatorsAtLoad() { KivoHomeCreators::install(); }
} kivoHomeCreatorsAtLoad;
} // namespace
