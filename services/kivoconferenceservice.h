#pragma once
// The client's gateway to the backend for meetings: schedules, details, creating, editing and
// deleting meetings, joining, leaving, ending, locking and unlocking a running meeting and
// asking its status, the scheduling screens' editing context with its attendee selection, the
// attendance history and the meeting rooms, plus the rules and builders of the scheduling
// screens. Every reply of the data-collection library reaches the asker once, on
// the GUI thread; replies for askers that are gone are dropped.
//
// The core service locator creates the one instance (no parent) and calls initialize().
// GUI thread only, except conferenceStatusChanged, which is emitted on the library thread
// (receivers in the GUI thread get it queued under the automatic connection).

#include "services/kivoconferencemodel.h"

#include "services/kivoconferenceroomschdule.h"

#include <QDateTime>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QSharedPointer>
#include <QVector>

#include <functional>

namespace AccountService {
class KivoAccountModel;
}

class KivoConferenceServicePrivate;

class KivoConferenceService : public QObject
{
    Q_OBJECT

public:
    explicit KivoConferenceService(QObject *parent = nullptr);
    ~KivoConferenceService() override;

    void initialize();

    // Schedules, details and editing. Each returns false when the library refused the
    // request; the completion then never runs.
    // One page (16 meetings) of the period; a null begin or end is sent as 0. displayAll also
    // asks for ended meetings. flag is passed on unchanged.
    bool querySchedule(const QDateTime &begin, const QDateTime &end, int page, int flag, bool displayAll,
                       QPointer<QObject> caller,
                       std::function<void(int, QVector<ConferenceService::KivoConferenceModel>)> callback);
    // The days of the period that have meetings.
    bool getSchedule(const QDateTime &begin, const QDateTime &end, QPointer<QObject> caller,
                     std::function<void(int, QSet<QDateTime>)> callback);
    bool queryConference(const QString &conferenceId, const QString &instanceId, QPointer<QObject> caller,
                         std::function<void(int, ConferenceService::KivoConferenceModel)> callback);
    // Completion: error code, conference id, begin time.
    bool createConference(const ConferenceService::KivoConferenceModel &conference, QPointer<QObject> caller,
                          std::function<void(int, QString, QDateTime)> callback);
    bool updateConference(const ConferenceService::KivoConferenceModel &conference, QPointer<QObject> caller,
                          std::function<void(int, QString, QDateTime)> callback);
    // flag: the scope when one occurrence of a repeating meeting is deleted (1 or 2).
    bool deleteConference(const QString &conferenceId, const QString &instanceId, int flag,
                          QPointer<QObject> caller, std::function<void(int)> callback);
    bool queryPassword(const QString &conferenceId, const QString &instanceId, QPointer<QObject> caller,
                       std::function<void(int, QString)> callback);

    // The editing context of the scheduling screens and its attendee selection. The selection
    // answers list, in this order, the selected and unselected departments, then the selected
    // and unselected people.
    using AttendeesCallback = std::function<void(int, QVector<ConferenceService::KivoConferenceAttendee>)>;
    bool beginConferenceContext(QPointer<QObject> caller, std::function<void(int)> callback);
    bool endConferenceContext(QPointer<QObject> caller, std::function<void(int)> callback);
    bool addAttendeeToConference(uint id, const QString &email, QPointer<QObject> caller, AttendeesCallback callback);
    bool reduceAttendeeToConference(uint id, const QString &email, QPointer<QObject> caller,
                                    AttendeesCallback callback);
    bool addDepartmentToConference(uint id, QPointer<QObject> caller, AttendeesCallback callback);
    bool reduceDepartmentToConference(uint id, QPointer<QObject> caller, AttendeesCallback callback);
    bool querySelectedAttendees(QPointer<QObject> caller, AttendeesCallback callback);
    // Goes back to the selection remembered by the last saveSelectedAttendees.
    bool restoreSelectedAttendees(QPointer<QObject> caller, AttendeesCallback callback);
    // Remembers the current selection; no answer.
    bool saveSelectedAttendees();
    // The attendees of the meeting in the context.
    bool queryAttendees(QPointer<QObject> caller, AttendeesCallback callback);

    // Attendance history (pairs of room number as shown and join time, newest first) and
    // meeting rooms.
    bool queryAttendHistoryRecord(QPointer<QObject> caller,
                                  std::function<void(int, QVector<QPair<QString, QString>>)> callback);
    // No answer; an empty room number is not sent and counts as done.
    bool deleteAttendHistoryRecord(const QString &roomNumber);
    // The rooms of the company with whether each is occupied in the period (the conference
    // being edited does not count).
    bool queryAvaliableRoom(const QDateTime &begin, const QDateTime &end, const QString &conferenceId,
                            QPointer<QObject> caller,
                            std::function<void(int, QVector<ConferenceService::KivoConferenceRoom>)> callback);
    bool queryRoomSchedule(const QDateTime &begin, const QDateTime &end, QPointer<QObject> caller,
                           std::function<void(int, QVector<ConferenceService::KivoConferenceRoomSchdule>)> callback);

    // Joining and controlling a meeting. Each returns false when the library refused the
    // request; the completion then never runs.
    bool attendConference(const QString &tokenId, const QString &password, bool recordHistory,
                          QPointer<QObject> caller,
                          std::function<void(int, ConferenceService::KivoConferenceModel, QString)> callback);
    bool quitConference(QPointer<QObject> caller, std::function<void(int)> callback);
    bool endConference(const QString &roomId, QPointer<QObject> caller, std::function<void(int)> callback);
    bool lockConference(const QString &roomId, QPointer<QObject> caller, std::function<void(int)> callback);
    bool unlockConference(const QString &roomId, QPointer<QObject> caller, std::function<void(int)> callback);
    // The answer comes as conferenceStatusChanged, only when the backend gives one.
    void queryConferenceStatus(const QString &roomId);

    // Rules and builders (see KivoConferenceRules).
    static QString joinErrorMessage(int code);
    static ConferenceService::KivoConferenceModel
    buildConferenceModel(const QString &subject, const QDateTime &beginTime, qint32 durationMinutes,
                         const QString &password, const ConferenceService::KivoConferenceRecurrence &recurrence,
                         const QVector<ConferenceService::KivoConferenceAttendee> &attendees,
                         const ConferenceService::KivoConferenceSettings &settings,
                         const ConferenceService::KivoConferenceRoom &room,
                         const QSharedPointer<AccountService::KivoAccountModel> &signedIn);
    static ConferenceService::KivoConferenceModel
    buildUpdatedConferenceModel(const QString &conferenceId, const QString &subject, const QDateTime &beginTime,
                                qint32 durationMinutes, const QString &password,
                                const ConferenceService::KivoConferenceRecurrence &recurrence,
                                const ConferenceService::KivoConferenceAttendee &host,
                                const QVector<ConferenceService::KivoConferenceAttendee> &attendees,
                                const ConferenceService::KivoConferenceSettings &settings,
                                const ConferenceService::KivoConferenceRoom &room, const QString &instanceId,
                                qint32 updateFlag);
    static ConferenceService::KivoConferenceRecurrence makeWeeklyRecurrence();
    static QString createConferenceJson(const ConferenceService::KivoConferenceModel &model);
    static QString updateConferenceJson(const ConferenceService::KivoConferenceModel &model);

signals:
    // A meeting was created, changed, deleted or ended.
    void conferenceChanged();
    void conferenceStatusChanged(int status, int lockStatus);

private:
    friend class KivoConferenceServicePrivate;
    KivoConferenceServicePrivate *d;
};
