#include "upgrader/kivoupgradeconstants.h"

const QString kKivoUpgradeMainAppName = QStringLiteral("RiloVideoConference");
