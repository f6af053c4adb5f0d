// Start-time lists and the time editor: rows that disable the past, the proposed start, typed
// times checked and restored, row lookup, hour clicks and arrow-key wrapping; the form's two
// lists keep the item-model contract while the form refills them (their display role is the
// {text, "1"/"0" enabled} list by design).

#include "app/kivouitexts.h"
#include "home/kivohomeclock.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "scheduling/kivoconferencetimemodel.h"
#include "scheduling/kivoconferencewindow.h"
#include "scheduling/kivotimeselecteditor.h"
#include "tests/support/kivomodelprobe.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>

using ConferenceService::KivoConferenceModel;

namespace {
// The day that the fixed clock reports. Expected rows and times are worked out from it, so the
// results do not depend on when the tests run.
const QDate kToday(2026, 12, 14);

// Reads the items themselves, not the model's index data, because a disabled row gives an empty
// text under Qt::UserRole and could not be named that way.
QStringList disabledTexts(const KivoConferenceTimeModel *model)
{
    QStringList out;
    for (const KivoConferenceTimeItem &item : model->items()) {
        if (!item.enabled)
            out << item.text;
    }
    return out;
}
} // namespace

// The clock is fixed at 14:07 on kToday before each test and released after it, so every form
// built here proposes and checks times against the same moment. Some tests use the bare model or
// editor with small hand-made lists, others the whole form, where date, hour and minute choices
// refill the lists. Widget signals are mostly emitted directly, which runs the connected handlers
// without opening the popup.
class TestConferenceStartTime : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { initUiTexts(); }
    // Set before the test body, since a form already reads the clock while it is being built.
    void init() { KivoHomeClock::setSource([] { return QDateTime(kToday, QTime(14, 7)); }); }
    void cleanup() { KivoHomeClock::setSource({}); }

    void modelRowsAndFlags()
    {
        KivoConferenceTimeModel model(nullptr);
        model.setItems({{QStringLiteral("09"), true}, {QStringLiteral("10"), false}});
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.columnCount(), 1);
        QCOMPARE(model.index(0, 0).data().toStringList(), (QStringList{"09", "1"}));
        QCOMPARE(model.index(1, 0).data().toStringList(), (QStringList{"10", "0"}));
        QCOMPARE(model.index(0, 0).data(Qt::UserRole).toString(), QStringLiteral("09"));
        // A disabled row keeps its text in the display list but gives none here, which is why a
        // text lookup in the editor passes over it.
        QCOMPARE(model.index(1, 0).data(Qt::UserRole).toString(), QString());
        // 132 is 0x84, that is Qt::AlignHCenter (0x04) together with Qt::AlignVCenter (0x80).
        QCOMPARE(model.index(0, 0).data(Qt::TextAlignmentRole).toInt(), 132);
        QCOMPARE(model.flags(model.index(0, 0)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        // With no flags at all the view can neither select nor enable a past row.
        QCOMPARE(model.flags(model.index(1, 0)), Qt::NoItemFlags);
        QVERIFY(!model.index(0, 0).data(Qt::ToolTipRole).isValid());
    }

    void todayAtSevenPastTwo()
    {
        KivoConferenceWindow form(0, {}, KivoConferenceModel());
        QCOMPARE(form.startTimeText(), QStringLiteral("14:07"));
        QStringList pastHours;
        // Stops at 13: hour 14 stays enabled, because at 14:07 part of it still lies ahead.
        for (int h = 0; h < 14; ++h)
            pastHours << QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0'));
        QCOMPARE(disabledTexts(form.hourModel()), pastHours);
        // Only the rows before 14:07 are disabled, so 10 is the first minute that can still be
        // chosen.
        QCOMPARE(disabledTexts(form.minuteModel()), (QStringList{"00", "05"}));
        // The field shows the exact 14:07, but the list has no row for 07. The starting minute row
        // is therefore 10, the next one ahead, while the starting hour row is 14.
        const QModelIndex init =
            form.startTimeEditor()->property("init_minute_index").value<QModelIndex>();
        QCOMPARE(init.data(Qt::UserRole).toString(), QStringLiteral("10"));
        QCOMPARE(form.startTimeEditor()->property("init_hour_index").value<QModelIndex>().row(), 14);
    }

    void laterDayProposesNine()
    {
        KivoConferenceWindow form(0, {}, KivoConferenceModel());
        // Changing the date replaces the proposed time and refills both lists: on a later day no
        // row is in the past, so all are enabled.
        form.setDateText(KivoConferenceWindow::dateFieldText(kToday.addDays(1)));
        QCOMPARE(form.startTimeText(), QStringLiteral("09:00"));
        QVERIFY(disabledTexts(form.hourModel()).isEmpty());
        QVERIFY(disabledTexts(form.minuteModel()).isEmpty());
    }

    // dayOffset counts days from kToday. Today a time must be strictly later than 14:07, so 14:07
    // fails and 14:08 passes. On the next day 7:05 passes although it is earlier than the clock's
    // time, and its hour needs only one digit.
    void validStartTime_data()
    {
        QTest::addColumn<int>("dayOffset");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("hour 24") << 0 << "24:00" << false;
        QTest::newRow("one-digit minute") << 0 << "9:5" << false;
        QTest::newRow("letters") << 0 << "ab:cd" << false;
        QTest::newRow("current minute") << 0 << "14:07" << false;
        QTest::newRow("earlier today") << 0 << "9:30" << false;
        QTest::newRow("next minute") << 0 << "14:08" << true;
        QTest::newRow("later day, one-digit hour") << 1 << "7:05" << true;
        QTest::newRow("later day, trailing text") << 1 << "07:05x" << false;
    }
    void validStartTime()
    {
        QFETCH(int, dayOffset);
        QFETCH(QString, text);
        QFETCH(bool, valid);
        KivoConferenceWindow form(0, {}, KivoConferenceModel());
        // The date goes in first, because the same text can be valid on one day and past on
        // another.
        form.setDateText(KivoConferenceWindow::dateFieldText(kToday.addDays(dayOffset)));
        QCOMPARE(form.isValidStartTime(text), valid);
    }

    void typedTimeKeptOrRestored()
    {
        KivoConferenceWindow form(0, {}, KivoConferenceModel());
        KivoTimeSelectEditor *editor = form.startTimeEditor();
        // The field is not touched here, so the 15:30 read back comes from the signal's argument,
        // which the form accepted and wrote itself.
        emit editor->editTextFinished(QStringLiteral("15:30"));
        QCOMPARE(form.startTimeText(), QStringLiteral("15:30"));
        // The field is overwritten with the bad text before the signal, so the comparison proves
        // that 15:30 was put back and not merely left alone. The last text, 10:00, is well formed
        // but past.
        for (const QString &bad : {QStringLiteral("24:00"), QStringLiteral("9:5"), QStringLiteral("10:00")}) {
            editor->lineEdit()->setText(bad);
            emit editor->editTextFinished(bad);
            QCOMPARE(form.startTimeText(), QStringLiteral("15:30"));
        }
        // checkStartTime proposes the current time again when the field holds a past time.
        editor->lineEdit()->setText(QStringLiteral("10:00"));
        QVERIFY(!form.checkStartTime());
        QCOMPARE(form.startTimeText(), QStringLiteral("14:07"));
        QVERIFY(!form.checkStartTime()); // the current minute itself is not after now
        // 16:00 is after 14:07, so the same check now passes.
        emit editor->editTextFinished(QStringLiteral("16:00"));
        QVERIFY(form.checkStartTime());
    }

    void hourClickReplacesHourAndRefreshesMinutes()
    {
        KivoConferenceWindow form(0, {}, KivoConferenceModel());
        // The probes are attached before the first date change so that the refills below happen
        // while they watch. They must accept a string list as display data, since both models
        // return one there.
        KivoModelProbe hourProbe(form.hourModel(), KivoModelProbe::AcceptStringListDisplay);
        KivoModelProbe minuteProbe(form.minuteModel(), KivoModelProbe::AcceptStringListDisplay);
        form.setDateText(KivoConferenceWindow::dateFieldText(kToday.addDays(1)));
        KivoTimeSelectEditor *editor = form.startTimeEditor();
        editor->lineEdit()->setText(QStringLiteral("10:10"));
        // Emitting clicked() by hand does not move the selection as a real click would, so the
        // current hour is set first.
        editor->setCurrentIndexes(11, -1);
        emit editor->hourListView()->clicked(form.hourModel()->index(11, 0));
        // Only the hour part is replaced: 10:10 with hour 11 becomes 11:10, keeping the minutes.
        QCOMPARE(form.startTimeText(), QStringLiteral("11:10"));

        // Back on today, choosing the current hour disables the minutes already gone.
        form.setDateText(KivoConferenceWindow::dateFieldText(kToday));
        // Going to 15 first enables all minutes, so the two rows disabled after the return to 14
        // come from a fresh refill and not from an earlier state.
        emit editor->mainListViewIndexChange(form.hourModel()->index(15, 0));
        QVERIFY(disabledTexts(form.minuteModel()).isEmpty());
        emit editor->mainListViewIndexChange(form.hourModel()->index(14, 0));
        QCOMPARE(disabledTexts(form.minuteModel()), (QStringList{"00", "05"}));
        // Checked last, when all refills are done, with the collected failures as the message.
        QVERIFY2(hourProbe.check(), qPrintable(hourProbe.failures().join(QLatin1Char('\n'))));
        QVERIFY2(minuteProbe.check(), qPrintable(minuteProbe.failures().join(QLatin1Char('\n'))));
    }

    void findTextAndCurrentIndexes()
    {
        KivoTimeSelectEditor editor(QStringLiteral("icon"), nullptr);
        KivoConferenceTimeModel hours(nullptr), minutes(nullptr);
        hours.setItems({{"08", false}, {"09", true}, {"09", true}});
        minutes.setItems({{"00", true}, {"30", true}});
        QCOMPARE(editor.findHourText("09"), -1); // no models yet
        editor.setModels(&hours, &minutes);
        // isHidden() is used because the editor itself is never shown, which would make
        // isVisible() false in any case.
        QVERIFY(!editor.defaultButton(1, -1)->isHidden());
        QCOMPARE(editor.findHourText("09"), 2); // the last match
        QCOMPARE(editor.findHourText("08"), -1); // disabled rows have no text
        // Row 0 is disabled and so has an empty text too; an empty search must not match it.
        QCOMPARE(editor.findHourText(QString()), -1);
        editor.lineEdit()->setText("09:30");
        // The field is split at the colon and each part is looked up in its own list: "09" gives
        // hour row 2, "30" gives minute row 1.
        QCOMPARE(editor.currentIndexes(), qMakePair(2, 1));
        editor.lineEdit()->setText(":30");
        // Without an hour both indexes are -1, even though "30" has a row in the minute list.
        QCOMPARE(editor.currentIndexes(), qMakePair(-1, -1));
    }

    void minuteClickFillsField()
    {
        KivoTimeSelectEditor editor(QString(), nullptr);
        KivoConferenceTimeModel hours(nullptr), minutes(nullptr);
        hours.setItems({{"09", true}, {"10", true}});
        minutes.setItems({{"00", false}, {"30", true}});
        editor.setModels(&hours, &minutes);
        // Makes "10" the current hour, the part that the minute click below joins with its own
        // text to give 10:30.
        editor.setCurrentIndexes(1, -1);
        QSignalSpy finished(&editor, &KivoTimeSelectEditor::editTextFinished);
        emit editor.minuteListView()->clicked(minutes.index(0, 0)); // disabled: nothing
        QCOMPARE(finished.count(), 0);
        emit editor.minuteListView()->clicked(minutes.index(1, 0));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toString(), QStringLiteral("10:30"));
        QCOMPARE(editor.lineEdit()->text(), QStringLiteral("10:30"));

        // An interceptor that returns true takes the click over, so the editor reports nothing and
        // the count stays at 1.
        editor.setItemClickInterceptor([](const QModelIndex &) { return true; });
        emit editor.minuteListView()->clicked(minutes.index(1, 0));
        QCOMPARE(finished.count(), 1);
    }

    void thresholdHint()
    {
        // Without a server configuration the default threshold (30) installs the hint; the
        // icon then does not open the popup.
        KivoConferenceWindow form(0, {}, KivoConferenceModel());
        QWidget *tip = form.findChild<QWidget *>(QStringLiteral("tips_container"));
        QVERIFY(tip);
        // The hint exists from the start but stays hidden until it is wanted.
        QVERIFY(tip->isHidden());
        QLabel *text = tip->findChild<QLabel *>(QStringLiteral("begin_time_text"));
        QVERIFY(text);
        QCOMPARE(text->text(), kText_conference_before_start_time_threshold.arg(30));
        // 155 wide, or as wide as its text needs, never wider than the form's rows
        QVERIFY(tip->width() >= qMax(155, text->fontMetrics().horizontalAdvance(text->text()) + 20)
                || tip->width() == 540 - 80);
        // The limit is 460. At that width the text may need more room than the hint has, which the
        // check above allows for.
        QVERIFY(tip->width() <= 540 - 80);
        form.startTimeEditor()->defaultButton(1, -1)->click();
        QVERIFY(!form.startTimeEditor()->popup()->isVisible());
    }
};

QTEST_MAIN(TestConferenceStartTime)
#include "tst_kivoconferencestarttime.moc"
