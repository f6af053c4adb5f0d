#pragma once
// The organisation tree view of the attendee picker: a click on a row's mark (or on a member's
// name) turns the mark over and reports it; a click on a department's name opens or closes it.

#include <QPersistentModelIndex>
#include <QTreeView>

class KivoHierarchyTree : public QTreeView
{
    Q_OBJECT
public:
    explicit KivoHierarchyTree(QWidget *parent);

    void setModel(QAbstractItemModel *model) override;

signals:
    void checkStateChange(QString id, QString email, bool isUser, bool checked);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void onClicked(const QModelIndex &index);

    QPersistentModelIndex m_hovered;
};
