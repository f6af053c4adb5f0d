#pragma once
// What the start-up diagnostics and the device information say about the machine: the system
// text, the writable volumes and the network hardware address. Each text has a form that
// takes its inputs, so the rules can be checked without the machine's own volumes.

#include <QString>
#include <QVector>

class KivoMachineInfo
{
public:
    struct Volume
    {
        QString rootPath;
        QString name;
        QString displayName;
        QString fileSystemType;
        qint64 bytesTotal = 0;
        qint64 bytesAvailable = 0;
        bool valid = false;
        bool ready = false;
        bool readOnly = false;
    };

    struct Interface
    {
        QString hardwareAddress;
        bool up = false;
        bool running = false;
        bool loopback = false;
    };

    // Pretty product name, kernel version and "64" or "32" by the processor's architecture.
    static QString systemVersion();
    static QString systemVersionOf(const QString &prettyName, const QString &kernelVersion,
                                   const QString &cpuArchitecture);
    static bool is64BitArchitecture(const QString &cpuArchitecture);

    // Every valid, ready and writable volume in the given order, six lines each.
    static QString storageInfo();
    static QString storageInfoOf(const QVector<Volume> &volumes);
    static QVector<Volume> mountedVolumes();

    // Hardware address of the first interface that is up, running and not the loopback.
    static QString macAddress();
    static QString macAddressOf(const QVector<Interface> &interfaces);

    // The "*** windows version:..." text of the system diagnostics line.
    static QString systemInfoText();

    // The version of the Qt libraries the program runs on.
    static const char *qtVersionText();

    KivoMachineInfo() = delete;
};
