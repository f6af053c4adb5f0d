/*
 * Checks the text made from a screen's scale ratio in two ways: by calling the conversion
 * directly, and by running a probe program under a given scale and comparing what it prints. Qt
 * Test runs each test slot once per row of its _data slot.
 */
#include "program/kivodovanentry.h"

#include <QProcess>
#include <QtTest>

class TestKivoScaleFactor : public QObject
{
    Q_OBJECT
private slots:
    void textOfRatio_data();
    void textOfRatio();
    void propertyFromScreen_data();
    void propertyFromScreen();
};

void TestKivoScaleFactor::textOfRatio_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QString>("text");
    // Rows sit on both sides of a step: 1.25 still gives 12, 1.26 already 15. Ratios under 1.0
    // stay at 10, those over 2.0 at 20.
    QTest::newRow("0.75") << 0.75 << "10";
    QTest::newRow("1.0") << 1.0 << "10";
    QTest::newRow("1.01") << 1.01 << "12";
    QTest::newRow("1.25") << 1.25 << "12";
    QTest::newRow("1.26") << 1.26 << "15";
    QTest::newRow("1.5") << 1.5 << "15";
    QTest::newRow("1.75") << 1.75 << "17";
    QTest::newRow("1.76") << 1.76 << "20";
    QTest::newRow("2.0") << 2.0 << "20";
    QTest::newRow("3.0") << 3.0 << "20";
}

void TestKivoScaleFactor::textOfRatio()
{
    QFETCH(qreal, ratio);
    QFETCH(QString, text);
    QCOMPARE(KivoDovanEntry::scaleFactorText(ratio), text);
}

void TestKivoScaleFactor::propertyFromScreen_data()
{
    QTest::addColumn<QString>("scale");
    QTest::addColumn<QString>("text");
    QTest::newRow("unset") << QString() << "10";
    QTest::newRow("1.25") << "1.25" << "12";
    QTest::newRow("1.5") << "1.5" << "15";
    QTest::newRow("2") << "2" << "20";
}

// Each scale needs a fresh process: the screen's scale is fixed when the application starts.
void TestKivoScaleFactor::propertyFromScreen()
{
    QFETCH(QString, scale);
    QFETCH(QString, text);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // An inherited factor would otherwise reach the probe and spoil the "unset" row, which inserts
    // none.
    env.remove("QT_SCALE_FACTOR");
    // Only the given factor counts, not the density the virtual screen reports.
    env.insert("QT_AUTO_SCREEN_SCALE_FACTOR", "0");
    if (!scale.isEmpty())
        env.insert("QT_SCALE_FACTOR", scale);
    QProcess probe;
    probe.setProcessEnvironment(env);
    probe.start(RILO_SCALE_FACTOR_PROBE, QStringList());
    // Also fails when the probe could not be started.
    QVERIFY(probe.waitForFinished(30000));
    // The exit code means something only after a normal exit, so this comes first.
    QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
    QCOMPARE(probe.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(probe.readAllStandardOutput()).trimmed(), text);
}

QTEST_GUILESS_MAIN(TestKivoScaleFactor)
#include "tst_kivoscalefactor.moc"
