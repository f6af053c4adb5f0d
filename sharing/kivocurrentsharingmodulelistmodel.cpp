/*
 * Keeps the rows and answers questions about them. Adding, removing, replacing and sorting go
 * through resortAndRefresh in the private object, so the rows are in order again before
 * refreshRequest is sent; clearing needs no sort and resets the model directly. The current module
 * id, the hover row and the read-only flag are stored without any notice to views. Rows are found
 * by scanning, and the searches by module id and by local user need a room service. The two free
 * functions give the delegates and the view's header the titles they draw.
 */
#include "sharing/kivocurrentsharingmodulelistmodel.h"

#include "app/kivouitexts.h"
#include "platform/kivoroomengine/kivosharingmodulemodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/oscompat/kivolog.h"
#include "settings/room/kivoroomaccess.h"
#include "services/kivocoreservice.h"
#include "sharing/kivocurrentsharingmodulelistmodelprivate.h"

#include <QColor>

namespace {

const char *const kModule = "CurrentSharingList";
constexpr int kAlignLeftVCenter = Qt::AlignLeft | Qt::AlignVCenter;

bool hasRoomService()
{
    return KivoCoreService::instance()->roomService() != nullptr;
}

} // namespace

QString elidedFileName(QString text, QFontMetrics metrics, int width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const int dot = text.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return metrics.elidedText(text, Qt::ElideMiddle, width);
    // The extra 2 brings in two characters before the dot: for "quarterly.pdf" the length is 13
    // and the dot is at 9, so right(6) gives "ly.pdf".
    const QString suffix = text.right(text.length() - dot + 2);
    // The whole text is elided into the width that the suffix leaves free; the cut at the right
    // removes the text's own ending, so the extension appears once.
    return metrics.elidedText(text, Qt::ElideRight, width - metrics.horizontalAdvance(suffix)) + suffix;
}

QString sharingModuleShownTitle(const SharingModuleModel &module)
{
    if (!module)
        return QString();
    const QString title = module->title();
    // Both lookups matter: a module of this type that has file metadata, or neither kind of
    // metadata, keeps its own title.
    const bool blankWhiteboard = module->type() == 1002
                                 && module->contentParams(QStringLiteral("file_metadata")).isEmpty()
                                 && !module->contentParams(QStringLiteral("whiteboard_metadata")).isEmpty();
    if (!blankWhiteboard)
        return title;
    // Filling both places in one arg call keeps a title that itself contains "%1" from being
    // substituted. An empty title gives the word alone, without a trailing space.
    return title.isEmpty() ? QString(kText_whiteboard_name) : QStringLiteral("%1 %2").arg(kText_whiteboard_name, title);
}

KivoCurrentSharingModuleListModel::KivoCurrentSharingModuleListModel(QObject *parent)
    : QAbstractTableModel(parent)
    , d(new KivoCurrentSharingModuleListModelPrivate(this))
{
}

KivoCurrentSharingModuleListModel::~KivoCurrentSharingModuleListModel()
{
    // Receivers of the reset and of refreshRequest may still call the accessors, which then find
    // no rows, so d has to live until both are sent. d is also a child of this object; deleting it
    // here takes it off the child list before QObject's destructor would delete it.
    beginResetModel();
    d->modules.clear();
    endResetModel();
    emit refreshRequest();
    delete d;
}

// A row has no children: items of a table report none, or tree-walking views never end.
int KivoCurrentSharingModuleListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : d->modules.size();
}

int KivoCurrentSharingModuleListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant KivoCurrentSharingModuleListModel::data(const QModelIndex &index, int role) const
{
    // An invalid index has row -1, for which moduleAt gives null.
    const SharingModuleModel module = moduleAt(index.row());
    if (!module)
        return QVariant();
    switch (role) {
    case Qt::ToolTipRole:
        return sharingModuleShownTitle(module);
    case Qt::TextAlignmentRole:
        return kAlignLeftVCenter;
    case Qt::ForegroundRole:
        return index.row() == currentRow() ? d->currentRowColor : d->otherRowColor;
    // The display role ends here: the delegates draw the titles themselves, so a stock delegate
    // would show rows without text.
    default:
        return QVariant();
    }
}

bool KivoCurrentSharingModuleListModel::appendSharingModule(SharingModuleModel module)
{
    if (!module)
        return false;
    const quint64 id = module->id();
    for (const SharingModuleModel &listed : qAsConst(d->modules)) {
        if (listed && listed->id() == id)
            return false;
    }
    KIVO_LOG(kModule, "[%s][%s] append sharing module: %s", module->title().toUtf8().constData());
    // The new row lands by creation time, not necessarily last. The lambda may hold module by
    // reference because resortAndRefresh runs it before returning.
    d->resortAndRefresh([this, &module] { d->modules.append(module); });
    return true;
}

bool KivoCurrentSharingModuleListModel::removeSharingModule(int row)
{
    if (row < 0 || row >= d->modules.size())
        return false;
    const SharingModuleModel module = d->modules.at(row);
    // A null row can be removed too and is logged as "null".
    const QByteArray id = module ? module->idString().toUtf8() : QByteArrayLiteral("null");
    const QByteArray title = module ? module->title().toUtf8() : QByteArrayLiteral("null");
    KIVO_LOG(kModule, "[%s][%s] index: %d, sharing module model: %s title: %s", row, id.constData(),
             title.constData());
    d->resortAndRefresh([this, row] { d->modules.removeAt(row); });
    return true;
}

bool KivoCurrentSharingModuleListModel::removeSharingModule(const QString &moduleId)
{
    // An unknown id gives -1, which the row overload refuses with false; so does any id while
    // there is no room service.
    return removeSharingModule(indexOfSharingModule(moduleId));
}

void KivoCurrentSharingModuleListModel::replaceMediaFileModules(const QVector<SharingModuleModel> &mediaModules)
{
    QVector<SharingModuleModel> kept;
    kept.reserve(d->modules.size() + mediaModules.size());
    for (const SharingModuleModel &module : qAsConst(d->modules)) {
        const bool mediaFile = module && module->type() == kKivoSharingModuleTypeVideo
            && module->subType() == kKivoSharingModuleSubTypeMediaFile;
        if (module && !mediaFile)
            kept.append(module);
    }
    // The given modules are taken as they are: unlike appendSharingModule, this skips neither a
    // repeated id nor a null entry, and nulls sort to the end.
    kept += mediaModules;
    d->resortAndRefresh([this, &kept] { d->modules = kept; });
}

void KivoCurrentSharingModuleListModel::clearSharingModules()
{
    beginResetModel();
    d->modules.clear();
    endResetModel();
    emit refreshRequest();
}

void KivoCurrentSharingModuleListModel::sortSharingModules()
{
    d->resortAndRefresh();
}

void KivoCurrentSharingModuleListModel::refresh()
{
    beginResetModel();
    endResetModel();
    emit refreshRequest();
}

SharingModuleModel KivoCurrentSharingModuleListModel::moduleAt(int row) const
{
    if (row < 0 || row >= d->modules.size())
        return SharingModuleModel();
    return d->modules.at(row);
}

SharingModuleModel KivoCurrentSharingModuleListModel::firstSharingModule() const
{
    return moduleAt(0);
}

const QVector<SharingModuleModel> &KivoCurrentSharingModuleListModel::sharingModules() const
{
    return d->modules;
}

int KivoCurrentSharingModuleListModel::currentRow() const
{
    if (d->modules.isEmpty())
        return -1;
    // An id that matches nothing, or was never set, thus makes the top row of the list the current
    // one.
    int current = 0;
    for (int row = 0; row < d->modules.size(); ++row) {
        const SharingModuleModel &module = d->modules.at(row);
        if (module && module->idString() == d->currentModuleId)
            current = row;
    }
    return current;
}

SharingModuleModel KivoCurrentSharingModuleListModel::currentSharingModule() const
{
    const int row = currentRow();
    return row < 0 ? SharingModuleModel() : moduleAt(row);
}

int KivoCurrentSharingModuleListModel::indexOfSharingModule(const QString &moduleId) const
{
    if (!hasRoomService())
        return -1;
    for (int row = 0; row < d->modules.size(); ++row) {
        const SharingModuleModel &module = d->modules.at(row);
        if (module && module->idString() == moduleId)
            return row;
    }
    return -1;
}

int KivoCurrentSharingModuleListModel::selfMediaFileRow() const
{
    if (!hasRoomService())
        return -1;
    const UserModel self = kivoCurrentUser();
    const QString selfId = self ? self->id() : QString();
    const QString creatorKey = QStringLiteral("creator_id");
    for (int row = 0; row < d->modules.size(); ++row) {
        const SharingModuleModel &module = d->modules.at(row);
        if (!module || module->subType() != kKivoSharingModuleSubTypeMediaFile)
            continue;
        const QVariantMap params = module->extraInfoParams(QStringLiteral("sharing_params"));
        // Without the contains test a missing creator_id would read as an empty string and match
        // an empty user id; without a known user nothing matches. The first matching row wins.
        if (self && params.contains(creatorKey) && params.value(creatorKey).toString() == selfId)
            return row;
    }
    return -1;
}

int KivoCurrentSharingModuleListModel::hoverRow() const
{
    return d->hoverRow;
}

bool KivoCurrentSharingModuleListModel::isReadOnly() const
{
    return d->readOnly;
}

void KivoCurrentSharingModuleListModel::setCurrentSharingModuleId(const QString &id)
{
    d->currentModuleId = id;
}

void KivoCurrentSharingModuleListModel::setReadOnly(bool readOnly)
{
    d->readOnly = readOnly;
}

void KivoCurrentSharingModuleListModel::setHoverRow(int row)
{
    // The menu delegate reads this value; the list's own delegate goes by the mouse-over state of
    // the style option instead.
    d->hoverRow = row;
}
