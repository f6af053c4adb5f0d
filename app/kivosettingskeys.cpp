#include "app/kivosettingskeys.h"

// Groups.
const QString kKivoSettingsApp = QStringLiteral("app");
const QString kKivoSettingsAccessibility = QStringLiteral("accessibility");
const QString kKivoSettingsCamera = QStringLiteral("camera");
const QString kKivoSettingsMicrophone = QStringLiteral("microphone");
const QString kKivoSettingsSpeaker = QStringLiteral("speaker");
const QString kKivoSettingsConferencecreate = QStringLiteral("conferencecreate");
const QString kKivoSettingsRecord = QStringLiteral("record");
const QString kKivoSettingsScreen = QStringLiteral("screen");
const QString kKivoSettingsShareScreen = QStringLiteral("share_screen");
const QString kKivoSettingsVideoQuality = QStringLiteral("video_quality");
const QString kKivoSettingsPersonalcenter = QStringLiteral("personalcenter");
const QString kKivoSettingsHome = QStringLiteral("home");

// Keys of "app": launch time (unsigned), autorun marker (absent until the first start).
const QString kKivoSettingsAppLanuchTime = QStringLiteral("app_lanuch_time");
const QString kKivoSettingsAutorunInited = QStringLiteral("autorun_inited");

// Key of "accessibility": interface language (integer).
const QString kKivoSettingsLanguage = QStringLiteral("language");

// Key of "camera", "microphone" and "speaker": the chosen device (text).
const QString kKivoSettingsDefaultDevice = QStringLiteral("default_device");

// Keys of "camera".
const QString kKivoSettingsDisableCameraEnterRoom = QStringLiteral("disable_camera_enter_room");
const QString kKivoSettingsFitMode = QStringLiteral("fit_mode");
const QString kKivoSettingsFlip = QStringLiteral("flip");
const QString kKivoSettingsSharpness = QStringLiteral("sharpness");

// Keys of "microphone".
const QString kKivoSettingsAgc = QStringLiteral("agc");
const QString kKivoSettingsAutoMutedEnterRoom = QStringLiteral("auto_muted_enter_room");
const QString kKivoSettingsSystemSound = QStringLiteral("system_sound");

// Keys of "conferencecreate" (booleans).
const QString kKivoSettingsAttendeeCamera = QStringLiteral("attendee_camera");
const QString kKivoSettingsAttendeeMicrphone = QStringLiteral("attendee_micrphone");
const QString kKivoSettingsHostCamera = QStringLiteral("host_camera");
const QString kKivoSettingsHostMicrphone = QStringLiteral("host_micrphone");
const QString kKivoSettingsOptionExpand = QStringLiteral("option_expand");

// Keys of "record": area and format (integers), path (folder), open_folder_enabled (boolean).
const QString kKivoSettingsArea = QStringLiteral("area");
const QString kKivoSettingsFormat = QStringLiteral("format");
const QString kKivoSettingsPath = QStringLiteral("path");
const QString kKivoSettingsOpenFolderEnabled = QStringLiteral("open_folder_enabled");

// Keys of "screen".
const QString kKivoSettingsAutoDetect = QStringLiteral("auto_detect");
const QString kKivoSettingsPrimaryWindowName = QStringLiteral("primary_window_name");

// Key of "share_screen".
const QString kKivoSettingsSystemSoundOnShareScreen = QStringLiteral("system_sound_on_share_screen");

// Keys of "video_quality": bitrate and framerate (integers), resolution (size).
const QString kKivoSettingsBitrate = QStringLiteral("bitrate");
const QString kKivoSettingsFramerate = QStringLiteral("framerate");
const QString kKivoSettingsResolution = QStringLiteral("resolution");

// Keys of "personalcenter".
const QString kKivoSettingsScheduleDisplayAll = QStringLiteral("schedule_display_all");
const QString kKivoSettingsScheduleMode = QStringLiteral("schedule_mode");

// Keys of an advertisement slot, in the group the caller names: advertisement id (integer),
const QString kKivoSettingsAdvertisementsId = QStringLiteral("AdvertisementsId");
const QString kKivoSettingsCloseTimeStamp = QStringLiteral("CloseTimeStamp");

// Settings page ids.
const QString kKivoSettingsPageAbout = QString::fromLatin1("about");
const QString kKivoSettingsPageAccessibility = QString::fromLatin1("accessibility");
const QString kKivoSettingsPageAudio = QString::fromLatin1("audio");
const QString kKivoSettingsPageCamera = QString::fromLatin1("camera");
const QString kKivoSettingsPageFeedback = QString::fromLatin1("feedback");
const QString kKivoSettingsPageNetwork = QString::fromLatin1("network");
const QString kKivoSettingsPageRecord = QString::fromLatin1("record");
const QString kKivoSettingsPageSecurity = QString::fromLatin1("security");
const QString kKivoSettingsPageStatistics = QString::fromLatin1("statistics");
const QString kKivoSettingsPageVideoQuality = QString::fromLatin1("video_quality");
const QString kKivoSettingsPageWatermark = QString::fromLatin1("watermark");
