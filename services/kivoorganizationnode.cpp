/*
 * Builds a tree of nodes out of nested maps, one node per map, recursing through the list under
 * the children key. Each node stores its index among its siblings, so its row is read without
 * searching the parent's list. Nodes built from a map are QObject children of the node above them.
 * Nodes appended by hand get a row but keep the QObject parent they came with, and the upward
 * lookup relies on that parent alone.
 */
#include "services/kivoorganizationnode.h"

#include "services/kivoaccountmodel.h"

namespace AccountService {

KivoOrganizationNode::KivoOrganizationNode(QObject *parent)
    : QObject(parent)
{
}

KivoOrganizationNode::~KivoOrganizationNode()
{
    // Deleting a child also removes it from QObject's own child list, so the base destructor does
    // not delete it a second time.
    qDeleteAll(m_children);
    m_children.clear();
}

void KivoOrganizationNode::fromMap(const QVariantMap &map)
{
    if (map.isEmpty())
        return;
    m_id = map.value(QStringLiteral("id")).toString();
    // A missing parent_id keeps the earlier value, while the other scalar keys reset their fields
    // when missing: without "level" the default 1 becomes 0.
    if (map.contains(QStringLiteral("parent_id")))
        m_parentId = map.value(QStringLiteral("parent_id")).toString();
    m_name = map.value(QStringLiteral("name")).toString();
    m_cellphone = map.value(QStringLiteral("cellphone")).toString();
    m_email = map.value(QStringLiteral("email")).toString();
    m_isUser = map.value(QStringLiteral("is_user")).toBool();
    m_canModify = map.value(QStringLiteral("can_modify")).toBool();
    m_disabled = map.value(QStringLiteral("disabled")).toBool();
    m_activated = map.value(QStringLiteral("activated")).toBool();
    m_memberCount = map.value(QStringLiteral("member_count")).toInt();
    m_level = map.value(QStringLiteral("level")).toInt();

    if (!map.contains(QStringLiteral("children")))
        return;
    const QVariantList children = map.value(QStringLiteral("children")).toList();
    for (int i = 0; i < children.size(); ++i) {
        auto *node = new KivoOrganizationNode(this);
        node->fromMap(children.at(i).toMap());
        node->m_row = i;
        m_children.append(node);
    }
}

void KivoOrganizationNode::appendChild(KivoOrganizationNode *child)
{
    child->m_row = m_children.size();
    m_children.append(child);
}

KivoOrganizationNode *KivoOrganizationNode::child(int index) const
{
    // The unsigned cast folds both bounds into one test: -1 becomes 4294967295, which lies past
    // the end of the list, and gives null.
    if (static_cast<uint>(index) >= static_cast<uint>(m_children.size()))
        return nullptr;
    return m_children.at(index);
}

KivoOrganizationNode *KivoOrganizationNode::parentNode() const
{
    return qobject_cast<KivoOrganizationNode *>(parent());
}

QString KivoOrganizationNode::avatarText() const
{
    return KivoAccountModel::avatarTextOf(m_name);
}

} // namespace AccountService
