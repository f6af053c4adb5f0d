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

signals:
    void conferenceOperateSucc();
};
