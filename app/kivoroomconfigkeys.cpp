/*
 * Gives the room configuration keys their text and turns a configured row number into a picture
 * size. The keys are plain strings with no logic; the values of the three resolution keys are rows
 * for kivoRoomConfigResolution, which looks them up in the table. Including the header gives these
 * const objects external linkage, which a const at namespace scope would otherwise lack.
 */
#include "app/kivoroomconfigkeys.h"

const QString kKivoRoomConfigAllowUseCamera = QStringLiteral("allow_use_camera");
const QString kKivoRoomConfigAllowUseMic = QStringLiteral("allow_use_mic");
const QString kKivoRoomConfigCameraResolution = QStringLiteral("camera_resolution");
const QString kKivoRoomConfigVideoFps = QStringLiteral("video_fps");
const QString kKivoRoomConfigResolutionControlMemberCountThreshold = QStringLiteral("resolution_control_member_count_threshold");
const QString kKivoRoomConfigHostControlOthersCamera = QStringLiteral("host_control_others_camera");
const QString kKivoRoomConfigMaxMeetingRoomVideoRowCount = QStringLiteral("max_meeting_room_video_row_count");
const QString kKivoRoomConfigMaxMeetingRoomVideoColumnCount = QStringLiteral("max_meeting_room_video_column_count");
// The value is a table row, not a pixel count: 2 stands for 1920x1080.
const QString kKivoRoomConfigMaxSharingScreenResolution = QStringLiteral("max_sharing_screen_resolution");
const QString kKivoRoomConfigMaxSharingScreenVideoFps = QStringLiteral("max_sharing_screen_video_fps");
const QString kKivoRoomConfigMaxSharingMediaResolution = QStringLiteral("max_sharing_media_resolution");
const QString kKivoRoomConfigMaxSharingMediaVideoFps = QStringLiteral("max_sharing_media_video_fps");
const QString kKivoRoomConfigEnableMediaVideoSvc = QStringLiteral("enable_media_video_svc");
const QString kKivoRoomConfigEnableScreenshareWatermark = QStringLiteral("enable_screenshare_watermark");
const QString kKivoRoomConfigMaxSharingWhiteboardsCount = QStringLiteral("max_sharing_whiteboards_count");
const QString kKivoRoomConfigEnableLocalRecording = QStringLiteral("enable_local_recording");
const QString kKivoRoomConfigEnableLockOrUnlockMeeting = QStringLiteral("enable_lock_or_unlock_meeting");
const QString kKivoRoomConfigEnableAllTurnOnOffMic = QStringLiteral("enable_all_turn_on_off_mic");
const QString kKivoRoomConfigMaxAssistantModeratorCount = QStringLiteral("max_assistant_moderator_count");
const QString kKivoRoomConfigShowPeopleInOut = QStringLiteral("show_people_in_out");
const QString kKivoRoomConfigEnableCopyImText = QStringLiteral("enable_copy_im_text");
const QString kKivoRoomConfigEnableNoiseSuppress = QStringLiteral("enable_noise_suppress");
const QString kKivoRoomConfigTrafficControlStrategy = QStringLiteral("traffic_control_strategy");
const QString kKivoRoomConfigMaxFileSize = QStringLiteral("max_file_size");
const QString kKivoRoomConfigMaxSharedFilesCount = QStringLiteral("max_shared_files_count");

// The position is the row number, so inserting or reordering sizes changes what already configured
// values mean.
const QVector<QSize> kKivoRoomConfigResolutions = {
    QSize(3840, 2160), QSize(1920, 1080), QSize(1280, 720), QSize(640, 360), QSize(320, 180),
};

// Rows count from 1: row 2 reads index 1 and gives 1920x1080, while row 0 with default 3 gives
// 1280x720.
QSize kivoRoomConfigResolution(int row, int defaultRow)
{
    const int count = kKivoRoomConfigResolutions.size();
    if (row < 1 || row > count)
        row = defaultRow;
    // Checked again because the default may lie outside too: row 9 with default 0 gives QSize(),
    // whose isValid() is false.
    if (row < 1 || row > count)
        return QSize();
    // at() needs an index inside the vector; the checks above leave 0 to 4.
    return kKivoRoomConfigResolutions.at(row - 1);
}
