#pragma once
// The attendee picker's page with the organisation tree.

#include <QWidget>

class KivoHierarchyTree;
class QAbstractItemModel;

class KivoHierarchyPage : public QWidget
{
    Q_OBJECT
public:
    explicit KivoHierarchyPage(QWidget *parent);

    void setModel(QAbstractItemModel *model);
    KivoHierarchyTree *tree() const { return m_tree; }

private:
    KivoHierarchyTree *m_tree;
};
