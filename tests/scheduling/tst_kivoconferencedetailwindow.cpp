// The meeting detail panel: number grouping and copying, the buttons by status and rights, the
// time line, the time-zone suffix of the invitation, copying the invitation (and refusing to
// when the password cannot be read), the password button, pages, chips in batches, and the
// recurring-meeting scope dialog.

#include "app/kivotimezonesuffix.h"
#include "app/kivouitexts.h"
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "platform/kivoutils/kivoflowlayout.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "platform/oscompat/kivotimescale.h"
#include "scheduling/kivoattendeeslabel.h"
#include "scheduling/kivoconferencedetailtipwindow.h"
#include "scheduling/kivoconferencedetailwindow.h"
#include "services/kivocoreservice.h"
#include "tests/services/kivoservicetestsupport.h"
#include "tests/support/kivoscopedtimescale.h"
#include "tests/support/kivoteststart.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTranslator>
#include <QtTest>

using ConferenceService::KivoConferenceAttendee;
using ConferenceService::KivoConferenceModel;

namespace {
// The fixed offset of eight hours keeps the texts the same in whatever time zone the tests run.
// Starting at 23:30 and lasting 60 minutes, the meeting ends on the following day.
KivoConferenceModel meeting(int status, bool canModify)
{
    KivoConferenceModel m;
    m.id = QStringLiteral("c1");
    m.instanceId = QStringLiteral("i1");
    m.tokenId = QStringLiteral("123456789");
    m.status = status;
    m.canModify = canModify;
    m.subject = QStringLiteral("Review");
    m.beginTime = QDateTime(QDate(2026, 12, 15), QTime(23, 30), Qt::OffsetFromUTC, 8 * 3600);
    m.setDurationMinutes(60);
    m.host.id = 7;
    m.host.name = QStringLiteral("Host");
    m.attendeeCount = 1;
    return m;
}

// Finds a widget by object name at any depth. The result is null if the name is not there or
// belongs to another type, so callers that use it directly rely on the name being right.
template <typename T>
T *child(const QWidget &window, const char *name)
{
    return window.findChild<T *>(QString::fromLatin1(name));
}

// Only the direct children of the container count. The host's own chip is among them, which is why
// the batch test expects 1 more than the attendees shown.
int chipCount(const KivoConferenceDetailWindow &window)
{
    return child<QWidget>(window, "conference_container_attendees")
        ->findChildren<KivoAttendeesLabel *>(QString(), Qt::FindDirectChildrenOnly).size();
}
} // namespace

// The panels are built straight onto a shared home window, without the controller. A test fills
// one through initByInfo(), turns it to page 2 where visibility matters, and then compares widgets
// found by their object names. Panels on the stack are destroyed before the home window; those
// made with new delete themselves on closing and are watched through a QPointer.
class TestConferenceDetailWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        initUiTexts();
        QVERIFY(KivoTestStart::startAppMiscService());
        KivoCoreService::instance()->initConferenceService();
        // The width of 1000 is used again in the sliding test, which expects the panel at the
        // right edge of it.
        m_home.resize(1000, 640);
        m_home.show();
    }

    void cleanupTestCase()
    {
        KivoCoreService::instance()->uninitConferenceService();
        // The time scale applies to the whole process, so it is put back to normal speed at the
        // end.
        kivoSetTimeScale(1.0);
    }

    void init()
    {
        KivoUtilsTesting::clearNotices();
        // With a known text in the clipboard, a test can tell that nothing was copied as well as
        // what was.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    }

    void numberGrouping_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("shown");
        // Nine digits become three groups of three. Eight stay as they are, and with twelve only
        // the first six are split off: 123, 456 and the remaining 789012.
        QTest::newRow("9") << "123456789" << "123-456-789";
        QTest::newRow("8") << "12345678" << "12345678";
        QTest::newRow("12") << "123456789012" << "123-456-789012";
    }

    void numberGrouping()
    {
        QFETCH(QString, number);
        QFETCH(QString, shown);
        KivoConferenceModel info = meeting(1, true);
        info.tokenId = number;
        KivoConferenceDetailWindow window(&m_home, 0x25);
        window.initByInfo(info);
        KivoToolButton *button = child<KivoToolButton>(window, "conference_label_conferenceid_content");
        QCOMPARE(button->text(), shown);
        button->click();
        // The clipboard gets the plain digits, not the dashes that are only there for reading.
        QCOMPARE(QGuiApplication::clipboard()->text(), number);
        QCOMPARE(KivoUtilsTesting::noticeTexts(QStringLiteral("top_tip")), QStringList{kText_copy_succeeded});
    }

    // On a compositing desktop the panel's shadow lies in its margins: the "copied" notice after
    // a click on the meeting number hangs from the panel's top edge inside the panel, not over the
    // edge in the shadow above it.
    void copiedNoticeLiesOnThePanel()
    {
        // Compositing is forced only while the panel is built, since that is when it takes its
        // shadow margin. The value -1 hands the decision back to the real desktop, so that other
        // tests are not affected.
        KivoUtilsTesting::forceComposition(1);
        KivoConferenceDetailWindow window(&m_home, 0x25);
        KivoUtilsTesting::forceComposition(-1);
        const int margin = window.shadowMargin();
        // Without a margin the panel and the widget would have the same edges, and the checks
        // below could not tell a notice in the shadow from one on the panel.
        QVERIFY(margin > 0);
        window.initByInfo(meeting(1, true));
        // Page 2 holds the meeting's details. On another page the number would be hidden and could
        // not be clicked.
        window.switchPageIndex(2);
        window.show();
        KivoToolButton *number = child<KivoToolButton>(window, "conference_label_conferenceid_content");
        QTest::mouseClick(number, Qt::LeftButton, Qt::NoModifier, number->rect().center());
        QCOMPARE(QGuiApplication::clipboard()->text().isEmpty(), false);
        const QList<QFrame *> tips = window.findChildren<QFrame *>(QStringLiteral("top_tip"));
        QCOMPARE(tips.size(), 1);
        QVERIFY(tips.first()->isVisible());
        // The widget's rectangle includes the shadow, so the margin is taken off on all four sides
        // to get the visible panel.
        const QRect panel = window.rect().adjusted(margin, margin, -margin, -margin);
        const QRect tip = tips.first()->geometry();
        QVERIFY2(panel.contains(tip), qPrintable(QStringLiteral("%1,%2 %3x%4 in the panel %5,%6 %7x%8")
                                                     .arg(tip.x()).arg(tip.y()).arg(tip.width()).arg(tip.height())
                                                     .arg(panel.x()).arg(panel.y()).arg(panel.width()).arg(panel.height())));
        // Lying inside is not enough: the notice has to touch the panel's top edge.
        QCOMPARE(tip.top(), panel.top());
        window.hide();
    }

    void buttonsByStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("canModify");
        // Editing and deleting need the right to modify, and joining needs status 2. With status 4
        // or 8 even that right shows no button at all, and the copy button is gone as well.
        QTest::addColumn<QString>("shown"); // j join, e edit, d delete, b bottom bar, c copy button
        QTest::newRow("1, can modify") << 1 << true << "edbc";
        QTest::newRow("1") << 1 << false << "c";
        QTest::newRow("2") << 2 << false << "jbc";
        QTest::newRow("2, can modify") << 2 << true << "jedbc";
        QTest::newRow("4") << 4 << true << "";
        QTest::newRow("8") << 8 << true << "";
    }

    void buttonsByStatus()
    {
        QFETCH(int, status);
        QFETCH(bool, canModify);
        QFETCH(QString, shown);
        KivoConferenceDetailWindow window(&m_home, 0x25);
        window.initByInfo(meeting(status, canModify));
        window.switchPageIndex(2);
        window.show();
        // A meeting in progress that may be changed has an edit button of its own, under another
        // name. In all other cases the ordinary one is looked at.
        const bool inProgress = status == 2 && canModify;
        QWidget *edit = window.findChild<QWidget *>(inProgress ? QStringLiteral("conference_detail_btn_edit_inprogress")
                                                               : QStringLiteral("conference_detail_btn_edit"));
        QVERIFY(edit);
        // The letters are added in the fixed order j, e, d, b, c, so the expected strings in the
        // table have to keep that order.
        QString seen;
        if (child<QWidget>(window, "conference_detail_btn_join")->isVisible())
            seen += 'j';
        if (edit->isVisible())
            seen += 'e';
        if (child<QWidget>(window, "conference_detail_btn_delete")->isVisible())
            seen += 'd';
        if (child<QWidget>(window, "container_bottom")->isVisible())
            seen += 'b';
        if (child<QWidget>(window, "btn_copy_conference_info")->isVisible())
            seen += 'c';
        QCOMPARE(seen, shown);
    }

    void timeLine()
    {
        const QDateTime late(QDate(2026, 12, 15), QTime(23, 30));
        // The second argument is a length, not an end time: 23:30 plus 1:00 gives 00:30, marked as
        // the next day. A length of zero ends where it starts and gets no mark.
        QCOMPARE(KivoConferenceDetailWindow::hourText(late, QTime(1, 0)),
                 QStringLiteral("23:30 - 00:30 ") + kText_conference_date_next_day);
        QCOMPARE(KivoConferenceDetailWindow::hourText(late, QTime(0, 0)), QStringLiteral("23:30 - 23:30"));
        QCOMPARE(KivoConferenceDetailWindow::hourText(QDateTime(QDate(2026, 12, 15), QTime(9, 0)), QTime(1, 30)),
                 QStringLiteral("09:00 - 10:30"));
    }

    // The offsets are in seconds. For UTC-3:30 that is -12600, which must give the sign and then
    // 03 and 30 from the amount. Rounding the hours down instead would lead to -04.
    void timeZoneSuffix_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("UTC+8") << 8 * 3600 << " (GMT+08:00)";
        QTest::newRow("UTC-5") << -5 * 3600 << " (GMT-05:00)";
        QTest::newRow("UTC") << 0 << " (GMT+00:00)";
        // Half-hour zones keep their minutes.
        QTest::newRow("UTC+5:30") << 5 * 3600 + 1800 << " (GMT+05:30)";
        QTest::newRow("UTC-3:30") << -(3 * 3600 + 1800) << " (GMT-03:30)";
    }

    void timeZoneSuffix()
    {
        QFETCH(int, offset);
        QFETCH(QString, suffix);
        QCOMPARE(kivoTimeZoneSuffix(QDateTime(QDate(2026, 12, 15), QTime(9, 0), Qt::OffsetFromUTC, offset)), suffix);
    }

    // An empty password can mean two things. With error 0 the meeting has none and the invitation
    // goes without that line; with an error it is simply not known.
    void copyInvitation_data()
    {
        QTest::addColumn<int>("passwordError");
        QTest::addColumn<QString>("password");
        QTest::newRow("with password") << 0 << "654321";
        QTest::newRow("no password") << 0 << "";
        QTest::newRow("password unreadable") << 10001 << "";
    }

    void copyInvitation()
    {
        QFETCH(int, passwordError);
        QFETCH(QString, password);
        KivoConferenceDetailWindow window(&m_home, 0x25);
        KivoConferenceModel info = meeting(1, true);
        window.initByInfo(info);
        // Both replies are scripted before the click, because the click sets off the requests for
        // the password and the link.
        KivoAppDCTesting::scriptNext(KivoAppDCReply::ConferencePassword,
                                     KivoAppDCScript::payload(password.toUtf8(), passwordError));
        KivoAppDCTesting::scriptNext(KivoAppDCReply::ShareLink, KivoAppDCScript::payload("https://rilo.invalid/j/1"));
        child<KivoToolButton>(window, "btn_copy_conference_info")->click();
        deliver();
        if (passwordError != 0) {
            // If the password can't be read, nothing is copied and the old text stays. An
            // invitation without the line would look as if no password were needed.
            QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
            QCOMPARE(KivoUtilsTesting::noticeTexts(QStringLiteral("top_tip")),
                     QStringList{kText_conference_detail_get_failed});
            return;
        }
        const QString text = QGuiApplication::clipboard()->text();
        // The text is compared with the function that builds it, and then the parts are checked
        // one by one, so that an error in that function can't pass unnoticed.
        QCOMPARE(text, KivoConferenceDetailWindow::invitationText(info, password, "https://rilo.invalid/j/1"));
        QVERIFY(text.contains(QStringLiteral("2026-12-15 23:30 (GMT+08:00)\n")));
        // The caption is looked for together with the tab that follows it, and it must be there
        // exactly when there is a password.
        QCOMPARE(text.contains(kText_conference_pwd + QLatin1Char('\t')), !password.isEmpty());
        QVERIFY(text.endsWith(QStringLiteral("\thttps://rilo.invalid/j/1\n")));
        QCOMPARE(KivoUtilsTesting::noticeTexts(QStringLiteral("top_tip")), QStringList{kText_copy_succeeded});
    }

    // Follows the button through its states: nothing known, asked, answer empty, answer received.
    // A second panel then starts with the password already known.
    void passwordButton()
    {
        KivoConferenceDetailWindow window(&m_home, 0x25);
        KivoConferenceModel info = meeting(1, true);
        info.encrypted = true;
        window.initByInfo(info);
        QSignalSpy asked(&window, &KivoConferenceDetailWindow::queryPassword);
        auto *button = child<QPushButton>(window, "conference_btn_passwordcontent");
        // False means that the value is only stored and not shown. As it is empty, the click below
        // has to ask for the password.
        window.setPassword(QString(), false);
        button->click();
        QCOMPARE(asked.count(), 1);
        QCOMPARE(asked.first(), (QVariantList{QStringLiteral("c1"), QStringLiteral("i1")}));
        // The button is off until an answer comes, so a second click can't send another request.
        QVERIFY(!button->isEnabled());
        // An empty answer must not leave the button disabled: it can be clicked again, has its
        // first caption back, and a notice tells that the query failed.
        window.setPassword(QString(), true); // nothing came back
        QVERIFY(button->isEnabled());
        QCOMPARE(button->text(), kText_conference_detail_show_pwd);
        QCOMPARE(KivoUtilsTesting::noticeTexts(QStringLiteral("top_tip")), QStringList{kText_conference_detail_get_failed});
        window.setPassword(QStringLiteral("111222"), true);
        QCOMPARE(button->text(), QStringLiteral("111222"));

        KivoConferenceDetailWindow kept(&m_home, 0x25);
        kept.initByInfo(info);
        // Here the stored password is not empty, so the click shows it at once and no request goes
        // out.
        kept.setPassword(QStringLiteral("333444"), false);
        QSignalSpy keptAsked(&kept, &KivoConferenceDetailWindow::queryPassword);
        child<QPushButton>(kept, "conference_btn_passwordcontent")->click();
        QCOMPARE(keptAsked.count(), 0);
        QCOMPARE(child<QPushButton>(kept, "conference_btn_passwordcontent")->text(), QStringLiteral("333444"));
    }

    void pagesAndSliding_data()
    {
        QTest::addColumn<QPoint>("home");
        QTest::newRow("home window in the corner") << QPoint(0, 0);
        // The second position shows whether the panel is placed within the home window. With
        // desktop coordinates it would end up 130 and 70 pixels off.
        QTest::newRow("home window moved") << QPoint(130, 70);
    }

    void pagesAndSliding()
    {
        QFETCH(QPoint, home);
        const QPoint before = m_home.pos();
        m_home.move(home);
        // Puts the shared window back even if a check below fails and leaves the function early.
        auto restore = qScopeGuard([&] { m_home.move(before); });
        QTRY_VERIFY(m_home.pos() == home);
        // A panel inside the home window: slides in along its right edge, below its title bar,
        // wherever that window is on the desktop.
        QPointer<KivoConferenceDetailWindow> window = new KivoConferenceDetailWindow(&m_home, 0x25);
        // The panel is a child widget rather than a window of its own, so its position counts from
        // the home window's corner.
        QVERIFY(!window->isWindow());
        window->setDeleteOnClose(true);
        QCOMPARE(window->currentPageIndex(), 0);
        // These ids come back in the refresh signal when the error page is clicked, so they are
        // set before any meeting has been loaded.
        window->setConferenceId(QStringLiteral("c9"), QStringLiteral("i9"));
        window->switchPageIndex(1);
        QSignalSpy refresh(window.data(), &KivoConferenceDetailWindow::refreshRequest);
        // Hiding a panel that isn't shown must do nothing. If it set the hiding state here, the
        // checks after the real slide could not be trusted.
        window->animationHide(); // hidden: nothing
        QVERIFY(!window->isHiding());
        window->animationShow();
        QVERIFY(window->isVisible());
        // The click goes to the area around the error text, not to the label itself.
        QTest::mouseClick(window->findChild<QLabel *>(QStringLiteral("label_error_tip"))->parentWidget(),
                          Qt::LeftButton);
        QCOMPARE(refresh.count(), 1);
        QCOMPARE(refresh.first(), (QVariantList{QStringLiteral("c9"), QStringLiteral("i9")}));
        // The panel is 390 wide, so in a window of 1000 it comes to rest at x = 610, and 52 down,
        // below the title bar. The wait covers the slide.
        QTRY_COMPARE_WITH_TIMEOUT(window->pos(), QPoint(1000 - 390, 52), 5000);
        QCOMPARE(window->mapTo(&m_home, QPoint(0, 0)), QPoint(1000 - 390, 52));
        window->animationHide();
        QVERIFY(window->isHiding());
        // Because of setDeleteOnClose() the panel is deleted when the slide out has ended, not
        // when it starts.
        QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 5000);
    }

    void homeWindowStaysUsableBesideThePanel()
    {
        // The home page's mask beside the open panel takes clicks as they come from the window
        // system (the home screen closes the panel on them).
        QPushButton mask(&m_home);
        // The mask covers x from 0 to 599, to the left of the panel's resting place at 610, and
        // starts below the title bar.
        mask.setGeometry(0, 52, 600, 500);
        mask.show();
        QPointer<KivoConferenceDetailWindow> window = new KivoConferenceDetailWindow(&m_home, 0x25);
        window->setDeleteOnClose(true);
        // Deletes the panel on every way out of the function, since nothing in this test closes
        // it.
        auto closeWindow = qScopeGuard([&] { delete window.data(); });
        window->animationShow();
        QVERIFY(QTest::qWaitForWindowExposed(&m_home));
        QSignalSpy pressed(&mask, &QPushButton::pressed);
        // The click is given to the window, and Qt finds the widget at that point by itself. Sent
        // straight to the mask, it would arrive even if something invisible lay on top.
        QTest::mouseClick(m_home.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 200));
        QTRY_COMPARE(pressed.count(), 1);
    }

    // The rows vary what makes texts longer or the room smaller: the language, a twelve-digit
    // number, a count of up to four digits, the weekly line and a shadow of 16 pixels on each
    // side.
    void detailTextsFit_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("attendees");
        QTest::addColumn<bool>("weekly");
        QTest::addColumn<int>("shadow");
        QTest::newRow("zh_CN, 1") << "zh_CN" << "893838796" << 1 << false << 0;
        QTest::newRow("zh_CN, 1234, long number") << "zh_CN" << "893838796012" << 1234 << true << 0;
        QTest::newRow("zh_CN, weekly, shadow") << "zh_CN" << "893838796" << 3 << true << 16;
        QTest::newRow("en, 1") << "en" << "893838796" << 1 << false << 0;
        QTest::newRow("en, 12") << "en" << "893838796" << 12 << false << 0;
        QTest::newRow("en, 1234") << "en" << "893838796" << 1234 << false << 0;
        QTest::newRow("en, weekly, shadow") << "en" << "893838796" << 1 << true << 16;
        QTest::newRow("ja, 12") << "ja" << "893838796" << 12 << false << 0;
        QTest::newRow("ja, 1234, weekly") << "ja" << "893838796012" << 1234 << true << 0;
    }

    void detailTextsFit()
    {
        QFETCH(QString, language);
        QFETCH(QString, number);
        QFETCH(int, attendees);
        QFETCH(bool, weekly);
        QFETCH(int, shadow);
        // On a compositing desktop the panel's shadow takes its edges.
        KivoUtilsTesting::forceBlurRadius(shadow);
        auto unshadow = qScopeGuard([] { KivoUtilsTesting::forceBlurRadius(-1); });
        QTranslator translator;
        QVERIFY(translator.load(QStringLiteral(":locale/dovan_") + language));
        QCoreApplication::installTranslator(&translator);
        // The texts have to be read again after the translator is installed, because they would
        // otherwise stay in the language loaded before.
        initUiTexts();
        // Guards run in reverse order of creation, so this one takes the translator out while it
        // still exists and loads the former texts again. The panel is declared later and is
        // already gone by then.
        auto untranslate = qScopeGuard([&] {
            QCoreApplication::removeTranslator(&translator);
            initUiTexts();
        });
        KivoConferenceModel info = meeting(1, true);
        info.tokenId = number;
        info.attendeeCount = attendees;
        info.recurrence.enabled = weekly;
        if (weekly) // the longest weekday in English
            info.beginTime = QDateTime(QDate(2026, 12, 16), QTime(23, 30), Qt::OffsetFromUTC, 8 * 3600);
        info.room.name = QStringLiteral("Room Borealis");
        info.room.capacity = 12;
        KivoConferenceDetailWindow window(&m_home, 0x25);
        window.initByInfo(info);
        window.switchPageIndex(2);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_home));
        // Nothing reaches past the panel's inside: the list's rows are as wide as the list, the
        // buttons stay above the bottom edge.
        QWidget *inside = window.centralWidget();
        // With a shadow of 16 on both sides, 390 - 32 leaves 358 for the contents.
        QVERIFY(inside->width() <= 390 - 2 * shadow);
        const QWidget *list = child<QWidget>(window, "qt_scrollarea_viewport");
        const QWidget *content = child<QWidget>(window, "container_content");
        // The layout may settle a little later, so this is waited for before single widgets are
        // measured.
        QTRY_COMPARE(content->width(), list->width());
        for (const QWidget *shown : inside->findChildren<QWidget *>()) {
            // Hidden widgets take no part in the layout and may have any position.
            if (!shown->isVisibleTo(&window))
                continue;
            const QRect place(shown->mapTo(inside, QPoint(0, 0)), shown->size());
            const bool listed = content->isAncestorOf(shown);
            // What is inside the scrolled list is measured against the visible part of the list,
            // and only from left to right, as it may be scrolled up and down. Everything else must
            // fit on all four sides.
            const QRect room = listed ? QRect(list->mapTo(inside, QPoint(0, 0)), list->size()) : inside->rect();
            QVERIFY2(place.left() >= room.left() && place.right() <= room.right()
                         && (listed || (place.top() >= room.top() && place.bottom() <= room.bottom())),
                     qPrintable(shown->objectName()));
        }
        // The date and the time, on one line or two.
        for (const char *name : {"conference_label_daytime", "conference_label_hourTime"}) {
            QLabel *line = child<QLabel>(window, name);
            // The text is measured with word wrap at the label's real width, in a box of 1000 that
            // is high enough for any number of lines. A label lower than the result would cut off
            // its last line.
            QVERIFY2(line->height() >= QFontMetrics(line->font())
                                           .boundingRect(QRect(0, 0, line->width(), 1000),
                                                         int(line->alignment()) | Qt::TextWordWrap, line->text())
                                           .height(),
                     qPrintable(line->text()));
        }
        for (const char *name : {"conference_label_host", "conference_label_conferencetime", "conference_label_conferenceroom",
                                 "conference_label_conferencepassword", "btn_copy_conference_info"}) {
            auto *text = child<QWidget>(window, name);
            // One of these captions is a button and the others are labels, so the text is read
            // through whichever type fits.
            const QString shownText = qobject_cast<QLabel *>(text) ? qobject_cast<QLabel *>(text)->text()
                                                                   : qobject_cast<KivoToolButton *>(text)->text();
            QVERIFY2(QFontMetrics(text->font()).horizontalAdvance(shownText) <= text->width(), qPrintable(shownText));
        }
        // The values start in one column: the host's name, the date, the room, and the chips of
        // the attendees.
        const int valueColumn = child<QWidget>(window, "conference_label_hostcontent")->mapTo(content, QPoint()).x();
        for (const char *name : {"conference_label_daytime", "conference_label_conferenceroomid"})
            QCOMPARE(child<QWidget>(window, name)->mapTo(content, QPoint()).x(), valueColumn);
        // The chips are placed later than the plain labels, so this one is waited for.
        QTRY_COMPARE(child<KivoAttendeesLabel>(window, "content_attendees")->nameLabel()->mapTo(content, QPoint()).x(),
                     valueColumn);
        // The captions of the rows end alike: all with a colon or none.
        QStringList withColon;
        QStringList withoutColon;
        for (const char *name : {"conference_label_host", "conference_label_conferencetime", "conference_label_conferenceroom",
                                 "conference_label_conferencepassword", "conference_label_conferenceattendees"}) {
            const QString text = child<QLabel>(window, name)->text().trimmed();
            (text.endsWith(QLatin1Char(':')) || text.endsWith(QChar(0xff1a)) ? withColon : withoutColon) << text;
        }
        QVERIFY2(withColon.isEmpty() || withoutColon.isEmpty(),
                 qPrintable(withColon.join(QLatin1Char(',')) + QStringLiteral(" / ") + withoutColon.join(QLatin1Char(','))));
        // One colon after the number's caption, whatever the translation brings.
        const QString caption = child<QLabel>(window, "conference_label_conferenceid")->text();
        // The pattern looks for two colons of either kind with nothing but blanks between them, as
        // would happen if both the translation and the code added one.
        QVERIFY2(!caption.contains(QRegularExpression(QStringLiteral("[:\\x{ff1a}]\\s*[:\\x{ff1a}]"))), qPrintable(caption));
        // The whole grouped number and its copy icon.
        KivoToolButton *numberButton = child<KivoToolButton>(window, "conference_label_conferenceid_content");
        // The two texts differ when the button has to shorten what it shows, so a number cut off
        // at the end fails here.
        QCOMPARE(numberButton->shownText(), numberButton->text());
        QVERIFY(numberButton->rect().contains(numberButton->iconRect()));
        // The whole attendee count, in one line or more.
        QLabel *count = child<QLabel>(window, "conference_label_attendeesnum");
        // One attendee has a text of its own: "1 participant", but "12 participants".
        QCOMPARE(count->text(), (attendees == 1 ? kText_conference_detail_count_one_p : kText_conference_detail_count_p)
                                    .arg(attendees));
        if (language == QLatin1String("en"))
            QCOMPARE(count->text(), attendees == 1 ? QStringLiteral("1 participant")
                                                   : QStringLiteral("%1 participants").arg(attendees));
        QTRY_VERIFY2(count->height() >= QFontMetrics(count->font())
                                            .boundingRect(QRect(0, 0, count->width(), 1000),
                                                          int(count->alignment()) | Qt::TextWordWrap, count->text())
                                            .height(),
                     qPrintable(count->text()));
        // The height is compared with that of a single "1" under the same width and flags, which
        // is the height of one line. Four digits may need a second line.
        if (attendees < 1000) // on one line
            QCOMPARE(count->height(), QFontMetrics(count->font()).boundingRect(QRect(0, 0, count->width(), 1000),
                                                                                int(count->alignment()) | Qt::TextWordWrap,
                                                                                QStringLiteral("1")).height());
        // Lines are split here at blanks, so each word has to fit by itself. A text without blanks
        // counts as one word and must fit as a whole.
        const QStringList words = count->text().split(QLatin1Char(' '));
        for (const QString &word : words)
            QVERIFY2(QFontMetrics(count->font()).horizontalAdvance(word) <= count->width(), qPrintable(word));
    }

    void chipsInBatches()
    {
        // The real 500 ms between batches: each batch is seen on its own, also under load.
        const KivoScopedTimeScale fullTime(1.0);
        KivoConferenceModel info = meeting(1, true);
        // The ids run from 100 to 221, so none of them meets the host's id 7 by accident.
        for (int i = 0; i < 122; ++i) {
            KivoConferenceAttendee a;
            a.id = 100 + i;
            a.name = QStringLiteral("P%1").arg(i);
            info.attendees.append(a);
        }
        // Neither this entry nor the next gets a chip: one has nothing to show, and the host
        // already has his. That leaves 120 of the 122.
        info.attendees[3] = KivoConferenceAttendee(); // neither name nor mail
        info.attendees[4].id = 7;                     // the host
        info.attendeeCount = 122;
        KivoConferenceDetailWindow window(&m_home, 0x25);
        window.initByInfo(info);
        // The host's chip comes first, then a batch of 50 attendees. The two left out are both
        // among these, so 48 appear.
        QCOMPARE(chipCount(window), 1 + 48);
        // The later batches follow on the timer; a busy machine may run two before a look.
        QTRY_VERIFY_WITH_TIMEOUT(chipCount(window) >= 1 + 98, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(chipCount(window), 1 + 120, 5000);
        // The count line gives the meeting's 122 attendees, not the number of chips.
        QCOMPARE(child<QLabel>(window, "conference_label_attendeesnum")->text(),
                 kText_conference_detail_count_p.arg(122));
    }

    void scopeDialog_data()
    {
        // The clicks are option numbers: 0 is this meeting only and 1 is the whole series. An
        // untouched dialog must already stand for this meeting only.
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<bool>("current");
        QTest::newRow("untouched") << QList<int>{} << true;
        QTest::newRow("all") << QList<int>{1} << false;
        QTest::newRow("all, then this one") << QList<int>{1, 0} << true;
    }

    void scopeDialog()
    {
        QFETCH(QList<int>, clicks);
        QFETCH(bool, current);
        // With true as first argument the dialog asks about deleting, with false about editing. It
        // has no parent and deletes itself after either button, so no test code deletes it.
        QPointer<KivoConferenceDetailTipWindow> dialog = new KivoConferenceDetailTipWindow(true, nullptr, 2);
        dialog->show();
        QCOMPARE(dialog->findChild<QRadioButton *>(QStringLiteral("radiobutton_0"))->text(),
                 kText_conference_detail_delete_current);
        QVERIFY(dialog->findChild<QRadioButton *>(QStringLiteral("radiobutton_0"))->isChecked());
        QSignalSpy accepted(dialog.data(), &KivoConferenceDetailTipWindow::operateAccept);
        for (int option : clicks)
            dialog->findChild<QRadioButton *>(QStringLiteral("radiobutton_%1").arg(option))->click();
        dialog->findChild<KivoToolButton *>(QStringLiteral("conferencedeatil_btn_confirm"))->click();
        QCOMPARE(accepted.count(), 1);
        // The signal carries true for this meeting only and false for all of them, so the last
        // option clicked decides.
        QCOMPARE(accepted.first().first().toBool(), current);
        QTRY_VERIFY(dialog.isNull());

        QPointer<KivoConferenceDetailTipWindow> edit = new KivoConferenceDetailTipWindow(false, nullptr, 2);
        edit->show();
        QCOMPARE(edit->findChild<QRadioButton *>(QStringLiteral("radiobutton_1"))->text(),
                 kText_conference_detail_edit_all);
        QSignalSpy editAccepted(edit.data(), &KivoConferenceDetailTipWindow::operateAccept);
        edit->findChild<KivoToolButton *>(QStringLiteral("conferencedeatil_btn_cancel"))->click();
        // Cancelling closes the dialog without the signal, so no choice is reported at all.
        QCOMPARE(editAccepted.count(), 0);
        QTRY_VERIFY(edit.isNull());
    }

private:
    // The parent of the panels. As a member it outlives those that a test creates on the stack.
    QWidget m_home;
};

QTEST_MAIN(TestConferenceDetailWindow)
#include "tst_kivoconferencedetailwindow.moc"
