/*
 * Carries a room controller through its life by calling its phase hooks in order and remembering
 * which loads it has received. Loads arrive from outside one phase at a time; without a view only
 * the readiness of a reason is kept, and ensureMainView() later delivers the missed enter load,
 * followed by the prepared load if the check passes. Unloading clears both memories so that the
 * next entry loads again, while loadCount survives and turns later entries into reason 2.
 */
#include "room/kivoroomcontrollerprivate.h"

#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/oscompat/kivolog.h"
#include "room/kivoroomcontroller.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"

#include <QWidget>

namespace {
const char *const kModule = "RoomBaseCtrl";

constexpr int kReasonEntered = 1;
constexpr int kReasonEnteredAgain = 2;
constexpr int kReasonPrepared = 3;

// A room service exists and its engine is in a room.
bool inRoom()
{
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    KivoRoomEngine *engine = room ? room->roomEngine() : nullptr;
    KivoRoomManager *manager = engine ? engine->roomManager() : nullptr;
    return manager && manager->currentRoom();
}
} // namespace

KivoRoomControllerPrivate::KivoRoomControllerPrivate(KivoRoomController *owner, const QString &skinName)
    : skin(skinName)
    , controller(owner)
{
    resetStates();
}

bool KivoRoomControllerPrivate::hasView() const
{
    return !mainView.isNull();
}

// Readiness is recorded even without a view, which is what lets ensureMainView() catch up later. A
// non-zero error leaves the recorded value as it was but still reaches the load phases.
void KivoRoomControllerPrivate::ready(int reason, int errorCode, int phase)
{
    if (errorCode == 0)
        readyStates[reason] = true;
    if (hasView())
        load(reason, errorCode, phase);
}

void KivoRoomControllerPrivate::load(int reason, int errorCode, int phase)
{
    if (loaded.value(reason) || !hasView())
        return;
    // Only the reason handed to the controller changes; loaded stays keyed by the original one.
    // With loadCount 1, a call for reason 1 and error 0 reaches the hooks as 2 and is stored as
    // loaded[1].
    const int effective =
        reason == kReasonEntered && errorCode == 0 && loadCount >= 1 ? kReasonEnteredAgain : reason;
    switch (phase) {
    case 1:
        controller->viewWillLoad(effective, errorCode);
        break;
    case 2:
        controller->loadView(effective, errorCode);
        break;
    case 3:
        controller->viewDidLoad(effective, errorCode);
        if (errorCode == 0)
            loaded[reason] = true;
        break;
    default:
        break;
    }
}

void KivoRoomControllerPrivate::unload(int reason, int errorCode, int phase)
{
    // Done before the early return, so a controller that never got a view loses its readiness too
    // and gets no late load for a room that was left.
    readyStates[kReasonEntered] = false;
    readyStates[kReasonPrepared] = false;
    if (!loaded.value(kReasonEntered))
        return;
    switch (phase) {
    case 1:
        controller->viewWillUnload(reason, errorCode);
        break;
    case 2:
        controller->unloadView(reason, errorCode);
        break;
    case 3:
        controller->viewDidUnload(reason, errorCode);
        // Cleared only in the last phase, because the check above would otherwise stop the
        // remaining phases.
        loaded[kReasonEntered] = false;
        loaded[kReasonPrepared] = false;
        break;
    default:
        break;
    }
}

void KivoRoomControllerPrivate::uninitialize(int phase)
{
    switch (phase) {
    case 1:
        controller->viewWillUninit();
        break;
    case 2: {
        controller->onUninitView();
        QWidget *view = mainView.data();
        if (!view)
            break;
        const bool deleteOnClose = view->testAttribute(Qt::WA_DeleteOnClose);
        KIVO_LOG(kModule, "[%s][%s] try close main view of %s, deleteOnClose? %d",
                 controller->metaObject()->className(), int(deleteOnClose));
        QObject::disconnect(view, nullptr, controller, nullptr);
        QObject::disconnect(controller, nullptr, view, nullptr);
        view->hide();
        // Cleared before the view goes, so hasView() is already false for whatever runs during its
        // destruction.
        mainView = nullptr;
        // A delete-on-close view is closed, which deletes it.
        if (deleteOnClose)
            view->close();
        else
            delete view;
        break;
    }
    case 3:
        controller->viewDidUninit();
        resetStates();
        break;
    default:
        break;
    }
}

void KivoRoomControllerPrivate::notifyNetworkState(bool broken, int errorCode)
{
    if (!hasView())
        return;
    if (broken)
        controller->handleNetworkBroken(errorCode);
    else
        controller->handleReconnect(errorCode);
}

void KivoRoomControllerPrivate::setPreparedCheck(std::function<bool()> check)
{
    preparedCheck = std::move(check);
}

void KivoRoomControllerPrivate::increaseLoadCount()
{
    if (hasView())
        ++loadCount;
}

void KivoRoomControllerPrivate::resetStates()
{
    loaded[kReasonEntered] = false;
    loaded[kReasonPrepared] = false;
    readyStates[kReasonEntered] = false;
    readyStates[kReasonPrepared] = false;
}

void KivoRoomControllerPrivate::loadPrepared()
{
    // The conditions are tested again before every hook, since the hook before may have destroyed
    // the view or completed the load.
    if (!loaded.value(kReasonPrepared) && hasView())
        controller->viewWillLoad(kReasonPrepared, 0);
    if (!loaded.value(kReasonPrepared) && hasView())
        controller->loadView(kReasonPrepared, 0);
    if (!loaded.value(kReasonPrepared) && hasView()) {
        controller->viewDidLoad(kReasonPrepared, 0);
        loaded[kReasonPrepared] = true;
    }
}

QWidget *KivoRoomControllerPrivate::ensureMainView()
{
    if (hasView())
        return mainView.data();
    controller->loadConfig();
    controller->onInitView();
    controller->viewDidInit();

    if (readyStates.value(kReasonEntered) && inRoom()) {
        // The enter load this controller missed while it had no view.
        const int effective = loadCount == 0 ? kReasonEntered : kReasonEnteredAgain;
        if (!loaded.value(kReasonEntered) && hasView())
            controller->viewWillLoad(effective, 0);
        if (!loaded.value(kReasonEntered) && hasView())
            controller->loadView(effective, 0);
        if (!loaded.value(kReasonEntered) && hasView()) {
            controller->viewDidLoad(effective, 0);
            loaded[kReasonEntered] = true;
        }
        // Counts as a completed enter load like increaseLoadCount(), which did nothing while the
        // view was missing: a first late load arrives as reason 1, raises the count from 0 to 1,
        // and the next entry arrives as reason 2.
        if (hasView())
            ++loadCount;
        if (preparedCheck && preparedCheck())
            loadPrepared();
    }
    return mainView.data();
}
