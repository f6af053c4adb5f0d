#include "platform/kivoutils/kivopowerwatcher.h"
#include "tests/support/kivomappedlibraries.h"

#include <QWidget>
#include <QtTest>

class TestKivoPowerWatcher : public QObject
{
    Q_OBJECT

private slots:
    // The system bus, and the module that brings Qt D-Bus, wait until a window is on screen.
    void reachesTheBusOnceAWindowIsOnScreen()
    {
        KivoPowerWatcher *watcher = KivoPowerWatcher::instance();
        QCoreApplication::processEvents();
        QVERIFY(!KivoMappedLibraries::contains(QStringLiteral("libKivoDesktopBus")));

        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(KivoMappedLibraries::contains(QStringLiteral("libKivoDesktopBus")));

        // The notice still reaches the windows the same way.
        QSignalSpy suspending(watcher, &KivoPowerWatcher::suspending);
        watcher->notifySuspend();
        QCOMPARE(suspending.count(), 1);
        QCOMPARE(suspending.first().first().toInt(), KivoPowerWatcher::kSuspendEvent);
    }
};

QTEST_MAIN(TestKivoPowerWatcher)
#include "tst_kivopowerwatcher.moc"
