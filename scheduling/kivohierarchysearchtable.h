#pragma once
// The attendee list view: hover cell tracking and the click on a row's check or delete mark.

#include <QTableView>

class KivoHierarchySearchTable : public QTableView
{
    Q_OBJECT
public:
    explicit KivoHierarchySearchTable(QWidget *parent);

    void setModel(QAbstractItemModel *model) override;

signals:
    void checkStateChange(int id, QString email, bool isChecked, bool isUser);
    void deleteItem(int id, QString email);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void onClicked(const QModelIndex &index);
};
