#pragma once
// Names the upgrade program shares between its parts.

#include <QString>

// The main application: the installed client's program base name, and the root of the per-user
// data folder, the settings and the working folders' names.
extern const QString kKivoUpgradeMainAppName;

// Theme icon and picture names of the upgrade window.
extern const QString kKivoUpgradeIconSmallClose;
extern const QString kKivoUpgradeImageUpgradingBg;
