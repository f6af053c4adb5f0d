#pragma once
// Trigger types of the participants panel's notices. A trigger type and the boolean state pick
// the notice text; the "..._failed" triggers of the all-member switches and the camera and
// microphone control triggers have no text.

#include <QString>

extern const QString kKivoMemberTriggerLockOrUnlockConference;
extern const QString kKivoMemberTriggerLockOrUnlockConferenceFailed;
extern const QString kKivoMemberTriggerCloseAllMicrphone;
extern const QString kKivoMemberTriggerOpenAllMicrphone;
extern const QString kKivoMemberTriggerCloseAllCamera;
extern const QString kKivoMemberTriggerCloseAllMicrphoneFailed;
extern const QString kKivoMemberTriggerOpenAllMicrphoneFailed;
extern const QString kKivoMemberTriggerCloseAllCameraFailed;
extern const QString kKivoMemberTriggerAllowCameraControl;
extern const QString kKivoMemberTriggerAllowCameraControlFailed;
extern const QString kKivoMemberTriggerAllowMicrphoneControl;
extern const QString kKivoMemberTriggerAllowMicrphoneControlFailed;

// The UI text of a notice for `triggerType` in `state`; empty when no text belongs to it.
QString kivoMemberTriggerText(const QString &triggerType, bool state);
