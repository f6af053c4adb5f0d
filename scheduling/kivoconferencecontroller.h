#pragma once
// The meeting scheduling controller, bound to the signed-in account ("conference"). It reports
// every successful create, update or delete of a meeting with conferenceOperateSucc(); the
// calendars refresh their meeting days on it.

#include "home/kivoaccountcontroller.h"

class KivoConferenceController : public KivoAccountController
{
    Q_OBJECT

public:
    explicit KivoConferenceController(QObject *parent = nullptr);
    ~KivoConferenceController() override;

    // Closes the windows of meeting scheduling (none are built yet).
    void closeAllWindows();
    // Slides the meeting detail window out when it is shown (none is built yet).
    void hideConferenceDetailWindow();

signals:
    void conferenceOperateSucc();
    // Join a meeting from its detail window.
    void enterConferenceRequest(QString conferenceId, QString instanceId, QString from, int hostId);
};
