/*
 * Turns Qt's system queries into text. For the system version, the volumes and the hardware
 * address, one function gathers live data from Qt and hands it to a matching "...Of" function,
 * which applies the rules to its arguments alone. Volumes and interfaces are first copied into
 * plain structs, so the rule functions need no Qt system classes. Nothing is cached, so a repeated
 * call reflects the machine's state at that moment.
 */
#include "app/kivomachineinfo.h"

#include <QNetworkInterface>
#include <QStorageInfo>
#include <QSysInfo>

namespace {
// Only Windows has a version number of its own.
constexpr int kWindowsVersion = 0;
// No macOS version.
constexpr int kMacVersion = 65535;
// Sizes are reported in decimal megabytes, by dividing by 1000 twice and not by 1024.
constexpr qint64 kThousand = 1000;
} // namespace

QString KivoMachineInfo::systemVersion()
{
    return systemVersionOf(QSysInfo::prettyProductName(), QSysInfo::kernelVersion(),
                           QSysInfo::currentCpuArchitecture());
}

QString KivoMachineInfo::systemVersionOf(const QString &prettyName, const QString &kernelVersion,
                                        const QString &cpuArchitecture)
{
    // With "Windows 10", "10.0.19045" and "x86_64" the result is "Windows 10 10.0.19045 64".
    return prettyName + QLatin1Char(' ') + kernelVersion + QLatin1Char(' ')
           + (is64BitArchitecture(cpuArchitecture) ? QStringLiteral("64") : QStringLiteral("32"));
}

bool KivoMachineInfo::is64BitArchitecture(const QString &cpuArchitecture)
{
    // The suffix test covers names such as "x86_64" and "arm64"; "sparcv9" and "s390x" are 64-bit
    // too but do not end in "64", so they are compared by full name.
    return cpuArchitecture.endsWith(QLatin1String("64")) || cpuArchitecture == QLatin1String("sparcv9")
           || cpuArchitecture == QLatin1String("s390x");
}

QString KivoMachineInfo::storageInfo()
{
    return storageInfoOf(mountedVolumes());
}

QString KivoMachineInfo::storageInfoOf(const QVector<Volume> &volumes)
{
    QString text;
    for (const Volume &v : volumes) {
        // One failed condition drops the volume entirely; if none is left the text stays empty.
        if (!v.valid || !v.ready || v.readOnly)
            continue;
        text += QStringLiteral("   %1\n").arg(v.rootPath);
        text += QStringLiteral("       name:%1\n").arg(v.name);
        text += QStringLiteral("       displayName:%1\n").arg(v.displayName);
        text += QStringLiteral("       fileSystemType:%1\n").arg(v.fileSystemType);
        // Integer division drops the remainder: 1,999,999 bytes become 1999 and then 1, so
        // anything below 1,000,000 bytes shows as 0MB.
        text += QStringLiteral("       size:%1MB\n").arg(v.bytesTotal / kThousand / kThousand);
        text += QStringLiteral("       availableSize:%1MB\n").arg(v.bytesAvailable / kThousand / kThousand);
    }
    return text;
}

QVector<KivoMachineInfo::Volume> KivoMachineInfo::mountedVolumes()
{
    QVector<Volume> result;
    const QList<QStorageInfo> volumes = QStorageInfo::mountedVolumes();
    for (const QStorageInfo &info : volumes) {
        Volume v;
        v.rootPath = info.rootPath();
        v.name = info.name();
        v.displayName = info.displayName();
        v.fileSystemType = QString::fromUtf8(info.fileSystemType());
        v.bytesTotal = info.bytesTotal();
        v.bytesAvailable = info.bytesAvailable();
        v.valid = info.isValid();
        v.ready = info.isReady();
        v.readOnly = info.isReadOnly();
        result.append(v);
    }
    return result;
}

QString KivoMachineInfo::macAddress()
{
    QVector<Interface> list;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &ni : interfaces) {
        Interface i;
        i.hardwareAddress = ni.hardwareAddress();
        i.up = ni.flags().testFlag(QNetworkInterface::IsUp);
        i.running = ni.flags().testFlag(QNetworkInterface::IsRunning);
        i.loopback = ni.flags().testFlag(QNetworkInterface::IsLoopBack);
        list.append(i);
    }
    return macAddressOf(list);
}

QString KivoMachineInfo::macAddressOf(const QVector<Interface> &interfaces)
{
    for (const Interface &i : interfaces) {
        // The first match ends the search, so the answer depends on the order in which the
        // interfaces are given.
        if (i.up && i.running && !i.loopback)
            return i.hardwareAddress;
    }
    return QString();
}

QString KivoMachineInfo::systemInfoText()
{
    // The markers are filled lowest number first: the two integers take %1 and %2, the seven
    // strings passed together take %3 to %9, and the last call takes %10. Adding a field means
    // keeping the argument order in step with these numbers.
    return QStringLiteral("*** windows version:%1, mac version:%2, build abi:%3, build cpu architecture:%4, "
                          "current cpu architecture:%5, build kernel type:%6, build kernel version:%7, "
                          "pretty product name:%8, product type:%9, product version:%10")
        .arg(kWindowsVersion)
        .arg(kMacVersion)
        .arg(QSysInfo::buildAbi(), QSysInfo::buildCpuArchitecture(), QSysInfo::currentCpuArchitecture(),
             QSysInfo::kernelType(), QSysInfo::kernelVersion(), QSysInfo::prettyProductName(),
             QSysInfo::productType())
        .arg(QSysInfo::productVersion());
}

const char *KivoMachineInfo::qtVersionText()
{
    // qVersion() reports the library loaded at run time, which can differ from the QT_VERSION_STR
    // the program was compiled with.
    return qVersion();
}
