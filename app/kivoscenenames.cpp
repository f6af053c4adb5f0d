/*
 * Spells the two scene names, so code compares shared constants, not literals.
 */
#include "app/kivoscenenames.h"

const QString kKivoScenePurevideo = QString::fromLatin1("purevideo");
const QString kKivoSceneSharing = QString::fromLatin1("sharing");
