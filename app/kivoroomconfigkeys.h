#pragma once
// Keys of the room configuration that the service side sets for a meeting, read through
// KivoPreference::getRoomConfig with a default of the reader's own (outside a meeting the
// default is the answer), and the table of camera and sharing resolutions that
// "camera_resolution", "max_sharing_screen_resolution" and "max_sharing_media_resolution" index.

#include <QSize>
#include <QString>
#include <QVector>

extern const QString kKivoRoomConfigAllowUseCamera;
extern const QString kKivoRoomConfigAllowUseMic;
extern const QString kKivoRoomConfigCameraResolution;
extern const QString kKivoRoomConfigVideoFps;
extern const QString kKivoRoomConfigResolutionControlMemberCountThreshold;
extern const QString kKivoRoomConfigHostControlOthersCamera;
extern const QString kKivoRoomConfigMaxMeetingRoomVideoRowCount;
extern const QString kKivoRoomConfigMaxMeetingRoomVideoColumnCount;
extern const QString kKivoRoomConfigMaxSharingScreenResolution;
extern const QString kKivoRoomConfigMaxSharingScreenVideoFps;
extern const QString kKivoRoomConfigMaxSharingMediaResolution;
extern const QString kKivoRoomConfigMaxSharingMediaVideoFps;
extern const QString kKivoRoomConfigEnableMediaVideoSvc;
extern const QString kKivoRoomConfigEnableScreenshareWatermark;
extern const QString kKivoRoomConfigMaxSharingWhiteboardsCount;
extern const QString kKivoRoomConfigEnableLocalRecording;
extern const QString kKivoRoomConfigEnableLockOrUnlockMeeting;
extern const QString kKivoRoomConfigEnableAllTurnOnOffMic;
extern const QString kKivoRoomConfigMaxAssistantModeratorCount;
extern const QString kKivoRoomConfigShowPeopleInOut;
extern const QString kKivoRoomConfigEnableCopyImText;
extern const QString kKivoRoomConfigEnableNoiseSuppress;
extern const QString kKivoRoomConfigTrafficControlStrategy;
extern const QString kKivoRoomConfigMaxFileSize;
extern const QString kKivoRoomConfigMaxSharedFilesCount;

// Resolutions by row: 1 3840x2160, 2 1920x1080, 3 1280x720, 4 640x360, 5 320x180.
// A configured value v selects the element at index v - 1.
extern const QVector<QSize> kKivoRoomConfigResolutions;

// The size of row `row`; a row outside the table selects `defaultRow` instead (the reader's
// default, which must be a row of the table).
QSize kivoRoomConfigResolution(int row, int defaultRow);
