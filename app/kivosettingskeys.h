#pragma once
// Names of the ini settings: groups, the keys inside them, and the ids of the settings pages.
// A group is opened around each access and closed again; the same key name may live in several
// groups ("default_device" in "camera", "microphone" and "speaker") and names a different value
// in each. Page ids and groups with the same text ("record", "camera", "accessibility",
// "video_quality") are separate constants.

#include <QString>

// Groups.
extern const QString kKivoSettingsApp;
extern const QString kKivoSettingsAccessibility;
extern const QString kKivoSettingsCamera;
extern const QString kKivoSettingsMicrophone;
extern const QString kKivoSettingsSpeaker;
extern const QString kKivoSettingsConferencecreate;
extern const QString kKivoSettingsRecord;
extern const QString kKivoSettingsScreen;
extern const QString kKivoSettingsShareScreen;
extern const QString kKivoSettingsVideoQuality;
extern const QString kKivoSettingsPersonalcenter;
extern const QString kKivoSettingsHome;

// Keys of "app": launch time (unsigned), autorun marker (absent until the first start).
extern const QString kKivoSettingsAppLanuchTime;
extern const QString kKivoSettingsAutorunInited;

// Key of "accessibility": interface language (integer).
extern const QString kKivoSettingsLanguage;

// Key of "camera", "microphone" and "speaker": the chosen device (text).
extern const QString kKivoSettingsDefaultDevice;

// Keys of "camera".
extern const QString kKivoSettingsDisableCameraEnterRoom;
extern const QString kKivoSettingsFitMode;
extern const QString kKivoSettingsFlip;
extern const QString kKivoSettingsSharpness;

// Keys of "microphone".
extern const QString kKivoSettingsAgc;
extern const QString kKivoSettingsAutoMutedEnterRoom;
extern const QString kKivoSettingsSystemSound;

// Keys of "conferencecreate" (booleans).
extern const QString kKivoSettingsAttendeeCamera;
extern const QString kKivoSettingsAttendeeMicrphone;
extern const QString kKivoSettingsHostCamera;
extern const QString kKivoSettingsHostMicrphone;
extern const QString kKivoSettingsOptionExpand;

// Keys of "record": area and format (integers), path (folder), open_folder_enabled (boolean).
extern const QString kKivoSettingsArea;
extern const QString kKivoSettingsFormat;
extern const QString kKivoSettingsPath;
extern const QString kKivoSettingsOpenFolderEnabled;

// Keys of "screen".
extern const QString kKivoSettingsAutoDetect;
extern const QString kKivoSettingsPrimaryWindowName;

// Key of "share_screen".
extern const QString kKivoSettingsSystemSoundOnShareScreen;

// Keys of "video_quality": bitrate and framerate (integers), resolution (size).
extern const QString kKivoSettingsBitrate;
extern const QString kKivoSettingsFramerate;
extern const QString kKivoSettingsResolution;

// Keys of "personalcenter".
extern const QString kKivoSettingsScheduleDisplayAll;
extern const QString kKivoSettingsScheduleMode;

// Keys of an advertisement slot, in the group the caller names: advertisement id (integer),
// close time (unsigned 64-bit, seconds since 1970).
extern const QString kKivoSettingsAdvertisementsId;
extern const QString kKivoSettingsCloseTimeStamp;

// Settings page ids.
extern const QString kKivoSettingsPageAbout;
extern const QString kKivoSettingsPageAccessibility;
extern const QString kKivoSettingsPageAudio;
extern const QString kKivoSettingsPageCamera;
extern const QString kKivoSettingsPageFeedback;
extern const QString kKivoSettingsPageNetwork;
extern const QString kKivoSettingsPageRecord;
extern const QString kKivoSettingsPageSecurity;
extern const QString kKivoSettingsPageStatistics;
extern const QString kKivoSettingsPageVideoQuality;
extern const QString kKivoSettingsPageWatermark;
