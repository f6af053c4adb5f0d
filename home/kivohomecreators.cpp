#include "home/kivohomecreators.h"

#include "home/kivoaccountcontrollermanager.h"
#include "services/kivoaccountservice.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivopreference.h"
#include "services/kivoservicecreators.h"

void KivoHomeCreators::install()
{
    // Filled on a copy and put in place in one piece: the services never see some entries only.
    if (kivoServiceCreators().hasHomeEntries())
        return;
    KivoServiceCreators creators = kivoServiceCreators();
    creators.accountControllerManager = [](KivoAccountService *owner) {
        return new KivoAccountControllerManager(owner);
    };
    creators.deleteAccountControllerManager = [](KivoAccountControllerManager *manager) { delete manager; };
    creators.accountSignedIn = [](const KivoAccountControllerManager *manager) { return manager->isLogin(); };
    creators.accountWillLogout = [](KivoAccountControllerManager *manager) { manager->onAccountWillLogout(); };
    creators.accountLoggedOut = [](KivoAccountControllerManager *manager) { manager->onAccountLogout(); };
    creators.accountLoginAnswered = [](KivoAccountControllerManager *manager, int errorCode) {
        if (errorCode == 0)
            manager->onAccountLoginSucceed();
        else
            manager->onAccountLoginFailed(errorCode);
    };
    creators.followPreferenceWithAccountControllers = [](KivoCoreService *core) {
        KivoAppMiscService *misc = core->appMiscService();
        KivoPreference *preference = misc ? misc->preference() : nullptr;
        KivoAccountService *accounts = core->accountService();
        KivoAccountControllerManager *manager = accounts ? accounts->controllerManager() : nullptr;
        if (preference && manager) {
            QObject::connect(preference, &KivoPreference::updated, manager,
                             &KivoAccountControllerManager::onPreferenceUpdated, Qt::QueuedConnection);
        }
    };
    kivoServiceCreators() = creators;
}

// The home layer's parts are there as soon as its library is.
namespace {
const struct KivoHomeCreatorsAtLoad
{
    KivoHomeCreatorsAtLoad() { KivoHomeCreators::install(); }
} kivoHomeCreatorsAtLoad;
} // namespace
