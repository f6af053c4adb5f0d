/*
 * Holds the attendee rows along with the search word, the mode flags and the hovered cell that the
 * table and its delegate work from. Column 0 packs a row's fields into one string list, and column
 * 1 carries the check state. Replacing, adding or removing rows resets the model, whereas the
 * setters for keyword, modes and hover send no signal. Those are best called before the rows are
 * set, or followed by a repaint.
 */
#include "scheduling/kivohierarchysearchtablemodel.h"

#include "services/kivoaccountmodel.h"
#include "services/kivoaccountservice.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivopreference.h"

#include <QColor>
#include <QStringList>

namespace {
// A missing service or preference counts as off. The constructor asks once, so a setting that
// changes later does not reach an existing model through this call.
bool readShowCellphones()
{
    KivoCoreService *core = KivoCoreService::instance();
    KivoAppMiscService *misc = core ? core->appMiscService() : nullptr;
    KivoPreference *preference = misc ? misc->preference() : nullptr;
    return preference && preference->getServerConfig(1).toInt() == 1;
}
} // namespace

KivoHierarchySearchTableModel::KivoHierarchySearchTableModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_showCellphones(readShowCellphones())
{
}

bool KivoHierarchySearchTableModel::isSignedInAccount(int id)
{
    KivoCoreService *core = KivoCoreService::instance();
    KivoAccountService *account = core ? core->accountService() : nullptr;
    const QSharedPointer<AccountService::KivoAccountModel> current =
        account ? account->currentAccount() : QSharedPointer<AccountService::KivoAccountModel>();
    // The sign test has to precede the cast: -1, the id of a section title, would turn into
    // 4294967295. With nobody signed in the result is false.
    return current && id > 0 && quint32(id) == current->m_id;
}

QString KivoHierarchySearchTableModel::avatarText(const QString &name)
{
    // Returns empty and one-letter names whole, which also keeps at(0) below from reading an empty
    // string. "Alice" becomes "Al", while a name that starts in the tested range gives its last
    // two characters.
    if (name.size() < 2)
        return name;
    const ushort first = name.at(0).unicode();
    if (first >= 0x4E00 && first <= 0x9FA5)
        return name.right(2);
    return name.left(2);
}

int KivoHierarchySearchTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_items.size();
}

int KivoHierarchySearchTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant KivoHierarchySearchTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return QVariant();
    const KivoHierarchySearchItem &item = m_items.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        // The delegate reads these entries by position, so a new one belongs at the end and the
        // order must stay.
        if (index.column() == 0)
            return QStringList{QString::number(item.id), item.name, item.cellphone, item.email,
                               item.isUser ? QStringLiteral("1") : QStringLiteral("0"),
                               avatarText(item.name), m_keyword, item.countryCode};
        if (!m_deletable && !m_checkable)
            return QString(QLatin1String(""));
        return QVariant();
    case Qt::BackgroundRole:
        // Both cells of the hovered row get the darker shade, whichever of the two the pointer is
        // in.
        return QColor(index.row() == m_hoverRow ? "#f5f5f5" : "#FFFFFF");
    case NameRole:
        if (item.id == -1 || item.id == -2)
            return QVariant();
        return item.name;
    case LockedRole:
        return item.locked;
    case IdRole:
        return item.id;
    case CheckRole:
        if (index.column() != 1)
            return QVariant();
        // The host and the signed-in user have no check state to offer; the delegate draws the
        // disabled mark for them.
        if (item.isUser && (item.locked || isSignedInAccount(item.id)))
            return QVariant();
        return int(item.checked ? Qt::Checked : Qt::Unchecked);
    default:
        return QVariant();
    }
}

bool KivoHierarchySearchTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= m_items.size())
        return false;
    // Only two combinations can be written: the check in column 1 and the name in column 0. Others
    // return false without a signal.
    if (role == CheckRole && index.column() == 1)
        m_items[index.row()].checked = value.toInt() == Qt::Checked;
    else if (role == Qt::DisplayRole && index.column() == 0)
        m_items[index.row()].name = value.toString();
    else
        return false;
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags KivoHierarchySearchTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return Qt::NoItemFlags;
    // A hint row can be neither selected nor enabled, unlike a section title.
    if (m_items.at(index.row()).id == -2)
        return Qt::NoItemFlags;
    if (index.column() == 1 && m_checkable)
        return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

bool KivoHierarchySearchTableModel::eventFilter(QObject *, QEvent *)
{
    return false;
}

// Rows and keyword change inside one reset, so no view paints new rows with the old search word.
void KivoHierarchySearchTableModel::setItems(const QVector<KivoHierarchySearchItem> &items,
                                             const QString &keyword)
{
    beginResetModel();
    m_items = items;
    m_keyword = keyword;
    endResetModel();
}

// Uses a full reset even for one row, so views lose their selection and stored indexes become
// invalid.
void KivoHierarchySearchTableModel::addItem(const KivoHierarchySearchItem &item)
{
    beginResetModel();
    m_items.append(item);
    endResetModel();
}

// Removes the first row with this id and returns at once, since the row count has changed. An
// unknown id causes no reset.
void KivoHierarchySearchTableModel::removeItemById(int id)
{
    for (int row = 0; row < m_items.size(); ++row) {
        if (m_items.at(row).id == id) {
            beginResetModel();
            m_items.remove(row);
            endResetModel();
            return;
        }
    }
}

void KivoHierarchySearchTableModel::clear()
{
    beginResetModel();
    m_items.clear();
    m_keyword.clear();
    endResetModel();
}

void KivoHierarchySearchTableModel::setKeyword(const QString &keyword)
{
    m_keyword = keyword;
}

void KivoHierarchySearchTableModel::setDeletable(bool deletable)
{
    m_deletable = deletable;
}

void KivoHierarchySearchTableModel::setCheckable(bool checkable)
{
    m_checkable = checkable;
}

// Compares the name as well because several people known only by e-mail can share id 0. The reset
// makes views read all rows again, even if none matched.
void KivoHierarchySearchTableModel::setCheckedByIdAndName(int id, const QString &name, bool checked)
{
    beginResetModel();
    for (KivoHierarchySearchItem &item : m_items) {
        if (item.id == id && item.name == name)
            item.checked = checked;
    }
    endResetModel();
}

// Only stores the cell; the table does the repainting. -1 for both means that no cell is hovered.
void KivoHierarchySearchTableModel::setHoverCell(int row, int column)
{
    m_hoverRow = row;
    m_hoverColumn = column;
}
