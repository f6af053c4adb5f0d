#pragma once
// Table view of the sharing modules open in the room: one 36-pixel row per module, no headers,
// no grid, whole-row selection, hover tracking and a thin floating scroll bar. Its owner sets
// the model, the painter and the column width. Clicks and Return activate a row, a click on the
// pause icon of the local user's own media file pauses it; a read-only model refuses both.
// Installed as an event filter on another object, it keeps wheel turns at either end of the
// list from reaching that object.

#include <QModelIndex>
#include <QPoint>
#include <QTableView>

class KivoCurrentSharingModuleList : public QTableView
{
    Q_OBJECT

public:
    explicit KivoCurrentSharingModuleList(QWidget *parent);
    ~KivoCurrentSharingModuleList() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

protected slots:
    void onClicked(QModelIndex index);

private:
    // Where the last mouse button was released, in viewport coordinates.
    QPoint m_lastReleasePos;
};
