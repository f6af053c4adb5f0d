#pragma once
// The scheduling controller's windows and models while they are open.

#include <QObject>
#include <QDateTime>
#include <QPointer>
#include <QVariantMap>
#include <QVector>

#include <functional>

#include "services/kivoconferenceattendee.h"
#include "services/kivoconferencemodel.h"

class KivoConferenceController;
class QModelIndex;
class QWidget;
class KivoConferenceDetailWindow;
class KivoConferenceHomeController;
class KivoConferenceHomeWindow;
class KivoConferenceRoomDetailTableModel;
class KivoConferenceRoomModel;
class KivoConferenceRoomWindow;
class KivoConferenceSelectMemberWindow;
class KivoConferenceWindow;
class KivoDefaultPage;
class KivoHierarchyPage;
class KivoHierarchySearchTableModel;
class KivoHierarchyTreeModel;
class KivoSearchMemberPage;
class KivoListViewEditor;
class KivoWindow;
class QAbstractButton;

class KivoConferenceControllerPrivate : public QObject
{
    Q_OBJECT
public:
    explicit KivoConferenceControllerPrivate(KivoConferenceController *owner);

    // The home-screen window the scheduling windows are placed over; null when none.
    static KivoConferenceHomeWindow *homeWindow();
    static KivoConferenceHomeController *homeController();
    void onFormClosed();
    // Asks the cancel question over the form; closes it when confirmed.
    void askBeforeClosing(int type);

    // Attendee editing through the editing context.
    void connectAttendeeEditor();
    void onAttendeeEditText(const QString &text);
    void onAttendeePicked(const QModelIndex &index);
    void onChipRemoved(int id, const QString &name, const QString &email);
    void onSearchCheck(int id, const QString &email, bool isChecked, bool isUser);
    void onTreeCheck(const QString &treeId, const QString &email, bool isUser, bool checked);
    void onSelectedDelete(int id, const QString &email);
    void onPickerDestroyed(QObject *gone);
    void onRoomPickerDestroyed(QObject *gone);
    // Hides the room picker's drop-down and shows its empty-room label when no room is free.
    void showRoomPickerRooms(bool roomsShown);
    bool formRoomsEmpty() const;
    // Sends the add or reduce request of a person or a department.
    void sendSelectionChange(int id, const QString &email, bool add, bool isUser,
                             std::function<void(int, QVector<ConferenceService::KivoConferenceAttendee>)> answer);
    // A failed selection change: logged, "network_failure" shown for -102.
    void reportSelectionError(const char *what, int error, QWidget *over);
    // Room drop-downs: the form's (target 0) or the room picker's (target 1) with its button.
    KivoListViewEditor *roomEditorOf(int target) const;
    QAbstractButton *roomButtonOf(int target) const;
    static bool isRoomPlaceholder(const QString &text);
    static QDateTime formEnd(const KivoConferenceWindow *window);
    static QDateTime pickerEnd(const KivoConferenceRoomWindow *window);
    void connectRoomEditor();
    void onFormAttendeeCountChanged();
    // Saving: the attendee answer builds and sends the record; the answers close or keep the form.
    void sendConference(int type, const QVector<ConferenceService::KivoConferenceAttendee> &attendees);
    void onCreateAnswer(int error, const QString &conferenceId);
    void onUpdateAnswer(int error);
    // Room problems keep the form open and ask for the free rooms again.
    bool keepFormForRoomError(int error);
    // Detail panel: deleting after the confirmation; the answer's tip.
    void deleteConference(const QString &conferenceId, const QString &instanceId, int flag);
    void onDeleteAnswer(int error);
    // "current_page" and "role" of the detail analytics events.
    static QVariantMap detailEventProperties(const ConferenceService::KivoConferenceModel &info);
    static QWidget *homeTipTarget();
    static QWidget *formTipTarget(QWidget *window);
    // 31 when company cell phones are shown, else 29.
    static int accountFieldMask();

    // The editing context could not be opened: the form cannot be saved.
    bool contextFailed = false;

    KivoConferenceController *q;
    QPointer<KivoConferenceWindow> form;
    QPointer<KivoHierarchySearchTableModel> formAttendeeModel;
    QPointer<KivoConferenceRoomModel> formRoomModel;
    QPointer<KivoConferenceSelectMemberWindow> picker;
    // The held windows as plain objects: a window reporting its destruction is no longer of its
    // own class, so it is told apart by address, never through the typed pointer.
    const QObject *pickerObject = nullptr;
    const QObject *roomPickerObject = nullptr;
    QPointer<KivoDefaultPage> noResultPage;
    QPointer<KivoSearchMemberPage> searchPage;
    QPointer<KivoHierarchyPage> treePage;
    QPointer<KivoHierarchySearchTableModel> searchModel;
    QPointer<KivoHierarchyTreeModel> treeModel;
    QPointer<KivoHierarchySearchTableModel> selectedModel;
    QPointer<KivoConferenceRoomWindow> roomPicker;
    QPointer<KivoConferenceRoomDetailTableModel> timeScaleModel;
    QPointer<KivoConferenceRoomDetailTableModel> roomDetailModel;
    QPointer<KivoConferenceDetailWindow> detail;
};
