#include "scheduling/kivoconferencecontrollerprivate.h"

#include "app/kivouitexts.h"
#include "home/kivoaccountcontrollermanager.h"
#include "home/kivoconferencehomecontroller.h"
#include "home/kivoconferencehomewindow.h"
#include "platform/kivoutils/kivoindicatorwrapper.h"
#include "platform/oscompat/kivolog.h"
#include "scheduling/kivoconferencecontroller.h"
#include "scheduling/kivoconferenceroomdetailtablemodel.h"
#include "scheduling/kivoconferenceroommodel.h"
#include "scheduling/kivoconferenceroomwindow.h"
#include "scheduling/kivoconferencewindow.h"
#include "scheduling/kivohierarchysearchtablemodel.h"
#include "services/kivoconferenceservice.h"
#include "scheduling/kivoconferencedetailwindow.h"
#include "services/kivoaccountmodel.h"
#include "services/kivoanalytics.h"
#include "services/kivoconferencesettings.h"
#include "services/kivoconferencerecurrence.h"
#include "services/kivoconferenceroom.h"
#include "services/kivoaccountservice.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivopreference.h"
#include "scheduling/kivoattendeechipinfo.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "scheduling/kivoconferenceselectmemberwindow.h"
#include "scheduling/kivodefaultpage.h"
#include "scheduling/kivohierarchypage.h"
#include "scheduling/kivohierarchysearchitem.h"
#include "scheduling/kivohierarchytreemodel.h"
#include "scheduling/kivosearchmemberpage.h"
#include "signin/kivolistvieweditor.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

using ConferenceService::KivoConferenceAttendee;

namespace {
constexpr char kModule[] = "Home_Conference";
constexpr int kNetworkFailure = -102;

KivoConferenceService *conferenceService()
{
    KivoCoreService *core = KivoCoreService::instance();
    return core ? core->conferenceService() : nullptr;
}
} // namespace

KivoConferenceControllerPrivate::KivoConferenceControllerPrivate(KivoConferenceController *owner)
    : QObject(owner)
    , q(owner)
{
}

KivoConferenceHomeController *KivoConferenceControllerPrivate::homeController()
{
    KivoAccountControllerManager *manager = kivoAccountControllerManager();
    return manager ? manager->controller<KivoConferenceHomeController>(true) : nullptr;
}

KivoConferenceHomeWindow *KivoConferenceControllerPrivate::homeWindow()
{
    KivoConferenceHomeController *home = homeController();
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

int KivoConferenceControllerPrivate::accountFieldMask()
{
    KivoCoreService *core = KivoCoreService::instance();
    KivoAppMiscService *misc = core ? core->appMiscService() : nullptr;
    KivoPreference *preference = misc ? misc->preference() : nullptr;
    return preference && preference->getServerConfig(1).toInt() == 1 ? 31 : 29;
}

void KivoConferenceControllerPrivate::connectAttendeeEditor()
{
    if (!form)
        return;
    if (!formAttendeeModel) {
        formAttendeeModel = new KivoHierarchySearchTableModel(form);
        formAttendeeModel->setDeletable(false);
        formAttendeeModel->setCheckable(false);
    }
    if (KivoListViewEditor *editor = form->attendeeEditor()) {
        editor->setModel(formAttendeeModel);
        QTableView *view = editor->tableView();
        view->horizontalHeader()->setMinimumSectionSize(0);
        view->setColumnWidth(0, 248);
        view->setColumnWidth(1, 0);
        view->setMouseTracking(true);
        connect(editor, &KivoListViewEditor::editTextChanged, this, &KivoConferenceControllerPrivate::onAttendeeEditText);
        connect(editor, &KivoListViewEditor::itemSelect, this, &KivoConferenceControllerPrivate::onAttendeePicked);
    }
    connect(form, &KivoConferenceWindow::removeLable, this, &KivoConferenceControllerPrivate::onChipRemoved);
}

void KivoConferenceControllerPrivate::onAttendeeEditText(const QString &text)
{
    KivoCoreService *core = KivoCoreService::instance();
    KivoAccountService *account = core ? core->accountService() : nullptr;
    if (!account)
        return;
    account->queryAccountBy(text, accountFieldMask(), 1, 0, 1, this,
                            [this, text](int error, QVector<AccountService::KivoAccountModel> accounts) {
                                KIVO_LOG(kModule, "[%s][%s] queryAccountBy, callback err: %d", error);
                                if (formAttendeeModel)
                                    formAttendeeModel->setKeyword(text);
                                QVector<KivoHierarchySearchItem> rows;
                                if (accounts.isEmpty()) {
                                    KivoHierarchySearchItem hint;
                                    hint.isUser = false;
                                    hint.id = -2;
                                    hint.name = kText_conference_search_noresult;
                                    rows.append(hint);
                                }
                                for (const AccountService::KivoAccountModel &found : qAsConst(accounts)) {
                                    KivoHierarchySearchItem row;
                                    row.id = int(found.m_id);
                                    row.name = found.m_name;
                                    row.cellphone = found.m_cellphone;
                                    row.countryCode = found.m_countryCode;
                                    row.email = found.m_email;
                                    rows.append(row);
                                }
                                if (formAttendeeModel)
                                    formAttendeeModel->setItems(rows, text);
                                if (form && form->attendeeEditor())
                                    form->attendeeEditor()->showPopup(QModelIndex());
                            });
}

void KivoConferenceControllerPrivate::onAttendeePicked(const QModelIndex &index)
{
    if (!form)
        return;
    const QStringList fields = index.data(Qt::DisplayRole).toStringList();
    if (fields.size() < 4)
        return;
    const int id = fields.at(0).toInt();
    if (id == -1 || id == -2 || id == form->hostId())
        return;
    const KivoAttendeeChipInfo chip{id, fields.at(1), fields.at(3)};
    form->addAttendeeChips({chip});
    form->updateSelectedCount();
    KivoConferenceService *conference = conferenceService();
    if (!conference)
        return;
    conference->addAttendeeToConference(uint(id), chip.email, this,
                                        [this, chip](int error, QVector<KivoConferenceAttendee>) {
                                            KIVO_LOG(kModule, "[%s][%s] itemSelect addAttendeeToConference callback return %d",
                                                     error);
                                            if (error == 0 || !form)
                                                return;
                                            // The context did not take the person: the chip goes again.
                                            form->removeAttendeeChips({chip});
                                            form->updateSelectedCount();
                                            reportSelectionError("addAttendeeToConference", error, form);
                                        });
}

void KivoConferenceControllerPrivate::onChipRemoved(int id, const QString &name, const QString &email)
{
    if (!form)
        return;
    const KivoAttendeeChipInfo chip{id, name, email};
    form->removeAttendeeChips({chip});
    form->updateSelectedCount();
    KivoConferenceService *conference = conferenceService();
    if (!conference)
        return;
    conference->reduceAttendeeToConference(uint(id), email, this,
                                           [this, chip](int error, QVector<KivoConferenceAttendee>) {
                                               if (error == 0 || !form)
                                                   return;
                                               // The person is still in the context: the chip comes back.
                                               form->addAttendeeChips({chip});
                                               form->updateSelectedCount();
                                               reportSelectionError("reduceAttendeeToConference", error, form);
                                           });
}

void KivoConferenceControllerPrivate::sendSelectionChange(int id, const QString &email, bool add, bool isUser,
                                                          KivoConferenceService::AttendeesCallback answer)
{
    KivoConferenceService *conference = conferenceService();
    if (!conference)
        return;
    if (isUser && add)
        conference->addAttendeeToConference(uint(id), email, q, answer);
    else if (isUser)
        conference->reduceAttendeeToConference(uint(id), email, q, answer);
    else if (add)
        conference->addDepartmentToConference(uint(id), q, answer);
    else
        conference->reduceDepartmentToConference(uint(id), q, answer);
}

void KivoConferenceControllerPrivate::reportSelectionError(const char *what, int error, QWidget *over)
{
    KIVO_LOG_WARN(kModule, "[WARN][%s][%s] %s failed: %d", what, error);
    if (error == kNetworkFailure && over)
        KivoIndicatorWrapper::showTopTip(over, 3, kText_network_failure, 3000, 0);
}

void KivoConferenceControllerPrivate::onSearchCheck(int id, const QString &email, bool isChecked, bool isUser)
{
    sendSelectionChange(id, email, isChecked, isUser,
                        [this, id, isChecked](int error, QVector<KivoConferenceAttendee> list) {
                            if (error != 0) {
                                // The mark goes back to what the context holds.
                                if (searchModel) {
                                    for (const KivoHierarchySearchItem &row : searchModel->items()) {
                                        if (row.id == id)
                                            searchModel->setCheckedByIdAndName(id, row.name, !isChecked);
                                    }
                                }
                                reportSelectionError("search check", error, picker);
                                return;
                            }
                            q->updateSearchCheckStates(list);
                            q->updateSelectedAttendees(list);
                        });
}

void KivoConferenceControllerPrivate::onTreeCheck(const QString &treeId, const QString &email, bool isUser, bool checked)
{
    const int id = isUser ? treeId.mid(1).toInt() : treeId.toInt();
    sendSelectionChange(id, email, checked, isUser,
                        [this, id, isUser, checked](int error, QVector<KivoConferenceAttendee> list) {
                            if (error != 0) {
                                if (treeModel)
                                    treeModel->updateData(id, isUser, !checked);
                                reportSelectionError("tree check", error, picker);
                                return;
                            }
                            q->updateHierarchyCheckStates(list);
                            q->updateSelectedAttendees(list);
                        });
}

void KivoConferenceControllerPrivate::onSelectedDelete(int id, const QString &email)
{
    sendSelectionChange(id, email, false, true, [this](int error, QVector<KivoConferenceAttendee> list) {
        if (error != 0) {
            reportSelectionError("reduceAttendeeToConference", error, picker);
            return;
        }
        q->updateSelectedAttendees(list);
        if (picker && picker->currentPage() == 2)
            q->updateSearchCheckStates(list);
        else
            q->updateHierarchyCheckStates(list);
    });
}

void KivoConferenceControllerPrivate::onPickerDestroyed(QObject *gone)
{
    if (pickerObject != gone)
        return;
    KIVO_LOG(kModule, "[%s][%s] [destroyed] member select window");
    const QList<QPointer<QObject>> owned{noResultPage.data(), searchPage.data(), treePage.data(),
                                         searchModel.data(), treeModel.data(), selectedModel.data()};
    for (const QPointer<QObject> &object : owned) {
        if (object)
            object->deleteLater();
    }
    noResultPage = nullptr;
    searchPage = nullptr;
    treePage = nullptr;
    searchModel = nullptr;
    treeModel = nullptr;
    selectedModel = nullptr;
    picker.clear();
    pickerObject = nullptr;
}

KivoListViewEditor *KivoConferenceControllerPrivate::roomEditorOf(int target) const
{
    if (target == 0)
        return form ? form->roomEditor() : nullptr;
    if (target == 1)
        return roomPicker ? roomPicker->roomEditor() : nullptr;
    return nullptr;
}

QAbstractButton *KivoConferenceControllerPrivate::roomButtonOf(int target) const
{
    if (target == 0)
        return form ? form->saveButton() : nullptr;
    if (target == 1)
        return roomPicker ? roomPicker->confirmButton() : nullptr;
    return nullptr;
}

void KivoConferenceControllerPrivate::onRoomPickerDestroyed(QObject *gone)
{
    if (roomPickerObject != gone)
        return;
    KIVO_LOG(kModule, "[%s][%s] [destroyed] room select window");
    if (timeScaleModel)
        timeScaleModel->deleteLater();
    if (roomDetailModel)
        roomDetailModel->deleteLater();
    timeScaleModel = nullptr;
    roomDetailModel = nullptr;
    roomPicker.clear();
    roomPickerObject = nullptr;
}

bool KivoConferenceControllerPrivate::formRoomsEmpty() const
{
    if (!formRoomModel || formRoomModel->rooms().isEmpty())
        return true;
    return formRoomModel->rooms().first().name == kText_no_available_room_p;
}

void KivoConferenceControllerPrivate::showRoomPickerRooms(bool roomsShown)
{
    if (!roomPicker || !roomPicker->roomEditor())
        return;
    roomPicker->roomEditor()->setVisible(roomsShown);
    roomPicker->emptyRoomLabel()->setVisible(!roomsShown);
}

bool KivoConferenceControllerPrivate::isRoomPlaceholder(const QString &text)
{
    return text == kText_no_available_room_p || text == kText_query_room_failed_p;
}

QDateTime KivoConferenceControllerPrivate::formEnd(const KivoConferenceWindow *window)
{
    const QTime length = window->duration();
    return window->beginDateTime().addSecs(length.hour() * 3600 + length.minute() * 60);
}

QDateTime KivoConferenceControllerPrivate::pickerEnd(const KivoConferenceRoomWindow *window)
{
    const QTime length = window->duration();
    return window->startDateTime().addSecs(length.hour() * 3600 + length.minute() * 60);
}

void KivoConferenceControllerPrivate::connectRoomEditor()
{
    if (!form)
        return;
    if (!formRoomModel)
        formRoomModel = new KivoConferenceRoomModel(form);
    KivoListViewEditor *editor = form->roomEditor();
    if (!editor)
        return;
    editor->setModel(formRoomModel);
    QTableView *view = editor->tableView();
    view->horizontalHeader()->setMinimumSectionSize(0);
    view->setColumnWidth(0, 248);
    view->setMouseTracking(true);
    const QPointer<KivoConferenceWindow> window(form);
    q->updateAvaliableRoomEditor(0, form->beginDateTime(), formEnd(form), [window](int) {
        if (!window || !window->roomEditor())
            return;
        KivoListViewEditor *rooms = window->roomEditor();
        if (rooms->property("disabled").toBool())
            rooms->lineEdit()->setStyleSheet(QStringLiteral("color: #999999;"));
        if (window->roomName().isEmpty() || window->roomCapacity() < 1)
            return;
        ConferenceService::KivoConferenceRoom own;
        own.name = window->roomName();
        own.capacity = window->roomCapacity();
        const int row = rooms->findText(KivoConferenceRoomModel::itemText(own));
        if (row >= 0)
            rooms->setCurrentIndex(row);
    });
    connect(form, &KivoConferenceWindow::conferenceTimeChanged, q, &KivoConferenceController::refreshFormRooms);
    connect(form, &KivoConferenceWindow::selectNumChanged, this, &KivoConferenceControllerPrivate::onFormAttendeeCountChanged);
}

void KivoConferenceControllerPrivate::onFormAttendeeCountChanged()
{
    if (!form || !form->roomEditor() || !form->saveButton() || !form->isEditable() || !formRoomModel)
        return;
    KivoListViewEditor *editor = form->roomEditor();
    editor->setCurrentIndex(KivoConferenceController::bestFitRoomIndex(formRoomModel->rooms(), form->selectedAttendeeCount()));
    form->saveButton()->setEnabled(!isRoomPlaceholder(editor->text()));
}

QWidget *KivoConferenceControllerPrivate::homeTipTarget()
{
    KivoConferenceHomeWindow *home = homeWindow();
    return home ? home->findChild<QWidget *>(QStringLiteral("container")) : nullptr;
}

QWidget *KivoConferenceControllerPrivate::formTipTarget(QWidget *window)
{
    return window ? window->findChild<QWidget *>(QStringLiteral("container")) : nullptr;
}

void KivoConferenceControllerPrivate::sendConference(int type, const QVector<KivoConferenceAttendee> &attendees)
{
    KivoConferenceService *conference = conferenceService();
    if (!conference || !form)
        return;
    const QTime length = form->duration();
    const qint32 minutes = length.hour() * 60 + length.minute();
    ConferenceService::KivoConferenceSettings settings;
    settings.hostCamera = form->isHostCameraOn();
    settings.hostMicrophone = form->isHostMicrophoneOn();
    settings.attendeeCamera = form->isAttendeeCameraOn();
    settings.attendeeMicrophone = form->isAttendeeMicrophoneOn();
    settings.automaticRecording = false;
    settings.allowAttendeeRecording = false;
    settings.enableWait = form->isWaitingRoomOn();
    settings.enableWaitSetting = false;
    const ConferenceService::KivoConferenceRecurrence recurrence =
        form->isWeeklyOn() ? KivoConferenceService::makeWeeklyRecurrence() : ConferenceService::KivoConferenceRecurrence();
    ConferenceService::KivoConferenceRoom room;
    if (KivoListViewEditor *rooms = form->roomEditor()) {
        const QVector<ConferenceService::KivoConferenceRoom> listed = formRoomModel->rooms();
        const int row = rooms->currentIndex();
        if (row >= 0 && row < listed.size())
            room = listed.at(row);
    }
    if (type != 0) {
        const ConferenceService::KivoConferenceModel record = KivoConferenceService::buildUpdatedConferenceModel(
            form->conferenceId(), form->subject(), form->beginDateTime(), minutes, form->password(), recurrence,
            form->host(), attendees, settings, room, form->instanceId(), form->editScope());
        conference->updateConference(record, q, [this](int error, QString, QDateTime) { onUpdateAnswer(error); });
        return;
    }
    KivoCoreService *core = KivoCoreService::instance();
    KivoAccountService *account = core ? core->accountService() : nullptr;
    const ConferenceService::KivoConferenceModel record = KivoConferenceService::buildConferenceModel(
        form->subject(), form->beginDateTime(), minutes, form->password(), recurrence, attendees, settings, room,
        account ? account->currentAccount() : QSharedPointer<AccountService::KivoAccountModel>());
    conference->createConference(record, q,
                                 [this](int error, QString conferenceId, QDateTime) { onCreateAnswer(error, conferenceId); });
}

bool KivoConferenceControllerPrivate::keepFormForRoomError(int error)
{
    if (error != 40103 && error != 40108 && error != 40109 && error != 40110)
        return false;
    KivoIndicatorWrapper::showTopTip(formTipTarget(form), 3, KivoConferenceController::saveErrorText(error), 3000, 0);
    q->refreshFormRooms();
    return true;
}

void KivoConferenceControllerPrivate::onCreateAnswer(int error, const QString &conferenceId)
{
    KIVO_LOG(kModule, "[%s][%s] createConference callback err: %d", error);
    if (!form) {
        KIVO_LOG(kModule, "[%s][%s] window is destoryed, %p", static_cast<void *>(form.data()));
        return;
    }
    if (KivoAnalytics *analytics = KivoCoreService::instance()->analytics())
        analytics->trackEventWithMap(QStringLiteral("Schedule_Result"),
                                     {{QStringLiteral("meeting_id"), conferenceId},
                                      {QStringLiteral("error_code"), QString::number(error)}});
    emit q->conferenceCreate(error, conferenceId);
    if (form)
        KivoIndicatorWrapper::hideHUD(form.data());
    QWidget *homeTip = homeTipTarget();
    if (!form)
        return;
    if (error == 0) {
        KivoIndicatorWrapper::showTopTip(homeTip, 2, kText_arrange_conference_succeeded, 3000, 0);
        emit q->conferenceOperateSucc();
        if (form)
            form->close();
    } else if (keepFormForRoomError(error)) {
    } else if (error == 40105) {
        form->close();
    } else {
        KivoIndicatorWrapper::showTopTip(homeTip, 3,
                                         error == -102 ? KivoConferenceController::saveErrorText(error)
                                                       : kText_arrange_conference_failed,
                                         3000, 0);
        form->close();
    }
    if (form && form->saveButton())
        form->saveButton()->setEnabled(true);
}

void KivoConferenceControllerPrivate::onUpdateAnswer(int error)
{
    KIVO_LOG(kModule, "[%s][%s] updateConference callback err: %d", error);
    if (!form) {
        KIVO_LOG(kModule, "[%s][%s] window is destoryed, %p", static_cast<void *>(form.data()));
        return;
    }
    if (KivoAnalytics *analytics = KivoCoreService::instance()->analytics())
        analytics->trackEventWithMap(QStringLiteral("Schedule_Result"),
                                     {{QStringLiteral("meeting_id"), form->conferenceId()},
                                      {QStringLiteral("error_code"), QString::number(error)}});
    KivoIndicatorWrapper::hideHUD(form.data());
    emit q->conferenceUpdate(error);
    QWidget *homeTip = homeTipTarget();
    if (!form)
        return;
    switch (error) {
    case 0:
        KivoIndicatorWrapper::showTopTip(homeTip, 2, kText_edit_succeeded, 3000, 0);
        emit q->conferenceOperateSucc();
        if (form)
            form->close();
        break;
    case 40103:
    case 40108:
    case 40109:
    case 40110:
        keepFormForRoomError(error);
        break;
    case 20014:
    case 20024:
        KivoIndicatorWrapper::showTopTip(formTipTarget(form), 3, KivoConferenceController::saveErrorText(error), 3000, 0);
        form->restoreFields();
        form->setFieldsEnabled(false);
        break;
    case 20002:
    case 20007:
    case 20009:
        KivoIndicatorWrapper::showTopTip(homeTip, 3, KivoConferenceController::saveErrorText(error), 3000, 0);
        if (KivoConferenceHomeController *home = homeController())
            home->refreshSchedule();
        form->close();
        break;
    case -102:
    case 2:
        KivoIndicatorWrapper::showTopTip(homeTip, 3, KivoConferenceController::saveErrorText(error), 3000, 0);
        form->close();
        break;
    case 40105:
        form->close();
        break;
    default:
        KivoIndicatorWrapper::showTopTip(homeTip, 3, kText_edit_failed, 3000, 0);
        form->close();
        break;
    }
    if (form && form->saveButton())
        form->saveButton()->setEnabled(true);
}

void KivoConferenceControllerPrivate::deleteConference(const QString &conferenceId, const QString &instanceId, int flag)
{
    KivoConferenceHomeWindow *home = homeWindow();
    if (home)
        KivoIndicatorWrapper::showProgressHUD(home, kText_deleting_conference);
    if (detail && detail->isVisible())
        detail->animationHide();
    if (KivoConferenceService *conference = conferenceService())
        conference->deleteConference(conferenceId, instanceId, flag, q, [this](int error) { onDeleteAnswer(error); });
}

void KivoConferenceControllerPrivate::onDeleteAnswer(int error)
{
    emit q->conferenceUpdate(error);
    if (KivoConferenceHomeWindow *home = homeWindow())
        KivoIndicatorWrapper::hideHUD(home);
    KIVO_LOG(kModule, "[%s][%s] deleteConference callback err: %d", error);
    QString text;
    switch (error) {
    case 0:
        text = kText_delete_conference_succeeded;
        break;
    case 2:
        text = KivoConferenceController::saveErrorText(error);
        break;
    case 20001:
    case 20007:
        text = kText_conference_delete_already;
        break;
    case -102:
        text = kText_network_failure;
        break;
    case 20002:
        text = kText_delete_failed_canceled;
        break;
    case 20009:
        text = kText_delete_failed_inprogress;
        break;
    default:
        text = kText_delete_conference_failed;
        break;
    }
    KivoIndicatorWrapper::showTopTip(homeTipTarget(), error == 0 ? 2 : 3, text, 3000, 0);
    // Every successful delete, with or without the scope question, lets the home screen refresh.
    if (error == 0)
        emit q->conferenceOperateSucc();
}

QVariantMap KivoConferenceControllerPrivate::detailEventProperties(const ConferenceService::KivoConferenceModel &info)
{
    KivoConferenceHomeController *home = homeController();
    KivoAccountService *account = KivoCoreService::instance()->accountService();
    const QSharedPointer<AccountService::KivoAccountModel> signedIn =
        account ? account->currentAccount() : QSharedPointer<AccountService::KivoAccountModel>();
    const bool host = signedIn && int(signedIn->m_id) == info.host.id;
    return {{QStringLiteral("current_page"), home && home->isOnConferencePage() ? QStringLiteral("meeting_page_detail")
                                                                                : QStringLiteral("home_page_detail")},
            {QStringLiteral("role"), host ? QStringLiteral("host") : QStringLiteral("admin")}};
}
