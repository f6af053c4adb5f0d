// The machine texts of the start-up diagnostics: writable volumes, the hardware address and
// the system text.

#include "app/kivomachineinfo.h"

#include <QtTest>

namespace {
// Feeds hand-made volumes and network interfaces to the functions ending in Of, so their
// filtering, order and formatting can be compared with exact texts on any machine. The two helpers
// build those records; this one derives both names from the root path, which lets the expected
// text tell the volumes apart. The functions that read the real machine are compared with what
// QSysInfo reports in the same process.
KivoMachineInfo::Volume volume(const QString &root, qint64 total, qint64 available, bool valid = true,
                              bool ready = true, bool readOnly = false)
{
    KivoMachineInfo::Volume v;
    v.rootPath = root;
    v.name = "name" + root;
    v.displayName = "display" + root;
    v.fileSystemType = "ext4";
    v.bytesTotal = total;
    v.bytesAvailable = available;
    v.valid = valid;
    v.ready = ready;
    v.readOnly = readOnly;
    return v;
}

KivoMachineInfo::Interface nic(const QString &mac, bool up, bool running, bool loopback)
{
    KivoMachineInfo::Interface i;
    i.hardwareAddress = mac;
    i.up = up;
    i.running = running;
    i.loopback = loopback;
    return i;
}
} // namespace

// Lets a QVector of interfaces be a test data column and be fetched again; the macro has to stand
// at global scope, before the first use of the type.
Q_DECLARE_METATYPE(KivoMachineInfo::Interface)

class TestKivoMachineInfo : public QObject
{
    Q_OBJECT
private slots:
    void storageListsWritableVolumes();
    void macAddress_data();
    void macAddress();
    void systemVersion_data();
    void systemVersion();
    void systemInfoText();
};

void TestKivoMachineInfo::storageListsWritableVolumes()
{
    // The three middle volumes each fail one condition: read-only, not valid, not ready. Only the
    // first and last may be listed, in input order.
    const QVector<KivoMachineInfo::Volume> volumes = {
        volume("/", 512000000000LL, 1999999LL),
        volume("/cdrom", 700000000, 0, true, true, true),
        volume("/stale", 100, 100, false),
        volume("/unready", 100, 100, true, false),
        volume("/data", 999999, 1000000),
    };
    // Sizes are whole millions of bytes, rounded down: 1999999 gives 1MB, 999999 gives 0MB and
    // 1000000 gives 1MB.
    QCOMPARE(KivoMachineInfo::storageInfoOf(volumes),
             QString("   /\n"
                     "       name:name/\n"
                     "       displayName:display/\n"
                     "       fileSystemType:ext4\n"
                     "       size:512000MB\n"
                     "       availableSize:1MB\n"
                     "   /data\n"
                     "       name:name/data\n"
                     "       displayName:display/data\n"
                     "       fileSystemType:ext4\n"
                     "       size:0MB\n"
                     "       availableSize:1MB\n"));
    QCOMPARE(KivoMachineInfo::storageInfoOf({}), QString());
}

void TestKivoMachineInfo::macAddress_data()
{
    QTest::addColumn<QVector<KivoMachineInfo::Interface>>("interfaces");
    QTest::addColumn<QString>("mac");
    QTest::newRow("loopback only") << QVector<KivoMachineInfo::Interface>{nic("00:00:00:00:00:00", true, true, true)}
                                   << QString();
    QTest::newRow("none") << QVector<KivoMachineInfo::Interface>{} << QString();
    // The first three are passed over as loopback, not running and not up. Addresses ending in 03
    // and 04 both qualify, and the earlier one wins.
    QTest::newRow("first running") << QVector<KivoMachineInfo::Interface>{
        nic("00:00:00:00:00:00", true, true, true), nic("AA:00:00:00:00:01", true, false, false),
        nic("AA:00:00:00:00:02", false, true, false), nic("AA:00:00:00:00:03", true, true, false),
        nic("AA:00:00:00:00:04", true, true, false)}
                                   << QString("AA:00:00:00:00:03");
}

void TestKivoMachineInfo::macAddress()
{
    QFETCH(QVector<KivoMachineInfo::Interface>, interfaces);
    QFETCH(QString, mac);
    QCOMPARE(KivoMachineInfo::macAddressOf(interfaces), mac);
}

void TestKivoMachineInfo::systemVersion_data()
{
    QTest::addColumn<QString>("arch");
    QTest::addColumn<QString>("bits");
    // Architecture names containing 64 expect "64"; the others, the empty name included, expect
    // "32".
    QTest::newRow("x86_64") << "x86_64" << "64";
    QTest::newRow("arm64") << "arm64" << "64";
    QTest::newRow("riscv64") << "riscv64" << "64";
    QTest::newRow("i386") << "i386" << "32";
    QTest::newRow("arm") << "arm" << "32";
    QTest::newRow("unknown") << "" << "32";
}

void TestKivoMachineInfo::systemVersion()
{
    QFETCH(QString, arch);
    QFETCH(QString, bits);
    QCOMPARE(KivoMachineInfo::systemVersionOf("Debian GNU/Linux 12 (bookworm)", "6.1.0", arch),
             "Debian GNU/Linux 12 (bookworm) 6.1.0 " + bits);
    // Only the start is compared, since the bits at the end depend on the machine; the closing
    // space makes sure the kernel version is complete.
    QVERIFY(KivoMachineInfo::systemVersion().startsWith(QSysInfo::prettyProductName() + " " + QSysInfo::kernelVersion() + " "));
}

void TestKivoMachineInfo::systemInfoText()
{
    const QString text = KivoMachineInfo::systemInfoText();
    // The two version numbers are fixed text, while the other values come from QSysInfo at run
    // time. What stands between this start and the end checked next is not compared.
    QVERIFY(text.startsWith("*** windows version:0, mac version:65535, build abi:" + QSysInfo::buildAbi()
                            + ", build cpu architecture:" + QSysInfo::buildCpuArchitecture()));
    QVERIFY(text.endsWith(", product type:" + QSysInfo::productType() + ", product version:" + QSysInfo::productVersion()));
    // A placeholder such as %1 that was never filled in would leave a percent sign in the text.
    QVERIFY(!text.contains('%'));
}

QTEST_GUILESS_MAIN(TestKivoMachineInfo)
#include "tst_kivomachineinfo.moc"
