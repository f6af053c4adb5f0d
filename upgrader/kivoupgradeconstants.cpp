/*
 * Builds the shared strings during static initialisation, so other files' static initialisers must
 * not depend on them.
 */
#include "upgrader/kivoupgradeconstants.h"

const QString kKivoUpgradeMainAppName = QStringLiteral("RiloVideoConference");
const QString kKivoUpgradeIconSmallClose = QStringLiteral("small_close");
const QString kKivoUpgradeImageUpgradingBg = QStringLiteral("upgrading_bg");
