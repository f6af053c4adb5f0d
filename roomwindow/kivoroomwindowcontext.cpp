/*
 * Answers questions about the running meeting without keeping state: a call starts at the core
 * service or a global accessor and walks to the object asked for, so the result is right for that
 * moment and is best not stored. The longer lookups build on the shorter ones and stop at the
 * first null link. The core service instance itself is used without a test, so it has to exist
 * before the first call.
 */
#include "roomwindow/kivoroomwindowcontext.h"

#include "platform/kivoroomengine/kivodevicemanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivoutils/kivotitlebar.h"
#include "platform/kivoutils/kivowindow.h"
#include "settings/room/kivoroomaccess.h"
#include "room/kivoroomcontrollermanager.h"
#include "roomwindow/kivorecordcontroller.h"
#include "services/kivoanalytics.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "settings/kivosettingscontroller.h"
#include "settings/kivosettingsmodel.h"

namespace KivoRoomWindowContext {

const char *flagText(bool on)
{
    return on ? "true" : "false";
}

KivoRoomService *roomService()
{
    return KivoCoreService::instance()->roomService();
}

KivoRoomManager *roomManager()
{
    return kivoRoomManager();
}

QSharedPointer<KivoRoomModelQt> currentRoom()
{
    return kivoCurrentRoom();
}

QSharedPointer<KivoUserModelQt> currentUser()
{
    return kivoCurrentUser();
}

KivoRoomControllerManager *controllerManager()
{
    return kivoRoomControllerManager();
}

KivoSettingsController *settingsController()
{
    KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService();
    return misc ? misc->settingsController() : nullptr;
}

KivoTitleBar *titleBarOf(QWidget *view)
{
    auto *window = qobject_cast<KivoWindow *>(view);
    return window ? window->titleBar() : nullptr;
}

KivoDeviceManager *deviceManager()
{
    KivoSettingsModel *settings = kivoSettingsModel();
    return settings ? settings->deviceManager() : nullptr;
}

// Gives 0 when the device manager can't be reached. That value equals neither kDevicePrivacyDenied
// (-3) nor kDeviceMissing (-6), so callers can compare without a null check.
int lastDeviceError(const QString &device)
{
    KivoDeviceManager *devices = deviceManager();
    return devices ? devices->queryLastDeviceErrorState(device) : 0;
}

KivoRecordController *recordController(bool create)
{
    KivoRoomControllerManager *controllers = controllerManager();
    return controllers ? controllers->controller<KivoRecordController>(create) : nullptr;
}

KivoAnalytics *analytics()
{
    return KivoCoreService::instance()->analytics();
}

// Missing settings count as a window recording: the desktop name needs both a settings model and
// record area 0.
QString recordTypeName()
{
    KivoSettingsModel *settings = kivoSettingsModel();
    return settings && settings->recordArea() == 0 ? QStringLiteral("screen_desktop")
                                                   : QStringLiteral("software_window");
}

// A missing user is read as role 0 and lands in the default branch together with
// kMemberRoleAttendee (2). Roles are compared as whole values, not as bits.
QString ownRoleName()
{
    const QSharedPointer<KivoUserModelQt> self = currentUser();
    switch (self ? self->role() : 0) {
    case kMemberRoleHost:
        return QStringLiteral("host");
    case kMemberRoleAdministrator:
        return QStringLiteral("admin");
    case kMemberRoleAssistant:
        return QStringLiteral("assistant");
    default:
        return QStringLiteral("attendee");
    }
}

QString currentRoomNumber()
{
    const QSharedPointer<KivoRoomModelQt> room = currentRoom();
    return room ? room->number() : QString();
}

} // namespace KivoRoomWindowContext
