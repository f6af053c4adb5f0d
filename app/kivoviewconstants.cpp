/*
 * Sets the sizes and colours that two meeting views share with their helpers.
 */
#include "app/kivoviewconstants.h"

const QSize kKivoMemberListIconSize(16, 16);
const int kKivoMemberListRowHeight = 40;
const QColor kKivoMemberListBrushColor(QStringLiteral("#1f2022"));
const QColor kKivoMemberListPenColor(QStringLiteral("#b3b6ba"));
const QColor kKivoMemberListLevelColor(QStringLiteral("#0a84fe"));

// Lies between the limits below in both directions: 282 <= 314 <= 640 and 163 <= 181 <= 360.
const QSize kKivoSharingEmbedVideoInitialSize(314, 181);
const QSize kKivoSharingEmbedVideoMaximumSize(640, 360);
const QSize kKivoSharingEmbedVideoMinimumSize(282, 163);
