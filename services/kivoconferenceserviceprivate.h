#pragma once
// Hidden state of the conference service: the library registrations, the pending tables (one
// per completion signature) and the reply dispatcher.
//
// Everything runs on the GUI thread except the library callbacks, which only convert their
// arguments and emit conferenceEvent (the status answer emits the service's signal directly).

#include "platform/kivoappdc/kivoappdc.h"
#include "services/kivoconferenceattendee.h"
#include "services/kivoconferencemodel.h"
#include "services/kivoconferenceroom.h"
#include "services/kivoconferenceroomschdule.h"
#include "services/kivopendingtable.h"

#include <QDateTime>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVector>

class KivoConferenceService;

class KivoConferenceServicePrivate : public QObject
{
    Q_OBJECT

public:
    // Reply kinds carried as the key of conferenceEvent.
    enum Key {
        KeyContext = 0,
        KeyDepartment = 1,
        KeyAttendee = 2,
        KeyMembers = 3,
        KeySelectedMembers = 4,
        KeyAttendees = 5,
        KeyPassword = 6,
        KeyCreate = 7,
        KeyDelete = 8,
        KeyUpdate = 9,
        KeyDetails = 10,
        KeyAttend = 11,
        KeySchedule = 12,
        KeyHistory = 13,
        KeyLock = 14,
        KeyUnlock = 15,
        KeyEnd = 16,
        KeyQuit = 17,
        KeyAvailableRooms = 18,
        KeyRoomSchedule = 19,
        KeyScheduleDays = 20,
        KeyLast = 20
    };

    explicit KivoConferenceServicePrivate(KivoConferenceService *service);
    ~KivoConferenceServicePrivate() override;

    void connectCallback();
    void disconnectCallback();

    // The attendee picker's four member lists (see KivoMemberRecordConverter).
    static void groupMemberRecords(const KivoMemberRecord *first, int count, QVariant &result);

    static void conference_schedule_days_callback(KivoSeq seq, int error, const int64_t *times, int count,
                                                  void *userData);

    KivoConferenceService *service = nullptr;

    // Pending tables, in the order of their completion signatures.
    KivoPendingTable<QString, QDateTime> createTable;
    KivoPendingTable<QString> passwordTable;
    KivoPendingTable<ConferenceService::KivoConferenceModel, QString> attendTable;
    KivoPendingTable<QVector<ConferenceService::KivoConferenceAttendee>> attendeesTable;
    KivoPendingTable<ConferenceService::KivoConferenceModel> detailsTable;
    KivoPendingTable<QVector<ConferenceService::KivoConferenceModel>> scheduleTable;
    KivoPendingTable<QVector<QPair<QString, QString>>> historyTable;
    KivoPendingTable<> statusTable;
    KivoPendingTable<QVector<ConferenceService::KivoConferenceAttendee>> selectionTable;
    KivoPendingTable<QVector<ConferenceService::KivoConferenceRoom>> roomTable;
    KivoPendingTable<QVector<ConferenceService::KivoConferenceRoomSchdule>> roomScheduleTable;
    KivoPendingTable<QSet<QDateTime>> scheduleDaysTable;

signals:
    void conferenceEvent(uint seq, int errorCode, int key, QVariant value);

protected slots:
    void onConferenceEvent(uint seq, int errorCode, int key, QVariant value);
};
