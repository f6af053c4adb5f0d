/*
 * Passes a search text to the account service and puts the answer into the model it owns, whose
 * reset tells the picker to resize. Requests are told apart by number, so answers may arrive in
 * any order.
 */
#include "signin/kivocountrycodesearchproxy.h"

#include "app/kivouitexts.h"
#include "services/kivoaccountservice.h"
#include "services/kivocoreservice.h"
#include "signin/kivocountrycodemodel.h"

#include <QAction>
#include <QPointer>

KivoCountryCodeSearchProxy::KivoCountryCodeSearchProxy(QObject *parent)
    : QObject(parent)
    , m_model(new KivoCountryCodeModel(this))
{
}

KivoCountryCodeSearchProxy::~KivoCountryCodeSearchProxy() = default;

KivoCountryCodeModel *KivoCountryCodeSearchProxy::model() const
{
    return m_model;
}

QAction *KivoCountryCodeSearchProxy::countryCodeAction() const
{
    KivoAccountService *account = KivoCoreService::instance()->accountService();
    return account ? account->countryCodeAction().data() : nullptr;
}

void KivoCountryCodeSearchProxy::search(const QString &text)
{
    KivoAccountService *account = KivoCoreService::instance()->accountService();
    if (!account)
        return;
    QPointer<KivoCountryCodeSearchProxy> self(this);
    // Typing quickly leaves several requests open: if 7 and then 8 were started, the reply to 7 is
    // dropped even when it comes last. The guarded pointer covers a reply that arrives after the
    // proxy is gone.
    const uint request = account->searchCountry(text, QPointer<QObject>(this), [self](uint number, QStringList lines) {
        if (!self || number != self->m_latestRequest)
            return;
        if (lines.isEmpty())
            lines << kText_conference_search_noresult;
        self->m_model->setStringList(lines);
    });
    // A zero leaves the previous number in force, so an earlier reply still counts. The number is
    // stored after the call returns, so a reply has to come later than that to be accepted.
    if (request != 0)
        m_latestRequest = request;
}
