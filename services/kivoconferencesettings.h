#pragma once
// The media and waiting-room switches of a conference.

#include <QJsonObject>
#include <QMetaType>
#include <QSharedPointer>
#include <QVariantMap>

namespace AccountService {
class KivoAccountModel;
}

namespace ConferenceService {

class KivoConferenceSettings
{
public:
    bool hostCamera = true;
    bool hostMicrophone = true;
    bool attendeeCamera = true;
    bool attendeeMicrophone = true;
    bool automaticRecording = false;
    bool allowAttendeeRecording = false;
    bool enableWait = false;        // waiting room on
    bool enableWaitSetting = false; // the waiting-room switch may be set; never written

    // The four media switches and "enable_wait"; "recording_policy" only when present.
    // An empty map gives false and leaves the record as it was.
    bool fromMap(const QVariantMap &map);
    QJsonObject toJson() const;

    // Start mode for joining the conference hosted by hostId: the host's switches when the
    // account signed in with the account service is that host, else the attendees'.
    // Camera off/mic off 1, off/on 2, on/off 4, on/on 8.
    int enterMediaMode(int hostId) const;
    // The same for a given signed-in account (null when nobody is signed in).
    int enterMediaMode(qint32 hostId, const QSharedPointer<AccountService::KivoAccountModel> &signedIn) const;
};

} // namespace ConferenceService

Q_DECLARE_METATYPE(ConferenceService::KivoConferenceSettings)
