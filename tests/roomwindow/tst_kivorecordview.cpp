// The recording indicator: its time formats across the hour, its start text, a second start,
// the idle state after stop, and the pulse of the record symbol.
#include "platform/kivoutils/kivotoolbutton.h"
#include "roomwindow/kivorecordview.h"

#include <QLabel>
#include <QPropertyAnimation>
#include <QtTest>

namespace {
// Calls onTimeOut by name through the meta object, so each pass counts as one elapsed second
// without waiting for a real timer.
void tick(KivoRecordView &view, int times)
{
    for (int i = 0; i < times; ++i)
        QVERIFY(QMetaObject::invokeMethod(&view, "onTimeOut"));
}

QLabel *label(KivoRecordView &view)
{
    return view.findChild<QLabel *>("record_number");
}

// Returns null when the view has no animation named fadeOut below it, which the tests read as "no
// pulse".
QPropertyAnimation *pulse(KivoRecordView &view)
{
    return view.findChild<QPropertyAnimation *>("fadeOut");
}
} // namespace

class TestKivoRecordView : public QObject
{
    Q_OBJECT

private slots:
    void elapsedTimeFormats_data()
    {
        QTest::addColumn<QString>("startText");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<QString>("shown");
        QTest::newRow("started") << QString() << 0 << "00:00";
        QTest::newRow("started with a text") << "12:34" << 0 << "12:34";
        // The text is only a first display and does not seed the count: after one tick the view
        // shows 00:01, not 12:35.
        QTest::newRow("a second after a text") << "12:34" << 1 << "00:01";
        // 3599 is 59 * 60 + 59, the last count in the short format; the next tick brings in the
        // hour field.
        QTest::newRow("last tick of the hour") << QString() << 3599 << "59:59";
        QTest::newRow("one hour") << QString() << 3600 << "01:00:00";
        QTest::newRow("past an hour") << QString() << 3661 << "01:01:01";
    }

    void elapsedTimeFormats()
    {
        QFETCH(QString, startText);
        QFETCH(int, ticks);
        QFETCH(QString, shown);
        QWidget bar;
        KivoRecordView view(&bar);
        // bar is never shown, so isVisible would be false for the label in any case. isHidden
        // tells whether the label itself is hidden.
        QVERIFY(label(view)->isHidden());
        QCOMPARE(view.text(), QString("00:00:00"));
        view.start(startText);
        tick(view, ticks);
        QCOMPARE(view.text(), shown);
        QVERIFY(view.isRecording());
        QVERIFY(!label(view)->isHidden());
    }

    void secondStartCountsFromZero()
    {
        QWidget bar;
        KivoRecordView view(&bar);
        view.start(QString());
        // 3590 and 20 ticks add up to 3610, past the hour. A count carried over the restart would
        // show 01:00:10.
        tick(view, 3590);
        view.start(QString());
        tick(view, 20);
        // A restart counts the hour again: still the short format.
        QCOMPARE(view.tickCount(), 20);
        QCOMPARE(view.text(), QString("00:20"));
    }

    void stopReturnsToIdle()
    {
        QWidget bar;
        bar.resize(200, 24);
        KivoRecordView view(&bar);
        auto *symbol = view.findChild<KivoToolButton *>("record_btn");
        QVERIFY(symbol);
        QCOMPARE(symbol->size(), QSize(16, 16));
        QVERIFY(symbol->isEnabled() && !symbol->isChecked());
        view.start(QString());
        // While recording the symbol is checked yet disabled, so a user's click cannot toggle it.
        QVERIFY(!symbol->isEnabled() && symbol->isCheckable() && symbol->isChecked());
        tick(view, 5);
        view.stop();
        QVERIFY(!view.isRecording());
        QCOMPARE(view.tickCount(), 0);
        QVERIFY(label(view)->isHidden());
        QVERIFY(!symbol->isCheckable() && !symbol->isChecked());
        // The symbol never becomes clickable again.
        QVERIFY(!symbol->isEnabled());
    }

    void pulseRunsOnlyOnAVisibleFrame()
    {
        QWidget bar;
        bar.resize(200, 24);
        KivoRecordView view(&bar);
        view.hide();
        view.start(QString());
        QVERIFY(!pulse(view));
        // Showing the frame later starts nothing either.
        view.show();
        bar.show();
        QVERIFY(!pulse(view));

        view.start(QString());
        // QPointer turns null once the animation is deleted, which lets the checks below see the
        // old pulse go.
        QPointer<QPropertyAnimation> running = pulse(view);
        QVERIFY(running);
        QCOMPARE(running->loopCount(), -1);
        QCOMPARE(running->duration(), 2000);
        QCOMPARE(running->startValue().toDouble(), 1.0);
        QCOMPARE(running->endValue().toDouble(), 0.8);
        QCOMPARE(running->propertyName(), QByteArray("opacity"));
        QCOMPARE(running->state(), QAbstractAnimation::Running);

        // A new start replaces the pulse; stop ends it.
        view.start(QString());
        // Runs the event loop while waiting, so a deletion that is deferred past the call to start
        // still counts.
        QTRY_VERIFY(!running);
        running = pulse(view);
        QVERIFY(running);
        view.stop();
        QTRY_VERIFY(!running);
    }
};

QTEST_MAIN(TestKivoRecordView)
#include "tst_kivorecordview.moc"
