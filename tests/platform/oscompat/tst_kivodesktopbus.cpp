#include "platform/oscompat/kivodesktopbus.h"
#include "tests/support/kivomappedlibraries.h"

#include <QtTest>

namespace {
class SleepReceiver : public QObject
{
    Q_OBJECT
public slots:
    void prepareForSleep(bool) {}
};
} // namespace

class TestKivoDesktopBus : public QObject
{
    Q_OBJECT

private slots:
    // Qt D-Bus comes with the module at the first call, not with the OS layer; the call does
    // not depend on a system bus being there.
    void moduleLoadedOnFirstUse()
    {
        QVERIFY(!KivoMappedLibraries::contains(QStringLiteral("libKivoDesktopBus")));
        QVERIFY(!KivoMappedLibraries::contains(QStringLiteral("libQt5DBus")));
        SleepReceiver receiver;
        kivoDesktopBusWatchSleep(&receiver, SLOT(prepareForSleep(bool)));
        QVERIFY(KivoMappedLibraries::contains(QStringLiteral("libKivoDesktopBus")));
        QVERIFY(KivoMappedLibraries::contains(QStringLiteral("libQt5DBus")));
    }
};

QTEST_GUILESS_MAIN(TestKivoDesktopBus)
#include "tst_kivodesktopbus.moc"
