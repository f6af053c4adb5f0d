#pragma once
// The meeting scheduling controller, bound to the signed-in account ("conference"). It opens,
// places, wires and closes the meeting form, the attendee picker and the meeting detail panel,
// asks before a changed form is discarded, and reports finished operations to the home screen.

#include "home/kivoaccountcontroller.h"
#include "scheduling/kivoconferenceformoptions.h"
#include "services/kivoconferencemodel.h"

class KivoConferenceControllerPrivate;
class KivoConferenceDetailWindow;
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

    // x = left + (width - w) / 2, y = top + (height - lift - h) / 2 over the reference's global
    // top-left corner.
    static QPoint centredOver(const QWidget *reference, const QSize &size, int lift = 0);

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
    friend class KivoConferenceControllerPrivate;
    KivoConferenceControllerPrivate *d;
};
