#pragma once
// The client's gateway to the backend for meetings: joining, leaving, ending, locking and
// unlocking a running meeting and asking its status, plus the rules and builders of the
// scheduling screens. Every reply of the data-collection library reaches the asker once, on
// the GUI thread; replies for askers that are gone are dropped.
//
// The core service locator creates the one instance (no parent) and calls initialize().
// GUI thread only, except conferenceStatusChanged, which is emitted on the library thread
// (receivers in the GUI thread get it queued under the automatic connection).

#include "services/kivoconferencemodel.h"

#include <QObject>
#include <QPointer>
#include <QSharedPointer>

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
