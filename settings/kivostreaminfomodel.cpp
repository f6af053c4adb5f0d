/*
 * Turns a list of users and their streams into a table of ready-made strings. addUser, removeUser,
 * removeIfNotIn and sortUsers change the user list, while refresh builds the rows from it and data
 * reads nothing but those rows. A changed list therefore shows in the table after the next
 * refresh. Row 0 is an ordinary row with the column titles, and clear and refresh put a row of
 * dashes below it when there is nothing to show. Entries of the user list can become null, so the
 * code that walks it checks for that.
 */
#include "settings/kivostreaminfomodel.h"

#include "app/kivouitexts.h"
#include "platform/kivoroomengine/kivostreammodelqt.h"
#include "platform/oscompat/kivolog.h"
#include "settings/kivostreaminfomodelprivate.h"

#include <QSet>
#include <algorithm>

namespace {
constexpr int kColumnCount = 7;
constexpr int kPlaying = 2;
// One width per column, in the order of headerRow; together they make 310.
const int kColumnWidths[kColumnCount] = {52, 52, 42, 38, 46, 42, 38};

// Read anew on each rebuild of the rows, which is how a new interface language reaches the titles.
QStringList headerRow()
{
    return {kText_name, kText_channel_name, kText_resolution_sel, kText_frame_rate, kText_code_rate,
            kText_packet_loss_rate, kText_col_delay};
}

QStringList placeholderRow()
{
    return QStringList(QVector<QString>(kColumnCount, QStringLiteral("-")).toList());
}

// One decimal place, so 29.97 becomes "30.0". A key that is absent from the details reads as 0 and
// gives "0.0".
QString figure(const QVariantMap &details, const QString &key)
{
    return QString::number(details.value(key).toDouble(), 'f', 1);
}

const char *yesNo(bool value)
{
    return value ? "true" : "false";
}
} // namespace

KivoStreamInfoModel::KivoStreamInfoModel(QObject *parent)
    : QAbstractTableModel(parent)
    , d(new KivoStreamInfoModelPrivate(this))
{
}

KivoStreamInfoModel::~KivoStreamInfoModel()
{
    delete d;
}

void KivoStreamInfoModel::clear()
{
    KIVO_LOG("Settings", "[%s][%s] entry");
    beginResetModel();
    d->rows.clear();
    d->rows.append(headerRow());
    d->rows.append(placeholderRow());
    d->users.clear();
    d->auxStreamKinds.clear();
    endResetModel();
}

// Looks a user up by id and drops the null entries it meets on the way, so a mere lookup can
// shorten the list and reset the model. It runs from the end so that a removal does not shift the
// entries still to be visited. The search stops at the match, and whatever was removed stood
// behind it, so the returned index stays valid.
int KivoStreamInfoModel::findUser(const QString &id)
{
    for (int i = d->users.size() - 1; i >= 0; --i) {
        if (!d->users.at(i)) {
            beginResetModel();
            KIVO_LOG("Settings", "[%s][%s] list at %d user is null, remove", i);
            d->users.removeAt(i);
            endResetModel();
            continue;
        }
        if (d->users.at(i)->id() == id)
            return i;
    }
    return -1;
}

// The result tells whether the length of the list changed, which includes null entries dropped by
// findUser. Without such entries a new user gives true and a known one false, even if the kind of
// the auxiliary stream was updated.
bool KivoStreamInfoModel::addUser(const UserPointer &user, bool fromMainStream, int auxStreamKind)
{
    if (!user)
        return false;
    const int before = d->users.size();
    KIVO_LOG("Settings", "[%s][%s] pending insert, current user size:%d, user:%s, from main stream:%s, aux stream flag:%d",
             before, qPrintable(user->toString()), yesNo(fromMainStream), auxStreamKind);
    if (findUser(user->id()) >= 0) {
        KIVO_LOG("Settings", "[%s][%s] user is exist");
    } else {
        // findUser has finished any reset of its own by now; resets of a model must not be nested.
        beginResetModel();
        KIVO_LOG("Settings", "[%s][%s] user insert success");
        d->users.append(user);
        endResetModel();
    }
    // Stored for a known user too, since a share can start after the main stream has already added
    // the user. refresh looks the kind up by user id.
    if (!fromMainStream) {
        beginResetModel();
        d->auxStreamKinds.insert(user->id(), auxStreamKind);
        endResetModel();
    }
    return d->users.size() != before;
}

bool KivoStreamInfoModel::removeUser(const UserPointer &user, bool fromMainStream)
{
    if (!user)
        return false;
    const int before = d->users.size();
    KIVO_LOG("Settings", "[%s][%s] pending remove, current user count:%d, user:%s, from main stream:%s", before,
             qPrintable(user->toString()), yesNo(fromMainStream));
    const int index = findUser(user->id());
    if (index < 0) {
        KIVO_LOG("Settings", "[%s][%s] can not find user, remove failed");
        return d->users.size() != before;
    }
    // A user stays listed while the other stream still plays. When a screen share ends,
    // fromMainStream is false and the main stream is checked; if that one is playing, the entry
    // stays and the result is false.
    const auto other = d->users.at(index)->stream(!fromMainStream);
    if (!other || other->playState() != kPlaying) {
        beginResetModel();
        KIVO_LOG("Settings", "[%s][%s] user remove success");
        d->users.removeAt(index);
        endResetModel();
    }
    return d->users.size() != before;
}

// An empty member list removes all non-null users. Null entries are left for findUser to drop. The
// rows are not touched, so no model reset is needed here.
void KivoStreamInfoModel::removeIfNotIn(const QVector<UserPointer> &members)
{
    if (d->users.isEmpty())
        return;
    QSet<QString> ids;
    for (const UserPointer &member : members) {
        if (member)
            ids.insert(member->id());
    }
    for (int i = d->users.size() - 1; i >= 0; --i) {
        const UserPointer &user = d->users.at(i);
        if (user && !ids.contains(user->id())) {
            // Logged before the removal because user refers to the list element itself.
            KIVO_LOG("Settings", "[%s][%s] remove user:%s", qPrintable(user->toString()));
            d->users.removeAt(i);
        }
    }
}

// The comparator must be a strict ordering and must cope with null entries, as these are not
// removed first. Users that compare equal may end up in any order.
void KivoStreamInfoModel::sortUsers(const UserComparator &lessThan)
{
    KIVO_LOG("Settings", "[%s][%s] entry");
    std::sort(d->users.begin(), d->users.end(), lessThan);
}

void KivoStreamInfoModel::refresh()
{
    beginResetModel();
    d->rows.clear();
    d->rows.append(headerRow());
    for (const UserPointer &user : qAsConst(d->users)) {
        if (!user)
            continue;
        // Seven empty strings, so that the cells can be set by index. The lambdas below share this
        // row and append copies of it: name and network figures are filled in once and then serve
        // both the audio and the video row. They have to be set before a row is appended.
        QStringList row(QVector<QString>(kColumnCount).toList());
        const bool own = user->isCurrentUser();
        auto audioRow = [&](const QVariantMap &details) {
            row[1] = own ? kText_audio_sending : kText_audio_recving;
            row[2] = QStringLiteral("-");
            row[3] = figure(details, KivoStreamModelQt::kStreamQualityAudioFramerate);
            row[4] = figure(details, KivoStreamModelQt::kStreamQualityAudioBitrate);
            d->rows.append(row);
        };
        auto videoRow = [&](const QVariantMap &details) {
            row[1] = own ? kText_video_sending : kText_video_recving;
            row[2] = resolutionLabel(QSize(details.value(KivoStreamModelQt::kStreamQualityVideoWidth).toInt(),
                                           details.value(KivoStreamModelQt::kStreamQualityVideoHeight).toInt()));
            row[3] = figure(details, KivoStreamModelQt::kStreamQualityVideoFramerate);
            row[4] = figure(details, KivoStreamModelQt::kStreamQualityVideoBitrate);
            d->rows.append(row);
        };
        auto network = [&](const QVariantMap &details) {
            row[5] = figure(details, KivoStreamModelQt::kStreamQualityPkgLostRate);
            row[6] = QString::number(details.value(KivoStreamModelQt::kStreamQualityRtt).toInt());
        };

        const auto main = user->stream(true);
        // A playing main stream gives up to two rows, one for audio unless the user is muted and
        // one for video if it is enabled. An unmuted user with video who also shares the screen
        // takes three rows.
        if (main && (main->isAudioActive() || main->isVideoActive()) && main->playState() == kPlaying) {
            const QVariantMap details = main->qualityDetails();
            row[0] = own ? kText_local : user->name();
            network(details);
            if (!user->isMuted())
                audioRow(details);
            if (user->isVideoEnabled())
                videoRow(details);
        }
        const auto aux = user->stream(false);
        if (aux && aux->playState() == kPlaying) {
            const QVariantMap details = aux->qualityDetails();
            network(details);
            // A user without a stored kind counts as 0 and gets no row for the auxiliary stream.
            switch (d->auxStreamKinds.value(user->id(), 0)) {
            case 1:
                row[0] = kText_share_screen + kText_symbol_colon;
                videoRow(details);
                break;
            case 2:
                row[0] = kText_media_share;
                audioRow(details);
                videoRow(details);
                break;
            default:
                break;
            }
        }
    }
    // Only the titles were added, so the dashes keep the table from looking empty.
    if (d->rows.size() == 1)
        d->rows.append(placeholderRow());
    endResetModel();
}

int KivoStreamInfoModel::columnWidth(int column)
{
    return column >= 0 && column < kColumnCount ? kColumnWidths[column] : 0;
}

// Classifies by pixel count, so a picture turned upright gets the same label: 1280 x 720 and 720 x
// 1280 both have 921600 pixels and give "720P". The classes must stay sorted from large to small,
// because the first one reached wins. 854 x 480 just reaches 409920 and is "480P", while 640 x 480
// with 307200 falls to "360P". Sizes below 43200 pixels end as "90P".
QString KivoStreamInfoModel::resolutionLabel(const QSize &size)
{
    static const struct
    {
        qint64 pixels;
        const char *label;
    } kClasses[] = {{8294400, "4K"},  {3686400, "2K"},  {2073600, "1080P"}, {921600, "720P"},
                    {518400, "540P"}, {409920, "480P"}, {230400, "360P"},   {153600, "320P"},
                    {76800, "240P"},  {43200, "180P"}};
    // Widened before multiplying so that large sizes cannot overflow an int. Details without a
    // size give 0 and thus a dash.
    const qint64 pixels = qint64(size.width()) * size.height();
    if (pixels == 0)
        return QStringLiteral("-");
    for (const auto &entry : kClasses) {
        if (pixels >= entry.pixels)
            return QString::fromLatin1(entry.label);
    }
    return QStringLiteral("90P");
}

int KivoStreamInfoModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat, so a cell has no child rows.
    return parent.isValid() ? 0 : d->rows.size();
}

int KivoStreamInfoModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant KivoStreamInfoModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= d->rows.size())
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    // value() gives an empty string for a column beyond the end of the row.
    if (role == Qt::DisplayRole)
        return d->rows.at(index.row()).value(index.column());
    return QVariant();
}
