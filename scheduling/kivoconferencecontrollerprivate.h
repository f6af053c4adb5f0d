#pragma once
// The scheduling controller's windows and models while they are open.

#include <QObject>
#include <QDateTime>
#include <QPointer>
#include <QVector>

#include <functional>

#include "services/kivoconferenceattendee.h"

class KivoConferenceController;
class QModelIndex;
class QWidget;
class KivoConferenceDetailWindow;
class KivoConferenceHomeWindow;
class KivoConferenceRoomModel;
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
    void connectRoomEditor();
    void onFormAttendeeCountChanged();
    // 31 when company cell phones are shown, else 29.
    static int accountFieldMask();

    // The editing context could not be opened: the form cannot be saved.
    bool contextFailed = false;

    KivoConferenceController *q;
    QPointer<KivoConferenceWindow> form;
    QPointer<KivoHierarchySearchTableModel> formAttendeeModel;
    QPointer<KivoConferenceRoomModel> formRoomModel;
    QPointer<KivoConferenceSelectMemberWindow> picker;
    QPointer<KivoDefaultPage> noResultPage;
    QPointer<KivoSearchMemberPage> searchPage;
    QPointer<KivoHierarchyPage> treePage;
    QPointer<KivoHierarchySearchTableModel> searchModel;
    QPointer<KivoHierarchyTreeModel> treeModel;
    QPointer<KivoHierarchySearchTableModel> selectedModel;
    QPointer<KivoWindow> roomPicker;
    QPointer<KivoConferenceDetailWindow> detail;
};
