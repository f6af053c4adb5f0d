// Every text of the main windows fits its place in each of the five interface languages: the
// windows and pages are opened offscreen with the program's font and style sheets, and every
// visible label, button, check box and tab whose text is cut off (and not elided on purpose with
// the whole text in its tool tip) is named with its window, object, language and text. Visible
// texts that are keys of the text table are named too, and so are texts of another language's
// table and English words in the two Chinese interfaces, but for names and texts that every
// language shares (listed with reasons).
#include "services/upgrade/kivoupgradeinfowindow.h"
#include "app/kivouitexts.h"
#include "chat/kivochatcontroller.h"
#include "chat/kivomemberlistcontroller.h"
#include "chat/kivomemberlisthoverview.h"
#include "chat/kivomemberlistmodel.h"
#include "chat/kivomemberlistpopupwidget.h"
#include "chat/kivomemberlistwidget.h"
#include "clouddisk/kivocoursewarediskcontroller.h"
#include "clouddisk/kivocoursewarelistformattipper.h"
#include "courseware/kivodocumentservice.h"
#include "home/kivocalendarwindow.h"
#include "home/kivoconferencehomewindow.h"
#include "home/kivohomewindow.h"
#include "personalcenter/kivopaywindow.h"
#include "personalcenter/kivopersonalcenterwindow.h"
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivoroomengine/testing/kivoroomenginetesting.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "platform/kivoutils/kivomenu.h"
#include "platform/kivoutils/kivotoolbar.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "room/kivohovertableview.h"
#include "room/kivoroomcontrollermanager.h"
#include "roomwindow/kivoconferenceinfoview.h"
#include "roomwindow/kivoroominvitewindow.h"
#include "roomwindow/kivoroomlayoutselectpage.h"
#include "roomwindow/kivoroomwindow.h"
#include "roomwindow/kivoroomwindowcontroller.h"
#include "screenshare/kivodesktopvideocontroller.h"
#include "screenshare/kivodesktopvideowindow.h"
#include "scheduling/kivoconferencedetailtipwindow.h"
#include "scheduling/kivoconferencedetailwindow.h"
#include "scheduling/kivoconferencewindow.h"
#include "scheduling/kivotimeselecteditor.h"
#include "services/kivoaccountmodel.h"
#include "services/kivoconferencemodel.h"
#include "services/kivocoreservice.h"
#include "services/kivoappmiscservice.h"
#include "services/kivoroomservice.h"
#include "settings/kivohotkeywindow.h"
#include "settings/kivosettingscontainer.h"
#include "settings/kivosettingscontroller.h"
#include "settings/kivosettingspage.h"
#include "settings/kivosettingsmodel.h"
#include "settings/kivosettingsmodelprivate.h"
#include "settings/kivopathfield.h"
#include "settings/kivosettingsrecordpage.h"
#include "signin/kivohomeentrycontroller.h"
#include "signin/kivohomeentrywindow.h"
#include "tests/support/kivocolourcontrast.h"
#include "tests/support/kivofakescreens.h"
#include "tests/support/kivotestroom.h"
#include "tests/support/kivotestroomwindow.h"
#include "tests/support/kivoteststart.h"
#include "tests/support/kivotextfit.h"
#include "video/kivovideosourcefactory.h"
#include "video/kivovideosourceplayer.h"
#include "video/kivovideosourceplayersurface.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QFile>
#include <QGraphicsProxyWidget>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using ConferenceService::KivoConferenceModel;

// Texts known not to fit yet, one "<window>|<language>|<object path>|<text>" a line.
QSet<QString> knownProblems()
{
    QSet<QString> known;
    QFile file(QStringLiteral(RILO_TEXTFIT_KNOWN));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return known;
    while (!file.atEnd()) {
        // (only the line's end is cut: a text may begin or end in a space)
        QString line = QString::fromUtf8(file.readLine());
        while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
            known.insert(line);
    }
    return known;
}

KivoConferenceModel sampleMeeting()
{
    KivoConferenceModel m;
    m.id = QStringLiteral("c1");
    m.instanceId = QStringLiteral("i1");
    m.tokenId = QStringLiteral("123456789");
    m.status = 2;
    m.canModify = true;
    m.subject = QStringLiteral("Review");
    m.beginTime = QDateTime(QDate(2026, 12, 15), QTime(23, 30), Qt::OffsetFromUTC, 8 * 3600);
    m.setDurationMinutes(60);
    m.host.id = 7;
    m.host.name = QStringLiteral("Host");
    m.attendeeCount = 1;
    return m;
}

// Widgets that shorten their texts on purpose, with the whole text in a tool tip: a user's name,
// a meeting's subject or link, a computer's processor, where the window gives them a fixed width.
const QStringList kElidedOnPurpose{
    // the account button of the home window's title bar: the name elided to 60 px
    QStringLiteral("btn_account_misc"),
    // the account menu's name: elided to 166 px
    QStringLiteral("menu_account_name"),
    // the invitation's link: elided in the middle to the label's width
    QStringLiteral("url_textedit"),
    // the participants strip's name: elided to the room its buttons leave
    QStringLiteral("hover_view_name_eidt"),
    // the statistics page's processor name: elided to 100 px
    QStringLiteral("statistics_container/QLabel"),
};

// How long a widget that the pointer brings up late may take to show, or to go once it left.
const int kLateWidgetWait = 1000;

// The signed-in demo account.
QSharedPointer<AccountService::KivoAccountModel> sampleAccount()
{
    auto account = QSharedPointer<AccountService::KivoAccountModel>::create();
    account->m_name = QStringLiteral("Demo User");
    account->m_version = 2;
    account->m_bindStatus = 4;
    account->m_companyName = QStringLiteral("Rilo Demo Company");
    account->m_departmentName = QStringLiteral("Rilo Demo Company");
    return account;
}

// Keys whose text in some language is the key itself, a word of that language.
const QSet<QString> kKeysThatAreWords{QStringLiteral("and")};

// Latin words that the Chinese interfaces show, each for a reason: names and texts that are the
// same in every language.
const QHash<QString, QString> kLatinWordsInChinese{
    {"Rilo", "the product's name"},
    // The key caps of the hot-key window are literal key texts, not translated.
    {"Ctrl", "key cap"},
    {"Page", "key cap"},
    {"up", "key cap"},
    {"down", "key cap"},
    {"Home", "key cap"},
    {"End", "key cap"},
    {"Tab", "key cap"},
    {"Enter", "key cap"},
    {"Space", "key cap"},
    {"Esc", "key cap"},
    {"Delete", "key cap"},
    // Units and the processor's name on the statistics page, written so in Chinese as well.
    {"CPU", "processor"},
    {"KB", "size unit"},
    {"MB", "size unit"},
    {"GB", "size unit"},
    // Traditional Chinese names a meeting's number "會議 ID".
    {"ID", "meeting ID"},
    // What a user typed: the subject and host of the sample meeting.
    {"Review", "sample meeting subject"},
    {"Host", "sample host name"},
    // The signed-in sample account's own name, its initials on the avatar, and its company.
    {"Demo", "sample account and company name"},
    {"User", "sample account name"},
    {"De", "sample account's initials"},
    {"Company", "sample company name"},
    // The time-zone suffix of a start time, "(GMT+08:00)".
    {"GMT", "time-zone suffix"},
    // Document kinds named after their programs and formats ("Word 文档", "PDF 文档").
    {"Word", "document kind"},
    {"PDF", "document kind"},
    // The sample meeting's invitation link, an address.
    {"https", "sample invitation link"},
    {"example", "sample invitation link"},
    {"com", "sample invitation link"},
};

// Widgets that show what the user, the computer or the deployment names, not a text of the
// interface: a folder, a link, a member's name, the program's name, a file format, the legal
// notice.
const QStringList kOwnNames{QStringLiteral("record_save_path"),     QStringLiteral("url_textedit"),
                            QStringLiteral("hover_view_name_eidt"), QStringLiteral("app_cpu_name"),
                            QStringLiteral("app_memory_name"),      QStringLiteral("record_format_combo"),
                            QStringLiteral("copyright_label"),      QStringLiteral("screen_combo_mode"),
                            QStringLiteral("subject_label"),        QStringLiteral("host_label"),
                            // the file suffixes of the supported formats
                            QStringLiteral("support_type")};

// A rectangle of a widget's picture in the widget's coordinates (on a scaled screen the
// picture has more pixels than the widget).
QRect logicalRect(const QRect &pixels, const QImage &picture)
{
    const qreal ratio = picture.devicePixelRatio();
    return QRectF(pixels.x() / ratio, pixels.y() / ratio, pixels.width() / ratio, pixels.height() / ratio).toAlignedRect();
}

// The Latin words of a text (two letters or more; single letters such as the "k" of a bit rate
// or the "v" before a version are units and marks).
QStringList latinWords(const QString &text)
{
    static const QRegularExpression word(QStringLiteral("[A-Za-z][A-Za-z'-]*[A-Za-z]"));
    QStringList words;
    QRegularExpressionMatchIterator it = word.globalMatch(text);
    while (it.hasNext())
        words << it.next().captured(0);
    return words;
}

} // namespace

class TestKivoTextFit : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QSet<QString> m_known;
    QSet<QString> m_seenKnown;
    QStringList m_problems;
    QStringList m_allKeys;
    // The texts of the text table in each language.
    QHash<QString, QSet<QString>> m_tableTexts;

    void check(QWidget *window, const QString &name, const QString &language)
    {
        KivoTextFit::settle(window);
        const QVector<KivoTextFit::Problem> plain = KivoTextFit::problems(window, name, language, kElidedOnPurpose);
        report(plain);
        checkHovered(window, name, language, plain);
        checkPopups(window, name, language);
        // RILO_TEXTFIT_SHOTS=<folder> keeps a picture of every window state checked, to look at.
        const QString shots = qEnvironmentVariable("RILO_TEXTFIT_SHOTS");
        if (!shots.isEmpty())
            window->grab().save(QStringLiteral("%1/%2 %3.png").arg(shots, name, language));
        // No text of the text table in another language that this language's table does not
        // have (a text made before the language changed and kept since), but for names and texts
        // that every language shares.
        const QSet<QString> &own = m_tableTexts.value(language);
        for (const KivoTextFit::Text &shown : KivoTextFit::visibleTexts(window)) {
            const QString text = shown.text.trimmed();
            if (own.contains(text) || kOwnNames.contains(shown.path) || kLatinWordsInChinese.contains(text))
                continue;
            for (auto it = m_tableTexts.cbegin(); it != m_tableTexts.cend(); ++it) {
                if (it.key() != language && it.value().contains(text)) {
                    m_problems << QStringLiteral("%1 %2 [%3]: \"%4\" is a text of %5")
                                      .arg(name, shown.path, language, shown.text, it.key());
                    break;
                }
            }
        }
        // The Chinese interfaces show no English beyond names and texts that every language shares.
        if (!language.startsWith(QLatin1String("zh")))
            return;
        for (const KivoTextFit::Text &shown : KivoTextFit::visibleTexts(window)) {
            if (kOwnNames.contains(shown.path))
                continue;
            for (const QString &word : latinWords(shown.text)) {
                // The program's own name (the statistics page lists its processor and memory use).
                if (!kLatinWordsInChinese.contains(word) && !QCoreApplication::applicationName().contains(word))
                    m_problems << QStringLiteral("%1 %2 [%3]: \"%4\" shows the English word \"%5\"")
                                      .arg(name, shown.path, language, shown.text, word);
            }
        }
    }

    // The window again with the pointer over its buttons: what their enter handlers and the style
    // sheets' hover rules change.
    // Only what the pointer changes is named: a text that does not fit either way is named once.
    // What the pointer brings up a moment later (a tip that a timer shows after the pointer came)
    // is waited for: the widgets that the enter handlers created hidden, in the window or as
    // windows of their own, until one of them shows; after the pointer left, until they hide.
    void checkHovered(QWidget *window, const QString &name, const QString &language,
                      const QVector<KivoTextFit::Problem> &plain)
    {
        const QWidgetList existing = QApplication::allWidgets();
        const QSet<QWidget *> before(existing.cbegin(), existing.cend());
        QList<QPointer<QAbstractButton>> hovered;
        for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
            if (!button->isVisible() || button->window() != window->window())
                continue;
            button->setAttribute(Qt::WA_UnderMouse, true);
            QEvent enter(QEvent::Enter);
            QCoreApplication::sendEvent(button, &enter);
            hovered << button;
        }
        if (hovered.isEmpty())
            return;
        KivoTextFit::settle(window);
        QList<QPointer<QWidget>> late;
        for (QWidget *w : QApplication::allWidgets())
            if (!before.contains(w) && !w->isVisible() && (w->isWindow() || w->window() == window->window()))
                late << w;
        const auto anyShown = [&late]() {
            return std::any_of(late.cbegin(), late.cend(), [](const QPointer<QWidget> &w) { return w && w->isVisible(); });
        };
        if (!late.isEmpty())
            (void)QTest::qWaitFor(anyShown, kLateWidgetWait);
        const QString hoveredName = name + QStringLiteral(", hovered");
        QSet<QString> seen;
        for (const KivoTextFit::Problem &p : plain)
            seen.insert(p.key.mid(name.size()));
        QVector<KivoTextFit::Problem> changed;
        for (const KivoTextFit::Problem &p : KivoTextFit::problems(window, hoveredName, language, kElidedOnPurpose))
            if (!seen.contains(p.key.mid(hoveredName.size())))
                changed << p;
        report(changed);
        // what came up as a window of its own
        for (const QPointer<QWidget> &w : qAsConst(late)) {
            if (w && w->isVisible() && w->isWindow()) {
                KivoTextFit::settle(w);
                report(KivoTextFit::problems(w, QStringLiteral("%1, %2").arg(hoveredName, w->objectName()), language,
                                             kElidedOnPurpose));
            }
        }
        for (const QPointer<QAbstractButton> &button : qAsConst(hovered)) {
            if (!button)
                continue;
            button->setAttribute(Qt::WA_UnderMouse, false);
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(button, &leave);
        }
        if (anyShown())
            (void)QTest::qWaitFor([&anyShown]() { return !anyShown(); }, kLateWidgetWait);
    }

    // The open lists of the window's combo boxes, each at the size and place it opens in.
    void checkPopups(QWidget *window, const QString &name, const QString &language)
    {
        for (QComboBox *combo : window->findChildren<QComboBox *>()) {
            if (!combo->isVisible() || combo->window() != window->window() || combo->count() == 0)
                continue;
            combo->showPopup();
            QWidget *popup = combo->view()->window();
            if (popup && popup != window->window() && popup->isVisible()) {
                KivoTextFit::settle(popup);
                report(KivoTextFit::problems(popup, QStringLiteral("%1, list of %2").arg(name, combo->objectName()),
                                             language, kElidedOnPurpose));
            }
            combo->hidePopup();
        }
    }

    // A mark painted on a tool (found at `mark` in the tool's picture) lies where it should on the
    // tool's icon: its centre within 2.5 px of `centre`, counted from the icon's top-left corner.
    void markOnIcon(KivoToolButton *tool, const QRect &mark, const QPointF &centre, const QString &what,
                    const QString &language)
    {
        const QRect icon = tool->iconRect();
        const QPointF offset = QRectF(mark).center() - QPointF(icon.topLeft());
        if (!mark.isEmpty() && qAbs(offset.x() - centre.x()) <= 2.5 && qAbs(offset.y() - centre.y()) <= 2.5)
            return;
        KivoTextFit::Problem p;
        p.key = QStringLiteral("meeting window, %1 mark|%2|%3|%4").arg(what, language, tool->objectName(), tool->text());
        p.message = QStringLiteral("meeting window %1 [%2]: the %3 lies at %4,%5 %6x%7, off the icon at %8,%9 "
                                   "(\"%10\", %11 wide)")
                        .arg(tool->objectName(), language, what)
                        .arg(mark.x())
                        .arg(mark.y())
                        .arg(mark.width())
                        .arg(mark.height())
                        .arg(icon.x())
                        .arg(icon.y())
                        .arg(tool->text())
                        .arg(tool->width());
        report({p});
    }

    void report(const QVector<KivoTextFit::Problem> &problems)
    {
        for (const KivoTextFit::Problem &p : problems) {
            m_allKeys << p.key;
            if (m_known.contains(p.key))
                m_seenKnown.insert(p.key);
            else
                m_problems << p.message;
        }
    }

    // The captions of one form end alike: all with a colon or none ("Subject:" above "Meeting ID"
    // reads as a slip).
    void captionsAlike(const QList<QLabel *> &captions, const QString &name, const QString &language)
    {
        const auto colon = [](const QLabel *label) {
            const QString text = label->text().trimmed();
            return text.endsWith(QLatin1Char(':')) || text.endsWith(QChar(0xff1a));
        };
        QStringList with;
        QStringList without;
        for (const QLabel *label : captions)
            (colon(label) ? with : without) << QStringLiteral("\"%1\"").arg(label->text());
        if (with.isEmpty() || without.isEmpty())
            return;
        KivoTextFit::Problem p;
        p.key = QStringLiteral("%1, colons|%2|captions|%3").arg(name, language, without.join(QLatin1Char(',')));
        p.message = QStringLiteral("%1 [%2]: captions %3 end in a colon, %4 do not")
                        .arg(name, language, with.join(QStringLiteral(", ")), without.join(QStringLiteral(", ")));
        report({p});
    }

    // The labels of a window's form layouts.
    static QList<QLabel *> formCaptions(QWidget *window)
    {
        QList<QLabel *> captions;
        for (QFormLayout *form : window->findChildren<QFormLayout *>()) {
            for (int row = 0; row < form->rowCount(); ++row) {
                QLayoutItem *item = form->itemAt(row, QFormLayout::LabelRole);
                if (auto *label = item ? qobject_cast<QLabel *>(item->widget()) : nullptr)
                    captions << label;
            }
        }
        return captions;
    }

    // Each window in the states a user sees it in. `check` is called for every state.
    void signIn(const QString &language)
    {
        KivoHomeWindow home;
        KivoHomeEntryController controller;
        auto *window = static_cast<KivoHomeEntryWindow *>(controller.window(home.screenHost()));
        home.attachWindow(window, 0);
        home.showCentered();
        controller.showLoginPage();
        for (int type = 0; type < 12; ++type) {
            if (!window->page(type))
                continue;
            window->switchPage(type);
            check(&home, QStringLiteral("sign-in page %1").arg(type), language);
        }
    }

    void homeViews(const QString &language)
    {
        // The home screen of the home window (820 x 580).
        KivoConferenceHomeWindow window(true);
        window.resize(820, 580);
        QAction join(kText_conference_detail_join);
        window.setAttendAction(&join);
        window.setAccount(sampleAccount());
        for (auto page : {KivoConferenceHomeWindow::HomePage, KivoConferenceHomeWindow::DayPage,
                          KivoConferenceHomeWindow::WeekPage}) {
            window.setCurrentPage(page);
            check(&window, QStringLiteral("home view %1").arg(int(page)), language);
        }
    }

    void schedulingForm(const QString &language)
    {
        KivoConferenceWindow form(0, {}, sampleMeeting());
        check(&form, QStringLiteral("scheduling form"), language);
        QList<QLabel *> rowTitles;
        for (QLabel *label : form.findChildren<QLabel *>())
            if (label->property("row_title").toBool())
                rowTitles << label;
        captionsAlike(rowTitles, QStringLiteral("scheduling form"), language);
        // The attendee count stands on one line beside the chips up to a count of two digits (a
        // longer one may go on to a second line).
        auto *count = form.findChild<QLabel *>(QStringLiteral("conference_label_selectedaddattendeesnum"));
        QVERIFY(count && count->isVisible());
        for (const char *n : {"1", "88"}) {
            const QString text = kText_conference_alreadyselect_p.arg(QLatin1String(n));
            const int need = count->fontMetrics().horizontalAdvance(text);
            const int room = count->contentsRect().width();
            if (need > room)
                m_problems << QStringLiteral("scheduling form %1 [%2]: \"%3\" needs %4 wide on one line, the label is %5")
                                  .arg(count->objectName(), language, text)
                                  .arg(need)
                                  .arg(room);
        }
        // with the advanced options open
        auto *advanced = form.findChild<QAbstractButton *>(QStringLiteral("conference_btn_advanceoption"));
        QVERIFY(advanced);
        if (!advanced->isChecked())
            advanced->click();
        check(&form, QStringLiteral("scheduling form, advanced options"), language);
    }

    void meetingDetail(const QString &language)
    {
        QWidget host;
        host.resize(1000, 640);
        host.show();
        KivoConferenceDetailWindow window(&host, 0x25);
        window.initByInfo(sampleMeeting());
        check(&window, QStringLiteral("meeting detail"), language);
    }

    // The question before a weekly meeting is edited or deleted.
    void meetingScopeQuestion(const QString &language)
    {
        for (bool isDelete : {false, true}) {
            QPointer<KivoConferenceDetailTipWindow> window = new KivoConferenceDetailTipWindow(isDelete, nullptr, 2);
            check(window, QStringLiteral("weekly meeting question %1").arg(isDelete ? "delete" : "edit"), language);
            delete window;
        }
    }

    // The meeting-information pop-up of the meeting window's top tool bar.
    void meetingInformation(const QString &language)
    {
        KivoConferenceInfoView view;
        view.setContent({{QStringLiteral("conference_id"), QStringLiteral("123456789")},
                         {QStringLiteral("conference_subject"), QStringLiteral("Review")},
                         {QStringLiteral("host_name"), QStringLiteral("Host")},
                         {QStringLiteral("invite_url"), QStringLiteral("https://example.com/j/123456789")}});
        check(&view, QStringLiteral("meeting information"), language);
    }

    // The settings window as the program builds it, every page at the window's own size.
    // The settings window as the program builds it in a language (a new interface language
    // takes a restart): a window built earlier, in another language, goes first, and so do the
    // settings model's lists of interface texts that its pages were given, as a restart would
    // make them anew in the language of the moment.
    static QWidget *freshSettingsWindow(KivoSettingsController *controller)
    {
        if (KivoSettingsContainer *built = controller->container())
            delete built->window();
        KivoSettingsModelPrivate *model = controller->model()->privateModel();
        for (QStringListModel **list :
             {&model->languageListModel, &model->recordAreaListModel, &model->qualityLevelListModel}) {
            delete *list;
            *list = nullptr;
        }
        return controller->mainView();
    }

    // A row for each language the client ships, named after it.
    static void languageRows()
    {
        QTest::addColumn<QString>("language");
        for (const QString &language : KivoTextFit::languages())
            QTest::newRow(qPrintable(language)) << language;
    }

    static void useLanguage(const QString &language)
    {
        KivoTextFit::installLanguage(language);
        kivoSettingsModel()->setCurrentLanguage(KivoTextFit::languages().indexOf(language));
    }

    void settingsPages(const QString &language)
    {
        KivoSettingsController *controller = KivoCoreService::instance()->appMiscService()->settingsController();
        QVERIFY(controller);
        const QStringList ids{"camera", "audio", "video_quality", "network", "record", "accessibility",
                              "statistics", "watermark", "feedback", "security", "about"};

        // A window that exists while the language changes shows the statistics table's headers in
        // the new language once its pages are retranslated.
        const QStringList languages = KivoTextFit::languages();
        useLanguage(languages.at((languages.indexOf(language) + 1) % languages.size()));
        QWidget *window = freshSettingsWindow(controller);
        QVERIFY(controller->container());
        useLanguage(language);
        controller->container()->retranslate();
        auto *table = window->findChild<QTableView *>(QStringLiteral("stream_table"));
        QVERIFY(table && table->model() && table->model()->rowCount() > 0);
        const QStringList headers{kText_name,      kText_channel_name,     kText_resolution_sel, kText_frame_rate,
                                  kText_code_rate, kText_packet_loss_rate, kText_col_delay};
        for (int column = 0; column < headers.size(); ++column) {
            const QString shown = table->model()->index(0, column).data().toString();
            if (shown != headers.at(column)) {
                KivoTextFit::Problem p;
                p.key = QStringLiteral("settings page statistics|%1|stream_table|%2").arg(language, shown);
                p.message = QStringLiteral("settings page statistics stream_table [%1]: header %2 shows \"%3\" "
                                           "after the language changed, not \"%4\"")
                                .arg(language)
                                .arg(column)
                                .arg(shown, headers.at(column));
                report({p});
            }
        }

        // A screen named as an X server names a monitor: the general page's screen-mode field
        // shows its name after the mode (the offscreen screen has none).
        KivoFakeScreens screens({KivoFakeScreens::screen(QStringLiteral("HDMI-1"), QRect(0, 0, 1920, 1080))});
        window = freshSettingsWindow(controller);
        KivoSettingsContainer *container = controller->container();
        QVERIFY(window && container);
        // every page listed, also those shown only in a meeting or to a signed-in user
        for (const QString &id : ids)
            container->setPageVisible(id, true);
        for (const QString &id : ids) {
            if (!container->page(id))
                continue;
            container->setCurrentPage(id);
            check(window, QStringLiteral("settings page ") + id, language);
            if (id == QLatin1String("network"))
                captionsAlike(formCaptions(container->page(id)), QStringLiteral("settings page network"), language);
        }
        window->hide();
    }

    void personalCentre(const QString &language)
    {
        QWidget host;
        auto *window = new KivoPersonalCenterWindow(3, &host);
        host.resize(window->sizeHint());
        // a member of a company on the professional edition
        window->updatePersonalPage(sampleAccount());
        // the main page, the binding pages and the three password pages
        for (int page = 0; page < 6; ++page) {
            window->showPage(page);
            check(&host, QStringLiteral("personal centre page %1").arg(page), language);
        }
        // the main page with its name editor open, and its security tab
        window->showPage(0);
        auto *tabs = window->findChild<QAbstractButton *>(QStringLiteral("btn_list_person_info"));
        auto *edit = window->findChild<QAbstractButton *>(QStringLiteral("btn_edit_name"));
        QVERIFY(tabs && edit);
        tabs->click();
        edit->click();
        check(&host, QStringLiteral("personal centre, name editor"), language);
        auto *security = window->findChild<QAbstractButton *>(QStringLiteral("btn_list_account_security"));
        QVERIFY(security);
        security->click();
        check(&host, QStringLiteral("personal centre, security"), language);
    }

    void plans(const QString &language)
    {
        QWidget host;
        auto *window = new KivoPayWindow(&host);
        host.resize(window->size());
        for (int page = 0; page < 3; ++page) {
            window->setCurrentPage(page);
            check(&host, QStringLiteral("plans page %1").arg(page), language);
        }
    }

    void meetingWindow(const QString &language)
    {
        KivoRoomWindowController *controller = KivoTestRoomWindow::enter(1, true);
        QVERIFY(controller);
        QWidget *window = controller->mainView(true);
        QVERIFY(window);
        window->resize(1280, 800);
        check(window, QStringLiteral("meeting window"), language);

        // The menus of its tool bar.
        auto *frame = window->findChild<KivoRoomWindow *>();
        QVERIFY(frame);
        KivoToolBar *bar = frame->centralToolbar();
        for (const char *tool : {"microphone_device", "speaker_device", "camera_device", "room_more", "room_share"}) {
            QMenu *menu = bar->toolMenu(QString::fromLatin1(tool));
            if (!menu)
                continue;
            bar->showMenu(QString::fromLatin1(tool));
            check(menu, QStringLiteral("meeting menu %1").arg(QString::fromLatin1(tool)), language);
            bar->hideMenu(QString());
        }

        // A device error's red mark on the microphone and speaker tools leaves their menu arrows
        // and names free: the arrow and the letters look the same with the mark as without it.
        for (const char *tool : {"microphone_device", "speaker_device"}) {
            KivoToolButton *button = bar->toToolButton(QString::fromLatin1(tool));
            QVERIFY(button);
            if (!button->isVisible() || !button->isMenuArrowEnabled())
                continue;
            const bool speaker = qstrcmp(tool, "speaker_device") == 0;
            const auto setError = [frame, speaker](bool error) {
                if (speaker)
                    frame->setSpeakerDeviceError(error);
                else
                    frame->setMicrophoneDeviceError(error);
            };
            // the mark shows on the tool as it is while the device works (not muted); only the
            // picture is asked for, the device stays as it is (an error's tool tip brings the
            // action's state back to the button)
            const QSignalBlocker quiet(button);
            const bool wasChecked = button->isChecked();
            const QRect arrow = button->menuArrowRect();
            // the band of the name's letters, from the top of its highest to the foot of its lowest
            const QFontMetrics metrics(button->font());
            const QRect line = button->textRect();
            const int baseline = line.top() + (line.height() - metrics.height()) / 2 + metrics.ascent();
            const QRect ink = metrics.tightBoundingRect(button->shownText());
            const QRect letters(line.left(), baseline + ink.top(), line.width(), ink.height());
            const auto picture = [&](bool error, const QRect &part) {
                setError(error);
                button->setChecked(false);
                return button->grab(part).toImage();
            };
            const QImage plainTool = picture(false, QRect(QPoint(), button->size()));
            const QImage plainArrow = picture(false, arrow);
            const QImage markedTool = picture(true, QRect(QPoint(), button->size()));
            const QImage markedArrow = picture(true, arrow);
            const QImage plainLetters = picture(false, letters);
            const QImage markedLetters = picture(true, letters);
            setError(false);
            button->setChecked(wasChecked);
            QVERIFY2(plainTool != markedTool, tool);
            const auto covered = [&](const char *what, const QRect &part) {
                KivoTextFit::Problem p;
                p.key = QStringLiteral("meeting window, device error|%1|%2|%3").arg(language, button->objectName(), button->text());
                p.message = QStringLiteral("meeting window %1 [%2]: the device error mark covers %3 at %4,%5 %6x%7 "
                                           "(the tool is %8 wide, its text \"%9\")")
                                .arg(button->objectName(), language, QString::fromLatin1(what))
                                .arg(part.x())
                                .arg(part.y())
                                .arg(part.width())
                                .arg(part.height())
                                .arg(button->width())
                                .arg(button->text());
                report({p});
            };
            if (plainArrow != markedArrow)
                covered("the menu arrow", arrow);
            if (plainLetters != markedLetters)
                covered("the name", letters);
        }

        // While it records, the record tool reads "stop recording".
        controller->updateToolbarRecordButton(1);
        check(window, QStringLiteral("meeting window, recording"), language);
        controller->updateToolbarRecordButton(0);

        // The record tool's red mark (a dot, while recording a square) sits on the lower right of
        // its icon, where a tool with a two-character Chinese name shows it (its centre 21.5 px
        // right of the icon's left edge and 17 px down), whatever the tool's name widens it to.
        if (KivoToolButton *record = bar->toToolButton(QStringLiteral("record")); record && record->isVisible()) {
            for (const bool recording : {false, true}) {
                frame->setRecording(recording);
                controller->updateToolbarRecordButton(recording ? 1 : 0);
                KivoTextFit::settle(window);
                const QImage tool = record->grab().toImage();
                QRect mark;
                for (int y = 0; y < tool.height(); ++y)
                    for (int x = 0; x < tool.width(); ++x) {
                        const QColor c = tool.pixelColor(x, y);
                        if (c.red() > 200 && c.green() < 80 && c.blue() < 80)
                            mark |= QRect(x, y, 1, 1);
                    }
                markOnIcon(record, logicalRect(mark, tool), QPointF(21.5, 17),
                           QLatin1String(recording ? "square" : "dot"), language);
            }
            frame->setRecording(false);
            controller->updateToolbarRecordButton(0);
        }

        // The member tool's count sits on the lower right of its icon, where a tool with a
        // three-character Chinese name shows it (centred 21 px right of the icon's left edge and
        // 24 px down), whatever the tool's name widens it to. The digits that change between two
        // counts show where it is.
        if (KivoToolButton *member = bar->toToolButton(QStringLiteral("member")); member && member->isVisible()) {
            frame->setMemberCount(1);
            const QImage one = member->grab().toImage();
            frame->setMemberCount(8);
            const QImage eight = member->grab().toImage();
            QRect digits;
            for (int y = 0; y < one.height() && y < eight.height(); ++y)
                for (int x = 0; x < one.width() && x < eight.width(); ++x)
                    if (one.pixel(x, y) != eight.pixel(x, y))
                        digits |= QRect(x, y, 1, 1);
            markOnIcon(member, logicalRect(digits, eight), QPointF(21, 24), QStringLiteral("count"), language);
            // The digits stand out from the disc under them: the disc's colour is the one most
            // often left unchanged around the digits, the digits' the changed one farthest from it.
            QHash<QRgb, int> around;
            for (int y = digits.top(); y <= digits.bottom(); ++y)
                for (int x = digits.left(); x <= digits.right(); ++x)
                    if (one.pixel(x, y) == eight.pixel(x, y))
                        ++around[eight.pixel(x, y)];
            QRgb disc = 0;
            for (auto it = around.cbegin(); it != around.cend(); ++it)
                if (it.value() > around.value(disc))
                    disc = it.key();
            double contrast = 1;
            for (int y = digits.top(); y <= digits.bottom(); ++y)
                for (int x = digits.left(); x <= digits.right(); ++x)
                    if (one.pixel(x, y) != eight.pixel(x, y))
                        contrast = qMax(contrast, KivoColourContrast::ratio(QColor(eight.pixel(x, y)), QColor(disc)));
            if (contrast < 4.5) {
                KivoTextFit::Problem p;
                p.key = QStringLiteral("meeting window, count contrast|%1|member|%2").arg(language, member->text());
                p.message = QStringLiteral("meeting window member [%1]: the count's digits stand %2:1 from the disc "
                                           "%3 under them (4.5:1 wanted)")
                                .arg(language)
                                .arg(contrast, 0, 'f', 1)
                                .arg(QColor(disc).name());
                report({p});
            }
        }

        // Its panels: the participants list and the chat window.
        KivoRoomControllerManager *controllers = KivoCoreService::instance()->roomService()->roomControllerManager();
        auto *members = controllers->controller<KivoMemberListController>(true);
        QWidget *memberList = members->mainView(true);
        QVERIFY(memberList);
        check(memberList, QStringLiteral("participants panel"), language);

        // The strip over a hovered member's row (the host sees its buttons), inside the panel.
        auto *panel = memberList->findChild<KivoMemberListWidget *>();
        QVERIFY(panel);
        KivoMemberListHoverView *strip = panel->hoverView();
        QVERIFY(strip);
        strip->setMemberData({{QStringLiteral("name"), QStringLiteral("Ada Lovelace")},
                              {QStringLiteral("role"), 2},
                              {QStringLiteral("permission"), 0},
                              {QStringLiteral("microphone"), true},
                              {QStringLiteral("isWaiting"), false}},
                             QModelIndex());
        strip->move(panel->mapToGlobal(QPoint(0, 42)));
        strip->show();
        check(strip, QStringLiteral("participants row strip"), language);
        report(KivoTextFit::outsideOwner(strip, memberList, QStringLiteral("participants row strip"), language));
        strip->hide();

        // The pointer over another member's row: the row as it is drawn hovered, the strip the
        // panel lays over it with that member's buttons, and the menu of its more button.
        // (muted: the microphone button offers to unmute; once allowed to share and once not, as
        // either permission text is the longer one in some language)
        KivoRoomEngineTesting::active()->addMember(QStringLiteral("7"), QStringLiteral("Ada Lovelace"),
                                                   KivoUserRoleAttendee, {{"muted", true}, {"permissions", 1u}});
        members->onMemberListUpdated();
        KivoTextFit::settle(memberList);
        KivoHoverTableView *table = panel->tableView();
        QVERIFY(table && table->model());
        auto *roster = qobject_cast<KivoMemberListModel *>(table->model());
        QVERIFY(roster);
        // The pointer moves over the row of member 7 (from below the rows, so that the row counts
        // as newly hovered every time); false when it has no row.
        auto hoverMember = [&] {
            int row = 0;
            while (row < roster->rowCount() && roster->memberAt(roster->index(row, 0))->id() != QLatin1String("7"))
                ++row;
            if (row >= roster->rowCount())
                return false;
            const QPoint over = table->visualRect(table->model()->index(row, 0)).center();
            const QPoint below(over.x(), table->viewport()->height() - 1);
            QMouseEvent away(QEvent::MouseMove, below, table->viewport()->mapToGlobal(below), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(table->viewport(), &away);
            QMouseEvent move(QEvent::MouseMove, over, table->viewport()->mapToGlobal(over), Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            QCoreApplication::sendEvent(table->viewport(), &move);
            return true;
        };
        // The row menu the strip's more button opens, or null.
        auto openRowMenu = [&]() -> KivoMenu * {
            strip->moreButton()->click();
            KivoMenu *shown = nullptr;
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *menu = qobject_cast<KivoMenu *>(top); menu && menu->isVisible())
                    shown = menu;
            return shown;
        };
        table->viewport()->setAttribute(Qt::WA_UnderMouse, true);
        for (const uint permissions : {1u, 0u}) {
            QVERIFY(KivoRoomEngineTesting::active()->setMemberState(QStringLiteral("7"), {{"permissions", permissions}}));
            members->onMemberListUpdated();
            KivoTextFit::settle(memberList);
            QVERIFY(hoverMember());
            QVERIFY(strip->isVisible());
            // The strip's buttons leave its name field room for the beginning of the name.
            QLineEdit *name = strip->nameField();
            const int nameRoom = name->fontMetrics().horizontalAdvance(QStringLiteral("Ada") + QChar(0x2026)) + 6;
            if (name->isHidden() || name->width() < nameRoom) {
                KivoTextFit::Problem p;
                p.key = QStringLiteral("participants row strip, hovered|%1|hover_view_name_eidt|Ada Lovelace|%2")
                            .arg(language, strip->permissionButton()->text());
                p.message = QStringLiteral("participants row strip [%1]: the buttons leave the name %2 px of the %3 it "
                                           "needs (the strip is %4 wide; buttons %5, %6 and %7 wide: \"%8\", \"%9\", "
                                           "\"%10\")")
                                .arg(language)
                                .arg(name->width())
                                .arg(nameRoom)
                                .arg(strip->width())
                                .arg(strip->permissionButton()->width())
                                .arg(strip->microphoneButton()->width())
                                .arg(strip->moreButton()->width())
                                .arg(strip->permissionButton()->text(), strip->microphoneButton()->text(),
                                     strip->moreButton()->text());
                report({p});
            }
            const QString state = permissions ? QString() : QStringLiteral(", not allowed to share");
            check(memberList, QStringLiteral("participants panel, row hovered") + state, language);
            check(strip, QStringLiteral("participants row strip, hovered") + state, language);
            report(KivoTextFit::outsideOwner(strip, memberList, QStringLiteral("participants row strip, hovered") + state,
                                             language));
            KivoMenu *rowMenu = openRowMenu();
            QVERIFY(rowMenu);
            check(rowMenu, QStringLiteral("participants row menu") + state, language);
            rowMenu->close();
        }
        // The same member made an assistant: its menu offers to take the role back.
        QVERIFY(KivoRoomEngineTesting::active()->changeRole(QStringLiteral("7"), KivoUserRoleAssistant));
        members->onMemberListUpdated();
        KivoTextFit::settle(memberList);
        QVERIFY(hoverMember());
        QTRY_VERIFY(strip->isVisible());
        KivoMenu *rowMenu = openRowMenu();
        QVERIFY(rowMenu);
        check(rowMenu, QStringLiteral("participants row menu of an assistant"), language);
        rowMenu->close();
        strip->hide();
        table->viewport()->setAttribute(Qt::WA_UnderMouse, false);

        auto *chat = controllers->controller<KivoChatController>(true);
        QWidget *chatView = chat->mainView(true);
        QVERIFY(chatView);
        KivoTestRoomWindow::load(chat, 1, 0);
        chatView->resize(360, 480);
        check(chatView, QStringLiteral("chat panel"), language);
        KivoTestRoom::leave();
    }

    // The tiles of the floating video strip shown while the user shares the screen: each tile's
    // buttons lie whole inside the tile and apart from each other, and its name plate lies inside
    // the tile with the name clear of the microphone glyph beside it.
    void stripTiles(QWidget *strip, const QString &name, const QString &language)
    {
        const auto fault = [&](const QString &path, const QString &text, const QString &what) {
            KivoTextFit::Problem p;
            p.key = QStringList{name, language, path, text}.join(QLatin1Char('|'));
            p.message = QStringLiteral("%1 %2 [%3]: \"%4\" %5").arg(name, path, language, text, what);
            report({p});
        };
        const auto rectText = [](const QRect &r) {
            return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        };
        int tiles = 0;
        for (KivoVideoSourcePlayer *player : strip->findChildren<KivoVideoSourcePlayer *>()) {
            auto *surface = qobject_cast<KivoVideoSourcePlayerSurface *>(player->scene());
            if (!player->isVisible() || !surface)
                continue;
            ++tiles;
            const QString who = surface->userDisplayText();
            // where a widget embedded in the tile's scene shows, in the tile's coordinates
            const auto shownAt = [&](QWidget *w) {
                QWidget *top = w->window();
                for (QGraphicsItem *item : surface->items()) {
                    auto *proxy = qgraphicsitem_cast<QGraphicsProxyWidget *>(item);
                    if (proxy && proxy->widget() == top && proxy->isVisible()) {
                        const QRectF inScene(proxy->mapToScene(QPointF(w->mapTo(top, QPoint()))), QSizeF(w->size()));
                        return player->mapFromScene(inScene).boundingRect();
                    }
                }
                return QRect();
            };
            QList<QPair<QString, QRect>> buttons;
            for (KivoToolButton *button : {surface->cameraButton(), surface->micButton(), surface->moreButton()}) {
                if (button->isHidden() || button->window()->isHidden())
                    continue;
                const QString path = button == surface->cameraButton() ? QStringLiteral("camera")
                                     : button == surface->micButton() ? QStringLiteral("microphone")
                                                                      : QStringLiteral("more");
                const QRect r = shownAt(button);
                if (!player->rect().contains(r))
                    fault(QStringLiteral("tile/") + path, who,
                          QStringLiteral("the %1 button is cut off by its tile (at %2, the tile is %3x%4)")
                              .arg(path, rectText(r)).arg(player->width()).arg(player->height()));
                for (const auto &other : qAsConst(buttons))
                    if (other.second.intersects(r))
                        fault(QStringLiteral("tile/") + path, who,
                              QStringLiteral("the %1 button lies over the %2 button (%3 and %4)")
                                  .arg(path, other.first, rectText(r), rectText(other.second)));
                buttons << qMakePair(path, r);
            }
            QWidget *container = nullptr;
            for (QGraphicsItem *item : surface->items()) {
                auto *proxy = qgraphicsitem_cast<QGraphicsProxyWidget *>(item);
                if (proxy && proxy->widget() && proxy->widget()->findChild<QWidget *>(QStringLiteral("user_displayer")))
                    container = proxy->widget();
            }
            QWidget *plate = container ? container->findChild<QWidget *>(QStringLiteral("user_displayer")) : nullptr;
            QVERIFY(plate);
            QLabel *label = plate->findChild<QLabel *>();
            auto *glyph = plate->findChild<KivoToolButton *>();
            QVERIFY(label && glyph);
            const QRect plateShown = shownAt(plate);
            if (!player->rect().contains(plateShown))
                fault(QStringLiteral("tile/user_displayer"), who,
                      QStringLiteral("the name plate is cut off by its tile (at %1)").arg(rectText(plateShown)));
            // the name's letters as the label draws them, and the glyph beside them
            const QFontMetrics metrics(label->font());
            const QRect letters = QStyle::alignedRect(label->layoutDirection(), label->alignment(),
                                                      QSize(metrics.horizontalAdvance(label->text()), label->height()),
                                                      label->contentsRect());
            const QRect nameInPlate(label->mapTo(plate, letters.topLeft()), letters.size());
            const QRect glyphInPlate(glyph->mapTo(plate, QPoint()), glyph->size());
            // a plate narrower than its row needs squeezes the gap and pushes the glyph at the name
            if (plate->layout() && plate->width() < plate->layout()->minimumSize().width())
                fault(QStringLiteral("tile/user_displayer"), who,
                      QStringLiteral("the name plate is %1 wide, its name, gap and glyph need %2")
                          .arg(plate->width()).arg(plate->layout()->minimumSize().width()));
            if (!glyph->isHidden() && nameInPlate.right() >= glyphInPlate.left())
                fault(QStringLiteral("tile/user_displayer"), who,
                      QStringLiteral("the name reaches under the microphone glyph (the name ends at %1, the glyph starts at %2)")
                          .arg(nameInPlate.right()).arg(glyphInPlate.left()));
            // the seat's buttons and its name plate each keep their own place: the plate's dark
            // box where it has one (at the bottom right, over a picture), else its name and glyph
            QRect drawn = glyph->isHidden() ? nameInPlate : nameInPlate.united(glyphInPlate);
            if (plate->property("bottom_right").toBool())
                drawn = plate->rect();
            drawn.translate(plateShown.topLeft());
            for (const auto &button : qAsConst(buttons))
                if (button.second.intersects(drawn))
                    fault(QStringLiteral("tile/user_displayer"), who,
                          QStringLiteral("the name plate lies under the %1 button (%2 and %3)")
                              .arg(button.first, rectText(drawn), rectText(button.second)));
            if (!plate->rect().contains(nameInPlate) || !plate->rect().contains(glyphInPlate))
                fault(QStringLiteral("tile/user_displayer"), who,
                      QStringLiteral("the name plate (%1 wide) cuts off its name (%2) or its glyph (%3)")
                          .arg(plate->width()).arg(rectText(nameInPlate), rectText(glyphInPlate)));
        }
        QVERIFY2(tiles > 0, qPrintable(name));
    }

    // The floating video strip while the user shares the screen, with the own video and with
    // every member's, each showing a picture (the name plate then stands at the bottom right) but
    // one member's without a camera (the plate in the middle).
    void shareVideoStrip(const QString &language)
    {
        // out of the room again also when a check fails half-way
        struct Leaving
        {
            ~Leaving() { KivoTestRoom::leave(); }
        } leaving;
        KivoRoomEngineTesting::instance()->setSelfState({{QStringLiteral("video"), true}, {QStringLiteral("muted"), false}});
        QVERIFY(KivoTestRoomWindow::enter(1, true));
        KivoVideoSourceFactory *factory = KivoCoreService::instance()->roomService()->videoSourceFactory();
        QVERIFY(factory);
        if (!factory->sharingModuleWindowFactory()) {
            QSignalSpy done(factory, &KivoVideoSourceFactory::initializeFinished);
            factory->initializePostEnter();
            QVERIFY(!done.isEmpty() || done.wait(5000));
        }
        factory->applySync();
        factory->enable(true);
        const QVariantMap withVideo{{QStringLiteral("video"), true}, {QStringLiteral("muted"), false}};
        KivoRoomEngineTesting::active()->addMember(QStringLiteral("7"), QStringLiteral("Ada Lovelace"),
                                                   KivoUserRoleAttendee, withVideo);
        KivoRoomEngineTesting::active()->addMember(QStringLiteral("9"), QStringLiteral("Bruno"),
                                                   KivoUserRoleAttendee, withVideo);
        // one member without a camera: the plate stands in the middle of the seat
        KivoRoomEngineTesting::active()->addMember(
            QStringLiteral("11"), QStringLiteral("Chen"), KivoUserRoleAttendee,
            QVariantMap{{QStringLiteral("video"), false}, {QStringLiteral("muted"), false}});
        QTRY_VERIFY2(factory->videoSources().size() >= 3, qPrintable(QString::number(factory->videoSources().size())));
        QImage picture(640, 360, QImage::Format_RGB32);
        picture.fill(QColor(0x40, 0x60, 0x80));
        for (const VideoSourceModel &source : factory->videoSources())
            source->setFrame(picture, 1);
        KivoRoomControllerManager *controllers = KivoCoreService::instance()->roomService()->roomControllerManager();
        auto *controller = controllers->controller<KivoDesktopVideoController>(true);
        QVERIFY(controller);
        controller->showDesktopVideoWindow();
        QWidget *view = controller->mainView(false);
        KivoDesktopVideoWindow *strip = controller->desktopVideoWindow();
        QVERIFY(view && strip);
        // the tiles lay their items out from what they painted last
        const auto painted = [view] {
            KivoTextFit::settle(view);
            view->grab();
            view->grab();
        };
        painted();
        check(view, QStringLiteral("share video strip, own video"), language);
        stripTiles(strip, QStringLiteral("share video strip, own video"), language);
        KivoToolButton *mode = nullptr;
        for (KivoToolButton *button : strip->findChildren<KivoToolButton *>())
            if (button->width() == strip->width() && !button->text().isEmpty())
                mode = button;
        QVERIFY(mode);
        mode->click();
        QTRY_VERIFY(strip->visibleSourceIds().size() >= 3);
        for (const VideoSourceModel &source : factory->videoSources())
            source->setFrame(picture, 2);
        painted();
        check(view, QStringLiteral("share video strip"), language);
        stripTiles(strip, QStringLiteral("share video strip"), language);
        controller->hideDesktopVideoWindow();
    }

    // The invitation window of a meeting, at its own size.
    void invitation(const QString &language)
    {
        QWidget owner;
        QPointer<KivoRoomInviteWindow> window = new KivoRoomInviteWindow(&owner, KivoWindow::Flags(0x25));
        window->setContent({{QStringLiteral("self_name"), QStringLiteral("Demo User")},
                            {QStringLiteral("conference_id"), QStringLiteral("455017960")},
                            {QStringLiteral("conference_subject"), QStringLiteral("Review")},
                            {QStringLiteral("host_name"), QStringLiteral("Demo User")},
                            {QStringLiteral("start_time"), QStringLiteral("2026-12-16 11:38 (GMT+08:00)")},
                            {QStringLiteral("invite_url"), QStringLiteral("https://example.com/j/455017960?pwd=gy")}});
        check(window, QStringLiteral("invitation"), language);
        QList<QLabel *> captions = formCaptions(window);
        for (QLabel *label : window->findChildren<QLabel *>())
            if (label->text() == kText_conference_link)
                captions << label;
        captionsAlike(captions, QStringLiteral("invitation"), language);
        // A subject and a host name longer than the values' column: shortened within it.
        QVariantMap content = window->content();
        content.insert(QStringLiteral("conference_subject"),
                       QStringLiteral("Quarterly review of the regional sales figures and the plans for next year"));
        content.insert(QStringLiteral("host_name"), QStringLiteral("Maximiliane Alexandra Featherstonehaugh-Wolfeschlegel"));
        window->setContent(content);
        check(window, QStringLiteral("invitation, long subject"), language);
        delete window;
    }

    // The host's attendee switches, the pop-up of the participants panel's more button.
    void attendeeSwitches(const QString &language)
    {
        QVERIFY(KivoTestRoomWindow::enter(1, true));
        KivoRoomControllerManager *controllers = KivoCoreService::instance()->roomService()->roomControllerManager();
        QWidget *memberList = controllers->controller<KivoMemberListController>(true)->mainView(true);
        QVERIFY(memberList);
        auto *panel = memberList->findChild<KivoMemberListWidget *>();
        QVERIFY(panel);
        KivoTextFit::settle(memberList);
        panel->togglePopup();
        KivoMemberListPopupWidget *popup = panel->popupWidget();
        QVERIFY(popup && popup->isVisible());
        check(popup, QStringLiteral("attendee switches"), language);
        popup->hide();
        KivoTestRoom::leave();
    }

    // The meeting's documents window with the user's own cloud disk page.
    void cloudDisk(const QString &language)
    {
        QVERIFY(KivoTestRoom::enter(QStringLiteral("me"), QStringLiteral("Me"), 1));
        KivoTestRoom::answerDocumentListings();
        QSignalSpy prepared(KivoCoreService::instance()->documentService(), &KivoDocumentService::initializeFinished);
        KivoCoreService::instance()->documentService()->initializePostEnter();
        QVERIFY(prepared.wait(30000));
        KivoRoomControllerManager *controllers = KivoCoreService::instance()->roomService()->roomControllerManager();
        auto *disk = controllers->controller<KivoCoursewareDiskController>(true);
        QWidget *window = disk->mainView(true);
        QVERIFY(window);
        KivoTestRoomWindow::load(disk, 1, 0);
        check(window, QStringLiteral("cloud disk"), language);
        KivoTestRoom::leave();
    }

    // The pop-up of the cloud disk page's "supported formats" button, at its own size: every
    // kind with all its file suffixes.
    void cloudDiskFormats(const QString &language)
    {
        KivoCoursewareListFormatTipper popup;
        check(&popup, QStringLiteral("cloud disk formats"), language);
    }

    void hotKeyWindow(const QString &language)
    {
        QObject owner;
        QPointer<KivoHotKeyWindow> window = new KivoHotKeyWindow(&owner, 2);
        check(window, QStringLiteral("hot-key window"), language);
    }

    // The account menu of the signed-in home window.
    void accountMenu(const QString &language)
    {
        KivoConferenceHomeWindow window(true);
        window.resize(820, 580);
        KivoTextFit::settle(&window);
        QVERIFY(QMetaObject::invokeMethod(&window, "onAccountMiscMenuClicked"));
        auto *menu = window.findChild<QWidget *>(QStringLiteral("menu_account_misc"));
        QVERIFY(menu);
        check(menu, QStringLiteral("account menu"), language);
    }

    // The layout pop-up of the meeting window's top tool bar, without and with sharing, with its
    // switch that synchronises the layout to the attendees.
    void layoutMenu(const QString &language)
    {
        for (bool sharing : {false, true}) {
            KivoRoomLayoutSelectPage page;
            page.setCanSyncLayout(true);
            page.setSharingLayouts(sharing);
            page.setLayoutMode(sharing ? RoomService::LayoutModeSideBySide : RoomService::LayoutModeGallery);
            check(&page, QStringLiteral("layout menu%1").arg(sharing ? ", sharing" : ""), language);
        }
    }

    // The client's new-version window, optional and forced.
    void upgradeInfo(const QString &language)
    {
        for (bool force : {false, true}) {
            KivoUpgradeInfoWindow window(2);
            QAction upgrade;
            window.attachUpgradeAction(&upgrade);
            // a version of five digits in its last part, and notes with a line longer than the
            // notes' box is wide
            window.setVersion(QStringLiteral("11.15.15.10485"));
            window.setReleaseNotes(QStringLiteral("1. Meetings keep their layout when a member shares a document.\n"
                                                  "2. ..."));
            window.setForceUpgrade(force);
            check(&window, QStringLiteral("new version window %1").arg(force ? "forced" : "optional"), language);
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(KivoTestStart::useDeployment(m_dir.path(), "[deployment]\n"));
        QVERIFY(KivoTestStart::startAppMiscService());
        KivoAppDCTesting::setFeatureBits(0xFFFFFFFFu);
        KivoUtilsTesting::setScriptedMessageBoxes(true);
        // As on a desktop whose compositor shows translucent windows: every window keeps the
        // margins its shadow is drawn in, and its contents get only the rest of its size.
        KivoUtilsTesting::forceComposition(1);
        m_known = knownProblems();
        for (const QString &language : KivoTextFit::languages()) {
            KivoTextFit::installLanguage(language);
            QSet<QString> &texts = m_tableTexts[language];
#define RILO_UI_TEXT(key) texts.insert(kText_##key.trimmed());
#include "app/kivouitexts_list.inc"
#undef RILO_UI_TEXT
        }
    }

    void cleanupTestCase()
    {
        // RILO_TEXTFIT_WRITE=<file> writes the keys of the problems found to that file, the form
        // of the known list.
        const QString out = qEnvironmentVariable("RILO_TEXTFIT_WRITE");
        if (!out.isEmpty()) {
            QFile file(out);
            if (file.open(QIODevice::WriteOnly | QIODevice::Text))
                file.write((m_allKeys.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        }
        // Known problems that no longer show are listed, so the list can shrink.
        const QSet<QString> gone = m_known - m_seenKnown;
        for (const QString &key : gone)
            qInfo("fits now, drop it from the known list: %s", qUtf8Printable(key));
    }

    // Every key of the text table has a text of its own in every language (a key shown as its
    // own text is a missing translation), and the translations carry no key names.
    void everyKeyHasItsText_data()
    {
        languageRows();
    }

    void everyKeyHasItsText()
    {
        QFETCH(QString, language);
        KivoTextFit::installLanguage(language);
        QStringList missing;
#define RILO_UI_TEXT(key)                                                                                              \
    if (kText_##key.isEmpty() || (kText_##key == QLatin1String(#key) && !kKeysThatAreWords.contains(QStringLiteral(#key))))            \
        missing << QStringLiteral(#key);
#include "app/kivouitexts_list.inc"
#undef RILO_UI_TEXT
        QVERIFY2(missing.isEmpty(), qPrintable(language + QStringLiteral(": ") + missing.join(QStringLiteral(", "))));
    }

    // Controls cut off by their window, or shortened where their place is wide enough, at the
    // windows' default sizes: the meeting detail panel slid into the home window, the attendee
    // row and the start time of the scheduling form, the floating arrange button of the home
    // window and the month calendar's today button.
    void controlsShownWhole_data()
    {
        languageRows();
    }

    void controlsShownWhole()
    {
        QFETCH(QString, language);
        KivoTextFit::installLanguage(language);
        QVERIFY(kivoSettingsModel());
        kivoSettingsModel()->setCurrentLanguage(KivoTextFit::languages().indexOf(language));
        QStringList cut;
        const auto whole = [&cut](KivoToolButton *button, const QWidget *window) {
            const QRect shown(button->mapTo(window, QPoint()), button->size());
            if (!window->rect().contains(shown))
                cut << QStringLiteral("%1 lies outside its window").arg(button->objectName());
            if (button->shownText() != button->text())
                cut << QStringLiteral("%1 shows \"%2\" of \"%3\"")
                           .arg(button->objectName(), button->shownText(), button->text());
        };

        KivoConferenceHomeWindow home(true);
        home.resize(820, 580);
        KivoTextFit::settle(&home);
        auto *panel = new KivoConferenceDetailWindow(&home, 0x25);
        panel->initByInfo(sampleMeeting());
        panel->switchPageIndex(2);
        panel->animationShow();
        QTRY_COMPARE(panel->pos(), QPoint(home.width() - panel->width(), 52));
        for (const char *name : {"conference_detail_btn_join", "conference_detail_btn_edit_inprogress",
                                 "conference_detail_btn_delete"}) {
            auto *button = panel->findChild<KivoToolButton *>(QLatin1String(name));
            QVERIFY2(button && button->isVisible(), name);
            whole(button, &home);
            // and not pressed against the button's edges
            const int need = button->fontMetrics().horizontalAdvance(button->text()) + 2 * 8;
            if (need > button->width())
                cut << QStringLiteral("%1 needs %2 of %3").arg(button->objectName()).arg(need).arg(button->width());
        }

        // The round arrange button of the day and week pages: its action's text is cut at 40 px.
        QAction arrange(kText_arrange);
        home.setArrangeAction(&arrange);
        home.setCurrentPage(KivoConferenceHomeWindow::DayPage);
        auto *floating = home.findChild<KivoToolButton *>(QStringLiteral("btn_arrange"));
        QVERIFY(floating && floating->isVisible());
        whole(floating, &home);
        if (floating->fontMetrics().horizontalAdvance(kText_arrange) > 40)
            cut << QStringLiteral("btn_arrange \"%1\" is wider than 40 px").arg(kText_arrange);

        // The month calendar's header: its today button beside the longest month name.
        KivoCalendarWindow calendar;
        calendar.setSelectedDate(QDate(2026, 9, 30), true);
        KivoTextFit::settle(&calendar);
        whole(calendar.findChild<KivoToolButton *>(QStringLiteral("btn_to_today")), &calendar);
        auto *month = calendar.findChild<QLabel *>(QStringLiteral("label_title_month"));
        QVERIFY(month);
        if (month->width() < month->sizeHint().width())
            cut << QStringLiteral("month \"%1\" needs %2 of %3")
                       .arg(month->text()).arg(month->sizeHint().width()).arg(month->width());

        KivoConferenceWindow form(0, {}, sampleMeeting());
        KivoTextFit::settle(&form);
        whole(form.findChild<KivoToolButton *>(QStringLiteral("conference_btn_add_attendees")), &form);
        auto *start = form.findChild<KivoTimeSelectEditor *>(QStringLiteral("conference_listedit_begintime"));
        QVERIFY(start);
        QLineEdit *edit = start->lineEdit();
        const QMargins margins = edit->textMargins();
        // the line edit's own 2 pixels on each side of its text
        const int room = edit->contentsRect().width() - margins.left() - margins.right() - 4;
        const int need = edit->fontMetrics().horizontalAdvance(edit->text());
        if (need > room)
            cut << QStringLiteral("start time \"%1\" needs %2 of %3").arg(edit->text()).arg(need).arg(room);
        // The date field shows every weekday's date whole: at its end the cursor stands as far
        // from where the text starts as the text is wide (a text that does not fit scrolls).
        auto *date = form.findChild<QLineEdit *>(QStringLiteral("conference_edit_begintime"));
        QVERIFY(date);
        // (the edit scrolls its text when it paints)
        const auto cursorX = [date] {
            date->grab();
            return date->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        };
        date->setText(QString());
        const int textStart = cursorX();
        for (int day = 0; day < 7; ++day) {
            const QString text = KivoConferenceWindow::dateFieldText(QDate(2026, 12, 14).addDays(day));
            date->setText(text);
            date->end(false);
            const int shown = cursorX() - textStart;
            const int width = date->fontMetrics().horizontalAdvance(text);
            if (shown < width)
                cut << QStringLiteral("date \"%1\" shows %2 of %3").arg(text).arg(shown).arg(width);
        }
        // and keeps a gap after it: the weekday does not run up to the field's edge
        const int dateRoom = date->contentsRect().width() - date->textMargins().left() - date->textMargins().right() - 4;
        for (int day = 0; day < 7; ++day) {
            const QString text = KivoConferenceWindow::dateFieldText(QDate(2026, 12, 14).addDays(day));
            const int free = dateRoom - date->fontMetrics().horizontalAdvance(text);
            if (free < 6)
                cut << QStringLiteral("date \"%1\" leaves %2 px free at the field's end").arg(text).arg(free);
        }
        // The waiting room's info icon stands clear of its title's last letter.
        auto *advanced = form.findChild<QAbstractButton *>(QStringLiteral("conference_btn_advanceoption"));
        QVERIFY(advanced);
        if (!advanced->isChecked())
            advanced->click();
        KivoTextFit::settle(&form);
        QLabel *waiting = nullptr;
        for (QLabel *label : form.findChildren<QLabel *>())
            if (label->text() == kText_conference_enter_waiting && label->isVisible())
                waiting = label;
        QVERIFY(waiting);
        QWidget *icon = nullptr;
        for (QWidget *sibling : waiting->parentWidget()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (sibling->inherits("KivoTipIcon"))
                icon = sibling;
        QVERIFY(icon);
        const int titleEnd = waiting->x() + waiting->contentsRect().left()
                             + waiting->fontMetrics().horizontalAdvance(waiting->text());
        if (icon->x() - titleEnd < 4)
            cut << QStringLiteral("the waiting room's info icon is %1 px from its title \"%2\"")
                       .arg(icon->x() - titleEnd).arg(waiting->text());
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    }

    // The sign-in window's pages show their buttons' icons whole (not cut at a button's edge),
    // and a password of usual length whole in its field (the dots do not scroll).
    void signInShownWhole_data()
    {
        languageRows();
    }

    void signInShownWhole()
    {
        QFETCH(QString, language);
        QVERIFY(kivoSettingsModel());
        useLanguage(language);
        KivoHomeWindow home;
        KivoHomeEntryController controller;
        auto *window = static_cast<KivoHomeEntryWindow *>(controller.window(home.screenHost()));
        home.attachWindow(window, 0);
        home.showCentered();
        controller.showLoginPage();
        QStringList cut;
        int passwords = 0;
        for (int type = 0; type < 12; ++type) {
            QWidget *page = window->page(type);
            if (!page)
                continue;
            window->switchPage(type);
            KivoTextFit::settle(&home);
            for (KivoToolButton *button : page->findChildren<KivoToolButton *>()) {
                if (button->isVisible() && !button->iconName().isEmpty() && !button->rect().contains(button->iconRect()))
                    cut << QStringLiteral("page %1 %2: its icon %3 (%4x%5 at %6,%7) is cut by the %8x%9 button")
                               .arg(type)
                               .arg(button->objectName(), button->iconName())
                               .arg(button->iconRect().width())
                               .arg(button->iconRect().height())
                               .arg(button->iconRect().x())
                               .arg(button->iconRect().y())
                               .arg(button->width())
                               .arg(button->height());
            }
            for (QLineEdit *edit : page->findChildren<QLineEdit *>()) {
                if (!edit->isVisible() || edit->echoMode() != QLineEdit::Password)
                    continue;
                ++passwords;
                // (the edit scrolls its text when it paints)
                const auto cursorX = [edit] {
                    edit->grab();
                    return edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
                };
                edit->clear();
                const int start = cursorX();
                // twelve letters, a usual length (the longest allowed, sixteen, may scroll)
                edit->setText(QString(12, QLatin1Char('a')));
                edit->end(false);
                const int shown = cursorX() - start;
                const int width = edit->fontMetrics().horizontalAdvance(edit->displayText());
                if (shown < width)
                    cut << QStringLiteral("page %1 %2: a password of %3 letters shows %4 px of its %5")
                               .arg(type)
                               .arg(edit->parentWidget()->parentWidget()->objectName())
                               .arg(edit->text().size())
                               .arg(shown)
                               .arg(width);
                edit->clear();
            }
        }
        QVERIFY(passwords > 0);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    }

    // Japanese names that wrap break between words, not inside a run of katakana (a word, or
    // words written as one: "ショートカッ" / "トキー"): the settings pages' wrapped labels.
    void japaneseWordsWhole()
    {
        useLanguage(QStringLiteral("ja"));
        QStringList broken;
        const auto katakana = [](QChar c) { return c.unicode() >= 0x30A1 && c.unicode() <= 0x30FC; };
        const auto checkLabels = [&](QWidget *window, const QString &where) {
            KivoTextFit::settle(window);
            for (QLabel *label : window->findChildren<QLabel *>()) {
                const QString text = label->text();
                if (!label->isVisible() || !label->wordWrap() || text.isEmpty() || Qt::mightBeRichText(text))
                    continue;
                QTextLayout layout(text, label->font());
                QTextOption option(label->alignment());
                option.setWrapMode(QTextOption::WordWrap);
                layout.setTextOption(option);
                layout.beginLayout();
                for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
                    line.setLineWidth(label->contentsRect().width());
                layout.endLayout();
                for (int i = 1; i < layout.lineCount(); ++i) {
                    const int at = layout.lineAt(i).textStart();
                    if (at > 0 && at < text.size() && katakana(text.at(at - 1)) && katakana(text.at(at)))
                        broken << QStringLiteral("%1 %2: \"%3\" / \"%4\" (%5 px wide)")
                                      .arg(where, label->objectName(), text.left(at), text.mid(at))
                                      .arg(label->contentsRect().width());
                }
            }
        };
        KivoSettingsController *controller = KivoCoreService::instance()->appMiscService()->settingsController();
        QVERIFY(controller);
        QWidget *window = freshSettingsWindow(controller);
        KivoSettingsContainer *container = controller->container();
        QVERIFY(window && container);
        for (const char *id : {"camera", "audio", "video_quality", "network", "record", "accessibility", "statistics",
                                  "watermark", "feedback", "security", "about"}) {
            container->setPageVisible(id, true);
            if (!container->page(id))
                continue;
            container->setCurrentPage(id);
            checkLabels(window, QStringLiteral("settings page ") + id);
        }
        window->hide();
        QVERIFY2(broken.isEmpty(), qPrintable(broken.join(QStringLiteral("; "))));
    }

    // The personal centre's values stand in one column on each tab: they start where the others
    // start (the avatar, the name and its editor, the edition, the company, the department), a
    // gap after their titles' last letters, and end well inside the window; the column stays
    // where it is while the name editor is open.
    void personalCentreColumns_data()
    {
        languageRows();
    }

    void personalCentreColumns()
    {
        QFETCH(QString, language);
        KivoTextFit::installLanguage(language);
        QVERIFY(kivoSettingsModel());
        kivoSettingsModel()->setCurrentLanguage(KivoTextFit::languages().indexOf(language));
        QWidget host;
        auto *window = new KivoPersonalCenterWindow(3, &host);
        host.resize(window->sizeHint());
        window->updatePersonalPage(sampleAccount());
        KivoTextFit::settle(&host);
        auto *frame = window->findChild<QWidget *>(QStringLiteral("container"));
        QVERIFY(frame);
        QStringList faults;
        // where a widget's first letter (or, for the avatar, its picture) starts, in the frame
        const auto textStart = [frame](QWidget *w) {
            if (auto *edit = qobject_cast<QLineEdit *>(w)) {
                // the cursor before the first letter (the edit scrolls its text when it paints)
                const int at = edit->cursorPosition();
                edit->setCursorPosition(0);
                edit->grab();
                const QRect cursor = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
                edit->setCursorPosition(at);
                return edit->mapTo(frame, QPoint(cursor.center().x(), 0)).x();
            }
            if (auto *tool = qobject_cast<KivoToolButton *>(w))
                return tool->mapTo(frame, tool->textRect().topLeft()).x();
            if (auto *label = qobject_cast<QLabel *>(w); label && !label->text().isEmpty()
                                                         && !label->objectName().contains(QLatin1String("icon")))
                return label->mapTo(frame, label->contentsRect().topLeft()).x();
            return w->mapTo(frame, QPoint()).x();
        };
        const auto shown = [&host](const char *name) {
            QWidget *found = nullptr;
            for (QWidget *w : host.findChildren<QWidget *>(QLatin1String(name)))
                if (w->isVisible())
                    found = w;
            return found;
        };
        const auto isText = [](QWidget *w) {
            return qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w);
        };
        // Each title ends a gap before its row's value; every value ends inside the window.
        const auto rowsOf = [&](const QString &tab) {
            for (QLabel *title : host.findChildren<QLabel *>(QStringLiteral("label_form_title"))) {
                auto *form = title->parentWidget() ? qobject_cast<QFormLayout *>(title->parentWidget()->layout()) : nullptr;
                if (!title->isVisible() || !form)
                    continue;
                int row = -1;
                QFormLayout::ItemRole role;
                form->getWidgetPosition(title, &row, &role);
                QLayoutItem *item = form->itemAt(row, QFormLayout::FieldRole);
                QWidget *field = item ? item->widget() : nullptr;
                QVERIFY(field);
                QList<QWidget *> parts = field->findChildren<QWidget *>();
                parts.prepend(field);
                const int titleEnd = title->mapTo(frame, QPoint()).x() + title->contentsRect().left()
                                     + title->fontMetrics().horizontalAdvance(title->text());
                for (QWidget *w : qAsConst(parts)) {
                    if (!w->isVisible() || !isText(w))
                        continue;
                    const int start = textStart(w);
                    if (start - titleEnd < 12)
                        faults << QStringLiteral("%1: \"%2\" ends %3 px before its value %4")
                                      .arg(tab, title->text()).arg(start - titleEnd).arg(w->objectName());
                    int right = w->mapTo(frame, QPoint(w->width(), 0)).x();
                    if (auto *label = qobject_cast<QLabel *>(w); label && !label->text().isEmpty())
                        right = start + label->fontMetrics().horizontalAdvance(label->text());
                    if (auto *tool = qobject_cast<KivoToolButton *>(w); tool && !tool->text().isEmpty()) {
                        right = start + tool->fontMetrics().horizontalAdvance(tool->shownText());
                        if (tool->shownText() != tool->text())
                            faults << QStringLiteral("%1: %2 shows \"%3\" of \"%4\"")
                                          .arg(tab, w->objectName(), tool->shownText(), tool->text());
                    }
                    if (frame->width() - right < 12)
                        faults << QStringLiteral("%1: %2 ends %3 px from the window's edge")
                                      .arg(tab, w->objectName()).arg(frame->width() - right);
                }
            }
        };

        QList<int> starts;
        QStringList names;
        for (const char *name : {"label_account_icon", "label_account_name", "label_app_version",
                                 "label_joined_department", "label_department"}) {
            QWidget *w = shown(name);
            QVERIFY2(w, name);
            starts << textStart(w);
            names << QStringLiteral("%1 at %2").arg(QLatin1String(name)).arg(starts.last());
        }
        if (std::any_of(starts.cbegin(), starts.cend(), [&starts](int x) { return x != starts.first(); }))
            faults << QStringLiteral("the values start apart: ") + names.join(QStringLiteral(", "));
        rowsOf(QStringLiteral("personal"));
        QList<int> titleLefts;
        for (QLabel *title : host.findChildren<QLabel *>(QStringLiteral("label_form_title")))
            if (title->isVisible())
                titleLefts << title->mapTo(frame, QPoint()).x();

        // the name editor open: the field's text starts where the name did, the titles stay
        qobject_cast<QAbstractButton *>(shown("btn_edit_name"))->click();
        KivoTextFit::settle(&host);
        QWidget *edit = shown("lineedit_account_name");
        QVERIFY(edit);
        if (qAbs(textStart(edit) - starts.first()) > 4)
            faults << QStringLiteral("the name editor's text starts at %1, the name at %2")
                          .arg(textStart(edit)).arg(starts.first());
        QList<int> editingLefts;
        for (QLabel *title : host.findChildren<QLabel *>(QStringLiteral("label_form_title")))
            if (title->isVisible())
                editingLefts << title->mapTo(frame, QPoint()).x();
        if (editingLefts != titleLefts)
            faults << QStringLiteral("the titles move while the name is edited");
        rowsOf(QStringLiteral("personal, name editor"));
        qobject_cast<QAbstractButton *>(shown("btn_cancel"))->click();

        qobject_cast<QAbstractButton *>(shown("btn_list_account_security"))->click();
        KivoTextFit::settle(&host);
        rowsOf(QStringLiteral("security"));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

    // The recording page's folder field shows where recordings go: a path wider than the field
    // shows its last folders after an ellipsis, the whole path in its tool tip; the field's text
    // and cursor stay the whole path's, and a short path shows whole.
    void recordFolderShowsItsEnd_data()
    {
        QTest::addColumn<QString>("language");
        for (const QString &language : {QStringLiteral("en"), QStringLiteral("ja")})
            QTest::addRow("%s", qPrintable(language)) << language;
    }

    void recordFolderShowsItsEnd()
    {
        QFETCH(QString, language);
        useLanguage(language);
        KivoSettingsController *controller = KivoCoreService::instance()->appMiscService()->settingsController();
        QVERIFY(controller);
        QWidget *window = freshSettingsWindow(controller);
        KivoSettingsContainer *container = controller->container();
        QVERIFY(window && container);
        container->setCurrentPage(QStringLiteral("record"));
        auto *page = qobject_cast<KivoSettingsRecordPage *>(container->page(QStringLiteral("record")));
        QVERIFY(page);
        auto *field = page->findChild<KivoPathField *>(QStringLiteral("record_save_path"));
        QVERIFY(field);
        KivoTextFit::settle(window);
        QVERIFY(field->isVisible());
        const QString deep = QStringLiteral("/home/someone/Documents/Work/Projects/2026/Meetings/Rilo recordings");
        const QString shallow = QStringLiteral("/tmp/rec");
        for (const QString &path : {deep, shallow}) {
            page->setSavedPath(path);
            QCOMPARE(field->text(), path);
            QCOMPARE(field->toolTip(), path);
            QCOMPARE(field->cursorPosition(), 0);
            const QString shown = field->shownText();
            QVERIFY2(field->fontMetrics().horizontalAdvance(shown) < field->width(), qPrintable(shown));
            if (path == shallow) {
                QCOMPARE(shown, path);
                continue;
            }
            QVERIFY2(shown.startsWith(QChar(0x2026)) && shown.endsWith(QStringLiteral("/Meetings/Rilo recordings")),
                     qPrintable(shown));
            QVERIFY(path.endsWith(shown.mid(1)));
        }
        window->hide();
    }

    void textsFit_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("language");
        for (const char *window : {"sign-in", "home", "account menu", "scheduling form", "meeting detail",
                                   "weekly meeting question", "settings", "hot-key window", "personal centre", "plans",
                                   "new version", "meeting window", "meeting information", "attendee switches",
                                   "cloud disk", "invitation", "share video strip",
                                   "layout menu", "cloud disk formats"})
            for (const QString &language : KivoTextFit::languages())
                QTest::addRow("%s %s", window, qPrintable(language)) << QString::fromLatin1(window) << language;
    }

    void textsFit()
    {
        QFETCH(QString, window);
        QFETCH(QString, language);
        KivoTextFit::installLanguage(language);
        // The interface language of the settings, which some windows ask for their widths.
        QVERIFY(kivoSettingsModel());
        kivoSettingsModel()->setCurrentLanguage(KivoTextFit::languages().indexOf(language));
        m_problems.clear();
        const QHash<QString, std::function<void(const QString &)>> windows{
            {"sign-in", [this](const QString &l) { signIn(l); }},
            {"home", [this](const QString &l) { homeViews(l); }},
            {"scheduling form", [this](const QString &l) { schedulingForm(l); }},
            {"meeting detail", [this](const QString &l) { meetingDetail(l); }},
            {"settings", [this](const QString &l) { settingsPages(l); }},
            {"personal centre", [this](const QString &l) { personalCentre(l); }},
            {"plans", [this](const QString &l) { plans(l); }},
            {"meeting window", [this](const QString &l) { meetingWindow(l); }},
            {"account menu", [this](const QString &l) { accountMenu(l); }},
            {"hot-key window", [this](const QString &l) { hotKeyWindow(l); }},
            {"new version", [this](const QString &l) { upgradeInfo(l); }},
            {"cloud disk", [this](const QString &l) { cloudDisk(l); }},
            {"weekly meeting question", [this](const QString &l) { meetingScopeQuestion(l); }},
            {"meeting information", [this](const QString &l) { meetingInformation(l); }},
            {"attendee switches", [this](const QString &l) { attendeeSwitches(l); }},
            {"invitation", [this](const QString &l) { invitation(l); }},
            {"share video strip", [this](const QString &l) { shareVideoStrip(l); }},
            {"layout menu", [this](const QString &l) { layoutMenu(l); }},
            {"cloud disk formats", [this](const QString &l) { cloudDiskFormats(l); }},
        };
        windows.value(window)(language);
        // Every problem on a line of its own (a failure message is cut after 1000 characters).
        for (const QString &problem : qAsConst(m_problems))
            qWarning("%s", qUtf8Printable(problem));
        QVERIFY2(m_problems.isEmpty(), qPrintable(QStringLiteral("%1 text(s) do not fit, the first: %2")
                                                      .arg(m_problems.size())
                                                      .arg(m_problems.value(0))));
    }
};

QTEST_MAIN(TestKivoTextFit)
#include "tst_kivotextfit.moc"
