/*
 * Holds a flat table of rows, each a checked flag plus a document, and serves it to views and to
 * the title delegate, which receives a whole TitleInfo through DisplayRole. Size and time texts
 * are prepared by updateTexts and kept by document id, so data only looks them up. Changes to rows
 * and checks are announced as full model resets, while updateTexts reports just its cells. Check
 * changes go out as checkStateChanged and edits as renameRequest, with the title left as it was.
 */
#include "clouddisk/kivocoursewarelistmodel.h"

#include "app/kivoiconnames.h"
#include "app/kivouitexts.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/oscompat/kivolog.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>

namespace {
const char *const kModule = "Courseware";
const int kTextAlignment = Qt::AlignLeft | Qt::AlignVCenter;

QString numberedFolderName(int number)
{
    return kText_file_folder_create_prefix + kText_file_folder_create_left_brackets + QString::number(number)
        + kText_file_folder_create_right_brackets;
}

// The number of a numbered folder name as comparable digits (no leading zeros).
QString folderNumberDigits(const QString &name)
{
    // Expects a name with a number, not the bare prefix. The digits stay text, so a long number
    // cannot overflow; 007 becomes 7, and the last digit is kept, so 000 becomes 0.
    const int start = kText_file_folder_create_prefix.size() + kText_file_folder_create_left_brackets.size();
    QString digits = name.mid(start, name.size() - start - kText_file_folder_create_right_brackets.size());
    while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    return digits;
}
} // namespace

KivoCoursewareListModel::KivoCoursewareListModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    qRegisterMetaType<TitleInfo>("KivoCoursewareListModel::TitleInfo");
    KivoThemer *themer = KivoThemer::instance();
    const QList<QPair<int, QString>> icons{
        {KivoDocumentModelQt::TypePpt, kKivoIconFormatPpt},     {KivoDocumentModelQt::TypeDoc, kKivoIconFormatDoc},
        {KivoDocumentModelQt::TypeXls, kKivoIconFormatXlsx},    {KivoDocumentModelQt::TypePdf, kKivoIconFormatPdf},
        {KivoDocumentModelQt::TypeImage, kKivoIconFormatImage}, {KivoDocumentModelQt::TypeTxt, kKivoIconFormatTxt},
        {KivoDocumentModelQt::TypeFolder, kKivoIconFormatFolder},
    };
    for (const auto &icon : icons)
        m_icons.insert(icon.first, themer->truncateIcon(icon.second, QIcon::Normal));
    m_otherIcon = themer->truncateIcon(kKivoIconFormatOther, QIcon::Normal);
    m_textColor = QColor(themer->themeItem(QStringLiteral("$clr_text3")).toString());
}

KivoCoursewareListModel::~KivoCoursewareListModel() = default;

int KivoCoursewareListModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: cells have no children.
    return parent.isValid() ? 0 : m_rows.size();
}

int KivoCoursewareListModel::columnCount(const QModelIndex &) const
{
    return ColumnCount;
}

// Gives null for an invalid index, a row out of range or a row without a document, so callers need
// one test. The pointer goes into m_rows and is good only until the rows change.
const KivoCoursewareListModel::Row *KivoCoursewareListModel::rowAt(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size() || !m_rows.at(index.row()).document)
        return nullptr;
    return &m_rows.at(index.row());
}

KivoCoursewareListModel::TitleInfo KivoCoursewareListModel::titleInfo(const DocumentModel &document) const
{
    TitleInfo info;
    info.icon = m_icons.value(document->type(), m_otherIcon);
    info.state = document->state();
    info.cached = document->isCached();
    info.complete = document->isReady();
    info.isFolder = document->isFolder();
    info.cacheProgress = document->cacheProgress();
    info.uploadProgress = document->uploadProgress();
    info.title = document->title();
    info.errorCode = document->errorCode();
    return info;
}

QVariant KivoCoursewareListModel::data(const QModelIndex &index, int role) const
{
    const Row *row = rowAt(index);
    if (!row)
        return QVariant();
    const DocumentModel &document = row->document;
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case TitleColumn:
            return QVariant::fromValue(titleInfo(document));
        case SizeColumn:
            // An id without prepared texts gives an empty pair, so the cell stays blank; nothing
            // is formatted here.
            return m_texts.value(document->id()).first;
        case TimeColumn:
            return m_texts.value(document->id()).second;
        case IdColumn:
            return document->id();
        case BytesColumn:
            return uint(document->size());
        default:
            return QVariant();
        }
    case Qt::ToolTipRole:
        return document->title();
    case Qt::TextAlignmentRole:
        return kTextAlignment;
    case Qt::ForegroundRole:
        return m_textColor;
    case Qt::CheckStateRole:
        if (index.column() == CheckColumn)
            return int(row->checked ? Qt::Checked : Qt::Unchecked);
        return QVariant();
    case TypeRole:
        return document->type();
    case SizeRole:
        return uint(document->size());
    case TimestampRole:
        return quint64(document->timestamp());
    default:
        return QVariant();
    }
}

QVariant KivoCoursewareListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return kTextAlignment;
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case TitleColumn:
        return QString(kText_file_header_name);
    case SizeColumn:
        return QString(kText_file_header_size);
    case TimeColumn:
        return QString(kText_file_header_modification_time);
    default:
        return QString();
    }
}

// Only the check column depends on m_checkable. The editable flag on the title column is what lets
// a view open the delegate's rename editor.
Qt::ItemFlags KivoCoursewareListModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags result = QAbstractTableModel::flags(index);
    if (index.column() == CheckColumn)
        result.setFlag(Qt::ItemIsUserCheckable, m_checkable);
    else if (index.column() == TitleColumn)
        result |= Qt::ItemIsEditable;
    return result;
}

// Every call resets the model, whatever the role, and returns true. Signals follow endResetModel
// so that listeners read the new state; the rows keep their order, so index still names the same
// cell for renameRequest. An index out of range changes no check, but checkStateChanged is still
// sent.
bool KivoCoursewareListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const bool inRange = index.isValid() && index.row() >= 0 && index.row() < m_rows.size();
    beginResetModel();
    if (role == Qt::CheckStateRole && inRange)
        m_rows[index.row()].checked = value.toInt() == Qt::Checked;
    endResetModel();
    if (role == Qt::CheckStateRole)
        emit checkStateChanged();
    else if (role == Qt::EditRole)
        emit renameRequest(index, value.toString());
    return true;
}

void KivoCoursewareListModel::setCheckable(bool checkable)
{
    m_checkable = checkable;
}

bool KivoCoursewareListModel::isCheckable() const
{
    return m_checkable;
}

// New rows start unchecked and null documents are skipped. Ids are not compared with the existing
// rows, so adding a document twice gives two rows that share one texts entry.
void KivoCoursewareListModel::addDocuments(const QVector<DocumentModel> &documents)
{
    beginResetModel();
    for (const DocumentModel &document : documents) {
        if (!document)
            continue;
        KIVO_LOG(kModule, "[%s][%s] %s", document->toString().toUtf8().constData());
        m_rows.append(Row{false, document});
        updateTexts(document, true);
    }
    endResetModel();
}

void KivoCoursewareListModel::clear()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    beginResetModel();
    m_rows.clear();
    m_texts.clear();
    endResetModel();
}

void KivoCoursewareListModel::refresh()
{
    beginResetModel();
    endResetModel();
}

// Writes the rows directly instead of through setData, so there is one reset and one signal for
// the whole list.
void KivoCoursewareListModel::setAllChecked(bool checked)
{
    beginResetModel();
    for (Row &row : m_rows)
        row.checked = checked;
    endResetModel();
    emit checkStateChanged();
}

// Accepts an index of any column and redirects to the check column of its row; setData does the
// reset and sends the signal.
void KivoCoursewareListModel::toggleCheck(const QModelIndex &index)
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return;
    const bool checked = m_rows.at(index.row()).checked;
    setData(this->index(index.row(), CheckColumn), checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

// Ids come in row order, and checkedDocuments walks the same rows with the same test, so the two
// lists match entry by entry.
QStringList KivoCoursewareListModel::checkedIds() const
{
    QStringList ids;
    for (const Row &row : m_rows) {
        if (row.checked && row.document)
            ids << row.document->id();
    }
    return ids;
}

QVector<DocumentModel> KivoCoursewareListModel::checkedDocuments() const
{
    QVector<DocumentModel> documents;
    for (const Row &row : m_rows) {
        if (row.checked && row.document)
            documents << row.document;
    }
    return documents;
}

DocumentModel KivoCoursewareListModel::documentAt(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return DocumentModel();
    return m_rows.at(index.row()).document;
}

DocumentModel KivoCoursewareListModel::documentById(const QString &id) const
{
    for (const Row &row : m_rows) {
        if (row.document && row.document->id() == id)
            return row.document;
    }
    return DocumentModel();
}

// Linear search: the first match wins, and an unknown id gives an invalid index. The column lets
// the caller address the cell it wants to use.
QModelIndex KivoCoursewareListModel::indexOfId(const QString &id, int column) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).document && m_rows.at(i).document->id() == id)
            return index(i, column);
    }
    return QModelIndex();
}

QModelIndex KivoCoursewareListModel::indexOfName(const QString &name, int column) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).document && m_rows.at(i).document->title() == name)
            return index(i, column);
    }
    return QModelIndex();
}

// Describes one row whether it is checked or not; a null document leaves the defaults. Unlike the
// version for the checked rows, it does not fill items or multiple.
KivoCoursewareListModel::SelectionInfo KivoCoursewareListModel::selectionInfo(const QModelIndex &index) const
{
    SelectionInfo info;
    const DocumentModel document = documentAt(index);
    if (!document)
        return info;
    info.count = 1;
    info.noFolder = !document->isFolder();
    info.allFolders = document->isFolder();
    info.hasIncomplete = !document->isReady();
    info.hasUncached = !document->isCached();
    info.hasCaching = document->state() == KivoDocumentModelQt::StateCaching;
    info.allCached = document->isCached();
    info.noneCached = !document->isCached();
    return info;
}

// Sums up the checked rows in one pass. Two folders and one file, with one of the three uncached,
// give count 3, allFolders false because 2 is not 3, multiple and hasUncached true, and noneCached
// false. With nothing checked noFolder and allCached are both true, so look at count first.
KivoCoursewareListModel::SelectionInfo KivoCoursewareListModel::selectionInfo() const
{
    SelectionInfo info;
    int folders = 0;
    int files = 0;
    int uncached = 0;
    for (const Row &row : m_rows) {
        if (!row.checked || !row.document)
            continue;
        const DocumentModel &document = row.document;
        ++info.count;
        if (document->type() == KivoDocumentModelQt::TypeFolder)
            ++folders;
        else
            ++files;
        info.hasIncomplete |= !document->isReady();
        info.hasCaching |= document->state() == KivoDocumentModelQt::StateCaching;
        if (!document->isCached())
            ++uncached;
        info.items.append(qMakePair(document->id(), document->title()));
    }
    info.noFolder = folders == 0;
    info.allFolders = folders == info.count;
    info.multiple = folders + files > 1;
    info.hasUncached = uncached > 0;
    info.allCached = uncached == 0;
    info.noneCached = uncached == info.count;
    return info;
}

// Chooses between the bare prefix and a numbered name. With the prefix, 1 and 3 taken, the last
// name is not number 2, so the loop runs: 1 fits, 3 stands where 2 belongs, and number 2 is
// returned. With 1 and 2 but no bare prefix, the prefix itself is returned.
QString KivoCoursewareListModel::newFolderName() const
{
    const QString prefix = kText_file_folder_create_prefix;
    // The prefix and brackets are escaped because they may hold characters special to a regular
    // expression. The multi-argument arg fills all places in one pass, so a percent sign in one
    // text is not taken for a place.
    const QRegularExpression pattern(QStringLiteral("^%1(%2\\d+%3)?$")
                                         .arg(QRegularExpression::escape(prefix),
                                              QRegularExpression::escape(kText_file_folder_create_left_brackets),
                                              QRegularExpression::escape(kText_file_folder_create_right_brackets)));
    QStringList names;
    for (const Row &row : m_rows) {
        if (row.document && pattern.match(row.document->title()).hasMatch())
            names << row.document->title();
    }
    if (names.isEmpty())
        return prefix;

    // Puts the bare prefix first, then compares digit counts before digits, so 9 comes before 10
    // without converting to int. The final comparison orders equal numbers written differently,
    // such as 7 and 07.
    std::sort(names.begin(), names.end(), [&prefix](const QString &a, const QString &b) {
        if (a == prefix || b == prefix)
            return a == prefix && b != prefix;
        const QString da = folderNumberDigits(a);
        const QString db = folderNumberDigits(b);
        if (da.size() != db.size())
            return da.size() < db.size();
        if (da != db)
            return da < db;
        return a < b;
    });

    const int count = names.size();
    // The prefix sorts first, so finding it last means that no numbered name exists.
    if (names.last() == prefix)
        return numberedFolderName(1);
    // The unbroken case: the prefix, 1 and 2 make a count of 3, the last is number 2, and number 3
    // is next.
    if (names.last() == numberedFolderName(count - 1))
        return numberedFolderName(count);
    if (names.first() != prefix)
        return prefix;
    names.removeFirst();
    for (int i = 0; i < names.size(); ++i) {
        if (names.at(i) != numberedFolderName(i + 1))
            return numberedFolderName(i + 1);
    }
    return numberedFolderName(count);
}

// Prepares or removes the texts of one document. data does not format them, so a changed size or
// time shows only after another call with add set.
void KivoCoursewareListModel::updateTexts(const DocumentModel &document, bool add)
{
    if (!document)
        return;
    if (add)
        m_texts.insert(document->id(), qMakePair(formatSize(document->size(), 2), formatTime(document->timestamp())));
    else
        m_texts.remove(document->id());
    // The rows showing this document repaint their size and time (an upload fills them in
    // after its row was added).
    for (int i = 0; i < m_rows.size(); ++i) {
        const DocumentModel &shown = m_rows.at(i).document;
        if (shown && (shown == document || shown->id() == document->id()))
            emit dataChanged(index(i, SizeColumn), index(i, TimeColumn), {Qt::DisplayRole});
    }
}

void KivoCoursewareListModel::setSelectedId(const QString &id)
{
    KIVO_LOG(kModule, "[%s][%s] selected id: %s", id.toUtf8().constData());
}

// KB is the smallest unit: 512 bytes give 0.50 KB with two decimals, and 5242880 bytes become
// 5120, then 5.00 MB. The test on unit stops at the last entry of the list.
QString KivoCoursewareListModel::formatSize(quint64 bytes, int decimals)
{
    if (bytes == 0)
        return QStringLiteral("--");
    static const QStringList units{QStringLiteral("KB"), QStringLiteral("MB"), QStringLiteral("GB"),
                                   QStringLiteral("TB"), QStringLiteral("PB"), QStringLiteral("EB"),
                                   QStringLiteral("ZB"), QStringLiteral("YB")};
    double value = double(bytes) / 1024.0;
    int unit = 0;
    while (value >= 1024.0 && unit + 1 < units.size()) {
        value /= 1024.0;
        ++unit;
    }
    return QStringLiteral("%1 %2").arg(QString::number(value, 'f', decimals), units.at(unit));
}

QString KivoCoursewareListModel::formatTime(qint64 secondsSinceEpoch)
{
    if (secondsSinceEpoch == 0)
        return QStringLiteral("--");
    const QDateTime time = QDateTime::fromSecsSinceEpoch(secondsSinceEpoch, Qt::LocalTime);
    const QDate today = QDate::currentDate();
    // Calendar days count, not 24 hours: at 00:10 a time of 23:50 is already yesterday. Older and
    // future dates show month and day without a year.
    if (time.date() == today)
        return kText_today + time.toString(QStringLiteral(" hh:mm"));
    if (time.date() == today.addDays(-1))
        return kText_yesterday + time.toString(QStringLiteral(" hh:mm"));
    return time.toString(QStringLiteral("MM-dd hh:mm"));
}
