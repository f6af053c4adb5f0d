/*
 * Turns an icon name, a mode, a size and an optional tint into a drawn image. The paint functions
 * lead to paintImage(), which sets up a transparent canvas and lets drawSkinPicture() choose:
 * emoji come from a font, other names go through switchLook() and the table to an SVG file that
 * renderSvg() colours. A name that cannot be served this way is noted and gets the neutral icon.
 * The name index is built once and then only read; the SVG texts, the emoji pictures and the
 * fallback record grow later, each under its own mutex.
 */
#include "platform/kivoutils/kivoskin.h"

#include "platform/oscompat/kivolog.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QSet>
#include <QSvgRenderer>

KIVO_UTILS_BEGIN_NAMESPACE

namespace {

// Fixed colours of the icons that carry a meaning of their own (signal levels, document kinds,
// warnings); every other icon takes the colour of its mode.
enum : quint32 {
    // Marks an icon without a colour of its own. Being 0, it rules out pure black as a fixed
    // colour: a table row with 0x000000 would be drawn in the mode's colour.
    kTinted = 0,
    // The values are 0xRRGGBB without alpha; QColor(QRgb) ignores the alpha byte and makes them
    // opaque. This blue is also the Active colour in modeColor().
    kBlue = 0x2F7DF6,
    kGreen = 0x1FA97A,
    kOrange = 0xF08C2E,
    kRed = 0xE04F5F,
    kPurple = 0x8A5CE6,
    kSlate = 0x5B6B7F,
    kGrey = 0x909AA8,
    kYellow = 0xF5B942,
    kWeChat = 0x07C160,
    // The same value as the Disabled colour in modeColor(), so a check mark that is disabled by
    // its name looks like one disabled by its mode; change both together.
    kDisabledGrey = 0xB8C0CC,
    // the buttons that lie over a video, on their dark translucent discs
    kOnVideo = 0xF2F4F7,
};

struct SkinEntry {
    const char *name;
    // Width and height are the default size in logical pixels. Callers that pass a size of their
    // own get that size instead.
    int width;
    int height;
    bool picture;
    // "o:<name>" an outline icon of the vendored icon set, "f:<name>" a filled one,
    // "p:<name>" a picture of the skin's own.
    const char *file;
    // Not read when a picture is drawn, as pictures keep the colours of their file. For an icon, a
    // fixed value wins over the caller's tint, except in Disabled mode or when the icon shows an
    // off state.
    quint32 colour;
};

// Icon sizes: 12 small marks and arrows, 16 ordinary icons, 20 and 24 buttons and tools,
// larger sizes for document kinds and pictures. Direction words (arrows, back, next, fold)
// always take the set's chevrons; a name that tells a state (on/off, show/hidden, checked)
// takes the icon of that state (a slashed microphone, camera or eye).
const SkinEntry kSkinTable[] = {
    // pictures: sign-in and entry page (the advert fits the 409 x 400 label that shows it)
    {"home_entry_ad", 380, 400, true, "p:home_entry_ad", kTinted}, {"home_entry_logo", 120, 32, true, "p:home_entry_logo", kTinted},
    {"login_background", 370, 410, true, "p:login_background", kTinted}, {"login_logo", 120, 32, true, "p:login_logo", kTinted},
    {"login_mask", 370, 410, true, "p:login_mask", kTinted},
    {"mail_login", 32, 32, false, "o:mail", kTinted}, {"phone_login", 32, 32, false, "o:device-mobile", kTinted},
    {"third_login_cancel", 120, 120, true, "p:third_login_cancel", kTinted}, {"third_login_success", 120, 120, true, "p:third_login_success", kTinted},
    // pictures: home screen
    {"account_not_bind_mobile", 160, 120, true, "p:account_not_bind_mobile", kTinted}, {"banner_list_dayweek_bg", 280, 96, true, "p:banner_list_dayweek_bg", kTinted},
    {"banner_list_home_bg", 280, 96, true, "p:banner_list_home_bg", kTinted}, {"banner_list_icon", 24, 24, false, "o:list-details", kTinted},
    {"home_schedule_check", 16, 16, false, "o:check", kBlue}, {"home_schedule_day_view", 20, 20, false, "o:calendar-event", kTinted},
    {"home_schedule_week_view", 20, 20, false, "o:calendar-week", kTinted}, {"home_schedule_empty", 160, 120, true, "p:home_schedule_empty", kTinted},
    {"home_schedule_logo", 82, 18, true, "p:home_schedule_logo", kTinted}, {"home_schedule_titlebar", 820, 52, true, "p:home_schedule_titlebar", kTinted},
    // pictures: meeting scheduling
    {"conference_arrow_down", 12, 12, false, "o:chevron-down", kTinted}, {"conference_arrow_up", 12, 12, false, "o:chevron-up", kTinted},
    {"conference_checkbox", 16, 16, false, "f:square-check", kBlue},
    {"conference_checkbox_disabled", 16, 16, false, "f:square-check", kDisabledGrey},
    {"detail_refresh", 16, 16, false, "o:refresh", kTinted}, {"roomlist_netbroken", 160, 120, true, "p:roomlist_netbroken", kTinted},
    // pictures: personal centre and service plans
    {"banner_account_icon", 24, 24, false, "o:user-circle", kTinted}, {"banner_list_account_bg", 600, 48, true, "p:banner_list_account_bg", kTinted},
    {"pay_unable", 160, 120, true, "p:pay_unable", kTinted}, {"pay_wechat_logo", 96, 28, true, "p:pay_wechat_logo", kTinted},
    {"pay_wechat_logo_en", 96, 28, true, "p:pay_wechat_logo_en", kTinted},
    // pictures: video seats
    {"camera_disabled", 64, 64, true, "p:camera_disabled", kTinted}, {"camera_error", 64, 64, true, "p:camera_error", kTinted},
    {"pure_video_empty", 160, 120, true, "p:pure_video_empty", kTinted}, {"video_seats_empty", 160, 120, true, "p:video_seats_empty", kTinted},
    {"saveflow_network", 20, 20, false, "o:leaf", kGreen}, {"screen_share_disable", 160, 120, true, "p:screen_share_disable", kTinted},
    // pictures: screen sharing, cloud disk, settings, new version, installer
    {"screen_share_region", 160, 120, true, "p:screen_share_region", kTinted}, {"document_empty", 160, 120, true, "p:document_empty", kTinted},
    {"camera_disabled_settings", 160, 120, true, "p:camera_disabled_settings", kTinted}, {"new_version", 28, 14, true, "p:new_version", kTinted},
    {"new_version_en", 28, 14, true, "p:new_version_en", kTinted}, {"white_settings_logo", 120, 32, true, "p:white_settings_logo", kTinted},
    {"discovery_version", 400, 116, true, "p:discovery_version", kTinted}, {"upgrading_bg", 400, 186, true, "p:upgrading_bg", kTinted},

    // icons: new-version window and settings
    {"upgrade_info_close", 16, 16, false, "o:x", kTinted}, {"about", 16, 16, false, "o:info-circle", kTinted},
    {"device_desktop", 20, 20, false, "o:device-desktop", kTinted}, {"device_mobile", 20, 20, false, "o:device-mobile", kTinted},
    {"settings_tip_info_circle", 14, 14, false, "o:info-circle", kTinted},
    // sign-in and entry window
    {"country_code_down_arrow", 12, 12, false, "o:chevron-down", kTinted}, {"country_code_up_arrow", 12, 12, false, "o:chevron-up", kTinted},
    {"entry_page_back", 20, 20, false, "o:chevron-left", kTinted}, {"home_title_close", 20, 20, false, "o:x", kTinted},
    {"home_title_minimum", 20, 20, false, "o:minus", kTinted}, {"home_title_settings", 20, 20, false, "o:settings", kTinted},
    {"pwd_hidden", 16, 16, false, "o:eye-off", kTinted}, {"pwd_show", 16, 16, false, "o:eye", kTinted},
    {"weixin_login", 32, 32, false, "o:brand-wechat", kWeChat}, {"wechat_refresh", 24, 24, false, "o:refresh", kTinted},
    // home screen
    {"account_misc_menu_down", 12, 12, false, "o:chevron-down", kTinted}, {"account_misc_menu_up", 12, 12, false, "o:chevron-up", kTinted},
    {"calendar_widget_arrow_left", 16, 16, false, "o:chevron-left", kTinted},
    {"calendar_widget_arrow_right", 16, 16, false, "o:chevron-right", kTinted},
    {"conference_refresh", 16, 16, false, "o:refresh", kTinted}, {"day_schedule_arrow_down", 12, 12, false, "o:chevron-down", kTinted},
    {"day_schedule_arrow_up", 12, 12, false, "o:chevron-up", kTinted}, {"history_editor_close", 16, 16, false, "f:circle-x", kGrey},
    {"home_all_conference", 8, 8, false, "o:chevron-right", kTinted},
    {"home_conference_menu_down", 12, 12, false, "o:chevron-down", kTinted},
    {"home_conference_menu_up", 12, 12, false, "o:chevron-up", kTinted}, {"home_part_arrange", 24, 24, false, "o:calendar-plus", kTinted},
    {"home_part_attend", 14, 14, false, "o:video-plus", kTinted}, {"home_part_today_schedule", 14, 14, false, "o:calendar-event", kTinted},
    {"home_schedule_close", 20, 20, false, "o:x", kTinted}, {"home_schedule_minimum", 20, 20, false, "o:minus", kTinted},
    {"quick_attend_list_down", 12, 12, false, "o:chevron-down", kTinted}, {"quick_attend_list_up", 12, 12, false, "o:chevron-up", kTinted},
    {"small_close", 12, 12, false, "o:x", kTinted}, {"week_calendar_left_arrow", 16, 16, false, "o:chevron-left", kTinted},
    {"week_calendar_right_arrow", 16, 16, false, "o:chevron-right", kTinted},
    // meeting scheduling
    {"advance_option_arrow_down", 12, 12, false, "o:chevron-down", kTinted},
    {"advance_option_arrow_up", 12, 12, false, "o:chevron-up", kTinted},
    {"attendees_label_close", 12, 12, false, "o:x", kTinted}, {"conference_waiting_tip_info", 14, 14, false, "o:info-circle", kTinted},
    {"conferenceid_copy_icon", 12, 12, false, "o:copy", kTinted}, {"home_editor_tips", 14, 14, false, "o:info-circle", kTinted},
    {"list_editor_close", 16, 16, false, "f:circle-x", kGrey}, {"search_editor_listview_mail", 16, 16, false, "o:mail", kTinted},
    // personal centre and service plans
    {"account_banner_close", 12, 12, false, "o:x", kTinted}, {"duration_refresh", 16, 16, false, "o:refresh", kTinted},
    {"home_popup_window_close", 20, 20, false, "o:x", kTinted}, {"pay_account_duration", 24, 24, false, "o:clock-hour-4", kTinted},
    {"personal_editor_close", 16, 16, false, "o:x", kTinted}, {"personal_editor_edit", 16, 16, false, "o:pencil", kTinted},
    {"personal_editor_tick", 16, 16, false, "o:check", kTinted}, {"personal_page_back", 20, 20, false, "o:chevron-left", kTinted},
    // meeting room core (icon table "signal")
    {"signal_best", 16, 16, false, "o:antenna-bars-5", kGreen}, {"signal_good", 16, 16, false, "o:antenna-bars-4", kGreen},
    {"signal_average", 16, 16, false, "o:antenna-bars-3", kOrange}, {"signal_bad", 16, 16, false, "o:antenna-bars-2", kRed},
    // meeting window
    {"device_error", 12, 12, false, "f:alert-circle", kRed}, {"record", 24, 24, false, "o:player-record", kTinted},
    {"settings", 20, 20, false, "o:settings", kTinted},
    {"synclayout_toolbar_down_arrow", 12, 12, false, "o:chevron-down", kTinted},
    {"synclayout_toolbar_up_arrow", 12, 12, false, "o:chevron-up", kTinted},
    {"synclayout_toolbar_embedvideo", 20, 20, false, "o:picture-in-picture", kTinted},
    {"synclayout_toolbar_gallery", 20, 20, false, "o:layout-grid", kTinted},
    {"synclayout_toolbar_onlydata", 20, 20, false, "o:presentation", kTinted},
    {"synclayout_toolbar_speech_sidebyside", 20, 20, false, "o:layout-sidebar-right", kTinted},
    {"synclayout_toolbar_enter_fullscreen", 20, 20, false, "o:maximize", kTinted},
    {"synclayout_toolbar_leave_fullscreen", 20, 20, false, "o:minimize", kTinted},
    {"tip_info_circle", 14, 14, false, "o:info-circle", kTinted},
    // video seats
    {"general_close", 16, 16, false, "o:x", kTinted}, {"pure_video_camera", 20, 20, false, "o:video", kOnVideo},
    {"pure_video_mic", 20, 20, false, "o:microphone", kOnVideo},
    {"pure_video_mic_name_wave", 16, 16, false, "o:wave-sine", kGreen}, {"pure_video_mic_wave", 20, 20, false, "o:wave-sine", kGreen},
    {"seat_auth", 16, 16, false, "o:user-star", kTinted}, {"seat_camera", 16, 16, false, "o:video", kOnVideo},
    {"seat_mic", 16, 16, false, "o:microphone", kOnVideo}, {"seat_more", 16, 16, false, "o:dots", kOnVideo},
    {"seats_mic_wave", 16, 16, false, "o:wave-sine", kGreen}, {"stream_economic", 16, 16, false, "o:leaf", kGreen},
    {"synclayout_surface_more", 16, 16, false, "o:dots", kOnVideo},
    // the muted and camera-off states of the seats and of the meeting tools
    {"pure_video_camera_off", 20, 20, false, "o:video-off", kTinted},
    {"pure_video_mic_off", 20, 20, false, "o:microphone-off", kTinted},
    {"seat_camera_off", 16, 16, false, "o:video-off", kTinted}, {"seat_mic_off", 16, 16, false, "o:microphone-off", kTinted},
    // sharing scene
    {"canvas_tool_close", 16, 16, false, "o:x", kTinted}, {"courseware_close", 16, 16, false, "o:x", kTinted},
    {"media_pause_list", 16, 16, false, "o:player-pause", kTinted}, {"open_list_blank", 40, 40, false, "o:chalkboard", kBlue},
    {"open_list_file", 40, 40, false, "o:file-text", kOrange}, {"open_list_media", 40, 40, false, "o:movie", kPurple},
    {"openlist_up_arrow", 12, 12, false, "o:chevron-up", kTinted},
    // document display
    {"canvas_tool", 20, 20, false, "o:brush", kTinted}, {"list_hide", 16, 16, false, "o:layout-sidebar-left-collapse", kTinted},
    {"list_show", 16, 16, false, "o:layout-sidebar-left-expand", kTinted},
    {"page_next", 16, 16, false, "o:chevron-right", kTinted}, {"page_previous", 16, 16, false, "o:chevron-left", kTinted},
    {"zoom_in", 16, 16, false, "o:zoom-in", kTinted}, {"zoom_out", 16, 16, false, "o:zoom-out", kTinted},
    // screen and media sharing
    {"copy_id", 16, 16, false, "o:copy", kTinted}, {"desktop_down_arrow", 12, 12, false, "o:chevron-down", kTinted},
    {"desktop_up_arrow", 12, 12, false, "o:chevron-up", kTinted},
    {"media_center_play", 48, 48, false, "f:player-play", kBlue},
    {"media_fast_forward", 16, 16, false, "o:player-track-next", kTinted}, {"media_mute", 16, 16, false, "o:volume-off", kTinted},
    {"media_pause", 16, 16, false, "o:player-pause", kTinted}, {"media_play", 16, 16, false, "o:player-play", kTinted},
    {"media_rewind", 16, 16, false, "o:player-track-prev", kTinted}, {"media_sound", 16, 16, false, "o:volume", kTinted},
    {"screen_share_fold", 16, 16, false, "o:chevron-up", kTinted}, {"screen_share_unfold", 16, 16, false, "o:chevron-down", kTinted},
    {"share_seats_display_all", 16, 16, false, "o:users", kTinted}, {"share_seats_only_self", 16, 16, false, "o:user", kTinted},
    // chat and participants
    {"chat_control", 20, 20, false, "f:lock", kTinted}, {"chat_edit", 20, 20, false, "o:message-circle", kTinted},
    {"chat_warn", 14, 14, false, "f:alert-circle", kRed},
    {"general_down_arrow", 12, 12, false, "o:chevron-down", kTinted}, {"general_up_arrow", 12, 12, false, "o:chevron-up", kTinted},
    {"memberlist_camera_off", 16, 16, false, "o:video-off", kRed}, {"memberlist_camera_on", 16, 16, false, "o:video", kTinted},
    {"memberlist_mic_off", 16, 16, false, "o:microphone-off", kRed}, {"memberlist_mic_on", 16, 16, false, "o:microphone", kTinted},
    {"memberlist_permission_off", 16, 16, false, "o:user-off", kTinted},
    {"memberlist_permission_on", 16, 16, false, "o:user-check", kTinted},
    {"memberlist_set_speaker_mute", 16, 16, false, "o:volume-off", kTinted},
    {"openlist_down_arrow", 12, 12, false, "o:chevron-down", kTinted},
    {"share_thumbnail_window_close", 16, 16, false, "o:x", kTinted},
    // cloud disk
    {"cloud_disk_cache_cancel", 16, 16, false, "o:x", kTinted}, {"cloud_disk_checked", 16, 16, false, "f:square-check", kBlue},
    {"cloud_disk_delete_all", 16, 16, false, "o:trash", kTinted}, {"cloud_disk_failed_and_reload", 16, 16, false, "o:reload", kRed},
    {"cloud_disk_file_uncached", 16, 16, false, "o:cloud-download", kTinted},
    {"cloud_disk_folder_back", 16, 16, false, "o:chevron-left", kTinted},
    {"cloud_disk_folder_create", 16, 16, false, "o:folder-plus", kTinted},
    {"cloud_disk_folder_move_to", 16, 16, false, "o:folder-symlink", kTinted},
    {"cloud_disk_folder_next_level", 16, 16, false, "o:chevron-right", kTinted},
    {"cloud_disk_refresh", 16, 16, false, "o:refresh", kTinted}, {"file_upload", 16, 16, false, "o:upload", kTinted},
    {"format_doc", 40, 40, false, "o:file-type-doc", kBlue}, {"format_doc_small", 20, 20, false, "o:file-type-doc", kBlue},
    {"format_image", 40, 40, false, "o:photo", kPurple}, {"format_image_small", 20, 20, false, "o:photo", kPurple},
    {"format_pdf", 40, 40, false, "o:file-type-pdf", kRed}, {"format_pdf_small", 20, 20, false, "o:file-type-pdf", kRed},
    {"format_ppt", 40, 40, false, "o:file-type-ppt", kOrange}, {"format_ppt_small", 20, 20, false, "o:file-type-ppt", kOrange},
    {"format_txt", 40, 40, false, "o:file-type-txt", kSlate}, {"format_txt_small", 20, 20, false, "o:file-type-txt", kSlate},
    {"format_xlsx", 40, 40, false, "o:file-type-xls", kGreen}, {"format_xlsx_small", 20, 20, false, "o:file-type-xls", kGreen},
    {"format_folder", 40, 40, false, "f:folder", kYellow}, {"format_other", 40, 40, false, "o:file", kGrey},

    // the library's own buttons: title bars, line edits, menus, notices
    {"title_minimum", 20, 20, false, "o:minus", kTinted}, {"title_maximum", 20, 20, false, "o:square", kTinted},
    {"title_restore", 20, 20, false, "o:squares", kTinted}, {"title_close", 20, 20, false, "o:x", kTinted},
    {"menu_arrow_down", 8, 8, false, "o:chevron-down", kTinted}, {"menu_arrow_up", 8, 8, false, "o:chevron-up", kTinted},
    // the menu arrow of a tool of the meeting's tool bars: up, towards where its menu opens, and as
    // strong as the camera's options arrow beside it
    {"toolbar_menu_arrow", 16, 16, false, "o:chevron-up", kTinted},
    {"edit_clear", 16, 16, false, "f:circle-x", kGrey}, {"tip_success", 16, 16, false, "f:circle-check", kGreen},
    {"tip_error", 16, 16, false, "f:alert-circle", kRed}, {"tip_info", 16, 16, false, "f:info-circle", kBlue},
    {"indicator_close", 16, 16, false, "o:x", kTinted}, {"checkbox_checked", 16, 16, false, "f:square-check", kBlue},
    {"checkbox_unchecked", 16, 16, false, "o:square", kTinted},

    // meeting tools (tool bars built from element lists)
    {"camera_device", 24, 24, false, "o:video", kTinted}, {"camera_device_extern", 24, 24, false, "o:chevron-up", kTinted},
    {"microphone_device", 24, 24, false, "o:microphone", kTinted}, {"speaker_device", 24, 24, false, "o:volume", kTinted},
    {"camera_device_off", 24, 24, false, "o:video-off", kTinted},
    {"microphone_device_off", 24, 24, false, "o:microphone-off", kTinted},
    {"speaker_device_off", 24, 24, false, "o:volume-off", kTinted},
    {"member", 24, 24, false, "o:users", kTinted}, {"invite", 24, 24, false, "o:user-plus", kTinted},
    {"room_share", 24, 24, false, "o:screen-share", kTinted},
    {"room_more", 24, 24, false, "o:dots", kTinted}, {"room_more_settings", 24, 24, false, "o:settings", kTinted},
    {"room_share__canvas", 20, 20, false, "o:chalkboard", kTinted},
    {"room_share__coursewares_disk", 20, 20, false, "o:folder", kTinted},
    {"room_share__media_share", 20, 20, false, "o:movie", kTinted},
    {"room_share__screen_share", 20, 20, false, "o:screen-share", kTinted},
    {"room_share__sharings", 20, 20, false, "o:stack-2", kTinted}, {"back_to_purevideo", 24, 24, false, "o:layout-grid", kTinted},
    {"continue_to_sharing", 24, 24, false, "o:presentation", kTinted},
    {"window_switch", 24, 24, false, "o:switch-horizontal", kTinted},
    {"chat_view", 24, 24, false, "o:messages", kTinted}, {"chat_editor", 24, 24, false, "o:message-2", kTinted},
    {"talk", 24, 24, false, "o:message-circle", kTinted},
    {"screen_share", 24, 24, false, "o:screen-share", kTinted}, {"stop_conference", 24, 24, false, "o:phone-off", kRed},
    {"console", 24, 24, false, "o:adjustments", kTinted}, {"more", 24, 24, false, "o:dots", kTinted},
    {"tableview", 24, 24, false, "o:list", kTinted},
    {"setting", 20, 20, false, "o:settings", kTinted}, {"close", 20, 20, false, "o:x", kTinted},
    {"selection", 20, 20, false, "o:pointer", kTinted}, {"path", 20, 20, false, "o:scribble", kTinted},
    {"text", 20, 20, false, "o:typography", kTinted}, {"rect", 20, 20, false, "o:square", kTinted},
    {"ellipse", 20, 20, false, "o:oval", kTinted}, {"eraser", 20, 20, false, "o:eraser", kTinted},
    {"undo", 20, 20, false, "o:arrow-back-up", kTinted},
};

// The neutral icon of a name the table lacks.
const char *const kNeutralIcon = "o:circle-dashed";

// The chat's emoji: name and the Unicode emoji it shows, drawn with the colour emoji font.
struct EmojiEntry {
    // Without the prefix: SkinIndex makes "emoji_smile" of "smile", and callers ask by the longer
    // name.
    const char *name;
    // UTF-16 text ended by a zero. One emoji can take two units: U+1F642 is a surrogate pair, and
    // the heart is U+2764 followed by a variation selector.
    const char16_t *text;
};

const EmojiEntry kEmojiTable[] = {
    {"smile", u"\U0001F642"}, {"laugh", u"\U0001F602"}, {"grin", u"\U0001F601"}, {"wink", u"\U0001F609"},
    {"blush", u"\U0001F60A"}, {"cool", u"\U0001F60E"}, {"love", u"\U0001F60D"}, {"kiss", u"\U0001F618"},
    {"think", u"\U0001F914"}, {"surprised", u"\U0001F62E"}, {"sweat", u"\U0001F605"}, {"cry", u"\U0001F622"},
    {"angry", u"\U0001F620"}, {"sleepy", u"\U0001F634"}, {"sick", u"\U0001F912"}, {"shy", u"\U0001F633"},
    {"thumbs_up", u"\U0001F44D"}, {"thumbs_down", u"\U0001F44E"}, {"clap", u"\U0001F44F"}, {"ok", u"\U0001F44C"},
    {"fist", u"\U0001F44A"}, {"pray", u"\U0001F64F"}, {"strong", u"\U0001F4AA"}, {"heart", u"\u2764\uFE0F"},
    {"broken_heart", u"\U0001F494"}, {"rose", u"\U0001F339"}, {"cake", u"\U0001F382"}, {"gift", u"\U0001F381"},
    {"coffee", u"\u2615\uFE0F"}, {"beer", u"\U0001F37A"}, {"sun", u"\u2600\uFE0F"}, {"moon", u"\U0001F319"},
    {"star", u"\u2B50"}, {"fire", u"\U0001F525"}, {"rocket", u"\U0001F680"}, {"party", u"\U0001F389"},
};

// Must equal the family name the font database reports, or emojiImage() finds no font and the
// emoji become neutral icons.
const char *const kEmojiFont = "Noto Color Emoji";

// Lookup data built from the two tables by the constructor and not changed afterwards, which lets
// several threads read it without a lock.
struct SkinIndex {
    // Table names in table order, followed by the prefixed emoji names; this is what iconNames()
    // returns.
    QStringList names;
    // Maps a name to its row number in kSkinTable. Emoji names are absent, so code that accepts
    // them has to look in emoji as well.
    QHash<QString, int> index;
    // Runs parallel to emojiText: the position found here is the position of the text there, so
    // both must grow together.
    QStringList emoji;
    QStringList emojiText;
    SkinIndex()
    {
        const int n = int(sizeof(kSkinTable) / sizeof(kSkinTable[0]));
        for (int i = 0; i < n; ++i) {
            const QString name = QString::fromLatin1(kSkinTable[i].name);
            // Should a name occur twice, the first row wins; a later one is neither listed nor
            // reachable by name.
            if (!index.contains(name)) {
                index.insert(name, i);
                names.append(name);
            }
        }
        for (const EmojiEntry &e : kEmojiTable) {
            emoji.append(QStringLiteral("emoji_") + QString::fromLatin1(e.name));
            emojiText.append(QString::fromUtf16(e.text));
        }
        names.append(emoji);
    }
};

const SkinIndex &skinIndex()
{
    // The first call builds it, and C++ lets one thread do so while others wait. It lives until
    // the program ends, so references handed out stay valid.
    static const SkinIndex idx;
    return idx;
}

const SkinEntry *entryOf(const QString &name)
{
    const SkinIndex &idx = skinIndex();
    const auto it = idx.index.constFind(name);
    return it == idx.index.constEnd() ? nullptr : &kSkinTable[*it];
}

// Turns a table code into a resource path: "o:mail" gives
// ":/kivoutils/skin/tabler/outline/mail.svg", "p:login_logo" gives
// ":/kivoutils/skin/pictures/login_logo.svg".
QString resourceOf(const char *file)
{
    // A usable code has a kind letter, a colon and at least one more character. The length is
    // tested before file[1] is read.
    if (!file || qstrlen(file) < 3 || file[1] != ':')
        return QString();
    const QString base = QString::fromLatin1(file + 2) + QStringLiteral(".svg");
    switch (file[0]) {
    case 'o': return QStringLiteral(":/kivoutils/skin/tabler/outline/") + base;
    case 'f': return QStringLiteral(":/kivoutils/skin/tabler/filled/") + base;
    case 'p': return QStringLiteral(":/kivoutils/skin/pictures/") + base;
    }
    return QString();
}

// Names asked for that the table lacks: logged once each, kept in the order of their first ask.
struct FallbackRecord {
    QMutex mutex;
    QStringList names;
    QSet<QString> seen;
};

FallbackRecord &fallbackRecord()
{
    static FallbackRecord record;
    return record;
}

// Called by drawSkinPicture() for a name without an entry and for an emoji without its font. The
// name recorded is the one the caller asked for, not the state name made from it.
void noteFallback(const QString &name)
{
    FallbackRecord &record = fallbackRecord();
    // Held across test, insert and log call, so two threads that miss the same name at once still
    // give one entry and one log line.
    QMutexLocker lock(&record.mutex);
    if (record.seen.contains(name))
        return;
    record.seen.insert(name);
    record.names.append(name);
    KIVO_LOG_WARN("KivoSkin", "[WARN][%s][%s] no image named \"%s\": a neutral icon stands in", qUtf8Printable(name));
}

QByteArray svgText(const QString &resource)
{
    static QHash<QString, QByteArray> cache;
    static QMutex mutex;
    // The lock also covers the file read, so a file is read once even when two threads ask for it
    // together.
    QMutexLocker lock(&mutex);
    auto it = cache.constFind(resource);
    if (it != cache.constEnd())
        return *it;
    QFile f(resource);
    // A file that cannot be opened gives an empty text, and that is cached too. The skin resources
    // must therefore be registered, as KivoResource::init() does, before the first drawing; an
    // icon missed earlier stays missing.
    const QByteArray text = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    cache.insert(resource, text);
    return text;
}

// Draws the SVG into r; a valid tint replaces the icon set's "currentColor".
bool renderSvg(QPainter &p, const QRectF &r, const QString &resource, const QColor &tint)
{
    // A copy: replacing the colour below detaches it and leaves the cached text unchanged.
    QByteArray text = svgText(resource);
    if (text.isEmpty())
        return false;
    if (tint.isValid()) {
        // The name has the form "#5b6b7f" and holds no alpha, so transparency goes through the
        // painter's opacity: a tint with alpha 128 on an opaque painter draws at about 0.5.
        text.replace("currentColor", tint.name(QColor::HexRgb).toLatin1());
        if (tint.alpha() < 255) {
            p.save();
            p.setOpacity(p.opacity() * tint.alphaF());
        }
    }
    QSvgRenderer renderer(text);
    const bool ok = renderer.isValid();
    if (ok)
        renderer.render(&p, r);
    // The same condition as for save(), so the two pair up even when the SVG is invalid. One
    // without the other would leave the painter's state stack unbalanced.
    if (tint.isValid() && tint.alpha() < 255)
        p.restore();
    return ok;
}

// The emoji of the colour emoji font, drawn once at the font's own bitmap size and scaled from
// there (the font's pictures are bitmaps of one size). Null when the font is missing.
QImage emojiImage(const QString &text)
{
    // Keyed by the emoji's text and holds the trimmed picture. A null image is kept as well, so a
    // failed attempt is not repeated.
    static QHash<QString, QImage> cache;
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    auto it = cache.constFind(text);
    if (it != cache.constEnd())
        return *it;
    // The font families are listed once; a font installed while the program runs goes unnoticed.
    static const bool fontThere = QFontDatabase().families().contains(QLatin1String(kEmojiFont));
    QImage img;
    if (fontThere) {
        QFont font(QString::fromLatin1(kEmojiFont));
        font.setPixelSize(109);
        img = QImage(136, 136, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined contents; without the fill the trimming below would take
        // leftover pixels for drawing.
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setFont(font);
        p.drawText(img.rect(), Qt::AlignCenter, text);
        // The painter must let go of img before img is replaced by its trimmed copy.
        p.end();
        // trimmed to the drawn part, so every emoji fills its square alike
        int left = img.width(), top = img.height(), right = -1, bottom = -1;
        // The bounds start inverted, left and top at the far edge, right and bottom at -1, so the
        // first drawn pixel sets each of them.
        for (int y = 0; y < img.height(); ++y) {
            const QRgb *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
            for (int x = 0; x < img.width(); ++x) {
                // Fainter pixels are treated as empty, so an almost invisible rim does not widen
                // the box.
                if (qAlpha(line[x]) > 8) {
                    left = qMin(left, x);
                    right = qMax(right, x);
                    top = qMin(top, y);
                    bottom = qMax(bottom, y);
                }
            }
        }
        // right is still -1 when no pixel counted; the result is then a null image, which
        // drawEmoji() reports as a failure. A QRect built from two points includes both corners:
        // left 4 and right 131 make 128 columns.
        img = right < 0 ? QImage() : img.copy(QRect(QPoint(left, top), QPoint(right, bottom)));
    }
    cache.insert(text, img);
    return img;
}

// The switches of the microphone, camera and speaker show their state by the mode they are
// drawn in: a checked microphone or speaker is muted and gets its slashed icon, a camera is off
// unless checked. The disabled mode carries no state: the name stays.
QString switchStateName(const QString &name, QIcon::Mode mode)
{
    if (mode == QIcon::Disabled)
        return name;
    // Checked name to muted icon. The wave icons map to the slashed microphone, so a muted
    // microphone loses its wave: "seats_mic_wave" becomes "seat_mic_off". A target needs its own
    // row in kSkinTable, or the switch shows the neutral icon in that state.
    static const QHash<QString, QString> muted{{QStringLiteral("microphone_device"), QStringLiteral("microphone_device_off")},
                                               {QStringLiteral("seat_mic"), QStringLiteral("seat_mic_off")},
                                               {QStringLiteral("pure_video_mic"), QStringLiteral("pure_video_mic_off")},
                                               {QStringLiteral("seats_mic_wave"), QStringLiteral("seat_mic_off")},
                                               {QStringLiteral("pure_video_mic_wave"), QStringLiteral("pure_video_mic_off")},
                                               {QStringLiteral("pure_video_mic_name_wave"), QStringLiteral("seat_mic_off")},
                                               {QStringLiteral("speaker_device"), QStringLiteral("speaker_device_off")}};
    // Works the other way round from muted, as it applies in Normal and Active mode:
    // "camera_device" gives "camera_device_off" in Normal and stays "camera_device" in Selected.
    static const QHash<QString, QString> cameraOff{{QStringLiteral("camera_device"), QStringLiteral("camera_device_off")},
                                                   {QStringLiteral("seat_camera"), QStringLiteral("seat_camera_off")},
                                                   {QStringLiteral("pure_video_camera"), QStringLiteral("pure_video_camera_off")}};
    // The second argument of value() is the default, so a name outside the map passes unchanged.
    if (mode == QIcon::Selected)
        return muted.value(name, name);
    return cameraOff.value(name, name);
}

// False means nothing was drawn and the painter is unchanged, so the caller can draw the neutral
// icon in its place.
bool drawEmoji(QPainter &p, const QRectF &r, const QString &text, QIcon::Mode mode)
{
    const QImage img = emojiImage(text);
    if (img.isNull())
        return false;
    // The smaller ratio keeps the whole emoji inside 92 percent of the rectangle without
    // distortion. For a 128 x 116 picture in 24 x 24, 22.08 / 128 = 0.1725 is less than 22.08 /
    // 116 = 0.19, so it is drawn at about 22.08 x 20.01.
    const qreal scale = qMin(r.width() * 0.92 / img.width(), r.height() * 0.92 / img.height());
    const QSizeF size(img.width() * scale, img.height() * scale);
    // The font's colour bitmap takes no tint, so opacity has to show the disabled state.
    if (mode == QIcon::Disabled)
        p.setOpacity(0.45);
    p.drawImage(QRectF(r.center().x() - size.width() / 2, r.center().y() - size.height() / 2, size.width(), size.height()), img);
    return true;
}

} // namespace

// Lets code that has a checked flag and no icon mode ask for the state's icon: "speaker_device"
// with true gives "speaker_device_off", "camera_device" with false gives "camera_device_off".
QString KivoSkin::switchIconName(const QString &name, bool checked)
{
    return switchStateName(name, checked ? QIcon::Selected : QIcon::Normal);
}

// Gives the icon to draw and the role that decides its colour. The name is first replaced by its
// state's icon; the result is then looked up in two sets, so a name that already tells its state,
// such as "memberlist_mic_off", is treated like one that was mapped.
KivoSkin::SwitchLook KivoSkin::switchLook(const QString &name, QIcon::Mode mode)
{
    // The member list names appear here and in offNames but in neither map of switchStateName():
    // their state lies in the name, and the mode does not change it.
    static const QSet<QString> onNames{QStringLiteral("microphone_device"), QStringLiteral("camera_device"),
                                       QStringLiteral("speaker_device"), QStringLiteral("seat_mic"),
                                       QStringLiteral("seat_camera"), QStringLiteral("pure_video_mic"),
                                       QStringLiteral("pure_video_camera"), QStringLiteral("memberlist_mic_on"),
                                       QStringLiteral("memberlist_camera_on")};
    // Has to hold the targets of switchStateName(): a target left out here would show the slashed
    // icon but lose the off colour.
    static const QSet<QString> offNames{QStringLiteral("microphone_device_off"), QStringLiteral("camera_device_off"),
                                        QStringLiteral("speaker_device_off"), QStringLiteral("seat_mic_off"),
                                        QStringLiteral("seat_camera_off"), QStringLiteral("pure_video_mic_off"),
                                        QStringLiteral("pure_video_camera_off"), QStringLiteral("memberlist_mic_off"),
                                        QStringLiteral("memberlist_camera_off")};
    const QString shown = switchStateName(name, mode);
    const bool on = onNames.contains(shown);
    const bool off = offNames.contains(shown);
    // Not a switch, or a wave icon while the microphone is on: the colour comes from the table or
    // the mode.
    if (!on && !off)
        return {shown, ColourRole::Mode};
    // Tested before on and off, so a disabled switch gets the disabled colour even when its name
    // says off.
    if (mode == QIcon::Disabled)
        return {shown, ColourRole::Disabled};
    return {shown, off ? ColourRole::Off : ColourRole::On};
}

// Keeps a switch that is on from taking the Selected colour. "camera_device" in Selected is on and
// gives Normal; "microphone_device" in Selected is muted, so the mode stays Selected and
// drawSkinPicture() sets the off colour over it.
QIcon::Mode KivoSkin::colourMode(const QString &name, QIcon::Mode mode)
{
    if (mode == QIcon::Selected && switchLook(name, mode).role == ColourRole::On)
        return QIcon::Normal;
    return mode;
}

QColor KivoSkin::offColour()
{
    return QColor(QRgb(kRed));
}

QColor KivoSkin::onVideoColour()
{
    return QColor(QRgb(kOnVideo));
}

const QStringList &KivoSkin::iconNames()
{
    return skinIndex().names;
}

bool KivoSkin::contains(const QString &name)
{
    const SkinIndex &idx = skinIndex();
    return idx.index.contains(name) || idx.emoji.contains(name);
}

// An unknown name gives an invalid QSize, which the paint functions without a size argument
// replace by 16 x 16.
QSize KivoSkin::iconSize(const QString &name)
{
    if (const SkinEntry *e = entryOf(name))
        return QSize(e->width, e->height);
    if (skinIndex().emoji.contains(name))
        return QSize(24, 24);
    return QSize();
}

bool KivoSkin::isPicture(const QString &name)
{
    const SkinEntry *e = entryOf(name);
    return e && e->picture;
}

// The file of the name as given, with no switch state applied: "camera_device" gives the outline
// "video" file. For the icon of a state, pass the name through switchIconName() first. Emoji and
// unknown names give an empty string.
QString KivoSkin::iconFile(const QString &name)
{
    const SkinEntry *e = entryOf(name);
    return e ? resourceOf(e->file) : QString();
}

QString KivoSkin::neutralIconFile()
{
    return resourceOf(kNeutralIcon);
}

// Looks at the table row alone. "microphone_device_off" counts as tinted, although
// drawSkinPicture() gives it the off colour outside Disabled mode; switchLook() tells that part.
bool KivoSkin::isTinted(const QString &name)
{
    const SkinEntry *e = entryOf(name);
    return e && !e->picture && e->colour == kTinted;
}

// Used for tinted icons and the neutral icon when the caller gives no tint, and then also for
// fixed-colour icons in Disabled mode.
QColor KivoSkin::modeColor(QIcon::Mode mode)
{
    switch (mode) {
    case QIcon::Disabled: return QColor(0xB8, 0xC0, 0xCC);
    case QIcon::Active: return QColor(0x2F, 0x7D, 0xF6);
    case QIcon::Selected: return QColor(0x1F, 0x6A, 0xE0);
    case QIcon::Normal: break;
    }
    return QColor(0x5B, 0x6B, 0x7F);
}

// Returns a copy taken under the lock, so the caller can walk it while other drawings add names.
QStringList KivoSkin::fallbackNames()
{
    FallbackRecord &record = fallbackRecord();
    QMutexLocker lock(&record.mutex);
    return record.names;
}

// An unknown table gives an empty list. A name added here needs a row in kSkinTable, or it is
// drawn as the neutral icon.
QStringList KivoSkin::iconTableNames(const QString &table)
{
    // The same names as KivoSignalButton::iconNameOfLevel() returns for levels 0 to 3, in that
    // order.
    if (table == QLatin1String("signal"))
        return {QStringLiteral("signal_best"), QStringLiteral("signal_good"), QStringLiteral("signal_average"),
                QStringLiteral("signal_bad")};
    if (table == QLatin1String("main"))
        return {QStringLiteral("chat_warn"), QStringLiteral("tip_info_circle"), QStringLiteral("general_close"),
                QStringLiteral("general_down_arrow"), QStringLiteral("general_up_arrow")};
    if (table == QLatin1String("emoji"))
        return skinIndex().emoji;
    return {};
}

// A table added to iconTableNames() has to be named here too, or code that goes by this list does
// not find it.
QStringList KivoSkin::iconTables()
{
    return {QStringLiteral("signal"), QStringLiteral("main"), QStringLiteral("emoji")};
}

QPixmap KivoSkin::paint(const QString &name, QIcon::Mode mode, qreal devicePixelRatio, const QColor &tint)
{
    QSize size = iconSize(name);
    if (!size.isValid())
        size = QSize(16, 16);
    return paint(name, mode, size, devicePixelRatio, tint);
}

// The drawing happens on a QImage and the conversion comes last. QPixmap belongs to the GUI
// thread, so code on another thread has to use paintImage().
QPixmap KivoSkin::paint(const QString &name, QIcon::Mode mode, const QSize &size, qreal devicePixelRatio,
                        const QColor &tint)
{
    return QPixmap::fromImage(paintImage(name, mode, size, devicePixelRatio, tint));
}

QImage KivoSkin::paintImage(const QString &name, QIcon::Mode mode, qreal devicePixelRatio, const QColor &tint)
{
    QSize size = iconSize(name);
    if (!size.isValid())
        size = QSize(16, 16);
    return paintImage(name, mode, size, devicePixelRatio, tint);
}

namespace {
// Draws the picture of a name into a painter on a device of that logical size.
void drawSkinPicture(QPainter &p, const QString &name, QIcon::Mode mode, const QSize &size, const QColor &tint)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF r(0, 0, size.width(), size.height());
    // The caller's tint comes before the mode's colour. Without one, colourMode() first turns
    // Selected into Normal for a switch that is on.
    const QColor modeTint = tint.isValid() ? tint : KivoSkin::modeColor(KivoSkin::colourMode(name, mode));
    // icons are drawn in a centred square so wide or tall buttons keep round shapes
    const qreal e = qMin(r.width(), r.height());
    // For a size of 32 x 20 the side is 20 and the square starts at x = 6, y = 0.
    const QRectF square(r.center().x() - e / 2, r.center().y() - e / 2, e, e);
    // The prefix test spares other names the walk through the list. An unknown name with that
    // prefix gives -1 and goes on to the table, where it ends as a neutral icon.
    const int emoji = name.startsWith(QLatin1String("emoji_")) ? skinIndex().emoji.indexOf(name) : -1;
    if (emoji >= 0) {
        if (drawEmoji(p, square, skinIndex().emojiText.at(emoji), mode))
            return;
        // without the emoji font the emoji is a neutral icon too
        noteFallback(name);
        // drawEmoji() lowers the opacity after its check for a missing picture, so this icon is
        // drawn at full opacity and shows a disabled state by its colour.
        renderSvg(p, square, KivoSkin::neutralIconFile(), modeTint);
        return;
    }
    // The state decides the icon before the table is asked, so file, colour and picture flag come
    // from the state's row and not from the row of name.
    const KivoSkin::SwitchLook look = KivoSkin::switchLook(name, mode);
    const SkinEntry *entry = entryOf(look.name);
    if (!entry) {
        noteFallback(name);
        renderSvg(p, square, KivoSkin::neutralIconFile(), modeTint);
        return;
    }
    if (entry->picture) {
        // a disabled picture is drawn faint
        if (mode == QIcon::Disabled)
            p.setOpacity(0.45);
        // Pictures fill the whole rectangle, not the square; the invalid QColor leaves their own
        // colours in place.
        renderSvg(p, r, resourceOf(entry->file), QColor());
        return;
    }
    // Disabled mode overrides a fixed colour. "signal_best" is green in Normal mode, even with a
    // tint from the caller, and takes modeTint when disabled; "settings" takes modeTint in each
    // mode.
    QColor colour = entry->colour == kTinted || mode == QIcon::Disabled ? modeTint : QColor(QRgb(entry->colour));
    // Overrides tint and table alike. "microphone_device" in Selected has become
    // "microphone_device_off" with the role Off and is drawn red; in Disabled its role is
    // Disabled, so modeTint stays.
    if (look.role == KivoSkin::ColourRole::Off)
        colour = KivoSkin::offColour();
    renderSvg(p, square, resourceOf(entry->file), colour);
}
} // namespace

QImage KivoSkin::paintImage(const QString &name, QIcon::Mode mode, const QSize &size, qreal devicePixelRatio,
                            const QColor &tint)
{
    // A ratio of 0 or less cannot scale anything, so it counts as 1.
    const qreal dpr = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    // The canvas is measured in device pixels: 16 at a ratio of 1.5 gives 24, and 14 at 1.25 gives
    // 17.5, rounded to 18. qMax keeps at least one pixel each way, since a painter cannot start on
    // an empty image.
    QImage pm(QSize(qMax(1, qRound(size.width() * dpr)), qMax(1, qRound(size.height() * dpr))),
              QImage::Format_ARGB32_Premultiplied);
    // Set before the painter starts, so it works in logical units and drawSkinPicture() can use
    // size directly.
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    {
        QPainter p(&pm);
        drawSkinPicture(p, name, mode, size, tint);
    }
    return pm;
}

KIVO_UTILS_END_NAMESPACE
