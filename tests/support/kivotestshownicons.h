#pragma once
// What a window last put on the screen, read from its backing store (not painted anew for the
// test), and which icons a participants list row shows there: the row painter's microphone
// and camera icons, right-aligned in the row.

#include <QImage>
#include <QModelIndex>
#include <QString>

class QTableView;
class QWidget;

class KivoTestShownIcons
{
public:
    // The picture of the window holding `widget` as the platform shows it; null when it has none.
    static QImage windowAsShown(const QWidget *widget);
    // The row's microphone and camera as shown, "MIC CAM" (1 on, 0 off); empty when the row
    // is not on the screen.
    static QString memberRow(const QTableView *table, const QModelIndex &index);
};
