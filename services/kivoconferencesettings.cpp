/*
 * Moves a conference's media, waiting-room and recording switches between their map and JSON forms
 * and derives the start mode for joining. Reading and writing share the same keys, with the two
 * recording switches nested under "recording_policy". The mode is chosen in the two-argument
 * enterMediaMode(); the shorter form only looks up the signed-in account for it.
 */
#include "services/kivoconferencesettings.h"

#include "services/kivoaccountmodel.h"
#include "services/kivoaccountservice.h"
#include "services/kivocoreservice.h"

namespace ConferenceService {

namespace {
const QString kRecordingPolicy = QStringLiteral("recording_policy");
const QString kAutomaticRecording = QStringLiteral("automatic_recording");
const QString kAllowAttendeeRecording = QStringLiteral("allow_attendee_recording");
} // namespace

bool KivoConferenceSettings::fromMap(const QVariantMap &map)
{
    if (map.isEmpty())
        return false;
    // A key missing from a non-empty map reads as false here, not as the member's default of true.
    hostCamera = map.value(QStringLiteral("enable_host_cam")).toBool();
    hostMicrophone = map.value(QStringLiteral("enable_host_mic")).toBool();
    attendeeCamera = map.value(QStringLiteral("enable_attendee_cam")).toBool();
    attendeeMicrophone = map.value(QStringLiteral("enable_attendee_mic")).toBool();
    enableWait = map.value(QStringLiteral("enable_wait")).toBool();
    // Without a policy in the map both recording switches keep their earlier values.
    if (map.contains(kRecordingPolicy)) {
        const QVariantMap policy = map.value(kRecordingPolicy).toMap();
        automaticRecording = policy.value(kAutomaticRecording).toBool();
        allowAttendeeRecording = policy.value(kAllowAttendeeRecording).toBool();
    }
    return true;
}

QJsonObject KivoConferenceSettings::toJson() const
{
    QJsonObject policy;
    policy.insert(kAutomaticRecording, automaticRecording);
    policy.insert(kAllowAttendeeRecording, allowAttendeeRecording);

    QJsonObject object;
    object.insert(QStringLiteral("enable_host_cam"), hostCamera);
    object.insert(QStringLiteral("enable_host_mic"), hostMicrophone);
    object.insert(QStringLiteral("enable_attendee_cam"), attendeeCamera);
    object.insert(QStringLiteral("enable_attendee_mic"), attendeeMicrophone);
    object.insert(QStringLiteral("enable_wait"), enableWait);
    object.insert(kRecordingPolicy, policy);
    return object;
}

int KivoConferenceSettings::enterMediaMode(int hostId) const
{
    // With no account service the null account makes the joiner count as an attendee.
    const KivoAccountService *accounts = KivoCoreService::instance()->accountService();
    return enterMediaMode(hostId, accounts ? accounts->currentAccount()
                                           : QSharedPointer<AccountService::KivoAccountModel>());
}

int KivoConferenceSettings::enterMediaMode(qint32 hostId,
                                           const QSharedPointer<AccountService::KivoAccountModel> &signedIn) const
{
    // The host id is compared as unsigned, so -1 would be matched as 4294967295.
    const bool isHost = signedIn && static_cast<quint32>(hostId) == signedIn->m_id;
    const bool camera = isHost ? hostCamera : attendeeCamera;
    const bool microphone = isHost ? hostMicrophone : attendeeMicrophone;
    // Camera on with microphone off returns 4; both off falls through to 1.
    if (camera)
        return microphone ? 8 : 4;
    return microphone ? 2 : 1;
}

} // namespace ConferenceService
