#pragma once
// The attendee picker's page with the member search results.

#include <QWidget>

class KivoHierarchySearchTable;
class QAbstractItemModel;

class KivoSearchMemberPage : public QWidget
{
    Q_OBJECT
public:
    explicit KivoSearchMemberPage(QWidget *parent);

    void setModel(QAbstractItemModel *model);
    KivoHierarchySearchTable *table() const { return m_table; }

private:
    KivoHierarchySearchTable *m_table;
};
