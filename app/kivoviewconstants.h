#pragma once
// Fixed sizes and colours of two views of the meeting window: the participants panel's row
// painter and the video window beside shared content.

#include <QColor>
#include <QSize>

// Participants panel (KivoMemberListDelegate, KivoMemberListWidget).
extern const QSize kKivoMemberListIconSize;      // status icons of a member row, 16 x 16
extern const int kKivoMemberListRowHeight;       // 40
extern const QColor kKivoMemberListBrushColor;   // "#1f2022"
extern const QColor kKivoMemberListPenColor;     // "#b3b6ba"
extern const QColor kKivoMemberListLevelColor;   // "#0a84fe": level mark inside the microphone icon

// Video beside shared content (KivoSharingEmbedVideoPage).
extern const QSize kKivoSharingEmbedVideoInitialSize;  // 314 x 181
extern const QSize kKivoSharingEmbedVideoMaximumSize;  // 640 x 360
extern const QSize kKivoSharingEmbedVideoMinimumSize;  // 282 x 163
