/*
 * Registers controllers and turns each sign-in, sign-out and kick-out into three phases run across
 * them. The event slots update the signed-in flag where it changes and then call fanOut, which
 * hands each phase to a controller's private part, where ready or unload decides whether a hook
 * runs. The list holds raw pointers, so fanOut and the preference slot walk a snapshot of guarded
 * pointers and check registration before each step.
 */
#include "home/kivoaccountcontrollermanager.h"

#include "home/kivoaccountcontrollerprivate.h"
#include "platform/oscompat/kivolog.h"
#include "services/kivoaccountservice.h"
#include "services/kivocoreservice.h"
#include "services/kivopreference.h"


namespace {
constexpr const char *kModule = "AccountCtrlManager";

constexpr int kReasonSignedIn = 1;
constexpr int kReasonSignedOut = 2;

// Goes through quintptr so that the value has the width %llu expects on 32-bit builds too.
unsigned long long addressOf(const QObject *object)
{
    return static_cast<unsigned long long>(reinterpret_cast<quintptr>(object));
}
} // namespace

KivoAccountControllerManager::KivoAccountControllerManager(QObject *parent)
    : QObject(parent)
{
}

KivoAccountControllerManager::~KivoAccountControllerManager()
{
    // A copy is walked because m_controllers shrinks in the last loop. Each controller leaves the
    // list before its delete, so the destroyed handler finds nothing to remove, and phases 1 and 2
    // are over for all of them before the first is deleted.
    const QList<KivoAccountController *> controllers = m_controllers;
    for (KivoAccountController *each : controllers)
        each->d->uninitialize(1);
    for (KivoAccountController *each : controllers)
        each->d->uninitialize(2);
    for (KivoAccountController *each : controllers) {
        each->d->uninitialize(3);
        m_controllers.removeAll(each);
        delete each;
    }
}

bool KivoAccountControllerManager::isLogin() const
{
    return m_login;
}

bool KivoAccountControllerManager::addController(KivoAccountController *controller)
{
    if (!controller || m_controllers.contains(controller))
        return false;
    KIVO_LOG(kModule, "[%s][%s] %llu", addressOf(controller));
    if (m_login) {
        KIVO_LOG(kModule, "[%s][%s] already login, can load");
        controller->d->readyStates[kReasonSignedIn] = true;
    }
    m_controllers.append(controller);
    controller->setParent(this);
    connect(controller, &QObject::destroyed, this, [this](QObject *gone) {
        // Only the pointer is dropped: the controller is half destroyed by now.
        for (int i = m_controllers.size() - 1; i >= 0; --i) {
            if (static_cast<QObject *>(m_controllers.at(i)) == gone)
                m_controllers.removeAt(i);
        }
    });
    return true;
}

void KivoAccountControllerManager::removeController(KivoAccountController *controller)
{
    if (!controller || m_controllers.isEmpty())
        return;
    KIVO_LOG(kModule, "[%s][%s] %llu", addressOf(controller));
    if (!m_controllers.contains(controller))
        return;
    for (int phase = 1; phase <= 3; ++phase)
        controller->d->uninitialize(phase);
    m_controllers.removeOne(controller);
}

QList<QPointer<KivoAccountController>> KivoAccountControllerManager::snapshot() const
{
    return QList<QPointer<KivoAccountController>>(m_controllers.cbegin(), m_controllers.cend());
}

bool KivoAccountControllerManager::isRegistered(const QPointer<KivoAccountController> &controller) const
{
    // A guarded pointer turns null when its controller is destroyed, while a removed controller is
    // still alive but no longer in the list; both cases must fail here.
    return controller && m_controllers.contains(controller.data());
}

void KivoAccountControllerManager::fanOut(const PhaseStep &step)
{
    // A hook may register, remove or destroy controllers: each phase runs over the controllers
    // registered when the event came that are still registered.
    const QList<QPointer<KivoAccountController>> targets = snapshot();
    for (int phase = 1; phase <= 3; ++phase) {
        for (const QPointer<KivoAccountController> &each : targets) {
            if (isRegistered(each))
                step(each->d, phase);
        }
    }
}

void KivoAccountControllerManager::onAccountLoginSucceed()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    // Set before the fan-out: a controller that a hook registers is not in the snapshot, and
    // addController marks it ready only if the flag is already true.
    m_login = true;
    fanOut([](KivoAccountControllerPrivate *d, int phase) { d->ready(kReasonSignedIn, 0, phase); });
}

void KivoAccountControllerManager::onAccountLoginFailed(int errorCode)
{
    KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] error code: %d, account enter failed", errorCode);
    m_login = false;
    // Controllers with a view that is not yet loaded run their load hooks with the error but are
    // not marked loaded, so a later successful sign-in runs the hooks again.
    fanOut([errorCode](KivoAccountControllerPrivate *d, int phase) { d->ready(kReasonSignedIn, errorCode, phase); });
}

void KivoAccountControllerManager::onAccountWillLogout()
{
    KIVO_LOG(kModule, "[%s][%s] unload for account will leave");
    fanOut([](KivoAccountControllerPrivate *d, int phase) { d->unload(kReasonSignedOut, 0, phase); });
}

void KivoAccountControllerManager::onAccountLogout()
{
    KIVO_LOG(kModule, "[%s][%s] unload for account leave");
    m_login = false;
    // If onAccountWillLogout has already run the three phases, loaded is false by now, so this
    // second pass only clears the ready flag and calls no hook.
    fanOut([](KivoAccountControllerPrivate *d, int phase) { d->unload(kReasonSignedOut, 0, phase); });
}

void KivoAccountControllerManager::onAccountKickout(int reason)
{
    KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] reason: %d, account kickoutd", reason);
    m_login = false;
    fanOut([reason](KivoAccountControllerPrivate *d, int phase) { d->unload(kReasonSignedIn, reason, phase); });
}

KivoAccountControllerManager *KivoAccountControllerManager::controllerManager()
{
    return this;
}

void KivoAccountControllerManager::followPreference(KivoPreference *preference)
{
    connect(preference, &KivoPreference::updated, this, &KivoAccountControllerManager::onPreferenceUpdated,
            Qt::QueuedConnection);
}

void KivoAccountControllerManager::onPreferenceUpdated(bool success)
{
    // A failed update is passed on as well, so a handler cannot take the call as proof of new
    // values.
    Q_UNUSED(success);
    for (const QPointer<KivoAccountController> &each : snapshot()) {
        if (isRegistered(each))
            each->handlePreferenceUpdated();
    }
}

KivoAccountControllerManager *kivoAccountControllerManager()
{
    KivoAccountService *account = KivoCoreService::instance()->accountService();
    return account ? account->controllerManager() : nullptr;
}
