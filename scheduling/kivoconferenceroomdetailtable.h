#pragma once
// A view of the occupancy grid (time scale, room list, occupancy lanes or hover strip): no grid,
// no headers, fixed sections, pointer tracking that highlights the row under the pointer in all
// views of the model, and the choice of a free room by its mark.

#include <QTableView>

class KivoConferenceRoomDetailTable : public QTableView
{
    Q_OBJECT

public:
    explicit KivoConferenceRoomDetailTable(QWidget *parent = nullptr);
    ~KivoConferenceRoomDetailTable() override;

signals:
    // A free room was chosen by its mark in this view.
    void selectChanged(int id, QString name, int capacity);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void onClicked(const QModelIndex &index);
};
