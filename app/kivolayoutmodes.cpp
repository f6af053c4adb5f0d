/*
 * Fills the constant tables for layout modes 1 to 5; the two lists together hold the same five
 * modes as each map, so a new mode needs an entry in both maps and in one list.
 */
#include "app/kivolayoutmodes.h"

const QMap<int, QString> kKivoLayoutModeIcons = {
    { 1, QStringLiteral("layout_mode_item_icon_gallery") },
    { 2, QStringLiteral("layout_mode_item_icon_speech") },
    { 3, QStringLiteral("layout_mode_item_icon_side_by_side") },
    { 4, QStringLiteral("layout_mode_item_icon_embed_video") },
    { 5, QStringLiteral("layout_mode_item_icon_data_only") },
};

const QList<int> kKivoVideoLayoutModes = { 1, 2 };
const QList<int> kKivoSharingLayoutModes = { 3, 4, 5 };

const QMap<int, int> kKivoMultiScreenLayoutModes = {
    { 1, 1 }, { 2, 2 }, { 3, 1 }, { 4, 2 }, { 5, 1 },
};
