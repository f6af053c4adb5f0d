/*
 * Drives the countdown window through its whole life: built but idle, started, ticked down to its
 * end, and closed early by a caller. Most tests fire the window's timer by hand through
 * countDownTick(), so no real seconds pass, and endsOnItsOwnTimer() lets the timer run by itself.
 * A window deletes itself after closing, so the tests hold it in a QPointer and wait for that to
 * turn null.
 */
#include "app/kivouitexts.h"
#include "screenshare/kivocountdownwindow.h"
#include "tests/support/kivoscopedtimescale.h"

#include <QtTest>

#include <QLabel>
#include <QPointer>
#include <QTimer>

namespace {

// Runs one tick of the window's one-second timer.
void countDownTick(KivoCountDownWindow *window)
{
    QTimer *timer = window->findChild<QTimer *>();
    // A failed QVERIFY here returns only from this helper, so the calling test runs on; start()
    // must come first, or the timer is not active.
    QVERIFY(timer && timer->isActive());
    QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
}

// Relies on the number being the first QLabel child, an order that looks() checks.
QString countDownNumber(KivoCountDownWindow *window)
{
    return window->findChildren<QLabel *>().value(0)->text();
}

} // namespace

class TestKivoCountDownWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initUiTexts(); }

    void looks()
    {
        auto *window = new KivoCountDownWindow(3);
        QVERIFY(!window->isVisible());
        QCOMPARE(window->size(), QSize(270, 270));
        QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(window->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(window->windowFlags() & Qt::FramelessWindowHint);
        const QList<QLabel *> labels = window->findChildren<QLabel *>();
        QCOMPARE(labels.size(), 2);
        QCOMPARE(labels.at(0)->text(), QStringLiteral("3"));
        QCOMPARE(labels.at(1)->text(), kText_start_screen_sharing_now);
        QTimer *timer = window->findChild<QTimer *>();
        QCOMPARE(timer->interval(), 1000);
        QVERIFY(!timer->isActive());

        // A dark circle on a transparent square.
        const QImage image = window->grab().toImage();
        // The point lies on the vertical centre line, 65 below the middle (135, 135), so inside
        // the circle; (2, 2) is in a corner that the circle does not reach.
        QVERIFY(qAlpha(image.pixel(135, 200)) > 200);
        QVERIFY(qRed(image.pixel(135, 200)) < 40);
        QCOMPARE(qAlpha(image.pixel(2, 2)), 0);
        // This window is never closed, so WA_DeleteOnClose does not free it.
        delete window;
    }

    void countsDown()
    {
        QPointer<KivoCountDownWindow> window = new KivoCountDownWindow(3);
        QSignalSpy finished(window.data(), &KivoCountDownWindow::finished);
        QSignalSpy closed(window.data(), &KivoCountDownWindow::closed);
        window->show();
        window->start();
        countDownTick(window);
        QCOMPARE(countDownNumber(window), QStringLiteral("2"));
        countDownTick(window);
        QCOMPARE(countDownNumber(window), QStringLiteral("1"));
        QVERIFY(finished.isEmpty() && closed.isEmpty());
        countDownTick(window);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(closed.size(), 1);
        QVERIFY(!window->isVisible());
        // Hiding is immediate but deletion waits for the event loop, which QTRY_VERIFY runs.
        QTRY_VERIFY(!window);
    }

    void startNumbers_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("1") << 1;
        QTest::newRow("0") << 0;
        // All three rows must end on the first tick; an end test for exactly zero would let 0 and
        // -2 count on downwards.
        QTest::newRow("-2") << -2;
    }
    void startNumbers()
    {
        QFETCH(int, count);
        QPointer<KivoCountDownWindow> window = new KivoCountDownWindow(count);
        QSignalSpy finished(window.data(), &KivoCountDownWindow::finished);
        window->start();
        countDownTick(window);
        QCOMPARE(finished.size(), 1);
        QTRY_VERIFY(!window);
    }

    void endsOnItsOwnTimer()
    {
        KivoScopedTimeScale fast(0.01);
        QPointer<KivoCountDownWindow> window = new KivoCountDownWindow(3);
        QSignalSpy finished(window.data(), &KivoCountDownWindow::finished);
        QSignalSpy closed(window.data(), &KivoCountDownWindow::closed);
        window->show();
        window->start();
        // Even three unscaled seconds fit in this limit.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
        QCOMPARE(closed.size(), 1);
        QTRY_VERIFY(!window);
    }

    void closedEarly()
    {
        QPointer<KivoCountDownWindow> window = new KivoCountDownWindow(3);
        QSignalSpy finished(window.data(), &KivoCountDownWindow::finished);
        QSignalSpy closed(window.data(), &KivoCountDownWindow::closed);
        window->show();
        window->start();
        countDownTick(window);
        window->close();
        QCOMPARE(closed.size(), 1);
        QTRY_VERIFY(!window);
        // Checked once the window and its timer are gone, so no late tick can follow.
        QVERIFY(finished.isEmpty());
    }

    void receiverClosesOnFinish()
    {
        QPointer<KivoCountDownWindow> window = new KivoCountDownWindow(1);
        QSignalSpy closed(window.data(), &KivoCountDownWindow::closed);
        // The receiver closes the window from inside the finished signal, and the window also
        // closes itself at the end, yet closed may be emitted only once.
        connect(window.data(), &KivoCountDownWindow::finished, window.data(), &QWidget::close);
        window->show();
        window->start();
        countDownTick(window);
        QCOMPARE(closed.size(), 1);
        QTRY_VERIFY(!window);
    }
};

QTEST_MAIN(TestKivoCountDownWindow)
#include "tst_kivocountdownwindow.moc"
