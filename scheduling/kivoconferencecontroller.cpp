#include "scheduling/kivoconferencecontroller.h"

#include "home/kivoconferencehomewindow.h"
#include "platform/oscompat/kivolog.h"
#include "scheduling/kivoconferencecontrollerprivate.h"
#include "scheduling/kivoconferencedetailwindow.h"
#include "scheduling/kivoconferenceroommodel.h"
#include "scheduling/kivoconferenceselectmemberwindow.h"
#include "scheduling/kivoconferencewindow.h"
#include "scheduling/kivohierarchysearchtablemodel.h"
#include "services/kivoconferenceservice.h"
#include "services/kivocoreservice.h"
#include "settings/kivosettingscontroller.h"
#include "settings/kivosettingsmodel.h"
#include "signin/kivolistvieweditor.h"

using ConferenceService::KivoConferenceAttendee;
using ConferenceService::KivoConferenceModel;

namespace {
constexpr char kModule[] = "Home_Conference";

KivoConferenceService *conferenceService()
{
    KivoCoreService *core = KivoCoreService::instance();
    return core ? core->conferenceService() : nullptr;
}

bool optionsExpanded()
{
    KivoSettingsModel *settings = kivoSettingsModel();
    return !settings || settings->isCreateOptionExpanded();
}
} // namespace

KivoConferenceController::KivoConferenceController(QObject *parent)
    : KivoAccountController(QStringLiteral("conference"), parent)
    , d(new KivoConferenceControllerPrivate(this))
{
}

KivoConferenceController::~KivoConferenceController()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    delete d;
}

QPoint KivoConferenceController::centredOver(const QWidget *reference, const QSize &size, int lift)
{
    if (!reference)
        return QPoint();
    const QPoint topLeft = reference->mapToGlobal(QPoint(0, 0));
    return QPoint(topLeft.x() + (reference->width() - size.width()) / 2,
                  topLeft.y() + (reference->height() - lift - size.height()) / 2);
}

void KivoConferenceController::showConferenceWindow(const KivoConferenceModel &info, int type,
                                                    const KivoConferenceFormOptions &options)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    auto *form = new KivoConferenceWindow(type, options, info, nullptr, 2);
    d->form = form;

    if (KivoConferenceService *conference = conferenceService()) {
        conference->beginConferenceContext(this, [this, info, type](int error) {
            KIVO_LOG(kModule, "[%s][%s] callback err: %d", error);
            if (error != 0)
                return;
            KivoConferenceService *service = conferenceService();
            if (!service)
                return;
            QVector<KivoConferenceAttendee> adds;
            if (type == 0)
                adds.append(info.host);
            adds += info.attendees;
            for (const KivoConferenceAttendee &attendee : qAsConst(adds)) {
                const QByteArray email = attendee.email.toUtf8();
                service->addAttendeeToConference(uint(attendee.id), attendee.email, this,
                                                 [email](int err, QVector<KivoConferenceAttendee>) {
                                                     KIVO_LOG(kModule,
                                                              "[%s][%s] [attendeesBUG]addAttendeeToConference %s callback err: %d",
                                                              email.constData(), err);
                                                 });
            }
        });
    }

    QObject::disconnect(form, nullptr, this, nullptr);
    connect(form, &KivoConferenceWindow::conferenceOperation, this, &KivoConferenceController::onConferenceOperation);
    connect(form, &KivoConferenceWindow::conferenceEidtCancel, this, &KivoConferenceController::onConferenceEidtCancel);
    connect(form, &KivoConferenceWindow::openMemberSelectWindow, this,
            &KivoConferenceController::onOpenMemberSelectWindow);
    connect(form, &KivoConferenceWindow::openRoomSelectWindow, this,
            &KivoConferenceController::onOpenConferenceRoomSelectWindow);
    const QPointer<KivoConferenceWindow> weakForm(form);
    connect(form, &KivoWindow::showRequest, this, [this, weakForm] {
        if (!weakForm || weakForm->conferenceId().isEmpty())
            return;
        if (KivoConferenceService *conference = conferenceService())
            conference->queryPassword(weakForm->conferenceId(), weakForm->instanceId(), this,
                                      [weakForm](int, QString password) {
                                          if (weakForm)
                                              weakForm->setPassword(password);
                                      });
    });
    connect(form, &KivoWindow::closed, d, &KivoConferenceControllerPrivate::onFormClosed);
    connect(form, &KivoConferenceWindow::advanceOptionCheckChanged, this, [](bool checked) {
        if (KivoSettingsModel *settings = kivoSettingsModel())
            settings->enableCreateOptionExpand(checked);
    });

    if (!d->formAttendeeModel) {
        d->formAttendeeModel = new KivoHierarchySearchTableModel(form);
        form->attendeeEditor()->setModel(d->formAttendeeModel);
    }
    if (!d->formRoomModel && form->roomEditor()) {
        d->formRoomModel = new KivoConferenceRoomModel(form);
        form->roomEditor()->setModel(d->formRoomModel);
    }

    KivoConferenceHomeWindow *home = KivoConferenceControllerPrivate::homeWindow();
    if (home)
        home->enableWindowMask(true);
    const bool expanded = optionsExpanded();
    if (home)
        form->move(centredOver(home, form->size(), expanded ? 106 : 0));
    form->show();
    form->raise();
    form->setAdvanceOptionExpanded(expanded);
}

void KivoConferenceController::onConferenceEidtCancel(int type)
{
    KivoConferenceWindow *form = d->form;
    if (!form)
        return;
    if (form->isModified(type != 0)) {
        d->askBeforeClosing(type);
        return;
    }
    if (type == 0) {
        form->close();
        return;
    }
    KivoConferenceService *conference = conferenceService();
    if (!conference) {
        form->close();
        return;
    }
    conference->queryAttendees(this, [this, type](int, QVector<KivoConferenceAttendee> attendees) {
        if (!d->form) {
            KIVO_LOG_WARN(kModule, "[WARN][%s][%s] window is destoryed");
            return;
        }
        if (d->form->attendeesDiffer(attendees))
            d->askBeforeClosing(type);
        else
            d->form->close();
    });
}

void KivoConferenceController::showConferenceDetailWindow(QWidget *parent)
{
    if (d->detail && d->detail->isVisible()) {
        KivoConferenceDetailWindow *old = d->detail;
        old->close();
        QObject::disconnect(old, nullptr, this, nullptr);
        QObject::disconnect(old, nullptr, d, nullptr);
        d->detail = nullptr;
        delete old;
    }
    auto *detail = new KivoConferenceDetailWindow(parent, 0x25);
    detail->setDeleteOnClose(true);
    d->detail = detail;
    detail->switchPageIndex(0);
    connect(detail, &KivoConferenceDetailWindow::enterConference, this,
            &KivoConferenceController::onEnterConferenceDetailRequest);
    connect(detail, &KivoConferenceDetailWindow::tryEditConference, this,
            &KivoConferenceController::onTryEditConferenceDetailRequest);
    connect(detail, &KivoConferenceDetailWindow::tryDelConference, this,
            &KivoConferenceController::onTryDelConferenceDetailRequest);
    connect(detail, &KivoConferenceDetailWindow::queryPassword, this,
            &KivoConferenceController::onQueryDetailPasswordRequest);
    connect(detail, &KivoConferenceDetailWindow::refreshRequest, this,
            &KivoConferenceController::conferenceDetailRefreshRequest);
    connect(detail, &KivoWindow::closed, this, [] {
        if (KivoConferenceHomeWindow *home = KivoConferenceControllerPrivate::homeWindow())
            home->enableHomePageMask(false, true);
    });
    connect(detail, &QObject::destroyed, d, [this](QObject *gone) {
        if (d->detail == gone || d->detail.isNull())
            d->detail = nullptr;
    });
    detail->animationShow();
    detail->raise();
}

void KivoConferenceController::setConferenceDetailId(const QString &conferenceId, const QString &instanceId)
{
    if (d->detail)
        d->detail->setConferenceId(conferenceId, instanceId);
}

void KivoConferenceController::displayConferenceDetail(const KivoConferenceModel &info)
{
    if (!d->detail || !d->detail->isVisible() || d->detail->isHiding())
        return;
    d->detail->initByInfo(info);
    d->detail->switchPageIndex(2);
}

void KivoConferenceController::showConferenceDetailError(const QString &)
{
    if (d->detail && d->detail->isVisible())
        d->detail->switchPageIndex(1);
}

void KivoConferenceController::hideConferenceDetailWindow()
{
    if (d->detail && d->detail->isVisible())
        d->detail->animationHide();
}

void KivoConferenceController::closeAllWindows()
{
    if (d->picker)
        d->picker->close();
    if (d->form)
        d->form->close();
    if (d->roomPicker)
        d->roomPicker->close();
    if (d->detail)
        d->detail->close();
}

KivoConferenceDetailWindow *KivoConferenceController::conferenceDetailWindow() const
{
    return d->detail;
}

KivoConferenceWindow *KivoConferenceController::conferenceWindow() const
{
    return d->form;
}

KivoConferenceSelectMemberWindow *KivoConferenceController::memberSelectWindow() const
{
    return d->picker;
}

void KivoConferenceController::onConferenceOperation(int type)
{
    KIVO_LOG(kModule, "[%s][%s] type: %d", type);
}

void KivoConferenceController::onOpenMemberSelectWindow()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
}

void KivoConferenceController::onSelectAttendeesFinish(bool bConfirm)
{
    KIVO_LOG(kModule, "[%s][%s] confirm: %d", int(bConfirm));
}

void KivoConferenceController::onSearchKeyWord(QString, bool) {}

void KivoConferenceController::onOpenConferenceRoomSelectWindow()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
}

void KivoConferenceController::onEnterConferenceDetailRequest(KivoConferenceModel info)
{
    if (d->detail && d->detail->isVisible())
        d->detail->animationHide();
    emit enterConferenceRequest(info.tokenId, info.instanceId, QStringLiteral("page_detail"), info.host.id);
}

void KivoConferenceController::onTryEditConferenceDetailRequest(KivoConferenceModel info)
{
    if (d->detail && d->detail->isVisible())
        d->detail->animationHide();
    showConferenceWindow(info, 1, KivoConferenceFormOptions());
}

void KivoConferenceController::onTryDelConferenceDetailRequest(bool isRecurrent, QString conferenceId, QString instanceId)
{
    KIVO_LOG(kModule, "[%s][%s] recurrent: %d, id: %s, instance: %s", int(isRecurrent),
             conferenceId.toUtf8().constData(), instanceId.toUtf8().constData());
}

void KivoConferenceController::onQueryDetailPasswordRequest(QString conferenceId, QString instanceId)
{
    KivoConferenceService *conference = conferenceService();
    if (!conference)
        return;
    conference->queryPassword(conferenceId, instanceId, this, [this](int error, QString password) {
        if (!d->detail)
            return;
        // A failed or empty answer leaves the button usable and says so.
        d->detail->setPassword(error == 0 ? password : QString(), true);
    });
}
