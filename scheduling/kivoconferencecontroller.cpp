/*
 * Drives the windows for scheduling: the conference form, the detail window, the attendee picker
 * and the room picker. The windows report through signals, and the services answer through
 * callbacks, so a window may be gone when an answer arrives and has to be tested again. Opening
 * the form begins a conference context on the service; attendee changes go to that context, and
 * saving reads the list back from there. The form and the room picker share one room model, so a
 * room query for either one replaces the rows of both.
 */
#include "scheduling/kivoconferencecontroller.h"

#include "app/kivouitexts.h"
#include "home/kivoconferencehomewindow.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivotimescale.h"
#include "scheduling/kivoconferencecontrollerprivate.h"
#include "scheduling/kivoconferencedetailtipwindow.h"
#include "scheduling/kivoconferencedetailwindow.h"
#include "scheduling/kivoconferenceroomdetailtable.h"
#include "scheduling/kivoconferenceroomdetailtablemodel.h"
#include "scheduling/kivoconferenceroommodel.h"
#include "scheduling/kivoconferenceroomwindow.h"
#include "scheduling/kivoconferenceselectmemberwindow.h"
#include "scheduling/kivoconferencewindow.h"
#include "scheduling/kivodefaultpage.h"
#include "scheduling/kivohierarchypage.h"
#include "scheduling/kivohierarchysearchtable.h"
#include "scheduling/kivohierarchysearchtablemodel.h"
#include "scheduling/kivohierarchytree.h"
#include "scheduling/kivohierarchytreemodel.h"
#include "scheduling/kivosearchmemberpage.h"
#include "platform/kivoutils/kivoindicatorwrapper.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "services/kivoaccountmodel.h"
#include "services/kivoanalytics.h"
#include "services/kivoaccountservice.h"
#include "services/kivoorganizationnode.h"
#include "services/kivoconferenceservice.h"
#include "services/kivocoreservice.h"
#include "settings/kivosettingsmodel.h"
#include "signin/kivolistvieweditor.h"

#include <algorithm>
#include <QAbstractButton>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTimer>
#include <QLineEdit>
#include <QTableView>

using ConferenceService::KivoConferenceAttendee;
using ConferenceService::KivoConferenceModel;
using AccountService::KivoOrganizationNode;

namespace {
constexpr char kModule[] = "Home_Conference";

// Looked up at each use and not stored; callers have to handle null, which they get while the core
// or its service is missing.
KivoConferenceService *conferenceService()
{
    KivoCoreService *core = KivoCoreService::instance();
    return core ? core->conferenceService() : nullptr;
}

// Without settings the options count as expanded.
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

// d is itself the receiver of several window signals, so deleting it also ends those connections.
KivoConferenceController::~KivoConferenceController()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    delete d;
}

// Returns a global position, fit for a top-level window. The lift raises the result by half its
// value: for a reference at (100, 100) of 800 x 600, a size of 400 x 300 and a lift of 106, x is
// 100 + 200 = 300 and y is 100 + 97 = 197, where a lift of 0 gives 250. A null reference gives (0,
// 0).
QPoint KivoConferenceController::centredOver(const QWidget *reference, const QSize &size, int lift)
{
    if (!reference)
        return QPoint();
    const QPoint topLeft = reference->mapToGlobal(QPoint(0, 0));
    return QPoint(topLeft.x() + (reference->width() - size.width()) / 2,
                  topLeft.y() + (reference->height() - lift - size.height()) / 2);
}

// Opens the form for a new conference (type 0) or for an edit (other types). The context is
// requested first, then the signals and editors are connected, and the form is shown last, so that
// its handlers are in place by then.
void KivoConferenceController::showConferenceWindow(const KivoConferenceModel &info, int type,
                                                    const KivoConferenceFormOptions &options)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    auto *form = new KivoConferenceWindow(type, options, info, nullptr, 2);
    d->form = form;

    // Failure is assumed until the service accepts the request; the callback then sets the final
    // value from its error code. onConferenceOperation refuses to save while this is true, which
    // also covers a missing service.
    d->contextFailed = true;
    if (KivoConferenceService *conference = conferenceService()) {
        d->contextFailed = !conference->beginConferenceContext(this, [this, info, type](int error) {
            KIVO_LOG(kModule, "[%s][%s] callback err: %d", error);
            d->contextFailed = error != 0;
            if (error != 0)
                return;
            KivoConferenceService *service = conferenceService();
            if (!service)
                return;
            // The new context is filled with one request per person. The host is put in front for
            // a new conference; an edit sends just the attendees of the record.
            QVector<KivoConferenceAttendee> adds;
            if (type == 0)
                adds.append(info.host);
            adds += info.attendees;
            for (const KivoConferenceAttendee &attendee : qAsConst(adds)) {
                // The bytes are captured by the callback because the log needs a character pointer
                // that is still valid when the answer arrives.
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
    // The password answer may come after the form has been destroyed, and the weak pointer shows
    // that. A form without a conference id does not ask for a password.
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

    d->connectAttendeeEditor();
    d->connectRoomEditor();

    KivoConferenceHomeWindow *home = KivoConferenceControllerPrivate::homeWindow();
    if (home)
        home->enableWindowMask(true);
    // Read once and used twice: for the position and for the form's state. The form is moved
    // before its options are expanded, and a form that will be expanded is placed 53 pixels higher
    // (half of 106).
    const bool expanded = optionsExpanded();
    if (home)
        form->move(centredOver(home, form->size(), expanded ? 106 : 0));
    form->show();
    form->raise();
    form->setAdvanceOptionExpanded(expanded);
}

// Decides in two steps whether to ask before closing. Changes in the form itself always lead to
// the question. An unchanged new form closes at once, while an unchanged edit is first compared
// with the attendee list held by the service.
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
    // The form may have been closed while the query ran, so it is tested again before the lists
    // are compared.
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
    // The old window goes completely before the new one is made. close() runs while its closed
    // handler is still connected; then the connections are cut, and only after that is it deleted,
    // because the destroyed handler clears d->detail without comparing.
    if (d->detail && d->detail->isVisible()) {
        KivoConferenceDetailWindow *old = d->detail;
        old->close();
        QObject::disconnect(old, nullptr, this, nullptr);
        QObject::disconnect(old, nullptr, d, nullptr);
        d->detail = nullptr;
        delete old;
    }
    auto *detail = new KivoConferenceDetailWindow(parent, 0x25);
    // Closing the window deletes it, and the destroyed handler below then empties d->detail.
    detail->setDeleteOnClose(true);
    d->detail = detail;
    // Page 0 stands until the data arrives: displayConferenceDetail switches to page 2 and
    // showConferenceDetailError to page 1.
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
    // Only one detail window exists at a time (a new one deletes the old first), so the one
    // going is the one held. Not compared: a dying window is no longer a detail window.
    connect(detail, &QObject::destroyed, d, [this] { d->detail.clear(); });
    detail->animationShow();
    detail->raise();
}

// The ids are dropped when no detail window is held, so showConferenceDetailWindow has to come
// first.
void KivoConferenceController::setConferenceDetailId(const QString &conferenceId, const QString &instanceId)
{
    if (d->detail)
        d->detail->setConferenceId(conferenceId, instanceId);
}

// Data that arrives when the window is hidden, or is playing its hide animation, is dropped. The
// password is fetched afterwards, and just for an encrypted conference that the user can modify.
void KivoConferenceController::displayConferenceDetail(const KivoConferenceModel &info)
{
    if (!d->detail || !d->detail->isVisible() || d->detail->isHiding())
        return;
    d->detail->initByInfo(info);
    d->detail->switchPageIndex(2);
    // The checks and the password query use the record as the window holds it after initByInfo,
    // not the argument.
    const KivoConferenceModel shown = d->detail->conferenceInfo();
    KivoConferenceService *conference = conferenceService();
    if (!shown.canModify || !shown.encrypted || !conference)
        return;
    conference->queryPassword(shown.id, shown.instanceId, this, [this](int, QString password) {
        if (d->detail)
            d->detail->setPassword(password, false);
    });
}

// The text passed in is not used; page 1 stands for any error.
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

KivoConferenceRoomWindow *KivoConferenceController::roomSelectWindow() const
{
    return d->roomPicker;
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

// Saving takes two steps: the attendee list is fetched from the service's context, and
// d->sendConference then sends it with the rest. The progress display goes up before the first
// step and is taken down here when that step fails.
void KivoConferenceController::onConferenceOperation(int type)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    KivoConferenceWindow *form = d->form;
    if (!form)
        return;
    if (d->contextFailed) {
        // Without an editing context there is no attendee list to send.
        KivoIndicatorWrapper::showTopTip(KivoConferenceControllerPrivate::formTipTarget(form), 3, kText_edit_failed, 3000, 0);
        // The form stays open on this path, so its save button is made usable again for another
        // try.
        if (form->saveButton())
            form->saveButton()->setEnabled(true);
        return;
    }
    KivoIndicatorWrapper::showProgressHUD(form, type == 0 ? kText_arranging_conference : kText_saving);
    if (KivoConferenceService *conference = conferenceService())
        conference->queryAttendees(this, [this, type](int error, QVector<KivoConferenceAttendee> attendees) {
            KIVO_LOG(kModule, "[%s][%s] [attendeesBUG] attendees count: %d, type: %d", attendees.size(), type);
            // Both the form and its room model are needed to send the conference; if either went
            // away during the query, the save ends here.
            if (!d->form || !d->formRoomModel) {
                KIVO_LOG(kModule, "[%s][%s] window is destoryed, %p", static_cast<void *>(d->form.data()));
                return;
            }
            if (error != 0) {
                KivoIndicatorWrapper::hideHUD(d->form.data());
                // The tip is shown on the home window's target and not on the form, because the
                // form closes right after it.
                KivoIndicatorWrapper::showTopTip(KivoConferenceControllerPrivate::homeTipTarget(), 3,
                                                 type != 0 ? kText_edit_failed : kText_arrange_conference_failed, 3000, 0);
                d->form->close();
                return;
            }
            d->sendConference(type, attendees);
        });
}

// Turns a service error code into the text for the user. Several codes share one text, for example
// 20001 and 20007, and an unlisted code gets the general failure text, so the caller has something
// to show for any code.
QString KivoConferenceController::saveErrorText(int errorCode)
{
    switch (errorCode) {
    case 2:
        return kText_delete_conference_unauthorized_alert_title + QStringLiteral(", ")
               + kText_delete_conference_unauthorized_alert_msg;
    case 20001:
    case 20007:
        return kText_conference_delete_already;
    case 20002:
        return kText_edit_failed_canceled;
    case 20009:
        return kText_edit_failed_inprogress;
    case 20014:
    case 20024:
        return kText_edit_conference_while_some_one_in;
    case 40103:
        return kText_arrange_conference_failed_room_occupied;
    case 40108:
        return kText_arrange_conference_failed_room_not_existed;
    case 40109:
        return kText_conference_option_disable;
    case 40110:
        return kText_conference_authority_limit;
    case -102:
        return kText_network_failure;
    default:
        return kText_arrange_conference_failed;
    }
}

// Makes a new picker for each opening, with the pages and models as its children. The list of
// selected people starts with the host, and the answer of the service then adds the others and
// sets the ticks.
void KivoConferenceController::onOpenMemberSelectWindow()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    auto *picker = new KivoConferenceSelectMemberWindow(nullptr, 2);
    d->picker = picker;
    d->pickerObject = picker;
    initMemberSelectWindow();
    if (!d->selectedModel) {
        // Rows here can be deleted but not ticked; ticking belongs to the search table and the
        // tree.
        d->selectedModel = new KivoHierarchySearchTableModel(picker);
        d->selectedModel->setDeletable(true);
        d->selectedModel->setCheckable(false);
    }
    KivoHierarchySearchTable *selected = picker->selectedTable();
    selected->setModel(d->selectedModel);
    selected->verticalHeader()->setDefaultSectionSize(44);
    selected->horizontalHeader()->setMinimumSectionSize(0);
    selected->setColumnWidth(0, 240);
    selected->setColumnWidth(1, 40);

    KivoHierarchySearchItem hostRow;
    if (d->form) {
        const KivoConferenceAttendee host = d->form->host();
        // The host is entered as a locked row. updateSelectedAttendees skips the host's id, so the
        // answer of the service does not add it a second time.
        hostRow.locked = true;
        hostRow.isUser = true;
        hostRow.id = host.id;
        hostRow.cellphone = host.cellphone;
        hostRow.email = host.email;
        hostRow.name = host.name;
    }
    d->selectedModel->setItems({hostRow}, QString());

    connect(selected, &KivoHierarchySearchTable::deleteItem, d, &KivoConferenceControllerPrivate::onSelectedDelete);
    connect(picker, &KivoConferenceSelectMemberWindow::selectAttendeesFinish, this,
            &KivoConferenceController::onSelectAttendeesFinish);
    connect(picker, &KivoConferenceSelectMemberWindow::searchKeyWord, this, &KivoConferenceController::onSearchKeyWord);
    connect(picker, &QObject::destroyed, d, &KivoConferenceControllerPrivate::onPickerDestroyed);

    if (KivoConferenceService *conference = conferenceService()) {
        conference->querySelectedAttendees(this, [this](int, QVector<KivoConferenceAttendee> list) {
            updateHierarchyCheckStates(list);
            updateSelectedAttendees(list);
        });
        // Keeps the selection as it was when the picker opened. onSelectAttendeesFinish goes back
        // to it when the user cancels.
        conference->saveSelectedAttendees();
    }

    if (d->form)
        picker->move(centredOver(d->form, picker->size()));
    picker->show();
    picker->raise();
}

// Sets up the three pages, whose numbers are used all over this class: 0 for no result, 1 for the
// organisation tree and 2 for search results. Page 0 is shown until the tree has been loaded.
void KivoConferenceController::initMemberSelectWindow()
{
    KivoConferenceSelectMemberWindow *picker = d->picker;
    if (!picker)
        return;
    if (!d->noResultPage)
        d->noResultPage = new KivoDefaultPage(picker);
    if (!d->searchPage)
        d->searchPage = new KivoSearchMemberPage(picker);
    if (!d->treePage)
        d->treePage = new KivoHierarchyPage(picker);
    picker->addPage(0, d->noResultPage);
    picker->addPage(2, d->searchPage);
    picker->addPage(1, d->treePage);
    picker->showPage(0);

    // The table is set up and connected only together with a new model, so a repeated call does
    // not connect it twice and one tick is not handled twice.
    if (!d->searchModel) {
        d->searchModel = new KivoHierarchySearchTableModel(picker);
        d->searchPage->setModel(d->searchModel);
        KivoHierarchySearchTable *table = d->searchPage->table();
        table->horizontalHeader()->setMinimumSectionSize(0);
        table->verticalHeader()->setDefaultSectionSize(34);
        table->setColumnWidth(0, 252);
        table->setColumnWidth(1, 45);
        connect(table, &KivoHierarchySearchTable::checkStateChange, d, &KivoConferenceControllerPrivate::onSearchCheck);
    }
    // The organisation query also hangs on a new model: the tree is loaded once for each model and
    // not at every search.
    if (!d->treeModel) {
        d->treeModel = new KivoHierarchyTreeModel(picker);
        d->treePage->setModel(d->treeModel);
        connect(d->treePage->tree(), &KivoHierarchyTree::checkStateChange, d,
                &KivoConferenceControllerPrivate::onTreeCheck);
        KivoCoreService *core = KivoCoreService::instance();
        if (KivoAccountService *account = core ? core->accountService() : nullptr) {
            account->queryOrganizationHierarchy(this, [this](int error, KivoOrganizationNode *root) {
                if (!root)
                    return;
                // The callback has to dispose of root. It is deleted when the picker has gone,
                // when the query failed and when the organisation is empty; otherwise it is handed
                // to the tree model and must not be deleted here.
                if (!d->treeModel || !d->treePage || !d->picker) {
                    delete root;
                    return;
                }
                if (error == 0 && root->childCount() > 0) {
                    d->treeModel->initData(root, d->form ? d->form->hostId() : 0);
                    d->treePage->tree()->expand(d->treeModel->index(0, 0));
                    d->picker->showPage(1);
                } else {
                    delete root;
                    d->picker->showPage(0);
                }
            });
        }
    }
}

// Applies an answer of the service to the picker's list: selected people are added, the others
// removed, and entries that are not users are skipped, as is the host. If 7 is already listed, an
// answer with 7 and 9 selected and 12 not selected keeps 7 once, appends 9 and removes 12.
void KivoConferenceController::updateSelectedAttendees(const QVector<KivoConferenceAttendee> &list)
{
    if (!d->selectedModel)
        return;
    const int hostId = d->form ? d->form->hostId() : 0;
    for (const KivoConferenceAttendee &attendee : list) {
        if (!attendee.isUser || attendee.id == hostId)
            continue;
        if (attendee.selected) {
            // The answer lists everybody selected so far: a person already in the list stays
            // there once.
            const QVector<KivoHierarchySearchItem> shown = d->selectedModel->items();
            if (std::any_of(shown.cbegin(), shown.cend(),
                            [&attendee](const KivoHierarchySearchItem &item) { return item.id == attendee.id; }))
                continue;
            KivoHierarchySearchItem row;
            row.checked = true;
            row.id = attendee.id;
            row.cellphone = attendee.cellphone;
            row.email = attendee.email;
            row.name = attendee.name;
            d->selectedModel->addItem(row);
        } else {
            d->selectedModel->removeItemById(attendee.id);
        }
    }
    // The count is refreshed after the loop, when all changes are in the list.
    if (d->picker)
        d->picker->updateSelectedCount();
}

// Passes on the id and the name to find a row, while the tree is addressed by id and kind of
// entry.
void KivoConferenceController::updateSearchCheckStates(const QVector<KivoConferenceAttendee> &list)
{
    if (!d->searchModel)
        return;
    for (const KivoConferenceAttendee &attendee : list)
        d->searchModel->setCheckedByIdAndName(attendee.id, attendee.name, attendee.selected);
}

void KivoConferenceController::updateHierarchyCheckStates(const QVector<KivoConferenceAttendee> &list)
{
    if (!d->form)
        return;
    // A list that holds nobody but the host leaves the ticks of the tree as they are.
    if (list.size() == 1 && list.first().id == d->form->hostId())
        return;
    if (!d->treeModel)
        return;
    for (const KivoConferenceAttendee &attendee : list)
        d->treeModel->updateData(attendee.id, attendee.isUser, attendee.selected);
}

// Ends the picker's work. A cancel brings back the selection saved at opening; a confirmation
// rebuilds the form's chips from the service's list and not from the picker's table.
void KivoConferenceController::onSelectAttendeesFinish(bool bConfirm)
{
    KivoConferenceService *conference = conferenceService();
    if (!conference)
        return;
    if (!bConfirm) {
        conference->restoreSelectedAttendees(this, [](int error, QVector<KivoConferenceAttendee>) {
            KIVO_LOG(kModule, "[%s][%s] restoreSelectedAttendees callback return: %d", error);
        });
        return;
    }
    if (d->form) {
        KivoCoreService *core = KivoCoreService::instance();
        KivoAccountService *account = core ? core->accountService() : nullptr;
        const QSharedPointer<AccountService::KivoAccountModel> signedIn =
            account ? account->currentAccount() : QSharedPointer<AccountService::KivoAccountModel>();
        const KivoConferenceAttendee host = d->form->host();
        // The host is added to the context when that is somebody other than the signed-in user, or
        // when nobody is known to be signed in. The request goes out before the query below.
        if (!signedIn || int(signedIn->m_id) != host.id)
            conference->addAttendeeToConference(uint(host.id), host.email, this,
                                                [](int error, QVector<KivoConferenceAttendee>) {
                                                    KIVO_LOG(kModule,
                                                             "[%s][%s] [attendeesBUG]add Host ToConference callback err: %d",
                                                             error);
                                                });
    }
    conference->querySelectedAttendees(this, [this](int error, QVector<KivoConferenceAttendee> list) {
        KivoConferenceWindow *form = d->form;
        if (!form) {
            KIVO_LOG(kModule, "[%s][%s] window is nullptr, %p", static_cast<void *>(form));
            return;
        }
        if (error != 0)
            return;
        // The chips are cleared only after a good answer, so a failed query leaves the old ones in
        // place.
        form->clearAttendeeChips();
        QVector<KivoAttendeeChipInfo> chips;
        for (const KivoConferenceAttendee &attendee : qAsConst(list)) {
            // The host gets no chip, and neither does an entry that is not a user.
            if (attendee.isUser && attendee.id != form->hostId())
                chips.append(KivoAttendeeChipInfo{attendee.id, attendee.name, attendee.email});
        }
        form->addAttendeeChips(chips);
        form->updateSelectedCount();
    });
}

// An empty keyword leads back to the tree; any other one searches the accounts and fills page 2,
// or shows page 0 on an error or without a hit.
void KivoConferenceController::onSearchKeyWord(QString keyWord, bool)
{
    KivoConferenceService *conference = conferenceService();
    if (keyWord.isEmpty()) {
        if (conference)
            conference->querySelectedAttendees(this, [this](int, QVector<KivoConferenceAttendee> list) {
                updateHierarchyCheckStates(list);
            });
        if (d->picker)
            d->picker->showPage(1);
        return;
    }
    KivoCoreService *core = KivoCoreService::instance();
    KivoAccountService *account = core ? core->accountService() : nullptr;
    if (!account)
        return;
    account->queryAccountBy(
        keyWord, KivoConferenceControllerPrivate::accountFieldMask(), 0, 0, 0, this,
        [this, keyWord](int error, QVector<AccountService::KivoAccountModel> accounts) {
            // Both the model and the picker may have gone while the search ran.
            if (!d->searchModel || !d->picker)
                return;
            if (error != 0 || accounts.isEmpty()) {
                d->picker->showPage(0);
                return;
            }
            d->searchModel->setKeyword(keyWord);
            const int hostId = d->form ? d->form->hostId() : 0;
            QVector<KivoHierarchySearchItem> departments;
            QVector<KivoHierarchySearchItem> members;
            for (const AccountService::KivoAccountModel &found : qAsConst(accounts)) {
                KivoHierarchySearchItem row;
                // The host's own row is locked. The kind of entry is tested too, because a
                // department may carry the same number as the host.
                row.locked = found.m_isUser && int(found.m_id) == hostId;
                row.isUser = found.m_isUser;
                row.checked = found.m_selected;
                row.id = int(found.m_id);
                row.cellphone = found.m_cellphone;
                row.countryCode = found.m_countryCode;
                row.email = found.m_email;
                row.name = found.m_name;
                (found.m_isUser ? members : departments).append(row);
            }
            QVector<KivoHierarchySearchItem> rows;
            auto title = [](const QString &text) {
                KivoHierarchySearchItem row;
                row.isUser = false;
                // Title rows share the table with the hits; the id -1 and the user mark set to
                // false keep them apart from people.
                row.id = -1;
                row.name = text;
                return row;
            };
            // Departments come first, then members, and a group without hits gets no title. One
            // department and two members give five rows: title, department, title, member, member.
            if (!departments.isEmpty())
                rows << title(kText_user_center_department) << departments;
            if (!members.isEmpty())
                rows << title(kText_toolbar_member) << members;
            d->searchModel->setItems(rows, keyWord);
            d->picker->showPage(2);
        });
}

// Opens the room picker with the form's time and room. The form is changed only when the user
// finishes the selection; until then the two windows share nothing but the room model.
void KivoConferenceController::onOpenConferenceRoomSelectWindow()
{
    auto *window = new KivoConferenceRoomWindow(nullptr, 2);
    d->roomPicker = window;
    d->roomPickerObject = window;
    // Both set-up calls run before the picker's signals are connected, so the values they set
    // cannot start the handlers below and with them further queries.
    initRoomSelectWindow();
    initRoomDetailView();
    if (!d->roomPicker)
        return;
    connect(window, &QObject::destroyed, d, &KivoConferenceControllerPrivate::onRoomPickerDestroyed);
    // On a cancel the shared model may still hold the rooms for the picker's time, so the rooms
    // are queried again for the form's own time.
    connect(window, &KivoConferenceRoomWindow::selectRoomCanceled, this, [this] {
        if (!d->form)
            return;
        // The signals are held back so that an adjusted start time does not set off the form's
        // handlers; the query below follows anyway.
        d->form->blockSignals(true);
        d->form->checkStartTime();
        d->form->blockSignals(false);
        // Read before the query, which replaces the rows and selects the best fit. The completion
        // then looks for this text and goes back to the earlier room if it is still free.
        const QString before = d->form->roomEditor() ? d->form->roomEditor()->text() : QString();
        const QPointer<KivoConferenceWindow> form(d->form);
        updateAvaliableRoomEditor(0, d->form->beginDateTime(), KivoConferenceControllerPrivate::formEnd(d->form),
                                  [this, form, before](int) {
                                      if (!form || !form->roomEditor() || !d->formRoomModel ||
                                          d->formRoomModel->rooms().isEmpty())
                                          return;
                                      const int row = form->roomEditor()->findText(before);
                                      if (row >= 0)
                                          form->roomEditor()->setCurrentIndex(row);
                                  });
    });
    connect(window, &KivoConferenceRoomWindow::selectRoomFinished, this, [this] {
        KivoConferenceRoomWindow *picker = d->roomPicker;
        if (!d->form || !picker)
            return;
        // Date, time, duration and room are taken over as one change: with the signals on, each
        // setter could start its own room query while the other values are still old.
        d->form->blockSignals(true);
        d->form->setDateText(picker->dateText());
        d->form->setStartTimeText(picker->startTimeText());
        d->form->setDurationHourIndex(picker->durationHourIndex());
        d->form->setDurationMinuteIndex(picker->durationMinuteIndex());
        // The row number can be copied as it is because both editors show the same model.
        d->form->setRoomIndex(picker->roomIndex());
        KivoListViewEditor *rooms = d->form->roomEditor();
        const QString text = rooms ? rooms->text() : QString();
        if (rooms)
            rooms->lineEdit()->setStyleSheet(text == kText_no_available_room_p ? QStringLiteral("color: #ff2b2b")
                                                                                : QStringLiteral("color: #0f0f0f"));
        picker->close();
        d->form->blockSignals(false);
        // A placeholder text is not a room, so the form cannot be saved with it.
        if (d->form->saveButton())
            d->form->saveButton()->setEnabled(!KivoConferenceControllerPrivate::isRoomPlaceholder(text));
    });
    // A new time needs both a new room list and a new grid. The two queries start together, and
    // neither waits for the other.
    connect(window, &KivoConferenceRoomWindow::conferenceTimeChanged, this, [this] {
        if (!d->roomPicker)
            return;
        const QDateTime begin = d->roomPicker->startDateTime();
        updateAvaliableRoomEditor(1, begin, KivoConferenceControllerPrivate::pickerEnd(d->roomPicker), [this](int) {
            d->showRoomPickerRooms(!d->formRoomsEmpty());
        });
        updateRoomDetailView([] {});
    });
    connect(window, &KivoConferenceRoomWindow::updateView, this, [this] {
        if (!d->roomPicker)
            return;
        const QDateTime begin = d->roomPicker->startDateTime();
        // Unlike the handler for a changed time, this one refreshes the grid only after the room
        // list has answered.
        updateAvaliableRoomEditor(1, begin, KivoConferenceControllerPrivate::pickerEnd(d->roomPicker),
                                  [this](int error) {
                                      if (!d->roomPicker || !d->roomPicker->roomEditor())
                                          return;
                                      d->showRoomPickerRooms(error == 0 && d->formRoomModel &&
                                                             !d->formRoomModel->rooms().isEmpty());
                                      updateRoomDetailView([] {});
                                  });
    });
    KivoListViewEditor *rooms = window->roomEditor();
    // Carries a choice in the editor over to the grid: the text leads to its row, the row to the
    // room's id, and the grid model selects that room.
    connect(rooms, &KivoListViewEditor::editTextChanged, this, [this](const QString &text) {
        if (!d->roomPicker || !d->roomDetailModel)
            return;
        KivoListViewEditor *editor = d->roomPicker->roomEditor();
        d->roomDetailModel->selectRoom(editor->itemData(editor->findText(text)).value(QStringLiteral("roomId")).toInt());
    });
    // The opposite direction, from the grid to the editor. The grid reports a name and a capacity,
    // so a temporary room is formatted with itemText and searched as text; the search succeeds
    // only while the editor's rows are built in the same way.
    connect(window->roomListView(), &KivoConferenceRoomDetailTable::selectChanged, this,
            [this](int, const QString &name, int capacity) {
                if (!d->roomPicker)
                    return;
                ConferenceService::KivoConferenceRoom room;
                room.name = name;
                room.capacity = capacity;
                KivoListViewEditor *editor = d->roomPicker->roomEditor();
                const int row = editor->findText(KivoConferenceRoomModel::itemText(room));
                if (row >= 0)
                    editor->setCurrentIndex(row);
            });
    if (d->form)
        window->move(centredOver(d->form, window->size()));
    window->show();
    window->raise();
}

// Copies the form's time into the picker and then queries the rooms for it. The begin is read back
// from the picker after the setters, so the query uses the time the picker really shows.
void KivoConferenceController::initRoomSelectWindow()
{
    KivoConferenceRoomWindow *picker = d->roomPicker;
    if (!picker || !d->form)
        return;
    picker->setDateText(d->form->dateText());
    picker->setStartTime(d->form->startTimeText());
    picker->setDurationHourIndex(d->form->durationHourIndex());
    picker->setDurationMinuteIndex(d->form->durationMinuteIndex());
    // Kept before the query replaces the shared rows, so that the form's room can be selected
    // again afterwards.
    const QString before = d->form->roomEditor() ? d->form->roomEditor()->text() : QString();
    // The model has the form as its parent and therefore survives the room picker.
    if (!d->formRoomModel)
        d->formRoomModel = new KivoConferenceRoomModel(d->form);
    KivoListViewEditor *editor = picker->roomEditor();
    editor->setModel(d->formRoomModel);
    QTableView *view = editor->tableView();
    view->horizontalHeader()->setMinimumSectionSize(0);
    view->setColumnWidth(0, 248);
    view->setMouseTracking(true);
    const QDateTime begin = picker->startDateTime();
    updateAvaliableRoomEditor(1, begin, KivoConferenceControllerPrivate::pickerEnd(picker), [this, before](int) {
        if (!d->roomPicker || !d->roomPicker->roomEditor())
            return;
        if (d->formRoomsEmpty()) {
            d->showRoomPickerRooms(false);
            return;
        }
        // A room that is no longer in the list leaves the best fit selected that
        // updateAvaliableRoomEditor has chosen.
        const int row = d->roomPicker->roomEditor()->findText(before);
        if (row >= 0)
            d->roomPicker->roomEditor()->setCurrentIndex(row);
    });
}

// Uses two models of one class: one for the time scale and one for the rows of rooms. Both are
// children of the picker.
void KivoConferenceController::initRoomDetailView()
{
    KivoConferenceRoomWindow *picker = d->roomPicker;
    if (!picker)
        return;
    if (!d->timeScaleModel)
        d->timeScaleModel = new KivoConferenceRoomDetailTableModel(picker);
    if (!d->roomDetailModel)
        d->roomDetailModel = new KivoConferenceRoomDetailTableModel(picker);
    // The picker gives the views their models and section sizes and couples the scroll bars.
    picker->setGridModels(d->timeScaleModel, d->roomDetailModel);
    updateRoomDetailView([] {});
}

// Loads the occupancy of the rooms and fills the grid, then scrolls to the chosen time and room.
// The scale is set at once, while the rows follow with the answer. Nothing happens, and done is
// not called, without a picker or a service.
void KivoConferenceController::updateRoomDetailView(std::function<void()> done)
{
    KivoConferenceRoomWindow *picker = d->roomPicker;
    KivoConferenceService *conference = conferenceService();
    if (!picker || !conference)
        return;
    const QDateTime begin = picker->startDateTime();
    const QTime length = picker->duration();
    const int hours = KivoConferenceRoomDetailTableModel::scaleHours(begin, length);
    // The scale begins at midnight of the chosen day and not at the chosen time. With 24 hours the
    // query covers 24 * 3600 = 86400 seconds, up to the next midnight.
    const QDateTime scaleStart(begin.date(), QTime(0, 0));
    picker->updateGridScale(begin, length);
    conference->queryRoomSchedule(
        scaleStart, scaleStart.addSecs(qint64(hours) * 3600), this,
        [this, done, begin, length](int error, QVector<ConferenceService::KivoConferenceRoomSchdule> rooms) {
            // Called before the checks, so the caller also hears of a failed query or of a picker
            // that has gone.
            if (done)
                done();
            KivoConferenceRoomWindow *window = d->roomPicker;
            if (!window) {
                KIVO_LOG(kModule, "[%s][%s] window is destoryed, select room window is %p",
                         static_cast<void *>(window));
                return;
            }
            // The picker's pages tell the cases apart: 1 for a failed query, 2 for no rooms and 0
            // for the grid.
            if (error != 0) {
                window->switchPageIndex(1);
                return;
            }
            if (rooms.isEmpty()) {
                window->switchPageIndex(2);
                return;
            }
            window->switchPageIndex(0);
            KivoListViewEditor *editor = window->roomEditor();
            // Read when the answer arrives and not when the query was sent, so the grid gets the
            // room that is selected now.
            const int current = editor->itemData(editor->currentIndex()).value(QStringLiteral("roomId")).toInt();
            // The booking of the edited conference itself is passed on separately. The id stays -1
            // when the record has no room, no valid start or no valid duration, as with a new
            // conference.
            int ownRoom = -1;
            QDateTime ownBegin;
            QDateTime ownEnd;
            if (d->form) {
                const ConferenceService::KivoConferenceModel record = d->form->conferenceInfo();
                if (record.room.id > 0 && record.beginTime.isValid() && record.duration().isValid()) {
                    ownRoom = record.room.id;
                    ownBegin = record.beginTime;
                    // The duration is held as a time of day, so its seconds are counted from
                    // midnight: 01:30 gives 5400, and a start at 10:00 ends at 11:30.
                    ownEnd = record.beginTime.addSecs(QTime(0, 0).secsTo(record.duration()));
                }
            }
            const QVector<KivoRoomDetailItem> rows =
                KivoConferenceRoomDetailTableModel::detailItems(rooms, begin, length, current, ownRoom, ownBegin, ownEnd);
            window->updateGridRooms(rows, begin, length);
        });
    // The first scroll waits until the grid has been laid out.
    const QPointer<KivoConferenceRoomWindow> weak(picker);
    QTimer::singleShot(kivoScaledMs(1000), this, [this, weak, begin] {
        if (!weak || !weak->occupancyView())
            return;
        weak->occupancyView()->setFocus();
        const int hour = begin.time().hour();
        // An hour is 55 pixels wide. Starts from 9 to 16 share one position, 8 * 55 = 440, with 8
        // o'clock at the left edge. Other starts scroll to the hour before them: 20 gives 19 * 55
        // = 1045, and 0 stays at 0.
        weak->detailHorizontalScrollBar()->setValue(hour >= 9 && hour <= 16 ? 8 * 55 : qMax(hour - 1, 0) * 55);
        KivoListViewEditor *editor = weak->roomEditor();
        const int row = editor->currentIndex();
        // The rows count from 0 and are 52 pixels high. The first five stay where they are; from
        // row 5 on, the row before the chosen one comes to the top, so row 6 gives 5 * 52 = 260.
        if (d->formRoomModel && d->formRoomModel->rooms().size() > 1 && row > 4)
            weak->roomListView()->verticalScrollBar()->setValue((row - 1) * 52);
    });
}

// Takes an exact fit at once, else the room with the fewest spare seats, else the largest room.
// For 8 people, capacities 4, 20 and 10 give index 2, and capacities 4, 6 and 5 give index 1,
// since none is big enough. Among equals the first one wins. Fewer than two rooms give 0, so for
// an empty list the result is not a valid index.
int KivoConferenceController::bestFitRoomIndex(const QVector<ConferenceService::KivoConferenceRoom> &rooms,
                                               int attendeeCount)
{
    if (rooms.size() < 2)
        return 0;
    int spare = -1;
    int lacking = 0;
    for (int i = 0; i < rooms.size(); ++i) {
        // Here d is the number of seats left over, negative when the room is too small, and not
        // the private part.
        const int d = rooms.at(i).capacity - attendeeCount;
        if (d == 0)
            return i;
        if (d > 0 && (spare < 0 || d < rooms.at(spare).capacity - attendeeCount))
            spare = i;
        if (d > rooms.at(lacking).capacity - attendeeCount)
            lacking = i;
    }
    return spare >= 0 ? spare : lacking;
}

// Target 0 stands for the form's editor; the room picker is served with target 1.
void KivoConferenceController::refreshFormRooms()
{
    if (d->form)
        updateAvaliableRoomEditor(0, d->form->beginDateTime(), KivoConferenceControllerPrivate::formEnd(d->form));
}

// Queries the free rooms for a time span, puts them into the shared model and selects the best fit
// in the target's editor. done runs after that selection and may replace it. It is not called when
// the editor or the service is missing, or when the windows have gone before the answer.
void KivoConferenceController::updateAvaliableRoomEditor(int target, const QDateTime &begin, const QDateTime &end,
                                                         std::function<void(int)> done)
{
    KivoConferenceService *conference = conferenceService();
    if (!d->roomEditorOf(target) || !conference)
        return;
    const QString meetingId = d->form ? d->form->conferenceId() : QString();
    conference->queryAvaliableRoom(
        begin, end, meetingId, this,
        [this, target, done](int error, QVector<ConferenceService::KivoConferenceRoom> rooms) {
            // The editor and its button are looked up again, because the windows may have changed
            // since the query was sent.
            KivoListViewEditor *editor = d->roomEditorOf(target);
            QAbstractButton *button = d->roomButtonOf(target);
            // The form is needed for the room picker as well, because the number of attendees for
            // the best fit comes from it.
            if (!d->formRoomModel || !d->form || !editor || !button) {
                KIVO_LOG(kModule, "[%s][%s] window is destoryed, room table model:%p, conference window:%p",
                         static_cast<void *>(d->formRoomModel.data()), static_cast<void *>(d->form.data()));
                return;
            }
            if (!rooms.isEmpty()) {
                if (editor->defaultButton())
                    editor->defaultButton()->setEnabled(true);
                editor->setProperty("is_empty", false);
                editor->lineEdit()->setStyleSheet(QStringLiteral("color: #0f0f0f"));
                editor->setEnabled(true);
            } else {
                // Without rooms, one row with the id -1 carries the message, which differs for a
                // failed query and for no free room. The editor is disabled and turns red; the
                // branch above undoes all of this at the next good answer.
                ConferenceService::KivoConferenceRoom placeholder;
                placeholder.id = -1;
                placeholder.name = error != 0 ? kText_query_room_failed_p : kText_no_available_room_p;
                rooms.append(placeholder);
                if (editor->defaultButton())
                    editor->defaultButton()->setEnabled(false);
                editor->setProperty("is_empty", true);
                editor->lineEdit()->setStyleSheet(QStringLiteral("color: #ff2b2b"));
                editor->setEnabled(false);
            }
            d->formRoomModel->setRooms(rooms);
            editor->setCurrentIndex(bestFitRoomIndex(rooms, d->form->selectedAttendeeCount()));
            if (done)
                done(error);
            // The completion may have closed windows.
            editor = d->roomEditorOf(target);
            button = d->roomButtonOf(target);
            if (!editor)
                return;
            // The text is read after done has run, so the button follows the final selection.
            if (button)
                button->setEnabled(!KivoConferenceControllerPrivate::isRoomPlaceholder(editor->text()));
            // Marks the row in the drop-down list that belongs to the editor's text, comparing the
            // text stored under Qt::UserRole. The search stops at the first match.
            QAbstractItemModel *shown = editor->tableView()->model();
            for (int row = 0; shown && row < shown->rowCount(); ++row) {
                const QModelIndex index = shown->index(row, 0);
                if (index.data(Qt::UserRole).toString() == editor->text()) {
                    editor->tableView()->setCurrentIndex(index);
                    break;
                }
            }
        });
}

// The record is passed by value, so the request does not depend on the window that is being
// hidden.
void KivoConferenceController::onEnterConferenceDetailRequest(KivoConferenceModel info)
{
    if (d->detail && d->detail->isVisible())
        d->detail->animationHide();
    emit enterConferenceRequest(info.tokenId, info.instanceId, QStringLiteral("page_detail"), info.host.id);
}

// A recurring conference with status 1 first asks how far the edit reaches; any other one opens in
// the form right away. The rights in the options come from the signed-in account, and without one
// both stay false.
void KivoConferenceController::onTryEditConferenceDetailRequest(KivoConferenceModel info)
{
    KivoCoreService *core = KivoCoreService::instance();
    KivoAccountService *account = core ? core->accountService() : nullptr;
    const QSharedPointer<AccountService::KivoAccountModel> signedIn =
        account ? account->currentAccount() : QSharedPointer<AccountService::KivoAccountModel>();
    KivoConferenceFormOptions options;
    options.hostOrAdmin = signedIn && (int(signedIn->m_id) == info.host.id || signedIn->isAdmin());
    options.serviceModeTwo = signedIn && signedIn->isServiceModeTwo();

    if (info.recurrence.enabled && info.status == 1) {
        auto *scope = new KivoConferenceDetailTipWindow(false, nullptr, 2);
        connect(scope, &KivoConferenceDetailTipWindow::operateAccept, this, [this, options](bool currentConference) {
            if (!d->detail)
                return;
            // Read from the detail window when the user answers and copied before the window is
            // hidden. If the window has gone by then, no form is opened.
            KivoConferenceModel chosen = d->detail->conferenceInfo();
            // The flag is 1 for this conference alone and 2 for the other choice.
            chosen.updateFlag = currentConference ? 1 : 2;
            if (d->detail->isVisible())
                d->detail->animationHide();
            showConferenceWindow(chosen, 1, options);
        });
        scope->show();
        if (KivoConferenceHomeWindow *home = KivoConferenceControllerPrivate::homeWindow())
            scope->move(centredOver(home, scope->size()));
    } else {
        if (d->detail && d->detail->isVisible())
            d->detail->animationHide();
        showConferenceWindow(info, 1, options);
    }
    // Sent as soon as an edit is asked for, without waiting for the answer to the question about
    // its reach.
    if (KivoAnalytics *analytics = core ? core->analytics() : nullptr)
        analytics->trackEventWithMap(QStringLiteral("Meeting_Detail_Edit"),
                                     KivoConferenceControllerPrivate::detailEventProperties(info));
}

// A recurring conference with status 1 asks two questions, first the reach and then the
// confirmation; any other one asks for the confirmation alone and is deleted with the flag 1.
void KivoConferenceController::onTryDelConferenceDetailRequest(bool isRecurrent, QString conferenceId, QString instanceId)
{
    KIVO_LOG(kModule, "[%s][%s] recurrent: %d, id: %s, instance: %s", int(isRecurrent),
             conferenceId.toUtf8().constData(), instanceId.toUtf8().constData());
    // Copied now because the detail window may have gone when the question about the reach is
    // answered; without a window the record is empty.
    const KivoConferenceModel info = d->detail ? d->detail->conferenceInfo() : KivoConferenceModel();
    KivoConferenceHomeWindow *home = KivoConferenceControllerPrivate::homeWindow();
    if (isRecurrent && info.status == 1) {
        auto *scope = new KivoConferenceDetailTipWindow(true, nullptr, 2);
        connect(scope, &KivoConferenceDetailTipWindow::operateAccept, this,
                [this, info, conferenceId, instanceId](bool currentConference) {
                    KivoCoreService *core = KivoCoreService::instance();
                    if (KivoAnalytics *analytics = core ? core->analytics() : nullptr)
                        analytics->trackEventWithMap(QStringLiteral("Meeting_Detail_Delete"),
                                                     KivoConferenceControllerPrivate::detailEventProperties(info));
                    // The message box returns 0 for a confirmation, and any other value ends the
                    // deletion. The home window is fetched again here, since the one found earlier
                    // may have gone.
                    if (KivoIndicatorWrapper::showMessageBox(KivoConferenceControllerPrivate::homeWindow(),
                                                             kText_delete_conference_alert_msg, QString(), QString(), false)
                        != 0)
                        return;
                    d->deleteConference(conferenceId, instanceId, currentConference ? 1 : 2);
                });
        scope->show();
        if (home)
            scope->move(centredOver(home, scope->size()));
        return;
    }
    if (KivoIndicatorWrapper::showMessageBox(home, kText_delete_conference_alert_msg, QString(), QString(), false) != 0)
        return;
    d->deleteConference(conferenceId, instanceId, 1);
}

void KivoConferenceController::onQueryDetailPasswordRequest(QString conferenceId, QString instanceId)
{
    KivoConferenceService *conference = conferenceService();
    if (!conference)
        return;
    // The window may have been closed before the password arrives. The last argument is true here
    // because the user asked for it; the fetch in displayConferenceDetail passes false.
    conference->queryPassword(conferenceId, instanceId, this, [this](int error, QString password) {
        if (!d->detail)
            return;
        // A failed or empty answer leaves the button usable and says so.
        d->detail->setPassword(error == 0 ? password : QString(), true);
    });
}
