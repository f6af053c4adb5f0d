/*
 * Serves a flat, one-column list of video sources, giving each row's text and role suffix to the
 * delegate. setSources stores a full list and a visible one; a later mute or video change of
 * another member rebuilds the visible one from the full one. Who is host, admin or muted, and how
 * sources are arranged, is asked of functions set from outside, which must be in place before
 * sources or user changes arrive. Both ways of changing the rows reset the model and then emit
 * sourceChanged.
 */
#include "video/kivoroomstreameconomizetablemodel.h"

#include "app/kivouitexts.h"
#include "platform/kivoroomengine/kivousermodelqt.h"

KivoRoomStreamEconomizeTableModel::KivoRoomStreamEconomizeTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

KivoRoomStreamEconomizeTableModel::~KivoRoomStreamEconomizeTableModel() = default;

void KivoRoomStreamEconomizeTableModel::setSelfSource(QSharedPointer<KivoVideoSourceModel> source)
{
    m_selfSource = std::move(source);
}

QSharedPointer<KivoVideoSourceModel> KivoRoomStreamEconomizeTableModel::selfSource() const
{
    return m_selfSource;
}

void KivoRoomStreamEconomizeTableModel::setIsAdminFunc(UserFunc func)
{
    // An empty function is ignored and the present one stays, as in the next three setters,
    // because the callers invoke these functions without a check.
    if (func)
        m_isAdminFunc = std::move(func);
}

void KivoRoomStreamEconomizeTableModel::setIsHostFunc(UserFunc func)
{
    if (func)
        m_isHostFunc = std::move(func);
}

void KivoRoomStreamEconomizeTableModel::setIsMutedFunc(UserFunc func)
{
    if (func)
        m_isMutedFunc = std::move(func);
}

void KivoRoomStreamEconomizeTableModel::setArrangeFunc(ArrangeFunc func)
{
    if (func)
        m_arrangeFunc = std::move(func);
}

bool KivoRoomStreamEconomizeTableModel::isAdmin(const QString &userId) const
{
    return m_isAdminFunc(userId);
}

bool KivoRoomStreamEconomizeTableModel::isHost(const QString &userId) const
{
    return m_isHostFunc(userId);
}

void KivoRoomStreamEconomizeTableModel::setSources(const videoSourceVector &allSources,
                                                   const videoSourceVector &visibleSources)
{
    beginResetModel();
    m_allSources = allSources;
    m_visibleSources = visibleSources;
    // Both lists are arranged inside the reset, so views do not read rows in a passing order.
    m_arrangeFunc(m_allSources);
    m_arrangeFunc(m_visibleSources);
    endResetModel();
    emit sourceChanged();
}

videoSourceVector KivoRoomStreamEconomizeTableModel::visibleSources() const
{
    return m_visibleSources;
}

int KivoRoomStreamEconomizeTableModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent means a row of this table, and rows have no children.
    return parent.isValid() ? 0 : m_visibleSources.size();
}

int KivoRoomStreamEconomizeTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant KivoRoomStreamEconomizeTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_visibleSources.size())
        return QVariant();
    const QSharedPointer<KivoVideoSourceModel> source = m_visibleSources.at(index.row());
    if (!source)
        return QVariant();
    // The suffix must stay at the very end, since the delegate splits the name off by the suffix's
    // length.
    if (role == Qt::ToolTipRole)
        return source->name() + roleSuffix(source);
    if (role == RoleSuffixRole)
        return roleSuffix(source);
    // Other roles, the display text among them, stay empty, so the base delegate has no text of
    // its own to draw under the plate.
    return QVariant();
}

QString KivoRoomStreamEconomizeTableModel::roleSuffix(const QSharedPointer<KivoVideoSourceModel> &source) const
{
    if (!source)
        return QString();
    // Host is asked first, so a member who is both host and admin shows only the host suffix.
    if (m_isHostFunc(source->id()))
        return QStringLiteral("(%1)").arg(kText_conference_detail_host_description_p);
    if (m_isAdminFunc(source->id()))
        return QStringLiteral("(%1)").arg(kText_admin);
    return QString();
}

void KivoRoomStreamEconomizeTableModel::onUserMuteStateChanged(QSharedPointer<KivoUserModelQt> user, bool)
{
    // The new state is not passed on, because the rebuild asks m_isMutedFunc about each source.
    onUserAVStateChanged(user);
}

void KivoRoomStreamEconomizeTableModel::onUserVideoStateChanged(QSharedPointer<KivoUserModelQt> user, bool)
{
    onUserAVStateChanged(user);
}

void KivoRoomStreamEconomizeTableModel::onUserAVStateChanged(QSharedPointer<KivoUserModelQt> user)
{
    // A change of the current user, or a null user, leaves the rows as they are.
    if (!user || user->isCurrentUser())
        return;
    // Built aside before the reset, so the mute function runs while the model is still consistent.
    // The full list is already arranged and its order carries over: from A, B, C with B muted, the
    // rows become A, C.
    videoSourceVector rows;
    for (const QSharedPointer<KivoVideoSourceModel> &source : qAsConst(m_allSources)) {
        if (source && !m_isMutedFunc(source->id()))
            rows.append(source);
    }
    beginResetModel();
    m_visibleSources = rows;
    endResetModel();
    // Sent after the reset has ended, so listeners read the finished rows.
    emit sourceChanged();
}
