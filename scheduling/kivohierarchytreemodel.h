#pragma once
// The company's organisation tree for the attendee picker: departments and members with a check
// mark each. The marks show what the conference service reports; the model works out nothing.

#include <QAbstractItemModel>
#include <QHash>

namespace AccountService {
class KivoOrganizationNode;
}

class KivoHierarchyTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    // Role of a row's check mark on column 1.
    static constexpr int CheckRole = Qt::UserRole + 1;

    explicit KivoHierarchyTreeModel(QObject *parent);
    ~KivoHierarchyTreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Takes the top node (and its subtree) into the tree and indexes every node by its id.
    void initData(AccountService::KivoOrganizationNode *top, int hostId);
    // Sets the mark of a member ("u" + id) or a department (the id) the service reported.
    void updateData(int id, bool isUser, bool checked);

    AccountService::KivoOrganizationNode *nodeOf(const QModelIndex &index) const;
    AccountService::KivoOrganizationNode *node(const QString &id) const { return m_nodes.value(id); }
    int hostId() const { return m_hostId; }
    // A member row whose mark cannot change: the host's and the signed-in user's.
    bool isLocked(const AccountService::KivoOrganizationNode *node) const;
    static int memberNumber(const AccountService::KivoOrganizationNode *node);
    static bool isSignedInMember(const AccountService::KivoOrganizationNode *node);

private:
    AccountService::KivoOrganizationNode *m_root = nullptr;
    int m_hostId = 0;
    QHash<QString, AccountService::KivoOrganizationNode *> m_nodes;
};
