#pragma once
// Registry of the account-bound controllers. The account service creates the one manager (as
// its child, through the home parts), reports every account event to it and reads the signed-in
// flag back, through its face IKivoAccountControllers (services/ikivoaccountcontrollers.h). The manager
// fans each event out to the registered controllers one phase at a time: phase 1 for every
// controller in registration order, then phase 2, then phase 3. It owns the controllers and
// deletes them when it is destroyed.
//
// Callers look a controller up each time they need it (controller<T>(true) creates and
// registers it when missing) and test the result for null; nobody keeps the pointer.

#include "home/kivoaccountcontroller.h"
#include "services/ikivoaccountcontrollers.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class KivoAccountControllerPrivate;

class KivoAccountControllerManager : public QObject, public IKivoAccountControllers
{
    Q_OBJECT

public:
    explicit KivoAccountControllerManager(QObject *parent);
    // Uninitialises every controller (phase by phase) and deletes it.
    ~KivoAccountControllerManager() override;

    // Registers a controller and becomes its parent; false for null or one already registered.
    // A controller registered while signed in is marked ready: its load phases run when its
    // view is built.
    bool addController(KivoAccountController *controller);
    // Runs the uninitialise phases of a registered controller and forgets it; it is not
    // deleted and stays a child of the manager.
    void removeController(KivoAccountController *controller);

    KivoAccountControllerManager *controllerManager() override;
    // The signed-in flag: set by a successful sign-in, cleared by a failed one, a kick-out and
    // a completed sign-out.
    bool isLogin() const override;
    // Tells the controllers about every update of preference (queued).
    void followPreference(KivoPreference *preference) override;

    // The first registered controller of type T; with create, a new one (no parent, then
    // registered) when none is.
    template <typename T>
    T *controller(bool create)
    {
        for (KivoAccountController *each : m_controllers) {
            if (T *found = qobject_cast<T *>(each))
                return found;
        }
        if (!create)
            return nullptr;
        T *made = new T(nullptr);
        addController(made);
        return made;
    }

public slots:
    void onAccountLoginSucceed() override;
    void onAccountLoginFailed(int errorCode) override;
    void onAccountWillLogout() override;
    void onAccountLogout() override;
    void onAccountKickout(int reason);
    void onPreferenceUpdated(bool success);

private:
    using PhaseStep = std::function<void(KivoAccountControllerPrivate *, int phase)>;
    // Phases 1, 2 and 3 across the controllers registered when the event came.
    void fanOut(const PhaseStep &step);
    QList<QPointer<KivoAccountController>> snapshot() const;
    bool isRegistered(const QPointer<KivoAccountController> &controller) const;

    QList<KivoAccountController *> m_controllers;
    bool m_login = false;
};

// The core service's account controller manager; null while there is no account service.
KivoAccountControllerManager *kivoAccountControllerManager();
