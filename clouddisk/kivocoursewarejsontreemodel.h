#pragma once
// Read-only tree of the folders of a cloud space, built from the folder-tree JSON of the cloud
// disk ({"file_info": {...}, "file_list": [...]}). Files are left out; a folder whose
// "file_info"."enable" is false is shown but can be neither selected nor chosen.

#include <QAbstractItemModel>
#include <QByteArray>
#include <QJsonObject>
#include <QStringList>

#include <memory>

class QJsonValue;

class KivoCoursewareJsonTreeModel : public QAbstractItemModel
{
public:
    // The folder id of an index.
    static constexpr int IdRole = Qt::UserRole + 1;

    explicit KivoCoursewareJsonTreeModel(QObject *parent = nullptr);
    ~KivoCoursewareJsonTreeModel() override;

    // Rebuilds the tree from the JSON text inside a model reset. False, with the model
    // unchanged, when the bytes are no JSON document.
    bool load(const QByteArray &json);
    // The folder tree with every folder that lies at or below `id` marked "enable": false, files
    // dropped (what the move-to view loads while folders are moved).
    static QJsonObject disableFolder(const QJsonObject &node, const QString &id);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    struct Node;
    static std::unique_ptr<Node> buildNode(const QJsonValue &value, Node *parent);
    Node *nodeOf(const QModelIndex &index) const;

    std::unique_ptr<Node> m_root;
    QStringList m_headers;
};
