#include "services/kivoaccountservice.h"

#include "home/kivoaccountcontrollermanager.h"
#include "platform/kivoappdc/kivoappdc.h"
#include "platform/oscompat/kivolog.h"
#include "services/kivoaccountserviceprivate.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivopreference.h"

namespace {
constexpr const char *kModule = "Entry";
}

KivoAccountService::KivoAccountService(QObject *parent)
    : QObject(parent)
{
    d = new KivoAccountServicePrivate(this);
}

KivoAccountService::~KivoAccountService()
{
    delete d;
    d = nullptr;
}

void KivoAccountService::initialize()
{
    if (!d->controllerManager)
        d->controllerManager = new KivoAccountControllerManager(this);
}

KivoAccountControllerManager *KivoAccountService::controllerManager() const
{
    return d->controllerManager;
}

bool KivoAccountService::isLogined() const
{
    return d->controllerManager && d->controllerManager->isLogin();
}

QSharedPointer<AccountService::KivoAccountModel> KivoAccountService::currentAccount() const
{
    return d->currentAccount;
}

void KivoAccountService::logout()
{
    if (d->currentAccount)
        KIVO_LOG(kModule, "[%s][%s] account:%s", d->currentAccount->toString().toUtf8().constData());
    else
        KIVO_LOG(kModule, "[%s][%s] account is null");
    if (d->controllerManager)
        d->controllerManager->onAccountWillLogout();

    const QByteArray account = d->accountText.toUtf8();
    kivo_appdc_user_logout(account.constData());
    d->accountText.clear();
    d->currentAccount.reset();

    // Nothing of the signed-out account may carry over to the next one: its refresh and
    // password queries stop, and its company's server configuration is forgotten. Pending
    // completions stay; their callers are held weakly and completions check for an account.
    d->stopTimers();
    if (KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService()) {
        if (KivoPreference *preference = misc->preference())
            preference->clearServerConfig();
    }

    clearSeqs();
    if (d->controllerManager)
        d->controllerManager->onAccountLogout();
    emit logoutResponse();
}

void KivoAccountService::clearSeqs()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    d->verificationSeq = KivoAccountServicePrivate::kNoSeq;
    d->signInSeq = KivoAccountServicePrivate::kNoSeq;
    d->codeSource = QVariant();
}

void KivoAccountService::requestSelfUpdate()
{
    d->restartRefreshTimer(KivoAccountServicePrivate::kFirstAttemptMs);
}
