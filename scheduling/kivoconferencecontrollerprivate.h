#pragma once
// The scheduling controller's windows and models while they are open.

#include <QObject>
#include <QPointer>

class KivoConferenceController;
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
class KivoWindow;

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
