#pragma once
// The meeting scheduling controller, bound to the signed-in account ("conference"). It opens,
// places, wires and closes the meeting form, the attendee picker and the meeting detail panel,
// asks before a changed form is discarded, and reports finished operations to the home screen.

#include "home/kivoaccountcontroller.h"
#include "scheduling/kivoconferenceformoptions.h"
#include "services/kivoconferencemodel.h"
#include "services/kivoconferenceroom.h"

#include <functional>

class KivoConferenceControllerPrivate;
class KivoConferenceDetailWindow;
class KivoConferenceRoomWindow;
class KivoConferenceSelectMemberWindow;
class KivoConferenceWindow;

class KivoConferenceController : public KivoAccountController
{
    Q_OBJECT

public:
    explicit KivoConferenceController(QObject *parent = nullptr);
    ~KivoConferenceController() override;

    void showConferenceWindow(const ConferenceService::KivoConferenceModel &info, int type,
                              const KivoConferenceFormOptions &options);
    void showConferenceDetailWindow(QWidget *parent);
    void setConferenceDetailId(const QString &conferenceId, const QString &instanceId);
    void displayConferenceDetail(const ConferenceService::KivoConferenceModel &info);
    void showConferenceDetailError(const QString &message);
    void hideConferenceDetailWindow();
    void closeAllWindows();
    KivoConferenceDetailWindow *conferenceDetailWindow() const;
    KivoConferenceWindow *conferenceWindow() const;
    KivoConferenceSelectMemberWindow *memberSelectWindow() const;
    KivoConferenceRoomWindow *roomSelectWindow() const;

    // x = left + (width - w) / 2, y = top + (height - lift - h) / 2 over the reference's global
    // top-left corner.
    static QPoint centredOver(const QWidget *reference, const QSize &size, int lift = 0);
    // The room to preselect for attendeeCount people (host included): an exact fit, else the
    // smallest room with seats to spare, else the room that lacks the fewest seats.
    static int bestFitRoomIndex(const QVector<ConferenceService::KivoConferenceRoom> &rooms, int attendeeCount);
    // Queries the free rooms for the form's time again (when the form is open).
    void refreshFormRooms();
    // The message of a failed create, update or delete answer.
    static QString saveErrorText(int errorCode);

signals:
    void conferenceCreate(int err, QString coferenceID);
    void conferenceUpdate(int err);
    void enterConferenceRequest(QString conferenceId, QString instanceId, QString from, int hostId);
    void conferenceOperateSucc();
    void conferenceDetailRefreshRequest(QString conferenceId, QString instanceId);

public slots:
    void onConferenceOperation(int type);
    void onConferenceEidtCancel(int type);
    void onOpenMemberSelectWindow();
    void onSelectAttendeesFinish(bool bConfirm);
    void onSearchKeyWord(QString keyWord, bool bForce);
    void onOpenConferenceRoomSelectWindow();

protected slots:
    void onEnterConferenceDetailRequest(ConferenceService::KivoConferenceModel info);
    void onTryEditConferenceDetailRequest(ConferenceService::KivoConferenceModel info);
    void onTryDelConferenceDetailRequest(bool isRecurrent, QString conferenceId, QString instanceId);
    void onQueryDetailPasswordRequest(QString conferenceId, QString instanceId);

private:
    void initMemberSelectWindow();
    void updateSelectedAttendees(const QVector<ConferenceService::KivoConferenceAttendee> &list);
    void updateSearchCheckStates(const QVector<ConferenceService::KivoConferenceAttendee> &list);
    void updateHierarchyCheckStates(const QVector<ConferenceService::KivoConferenceAttendee> &list);
    // target 0: the form's room drop-down, 1: the room picker's.
    void initRoomSelectWindow();
    void initRoomDetailView();
    // Redraws the picker's time scale for its chosen time and asks for the rooms' bookings.
    void updateRoomDetailView(std::function<void()> done);
    void updateAvaliableRoomEditor(int target, const QDateTime &begin, const QDateTime &end,
                                   std::function<void(int)> done = std::function<void(int)>());

    friend class KivoConferenceControllerPrivate;
    KivoConferenceControllerPrivate *d;
};
