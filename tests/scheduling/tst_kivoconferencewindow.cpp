// The meeting form: its fill for a new and an edited meeting, the save checks and what a save
// records, the advanced options under the server's camera and microphone allowances, the keys,
// the change test and restoring the fields.

#include "app/kivouitexts.h"
#include "home/kivohomeclock.h"
#include "platform/analytics/testing/sensorsanalyticstesting.h"
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivowindowshadoweffect.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "scheduling/kivoconferencewindow.h"
#include "scheduling/kivotimeselecteditor.h"
#include "services/kivoanalytics.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivopreference.h"
#include "settings/kivosettingsmodel.h"
#include "signin/kivolistvieweditor.h"
#include "tests/services/kivoservicetestsupport.h"
#include "tests/support/kivoteststart.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

using ConferenceService::KivoConferenceAttendee;
using ConferenceService::KivoConferenceModel;

namespace {
// This day is a Monday, which the expected text of the date field relies on.
const QDate kToday(2026, 12, 14);

KivoConferenceAttendee person(int id, const QString &name)
{
    KivoConferenceAttendee a;
    a.id = id;
    a.name = name;
    return a;
}

// Sets no begin time, so a new form proposes the time from the clock. The host's name matters, as
// the default subject is built from it.
KivoConferenceModel newMeeting()
{
    KivoConferenceModel m;
    m.host = person(1, QStringLiteral("Host"));
    m.attendeeCount = 1;
    return m;
}

// A weekly meeting tomorrow at 10:00 for 1 h 35 min, with a password.
KivoConferenceModel existingMeeting()
{
    KivoConferenceModel m = newMeeting();
    m.id = QStringLiteral("c1");
    m.subject = QStringLiteral("Review");
    // The start field shows hours and minutes only. The odd 42 seconds reveal whether an untouched
    // start gives back the original time or one rebuilt from the text.
    m.beginTime = QDateTime(kToday.addDays(1), QTime(10, 0, 42));
    // 95 minutes are shown as 1 hour and 35 minutes: hour row 1 and, with a row for every five
    // minutes, minute row 7.
    m.setDurationMinutes(95);
    m.recurrence.enabled = true;
    // With 2 the weekly box of an edited meeting can be changed; with 1 it is locked, as
    // singleOccurrenceAndBegunMeeting checks.
    m.updateFlag = 2;
    m.encrypted = true;
    m.password = QStringLiteral("123456");
    m.attendees = {person(2, QStringLiteral("Ann")), person(3, QStringLiteral("Bo"))};
    m.settings.hostCamera = false;
    m.settings.enableWaitSetting = true;
    m.settings.enableWait = true;
    return m;
}

// Finds a descendant by object name. The result is null unless both the name and the type T fit,
// so renaming a widget in the form means changing the name here as well.
template <typename T>
T *child(const QWidget &form, const char *name)
{
    return form.findChild<T *>(QString::fromLatin1(name));
}

QString hours(int n) { return QString::number(n) + kText_hour; }
QString minutes(int n) { return QString::number(n) + kText_minute_p; }

// Drops the stored configuration first, so an empty json leaves the defaults in force. Otherwise
// the reply is scripted before the update asks for it, and deliver() then lets it arrive. Call it
// before building the form whose options should follow the configuration.
void useServerConfig(const QByteArray &json)
{
    KivoPreference *preference = KivoCoreService::instance()->appMiscService()->preference();
    preference->clearServerConfig();
    if (json.isEmpty())
        return;
    KivoAppDCTesting::scriptNext(KivoAppDCReply::ServerConfig, KivoAppDCScript::payload(json));
    preference->updateServerConfig();
    deliver();
}

// Host and attendee boxes carry the same two texts, so the text alone cannot tell them apart. The
// callers rely on the order in which findChildren() meets them in the form, and index into the
// result by it.
QList<QCheckBox *> deviceBoxes(const KivoConferenceWindow &form)
{
    const QStringList texts{kText_conference_advanced_camera_on, kText_conference_advanced_mic_on};
    QList<QCheckBox *> boxes;
    for (QCheckBox *box : form.findChildren<QCheckBox *>()) {
        // an elided text is whole in the tool tip's first line
        if (texts.contains(box->text()) || texts.contains(box->toolTip().section(QLatin1Char('\n'), 0, 0)))
            boxes << box;
    }
    return boxes; // host camera, host microphone, attendee camera, attendee microphone
}
} // namespace

// Drives the whole form against real settings, preference and analytics objects, with the clock,
// server replies, desktop composition and notices under the tests' control. Services start once
// for all tests, while the state they share is put back before each one. The tests then build a
// form from a new or an existing meeting and compare fields, signals, sizes or painted pixels.
// Since a form takes its options, margins and proposed time while it is built, such conditions
// have to be set before the constructor runs.
class TestConferenceWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        initUiTexts();
        // Every init() reaches the preference through this service, so it has to run before the
        // first test. A failure here makes Qt Test skip all of them.
        QVERIFY(KivoTestStart::startAppMiscService());
        SensorsAnalyticsTesting::reset();
        KivoCoreService::instance()->initAnalytics();
        // The statistics file goes into the temporary directory, so a run leaves nothing behind.
        KivoCoreService::instance()->analytics()->init(m_dir.filePath("analytics.stat"), "device-1", false);
    }

    // Runs before the test object is destroyed, so analytics ends while its directory still
    // exists.
    void cleanupTestCase() { KivoCoreService::instance()->uninitAnalytics(); }

    void init()
    {
        KivoHomeClock::setSource([] { return QDateTime(kToday, QTime(14, 7)); });
        KivoUtilsTesting::clearNotices();
        // The configuration outlives a single test, so one left by deviceAllowances has to be
        // cleared here.
        useServerConfig(QByteArray());
        KivoSettingsModel *settings = kivoSettingsModel();
        // Saving a meeting writes its host device choices into this shared model. Without
        // switching all four on again, the microphone turned off in saving() would reach the forms
        // of later tests.
        settings->enableHostCamera(true);
        settings->enableHostMicrophone(true);
        settings->enableAttendeeCamera(true);
        settings->enableAttendeeMicrophone(true);
    }

    void cleanup()
    {
        KivoHomeClock::setSource({});
        // A failed check returns from the test at once, so the forced composition is also undone
        // here and cannot leak into the next test.
        KivoUtilsTesting::forceComposition(-1);
    }

    void newMeetingFill()
    {
        KivoConferenceWindow form(0, {}, newMeeting());
        QCOMPARE(child<QLabel>(form, "title_label")->text(), kText_conference_arrange);
        QCOMPARE(form.saveButton()->text(), kText_arrange);
        QCOMPARE(form.dateText(), QStringLiteral("2026-12-14   ") + kText_conference_monday);
        QCOMPARE(form.startTimeText(), QStringLiteral("14:07"));
        // A new meeting lasts 2 hours 0 minutes by default, which the texts, the row indexes and
        // duration() must all agree on.
        QCOMPARE(child<KivoListViewEditor>(form, "conference_listview_durationhour")->text(), hours(2));
        QCOMPARE(child<KivoListViewEditor>(form, "conference_listview_durationminute")->text(), minutes(0));
        QCOMPARE(form.durationHourIndex(), 2);
        QCOMPARE(form.durationMinuteIndex(), 0);
        QCOMPARE(form.duration(), QTime(2, 0));
        QCOMPARE(form.selectedCountLabel()->text(), kText_conference_alreadyselect_p.arg(QStringLiteral("1")));
        const QString defaultSubject = kText_conference_default_title_placeholder_p.arg(QStringLiteral("Host"));
        QCOMPARE(form.subject(), defaultSubject);
        QVERIFY(!form.isWeeklyOn());
        QVERIFY(form.password().isEmpty());
        // isHidden() tells the state of the panel even though the form is not shown in this test.
        QVERIFY(child<QWidget>(form, "conference_optionwidget")->isHidden());
        QCOMPARE(form.size(), QSize(540, 498));
        // The room editor exists only when the form's options ask for it, so callers must expect
        // null here.
        QVERIFY(!form.roomEditor());
        QVERIFY(!form.isModified(false));

        // Typing the default subject back in is no change; a password choice is.
        QLineEdit *subject = child<QLineEdit>(form, "conference_lineedit_subject");
        // An emptied field still has a subject: subject() falls back to the default one, so a
        // meeting is never without a title here.
        subject->clear();
        QCOMPARE(form.subject(), defaultSubject);
        subject->setText(defaultSubject);
        QVERIFY(!form.isModified(false));
        // Row 1 of the box chooses a password. That alone counts as a change, but saving stays
        // blocked until the digits are entered.
        form.findChild<QComboBox *>()->setCurrentIndex(1);
        QVERIFY(form.isModified(false));
        QVERIFY(!form.saveButton()->isEnabled()); // no digits yet
    }

    // On a compositing desktop the shadow lies around the 540 x 498 content: no row is squeezed
    // (the start and duration rows keep their 34 px) and every field lies inside the content.
    void shadowLiesAroundTheContent_data()
    {
        QTest::addColumn<bool>("expanded");
        QTest::newRow("options closed") << false;
        QTest::newRow("options open") << true;
    }

    void shadowLiesAroundTheContent()
    {
        QFETCH(bool, expanded);
        // The radius is forced only while the constructor runs, since the form takes its margins
        // then. It is released at once, so a failing check below cannot leave it set for other
        // tests.
        KivoUtilsTesting::forceBlurRadius(16);
        KivoConferenceWindow form(0, {}, newMeeting());
        KivoUtilsTesting::forceBlurRadius(-1);
        form.show(); // the controller opens the options once the form shows
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.setAdvanceOptionExpanded(expanded);
        // A radius of 16 adds 16 px on each side, 32 in all: 572 x 530 with the options closed and
        // 572 x 630 with them open.
        QCOMPARE(form.size(), QSize(540 + 32, (expanded ? 598 : 498) + 32));
        QWidget *content = child<QWidget>(form, "conference_lineedit_subject")->parentWidget();
        // The layout may still be settling after the resize, so the content's size is waited for
        // before the fields are measured.
        QTRY_COMPARE(content->size(), QSize(540, expanded ? 598 : 498));
        // One field from each area of the form is enough to notice a squeezed row. The name is
        // passed as the failure message to tell which one it was.
        for (const char *name : {"conference_lineedit_subject", "conference_edit_begintime",
                                 "conference_listview_durationhour", "conference_listview_search",
                                 "conference_btn_arrange"}) {
            QWidget *field = child<QWidget>(form, name);
            QVERIFY2(field->parentWidget()->height() >= 34, name);
            // Positions are mapped into the content's own coordinates, where the shadow margins do
            // not count.
            const QRect inContent(field->mapTo(content, QPoint(0, 0)), field->size());
            QVERIFY2(content->rect().contains(inContent), name);
        }
    }

    // On a compositing desktop the form's margins, where its shadow lies, let the desktop show
    // through as in the client's other frameless windows: the window is translucent, nothing in
    // it paints the margins opaque, and the form's content is white to its edges.
    void shadowMarginsAreClear()
    {
        // Has to be set before the form is built, because the translucent background and the
        // margins are decided there.
        KivoUtilsTesting::forceComposition(1);
        KivoConferenceWindow form(0, {}, newMeeting());
        const int shadow = KivoWindowShadowEffect::toLimitedBlurRadius(16, false);
        // Without a margin the sampling below would look at the form itself, so the test stops
        // here if the radius is 0.
        QVERIFY(shadow > 0);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.testAttribute(Qt::WA_TranslucentBackground));
        const QImage picture = form.grab().toImage();
        // The picture is taken, so the forced state can go before the first check that might
        // return early.
        KivoUtilsTesting::forceComposition(-1);
        QCOMPARE(picture.size(), form.size() * picture.devicePixelRatio());
        const qreal ratio = picture.devicePixelRatio();
        // Points are given in window coordinates, while the picture holds device pixels. At a
        // ratio of 2 the point 10,20 is read at 20,40.
        const auto alphaAt = [&](int x, int y) { return qAlpha(picture.pixel(int(x * ratio), int(y * ratio))); };
        // the outer half of the margins on every side: at most the shadow's faint shade
        QStringList opaque;
        // Two lines are sampled on each side, the outermost pixels and those halfway into the
        // margin. With a margin of 16 these are rows 0 and 8 at the top, and the matching ones at
        // the bottom.
        const int outer = shadow / 2;
        for (int x = 0; x < form.width(); x += 7) {
            for (int y : {0, outer, form.height() - 1 - outer, form.height() - 1})
                if (alphaAt(x, y) > 128)
                    opaque << QStringLiteral("%1,%2").arg(x).arg(y);
        }
        // The same for the left and right margins, walking down the height.
        for (int y = 0; y < form.height(); y += 7) {
            for (int x : {0, outer, form.width() - 1 - outer, form.width() - 1})
                if (alphaAt(x, y) > 128)
                    opaque << QStringLiteral("%1,%2").arg(x).arg(y);
        }
        // Points are collected first and reported together, at most eight of them, so a failure
        // shows where the margin is painted.
        QVERIFY2(opaque.isEmpty(), qPrintable(QStringLiteral("opaque in the margins at ") + opaque.mid(0, 8).join(QStringLiteral("; "))));
        // inside them the form is white, also close to its edges
        for (const QPoint &p : {QPoint(shadow + 2, form.height() / 2), QPoint(form.width() / 2, shadow + 2),
                                QPoint(form.width() - shadow - 3, form.height() - shadow - 3)})
            QCOMPARE(QColor(picture.pixel(p * ratio)), QColor(Qt::white));
    }

    // The box of the chosen attendees is a field like the form's others: white inside the same
    // fine edge as the password field beside it.
    void attendeeBoxLooksLikeTheOtherFields()
    {
        // The existing meeting has two attendees, so the box holds chips and is tested in its
        // filled state.
        KivoConferenceWindow form(0, {}, existingMeeting());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto *box = child<QWidget>(form, "conference_scrollarea_attendees");
        auto *password = child<QWidget>(form, "conference_combo_password");
        QVERIFY(box && password);
        const QImage boxShot = box->grab().toImage();
        const QImage passwordShot = password->grab().toImage();
        // Converts widget coordinates to pixels of the grabbed pictures, which are larger on a
        // scaled screen.
        const qreal ratio = boxShot.devicePixelRatio();
        const auto at = [ratio](const QImage &shot, int x, int y) { return shot.pixelColor(int(x * ratio), int(y * ratio)); };
        // inside, below and beside the chips
        for (const QPoint &p : {QPoint(box->width() - 12, box->height() - 6), QPoint(4, box->height() - 6)})
            QCOMPARE(at(boxShot, p.x(), p.y()), QColor(Qt::white));
        // the edge, on each side, as the password field's
        const QColor edge = at(passwordShot, password->width() / 2, 0);
        // If the password field had a white edge, the comparisons below would pass for a box with
        // no edge at all.
        QVERIFY(edge != QColor(Qt::white));
        QCOMPARE(at(boxShot, box->width() / 2, 0), edge);
        QCOMPARE(at(boxShot, box->width() / 2, box->height() - 1), edge);
        QCOMPARE(at(boxShot, 0, box->height() / 2), edge);
        QCOMPARE(at(boxShot, box->width() - 1, box->height() / 2), edge);
    }

    // A user clicks into the subject field (through the window, where anything laid over the
    // field would take the click) and types: the text goes there, the default subject making way.
    // Before, the focus is elsewhere, or the date field's calendar is open (the click closes it).
    void clickAndTypeIntoSubject_data()
    {
        // The type goes to the form's constructor: 0 for a new meeting, 1 for an edited one. It
        // also selects the model used.
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("calendarOpen");
        QTest::addColumn<QString>("expected");
        QTest::newRow("new meeting") << 0 << false << QStringLiteral("Design review");
        // An edited meeting has a real subject, so typing continues after it: "Review" and "Design
        // review" run together. The default subject of a new meeting makes way instead.
        QTest::newRow("edited meeting") << 1 << false << QStringLiteral("ReviewDesign review");
        QTest::newRow("calendar open") << 0 << true << QStringLiteral("Design review");
    }

    void clickAndTypeIntoSubject()
    {
        QFETCH(int, type);
        QFETCH(bool, calendarOpen);
        QFETCH(QString, expected);
        KivoConferenceWindow form(type, {}, type == 0 ? newMeeting() : existingMeeting());
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // The focus elsewhere first: the form's own background takes it.
        QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, QPoint(form.width() / 2, 30));
        QLineEdit *subject = child<QLineEdit>(form, "conference_lineedit_subject");
        // A precondition: if the field already had the focus, the click below would prove nothing.
        QVERIFY(!subject->hasFocus());
        const QString date = form.dateText();
        // With the calendar open, one click has to do two things: close the calendar and reach the
        // subject field.
        if (calendarOpen) {
            QLineEdit *dateField = child<QLineEdit>(form, "conference_edit_begintime");
            QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, dateField->mapTo(&form, dateField->rect().center()));
            QTRY_VERIFY(child<QWidget>(form, "day_calendar")->isVisible());
        }
        // Close to the right end of the field, past a short text, so the click puts the cursor
        // behind the last character.
        const QPoint inside = subject->mapTo(&form, QPoint(subject->width() - 20, subject->height() / 2));
        // Asks the form which widget lies topmost at that point, so a cover over the field is
        // reported here and not as lost typing later.
        QCOMPARE(form.childAt(inside), subject);
        QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, inside);
        QTRY_VERIFY(subject->hasFocus());
        QVERIFY(!child<QWidget>(form, "day_calendar")->isVisible());
        // The keys go to whichever widget has the focus, not straight to the subject field, so
        // focus in the wrong place shows up as missing text.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Design review"));
        QCOMPARE(subject->text(), expected);
        QCOMPARE(form.subject(), expected);
        QCOMPARE(form.dateText(), date);
        // The date is only picked: keys typed into its field change nothing.
        QTest::keyClicks(child<QLineEdit>(form, "conference_edit_begintime"), QStringLiteral("x1"));
        QCOMPARE(form.dateText(), date);
    }

    void editedMeetingFill()
    {
        KivoConferenceWindow form(1, {}, existingMeeting());
        QCOMPARE(child<QLabel>(form, "title_label")->text(), kText_conference_edit);
        QCOMPARE(form.saveButton()->text(), kText_conference_save);
        QCOMPARE(form.startTimeText(), QStringLiteral("10:00"));
        QCOMPARE(child<KivoListViewEditor>(form, "conference_listview_durationminute")->text(), minutes(35));
        // Minute row 7 stands for 35, as the rows go up in steps of five.
        QCOMPARE(form.durationMinuteIndex(), 7);
        QCOMPARE(form.durationHourIndex(), 1);
        QVERIFY(form.isWeeklyOn());
        QVERIFY(child<QCheckBox>(form, "conference_checkbox_weekly")->isEnabled());
        // The meeting's own value wins: init() switched the host camera on in the settings, but
        // this meeting was stored with it off.
        QCOMPARE(deviceBoxes(form).at(0)->isChecked(), false);
        QVERIFY(form.isWaitingRoomOn());
        // Unchanged: the begin keeps its seconds.
        QCOMPARE(form.beginDateTime(), existingMeeting().beginTime);
        // Entering the password the meeting already has is no change.
        form.setPassword(QStringLiteral("123456"));
        QCOMPARE(form.password(), QStringLiteral("123456"));
        QVERIFY(!form.isModified(true));
        form.setStartTimeText(QStringLiteral("11:30"));
        // Once the start is changed, it is rebuilt from the text, so the stored 42 seconds are
        // gone.
        QCOMPARE(form.beginDateTime(), QDateTime(kToday.addDays(1), QTime(11, 30)));
        QVERIFY(form.isModified(true));

        // The lists differ when one is shorter, and also when the lengths match but the people do
        // not, as with Cy in place of Bo.
        QVERIFY(!form.attendeesDiffer(existingMeeting().attendees));
        QVERIFY(form.attendeesDiffer({person(2, "Ann")}));
        QVERIFY(form.attendeesDiffer({person(2, "Ann"), person(4, "Cy")}));

        // Takes the fields back to the meeting the form was built from, so the change test is
        // negative again.
        form.restoreFields();
        QCOMPARE(form.startTimeText(), QStringLiteral("10:00"));
        QVERIFY(!form.isModified(true));
        form.setFieldsEnabled(false);
        QVERIFY(!child<QLineEdit>(form, "conference_lineedit_subject")->isEnabled());
        // Switching the fields off leaves the attendee editor usable, so people can still be
        // added.
        QVERIFY(form.attendeeEditor()->isEnabled());
        // The search drop-down keeps 8 px right of its buttons.
        QCOMPARE(form.attendeeEditor()->lineEdit()->layout()->contentsMargins(), QMargins(0, 0, 8, 0));
    }

    void singleOccurrenceAndBegunMeeting()
    {
        KivoConferenceModel one = existingMeeting();
        // With this flag the weekly box shows the meeting's state but cannot be changed, and its
        // tool tip ends with the reason.
        one.updateFlag = 1;
        KivoConferenceWindow form(1, {}, one);
        QCheckBox *weekly = child<QCheckBox>(form, "conference_checkbox_weekly");
        QVERIFY(weekly->isChecked());
        QVERIFY(!weekly->isEnabled());
        // (after the whole text where the text is elided)
        QVERIFY(weekly->toolTip().endsWith(kText_conference_cancel_weekly_failed_p));

        KivoConferenceModel begun = existingMeeting();
        // A begin timestamp marks the meeting as already started, and that alone makes the form
        // read-only; the rest of the model is the ordinary existing meeting.
        begun.meetingBeginTimestamp = 1;
        KivoConferenceWindow running(1, KivoConferenceFormOptions{false, true}, begun);
        QVERIFY(!running.isEditable());
        for (const char *name : {"conference_lineedit_subject", "conference_edit_begintime", "conference_listedit_begintime",
                                 "conference_checkbox_weekly", "conference_listview_durationhour",
                                 "conference_listview_durationminute", "conference_btn_select_room"})
            QVERIFY2(!child<QWidget>(running, name)->isEnabled(), name);
        // The room editor is marked through its own property, so it is checked apart from the
        // widgets in the loop above, which are tested by their enabled state.
        QVERIFY(running.roomEditor()->property("disabled").toBool());
        QCOMPARE(running.roomEditor()->lineEdit()->layout()->contentsMargins(), QMargins(0, 0, 8, 0));
        QVERIFY(!running.findChild<QComboBox *>()->isEnabled());
        // On a begun meeting the text of the start field is ignored: the stored begin comes back,
        // seconds included.
        running.setStartTimeText(QStringLiteral("12:00"));
        QCOMPARE(running.beginDateTime(), begun.beginTime);
    }

    void saving()
    {
        KivoConferenceWindow form(0, {}, newMeeting());
        QSignalSpy operation(&form, &KivoConferenceWindow::conferenceOperation);
        // A duration of 0 hours and 0 minutes has to be refused. No signal goes out, the button
        // stays enabled for another try, and the only trace is one notice.
        form.setDurationHourIndex(0);
        form.setDurationMinuteIndex(0);
        form.saveButton()->click();
        QCOMPARE(operation.count(), 0);
        QVERIFY(form.saveButton()->isEnabled());
        QCOMPARE(KivoUtilsTesting::noticeTexts(QStringLiteral("top_tip")),
                 QStringList{kText_conference_durarion_invalid});
        QCOMPARE(KivoUtilsTesting::notices(QStringLiteral("top_tip")).first().type, 3);
        QCOMPARE(KivoUtilsTesting::notices(QStringLiteral("top_tip")).first().duration, 3000);

        // Row 6 gives 30 minutes, which makes the duration valid, so the next click on the same
        // button goes through.
        form.setDurationMinuteIndex(6);
        QCOMPARE(form.duration(), QTime(0, 30));
        QList<QCheckBox *> boxes = deviceBoxes(form);
        // Index 1 is the host microphone. Unlike the host camera it is switched off, so the two
        // settings read after the save show which box was stored where.
        boxes.at(1)->setChecked(false);
        child<QCheckBox>(form, "conference_checkbox_weekly")->setChecked(true);
        form.saveButton()->click();
        QCOMPARE(operation.count(), 1);
        QCOMPARE(operation.first().first().toInt(), 0);
        // The button is switched off once the save is reported, so a second click cannot report it
        // again.
        QVERIFY(!form.saveButton()->isEnabled());
        QVERIFY(!kivoSettingsModel()->isHostMicrophoneEnabled());
        QVERIFY(kivoSettingsModel()->isHostCameraEnabled());

        // The save is the latest thing recorded, so its record is the last in the list.
        const SensorsAnalyticsTesting::Record save = SensorsAnalyticsTesting::tracked().constLast();
        QCOMPARE(save.event, QStringLiteral("Schedule_Save"));
        const QStringList order{"is_weekly", "attendee_amount_schedule", "is_password", "is_host_camera_schedule",
                                "is_host_microphone_schedule", "is_attendee_camera_schedule",
                                "is_attendee_microphone_schedule"};
        QStringList seen;
        // Keeps just the keys named above. Other properties may stand between them, but these
        // seven have to follow each other in this order.
        for (const QString &key : save.order) {
            if (order.contains(key))
                seen << key;
        }
        QCOMPARE(seen, order);
        QCOMPARE(save.properties.value("attendee_amount_schedule").toInt(), 1);
    }

    // An empty configuration allows both devices. The panel keeps its height of 100 while at least
    // one device is left and shrinks to 70 only when neither is allowed.
    void deviceAllowances_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<bool>("cameraShown");
        QTest::addColumn<bool>("microphoneShown");
        QTest::addColumn<int>("panelHeight");
        QTest::newRow("both allowed") << QByteArray() << true << true << 100;
        QTest::newRow("no camera") << QByteArray(R"({"allow_use_camera":0})") << false << true << 100;
        QTest::newRow("no microphone") << QByteArray(R"({"allow_use_mic":0})") << true << false << 100;
        QTest::newRow("neither") << QByteArray(R"({"allow_use_camera":0,"allow_use_mic":0})") << false << false << 70;
    }

    void deviceAllowances()
    {
        QFETCH(QByteArray, config);
        QFETCH(bool, cameraShown);
        QFETCH(bool, microphoneShown);
        QFETCH(int, panelHeight);
        // Has to come before the form, which reads the allowances when it is built.
        useServerConfig(config);
        KivoConferenceWindow form(0, {}, newMeeting());
        QSignalSpy toggled(&form, &KivoConferenceWindow::advanceOptionCheckChanged);
        form.show();
        form.setAdvanceOptionExpanded(true);
        QCOMPARE(toggled.count(), 1);
        // The window grows by 100, from 498 to 598, whichever of the two panel heights applies.
        QCOMPARE(form.height(), 598);
        QWidget *panel = child<QWidget>(form, "conference_optionwidget");
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->height(), panelHeight);
        const QList<QCheckBox *> boxes = deviceBoxes(form);
        QCOMPARE(boxes.at(2)->isVisible(), cameraShown);
        QCOMPARE(boxes.at(3)->isVisible(), microphoneShown);
        // A device that is not allowed counts as off even though init() switched it on in the
        // settings, so hiding the box is not enough on its own.
        QCOMPARE(form.isAttendeeCameraOn(), cameraShown);
        QCOMPARE(form.isAttendeeMicrophoneOn(), microphoneShown);
        // Asking for the state already in force sends no second signal.
        form.setAdvanceOptionExpanded(true);
        QCOMPARE(toggled.count(), 1);
        form.setAdvanceOptionExpanded(false);
        QCOMPARE(form.height(), 498);
        QCOMPARE(toggled.last().first().toBool(), false);
    }

    // Asked before the form shows, the options take the state asked (each call is compared with
    // the state before it, never the other way round) and keep it once the form shows.
    void optionsExpandedBeforeShowing_data()
    {
        QTest::addColumn<QList<bool>>("calls");
        QTest::newRow("open") << QList<bool>{true};
        QTest::newRow("closed") << QList<bool>{false};
        QTest::newRow("open twice") << QList<bool>{true, true};
        QTest::newRow("open, then closed") << QList<bool>{true, false};
        QTest::newRow("closed, then open") << QList<bool>{false, true};
    }

    void optionsExpandedBeforeShowing()
    {
        QFETCH(QList<bool>, calls);
        KivoConferenceWindow form(0, {}, newMeeting());
        QWidget *panel = child<QWidget>(form, "conference_optionwidget");
        auto *button = child<KivoToolButton>(form, "conference_btn_advanceoption");
        // The state is checked after each call, not only at the end, so a call that merely flips
        // the panel fails at once: "open twice" would close it again.
        for (bool expanded : calls) {
            form.setAdvanceOptionExpanded(expanded);
            QCOMPARE(button->isChecked(), expanded);
            // The form is not shown yet, so isVisible() would be false either way; isHidden()
            // reflects what was asked for.
            QCOMPARE(panel->isHidden(), !expanded);
            QCOMPARE(form.height(), expanded ? 598 : 498);
        }
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const bool expanded = calls.last();
        QCOMPARE(panel->isVisible(), expanded);
        QCOMPARE(form.height(), expanded ? 598 : 498);
        // Ends with one change after showing, to make sure the state asked earlier has not left
        // the button and the panel out of step.
        form.setAdvanceOptionExpanded(!expanded);
        QCOMPARE(panel->isVisible(), !expanded);
        QCOMPARE(form.height(), expanded ? 498 : 598);
    }

    void keys()
    {
        KivoConferenceWindow form(0, {}, newMeeting());
        QSignalSpy operation(&form, &KivoConferenceWindow::conferenceOperation);
        QSignalSpy cancel(&form, &KivoConferenceWindow::conferenceEidtCancel);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // With the focus in the attendee search field, Return belongs to the search and must not
        // save the meeting. Escape still cancels from there.
        form.attendeeEditor()->lineEdit()->setFocus();
        QTRY_VERIFY(form.attendeeEditor()->lineEdit()->hasFocus());
        // The key is sent to the form itself, so it is the form that has to take the focused field
        // into account.
        QTest::keyClick(&form, Qt::Key_Return);
        QCOMPARE(operation.count(), 0);
        QTest::keyClick(&form, Qt::Key_Escape);
        QCOMPARE(cancel.count(), 1);
        child<QLineEdit>(form, "conference_lineedit_subject")->setFocus();
        QTRY_VERIFY(!form.attendeeEditor()->lineEdit()->hasFocus());
        // From the subject field the keypad's Enter saves, giving the first and only operation.
        QTest::keyClick(&form, Qt::Key_Enter);
        QCOMPARE(operation.count(), 1);
    }

private:
    // Holds the analytics file and is removed together with the test object.
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestConferenceWindow)
#include "tst_kivoconferencewindow.moc"
