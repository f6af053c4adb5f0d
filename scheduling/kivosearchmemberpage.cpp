/*
 * Fills a widget with the search result table, without margins, and gives that table its own
 * delegate and row metrics.
 */
#include "scheduling/kivosearchmemberpage.h"

#include "scheduling/kivohierarchysearchtable.h"
#include "scheduling/kivohierarchysearchtabledelegate.h"

#include <QVBoxLayout>

KivoSearchMemberPage::KivoSearchMemberPage(QWidget *parent)
    : QWidget(parent)
    , m_table(new KivoHierarchySearchTable(this))
{
    setObjectName(QStringLiteral("home_conference_memberselect_page_searchmember"));
    auto *delegate = new KivoHierarchySearchTableDelegate(m_table);
    delegate->setLayoutMetrics(34, 11, 8, 10, 6, 20);
    m_table->setItemDelegate(delegate);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_table);
}

// The model goes straight to the table; the page keeps no pointer to it.
void KivoSearchMemberPage::setModel(QAbstractItemModel *model)
{
    m_table->setModel(model);
}
