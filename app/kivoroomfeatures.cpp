/*
 * Spells the names of four room features; the text, not the constant's name, is what a feature
 * lookup has to match.
 */
#include "app/kivoroomfeatures.h"

const QString kKivoFeatureBigroomMessageEnable = QString::fromLatin1("bigroom_message_enable");
const QString kKivoFeatureMemberListVisible = QString::fromLatin1("member_list_visible");
const QString kKivoFeatureWhiteboardEnable = QString::fromLatin1("whiteboard_enable");
const QString kKivoFeatureJoinliveWindowVisible = QString::fromLatin1("joinlive_window_visible");
