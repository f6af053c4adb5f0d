// The machine texts of the start-up diagnostics: writable volumes, the hardware address and
// the system text.

#include "app/kivosysteminfo.h"

#include <QtTest>

namespace {
// The defaults describe a volume that gets listed, so a caller spells out only the flag that
// should exclude it. The names are built from the root, so "/data" yields "name/data" and each
// expected line can be traced to its volume.
KivoSystemInfo::Volume volume(const QString &root, qint64 total, qint64 available, bool valid = true,
                              bool ready = true, bool readOnly = false)
{
    KivoSystemInfo::Volume v;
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

KivoSystemInfo::Interface nic(const QString &mac, bool up, bool running, bool loopback)
{
    KivoSystemInfo::Interface i;
    i.hardwareAddress = mac;
    i.up = up;
    i.running = running;
    i.loopback = loopback;
    return i;
}
} // namespace

// The test table stores a QVector of this type in a column; Qt handles the vector as a metatype
// only once its element type is declared, so this must precede the addColumn call.
Q_DECLARE_METATYPE(KivoSystemInfo::Interface)

class TestKivoSystemInfo : public QObject
{
    Q_OBJECT
private slots:
    void storageListsWritableVolumes();
    // Qt Test pairs a slot with its "_data" twin by name and runs the test once per row, so both
    // must be renamed together.
    void macAddress_data();
    void macAddress();
    void systemVersion_data();
    void systemVersion();
    void systemInfoText();
};

void TestKivoSystemInfo::storageListsWritableVolumes()
{
    // The middle three are read-only, invalid and not ready in turn, and none may appear in the
    // text. The sizes pin whole-number division by 1000000: 1999999 bytes give 1MB and 999999 give
    // 0MB. "/data" has more available than its total, and both figures are still printed as given.
    const QVector<KivoSystemInfo::Volume> volumes = {
        volume("/", 512000000000LL, 1999999LL),
        volume("/cdrom", 700000000, 0, true, true, true),
        volume("/stale", 100, 100, false),
        volume("/unready", 100, 100, true, false),
        volume("/data", 999999, 1000000),
    };
    QCOMPARE(KivoSystemInfo::storageInfoOf(volumes),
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
    QCOMPARE(KivoSystemInfo::storageInfoOf({}), QString());
}

void TestKivoSystemInfo::macAddress_data()
{
    QTest::addColumn<QVector<KivoSystemInfo::Interface>>("interfaces");
    QTest::addColumn<QString>("mac");
    QTest::newRow("loopback only") << QVector<KivoSystemInfo::Interface>{nic("00:00:00:00:00:00", true, true, true)}
                                   << QString();
    QTest::newRow("none") << QVector<KivoSystemInfo::Interface>{} << QString();
    // Address 01 is up but not running, 02 is running but not up, and 03 is the first to have both
    // without being loopback. 04 qualifies too, which pins the first match rather than the last.
    QTest::newRow("first running") << QVector<KivoSystemInfo::Interface>{
        nic("00:00:00:00:00:00", true, true, true), nic("AA:00:00:00:00:01", true, false, false),
        nic("AA:00:00:00:00:02", false, true, false), nic("AA:00:00:00:00:03", true, true, false),
        nic("AA:00:00:00:00:04", true, true, false)}
                                   << QString("AA:00:00:00:00:03");
}

void TestKivoSystemInfo::macAddress()
{
    QFETCH(QVector<KivoSystemInfo::Interface>, interfaces);
    QFETCH(QString, mac);
    QCOMPARE(KivoSystemInfo::macAddressOf(interfaces), mac);
}

void TestKivoSystemInfo::systemVersion_data()
{
    QTest::addColumn<QString>("arch");
    QTest::addColumn<QString>("bits");
    QTest::newRow("x86_64") << "x86_64" << "64";
    QTest::newRow("arm64") << "arm64" << "64";
    QTest::newRow("riscv64") << "riscv64" << "64";
    QTest::newRow("i386") << "i386" << "32";
    QTest::newRow("arm") << "arm" << "32";
    // An empty architecture falls back to 32.
    QTest::newRow("unknown") << "" << "32";
}

void TestKivoSystemInfo::systemVersion()
{
    QFETCH(QString, arch);
    QFETCH(QString, bits);
    QCOMPARE(KivoSystemInfo::systemVersionOf("Debian GNU/Linux 12 (bookworm)", "6.1.0", arch),
             "Debian GNU/Linux 12 (bookworm) 6.1.0 " + bits);
    // Only the prefix is checked against the live system, because the bits that follow depend on
    // the machine running the test.
    QVERIFY(KivoSystemInfo::systemVersion().startsWith(QSysInfo::prettyProductName() + " " + QSysInfo::kernelVersion() + " "));
}

void TestKivoSystemInfo::systemInfoText()
{
    const QString text = KivoSystemInfo::systemInfoText();
    QVERIFY(text.startsWith("*** windows version:0, mac version:65535, build abi:" + QSysInfo::buildAbi()
                            + ", build cpu architecture:" + QSysInfo::buildCpuArchitecture()));
    QVERIFY(text.endsWith(", product type:" + QSysInfo::productType() + ", product version:" + QSysInfo::productVersion()));
    // A leftover placeholder such as %1 anywhere, including the middle part that the two checks
    // above don't cover, would fail here.
    QVERIFY(!text.contains('%'));
}

QTEST_GUILESS_MAIN(TestKivoSystemInfo)
#include "tst_kivosysteminfo.moc"
