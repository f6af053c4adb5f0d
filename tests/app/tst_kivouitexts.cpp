/*
 * Checks the table of kText_ strings that initUiTexts() fills from a catalogue or the installed
 * translators, with the key itself as the fallback. The strings are globals, so a fill in one test
 * stays visible in the tests after it, until the next fill overwrites it. A typical test builds or
 * loads a translator, installs it, fills the table, removes the translator and then compares the
 * strings. Small in-memory translators test the lookup rules, while catalogues loaded from
 * embedded resources are checked for completeness and matching argument markers.
 */
#include "app/kivouitexts.h"

#include <QtTest>

#include <QRegularExpression>
#include <QSet>
#include <QTranslator>

namespace {

// Pairs a key's spelling with the address of its global string. Because it holds a pointer and not
// a copy, the same entry shows whatever the latest fill wrote.
struct Entry
{
    const char *key;
    QString *text;
};

// Builds the table by including the key list with RILO_UI_TEXT defined as an initializer, so
// RILO_UI_TEXT(retry) becomes { "retry", &kText_retry }. A key added to the list is therefore
// covered by the loops below without further edits. Only addresses are stored, so building it once
// is enough, even though the texts change between tests.
const QVector<Entry> &allEntries()
{
    static const QVector<Entry> entries = {
#define RILO_UI_TEXT(key) { #key, &kText_##key },
#include "app/kivouitexts_list.inc"
#undef RILO_UI_TEXT
    };
    return entries;
}

// Knows only the texts it is given, in the context "dovan".
class MapTranslator : public QTranslator
{
public:
    explicit MapTranslator(QHash<QString, QString> texts) : m_texts(std::move(texts)) {}

    // QTranslator reports itself empty when no file is loaded, and installTranslator() returns
    // false for an empty translator. This override lets the tests verify the installation.
    bool isEmpty() const override { return false; }

    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        // A null string means "not found", which makes QCoreApplication::translate() go on to the
        // next installed translator. The lookup below gives the same null string for a key that is
        // not in the map.
        if (qstrcmp(context, "dovan") != 0)
            return QString();
        return m_texts.value(QString::fromLatin1(sourceText));
    }

private:
    QHash<QString, QString> m_texts;
};

// Every argument marker of a text (%1 .. %99, and the printf conversions %d and %s), sorted.
QStringList markerListOf(const QString &text)
{
    // Repeats are kept and order is dropped: "%2 of %1, %1" gives %1, %1, %2. Two languages may
    // thus place the arguments in a different order and still compare equal, but not use one of
    // them more often.
    QStringList found;
    static const QRegularExpression marker(QStringLiteral("%(\\d{1,2}|[ds])"));
    auto it = marker.globalMatch(text);
    while (it.hasNext())
        found << it.next().captured(0);
    found.sort();
    return found;
}

// The marker numbers (%1 .. %99) used in a text.
QSet<int> markersOf(const QString &text)
{
    // A set, so a marker used twice counts once: "%1 and %1" needs a single argument.
    QSet<int> found;
    for (const QString &marker : markerListOf(text)) {
        bool number = false;
        // Drops the percent sign and parses the rest. For %d and %s the parse fails, which keeps
        // the printf conversions out of the result.
        const int n = marker.midRef(1).toInt(&number);
        if (number)
            found.insert(n);
    }
    return found;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and calls a slot ending in _data
// beforehand to supply the rows for the slot of the same name. Moving a slot that fills the table
// to the front would break the check for empty texts.
class TestKivoUiTexts : public QObject
{
    Q_OBJECT

private slots:
    // Must run first: nothing has filled the table yet.
    void entriesAreEmptyBeforeTheFill()
    {
        for (const Entry &e : allEntries())
            QVERIFY2(e.text->isEmpty(), e.key);
    }

    void keysAreUniqueAndComplete()
    {
        const QVector<Entry> &entries = allEntries();
        // Ties the key list to the constant kUiTextCount. The cast is needed because QCOMPARE
        // wants both sides to have the same type.
        QCOMPARE(entries.size(), int(kUiTextCount));
        QSet<QString> keys;
        QSet<const QString *> objects;
        static const QRegularExpression validKey(QStringLiteral("^[A-Za-z0-9_]+$"));
        for (const Entry &e : entries) {
            const QString key = QString::fromLatin1(e.key);
            QVERIFY2(validKey.match(key).hasMatch(), e.key);
            keys.insert(key);
            objects.insert(e.text);
        }
        // A set drops duplicates, so a key listed twice, or two entries sharing one string, would
        // leave fewer elements than the count.
        QCOMPARE(keys.size(), int(kUiTextCount));
        QCOMPARE(objects.size(), int(kUiTextCount));
        // Keys with capitals, and pairs that read alike, are entries of their own.
        for (const char *key : { "I", "copy_Invite_text", "meetingRoom_no_permission_tips",
                                 "file_tips_folder_cannot_modify_uploadFailed", "edit_beginTime_failed_inprogress" })
            QVERIFY2(keys.contains(QString::fromLatin1(key)), key);
        QVERIFY(&kText_I != &kText_copy_Invite_text);
        QVERIFY(&kText_quick_join != &kText_quick_join_p);
    }

    void fillTakesTranslationsOrTheKey_data()
    {
        QTest::addColumn<QVariantMap>("translations");
        QTest::newRow("only retry") << QVariantMap{ { "retry", "Try it again" } };
        QTest::newRow("only quick_join") << QVariantMap{ { "quick_join", "Join now" } };
        // With no translations at all, the whole table must come out as its own keys.
        QTest::newRow("nothing") << QVariantMap{};
    }

    void fillTakesTranslationsOrTheKey()
    {
        QFETCH(QVariantMap, translations);
        QHash<QString, QString> texts;
        for (auto it = translations.cbegin(); it != translations.cend(); ++it)
            texts.insert(it.key(), it.value().toString());
        MapTranslator translator(texts);
        QVERIFY(QCoreApplication::installTranslator(&translator));
        initUiTexts();
        // Removed before the comparisons, which leave the function on failure. The filled strings
        // must keep their values without the translator.
        QCoreApplication::removeTranslator(&translator);

        for (const Entry &e : allEntries()) {
            const QString key = QString::fromLatin1(e.key);
            // The second argument of value() is the fallback. In the row "only retry", retry must
            // read "Try it again" and quick_join must read "quick_join". In the next row retry
            // must be back to its key, so a fill has to replace what an earlier one left.
            QCOMPARE(*e.text, texts.value(key, key));
        }
        QCOMPARE(kText_exit, QStringLiteral("exit"));
        QCOMPARE(kText_I, QStringLiteral("I"));
    }

    // The catalogue given to the fill answers first; what it lacks comes from the installed
    // translators, and what none knows is the key.
    void fillAsksTheCatalogueFirst()
    {
        MapTranslator installed({ { "retry", "Retry (installed)" }, { "exit", "Leave" } });
        MapTranslator catalogue({ { "retry", "Try again" }, { "quick_join", "Join now" } });
        QVERIFY(QCoreApplication::installTranslator(&installed));
        // The catalogue is only passed as an argument and never installed.
        initUiTexts(&catalogue);
        QCoreApplication::removeTranslator(&installed);

        QCOMPARE(kText_retry, QStringLiteral("Try again"));
        QCOMPARE(kText_quick_join, QStringLiteral("Join now"));
        QCOMPARE(kText_exit, QStringLiteral("Leave"));
        QCOMPARE(kText_I, QStringLiteral("I"));

        // Without a catalogue the installed translators answer alone, as before.
        QVERIFY(QCoreApplication::installTranslator(&installed));
        initUiTexts();
        QCoreApplication::removeTranslator(&installed);
        QCOMPARE(kText_retry, QStringLiteral("Retry (installed)"));
        QCOMPARE(kText_quick_join, QStringLiteral("quick_join"));
    }

    void englishTranslationCoversEveryKey()
    {
        QTranslator translator;
        QVERIFY(translator.load(QStringLiteral(":locale/dovan_en"), QString(), QString(), QString()));
        QVERIFY(QCoreApplication::installTranslator(&translator));
        initUiTexts();
        QCoreApplication::removeTranslator(&translator);

        for (const Entry &e : allEntries()) {
            const QString key = QString::fromLatin1(e.key);
            // Asks the translator directly, since the filled text falls back to the key and would
            // hide a missing translation.
            QVERIFY2(!translator.translate("dovan", e.key).isEmpty(), e.key);
            // Markers are numbered from 1 without gaps, so QString::arg fills them in order.
            const QSet<int> markers = markersOf(*e.text);
            // Checks 1 up to the number of distinct markers. A text with %1 and %3 has two, so it
            // fails at n = 2.
            for (int n = 1; n <= markers.size(); ++n)
                QVERIFY2(markers.contains(n), qPrintable(key + QStringLiteral(": ") + *e.text));
        }
        // Texts that callers fill with QString::arg carry exactly the markers they fill; no
        // other text carries one.
        struct Filled
        {
            const QString *text;
            int markers;
        };
        // Lists the texts with numbered markers by address. When a text gains or loses an
        // argument, its count here must change along with the callers.
        static const Filled filled[] = {
            { &kText_account_left_time_in_minutes_p, 1 },
            { &kText_camera_open_close_failed_p, 1 },
            { &kText_company_enterprise_to_personal_p, 1 },
            { &kText_company_personal_to_enterprise_p, 2 },
            { &kText_company_quit_by_host_alert_msg_p, 1 },
            { &kText_conference_added_placeholder_p, 1 },
            { &kText_conference_alreadyselect_p, 1 },
            { &kText_conference_attendees_count_p, 1 },
            { &kText_conference_before_start_time_threshold, 1 },
            { &kText_conference_default_title_placeholder_p, 1 },
            { &kText_conference_detail_count_p, 1 },
            { &kText_conference_detail_count_one_p, 1 },
            { &kText_conference_detail_time_p, 2 },
            { &kText_conference_id_placeholder_p, 1 },
            { &kText_conference_invite_placeholder_p, 1 },
            { &kText_current_sharing_media_file_p, 1 },
            { &kText_device_manage_meeting_already_tip_p, 1 },
            { &kText_file_extension_p, 1 },
            { &kText_file_opened_count_limit_warning_p, 1 },
            { &kText_file_select_count_p, 1 },
            { &kText_has_end_the_conference_p, 1 },
            { &kText_log_upload_fail_p, 1 },
            { &kText_make_sure_to_end_other_screen_sharing_p, 1 },
            { &kText_make_sure_to_return_to_video_communication, 1 },
            { &kText_media_waiting_text_p, 1 },
            { &kText_meeting_remove_tips, 1 },
            { &kText_member_list_disable_assistant_tips_placeholder_p, 1 },
            { &kText_member_list_disable_conference_waiting_tips_placeholder_p, 1 },
            { &kText_member_list_enable_assistant_tips_placeholder_p, 1 },
            { &kText_member_list_enable_conference_waiting_tips_placeholder_p, 1 },
            { &kText_mic_open_close_failed_p, 1 },
            { &kText_open_blank_count_exceed_limit_p, 1 },
            { &kText_org_bind_change_only_biz_yes_p, 2 },
            { &kText_pay_description_p, 3 },
            { &kText_pay_gift_duration_p, 1 },
            { &kText_pay_price_p, 1 },
            { &kText_rearrange_meeting_for_mettingroom_delete_p, 1 },
            { &kText_record_error_occured, 1 },
            { &kText_room_occpuied_by_p, 1 },
            { &kText_screen_share_failure_error_code_p, 1 },
            { &kText_screen_share_has_been_exited_p, 1 },
            { &kText_set_assist_host_tips_reach_top_limit_p, 1 },
            { &kText_share_authorization_grant_placeholder_p, 1 },
            { &kText_share_authorization_withdraw_placeholder_p, 1 },
            { &kText_someone_sharing_screen, 1 },
            { &kText_speaker_open_close_failed_p, 1 },
            { &kText_sync_layout_cancel_recv_p, 1 },
            { &kText_sync_layout_start_recv_p, 1 },
            { &kText_tradeflow_olduser_gift, 1 },
            { &kText_tradeflow_register_gift, 1 },
            { &kText_upgrade_error_check_upgrade_p, 1 },
            { &kText_upgrade_error_chmod_app_p, 1 },
            { &kText_upgrade_error_dettach_process_p, 1 },
            { &kText_upgrade_error_download_pkg_error_p, 1 },
            { &kText_upgrade_error_upgrade_p, 1 },
            { &kText_waiting_to_share_screen_p, 1 },
        };
        QHash<const QString *, int> expected;
        for (const Filled &f : filled)
            expected.insert(f.text, f.markers);
        // A text not listed above is expected to have 0 markers, so a new text with %1 fails until
        // it is added. Together with the gap check, a count of 2 means exactly %1 and %2.
        for (const Entry &e : allEntries())
            QVERIFY2(markersOf(*e.text).size() == expected.value(e.text, 0), e.key);
        // A printf-style text, filled with the upload limit in megabytes.
        QVERIFY(kText_file_upload_failed_file_limit.contains(QLatin1String("%d")));
        // Texts that are joined to others keep their leading and trailing blanks.
        QCOMPARE(kText_symbol_colon, QStringLiteral(": "));
        // (the participants list puts one space between a name and its role suffix itself)
        QVERIFY(!kText_name_suffix_self.startsWith(QLatin1Char(' ')));
        QVERIFY(kText_minute_p.startsWith(QLatin1Char(' ')));
        QVERIFY(markersOf(kText_retry).isEmpty());
    }

    // Every interface language (and the launch URL's "zh") has a text for every key, with
    // exactly the markers of the English text, so QString::arg fills the same values.
    void everyLanguageCoversEveryKey_data()
    {
        QTest::addColumn<QString>("code");
        // The expected text of kText_cancel, which shows that the loaded catalogue is in the
        // intended language.
        QTest::addColumn<QString>("sample");
        QTest::newRow("zh_CN") << "zh_CN" << QStringLiteral("\u53d6\u6d88");
        QTest::newRow("zh_TW") << "zh_TW" << QStringLiteral("\u53d6\u6d88");
        QTest::newRow("en") << "en" << QStringLiteral("Cancel");
        QTest::newRow("ja") << "ja" << QStringLiteral("\u30ad\u30e3\u30f3\u30bb\u30eb");
        QTest::newRow("ko") << "ko" << QStringLiteral("\ucde8\uc18c");
        QTest::newRow("launch url zh") << "zh" << QStringLiteral("\u53d6\u6d88");
    }

    void everyLanguageCoversEveryKey()
    {
        QFETCH(QString, code);
        QFETCH(QString, sample);
        // Serves only as the reference for markers and is not installed, so it cannot fill gaps in
        // the language under test.
        QTranslator english;
        QVERIFY(english.load(QStringLiteral(":locale/dovan_en"), QString(), QString(), QString()));
        QTranslator translator;
        QVERIFY(translator.load(QStringLiteral(":locale/dovan_") + code, QString(), QString(), QString()));
        QVERIFY(QCoreApplication::installTranslator(&translator));
        initUiTexts();
        QCoreApplication::removeTranslator(&translator);

        // Collects the failures so that one run reports them together; a QVERIFY inside the loop
        // would stop at the first.
        QStringList problems;
        for (const Entry &e : allEntries()) {
            const QString key = QString::fromLatin1(e.key);
            if (translator.translate("dovan", e.key).isEmpty()) {
                problems << key + QStringLiteral(": no translation");
                // The filled text may be just the key here, so comparing its markers would say
                // nothing about the translation.
                continue;
            }
            const QString source = english.translate("dovan", e.key);
            // Compares sorted lists, repeats and printf conversions included. The message uses a
            // single arg() call with three strings, which replaces in one pass; chained calls
            // would also replace a %1 or %2 that is part of the quoted texts.
            if (markerListOf(*e.text) != markerListOf(source))
                problems << QStringLiteral("%1: markers of \"%2\" differ from \"%3\"").arg(key, *e.text, source);
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        QCOMPARE(kText_cancel, sample);
        // The two keys of a pair stay separate entries in every language.
        QVERIFY(!kText_quick_join.isEmpty());
        QVERIFY(!kText_quick_join_p.isEmpty());
    }

    // Qt's own texts (standard buttons, context menus) come from the embedded Qt catalogues.
    void qtTranslationsAreEmbedded_data()
    {
        QTest::addColumn<QString>("code");
        // English has no row, because Qt's source texts are already English and the test requires
        // a result other than "Cancel".
        for (const char *code : { "zh_CN", "zh_TW", "ja", "ko", "zh" })
            QTest::newRow(code) << QString::fromLatin1(code);
    }

    void qtTranslationsAreEmbedded()
    {
        QFETCH(QString, code);
        QTranslator translator;
        QVERIFY(translator.load(QStringLiteral(":locale/qt_") + code, QString(), QString(), QString()));
        // Looks the text up in the translator itself, without installing it or touching the table.
        const QString cancel = translator.translate("QPlatformTheme", "Cancel");
        QVERIFY(!cancel.isEmpty());
        QVERIFY(cancel != QLatin1String("Cancel"));
    }

    void missingTranslationFileLeavesTheKeys()
    {
        QTranslator translator;
        QVERIFY(!translator.load(QStringLiteral(":locale/dovan_xx"), QString(), QString(), QString()));
        // The result is not checked: after the failed load the translator is empty, and
        // installTranslator() returns false for it.
        QCoreApplication::installTranslator(&translator);
        initUiTexts();
        QCoreApplication::removeTranslator(&translator);
        // Earlier tests left real translations in the table, so reading the key here also shows
        // that the fill overwrote them.
        QCOMPARE(kText_network_failure, QStringLiteral("network_failure"));
    }
};

// Creates a QCoreApplication without a GUI, which is enough for installing translators. The moc
// output is included below because the Q_OBJECT class is defined in a source file and not in a
// header.
QTEST_GUILESS_MAIN(TestKivoUiTexts)
#include "tst_kivouitexts.moc"
