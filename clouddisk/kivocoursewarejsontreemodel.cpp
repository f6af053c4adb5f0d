/*
 * Turns nested folder JSON into a one-column Qt item model. load parses the text, buildNode copies
 * the folder entries recursively into nodes, and the model methods then read only those nodes. A
 * valid index carries a raw Node pointer, which is why the tree is replaced only inside a model
 * reset. disableFolder works on the JSON beforehand: the flag it writes is read by buildNode and
 * makes flags return an unselectable row.
 */
#include "clouddisk/kivocoursewarejsontreemodel.h"

#include "platform/oscompat/kivojsonreader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <vector>

namespace {
const int kFolderType = 0x10000000;
// Stands, while folders are disabled, for "every folder reached lies below a moved folder".
const QString kSubFolderMarker = QStringLiteral("flag_is_sub_folder_of_target");
// Kind of the JSON document the tree was built from (the QJsonValue type numbers).
const int kArrayDocument = 4;
const int kObjectDocument = 5;

// A missing key or a value of the wrong type reads as an empty object or 0, so a malformed entry
// just counts as no folder.
bool isFolderEntry(const QJsonValue &value)
{
    return value.isObject()
        && value.toObject().value(QStringLiteral("file_info")).toObject().value(QStringLiteral("type")).toInt()
        == kFolderType;
}
} // namespace

// Walks down from the node and returns a changed copy. Once the target is met, the marker travels
// on in place of the id and matches at every deeper level: with A > B > C and the id of B, A keeps
// its flag while B and C get false.
QJsonObject KivoCoursewareJsonTreeModel::disableFolder(const QJsonObject &node, const QString &id)
{
    QJsonObject result = node;
    QJsonObject info = result.value(QStringLiteral("file_info")).toObject();
    // Local to this call, so the marker reaches the folder's own subtree but not its siblings.
    QString passedId = id;
    if (info.value(QStringLiteral("id")).toString() == id || id == kSubFolderMarker) {
        info.insert(QStringLiteral("enable"), false);
        // The info object is a copy, so the change is lost unless it is put back.
        result.insert(QStringLiteral("file_info"), info);
        passedId = kSubFolderMarker;
    }
    QJsonArray folders;
    const QJsonArray entries = result.value(QStringLiteral("file_list")).toArray();
    for (const QJsonValue &entry : entries) {
        if (isFolderEntry(entry))
            folders.append(disableFolder(entry.toObject(), passedId));
    }
    result.insert(QStringLiteral("file_list"), folders);
    return result;
}

// One folder of the tree. A node owns its children; the parent pointer is a plain back link and is
// null only in the hidden root.
struct KivoCoursewareJsonTreeModel::Node
{
    bool enabled = true;
    QString id;
    QString name;
    int documentKind = 0;
    std::vector<std::unique_ptr<Node>> children;
    Node *parent = nullptr;

    // Position among the siblings, found by a linear search; the hidden root answers 0.
    int row() const
    {
        if (!parent)
            return 0;
        for (size_t i = 0; i < parent->children.size(); ++i) {
            if (parent->children[i].get() == this)
                return int(i);
        }
        return 0;
    }
};

KivoCoursewareJsonTreeModel::KivoCoursewareJsonTreeModel(QObject *parent)
    : QAbstractItemModel(parent)
    , m_root(new Node)
    , m_headers{QStringLiteral("key"), QStringLiteral("value")}
{
}

KivoCoursewareJsonTreeModel::~KivoCoursewareJsonTreeModel() = default;

bool KivoCoursewareJsonTreeModel::load(const QByteArray &json)
{
    // Parsing comes before the reset, so a failed read leaves the nodes and the indexes held by
    // views as they were.
    const QJsonDocument document = KivoJsonReader::read(json);
    if (document.isNull())
        return false;

    beginResetModel();
    // Frees the old nodes and with them what existing indexes point to, so this has to stay
    // between beginResetModel and endResetModel.
    m_root.reset(new Node);
    std::unique_ptr<Node> top;
    if (document.isArray()) {
        top = buildNode(QJsonValue(document.array()), m_root.get());
        m_root->documentKind = kArrayDocument;
    } else {
        top = buildNode(QJsonValue(document.object()), m_root.get());
        m_root->documentKind = kObjectDocument;
    }
    // The hidden root gets exactly one child. For an array, or an object that is no folder entry,
    // that child is a row with no name and no children.
    m_root->children.push_back(std::move(top));
    endResetModel();
    return true;
}

std::unique_ptr<KivoCoursewareJsonTreeModel::Node> KivoCoursewareJsonTreeModel::buildNode(const QJsonValue &value,
                                                                                         Node *parent)
{
    std::unique_ptr<Node> node(new Node);
    node->parent = parent;
    if (!isFolderEntry(value))
        return node;

    const QJsonObject object = value.toObject();
    const QJsonObject info = object.value(QStringLiteral("file_info")).toObject();
    node->id = info.value(QStringLiteral("id")).toString();
    node->name = info.value(QStringLiteral("name")).toString();
    // A flag that is missing or not a boolean counts as enabled.
    node->enabled = info.value(QStringLiteral("enable")).toBool(true);
    const QJsonArray entries = object.value(QStringLiteral("file_list")).toArray();
    for (const QJsonValue &entry : entries) {
        // The node lives on the heap, so the parent pointer given to its children stays valid when
        // the unique_ptr is returned.
        if (isFolderEntry(entry))
            node->children.push_back(buildNode(entry, node.get()));
    }
    return node;
}

KivoCoursewareJsonTreeModel::Node *KivoCoursewareJsonTreeModel::nodeOf(const QModelIndex &index) const
{
    // An invalid index stands for the hidden root, so rowCount() without a parent counts the top
    // rows.
    return index.isValid() ? static_cast<Node *>(index.internalPointer()) : m_root.get();
}

QModelIndex KivoCoursewareJsonTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0 || column >= columnCount(parent) || (parent.isValid() && parent.column() != 0))
        return QModelIndex();
    Node *parentNode = nodeOf(parent);
    if (row >= int(parentNode->children.size()))
        return QModelIndex();
    return createIndex(row, column, parentNode->children[size_t(row)].get());
}

QModelIndex KivoCoursewareJsonTreeModel::parent(const QModelIndex &index) const
{
    if (!index.isValid())
        return QModelIndex();
    Node *parentNode = nodeOf(index)->parent;
    // The hidden root has no index of its own; its children report an invalid parent, which marks
    // them as top level for Qt.
    if (!parentNode || parentNode == m_root.get())
        return QModelIndex();
    return createIndex(parentNode->row(), 0, parentNode);
}

int KivoCoursewareJsonTreeModel::rowCount(const QModelIndex &parent) const
{
    // Only column 0 has children, the same rule that index applies.
    if (parent.column() > 0)
        return 0;
    return int(nodeOf(parent)->children.size());
}

int KivoCoursewareJsonTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant KivoCoursewareJsonTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const Node *node = nodeOf(index);
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return node->name;
    if (role == IdRole)
        return node->id;
    return QVariant();
}

Qt::ItemFlags KivoCoursewareJsonTreeModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags result = QAbstractItemModel::flags(index);
    // Only the folder's own flag is looked at, so a disabled subtree needs the flag on each of its
    // folders, as disableFolder sets it.
    if (index.isValid() && !nodeOf(index)->enabled)
        result &= ~(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return result;
}

QVariant KivoCoursewareJsonTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    return section >= 0 && section < m_headers.size() ? m_headers.at(section) : QString();
}

bool KivoCoursewareJsonTreeModel::setData(const QModelIndex &, const QVariant &, int)
{
    return false;
}
