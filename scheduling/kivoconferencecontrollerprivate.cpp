#include "scheduling/kivoconferencecontrollerprivate.h"

#include "app/kivouitexts.h"
#include "home/kivoaccountcontrollermanager.h"
#include "home/kivoconferencehomecontroller.h"
#include "home/kivoconferencehomewindow.h"
#include "platform/kivoutils/kivoindicatorwrapper.h"
#include "platform/oscompat/kivolog.h"
#include "scheduling/kivoconferencecontroller.h"
#include "scheduling/kivoconferenceroommodel.h"
#include "scheduling/kivoconferencewindow.h"
#include "scheduling/kivohierarchysearchtablemodel.h"
#include "services/kivoconferenceservice.h"
#include "services/kivocoreservice.h"

namespace {
constexpr char kModule[] = "Home_Conference";
} // namespace

KivoConferenceControllerPrivate::KivoConferenceControllerPrivate(KivoConferenceController *owner)
    : QObject(owner)
    , q(owner)
{
}

KivoConferenceHomeWindow *KivoConferenceControllerPrivate::homeWindow()
{
    KivoAccountControllerManager *manager = kivoAccountControllerManager();
    KivoConferenceHomeController *home = manager ? manager->controller<KivoConferenceHomeController>(true) : nullptr;
    return home ? home->homeWindow() : nullptr;
}

void KivoConferenceControllerPrivate::onFormClosed()
{
    if (!form || sender() != form)
        return;
    KIVO_LOG(kModule, "[%s][%s] [destroyed] conference window");
    if (KivoConferenceService *conference = KivoCoreService::instance()->conferenceService())
        conference->endConferenceContext(q, [](int error) { KIVO_LOG(kModule, "[%s][%s] callback err: %d", error); });
    if (KivoConferenceHomeWindow *home = homeWindow())
        home->enableWindowMask(false);
    if (formAttendeeModel) {
        formAttendeeModel->clear();
        formAttendeeModel->deleteLater();
        formAttendeeModel = nullptr;
    }
    if (formRoomModel) {
        formRoomModel->deleteLater();
        formRoomModel = nullptr;
    }
    form->deleteLater();
    form = nullptr;
}

void KivoConferenceControllerPrivate::askBeforeClosing(int type)
{
    if (!form)
        return;
    const QString text = type != 0 ? kText_cancel_edit_conference_alert_msg : kText_cancel_arrange_conference_alert_msg;
    const int answer = KivoIndicatorWrapper::showMessageBox(form, text, QString(), QString(), false);
    if (answer == 0 && form)
        form->close();
}
