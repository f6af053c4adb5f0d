/*
 * Exposes a tree of KivoOrganizationNode objects to Qt as two columns, with the check mark on the
 * second. Each index carries its node pointer, so nodeOf leads from a view row to the node and
 * parent climbs back through the nodes. initData hangs the loaded tree under a hidden root and
 * fills m_nodes; after that updateData finds a node by id and sets its mark without walking the
 * tree. The mark itself is stored in the node, which the tree view also changes directly.
 */
#include "scheduling/kivohierarchytreemodel.h"

#include "platform/oscompat/kivolog.h"
#include "scheduling/kivohierarchysearchtablemodel.h"
#include "services/kivoorganizationnode.h"

#include <QQueue>

using AccountService::KivoOrganizationNode;

namespace {
constexpr char kModule[] = "Conference";

const char *boolText(bool value)
{
    return value ? "true" : "false";
}
} // namespace

KivoHierarchyTreeModel::KivoHierarchyTreeModel(QObject *parent)
    : QAbstractItemModel(parent)
    , m_root(new KivoOrganizationNode(nullptr))
{
}

KivoHierarchyTreeModel::~KivoHierarchyTreeModel()
{
    delete m_root;
}

KivoOrganizationNode *KivoHierarchyTreeModel::nodeOf(const QModelIndex &index) const
{
    // An invalid index stands for the hidden root, which makes the root's children the top-level
    // rows.
    return index.isValid() ? static_cast<KivoOrganizationNode *>(index.internalPointer()) : m_root;
}

QModelIndex KivoHierarchyTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column < 0 || column >= 2 || (parent.isValid() && parent.model() != this))
        return QModelIndex();
    KivoOrganizationNode *owner = nodeOf(parent);
    KivoOrganizationNode *child = owner ? owner->child(row) : nullptr;
    if (!child)
        return QModelIndex();
    const QModelIndex made = createIndex(row, column, child);
    // The index is remembered on the node so that updateData can notify the view without searching
    // for the row. It holds whichever column was asked for last, and a node that was never indexed
    // has none.
    child->setProperty("index_value", QVariant::fromValue(made));
    return made;
}

QModelIndex KivoHierarchyTreeModel::parent(const QModelIndex &index) const
{
    if (!index.isValid())
        return QModelIndex();
    KivoOrganizationNode *node = nodeOf(index);
    KivoOrganizationNode *owner = node ? node->parentNode() : nullptr;
    // The root must not appear as a row, so its children report no parent.
    if (!owner || owner == m_root)
        return QModelIndex();
    // Parents are given as column 0, matching rowCount, which reports children for that column
    // only.
    return createIndex(owner->row(), 0, owner);
}

int KivoHierarchyTreeModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    KivoOrganizationNode *node = nodeOf(parent);
    return node ? node->childCount() : 0;
}

int KivoHierarchyTreeModel::columnCount(const QModelIndex &) const
{
    return 2;
}

int KivoHierarchyTreeModel::memberNumber(const KivoOrganizationNode *node)
{
    // Drops the leading letter: "u17" gives 17, and text that is not a number gives 0. A
    // department id has no letter, so "17" would give 7; test m_isUser before relying on the
    // result.
    return node ? node->m_id.mid(1).toInt() : 0;
}

bool KivoHierarchyTreeModel::isSignedInMember(const KivoOrganizationNode *node)
{
    return node && node->m_isUser && KivoHierarchySearchTableModel::isSignedInAccount(memberNumber(node));
}

bool KivoHierarchyTreeModel::isLocked(const KivoOrganizationNode *node) const
{
    if (!node || !node->m_isUser)
        return false;
    const int number = memberNumber(node);
    return number == m_hostId || isSignedInMember(node);
}

QVariant KivoHierarchyTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() != 1 || role != CheckRole)
        return QVariant();
    const KivoOrganizationNode *node = nodeOf(index);
    // A locked row gives an empty value rather than a state, whatever the node holds.
    if (!node || isLocked(node))
        return QVariant();
    return int(node->isChecked() ? Qt::Checked : Qt::Unchecked);
}

bool KivoHierarchyTreeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    KivoOrganizationNode *node = index.isValid() ? nodeOf(index) : nullptr;
    if (!node)
        return false;
    if ((role == CheckRole && index.column() == 1) || (role == Qt::DisplayRole && index.column() == 1)) {
        // Only the value 2 (Qt::Checked) sets the mark. Passing true converts to 1 and clears it,
        // so callers hand over a Qt::CheckState.
        node->setChecked(value.toInt() == Qt::Checked);
    } else if (role == Qt::DisplayRole && index.column() == 0) {
        node->m_name = value.toString();
    } else {
        return false;
    }
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags KivoHierarchyTreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() == 1)
        return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

QVariant KivoHierarchyTreeModel::headerData(int, Qt::Orientation, int) const
{
    return QVariant();
}

void KivoHierarchyTreeModel::initData(KivoOrganizationNode *top, int hostId)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    beginResetModel();
    if (top) {
        top->setParent(m_root);
        m_root->appendChild(top);
        QQueue<KivoOrganizationNode *> pending;
        pending.enqueue(top);
        // Walks the subtree breadth first. If two nodes share an id, the one met later replaces
        // the earlier one in the map.
        while (!pending.isEmpty()) {
            KivoOrganizationNode *node = pending.dequeue();
            m_nodes.insert(node->m_id, node);
            for (int i = 0; i < node->childCount(); ++i)
                pending.enqueue(node->child(i));
        }
    }
    // Set before the reset ends, because the view then reads the rows again and isLocked depends
    // on the host id.
    m_hostId = hostId;
    endResetModel();
}

void KivoHierarchyTreeModel::updateData(int id, bool isUser, bool checked)
{
    KIVO_LOG(kModule, "[%s][%s] id: %d, isUser: %s, isChecked: %s", id, boolText(isUser), boolText(checked));
    if (id == m_hostId)
        return;
    // The prefix keeps the two kinds apart: member 17 is looked up as "u17", department 17 as
    // "17".
    const QString key = isUser ? QStringLiteral("u%1").arg(id) : QString::number(id);
    KivoOrganizationNode *node = m_nodes.value(key);
    if (!node)
        return;
    node->setChecked(checked);
    const QModelIndex index = node->property("index_value").value<QModelIndex>();
    KIVO_LOG(kModule, "[%s][%s] emit datachange isChecked: %s", boolText(checked));
    // A row the view has not asked for yet needs no signal; its mark is read from the node once it
    // is shown.
    if (index.isValid()) {
        // The mark lives on column 1; the view repaints it whichever column was indexed last.
        const QModelIndex mark = index.sibling(index.row(), 1);
        emit dataChanged(index, mark, {CheckRole});
    }
}
