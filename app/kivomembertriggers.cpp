/*
 * Defines the trigger names and maps a trigger with its state to a UI text. The lookup is a chain
 * of exact string comparisons that keeps no state, so the result depends only on the two arguments
 * and the text constants.
 */
#include "app/kivomembertriggers.h"

#include "app/kivouitexts.h"

const QString kKivoMemberTriggerLockOrUnlockConference = QString::fromLatin1("lock_or_unlock_conference");
const QString kKivoMemberTriggerLockOrUnlockConferenceFailed = QString::fromLatin1("lock_or_unlock_conference_failed");
// The value is spelled "micrphone" and compared exactly, so code that passes a trigger should use
// the constant and not type the text.
const QString kKivoMemberTriggerCloseAllMicrphone = QString::fromLatin1("close_all_micrphone");
const QString kKivoMemberTriggerOpenAllMicrphone = QString::fromLatin1("open_all_micrphone");
const QString kKivoMemberTriggerCloseAllCamera = QString::fromLatin1("close_all_camera");
const QString kKivoMemberTriggerCloseAllMicrphoneFailed = QString::fromLatin1("close_all_micrphone_failed");
const QString kKivoMemberTriggerOpenAllMicrphoneFailed = QString::fromLatin1("open_all_micrphone_failed");
const QString kKivoMemberTriggerCloseAllCameraFailed = QString::fromLatin1("close_all_camera_failed");
const QString kKivoMemberTriggerAllowCameraControl = QString::fromLatin1("allow_camera_control");
const QString kKivoMemberTriggerAllowCameraControlFailed = QString::fromLatin1("allow_camera_control_failed");
const QString kKivoMemberTriggerAllowMicrphoneControl = QString::fromLatin1("allow_micrphone_control");
const QString kKivoMemberTriggerAllowMicrphoneControlFailed = QString::fromLatin1("allow_micrphone_control_failed");

// For the lock triggers `state` picks lock or unlock; for the all-member triggers it picks the
// plain text (true) or the "by_host" text (false).
QString kivoMemberTriggerText(const QString &triggerType, bool state)
{
    if (triggerType == kKivoMemberTriggerLockOrUnlockConference)
        return state ? kText_lock_conference_toast : kText_unlock_conference_toast;
    if (triggerType == kKivoMemberTriggerLockOrUnlockConferenceFailed)
        return state ? kText_lock_conference_failed : kText_unlock_conference_failed;
    if (triggerType == kKivoMemberTriggerCloseAllMicrphone)
        return state ? kText_all_attendee_mic_off : kText_all_attendee_mic_off_by_host;
    if (triggerType == kKivoMemberTriggerOpenAllMicrphone)
        return state ? kText_all_attendee_mic_on : kText_all_attendee_mic_on_by_host;
    if (triggerType == kKivoMemberTriggerCloseAllCamera)
        return state ? kText_all_attendee_camera_off : kText_all_attendee_camera_off_by_host;
    // Seven of the twelve triggers above end here, as does an unknown one, so callers must expect
    // an empty text.
    return QString();
}
