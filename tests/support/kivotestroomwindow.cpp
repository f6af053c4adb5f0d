/*
 * Enters the test room, then takes the window controller with id "0" from the controller manager
 * and has it make its view. Loading goes through the private controller, phases 1 to 3 in a row
 * for one reason.
 */
#include "tests/support/kivotestroomwindow.h"

#include "room/kivoroomcontrollermanager.h"
#include "room/kivoroomcontrollerprivate.h"
#include "roomwindow/kivoroomwindowcontroller.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "tests/support/kivotestroom.h"

KivoRoomWindowController *KivoTestRoomWindow::enter(int role, bool loads)
{
    if (!KivoTestRoom::enter(QStringLiteral("me"), QStringLiteral("Me"), role))
        return nullptr;
    KivoRoomControllerManager *controllers = KivoCoreService::instance()->roomService()->roomControllerManager();
    auto *window = controllers->controller<KivoRoomWindowController>(QStringLiteral("0"), true);
    window->mainView(true);
    if (loads) {
        // Entering is loaded before prepared, both with error code 0.
        load(window, 1, 0);
        load(window, 3, 0);
    }
    return window;
}

void KivoTestRoomWindow::load(KivoRoomController *controller, int reason, int errorCode)
{
    for (int phase = 1; phase <= 3; ++phase)
        controller->privateController()->load(reason, errorCode, phase);
}
