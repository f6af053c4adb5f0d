/*
 * Spells the keys of the view parameter map; map lookup is by exact text, so a misspelled key
 * counts as absent.
 */
#include "app/kivoviewparams.h"

// skin: text; window_flags: integer; show_title: boolean; aspect_ratio: size;
const QString kKivoViewParamSkin = QString::fromLatin1("skin");
const QString kKivoViewParamWindowFlags = QString::fromLatin1("window_flags");
const QString kKivoViewParamShowTitle = QString::fromLatin1("show_title");
const QString kKivoViewParamAspectRatio = QString::fromLatin1("aspect_ratio");
const QString kKivoViewParamCustomLayout = QString::fromLatin1("custom_layout");
