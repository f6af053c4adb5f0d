#include "services/kivoconferenceservice.h"

#include "platform/kivoappdc/kivoappdc.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivomask.h"
#include "services/kivoappmiscservice.h"
#include "services/kivoconferencerules.h"
#include "services/kivoconferenceserviceprivate.h"
#include "services/kivocoreservice.h"

using ConferenceService::KivoConferenceAttendee;
using ConferenceService::KivoConferenceModel;
using ConferenceService::KivoConferenceRecurrence;
using ConferenceService::KivoConferenceRoom;
using ConferenceService::KivoConferenceSettings;

namespace {
constexpr const char *kModule = "Conference";
}

KivoConferenceService::KivoConferenceService(QObject *parent)
    : QObject(parent)
{
    d = new KivoConferenceServicePrivate(this);
}

KivoConferenceService::~KivoConferenceService()
{
    delete d;
    d = nullptr;
}

void KivoConferenceService::initialize()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
}

bool KivoConferenceService::attendConference(const QString &tokenId, const QString &password, bool recordHistory,
                                             QPointer<QObject> caller,
                                             std::function<void(int, KivoConferenceModel, QString)> callback)
{
    // Errors held back for a sign-in no longer matter once the user joins a meeting.
    if (KivoAppMiscService *appMisc = KivoCoreService::instance()->appMiscService())
        appMisc->enablePendingAppdcLoginedErrorCode(false);
    KIVO_LOG(kModule, "[%s][%s] token id:%s, password:%s", tokenId.toUtf8().constData(),
             kivoMask(password).toUtf8().constData());
    const KivoSeq seq =
        kivo_appdc_conference_attend(tokenId.toUtf8().constData(), password.toUtf8().constData(), recordHistory ? 1 : 0);
    if (!d->attendTable.store(seq, caller, std::move(callback))) {
        KIVO_LOG(kModule, "[%s][%s] fail to attend conference");
        return false;
    }
    return true;
}

bool KivoConferenceService::quitConference(QPointer<QObject> caller, std::function<void(int)> callback)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (!d->statusTable.store(kivo_appdc_conference_quit(), caller, std::move(callback))) {
        KIVO_LOG(kModule, "[%s][%s] fail to quit conference");
        return false;
    }
    return true;
}

bool KivoConferenceService::endConference(const QString &roomId, QPointer<QObject> caller,
                                          std::function<void(int)> callback)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (!d->statusTable.store(kivo_appdc_conference_end(roomId.toUtf8().constData()), caller, std::move(callback))) {
        KIVO_LOG(kModule, "[%s][%s] fail to end conference");
        return false;
    }
    return true;
}

bool KivoConferenceService::lockConference(const QString &roomId, QPointer<QObject> caller,
                                           std::function<void(int)> callback)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (!d->statusTable.store(kivo_appdc_conference_lock(roomId.toUtf8().constData()), caller, std::move(callback))) {
        KIVO_LOG(kModule, "[%s][%s] fail to lock conference");
        return false;
    }
    return true;
}

bool KivoConferenceService::unlockConference(const QString &roomId, QPointer<QObject> caller,
                                             std::function<void(int)> callback)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (!d->statusTable.store(kivo_appdc_conference_unlock(roomId.toUtf8().constData()), caller,
                              std::move(callback))) {
        KIVO_LOG(kModule, "[%s][%s] fail to unlock conference");
        return false;
    }
    return true;
}

void KivoConferenceService::queryConferenceStatus(const QString &roomId)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (kivo_appdc_conference_query_status(roomId.toUtf8().constData()) == 0)
        KIVO_LOG(kModule, "[%s][%s] fail to queryConferenceStatus");
}

QString KivoConferenceService::joinErrorMessage(int code)
{
    return KivoConferenceRules::joinErrorMessage(code);
}

KivoConferenceModel KivoConferenceService::buildConferenceModel(
    const QString &subject, const QDateTime &beginTime, qint32 durationMinutes, const QString &password,
    const KivoConferenceRecurrence &recurrence, const QVector<KivoConferenceAttendee> &attendees,
    const KivoConferenceSettings &settings, const KivoConferenceRoom &room,
    const QSharedPointer<AccountService::KivoAccountModel> &signedIn)
{
    return KivoConferenceRules::buildConferenceModel(subject, beginTime, durationMinutes, password, recurrence,
                                                     attendees, settings, room, signedIn);
}

KivoConferenceModel KivoConferenceService::buildUpdatedConferenceModel(
    const QString &conferenceId, const QString &subject, const QDateTime &beginTime, qint32 durationMinutes,
    const QString &password, const KivoConferenceRecurrence &recurrence, const KivoConferenceAttendee &host,
    const QVector<KivoConferenceAttendee> &attendees, const KivoConferenceSettings &settings,
    const KivoConferenceRoom &room, const QString &instanceId, qint32 updateFlag)
{
    return KivoConferenceRules::buildUpdatedConferenceModel(conferenceId, subject, beginTime, durationMinutes,
                                                            password, recurrence, host, attendees, settings, room,
                                                            instanceId, updateFlag);
}

KivoConferenceRecurrence KivoConferenceService::makeWeeklyRecurrence()
{
    return KivoConferenceRules::makeWeeklyRecurrence();
}

QString KivoConferenceService::createConferenceJson(const KivoConferenceModel &model)
{
    return KivoConferenceRules::createConferenceJson(model);
}

QString KivoConferenceService::updateConferenceJson(const KivoConferenceModel &model)
{
    return KivoConferenceRules::updateConferenceJson(model);
}
