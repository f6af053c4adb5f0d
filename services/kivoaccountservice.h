#pragma once
// The client's gateway to the backend for everything about the user's account: keeps the
// signed-in account record, refreshes it with back-off, signs out, owns the account controller
// manager that loads and unloads the account-bound screens, and turns the data-collection
// library's answers and notifications into completions and signals on the GUI thread.
//
// The core service locator creates the one instance (no parent) and calls initialize().
// GUI thread only, except appDCMessageNotify (emitted on the library thread).

#include "services/kivoaccountmodel.h"

#include <QObject>
#include <QSharedPointer>
#include <QString>

class KivoAccountControllerManager;
class KivoAccountServicePrivate;

class KivoAccountService : public QObject
{
    Q_OBJECT

public:
    explicit KivoAccountService(QObject *parent = nullptr);
    ~KivoAccountService() override;

    // Creates the account controller manager (child of the service) once.
    void initialize();
    KivoAccountControllerManager *controllerManager() const;
    // The manager's signed-in flag.
    bool isLogined() const;
    // The signed-in account record; null while nobody is signed in.
    QSharedPointer<AccountService::KivoAccountModel> currentAccount() const;

    // Signs out (synchronous); always ends with logoutResponse().
    void logout();
    // Forgets the verification and sign-in request numbers and the code source.
    void clearSeqs();
    // (Re)starts the self-information refresh; its first attempt follows 10 ms later.
    void requestSelfUpdate();

signals:
    void selfUpdated();
    void autoLoginStateChanged(bool);
    void accountChanged(QString account);
    void loginResponse(bool success);
    void logoutResponse();
    void organizationStatucChange(int status, int type);
    void appDCMessageNotify(int messageId, QString content);

private:
    friend class KivoAccountServicePrivate;
    KivoAccountServicePrivate *d;
};
