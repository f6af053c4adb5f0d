#pragma once
// Value types, enums and constants shared by every class of the room engine and its users.

#include <QMetaType>
#include <QSharedPointer>
#include <QString>
#include <QVariantMap>

// The backend's answer codes (the assistant limit below).
#include "platform/kivoappdc/kivoappdcerrors.h"
// Media value types (window handles, capture states, device errors, stream keys).
#include "platform/kivoroomengine/kivomediatypes.h"
// The room's roles and refusal codes (the room core's, shared with rilo-server).
#include "platform/riloroomcore/riloroomprotocol.h"

class KivoUserModelQt;
class KivoSharingModuleModelQt;
class KivoMessageModelQt;
class KivoRoomModelQt;
class KivoStreamModelQt;

// Shared handles used in signal signatures (registered by KivoRoomEngine::registerMetaType).
using UserModel = QSharedPointer<KivoUserModelQt>;
using SharingModuleModel = QSharedPointer<KivoSharingModuleModelQt>;
using MessageModel = QSharedPointer<KivoMessageModelQt>;
using RoomModel = QSharedPointer<KivoRoomModelQt>;
using StreamModel = QSharedPointer<KivoStreamModelQt>;

// Error codes are plain ints; slots may name them KivoError.
using KivoError = int;

namespace RoomService {
// Layout of the meeting. 3 to 5 are the sharing layouts.
enum LayoutMode : int {
    LayoutModeNone = 0,
    LayoutModeGallery = 1,
    LayoutModeSpeaker = 2,
    LayoutModeSideBySide = 3,
    LayoutModeEmbeddedVideo = 4,
    LayoutModeDataOnly = 5,
    LayoutModeOwnScreenSharing = 6,
};
} // namespace RoomService

// Member roles.
enum KivoUserRole : int {
    KivoUserRoleUnknown = RiloRoomProtocol::RoleUnknown,
    KivoUserRoleHost = RiloRoomProtocol::RoleHost,
    KivoUserRoleAttendee = RiloRoomProtocol::RoleAttendee,
    KivoUserRoleAssistant = RiloRoomProtocol::RoleAssistant,
    KivoUserRoleAdministrator = RiloRoomProtocol::RoleAdministrator,
};

// Member permission bits: 0 = may neither operate nor share; bits 1 and 2 = authorized;
// bit value 2 = may flip pages. Hosts and assistants hold every bit.
constexpr uint kKivoPermissionNone = 0;
constexpr uint kKivoPermissionOperate = 1;
constexpr uint kKivoPermissionFlipPage = 2;
constexpr uint kKivoPermissionAuthorizedMask = 3;
constexpr uint kKivoPermissionAll = 0xFFFFFFFFu;

// Sharing-module types and sub types.
constexpr uint kKivoSharingModuleTypeVideo = 1001;
constexpr uint kKivoSharingModuleTypeCourseware = 1002;
constexpr uint kKivoSharingModuleSubTypeStageWindow = 0;
constexpr uint kKivoSharingModuleSubTypeScreen = 1;
constexpr uint kKivoSharingModuleSubTypeMediaFile = 2;
constexpr uint kKivoSharingModuleSubTypeCourseware = 10;

// Stream play states.
constexpr int kKivoStreamPlayStateNone = -1;
constexpr int kKivoStreamPlayStateStopped = 0;
constexpr int kKivoStreamPlayStatePlaying = 2;


// Media player states (play errors: kKivoMediaError*).
constexpr int kKivoMediaPlayStateIdle = 0;
constexpr int kKivoMediaPlayStateStopped = 1;
constexpr int kKivoMediaPlayStatePlaying = 2;
constexpr int kKivoMediaPlayStatePaused = 3;


// Named error codes.
constexpr int kKivoErrorModuleGone = RiloRoomProtocol::ModuleGone;     // module or canvas no longer exists
constexpr int kKivoErrorAssistantLimit = KIVO_APPDC_ERR_ASSISTANT_LIMIT; // assistant limit reached
constexpr int kKivoErrorNotInRoom = RiloRoomProtocol::NotInRoom;       // request made outside a room
constexpr int kKivoErrorNoPermission = RiloRoomProtocol::NoPermission; // the own role may not do this
constexpr int kKivoErrorNotFound = RiloRoomProtocol::NotFound;         // no such member
constexpr int kKivoErrorNoSender = RiloRoomProtocol::NoSender;         // no sender function registered
constexpr int kKivoErrorInvalidParam = RiloRoomProtocol::InvalidParam; // a request's parameters make no sense

// Chat.
enum KivoMessageType : int { KivoMessageTypeText = 1 };
enum KivoMessageCategory : int {
    KivoMessageCategoryUser = 1,
    KivoMessageCategorySystem = 2,
    KivoMessageCategoryLocalNotice = 101,
};
enum eMessageSendStatus : int {
    eMessageSending = 1,
    eMessageSent = 2,
    eMessageSendFailed = 3,
    eMessageResending = 4,
};


// Sharing-module parameter keys.
inline const QString kKivoSharingModuleId = QStringLiteral("module_id");
inline const QString kKivoSharingModuleType = QStringLiteral("module_type");
inline const QString kKivoSharingModuleSubType = QStringLiteral("module_sub_type");
inline const QString kKivoSharingModuleTitle = QStringLiteral("module_title");
inline const QString kKivoSharingModulePosition = QStringLiteral("module_position");
inline const QString kKivoSharingModuleSize = QStringLiteral("module_size");
inline const QString kKivoSharingModuleZOrder = QStringLiteral("module_z_order");
inline const QString kKivoSharingModuleVisible = QStringLiteral("module_visible");
inline const QString kKivoSharingModuleEnable = QStringLiteral("module_enable");
inline const QString kKivoSharingModuleWindowState = QStringLiteral("module_window_state");
inline const QString kKivoSharingModuleContent = QStringLiteral("module_content");
inline const QString kKivoSharingModuleExtraInfo = QStringLiteral("module_extra_info");
inline const QString kKivoSharingModuleReserved = QStringLiteral("module_reserved");
// Given by the room to every module it makes: creation time (ms) and the creating member.
inline const QString kKivoSharingModuleCreatedTime = QStringLiteral("module_created_time");
inline const QString kKivoSharingModuleCreatorId = QStringLiteral("module_creator_id");

// Member action keys (KivoUserModelQt::action).
inline const QString kKivoUserVideoAction = QStringLiteral("user_video");
inline const QString kKivoUserMuteAction = QStringLiteral("user_mute");
inline const QString kKivoUserSpeakerMuteAction = QStringLiteral("user_speaker_mute");
inline const QString kKivoUserPermissionsAction = QStringLiteral("user_permissions");

// Room control action keys (KivoRoomModelQt::action).
inline const QString kKivoRoomControlLockFlag = QStringLiteral("roomcontrol_lock_flag");
inline const QString kKivoRoomControlAllowControlVideoManually = QStringLiteral("roomcontrol_allow_control_video_manually");
inline const QString kKivoRoomControlAllowControlAudioManually = QStringLiteral("roomcontrol_allow_control_audio_manually");
inline const QString kKivoRoomControlEnableTalk = QStringLiteral("roomcontrol_enable_talk");
inline const QString kKivoRoomControlEnableVideo = QStringLiteral("roomcontrol_enable_video");
inline const QString kKivoRoomControlDisableAudio = QStringLiteral("roomcontrol_disable_audio");
inline const QString kKivoRoomControlEnableAudio = QStringLiteral("roomcontrol_enable_audio");
// Room control key set before the host ends the conference (value "1" ended, "2" deleted).
inline const QString kKivoRoomControlEndFlag = QStringLiteral("roomcontrol_end_flag");

// Side information of a shared media stream.
constexpr int kKivoSideInfoCmdModule = 1001;

// Custom room commands: JSON {"cmd": number as text, "data": object}.
constexpr int kKivoCustomCommandOpenSync = 10001;
constexpr int kKivoCustomCommandConferenceDeleted = 10016;

// Layout-sync state of the room.
struct KivoRemoteLayoutModeState
{
    bool syncing = false;
    int mode = 0;
    QString speakerId;
    QString modifyUserId;
};

Q_DECLARE_METATYPE(RoomService::LayoutMode)
Q_DECLARE_METATYPE(KivoRemoteLayoutModeState)
