/*
 * Holds a controller's view and two flags per reason: ready, meaning a sign-in has been seen, and
 * loaded, meaning the load hooks finished without error. A sign-in reported while there is no view
 * only sets ready, and ensureMainView replays the three load phases once the view is built.
 * Unloading clears ready at once and loaded after its last hook. The phases of uninitialize are
 * meant to run as 1, 2, 3, with the view released in phase 2.
 */
#include "home/kivoaccountcontrollerprivate.h"

#include "home/kivoaccountcontroller.h"
#include "platform/kivoutils/kivowindow.h"
#include "platform/oscompat/kivolog.h"
#include "services/kivoaccountservice.h"
#include "services/kivocoreservice.h"

namespace {
const char *const kModule = "AccountBaseCtrl";

constexpr int kReasonSignedIn = 1;

bool accountSignedIn()
{
    KivoAccountService *account = KivoCoreService::instance()->accountService();
    return account && account->isLogined();
}
} // namespace

KivoAccountControllerPrivate::KivoAccountControllerPrivate(KivoAccountController *controller, const QString &skinName)
    : skin(skinName)
    , owner(controller)
{
    loaded[kReasonSignedIn] = false;
    readyStates[kReasonSignedIn] = false;
}

bool KivoAccountControllerPrivate::hasView() const
{
    return !mainView.isNull();
}

void KivoAccountControllerPrivate::ready(int reason, int errorCode, int phase)
{
    if (errorCode == 0)
        readyStates[reason] = true;
    if (hasView())
        load(reason, errorCode, phase);
}

KivoAccountControllerPrivate::PhaseHook KivoAccountControllerPrivate::phaseHook(bool unloading, int phase)
{
    // These point to virtual members, so the call reaches a subclass's override. Phase 2 of a load
    // gives index 1, loadView; callers check the range 1 to 3 first.
    static const PhaseHook loads[] = {&KivoAccountController::viewWillLoad, &KivoAccountController::loadView,
                                      &KivoAccountController::viewDidLoad};
    static const PhaseHook unloads[] = {&KivoAccountController::viewWillUnload, &KivoAccountController::unloadView,
                                        &KivoAccountController::viewDidUnload};
    return unloading ? unloads[phase - 1] : loads[phase - 1];
}

void KivoAccountControllerPrivate::load(int reason, int errorCode, int phase)
{
    // The view is tested at each phase, so if the phase 1 hook destroys it, phases 2 and 3 are
    // skipped and loaded stays false.
    if (loaded.value(reason) || !hasView() || phase < 1 || phase > 3)
        return;
    (owner->*phaseHook(false, phase))(reason, errorCode);
    if (phase == 3 && errorCode == 0)
        loaded[reason] = true;
}

void KivoAccountControllerPrivate::unload(int reason, int errorCode, int phase)
{
    // Cleared even when nothing was loaded, so a view built after the sign-out does not replay the
    // old sign-in.
    readyStates[kReasonSignedIn] = false;
    // The reason is only passed on to the hooks: a sign-out arrives as 2, yet the load it undoes
    // is kept under 1.
    if (!loaded.value(kReasonSignedIn) || phase < 1 || phase > 3)
        return;
    (owner->*phaseHook(true, phase))(reason, errorCode);
    if (phase == 3)
        loaded[kReasonSignedIn] = false;
}

void KivoAccountControllerPrivate::uninitialize(int phase)
{
    switch (phase) {
    case 1:
        owner->viewWillUninit();
        break;
    case 2: {
        owner->onUninitView();
        KivoWindow *view = mainView.data();
        if (!view)
            break;
        const bool deleteOnClose = view->isDeleteOnClose();
        KIVO_LOG(kModule, "[%s][%s] try close main view of %s, deleteOnClose? %d", owner->metaObject()->className(),
                 int(deleteOnClose));
        // Without this the window's destroyed signal could reach onMainViewDestroyed for a view
        // the controller has already let go.
        QObject::disconnect(view, nullptr, owner, nullptr);
        view->hide();
        mainView = nullptr;
        mainViewObject = nullptr;
        // A view that deletes itself on close is released without a close (its closed()
        // listeners must not take a teardown for a user's close); it goes when control returns
        // to the event loop, which is also safe while it is inside one of its own handlers.
        if (deleteOnClose)
            view->deleteLater();
        else
            delete view;
        break;
    }
    case 3:
        owner->viewDidUninit();
        loaded[kReasonSignedIn] = false;
        readyStates[kReasonSignedIn] = false;
        break;
    default:
        break;
    }
}

QWidget *KivoAccountControllerPrivate::ensureMainView()
{
    if (hasView())
        return mainView.data();
    owner->loadConfig();
    owner->onInitView();
    owner->viewDidInit();

    // Both tests are needed: a failed sign-in does not clear the ready flag, so the account
    // service is asked as well.
    if (readyStates.value(kReasonSignedIn) && accountSignedIn()) {
        // The sign-in load this controller missed while it had no view.
        loaded.clear();
        for (int phase = 1; phase <= 3; ++phase)
            load(kReasonSignedIn, 0, phase);
    }
    return mainView.data();
}

void KivoAccountControllerPrivate::onMainViewDestroyed(QObject *sender)
{
    KIVO_LOG(kModule, "[%s][%s] [destroyed] main view of %s", owner->metaObject()->className());
    // The ready flag is left set, so a view reopened in the same session goes through the load
    // phases again.
    loaded[kReasonSignedIn] = false;
    if (mainView.isNull() || mainViewObject == sender) {
        QObject::disconnect(sender, nullptr, owner, nullptr);
        mainView = nullptr;
        mainViewObject = nullptr;
    }
}
