/*
 * Spells the names by which code asks for theme colours, icon tables and pictures. The objects
 * hold only text: no colour is resolved and no image is loaded here, so a wrong spelling still
 * compiles and shows up only when the name is looked up. The texts are converted from Latin-1
 * during static initialization, so the initializer of a global in another source file must not
 * rely on them being ready.
 */
#include "app/kivothemenames.h"

// Theme items.
const QString kKivoThemeClrDominant = QString::fromLatin1("$clr_dominant");
// The leading dollar sign belongs to the name; theme items are compared exactly, so
// "clr_highlight" would not match.
const QString kKivoThemeClrHighlight = QString::fromLatin1("$clr_highlight");
const QString kKivoThemeClrNormal = QString::fromLatin1("$clr_normal");
const QString kKivoThemeClrToolbarTextChecked = QString::fromLatin1("$clr_toolbar_text_checked");
const QString kKivoThemeClrText1 = QString::fromLatin1("$clr_text1");
const QString kKivoThemeClrWidget8 = QString::fromLatin1("$clr_widget8");

// Icon tables.
const QString kKivoImageSignal = QString::fromLatin1("signal");
const QString kKivoImageMain = QString::fromLatin1("main");
const QString kKivoImageEmoji = QString::fromLatin1("emoji");

// Pictures.
const QString kKivoImageHomeEntryAd = QString::fromLatin1("home_entry_ad");
const QString kKivoImageHomeEntryLogo = QString::fromLatin1("home_entry_logo");
const QString kKivoImageMailLogin = QString::fromLatin1("mail_login");
const QString kKivoImagePhoneLogin = QString::fromLatin1("phone_login");
const QString kKivoImageThirdLoginCancel = QString::fromLatin1("third_login_cancel");
const QString kKivoImageThirdLoginSuccess = QString::fromLatin1("third_login_success");
const QString kKivoImageAccountNotBindMobile = QString::fromLatin1("account_not_bind_mobile");
const QString kKivoImageBannerListDayweekBg = QString::fromLatin1("banner_list_dayweek_bg");
// Banner backgrounds share the stem "banner_list_" and differ in the middle part: dayweek, home
// and, further down, account.
const QString kKivoImageBannerListHomeBg = QString::fromLatin1("banner_list_home_bg");
const QString kKivoImageBannerListIcon = QString::fromLatin1("banner_list_icon");
const QString kKivoImageHomeScheduleCheck = QString::fromLatin1("home_schedule_check");
const QString kKivoImageHomeScheduleDayView = QString::fromLatin1("home_schedule_day_view");
const QString kKivoImageHomeScheduleWeekView = QString::fromLatin1("home_schedule_week_view");
const QString kKivoImageHomeScheduleEmpty = QString::fromLatin1("home_schedule_empty");
const QString kKivoImageHomeScheduleLogo = QString::fromLatin1("home_schedule_logo");
const QString kKivoImageHomeScheduleTitlebar = QString::fromLatin1("home_schedule_titlebar");
const QString kKivoImageConferenceArrowDown = QString::fromLatin1("conference_arrow_down");
const QString kKivoImageConferenceArrowUp = QString::fromLatin1("conference_arrow_up");
const QString kKivoImageConferenceCheckbox = QString::fromLatin1("conference_checkbox");
// A name of its own, not a state of "conference_checkbox": code has to ask for it explicitly.
const QString kKivoImageConferenceCheckboxDisabled = QString::fromLatin1("conference_checkbox_disabled");
const QString kKivoImageDetailRefresh = QString::fromLatin1("detail_refresh");
const QString kKivoImageRoomlistNetbroken = QString::fromLatin1("roomlist_netbroken");
// The text has no "list_" part, unlike "banner_list_account_bg" on the next line, so the two
// cannot be built from one prefix.
const QString kKivoImageBannerAccountIcon = QString::fromLatin1("banner_account_icon");
const QString kKivoImageBannerListAccountBg = QString::fromLatin1("banner_list_account_bg");
const QString kKivoImagePayUnable = QString::fromLatin1("pay_unable");
const QString kKivoImagePayWechatLogo = QString::fromLatin1("pay_wechat_logo");
// The twin is a complete name; nothing here appends "_en", so the choice between the two constants
// is made where the picture is asked for.
const QString kKivoImagePayWechatLogoEn = QString::fromLatin1("pay_wechat_logo_en");
const QString kKivoImageCameraDisabled = QString::fromLatin1("camera_disabled");
const QString kKivoImageCameraError = QString::fromLatin1("camera_error");
const QString kKivoImagePureVideoEmpty = QString::fromLatin1("pure_video_empty");
const QString kKivoImageVideoSeatsEmpty = QString::fromLatin1("video_seats_empty");
const QString kKivoImageSaveflowNetwork = QString::fromLatin1("saveflow_network");
const QString kKivoImageScreenShareDisable = QString::fromLatin1("screen_share_disable");
const QString kKivoImageScreenShareRegion = QString::fromLatin1("screen_share_region");
const QString kKivoImageDocumentEmpty = QString::fromLatin1("document_empty");
// Distinct from "camera_disabled" above, whose text is a prefix of this one; matching by prefix
// would confuse the two.
const QString kKivoImageCameraDisabledSettings = QString::fromLatin1("camera_disabled_settings");
const QString kKivoImageNewVersion = QString::fromLatin1("new_version");
// Keeps the stem of "new_version"; if one of the pair is renamed, the other has to follow.
const QString kKivoImageNewVersionEn = QString::fromLatin1("new_version_en");
const QString kKivoImageWhiteSettingsLogo = QString::fromLatin1("white_settings_logo");
const QString kKivoImageDiscoveryVersion = QString::fromLatin1("discovery_version");
const QString kKivoImageUpgradingBg = QString::fromLatin1("upgrading_bg");
