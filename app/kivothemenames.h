#pragma once
// Names asked of the widget library's themer: theme items (colours, compared exactly with the
// names of a theme change), icon tables, and the larger pictures of the skin. Pictures with an
// "_en" twin ("new_version", "pay_wechat_logo") are taken without the suffix for a Chinese
// interface and with it otherwise.

#include <QString>

// Theme items.
extern const QString kKivoThemeClrDominant;
extern const QString kKivoThemeClrHighlight;
extern const QString kKivoThemeClrNormal;
extern const QString kKivoThemeClrToolbarTextChecked;
extern const QString kKivoThemeClrText1;
extern const QString kKivoThemeClrWidget8;

// Icon tables.
extern const QString kKivoImageSignal;
extern const QString kKivoImageMain;
extern const QString kKivoImageEmoji;

// Pictures.
extern const QString kKivoImageHomeEntryAd;
extern const QString kKivoImageHomeEntryLogo;
extern const QString kKivoImageMailLogin;
extern const QString kKivoImagePhoneLogin;
extern const QString kKivoImageThirdLoginCancel;
extern const QString kKivoImageThirdLoginSuccess;
extern const QString kKivoImageAccountNotBindMobile;
extern const QString kKivoImageBannerListDayweekBg;
extern const QString kKivoImageBannerListHomeBg;
extern const QString kKivoImageBannerListIcon;
extern const QString kKivoImageHomeScheduleCheck;
extern const QString kKivoImageHomeScheduleDayView;
extern const QString kKivoImageHomeScheduleWeekView;
extern const QString kKivoImageHomeScheduleEmpty;
extern const QString kKivoImageHomeScheduleLogo;
extern const QString kKivoImageHomeScheduleTitlebar;
extern const QString kKivoImageConferenceArrowDown;
extern const QString kKivoImageConferenceArrowUp;
extern const QString kKivoImageConferenceCheckbox;
extern const QString kKivoImageConferenceCheckboxDisabled;
extern const QString kKivoImageDetailRefresh;
extern const QString kKivoImageRoomlistNetbroken;
extern const QString kKivoImageBannerAccountIcon;
extern const QString kKivoImageBannerListAccountBg;
extern const QString kKivoImagePayUnable;
extern const QString kKivoImagePayWechatLogo;
extern const QString kKivoImagePayWechatLogoEn;
extern const QString kKivoImageCameraDisabled;
extern const QString kKivoImageCameraError;
extern const QString kKivoImagePureVideoEmpty;
extern const QString kKivoImageVideoSeatsEmpty;
extern const QString kKivoImageSaveflowNetwork;
extern const QString kKivoImageScreenShareDisable;
extern const QString kKivoImageScreenShareRegion;
extern const QString kKivoImageDocumentEmpty;
extern const QString kKivoImageCameraDisabledSettings;
extern const QString kKivoImageNewVersion;
extern const QString kKivoImageNewVersionEn;
extern const QString kKivoImageWhiteSettingsLogo;
extern const QString kKivoImageDiscoveryVersion;
extern const QString kKivoImageUpgradingBg;
