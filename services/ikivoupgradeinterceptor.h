#pragma once
// What the upgrade checker asks of the program when the user triggers the upgrade action: whether
// the program takes the triggered upgrade over (it asks the user first during a meeting). The
// program implements it and sets it on the checker once the checker exists; the object outlives
// the checker or is taken out again (null). Without one the checker takes the upgrade as taken
// over and runs nothing by itself. GUI thread only.

class IKivoUpgradeInterceptor
{
public:
    virtual ~IKivoUpgradeInterceptor() = default;

    // The upgrade action fired; fromManualDetect tells whether the last check was the user's.
    // True: the program took over and continues through KivoUpgradeChecker::confirmUpgrade;
    // false: the checker runs the upgrade at once.
    virtual bool interceptUpgradeTrigger(bool fromManualDetect) = 0;
};
