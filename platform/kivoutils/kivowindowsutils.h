#pragma once
// Processor and memory figures of the system and of this process (from /proc).

#include <QString>

class KivoWindowsUtils
{
public:
    // The processor's model name.
    static QString getCpuInfo();
    // Installed memory in MB.
    static int getMemoryMBSize();
    // This process's processor use since the previous call, in percent of the whole machine.
    static double getCpuSelfUsage();
    // The whole system's processor use since the previous call, as a fraction (0..1).
    static double getCpuTotalUsage();
    // This process's resident memory in MB.
    static int getUsedMemoryMBSize();
};
