/*
 * Checks the pictures, style sheets, colours and fonts that KivoThemer::instance() hands out,
 * mostly by comparing them with what KivoSkin::paint draws for the same name, mode, pixel ratio
 * and colour. The themer, the application font and the application style sheet are shared by the
 * tests, so init() resets the library before each run and several tests also put back by hand what
 * they changed. The client's names listed first are joined with the skin's own names for the check
 * that a name leads to a visible image. The tests of prepared pictures first empty what the themer
 * keeps, then ask for drawing ahead, and only then take the pictures.
 */
#include "platform/kivoutils/kivoicontable.h"
#include "platform/kivoutils/kivomessagebox.h"
#include "platform/kivoutils/kivoresource.h"
#include "platform/kivoutils/kivoskin.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QLabel>
#include <QRawFont>
#include <QTextLayout>
#include <QtTest>

// Names the client passes to the themer (theme items, pictures, icons of its name modules).
static const char *const kClientNames[] = {
    "home_entry_ad", "home_entry_logo", "mail_login", "phone_login", "third_login_cancel", "third_login_success",
    "account_not_bind_mobile", "banner_list_dayweek_bg", "banner_list_home_bg", "banner_list_icon",
    "home_schedule_check", "home_schedule_day_view", "home_schedule_week_view", "home_schedule_empty",
    "home_schedule_logo", "home_schedule_titlebar", "conference_arrow_down", "conference_arrow_up",
    "conference_checkbox", "conference_checkbox_disabled", "detail_refresh", "roomlist_netbroken",
    "banner_account_icon", "banner_list_account_bg", "pay_unable", "pay_wechat_logo", "pay_wechat_logo_en",
    "camera_disabled", "camera_error", "pure_video_empty", "video_seats_empty", "saveflow_network",
    "screen_share_disable", "screen_share_region", "document_empty", "camera_disabled_settings", "new_version",
    "new_version_en", "white_settings_logo", "discovery_version", "upgrading_bg",
    "upgrade_info_close", "about", "device_desktop", "device_mobile", "settings_tip_info_circle",
    "country_code_down_arrow", "country_code_up_arrow", "entry_page_back", "home_title_close",
    "home_title_minimum", "home_title_settings", "pwd_hidden", "pwd_show", "weixin_login", "wechat_refresh",
    "account_misc_menu_down", "account_misc_menu_up", "calendar_widget_arrow_left", "calendar_widget_arrow_right",
    "conference_refresh", "day_schedule_arrow_down", "day_schedule_arrow_up", "history_editor_close",
    "home_all_conference", "home_conference_menu_down", "home_conference_menu_up", "home_part_arrange",
    "home_part_attend", "home_part_today_schedule", "home_schedule_close", "home_schedule_minimum",
    "quick_attend_list_down", "quick_attend_list_up", "small_close", "week_calendar_left_arrow",
    "week_calendar_right_arrow", "advance_option_arrow_down", "advance_option_arrow_up", "attendees_label_close",
    "conference_waiting_tip_info", "conferenceid_copy_icon", "home_editor_tips", "list_editor_close",
    "search_editor_listview_mail", "account_banner_close", "duration_refresh", "home_popup_window_close",
    "pay_account_duration", "personal_editor_close", "personal_editor_edit", "personal_editor_tick",
    "personal_page_back", "signal_best", "signal_good", "signal_average", "signal_bad", "device_error", "record",
    "settings", "synclayout_toolbar_down_arrow", "synclayout_toolbar_up_arrow", "synclayout_toolbar_embedvideo",
    "synclayout_toolbar_gallery", "synclayout_toolbar_onlydata", "synclayout_toolbar_speech_sidebyside",
    "synclayout_toolbar_enter_fullscreen", "synclayout_toolbar_leave_fullscreen", "tip_info_circle",
    "general_close", "pure_video_camera", "pure_video_mic", "pure_video_mic_name_wave", "pure_video_mic_wave",
    "seat_auth", "seat_camera", "seat_mic", "seat_more", "seats_mic_wave", "stream_economic",
    "synclayout_surface_more", "canvas_tool_close", "courseware_close", "media_pause_list", "open_list_blank",
    "open_list_file", "open_list_media", "openlist_up_arrow", "canvas_tool", "list_hide", "list_show",
    "page_next", "page_previous", "zoom_in", "zoom_out", "copy_id", "desktop_down_arrow", "desktop_up_arrow",
    "media_center_play", "media_fast_forward", "media_mute", "media_pause", "media_play", "media_rewind",
    "media_sound", "screen_share_fold", "screen_share_unfold", "share_seats_display_all", "share_seats_only_self",
    "chat_control", "chat_edit", "chat_warn", "general_down_arrow", "general_up_arrow", "memberlist_camera_off",
    "memberlist_camera_on", "memberlist_mic_off", "memberlist_mic_on", "memberlist_permission_off",
    "memberlist_permission_on", "memberlist_set_speaker_mute", "openlist_down_arrow",
    "share_thumbnail_window_close", "cloud_disk_cache_cancel", "cloud_disk_checked", "cloud_disk_delete_all",
    "cloud_disk_failed_and_reload", "cloud_disk_file_uncached", "cloud_disk_folder_back",
    "cloud_disk_folder_create", "cloud_disk_folder_move_to", "cloud_disk_folder_next_level",
    "cloud_disk_refresh", "file_upload", "format_doc", "format_doc_small", "format_image", "format_image_small",
    "format_pdf", "format_pdf_small", "format_ppt", "format_ppt_small", "format_txt", "format_txt_small",
    "format_xlsx", "format_xlsx_small", "format_folder", "format_other",
};

// A slot whose name ends in _data fills the rows for the slot of the same name without the ending,
// and Qt Test runs that slot once per row. New rows therefore need no new code in the test itself.
class TestKivoThemer : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Qt Test calls init() before each test and also before each data row.
        // styleSheetsBothForms ends with all its sheets missing and themeItemsAndChangeSignal with
        // changed colours, and neither puts them back, so what the next test starts from depends
        // on this call.
        KivoUtilsTesting::reset();
    }

    // The default cancel text serves as the probe for the translator in force: whatever
    // installTranslator returns, this text shows which language is really used.
    void resourcesRegister()
    {
        KivoResource resource;
        QVERIFY(resource.init());
        QVERIFY(!resource.title(true).isEmpty());
        QVERIFY(resource.title(true) != resource.title(false));
        // the library's own translator: a known language replaces the installed one, an unknown
        // one leaves it in place
        QVERIFY(KivoResource::installTranslator(QStringLiteral("zh_CN")));
        QCOMPARE(KivoMessageBox::defaultCancelText(), QStringLiteral("\u53d6\u6d88"));
        // The unknown language is tried while Chinese is active, so a failed call that dropped the
        // current translator would show as a changed text on the next line.
        QVERIFY(!KivoResource::installTranslator(QStringLiteral("xx")));
        QCOMPARE(KivoMessageBox::defaultCancelText(), QStringLiteral("\u53d6\u6d88"));
        QVERIFY(KivoResource::installTranslator(QStringLiteral("en")));
        QCOMPARE(KivoMessageBox::defaultCancelText(), QStringLiteral("Cancel"));
    }

    void everyClientNameResolvesToAnImageOfItsSize()
    {
        KivoThemer *t = KivoThemer::instance();
        QStringList all;
        for (const char *n : kClientNames)
            all << QString::fromLatin1(n);
        // The lists are joined without removing duplicates, so a name found in both is simply
        // checked twice.
        all << KivoSkin::iconNames();
        for (const QString &name : qAsConst(all)) {
            const KivoIconInfo info = t->queryIconInfo(name);
            // This check has to come first: truncateIcon gives a usable picture even for an
            // unknown name, so the checks on the pixmap below could not tell a missing name from a
            // known one.
            QVERIFY2(info.exists, qPrintable(name));
            QVERIFY2(info.size.width() > 0 && info.size.height() > 0, qPrintable(name));
            for (QIcon::Mode mode : {QIcon::Normal, QIcon::Active, QIcon::Selected, QIcon::Disabled}) {
                const QPixmap pm = t->truncateIcon(name, mode);
                QVERIFY2(!pm.isNull(), qPrintable(name));
                // A pixmap's size counts device pixels while the table's size is logical, hence
                // the division: 48x48 at a ratio of 2 is 24x24.
                QCOMPARE(pm.size() / pm.devicePixelRatio(), info.size);
                // something is drawn: not a fully transparent image
                const QImage img = pm.toImage();
                // Both loops also test this flag, so the scan stops at the first pixel that is not
                // fully transparent instead of reading the whole image for each name and mode.
                bool inked = false;
                for (int y = 0; y < img.height() && !inked; ++y)
                    for (int x = 0; x < img.width() && !inked; ++x)
                        inked = qAlpha(img.pixel(x, y)) > 0;
                QVERIFY2(inked, qPrintable(name));
            }
        }
        // the modes differ, so checked and disabled buttons look different
        QVERIFY(t->truncateIcon(QStringLiteral("general_close"), QIcon::Normal).toImage()
                != t->truncateIcon(QStringLiteral("general_close"), QIcon::Disabled).toImage());
        // an unknown name still gives a usable icon, but is reported as absent
        QVERIFY(!t->queryIconInfo(QStringLiteral("no_such_icon")).exists);
        // The default mode is enough here, as only the fallback matters. This call also comes
        // before the look at fallbackNames() below, because drawing an unknown name is what
        // records it there.
        QVERIFY(!t->truncateIcon(QStringLiteral("no_such_icon")).isNull());
        QVERIFY(KivoSkin::fallbackNames().contains(QStringLiteral("no_such_icon")));
    }

    // Pictures drawn ahead on other threads are the pictures truncateIcon would draw itself, and
    // colours that change after the start of the drawing are honoured.
    void preparedPicturesAreTheDrawnOnes_data()
    {
        QTest::addColumn<QString>("name");
        // The rows take different paths: pictures with colours of their own, an icon tinted in the
        // theme's colour, and a name that is not in the table and ends as the neutral icon.
        QTest::newRow("picture") << QStringLiteral("home_entry_ad");
        QTest::newRow("small picture") << QStringLiteral("home_entry_logo");
        QTest::newRow("tinted icon") << QStringLiteral("general_close");
        QTest::newRow("unknown name") << QStringLiteral("no_such_prepared_icon");
    }

    void preparedPicturesAreTheDrawnOnes()
    {
        QFETCH(QString, name);
        KivoThemer *t = KivoThemer::instance();
        // truncateIcon takes no pixel ratio, so the reference picture has to be drawn at the
        // application's. With another ratio the two images would differ in size before any pixel
        // was compared.
        const qreal dpr = qApp->devicePixelRatio();
        // Reads the icon colour each time it is called, not once at the start, so the same lambda
        // gives the right reference both before and after the theme colour changes below.
        const auto drawnNow = [&]() {
            return KivoSkin::paint(name, QIcon::Normal, dpr, t->iconColor(KivoSkin::colourMode(name, QIcon::Normal)))
                .toImage();
        };
        KivoUtilsTesting::changeThemeItems({}, true); // nothing kept from earlier tests

        // The name is given twice on purpose, as a repeated request must still end in one right
        // picture. Nothing waits for the drawing here: truncateIcon follows at once and must give
        // the finished picture, however far the other thread has come.
        t->prepareIcons({name, name});
        const QPixmap prepared = t->truncateIcon(name, QIcon::Normal);
        QCOMPARE(prepared.devicePixelRatio(), dpr);
        // An unknown name has no size in the table and is expected at 16x16 logical pixels. At a
        // ratio of 2 that is a 32x32 pixmap, and 32 / 2 gives 16 again.
        QCOMPARE(prepared.size() / dpr, t->queryIconInfo(name).exists ? t->queryIconInfo(name).size : QSize(16, 16));
        QCOMPARE(prepared.toImage(), drawnNow());
        // kept like any other picture
        QCOMPARE(t->truncateIcon(name, QIcon::Normal).cacheKey(), prepared.cacheKey());

        // The icon colours change while a picture is being drawn: it comes in the new ones.
        const QString normal = t->themeItem(QStringLiteral("$clr_normal")).toString();
        // Emptied once more so that prepareIcons has something to draw. The picture kept from the
        // first half would otherwise already be there for this name.
        KivoUtilsTesting::changeThemeItems({}, true);
        t->prepareIcons({name});
        // The order is the point of this half: the request goes out under the old colour, the
        // colour changes, and only then is the picture taken. A picture begun in the old colour
        // must not be handed out after this line.
        KivoUtilsTesting::changeThemeItems({{QStringLiteral("$clr_normal"), QStringLiteral("#ff0000")}});
        const QImage recoloured = t->truncateIcon(name, QIcon::Normal).toImage();
        QCOMPARE(recoloured, drawnNow());
        // Guards the comparison above: had the new colour never arrived, both images would be in
        // the old one and would still be equal. It is asked only of the tinted icon, since a
        // picture with colours of its own need not change.
        if (name == QLatin1String("general_close"))
            QVERIFY(recoloured != prepared.toImage());
        // The themer outlives this test, so the colour read before the change is put back.
        KivoUtilsTesting::changeThemeItems({{QStringLiteral("$clr_normal"), normal}});
    }

    // Pictures drawn together on one thread each come to their own name, whichever is taken
    // first (a name given twice included), and a picture already kept stays the one kept.
    void picturesPreparedTogetherAreEachTheirOwn()
    {
        KivoThemer *t = KivoThemer::instance();
        const qreal dpr = qApp->devicePixelRatio();
        KivoUtilsTesting::changeThemeItems({}, true); // nothing kept from earlier tests
        // The list mixes a picture, a tinted icon at positions 1 and 3, an unknown name, and last
        // the name that is already kept when the request is made.
        const QStringList names{QStringLiteral("home_entry_ad"), QStringLiteral("general_close"),
                                QStringLiteral("no_such_prepared_icon"), QStringLiteral("general_close"),
                                QStringLiteral("home_entry_logo")};
        // Taken before prepareIcons, so this picture already exists when the list asks for it
        // again. The last line of the test checks that it was not replaced.
        const QPixmap kept = t->truncateIcon(QStringLiteral("home_entry_logo"), QIcon::Normal);
        t->prepareIcons(names);
        // The pictures are taken in the reverse of the order requested, from index 4 down to 0.
        // Results matched to names by position or by the order they were finished would come out
        // under the wrong name here.
        for (int i = names.size() - 1; i >= 0; --i) {
            const QString &name = names.at(i);
            const QImage drawn =
                KivoSkin::paint(name, QIcon::Normal, dpr, t->iconColor(KivoSkin::colourMode(name, QIcon::Normal)))
                    .toImage();
            QCOMPARE(t->truncateIcon(name, QIcon::Normal).toImage(), drawn);
        }
        // Equal pixels would not prove this: a picture drawn again looks the same but is a new
        // pixmap with a new cacheKey(). The same key means that the pixmap taken at the start is
        // still the one in use.
        QCOMPARE(t->truncateIcon(QStringLiteral("home_entry_logo"), QIcon::Normal).cacheKey(), kept.cacheKey());
    }

    // The direction is read from the words of the name, and the file must be the chevron of that
    // direction. For example, "conference_arrow_down" splits into "conference", "arrow" and
    // "down", so its file must end in "/chevron-down.svg".
    void arrowsLookLikeArrowsOfTheirDirection()
    {
        // An arrow named after its panel ("..._arrow_down", "..._list_down") is the icon set's
        // chevron of its direction, not the panel's own icon (a layout grid, a list...); so are
        // the other direction words (back, next, previous).
        int checked = 0;
        for (const QString &name : KivoSkin::iconNames()) {
            const QStringList words = name.split(QLatin1Char('_'));
            // Emoji are drawn by a font and not from a chevron file, so a direction word in such a
            // name says nothing about an arrow.
            if (words.first() == QLatin1String("emoji"))
                continue;
            QString direction;
            // "arrow" counts anywhere in the name, but "up" and "down" on their own count only as
            // the last word. So "week_calendar_left_arrow" and "account_misc_menu_down" are both
            // taken, while a name with "down" in the middle and no "arrow" is not.
            if (words.contains(QLatin1String("arrow")) || words.last() == QLatin1String("up")
                || words.last() == QLatin1String("down")) {
                // With "arrow" in the name the direction may stand before or after it, so all the
                // words are searched. If a name held two directions, the later one in this list
                // would win; if it holds none, direction stays empty and the name is skipped.
                for (const char *d : {"up", "down", "left", "right"}) {
                    if (words.contains(QLatin1String(d)))
                        direction = QLatin1String(d);
                }
            } else if (words.last() == QLatin1String("back") || words.last() == QLatin1String("previous")) {
                direction = QStringLiteral("left");
            } else if (words.last() == QLatin1String("next") || name.endsWith(QLatin1String("next_level"))) {
                // The second condition is for "cloud_disk_folder_next_level", whose last word is
                // "level", so the test for a last word "next" misses it.
                direction = QStringLiteral("right");
            }
            if (direction.isEmpty())
                continue;
            // The slash in front of "chevron-" makes the whole file name count, so a file whose
            // name merely ends the same way does not pass.
            QVERIFY2(KivoSkin::iconFile(name).endsWith(QStringLiteral("/chevron-") + direction + QStringLiteral(".svg")),
                     qPrintable(name + QStringLiteral(" -> ") + KivoSkin::iconFile(name)));
            const QSize size = KivoSkin::iconSize(name);
            // every arrow of one size and mode is the same picture
            const QImage drawn = KivoSkin::paint(name, QIcon::Normal, size, 1.0).toImage();
            for (const QString &other : KivoSkin::iconNames()) {
                // Only names that share the file and the size, and are both tinted, have to match
                // pixel for pixel. An icon with a fixed colour may use the same file and still
                // look different.
                if (other != name && KivoSkin::iconFile(other) == KivoSkin::iconFile(name)
                    && KivoSkin::iconSize(other) == size && KivoSkin::isTinted(other) && KivoSkin::isTinted(name))
                    QVERIFY2(KivoSkin::paint(other, QIcon::Normal, size, 1.0).toImage() == drawn, qPrintable(other));
            }
            ++checked;
        }
        // Names without a direction are skipped silently, so a change in naming could empty the
        // loop and let the test pass. This minimum prevents that.
        QVERIFY(checked >= 30);
    }

    void iconTablesAndMissingSwitch()
    {
        KivoThemer *t = KivoThemer::instance();
        KivoIconTablePtr signal = t->queryIconTable(QStringLiteral("signal"));
        QVERIFY(signal);
        for (const char *n : {"signal_best", "signal_good", "signal_average", "signal_bad"})
            QVERIFY(!signal->truncateIcon(QString::fromLatin1(n), QIcon::Normal).isNull());
        // A table answers only for its own names and gives a null pixmap for others, unlike the
        // themer's truncateIcon, which falls back to the neutral icon. The same name is found in
        // "main" just below, so the null here is not due to a wrong name.
        QVERIFY(signal->truncateIcon(QStringLiteral("chat_warn")).isNull());
        KivoIconTablePtr main = t->queryIconTable(QStringLiteral("main"));
        QVERIFY(main && !main->truncateIcon(QStringLiteral("chat_warn")).isNull());
        KivoIconTablePtr emoji = t->queryIconTable(QStringLiteral("emoji"));
        QVERIFY(emoji && emoji->iconNames().size() >= 20);
        // The expected size is logical, so the pixmap is divided by its ratio: 48x48 at 2x is the
        // same 24x24 as at 1x.
        for (const QString &e : emoji->iconNames())
            QCOMPARE(emoji->truncateIcon(e).size() / emoji->truncateIcon(e).devicePixelRatio(), QSize(24, 24));
        QVERIFY(!t->queryIconTable(QStringLiteral("nothing")));

        // Hides one table by name. The others must go on answering, which "main" shows, and
        // clearing the switch must bring the table back within the same run.
        KivoUtilsTesting::setIconTableMissing(QStringLiteral("signal"), true);
        QVERIFY(!t->queryIconTable(QStringLiteral("signal")));
        QVERIFY(t->queryIconTable(QStringLiteral("main")));
        KivoUtilsTesting::setIconTableMissing(QStringLiteral("signal"), false);
        QVERIFY(t->queryIconTable(QStringLiteral("signal")));
    }

    // The sheet can be asked for in two ways. The form with an output argument returns whether the
    // sheet was found, and the other returns the text itself, which is empty when there is none.
    void styleSheetsBothForms()
    {
        KivoThemer *t = KivoThemer::instance();
        QString out = QStringLiteral("untouched");
        QVERIFY(t->queryStyleSheet(QStringLiteral("menu_room"), out));
        QVERIFY(out.contains(QLatin1String("QMenu")));
        QCOMPARE(t->queryStyleSheet(QStringLiteral("menu_room")), out);
        // A marker text instead of an empty string, because only that tells an output left alone
        // from one that was cleared. A failed query must leave the caller's text as it was.
        QString none = QStringLiteral("untouched");
        QVERIFY(!t->queryStyleSheet(QStringLiteral("no_such_sheet"), none));
        QCOMPARE(none, QStringLiteral("untouched"));
        QVERIFY(t->queryStyleSheet(QStringLiteral("no_such_sheet")).isEmpty());

        KivoUtilsTesting::setStyleSheetMissing(QStringLiteral("menu_room"), true);
        QVERIFY(!t->queryStyleSheet(QStringLiteral("menu_room"), out));
        KivoUtilsTesting::setStyleSheetMissing(QStringLiteral("menu_room"), false);

        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("room_window.qss")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("QWidget#room_window { background: #101010; }");
        // Closing flushes the buffered text to disk. Without it the themer could read an empty or
        // partial file.
        f.close();
        // The sheet is found by its name plus ".qss" in this folder. The folder exists only as
        // long as dir, which is until the end of this test.
        KivoUtilsTesting::setStyleSheetFolder(dir.path());
        QVERIFY(t->queryStyleSheet(QStringLiteral("room_window")).contains(QLatin1String("#101010")));
        // The same sheet was found in the folder a moment ago, so an empty result now shows that
        // the switch also covers sheets read from the folder.
        KivoUtilsTesting::setAllStyleSheetsMissing(true);
        QVERIFY(t->queryStyleSheet(QStringLiteral("room_window")).isEmpty());
    }

    void themeItemsAndChangeSignal()
    {
        KivoThemer *t = KivoThemer::instance();
        for (const char *n : {"$clr_dominant", "$clr_normal", "$clr_highlight", "$clr_toolbar_text_checked",
                              "$clr_text1", "$clr_text3", "$clr_widget8"}) {
            // Colours are kept as text, so the check is whether QColor can parse the value and not
            // merely whether there is one.
            const QVariant v = t->themeItem(QString::fromLatin1(n));
            QVERIFY2(QColor(v.toString()).isValid(), n);
        }
        QVERIFY(!t->themeItem(QStringLiteral("$clr_nothing")).isValid());
        QVERIFY(t->themeItem(QStringLiteral("$font_normal")).toInt() > 0);

        // The spy has to exist before the first change, and its count runs on through the whole
        // test: 1 after the first change, still 1 after the repeated one, 2 after the file is
        // loaded.
        QSignalSpy spy(t, &KivoThemer::themeChanged);
        const QString before = t->themeItem(QStringLiteral("$clr_dominant")).toString();
        // $clr_dominant is set to the value it already has, so it must be missing from the list of
        // changed names although it was passed in.
        KivoUtilsTesting::changeThemeItems({{QStringLiteral("$clr_widget8"), QStringLiteral("#202020")},
                                            {QStringLiteral("$clr_dominant"), before}});
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toBool(), false);
        // only the item whose value changed is listed, by its exact name
        QCOMPARE(spy.at(0).at(1).toStringList(), QStringList{QStringLiteral("$clr_widget8")});
        QCOMPARE(t->themeItem(QStringLiteral("$clr_widget8")).toString(), QStringLiteral("#202020"));
        // no change, no signal
        KivoUtilsTesting::changeThemeItems({{QStringLiteral("$clr_widget8"), QStringLiteral("#202020")}});
        QCOMPARE(spy.count(), 1);

        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("dark.json")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // $clr_widget8 repeats the value set earlier in this test, so only $clr_text1 may be
        // reported for this file. Changing the colour above without changing it here would break
        // the expected list.
        f.write("{\"$clr_text1\": \"#fafafa\", \"$clr_widget8\": \"#202020\"}");
        f.close();
        QVERIFY(t->loadThemeItems(f.fileName()));
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(1).at(1).toStringList(), QStringList{QStringLiteral("$clr_text1")});
        QVERIFY(!t->loadThemeItems(dir.filePath(QStringLiteral("missing.json"))));
    }

    // The text roles: a font per role from the theme items, the class defaults they become, a
    // style-sheet rule per role, and the application font they all start from.
    void textRoles()
    {
        KivoThemer *t = KivoThemer::instance();
        const QFont app = t->applicationFont();
        QCOMPARE(app.pixelSize(), 16);
        QCOMPARE(app.families().value(0), QStringLiteral("Noto Sans CJK SC"));
        QStringList roles = t->textRoles();
        // Sorted so that the comparison depends on which roles there are and not on the order in
        // which they are returned.
        roles.sort();
        QCOMPARE(roles, (QStringList{"body", "button", "secondary", "small", "tab", "title", "toolbar"}));
        QCOMPARE(t->roleFont(QStringLiteral("title")).pixelSize(), 18);
        QCOMPARE(t->roleFont(QStringLiteral("title")).weight(), int(QFont::Medium));
        QCOMPARE(t->roleFont(QStringLiteral("small")).pixelSize(), 12);
        QCOMPARE(t->roleFont(QStringLiteral("small")).families(), app.families());
        // An unknown role is not an error: it gives the application font unchanged.
        QCOMPARE(t->roleFont(QStringLiteral("nothing")), app);

        // The application font is set first because the roles start from it. The plain widget
        // below has no role for its class and must still show its 16 pixels, while the label and
        // the check box get 14.
        QApplication::setFont(app);
        t->applyTextRoles();
        QLabel label;
        QCheckBox box;
        QWidget plain;
        // The widgets are never shown, and polishing normally waits for the first show, so it is
        // forced here before the fonts are read.
        label.ensurePolished();
        box.ensurePolished();
        plain.ensurePolished();
        QCOMPARE(label.font().pixelSize(), 14);
        QCOMPARE(box.font().pixelSize(), 14);
        QCOMPARE(plain.font().pixelSize(), 16);
        // A font the widget sets itself wins over its class's role.
        QLabel sized;
        // A copy of the font the label already has, with only the size changed, so the rest still
        // comes from its class's role.
        QFont twenty = sized.font();
        twenty.setPixelSize(20);
        sized.setFont(twenty);
        QCOMPARE(sized.font().pixelSize(), 20);

        // Roles by property: the application style sheet holds a rule per role.
        const QString sheet = t->applicationStyleSheet();
        QVERIFY(sheet.startsWith(QStringLiteral("QScrollBar:vertical {")));
        QVERIFY(sheet.contains(QStringLiteral("*[text_role=\"toolbar\"] { font-size: 12px; font-weight: 400; }")));
        qApp->setStyleSheet(sheet);
        QLabel titled(QStringLiteral("Title"));
        // The role is set before the label is polished, because the style sheet's rules are
        // matched against the property at that point. With the rule for "title" the label changes
        // from its class's 14 pixels to 18.
        KivoThemer::setTextRole(&titled, QStringLiteral("title"));
        titled.ensurePolished();
        QCOMPARE(titled.font().pixelSize(), 18);
        // The style sheet and the font belong to the whole application, so widgets made in later
        // tests would take them over.
        qApp->setStyleSheet(QString());
        QApplication::setFont(app);
    }

    // A skin font lays out Latin and Chinese text with one font engine: the same face, size and
    // weight are not looked up and loaded again for the second script (sizes not used elsewhere
    // in this test, so that no engine is cached yet).
    void oneFontEngineForLatinAndChinese_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<int>("pixelSize");
        // An empty role stands for the application font itself. The second row repeats the check
        // with a weight other than normal, which is looked up separately.
        QTest::newRow("application font") << QString() << 21;
        QTest::newRow("title (medium weight)") << QStringLiteral("title") << 23;
    }

    void oneFontEngineForLatinAndChinese()
    {
        QFETCH(QString, role);
        QFETCH(int, pixelSize);
        KivoThemer *t = KivoThemer::instance();
        QFont font = role.isEmpty() ? t->applicationFont() : t->roleFont(role);
        // Without the font Qt would substitute another one, and the result would tell about the
        // machine's fonts and not the skin's. The skip ends only the current row.
        if (!QFontDatabase().families().contains(font.families().value(0)))
            QSKIP("the skin's first font is not installed");
        font.setPixelSize(pixelSize);
        // Lays the text out as a single line and collects the font of each glyph run. Qt starts a
        // new run when the font changes, so the length of the list shows whether a text needed
        // more than one font.
        const auto rawFonts = [&font](const QString &text) {
            QTextLayout layout(text, font);
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            QList<QRawFont> fonts;
            for (const QGlyphRun &run : layout.glyphRuns())
                fonts << run.rawFont();
            return fonts;
        };
        const QList<QRawFont> latin = rawFonts(QStringLiteral("Rilo"));
        const QList<QRawFont> chinese = rawFonts(QStringLiteral("\u767b\u5f55"));
        // One run for each text means that no glyph was taken from a fallback font, and it makes
        // the two first() calls below valid.
        QCOMPARE(latin.size(), 1);
        QCOMPARE(chinese.size(), 1);
        // QRawFont compares by its font engine, so the same face loaded a second time for the
        // Chinese text would not be equal, even if it looked the same.
        QVERIFY(chinese.first() == latin.first());
    }
};

// The main function made here creates the QApplication, which the widgets, pixmaps and fonts in
// these tests need before they can be used.
QTEST_MAIN(TestKivoThemer)
#include "tst_kivothemer.moc"
