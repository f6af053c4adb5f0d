#include "platform/oscompat/kivotimescale.h"
#include "platform/oscompat/testing/kivooscompattesting.h"

#include <QtTest>

// The factor of delays: the program's own 1.0, and what the programs the tests start take from
// RILO_TIME_SCALE through the OS layer's test face.
class TestKivoTimeScale : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        qunsetenv("RILO_TIME_SCALE");
        kivoSetTimeScale(1.0);
    }

    void fromEnvironment_data()
    {
        QTest::addColumn<bool>("set");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("applied");
        QTest::addColumn<double>("scale");
        QTest::newRow("unset") << false << QByteArray() << false << 0.5;
        QTest::newRow("fraction") << true << QByteArray("0.05") << true << 0.05;
        QTest::newRow("above one") << true << QByteArray("2") << true << 2.0;
        QTest::newRow("zero") << true << QByteArray("0") << false << 0.5;
        QTest::newRow("negative") << true << QByteArray("-1") << false << 0.5;
        QTest::newRow("text") << true << QByteArray("fast") << false << 0.5;
        QTest::newRow("empty") << true << QByteArray("") << false << 0.5;
    }

    void fromEnvironment()
    {
        QFETCH(bool, set);
        QFETCH(QByteArray, value);
        QFETCH(bool, applied);
        QFETCH(double, scale);
        kivoSetTimeScale(0.5);
        if (set)
            qputenv("RILO_TIME_SCALE", value);
        QCOMPARE(KivoOsCompatTesting::applyTimeScaleFromEnvironment(), applied);
        QCOMPARE(kivoTimeScale(), scale);
    }

    void scaledDelaysStayPositive()
    {
        kivoSetTimeScale(0.0001);
        QCOMPARE(kivoScaledMs(100), 1);
        QCOMPARE(kivoScaledMs(0), 0);
    }
};

QTEST_GUILESS_MAIN(TestKivoTimeScale)
#include "tst_kivotimescale.moc"
