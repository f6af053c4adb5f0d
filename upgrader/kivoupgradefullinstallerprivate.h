#pragma once
// State of a full installation: its step and the watchers of its tasks.

#include <QFutureWatcher>
#include <QPair>

class KivoUpgradeFullInstaller;

class KivoUpgradeFullInstallerPrivate
{
public:
    explicit KivoUpgradeFullInstallerPrivate(KivoUpgradeFullInstaller *owner);

    // 0 from install until the package starts, 2 while it runs, 3 after it ended.
    int step = 0;
    QFutureWatcher<int> *checkWatcher = nullptr;
    QFutureWatcher<QPair<bool, int>> *runWatcher = nullptr;
    QFutureWatcher<bool> *rollbackWatcher = nullptr;
    KivoUpgradeFullInstaller *owner;
};
