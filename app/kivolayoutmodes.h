#pragma once
// Tables of the meeting's layout modes (the room engine's layout modes 1 gallery, 2 speech,
// 3 side by side, 4 embedded video, 5 data only).

#include <QList>
#include <QMap>
#include <QString>

// Icon name of the layout-mode item of each mode.
extern const QMap<int, QString> kKivoLayoutModeIcons;
// Modes that show no shared content (1, 2), and modes that do (3, 4, 5).
extern const QList<int> kKivoVideoLayoutModes;
extern const QList<int> kKivoSharingLayoutModes;
// In multi-screen mode a synchronised mode is replaced by its row: 1->1, 2->2, 3->1, 4->2, 5->1.
extern const QMap<int, int> kKivoMultiScreenLayoutModes;
