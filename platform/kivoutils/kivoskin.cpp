#include "platform/kivoutils/kivoskin.h"

#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

KIVO_UTILS_BEGIN_NAMESPACE

namespace {

struct SkinEntry {
    const char *name;
    int width;
    int height;
    bool picture;
};

// Icon sizes: 12 small marks and arrows, 16 ordinary icons, 20 and 24 buttons and tools,
// larger sizes for document kinds and pictures.
const SkinEntry kSkinTable[] = {
    // pictures: sign-in and entry page (the advert fits the 409 x 400 label that shows it)
    {"home_entry_ad", 380, 400, true}, {"home_entry_logo", 120, 32, true},
    {"login_background", 370, 410, true}, {"login_logo", 120, 32, true}, {"login_mask", 370, 410, true},
    {"mail_login", 40, 40, false}, {"phone_login", 40, 40, false},
    {"third_login_cancel", 120, 120, true}, {"third_login_success", 120, 120, true},
    // pictures: home screen
    {"account_not_bind_mobile", 160, 120, true}, {"banner_list_dayweek_bg", 280, 96, true},
    {"banner_list_home_bg", 280, 96, true}, {"banner_list_icon", 24, 24, false},
    {"home_schedule_check", 16, 16, false}, {"home_schedule_day_view", 20, 20, false},
    {"home_schedule_week_view", 20, 20, false}, {"home_schedule_empty", 160, 120, true},
    {"home_schedule_logo", 120, 32, true}, {"home_schedule_titlebar", 820, 40, true},
    // pictures: meeting scheduling
    {"conference_arrow_down", 12, 12, false}, {"conference_arrow_up", 12, 12, false},
    {"conference_checkbox", 16, 16, false}, {"conference_checkbox_disabled", 16, 16, false},
    {"detail_refresh", 16, 16, false}, {"roomlist_netbroken", 160, 120, true},
    // pictures: personal centre and service plans
    {"banner_account_icon", 24, 24, false}, {"banner_list_account_bg", 280, 96, true},
    {"pay_unable", 160, 120, true}, {"pay_wechat_logo", 96, 28, true}, {"pay_wechat_logo_en", 96, 28, true},
    // pictures: video seats
    {"camera_disabled", 64, 64, true}, {"camera_error", 64, 64, true},
    {"pure_video_empty", 160, 120, true}, {"video_seats_empty", 160, 120, true},
    {"saveflow_network", 20, 20, false}, {"screen_share_disable", 160, 120, true},
    // pictures: screen sharing, cloud disk, settings, new version, installer
    {"screen_share_region", 160, 120, true}, {"document_empty", 160, 120, true},
    {"camera_disabled_settings", 160, 120, true}, {"new_version", 28, 14, true},
    {"new_version_en", 28, 14, true}, {"white_settings_logo", 120, 32, true},
    {"discovery_version", 360, 120, true}, {"upgrading_bg", 480, 320, true},

    // icons: new-version window and settings
    {"upgrade_info_close", 16, 16, false}, {"about", 16, 16, false},
    {"device_desktop", 20, 20, false}, {"device_mobile", 20, 20, false},
    {"settings_tip_info_circle", 14, 14, false},
    // sign-in and entry window
    {"country_code_down_arrow", 12, 12, false}, {"country_code_up_arrow", 12, 12, false},
    {"entry_page_back", 20, 20, false}, {"home_title_close", 20, 20, false},
    {"home_title_minimum", 20, 20, false}, {"home_title_settings", 20, 20, false},
    {"pwd_hidden", 16, 16, false}, {"pwd_show", 16, 16, false},
    {"weixin_login", 40, 40, false}, {"wechat_refresh", 24, 24, false},
    // home screen
    {"account_misc_menu_down", 12, 12, false}, {"account_misc_menu_up", 12, 12, false},
    {"calendar_widget_arrow_left", 16, 16, false}, {"calendar_widget_arrow_right", 16, 16, false},
    {"conference_refresh", 16, 16, false}, {"day_schedule_arrow_down", 12, 12, false},
    {"day_schedule_arrow_up", 12, 12, false}, {"history_editor_close", 16, 16, false},
    {"home_all_conference", 8, 8, false}, {"home_conference_menu_down", 12, 12, false},
    {"home_conference_menu_up", 12, 12, false}, {"home_part_arrange", 24, 24, false},
    {"home_part_attend", 14, 14, false}, {"home_part_today_schedule", 14, 14, false},
    {"home_schedule_close", 20, 20, false}, {"home_schedule_minimum", 20, 20, false},
    {"quick_attend_list_down", 12, 12, false}, {"quick_attend_list_up", 12, 12, false},
    {"small_close", 12, 12, false}, {"week_calendar_left_arrow", 16, 16, false},
    {"week_calendar_right_arrow", 16, 16, false},
    // meeting scheduling
    {"advance_option_arrow_down", 12, 12, false}, {"advance_option_arrow_up", 12, 12, false},
    {"attendees_label_close", 12, 12, false}, {"conference_waiting_tip_info", 14, 14, false},
    {"conferenceid_copy_icon", 12, 12, false}, {"home_editor_tips", 14, 14, false},
    {"list_editor_close", 16, 16, false}, {"search_editor_listview_mail", 16, 16, false},
    // personal centre and service plans
    {"account_banner_close", 12, 12, false}, {"duration_refresh", 16, 16, false},
    {"home_popup_window_close", 20, 20, false}, {"pay_account_duration", 24, 24, false},
    {"personal_editor_close", 16, 16, false}, {"personal_editor_edit", 16, 16, false},
    {"personal_editor_tick", 16, 16, false}, {"personal_page_back", 20, 20, false},
    // meeting room core (icon table "signal")
    {"signal_best", 16, 16, false}, {"signal_good", 16, 16, false},
    {"signal_average", 16, 16, false}, {"signal_bad", 16, 16, false},
    // meeting window
    {"device_error", 12, 12, false}, {"record", 24, 24, false}, {"settings", 20, 20, false},
    {"synclayout_toolbar_down_arrow", 12, 12, false}, {"synclayout_toolbar_up_arrow", 12, 12, false},
    {"synclayout_toolbar_embedvideo", 20, 20, false}, {"synclayout_toolbar_gallery", 20, 20, false},
    {"synclayout_toolbar_onlydata", 20, 20, false}, {"synclayout_toolbar_speech_sidebyside", 20, 20, false},
    {"synclayout_toolbar_enter_fullscreen", 20, 20, false}, {"synclayout_toolbar_leave_fullscreen", 20, 20, false},
    {"tip_info_circle", 14, 14, false},
    // video seats
    {"general_close", 16, 16, false}, {"pure_video_camera", 20, 20, false}, {"pure_video_mic", 20, 20, false},
    {"pure_video_mic_name_wave", 16, 16, false}, {"pure_video_mic_wave", 20, 20, false},
    {"seat_auth", 16, 16, false}, {"seat_camera", 16, 16, false}, {"seat_mic", 16, 16, false},
    {"seat_more", 16, 16, false}, {"seats_mic_wave", 16, 16, false}, {"stream_economic", 16, 16, false},
    {"synclayout_surface_more", 16, 16, false},
    // sharing scene
    {"canvas_tool_close", 16, 16, false}, {"courseware_close", 16, 16, false},
    {"media_pause_list", 16, 16, false}, {"open_list_blank", 40, 40, false},
    {"open_list_file", 40, 40, false}, {"open_list_media", 40, 40, false}, {"openlist_up_arrow", 12, 12, false},
    // document display
    {"canvas_tool", 20, 20, false}, {"list_hide", 16, 16, false}, {"list_show", 16, 16, false},
    {"page_next", 16, 16, false}, {"page_previous", 16, 16, false}, {"zoom_in", 16, 16, false},
    {"zoom_out", 16, 16, false},
    // screen and media sharing
    {"copy_id", 16, 16, false}, {"desktop_down_arrow", 12, 12, false}, {"desktop_up_arrow", 12, 12, false},
    {"media_center_play", 48, 48, false}, {"media_fast_forward", 16, 16, false}, {"media_mute", 16, 16, false},
    {"media_pause", 16, 16, false}, {"media_play", 16, 16, false}, {"media_rewind", 16, 16, false},
    {"media_sound", 16, 16, false}, {"screen_share_fold", 16, 16, false}, {"screen_share_unfold", 16, 16, false},
    {"share_seats_display_all", 16, 16, false}, {"share_seats_only_self", 16, 16, false},
    // chat and participants
    {"chat_control", 20, 20, false}, {"chat_edit", 20, 20, false}, {"chat_warn", 14, 14, false},
    {"general_down_arrow", 12, 12, false}, {"general_up_arrow", 12, 12, false},
    {"memberlist_camera_off", 16, 16, false}, {"memberlist_camera_on", 16, 16, false},
    {"memberlist_mic_off", 16, 16, false}, {"memberlist_mic_on", 16, 16, false},
    {"memberlist_permission_off", 16, 16, false}, {"memberlist_permission_on", 16, 16, false},
    {"memberlist_set_speaker_mute", 16, 16, false}, {"openlist_down_arrow", 12, 12, false},
    {"share_thumbnail_window_close", 16, 16, false},
    // cloud disk
    {"cloud_disk_cache_cancel", 16, 16, false}, {"cloud_disk_checked", 16, 16, false},
    {"cloud_disk_delete_all", 16, 16, false}, {"cloud_disk_failed_and_reload", 16, 16, false},
    {"cloud_disk_file_uncached", 16, 16, false}, {"cloud_disk_folder_back", 16, 16, false},
    {"cloud_disk_folder_create", 16, 16, false}, {"cloud_disk_folder_move_to", 16, 16, false},
    {"cloud_disk_folder_next_level", 16, 16, false}, {"cloud_disk_refresh", 16, 16, false},
    {"file_upload", 16, 16, false},
    {"format_doc", 40, 40, false}, {"format_doc_small", 20, 20, false},
    {"format_image", 40, 40, false}, {"format_image_small", 20, 20, false},
    {"format_pdf", 40, 40, false}, {"format_pdf_small", 20, 20, false},
    {"format_ppt", 40, 40, false}, {"format_ppt_small", 20, 20, false},
    {"format_txt", 40, 40, false}, {"format_txt_small", 20, 20, false},
    {"format_xlsx", 40, 40, false}, {"format_xlsx_small", 20, 20, false},
    {"format_folder", 40, 40, false}, {"format_other", 40, 40, false},

    // the library's own buttons: title bars, line edits, menus, notices
    {"title_minimum", 20, 20, false}, {"title_maximum", 20, 20, false}, {"title_restore", 20, 20, false},
    {"title_close", 20, 20, false}, {"menu_arrow_down", 8, 8, false}, {"menu_arrow_up", 8, 8, false},
    {"edit_clear", 16, 16, false}, {"tip_success", 16, 16, false}, {"tip_error", 16, 16, false},
    {"tip_info", 16, 16, false}, {"indicator_close", 16, 16, false}, {"checkbox_checked", 16, 16, false},
    {"checkbox_unchecked", 16, 16, false},

    // meeting tools (tool bars built from element lists)
    {"camera_device", 24, 24, false}, {"camera_device_extern", 24, 24, false},
    {"microphone_device", 24, 24, false}, {"speaker_device", 24, 24, false},
    {"member", 24, 24, false}, {"invite", 24, 24, false}, {"room_share", 24, 24, false},
    {"room_more", 24, 24, false}, {"room_more_settings", 24, 24, false},
    {"room_share__canvas", 20, 20, false}, {"room_share__coursewares_disk", 20, 20, false},
    {"room_share__media_share", 20, 20, false}, {"room_share__screen_share", 20, 20, false},
    {"room_share__sharings", 20, 20, false}, {"back_to_purevideo", 24, 24, false},
    {"continue_to_sharing", 24, 24, false}, {"window_switch", 24, 24, false},
    {"chat_view", 24, 24, false}, {"chat_editor", 24, 24, false}, {"talk", 24, 24, false},
    {"screen_share", 24, 24, false}, {"stop_conference", 24, 24, false},
    {"console", 24, 24, false}, {"more", 24, 24, false}, {"tableview", 24, 24, false},
    {"setting", 20, 20, false}, {"close", 20, 20, false},
    {"selection", 20, 20, false}, {"path", 20, 20, false}, {"text", 20, 20, false},
    {"rect", 20, 20, false}, {"ellipse", 20, 20, false}, {"eraser", 20, 20, false}, {"undo", 20, 20, false},
};

const char *const kEmojiNames[] = {
    "smile", "laugh", "grin", "wink", "blush", "cool", "love", "kiss", "think", "surprised",
    "sweat", "cry", "angry", "sleepy", "sick", "shy", "thumbs_up", "thumbs_down", "clap",
    "ok", "fist", "pray", "strong", "heart", "broken_heart", "rose", "cake", "gift", "coffee",
    "beer", "sun", "moon", "star", "fire", "rocket", "party",
};

struct SkinIndex {
    QStringList names;
    QHash<QString, int> index;
    QStringList emoji;
    SkinIndex()
    {
        const int n = int(sizeof(kSkinTable) / sizeof(kSkinTable[0]));
        for (int i = 0; i < n; ++i) {
            const QString name = QString::fromLatin1(kSkinTable[i].name);
            if (!index.contains(name)) {
                index.insert(name, i);
                names.append(name);
            }
        }
        for (const char *e : kEmojiNames)
            emoji.append(QStringLiteral("emoji_") + QString::fromLatin1(e));
        names.append(emoji);
    }
};

const SkinIndex &skinIndex()
{
    static const SkinIndex idx;
    return idx;
}

bool has(const QString &name, const char *word)
{
    return name.contains(QLatin1String(word));
}

bool endsWithWord(const QString &name, const char *word)
{
    return name.endsWith(QLatin1String(word));
}

QColor glyphColor(QIcon::Mode mode)
{
    switch (mode) {
    case QIcon::Disabled: return QColor(0xB8, 0xC0, 0xCC);
    case QIcon::Active: return QColor(0x2F, 0x7D, 0xF6);
    case QIcon::Selected: return QColor(0x1F, 0x6A, 0xE0);
    case QIcon::Normal: break;
    }
    return QColor(0x5B, 0x6B, 0x7F);
}

QColor accentFor(const QString &name)
{
    // A stable hue per name, in a calm palette.
    static const QColor palette[] = {
        QColor(0x2F, 0x7D, 0xF6), QColor(0x1F, 0xA9, 0x7A), QColor(0xF0, 0x8C, 0x2E),
        QColor(0x8A, 0x5C, 0xE6), QColor(0xE0, 0x4F, 0x5F), QColor(0x20, 0x9C, 0xC8),
    };
    const uint h = qHash(name);
    return palette[h % (sizeof(palette) / sizeof(palette[0]))];
}

QString initials(const QString &name)
{
    const QStringList parts = name.split(QLatin1Char('_'), Qt::SkipEmptyParts);
    QString out;
    for (const QString &p : parts) {
        if (out.size() >= 2)
            break;
        out.append(p.at(0).toUpper());
    }
    return out.isEmpty() ? QStringLiteral("?") : out;
}

void drawChevron(QPainter &p, const QRectF &r, int direction) // 0 up, 1 down, 2 left, 3 right
{
    const QPointF c = r.center();
    const qreal w = r.width() * 0.28;
    QPainterPath path;
    switch (direction) {
    case 0: path.moveTo(c.x() - w, c.y() + w / 2); path.lineTo(c.x(), c.y() - w / 2); path.lineTo(c.x() + w, c.y() + w / 2); break;
    case 1: path.moveTo(c.x() - w, c.y() - w / 2); path.lineTo(c.x(), c.y() + w / 2); path.lineTo(c.x() + w, c.y() - w / 2); break;
    case 2: path.moveTo(c.x() + w / 2, c.y() - w); path.lineTo(c.x() - w / 2, c.y()); path.lineTo(c.x() + w / 2, c.y() + w); break;
    default: path.moveTo(c.x() - w / 2, c.y() - w); path.lineTo(c.x() + w / 2, c.y()); path.lineTo(c.x() - w / 2, c.y() + w); break;
    }
    p.drawPath(path);
}

void drawCross(QPainter &p, const QRectF &r)
{
    const QRectF in = r.adjusted(r.width() * 0.28, r.height() * 0.28, -r.width() * 0.28, -r.height() * 0.28);
    p.drawLine(in.topLeft(), in.bottomRight());
    p.drawLine(in.topRight(), in.bottomLeft());
}

void drawRefresh(QPainter &p, const QRectF &r)
{
    const QRectF in = r.adjusted(r.width() * 0.22, r.height() * 0.22, -r.width() * 0.22, -r.height() * 0.22);
    p.drawArc(in, 60 * 16, 280 * 16);
    const QPointF tip(in.center().x() + in.width() / 2 * qCos(qDegreesToRadians(60.0)),
                      in.center().y() - in.height() / 2 * qSin(qDegreesToRadians(60.0)));
    const qreal a = r.width() * 0.14;
    p.drawLine(tip, tip + QPointF(a, 0));
    p.drawLine(tip, tip + QPointF(0, -a));
}

void drawMic(QPainter &p, const QRectF &r, bool off)
{
    const qreal w = r.width();
    const QRectF body(r.center().x() - w * 0.13, r.top() + w * 0.16, w * 0.26, w * 0.42);
    p.drawRoundedRect(body, w * 0.13, w * 0.13);
    QRectF cup(r.center().x() - w * 0.24, r.top() + w * 0.28, w * 0.48, w * 0.42);
    p.drawArc(cup, 180 * 16, 180 * 16);
    p.drawLine(QPointF(r.center().x(), cup.bottom()), QPointF(r.center().x(), r.bottom() - w * 0.14));
    if (off)
        p.drawLine(QPointF(r.left() + w * 0.2, r.top() + w * 0.2), QPointF(r.right() - w * 0.2, r.bottom() - w * 0.2));
}

void drawCamera(QPainter &p, const QRectF &r, bool off)
{
    const qreal w = r.width();
    const QRectF body(r.left() + w * 0.14, r.top() + w * 0.3, w * 0.5, w * 0.4);
    p.drawRoundedRect(body, w * 0.06, w * 0.06);
    QPolygonF lens;
    lens << QPointF(body.right() + w * 0.04, r.center().y()) << QPointF(r.right() - w * 0.12, body.top() + w * 0.04)
         << QPointF(r.right() - w * 0.12, body.bottom() - w * 0.04);
    p.drawPolygon(lens);
    if (off)
        p.drawLine(QPointF(r.left() + w * 0.2, r.top() + w * 0.2), QPointF(r.right() - w * 0.2, r.bottom() - w * 0.2));
}

void drawSpeaker(QPainter &p, const QRectF &r, bool mute)
{
    const qreal w = r.width();
    QPolygonF s;
    s << QPointF(r.left() + w * 0.18, r.top() + w * 0.38) << QPointF(r.left() + w * 0.32, r.top() + w * 0.38)
      << QPointF(r.left() + w * 0.5, r.top() + w * 0.22) << QPointF(r.left() + w * 0.5, r.bottom() - w * 0.22)
      << QPointF(r.left() + w * 0.32, r.bottom() - w * 0.38) << QPointF(r.left() + w * 0.18, r.bottom() - w * 0.38);
    p.drawPolygon(s);
    if (mute) {
        p.drawLine(QPointF(r.left() + w * 0.62, r.top() + w * 0.38), QPointF(r.left() + w * 0.82, r.bottom() - w * 0.38));
        p.drawLine(QPointF(r.left() + w * 0.82, r.top() + w * 0.38), QPointF(r.left() + w * 0.62, r.bottom() - w * 0.38));
    } else {
        p.drawArc(QRectF(r.left() + w * 0.36, r.top() + w * 0.32, w * 0.36, w * 0.36), -50 * 16, 100 * 16);
        p.drawArc(QRectF(r.left() + w * 0.28, r.top() + w * 0.2, w * 0.56, w * 0.6), -50 * 16, 100 * 16);
    }
}

void drawSignal(QPainter &p, const QRectF &r, int level, const QColor &on, const QColor &off)
{
    const qreal w = r.width();
    const qreal barW = w * 0.14;
    for (int i = 0; i < 4; ++i) {
        const qreal h = w * (0.2 + 0.18 * i);
        QRectF bar(r.left() + w * 0.14 + i * (barW + w * 0.06), r.bottom() - w * 0.14 - h, barW, h);
        p.fillRect(bar, i < level ? on : off);
    }
}

void drawInfo(QPainter &p, const QRectF &r, const QString &mark)
{
    const QRectF in = r.adjusted(1, 1, -1, -1);
    p.drawEllipse(in);
    QFont f = p.font();
    f.setPixelSize(qMax(6, int(r.height() * 0.62)));
    f.setBold(true);
    p.setFont(f);
    p.drawText(in, Qt::AlignCenter, mark);
}

void drawGear(QPainter &p, const QRectF &r)
{
    const QPointF c = r.center();
    const qreal ro = r.width() * 0.38, ri = r.width() * 0.16;
    for (int i = 0; i < 8; ++i) {
        const qreal a = qDegreesToRadians(45.0 * i);
        p.drawLine(c + QPointF(qCos(a) * ro * 0.7, qSin(a) * ro * 0.7), c + QPointF(qCos(a) * ro, qSin(a) * ro));
    }
    p.drawEllipse(c, ro * 0.7, ro * 0.7);
    p.drawEllipse(c, ri, ri);
}

void drawDocument(QPainter &p, const QRectF &r, const QString &kind, const QColor &accent, bool folder)
{
    const qreal w = r.width();
    p.setPen(Qt::NoPen);
    if (folder) {
        QPainterPath path;
        path.addRoundedRect(QRectF(r.left() + w * 0.08, r.top() + w * 0.24, w * 0.84, w * 0.6), w * 0.06, w * 0.06);
        path.addRoundedRect(QRectF(r.left() + w * 0.08, r.top() + w * 0.16, w * 0.36, w * 0.16), w * 0.05, w * 0.05);
        p.setBrush(QColor(0xF5, 0xB9, 0x42));
        p.drawPath(path.simplified());
        return;
    }
    QPainterPath page;
    const QRectF pr(r.left() + w * 0.16, r.top() + w * 0.06, w * 0.68, w * 0.88);
    const qreal fold = w * 0.2;
    page.moveTo(pr.topLeft());
    page.lineTo(pr.right() - fold, pr.top());
    page.lineTo(pr.right(), pr.top() + fold);
    page.lineTo(pr.bottomRight());
    page.lineTo(pr.bottomLeft());
    page.closeSubpath();
    p.setBrush(accent);
    p.drawPath(page);
    p.setBrush(accent.lighter(150));
    QPolygonF corner;
    corner << QPointF(pr.right() - fold, pr.top()) << QPointF(pr.right(), pr.top() + fold)
           << QPointF(pr.right() - fold, pr.top() + fold);
    p.drawPolygon(corner);
    if (w >= 24 && !kind.isEmpty()) {
        p.setPen(Qt::white);
        QFont f = p.font();
        f.setPixelSize(qMax(6, int(w * 0.2)));
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRectF(pr.left(), pr.top() + pr.height() * 0.45, pr.width(), pr.height() * 0.4),
                   Qt::AlignCenter, kind.toUpper());
    }
}

QColor formatColor(const QString &kind)
{
    if (kind == QLatin1String("doc")) return QColor(0x2F, 0x7D, 0xF6);
    if (kind == QLatin1String("pdf")) return QColor(0xE0, 0x4F, 0x5F);
    if (kind == QLatin1String("ppt")) return QColor(0xF0, 0x8C, 0x2E);
    if (kind == QLatin1String("xlsx")) return QColor(0x1F, 0xA9, 0x7A);
    if (kind == QLatin1String("image")) return QColor(0x8A, 0x5C, 0xE6);
    if (kind == QLatin1String("txt")) return QColor(0x5B, 0x6B, 0x7F);
    return QColor(0x90, 0x9A, 0xA8);
}

void drawPicture(QPainter &p, const QRectF &r, const QString &name, QIcon::Mode mode)
{
    QColor accent = accentFor(name);
    if (mode == QIcon::Disabled)
        accent = QColor(0xB8, 0xC0, 0xCC);
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, accent.lighter(175));
    g.setColorAt(1, accent.lighter(130));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    // Window backgrounds and shapes are plain cards with small corners: content lies over them.
    const bool card = name.endsWith(QLatin1String("_background")) || name.endsWith(QLatin1String("_mask"));
    if (name.endsWith(QLatin1String("_mask")))
        p.setBrush(Qt::black);
    const qreal radius = card ? 8.0 : qMin(r.width(), r.height()) * 0.08;
    p.drawRoundedRect(r, radius, radius);
    if (card)
        return;
    const qreal e = qMin(r.width(), r.height());
    if (e >= 48) {
        // a calm emblem in the middle: a circle with the name's initials
        const qreal d = e * 0.42;
        const QRectF circle(r.center().x() - d / 2, r.center().y() - d / 2 - (r.height() > 90 ? e * 0.08 : 0), d, d);
        p.setBrush(accent);
        p.drawEllipse(circle);
        p.setPen(Qt::white);
        QFont f = p.font();
        f.setBold(true);
        f.setPixelSize(qMax(8, int(d * 0.38)));
        p.setFont(f);
        p.drawText(circle, Qt::AlignCenter, initials(name));
        if (r.height() > 90) {
            p.setPen(accent.darker(160));
            f.setBold(false);
            f.setPixelSize(qMax(8, int(e * 0.07)));
            p.setFont(f);
            p.drawText(QRectF(r.left(), circle.bottom() + e * 0.04, r.width(), e * 0.14), Qt::AlignCenter,
                       QString(name).replace(QLatin1Char('_'), QLatin1Char(' ')));
        }
    } else {
        p.setPen(accent.darker(170));
        QFont f = p.font();
        f.setBold(true);
        f.setPixelSize(qMax(6, int(r.height() * 0.55)));
        p.setFont(f);
        p.drawText(r, Qt::AlignCenter, initials(name));
    }
}

void drawEmoji(QPainter &p, const QRectF &r, const QString &name)
{
    const qreal w = r.width();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xC8, 0x3D));
    p.drawEllipse(r.adjusted(w * 0.06, w * 0.06, -w * 0.06, -w * 0.06));
    p.setBrush(QColor(0x5A, 0x3E, 0x1C));
    p.drawEllipse(QPointF(r.left() + w * 0.36, r.top() + w * 0.4), w * 0.06, w * 0.07);
    p.drawEllipse(QPointF(r.left() + w * 0.64, r.top() + w * 0.4), w * 0.06, w * 0.07);
    QPen pen(QColor(0x5A, 0x3E, 0x1C), qMax(1.0, w * 0.06), Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const bool sad = name.contains(QLatin1String("cry")) || name.contains(QLatin1String("angry"))
                     || name.contains(QLatin1String("sick")) || name.contains(QLatin1String("broken"))
                     || name.contains(QLatin1String("down"));
    const QRectF mouth(r.left() + w * 0.3, r.top() + (sad ? w * 0.6 : w * 0.42), w * 0.4, w * 0.3);
    p.drawArc(mouth, sad ? 20 * 16 : 200 * 16, 140 * 16);
    // a small mark in the corner tells the emoji apart
    p.setPen(Qt::NoPen);
    p.setBrush(accentFor(name));
    p.drawEllipse(QPointF(r.right() - w * 0.16, r.bottom() - w * 0.16), w * 0.1, w * 0.1);
}

void drawGlyph(QPainter &p, const QRectF &r, const QString &name, QIcon::Mode mode)
{
    const QColor c = glyphColor(mode);
    const qreal w = r.width();
    QPen pen(c, qMax(1.2, w / 12.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);

    if (name.startsWith(QLatin1String("emoji_"))) {
        drawEmoji(p, r, name);
        return;
    }
    if (name.startsWith(QLatin1String("format_"))) {
        QString kind = name.mid(7);
        kind.remove(QLatin1String("_small"));
        drawDocument(p, r, kind == QLatin1String("other") ? QString() : kind, formatColor(kind),
                     kind == QLatin1String("folder"));
        return;
    }
    if (name.startsWith(QLatin1String("signal_"))) {
        int level = 1;
        if (name == QLatin1String("signal_best")) level = 4;
        else if (name == QLatin1String("signal_good")) level = 3;
        else if (name == QLatin1String("signal_average")) level = 2;
        const QColor on = level >= 3 ? QColor(0x1F, 0xA9, 0x7A) : (level == 2 ? QColor(0xF0, 0x8C, 0x2E) : QColor(0xE0, 0x4F, 0x5F));
        drawSignal(p, r, level, mode == QIcon::Disabled ? c : on, QColor(0xD5, 0xDB, 0xE3));
        return;
    }
    // An arrow stays an arrow whatever panel its name belongs to ("synclayout_toolbar_down_arrow",
    // "conference_arrow_up", "quick_attend_list_down"); only an arrow without a direction goes on
    // to the words below.
    {
        const QStringList words = name.split(QLatin1Char('_'));
        const bool arrow = words.contains(QLatin1String("arrow")) || words.last() == QLatin1String("up")
                           || words.last() == QLatin1String("down");
        const int direction = !arrow ? -1
                            : words.contains(QLatin1String("up")) ? 0
                            : words.contains(QLatin1String("down")) ? 1
                            : words.contains(QLatin1String("left")) ? 2
                            : words.contains(QLatin1String("right")) ? 3 : -1;
        if (direction >= 0) {
            drawChevron(p, r, direction);
            return;
        }
    }
    if (name == QLatin1String("tip_success") || has(name, "tick") || has(name, "_check") || name == QLatin1String("checkbox_checked")
        || has(name, "_checked")) {
        if (has(name, "checkbox") || has(name, "checked")) {
            p.drawRoundedRect(r.adjusted(w * 0.12, w * 0.12, -w * 0.12, -w * 0.12), w * 0.12, w * 0.12);
        }
        QPainterPath t;
        t.moveTo(r.left() + w * 0.28, r.center().y());
        t.lineTo(r.left() + w * 0.45, r.top() + w * 0.66);
        t.lineTo(r.right() - w * 0.26, r.top() + w * 0.34);
        p.drawPath(t);
        return;
    }
    if (has(name, "checkbox")) {
        p.drawRoundedRect(r.adjusted(w * 0.12, w * 0.12, -w * 0.12, -w * 0.12), w * 0.12, w * 0.12);
        return;
    }
    if (has(name, "close") || has(name, "cancel") || name == QLatin1String("edit_clear")
        || name == QLatin1String("stop_conference") || has(name, "delete")) {
        if (name == QLatin1String("edit_clear") || has(name, "editor_close")) {
            p.setPen(Qt::NoPen);
            p.setBrush(mode == QIcon::Disabled ? c : QColor(0xC2, 0xC9, 0xD3));
            p.drawEllipse(r.adjusted(w * 0.08, w * 0.08, -w * 0.08, -w * 0.08));
            pen.setColor(Qt::white);
            p.setPen(pen);
        } else if (name == QLatin1String("stop_conference")) {
            pen.setColor(QColor(0xE0, 0x4F, 0x5F));
            p.setPen(pen);
        }
        drawCross(p, r);
        return;
    }
    if (has(name, "minimum")) {
        p.drawLine(QPointF(r.left() + w * 0.28, r.center().y()), QPointF(r.right() - w * 0.28, r.center().y()));
        return;
    }
    if (name == QLatin1String("title_maximum") || has(name, "enter_fullscreen")) {
        p.drawRect(r.adjusted(w * 0.28, w * 0.28, -w * 0.28, -w * 0.28));
        return;
    }
    if (name == QLatin1String("title_restore") || has(name, "leave_fullscreen")) {
        p.drawRect(r.adjusted(w * 0.24, w * 0.36, -w * 0.36, -w * 0.24));
        p.drawLine(QPointF(r.left() + w * 0.36, r.top() + w * 0.24), QPointF(r.right() - w * 0.24, r.top() + w * 0.24));
        p.drawLine(QPointF(r.right() - w * 0.24, r.top() + w * 0.24), QPointF(r.right() - w * 0.24, r.bottom() - w * 0.36));
        return;
    }
    if (has(name, "refresh") || has(name, "reload") || name == QLatin1String("undo")) {
        drawRefresh(p, r);
        return;
    }
    // The switches of the microphone, camera and speaker (tool bars, seats and their name plates)
    // show their state by the mode they are drawn in: a checked microphone or speaker is muted
    // and gets its slash, a camera is off unless checked.
    {
        static const QStringList muteSwitches{QStringLiteral("microphone_device"), QStringLiteral("seat_mic"),
                                              QStringLiteral("pure_video_mic"), QStringLiteral("seats_mic_wave"),
                                              QStringLiteral("pure_video_mic_wave"),
                                              QStringLiteral("pure_video_mic_name_wave")};
        static const QStringList cameraSwitches{QStringLiteral("camera_device"), QStringLiteral("seat_camera"),
                                                QStringLiteral("pure_video_camera")};
        if (muteSwitches.contains(name) && mode == QIcon::Selected) {
            drawMic(p, r, true);
            return;
        }
        if (cameraSwitches.contains(name)) {
            drawCamera(p, r, mode != QIcon::Selected);
            return;
        }
        if (name == QLatin1String("speaker_device")) {
            drawSpeaker(p, r, mode == QIcon::Selected);
            return;
        }
    }
    if (has(name, "mic") && !has(name, "wave")) {
        drawMic(p, r, has(name, "_off"));
        return;
    }
    if (has(name, "wave")) {
        const qreal bw = w * 0.1;
        const qreal hs[] = {0.3, 0.6, 0.45, 0.7, 0.35};
        p.setPen(Qt::NoPen);
        p.setBrush(mode == QIcon::Normal ? QColor(0x1F, 0xA9, 0x7A) : c);
        for (int i = 0; i < 5; ++i) {
            const qreal h = w * hs[i];
            p.drawRoundedRect(QRectF(r.left() + w * 0.14 + i * w * 0.15, r.center().y() - h / 2, bw, h), bw / 2, bw / 2);
        }
        return;
    }
    if (has(name, "camera")) {
        drawCamera(p, r, has(name, "_off") || has(name, "disabled"));
        return;
    }
    if (has(name, "speaker") || has(name, "sound") || has(name, "mute")) {
        drawSpeaker(p, r, has(name, "mute"));
        return;
    }
    if (has(name, "info") || has(name, "tips") || name == QLatin1String("about")) {
        drawInfo(p, r, QStringLiteral("i"));
        return;
    }
    if (has(name, "warn") || has(name, "error") || name == QLatin1String("tip_error")) {
        pen.setColor(mode == QIcon::Disabled ? c : QColor(0xE0, 0x4F, 0x5F));
        p.setPen(pen);
        drawInfo(p, r, QStringLiteral("!"));
        return;
    }
    if (has(name, "settings") || name == QLatin1String("setting") || name == QLatin1String("console")) {
        drawGear(p, r);
        return;
    }
    if (has(name, "copy")) {
        p.drawRoundedRect(QRectF(r.left() + w * 0.22, r.top() + w * 0.32, w * 0.42, w * 0.46), w * 0.05, w * 0.05);
        p.drawPolyline(QPolygonF() << QPointF(r.left() + w * 0.36, r.top() + w * 0.24)
                                   << QPointF(r.right() - w * 0.22, r.top() + w * 0.24)
                                   << QPointF(r.right() - w * 0.22, r.bottom() - w * 0.32));
        return;
    }
    if (has(name, "zoom_in") || has(name, "create") || name == QLatin1String("invite")) {
        p.drawLine(QPointF(r.center().x(), r.top() + w * 0.26), QPointF(r.center().x(), r.bottom() - w * 0.26));
        p.drawLine(QPointF(r.left() + w * 0.26, r.center().y()), QPointF(r.right() - w * 0.26, r.center().y()));
        return;
    }
    if (has(name, "zoom_out")) {
        p.drawLine(QPointF(r.left() + w * 0.26, r.center().y()), QPointF(r.right() - w * 0.26, r.center().y()));
        return;
    }
    if (has(name, "center_play") || name == QLatin1String("media_play")) {
        if (has(name, "center")) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, 110));
            p.drawEllipse(r.adjusted(1, 1, -1, -1));
            p.setBrush(Qt::white);
        } else {
            p.setBrush(c);
        }
        QPolygonF tri;
        tri << QPointF(r.left() + w * 0.38, r.top() + w * 0.28) << QPointF(r.right() - w * 0.28, r.center().y())
            << QPointF(r.left() + w * 0.38, r.bottom() - w * 0.28);
        p.drawPolygon(tri);
        return;
    }
    if (has(name, "pause")) {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRect(QRectF(r.left() + w * 0.3, r.top() + w * 0.26, w * 0.14, w * 0.48));
        p.drawRect(QRectF(r.right() - w * 0.44, r.top() + w * 0.26, w * 0.14, w * 0.48));
        return;
    }
    if (has(name, "fast_forward") || has(name, "rewind")) {
        const bool fwd = has(name, "forward");
        p.setBrush(c);
        for (int i = 0; i < 2; ++i) {
            const qreal x0 = r.left() + w * (0.16 + 0.34 * i);
            QPolygonF tri;
            if (fwd)
                tri << QPointF(x0, r.top() + w * 0.3) << QPointF(x0 + w * 0.32, r.center().y()) << QPointF(x0, r.bottom() - w * 0.3);
            else
                tri << QPointF(x0 + w * 0.32, r.top() + w * 0.3) << QPointF(x0, r.center().y()) << QPointF(x0 + w * 0.32, r.bottom() - w * 0.3);
            p.drawPolygon(tri);
        }
        return;
    }
    if (has(name, "pwd_show") || has(name, "pwd_hidden") || has(name, "display_all")) {
        QPainterPath eye;
        eye.moveTo(r.left() + w * 0.12, r.center().y());
        eye.quadTo(r.center().x(), r.top() + w * 0.12, r.right() - w * 0.12, r.center().y());
        eye.quadTo(r.center().x(), r.bottom() - w * 0.12, r.left() + w * 0.12, r.center().y());
        p.drawPath(eye);
        p.drawEllipse(r.center(), w * 0.12, w * 0.12);
        if (has(name, "hidden"))
            p.drawLine(QPointF(r.left() + w * 0.2, r.bottom() - w * 0.2), QPointF(r.right() - w * 0.2, r.top() + w * 0.2));
        return;
    }
    if (has(name, "member") || has(name, "seat_auth") || has(name, "only_self") || has(name, "permission")) {
        p.drawEllipse(QPointF(r.center().x(), r.top() + w * 0.36), w * 0.14, w * 0.14);
        p.drawArc(QRectF(r.left() + w * 0.24, r.top() + w * 0.56, w * 0.52, w * 0.44), 0, 180 * 16);
        if (has(name, "_off"))
            p.drawLine(QPointF(r.left() + w * 0.2, r.top() + w * 0.2), QPointF(r.right() - w * 0.2, r.bottom() - w * 0.2));
        return;
    }
    if (has(name, "more") || name == QLatin1String("tableview")) {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        for (int i = -1; i <= 1; ++i)
            p.drawEllipse(QPointF(r.center().x() + i * w * 0.22, r.center().y()), w * 0.07, w * 0.07);
        return;
    }
    if (has(name, "record")) {
        p.drawEllipse(r.center(), w * 0.32, w * 0.32);
        p.setPen(Qt::NoPen);
        p.setBrush(mode == QIcon::Disabled ? c : QColor(0xE0, 0x4F, 0x5F));
        p.drawEllipse(r.center(), w * 0.18, w * 0.18);
        return;
    }
    if (has(name, "folder") || name == QLatin1String("room_share__coursewares_disk")) {
        QPainterPath f;
        f.moveTo(r.left() + w * 0.14, r.top() + w * 0.26);
        f.lineTo(r.left() + w * 0.42, r.top() + w * 0.26);
        f.lineTo(r.left() + w * 0.5, r.top() + w * 0.34);
        f.lineTo(r.right() - w * 0.14, r.top() + w * 0.34);
        f.lineTo(r.right() - w * 0.14, r.bottom() - w * 0.22);
        f.lineTo(r.left() + w * 0.14, r.bottom() - w * 0.22);
        f.closeSubpath();
        p.drawPath(f);
        return;
    }
    if (has(name, "upload") || has(name, "share") || name == QLatin1String("continue_to_sharing")) {
        p.drawRoundedRect(QRectF(r.left() + w * 0.14, r.top() + w * 0.22, w * 0.72, w * 0.5), w * 0.05, w * 0.05);
        p.drawLine(QPointF(r.center().x(), r.top() + w * 0.58), QPointF(r.center().x(), r.top() + w * 0.34));
        p.drawLine(QPointF(r.center().x() - w * 0.1, r.top() + w * 0.44), QPointF(r.center().x(), r.top() + w * 0.34));
        p.drawLine(QPointF(r.center().x() + w * 0.1, r.top() + w * 0.44), QPointF(r.center().x(), r.top() + w * 0.34));
        p.drawLine(QPointF(r.left() + w * 0.34, r.bottom() - w * 0.16), QPointF(r.right() - w * 0.34, r.bottom() - w * 0.16));
        return;
    }
    if (has(name, "chat") || name == QLatin1String("talk") || has(name, "mail")) {
        QPainterPath b;
        b.addRoundedRect(QRectF(r.left() + w * 0.14, r.top() + w * 0.2, w * 0.72, w * 0.48), w * 0.1, w * 0.1);
        p.drawPath(b);
        p.drawLine(QPointF(r.left() + w * 0.32, r.top() + w * 0.68), QPointF(r.left() + w * 0.26, r.bottom() - w * 0.16));
        return;
    }
    if (has(name, "gallery") || has(name, "layout") || has(name, "embedvideo") || has(name, "onlydata")
        || has(name, "sidebyside") || name == QLatin1String("window_switch") || has(name, "list_")) {
        p.drawRect(QRectF(r.left() + w * 0.16, r.top() + w * 0.2, w * 0.3, w * 0.26));
        p.drawRect(QRectF(r.right() - w * 0.46, r.top() + w * 0.2, w * 0.3, w * 0.26));
        p.drawRect(QRectF(r.left() + w * 0.16, r.bottom() - w * 0.46, w * 0.3, w * 0.26));
        p.drawRect(QRectF(r.right() - w * 0.46, r.bottom() - w * 0.46, w * 0.3, w * 0.26));
        return;
    }
    if (name == QLatin1String("ellipse")) { p.drawEllipse(r.adjusted(w * 0.2, w * 0.26, -w * 0.2, -w * 0.26)); return; }
    if (name == QLatin1String("rect")) { p.drawRect(r.adjusted(w * 0.2, w * 0.26, -w * 0.2, -w * 0.26)); return; }
    if (name == QLatin1String("path") || has(name, "edit") || has(name, "canvas")) {
        p.drawLine(QPointF(r.left() + w * 0.24, r.bottom() - w * 0.24), QPointF(r.right() - w * 0.28, r.top() + w * 0.28));
        p.drawLine(QPointF(r.left() + w * 0.22, r.bottom() - w * 0.22), QPointF(r.left() + w * 0.34, r.bottom() - w * 0.22));
        return;
    }
    if (name == QLatin1String("text")) {
        p.drawLine(QPointF(r.left() + w * 0.26, r.top() + w * 0.26), QPointF(r.right() - w * 0.26, r.top() + w * 0.26));
        p.drawLine(QPointF(r.center().x(), r.top() + w * 0.26), QPointF(r.center().x(), r.bottom() - w * 0.24));
        return;
    }
    if (name == QLatin1String("selection")) {
        QPolygonF a;
        a << QPointF(r.left() + w * 0.28, r.top() + w * 0.2) << QPointF(r.right() - w * 0.26, r.center().y())
          << QPointF(r.center().x(), r.center().y() + w * 0.04) << QPointF(r.left() + w * 0.36, r.bottom() - w * 0.2);
        p.drawPolygon(a);
        return;
    }
    if (name == QLatin1String("eraser")) {
        p.drawRoundedRect(r.adjusted(w * 0.2, w * 0.34, -w * 0.2, -w * 0.3), w * 0.06, w * 0.06);
        return;
    }
    if (has(name, "device_desktop") || has(name, "device_mobile")) {
        if (has(name, "mobile"))
            p.drawRoundedRect(r.adjusted(w * 0.32, w * 0.14, -w * 0.32, -w * 0.14), w * 0.06, w * 0.06);
        else {
            p.drawRect(r.adjusted(w * 0.16, w * 0.2, -w * 0.16, -w * 0.34));
            p.drawLine(QPointF(r.left() + w * 0.34, r.bottom() - w * 0.2), QPointF(r.right() - w * 0.34, r.bottom() - w * 0.2));
        }
        return;
    }
    // direction words last: arrows, back/next, fold and unfold
    if (endsWithWord(name, "_up") || has(name, "up_arrow") || has(name, "arrow_up") || has(name, "_up_") || has(name, "unfold")) {
        drawChevron(p, r, 0);
        return;
    }
    if (endsWithWord(name, "_down") || has(name, "down_arrow") || has(name, "arrow_down") || has(name, "_down_") || has(name, "fold")) {
        drawChevron(p, r, 1);
        return;
    }
    if (has(name, "left") || has(name, "back") || has(name, "previous")) {
        drawChevron(p, r, 2);
        return;
    }
    if (has(name, "right") || has(name, "next") || has(name, "move_to") || name == QLatin1String("home_all_conference")) {
        drawChevron(p, r, 3);
        return;
    }
    // anything else: a soft rounded tile with the initials of the name
    const QColor a = mode == QIcon::Disabled ? c : accentFor(name);
    p.setPen(Qt::NoPen);
    p.setBrush(mode == QIcon::Selected ? a : a.lighter(165));
    p.drawRoundedRect(r.adjusted(w * 0.06, w * 0.06, -w * 0.06, -w * 0.06), w * 0.22, w * 0.22);
    p.setPen(mode == QIcon::Selected ? QColor(Qt::white) : a.darker(140));
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(qMax(5, int(w * 0.42)));
    p.setFont(f);
    p.drawText(r, Qt::AlignCenter, initials(name));
}

} // namespace

const QStringList &KivoSkin::iconNames()
{
    return skinIndex().names;
}

bool KivoSkin::contains(const QString &name)
{
    const SkinIndex &idx = skinIndex();
    return idx.index.contains(name) || idx.emoji.contains(name);
}

QSize KivoSkin::iconSize(const QString &name)
{
    const SkinIndex &idx = skinIndex();
    const auto it = idx.index.constFind(name);
    if (it != idx.index.constEnd())
        return QSize(kSkinTable[*it].width, kSkinTable[*it].height);
    if (idx.emoji.contains(name))
        return QSize(24, 24);
    return QSize();
}

bool KivoSkin::isPicture(const QString &name)
{
    const SkinIndex &idx = skinIndex();
    const auto it = idx.index.constFind(name);
    return it != idx.index.constEnd() && kSkinTable[*it].picture;
}

QStringList KivoSkin::iconTableNames(const QString &table)
{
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

QStringList KivoSkin::iconTables()
{
    return {QStringLiteral("signal"), QStringLiteral("main"), QStringLiteral("emoji")};
}

QPixmap KivoSkin::paint(const QString &name, QIcon::Mode mode, qreal devicePixelRatio)
{
    QSize size = iconSize(name);
    if (!size.isValid())
        size = QSize(16, 16);
    return paint(name, mode, size, devicePixelRatio);
}

QPixmap KivoSkin::paint(const QString &name, QIcon::Mode mode, const QSize &size, qreal devicePixelRatio)
{
    const qreal dpr = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    QPixmap pm(QSize(qMax(1, qRound(size.width() * dpr)), qMax(1, qRound(size.height() * dpr))));
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF r(0, 0, size.width(), size.height());
    if (isPicture(name)) {
        drawPicture(p, r, name, mode);
    } else {
        // glyphs are drawn in a centred square so wide or tall buttons keep round shapes
        const qreal e = qMin(r.width(), r.height());
        drawGlyph(p, QRectF(r.center().x() - e / 2, r.center().y() - e / 2, e, e), name, mode);
    }
    return pm;
}

KIVO_UTILS_END_NAMESPACE
