/*
 * Serves the roster as a flat table of one column over the member objects. data finds the member
 * through memberAt and builds either the display text or the member map from its current state, so
 * nothing is cached and memberChanged only has to announce the row. setMembers replaces the list
 * and thereby outdates the indexes handed out before.
 */
#include "chat/kivomemberlistmodel.h"

#include "app/kivouitexts.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "services/kivocoreservice.h"

#include <QFont>
#include <QFontMetrics>

namespace {

QString roleSuffix(int role, bool self)
{
    // Roles without a case of their own get a suffix only for the own user.
    switch (role) {
    case KivoUserRoleHost:
        return self ? kText_name_suffix_self_host : kText_name_suffix_host;
    case KivoUserRoleAssistant:
        return self ? kText_member_list_name_suffix_self_assist_host : kText_member_list_name_suffix_assist_host;
    case KivoUserRoleAdministrator:
        return self ? kText_name_suffix_self_admin : kText_name_suffix_admin;
    default:
        return self ? kText_name_suffix_self : QString();
    }
}

} // namespace

KivoMemberListModel::KivoMemberListModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

KivoMemberListModel::~KivoMemberListModel() = default;

int KivoMemberListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_members.size();
}

int KivoMemberListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant KivoMemberListModel::data(const QModelIndex &index, int role) const
{
    // Without a room service the rows still count but hold no data, so the delegate draws no icons
    // for them.
    if (!KivoCoreService::instance()->roomService() || !index.isValid())
        return QVariant();
    const UserModel member = memberAt(index);
    if (!member)
        return QVariant();
    if (role == Qt::DisplayRole && index.column() == 0)
        return displayText(member);
    if (role == MemberDataRole)
        return memberData(member);
    return QVariant();
}

UserModel KivoMemberListModel::memberAt(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= m_members.size())
        return UserModel();
    return m_members.at(index.row());
}

void KivoMemberListModel::setMembers(const QVector<UserModel> &members)
{
    beginResetModel();
    m_members = members;
    endResetModel();
}

void KivoMemberListModel::memberChanged(const QString &userId)
{
    // Runs through to the end, so a member listed twice has both rows announced; null entries are
    // skipped.
    for (int row = 0; row < m_members.size(); ++row) {
        if (m_members.at(row) && m_members.at(row)->id() == userId)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
}

QString KivoMemberListModel::displayText(const UserModel &member)
{
    const QString suffix = roleSuffix(member->role(), member->isCurrentUser());
    QFont font;
    font.setPixelSize(14);
    const QFontMetrics metrics(font);
    // A suffix of 60 pixels leaves 140 for the name, so a long name is cut and not the suffix. The
    // space between them is not counted in the 200.
    const QString name = metrics.elidedText(member->name(), Qt::ElideRight, 200 - metrics.horizontalAdvance(suffix));
    return name + QLatin1Char(' ') + suffix;
}

QVariantMap KivoMemberListModel::memberData(const UserModel &member)
{
    // The delegate and the hover strip look these keys up by the same strings; a renamed key would
    // silently read there as 0, false or empty. The member must not be null, which data checks
    // before the call.
    return {{QStringLiteral("id"), member->id()},
            {QStringLiteral("name"), member->name()},
            {QStringLiteral("speakerMute"), member->isSpeakerMuted()},
            {QStringLiteral("camera"), member->isVideoEnabled()},
            {QStringLiteral("microphone"), !member->isMuted()},
            {QStringLiteral("permission"), member->permissions()},
            {QStringLiteral("isSelf"), member->isCurrentUser()},
            {QStringLiteral("role"), member->role()},
            {QStringLiteral("isWaiting"), member->waitState() != 0}};
}
