/*
 * Lets one tree fill the page without margins and passes each model on to it; the tree exists
 * before the constructor body runs.
 */
#include "scheduling/kivohierarchypage.h"

#include "scheduling/kivohierarchytree.h"

#include <QVBoxLayout>

KivoHierarchyPage::KivoHierarchyPage(QWidget *parent)
    : QWidget(parent)
    , m_tree(new KivoHierarchyTree(this))
{
    setObjectName(QStringLiteral("home_conference_memberselect_page_hierarchy"));
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree);
}

void KivoHierarchyPage::setModel(QAbstractItemModel *model)
{
    m_tree->setModel(model);
}
