/*
 * Turns clicks on the organisation tree into check mark changes and highlights the row under the
 * pointer. Qt's clicked signal feeds onClicked, which asks KivoHierarchyTreeModel for the row's
 * node, then either opens the branch or flips the mark, writes it through the model so that the
 * row repaints, and emits checkStateChange. Hover is shown as a row selection, and m_hovered
 * remembers the last index so that the selection is touched only when the pointer reaches another
 * cell.
 */
#include "scheduling/kivohierarchytree.h"

#include "platform/kivoutils/kivofloatscrollbar.h"
#include "scheduling/kivohierarchytreedelegate.h"
#include "scheduling/kivohierarchytreemodel.h"
#include "services/kivoorganizationnode.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>

using AccountService::KivoOrganizationNode;

KivoHierarchyTree::KivoHierarchyTree(QWidget *parent)
    : QTreeView(parent)
{
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setIndentation(8);
    header()->hide();
    auto *bar = new KivoFloatScrollBar(Qt::Vertical, this, QStringLiteral("floatscrollbar"));
    bar->setFixedWidth(4);
    bar->setPosOffset(QPoint(0, 0));
    connect(this, &QAbstractItemView::clicked, this, &KivoHierarchyTree::onClicked);
    setItemDelegate(new KivoHierarchyTreeDelegate(this));
}

void KivoHierarchyTree::setModel(QAbstractItemModel *model)
{
    // The base call comes first because the header has no sections to size until a model gives it
    // columns.
    QTreeView::setModel(model);
    setColumnWidth(0, 238);
    setColumnWidth(1, 40);
}

void KivoHierarchyTree::onClicked(const QModelIndex &index)
{
    auto *treeModel = qobject_cast<KivoHierarchyTreeModel *>(model());
    KivoOrganizationNode *node = treeModel && index.isValid() ? treeModel->nodeOf(index) : nullptr;
    if (!node)
        return;
    if (index.column() == 0) {
        // A department without children falls through and is handled like a member.
        if (node->childCount() > 0) {
            setExpanded(index, !isExpanded(index));
            return;
        }
        // A leaf's name stands for its mark.
        const QModelIndex mark = index.sibling(index.row(), 1);
        const QVariant shown = mark.data(KivoHierarchyTreeModel::CheckRole);
        // For a row with a readable mark this writes back the value just read; the flip itself
        // happens when the clicked signal below re-enters onClicked with column 1.
        treeModel->setData(mark, shown.isValid() ? shown.toInt() : int(Qt::Unchecked),
                           KivoHierarchyTreeModel::CheckRole);
        emit clicked(mark);
        return;
    }
    node->setChecked(!node->isChecked());
    if (KivoHierarchyTreeModel::isSignedInMember(node))
        return;
    // The node already holds the new value; going through setData is what sends dataChanged.
    treeModel->setData(index, int(node->isChecked() ? Qt::Checked : Qt::Unchecked), KivoHierarchyTreeModel::CheckRole);
    emit checkStateChange(node->m_id, node->m_email, node->m_isUser, node->isChecked());
}

void KivoHierarchyTree::mouseMoveEvent(QMouseEvent *event)
{
    QTreeView::mouseMoveEvent(event);
    const QModelIndex under = indexAt(event->pos());
    if (under == QModelIndex(m_hovered))
        return;
    m_hovered = under;
    if (!selectionModel())
        return;
    if (under.isValid())
        selectionModel()->select(under, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    else
        selectionModel()->clearSelection();
}

void KivoHierarchyTree::leaveEvent(QEvent *event)
{
    QTreeView::leaveEvent(event);
    m_hovered = QModelIndex();
    if (selectionModel())
        selectionModel()->clearSelection();
}

void KivoHierarchyTree::mouseReleaseEvent(QMouseEvent *event)
{
    QTreeView::mouseReleaseEvent(event);
}
