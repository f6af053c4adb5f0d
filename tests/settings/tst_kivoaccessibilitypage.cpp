// The settings page base (tips popups) and the general page (screen mode, auto-detection,
// language row, buttons, start at log-on), and the hot-key window with its key caps.
#include "app/kivouitexts.h"
#include "platform/kivoutils/kivoautorun.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "settings/kivoaccessibilitypage.h"
#include "settings/kivoelidedcombobox.h"
#include "settings/kivohotkeylabel.h"
#include "settings/kivohotkeywindow.h"
#include "settings/kivosettingspage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QAbstractItemView>
#include <QHelpEvent>
#include <QLabel>
#include <QStringListModel>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtTest>

class TestKivoAccessibilityPage : public QObject
{
    Q_OBJECT

private:
    static QComboBox *modeCombo(QWidget *page) { return page->findChild<QComboBox *>("screen_combo_mode"); }
    static QCheckBox *autoDetect(QWidget *page) { return page->findChild<QCheckBox *>("check_auto_detect"); }
    static QFormLayout *form(QWidget *page) { return page->findChild<QFormLayout *>(); }
    static QList<QComboBox *> languageCombos(QWidget *page)
    {
        return page->findChildren<QComboBox *>("language_combo");
    }

private slots:
    void initTestCase()
    {
        initUiTexts();
    }

    void withoutScreenModeRow()
    {
        KivoAccessibilityPage page(nullptr);
        page.setScreenModeVisible(false);
        page.setupUi();
        QVERIFY(!modeCombo(&page));
        QVERIFY(!autoDetect(&page));
        QCOMPARE(form(&page)->rowCount(), 4);
        QSignalSpy mode(&page, &KivoAccessibilityPage::modeChanged);
        QStringListModel model({"a", "b"});
        page.setScreenModeModel(&model, 1);
        page.setAutoDetected(true);
        QVERIFY(mode.isEmpty());
    }

    void screenModeAndAutoDetection()
    {
        KivoAccessibilityPage page(nullptr);
        page.setupUi();
        page.retranslate();
        QCOMPARE(form(&page)->rowCount(), 5);
        QCOMPARE(page.pageId(), QStringLiteral("accessibility"));
        QCOMPARE(page.title(), kText_accessibility);
        QCOMPARE(page.findChild<QLabel *>("label_mode_select")->text(), kText_screen_mode_select);
        QCOMPARE(autoDetect(&page)->text(), kText_screen_auto_detect);
        // 248 x 30 where the page has the room, narrower where a long name beside it takes some
        QCOMPARE(modeCombo(&page)->height(), 30);
        QCOMPARE(modeCombo(&page)->maximumWidth(), 248);
        QVERIFY(modeCombo(&page)->minimumWidth() <= 248);

        QSignalSpy mode(&page, &KivoAccessibilityPage::modeChanged);
        QSignalSpy detected(&page, &KivoAccessibilityPage::autoDetectedChanged);
        QStringListModel first({"one", "two", "auto"});
        QStringListModel second({"single", "auto"});
        // A new model and its index arrive silently; another index on it is a change.
        page.setScreenModeModel(&first, 1);
        QVERIFY(mode.isEmpty());
        QCOMPARE(modeCombo(&page)->currentIndex(), 1);
        page.setScreenModeModel(&first, 0);
        QCOMPARE(mode.count(), 1);
        QCOMPARE(mode.first(), QVariantList{0});
        page.setScreenModeModel(&second, 0);
        QCOMPARE(mode.count(), 1);
        page.setScreenModeModel(&first, 0);
        mode.clear();

        // A click on the box selects the last mode both ways; the combo is off while checked.
        autoDetect(&page)->click();
        QCOMPARE(detected.last(), QVariantList{true});
        QCOMPARE(modeCombo(&page)->currentIndex(), 2);
        QVERIFY(!modeCombo(&page)->isEnabled());
        modeCombo(&page)->setCurrentIndex(0);
        autoDetect(&page)->click();
        QCOMPARE(detected.last(), QVariantList{false});
        QCOMPARE(modeCombo(&page)->currentIndex(), 2);
        QVERIFY(modeCombo(&page)->isEnabled());

        // From the controller: no signals.
        detected.clear();
        mode.clear();
        page.setAutoDetected(true);
        QVERIFY(autoDetect(&page)->isChecked());
        QVERIFY(!modeCombo(&page)->isEnabled());
        page.setAutoDetected(false);
        QVERIFY(modeCombo(&page)->isEnabled());
        QVERIFY(detected.isEmpty());
        QVERIFY(mode.isEmpty());
    }

    // The screen mode names the monitors as the machine does, at any length: the field shows
    // what fits of an entry with the whole entry in its tool tip, and the open list stays as
    // wide as the field, a shortened row telling its whole entry. A short entry shows whole.
    void screenModeEntryFitsTheField_data()
    {
        QTest::addColumn<QString>("single");
        QTest::addColumn<QString>("dual");
        QTest::addColumn<bool>("dualShortened");
        QTest::newRow("short names")
            << QStringLiteral("Single screen(eDP-1)") << QStringLiteral("Dual(eDP-1 / HDMI-1)") << false;
        QTest::newRow("long monitor name")
            << QStringLiteral("Single screen(eDP-1)")
            << QStringLiteral("Dual screens(eDP-1 / HDMI-1-DELL-U2723QE-UltraSharp-4K-Monitor)") << true;
    }

    void screenModeEntryFitsTheField()
    {
        QFETCH(QString, single);
        QFETCH(QString, dual);
        QFETCH(bool, dualShortened);
        QWidget window;
        auto *page = new KivoAccessibilityPage(&window);
        page->setupUi();
        page->retranslate();
        (new QVBoxLayout(&window))->addWidget(page);
        window.resize(600, 400); // the field at its full width
        QStringListModel model({single, dual});
        page->setScreenModeModel(&model, 0);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *combo = qobject_cast<KivoElidedComboBox *>(modeCombo(page));
        QVERIFY(combo);
        const int room = combo->textRoom();
        QCOMPARE(combo->width(), 248);
        QVERIFY(room > 0 && room < combo->width());

        // the one-screen entry shows as it is
        combo->grab();
        QCOMPARE(combo->shownText(), single);
        QVERIFY(combo->toolTip().isEmpty());

        combo->setCurrentIndex(1);
        combo->grab();
        QCOMPARE(model.stringList().at(1), dual); // the entry itself stays whole
        QVERIFY(combo->fontMetrics().horizontalAdvance(combo->shownText()) <= room);
        if (dualShortened) {
            QVERIFY(combo->shownText() != dual);
            QVERIFY(combo->shownText().startsWith(QStringLiteral("Dual screens(")));
            QCOMPARE(combo->toolTip(), dual);
        } else {
            QCOMPARE(combo->shownText(), dual);
            QVERIFY(combo->toolTip().isEmpty());
        }

        // The open list: no wider than the field, nothing scrolls sideways, and each row tells
        // its whole entry when it is shortened.
        combo->showPopup();
        QAbstractItemView *list = combo->view();
        QWidget *popup = list->window();
        QTRY_VERIFY(popup->isVisible());
        QVERIFY2(popup->width() <= combo->width(),
                 qPrintable(QStringLiteral("list %1 wide, field %2").arg(popup->width()).arg(combo->width())));
        QVERIFY(popup->geometry().right() <= combo->mapToGlobal(QPoint(combo->width(), 0)).x());
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex index = model.index(row, 0);
            const QRect rect = list->visualRect(index);
            QVERIFY(rect.isValid());
            QHelpEvent help(QEvent::ToolTip, rect.center(), list->viewport()->mapToGlobal(rect.center()));
            QCoreApplication::sendEvent(list->viewport(), &help);
            const bool shortened = row == 1 && dualShortened;
            if (shortened) {
                QTRY_COMPARE(QToolTip::text(), dual);
            } else {
                QTRY_VERIFY(QToolTip::text().isEmpty());
            }
            QToolTip::hideText();
        }
        combo->hidePopup();
    }

    void languageRow()
    {
        KivoAccessibilityPage page(nullptr);
        page.setupUi();
        QStringListModel languages({"zh", "tw", "en", "ja"});
        page.setLanguageModel(&languages);
        page.setCurrentLanguageIndex(2);
        QSignalSpy changed(&page, &KivoAccessibilityPage::currentLanguageChanged);

        page.showLanguageRow(true);
        page.showLanguageRow(true);
        QCOMPARE(form(&page)->rowCount(), 6);
        QCOMPARE(languageCombos(&page).size(), 1);
        QComboBox *combo = languageCombos(&page).first();
        QCOMPARE(form(&page)->itemAt(0, QFormLayout::FieldRole)->widget(), combo);
        QCOMPARE(combo->model(), &languages);
        QCOMPARE(combo->currentIndex(), 2);
        QVERIFY(changed.isEmpty());
        combo->setCurrentIndex(3);
        QCOMPARE(changed.last(), QVariantList{3});
        page.setCurrentLanguageIndex(1);
        QCOMPARE(combo->currentIndex(), 1);
        QCOMPARE(changed.count(), 1);

        // Hidden and shown again before the old row is deleted: a fresh row with the held
        // model and index, and only one row in the form.
        page.showLanguageRow(false);
        QCOMPARE(form(&page)->rowCount(), 5);
        page.showLanguageRow(true);
        QCOMPARE(form(&page)->rowCount(), 6);
        QTRY_COMPARE(languageCombos(&page).size(), 1);
        QComboBox *fresh = languageCombos(&page).first();
        QCOMPARE(fresh->model(), &languages);
        QCOMPARE(fresh->currentIndex(), 1);

        // Once deleted, the row is built afresh too.
        page.showLanguageRow(false);
        QTRY_VERIFY(languageCombos(&page).isEmpty());
        page.showLanguageRow(true);
        QCOMPARE(form(&page)->rowCount(), 6);
        QCOMPARE(languageCombos(&page).first()->currentIndex(), 1);

        // Without a held index the model's default selection stays.
        KivoAccessibilityPage other(nullptr);
        other.setupUi();
        other.setLanguageModel(&languages);
        other.showLanguageRow(true);
        QCOMPARE(languageCombos(&other).first()->currentIndex(), 0);
    }

    void buttonsAndStartAtLogOn()
    {
        KivoAccessibilityPage page(nullptr);
        page.setupUi();
        page.retranslate();
        QSignalSpy hotKeys(&page, &KivoAccessibilityPage::hotkeyWindowShowRequested);
        QSignalSpy cache(&page, &KivoAccessibilityPage::cacheClearRequest);
        QSignalSpy upload(&page, &KivoAccessibilityPage::uploadLogRequested);
        QSignalSpy autoRun(&page, &KivoAccessibilityPage::autoRunClicked);
        auto *hotKeyButton = page.findChild<KivoToolButton *>("hotKeyButton");
        QCOMPARE(hotKeyButton->text(), kText_shortcut_info);
        // 80 x 24, or as wide as a longer text needs (the keys stand for texts here).
        QCOMPARE(hotKeyButton->height(), 24);
        QCOMPARE(hotKeyButton->width(), qMax(80, hotKeyButton->fontMetrics().horizontalAdvance(kText_shortcut_info) + 24));
        QCOMPARE(hotKeyButton->shownText(), hotKeyButton->text());
        hotKeyButton->click();
        // The log row and its button name the action; the tool tip says why.
        auto *uploadButton = page.findChild<KivoToolButton *>("button_upload_log");
        QCOMPARE(uploadButton->text(), kText_log_upload);
        QCOMPARE(uploadButton->toolTip(), kText_log_upload_description);
        uploadButton->click();
        QCOMPARE(hotKeys.count(), 1);
        QCOMPARE(upload.count(), 1);
        for (KivoToolButton *button : page.findChildren<KivoToolButton *>()) {
            if (button->text() == kText_clear_cache)
                button->click();
        }
        QCOMPARE(cache.count(), 1);
        page.setCacheSize("12.5MB");
        bool shown = false;
        for (QLabel *label : page.findChildren<QLabel *>())
            shown = shown || label->text() == QStringLiteral("12.5MB");
        QVERIFY(shown);

        // Start at log-on follows the XDG autostart entry of that name.
        QCheckBox *check = nullptr;
        for (QCheckBox *box : page.findChildren<QCheckBox *>()) {
            if (box->text() == kText_auto_run)
                check = box;
        }
        QVERIFY(check);
        // An installed program's entry (this test program lies in the build folder, which gets none).
        KivoAutoRun entry(QStringLiteral("rilo-page-test"), QStringLiteral("/usr/bin/RiloVideoConference"));
        QVERIFY(entry.enableAutoRun(true));
        page.setAutoRunName(QStringLiteral("rilo-page-test"));
        QVERIFY(check->isChecked());
        page.setAutoRunName(QStringLiteral("rilo-page-none"));
        QVERIFY(!check->isChecked());
        QVERIFY(entry.enableAutoRun(false));
        check->click();
        QCOMPARE(autoRun.last(), QVariantList{true});
    }

    void tipsPopups()
    {
        QWidget host;
        host.resize(400, 300);
        KivoSettingsPage page(QStringLiteral("test"), &host);
        page.setGeometry(0, 0, 400, 300);
        KivoToolButton *first = page.createTipsButton(&page, "first", "First tip", KivoSettingsPage::TipsPlacementTop,
                                                      QSize(200, 80));
        KivoToolButton *second = page.createTipsButton(&page, "second", "Second tip", 0, QSize(120, 60));
        first->setGeometry(150, 200, 16, 16);
        second->setGeometry(20, 20, 16, 16);
        host.show();
        QCOMPARE(first->objectName(), QStringLiteral("btn_tips"));
        QCOMPARE(first->iconName(), QStringLiteral("settings_tip_info_circle"));
        const QList<QWidget *> popups = page.findChildren<QWidget *>("tips_container");
        QCOMPARE(popups.size(), 2);
        QWidget *firstPopup = popups.at(0)->property("tips_type") == "first" ? popups.at(0) : popups.at(1);
        QWidget *secondPopup = firstPopup == popups.at(0) ? popups.at(1) : popups.at(0);
        auto *text = firstPopup->findChild<QLabel *>("first_text");
        QCOMPARE(text->text(), QStringLiteral("First tip"));
        QCOMPARE(text->size(), QSize(180, 60));
        QVERIFY(text->wordWrap());
        QVERIFY(!firstPopup->isVisible());

        first->click();
        QVERIFY(!firstPopup->isVisible());
        QTRY_VERIFY(firstPopup->isVisible());
        QVERIFY(!secondPopup->isVisible());
        const QPoint corner = page.mapToGlobal(first->pos());
        // Centred above the button with a 5 px gap (the test platform may add a 2 px frame).
        const QPoint expected(corner.x() + 8 - 100, corner.y() - 80 - 5);
        const QPoint placed = firstPopup->pos();
        QVERIFY2(qAbs(placed.x() - expected.x()) <= 2 && qAbs(placed.y() - expected.y()) <= 2,
                 qPrintable(QStringLiteral("%1,%2").arg(placed.x()).arg(placed.y())));
        first->click();
        QTRY_VERIFY(!firstPopup->isVisible());
        second->click();
        QTRY_VERIFY(secondPopup->isVisible());
        QVERIFY(!firstPopup->isVisible());
    }

    void keyCaps_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("width");
        QTest::newRow("table") << "Page down" << 78;
        QTest::newRow("table, no word") << "Fn+Up" << 52;
        QTest::newRow("ctrl") << "Ctrl+C" << 50;
        QTest::newRow("case-sensitive") << "ctrl+c" << 22;
        QTest::newRow("command wins") << "Ctrl+Command" << 90;
        QTest::newRow("delete") << "Delete" << 50;
        QTest::newRow("ctrl and delete") << "Ctrl+Delete" << 50;
        QTest::newRow("letter") << "F" << 22;
    }

    void keyCaps()
    {
        QFETCH(QString, key);
        QFETCH(int, width);
        KivoHotKeyLabel cap(nullptr);
        cap.setText(QStringLiteral("Esc"));
        cap.setText(key);
        QCOMPARE(cap.size(), QSize(width, 22));
        // The earlier text went with its label.
        QTRY_COMPARE(cap.findChildren<QLabel *>().size(), 1);
        QCOMPARE(cap.findChild<QLabel *>()->text(), key);
    }

    void hotKeyWindow()
    {
        QObject owner;
        QPointer<KivoHotKeyWindow> window = new KivoHotKeyWindow(&owner, 2);
        QCOMPARE(window->size(), QSize(740, 483));
        QCOMPARE(window->minimumSize(), QSize(740, 483));
        QCOMPARE(window->maximumSize(), QSize(740, 483));
        QCOMPARE(window->windowModality(), Qt::ApplicationModal);
        QVERIFY(window->windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(window->findChild<QLabel *>("title_label")->text(), kText_shortcut_info);

        const QList<KivoHotKeyLabel *> caps = window->findChildren<KivoHotKeyLabel *>();
        QCOMPARE(caps.size(), 41);
        int separators = 0;
        for (QLabel *label : window->findChildren<QLabel *>()) {
            if (label->property("isSeparator").toBool())
                ++separators;
        }
        QCOMPARE(separators, 6);
        // Names carry the colon, except the first and last page entries.
        QStringList names;
        for (QLabel *label : window->findChildren<QLabel *>())
            names << label->text();
        QVERIFY(names.contains(kText_copy + kText_symbol_colon));
        QVERIFY(names.contains(kText_first_page));
        QVERIFY(!names.contains(kText_first_page + kText_symbol_colon));
        // Ctrl+V pastes: its row reads "paste", not the media player's "pause".
        QVERIFY(names.contains(kText_paste + kText_symbol_colon));
        QVERIFY(!names.contains(kText_pause + kText_symbol_colon));

        window->show();
        window->findChild<KivoToolButton *>("close_button")->click();
        QTRY_VERIFY(!window);
    }
};

QTEST_MAIN(TestKivoAccessibilityPage)
#include "tst_kivoaccessibilitypage.moc"
