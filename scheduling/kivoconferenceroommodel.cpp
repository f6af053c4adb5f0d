/*
 * Offers a flat list of meeting rooms as a one-column table for drop-downs. setRooms replaces the
 * list in one reset, and data serves a room either as finished text under Qt::UserRole or as a map
 * of its fields under the role after it. Other roles, Qt::DisplayRole included, yield an invalid
 * value, so a delegate has to ask for these two.
 */
#include "scheduling/kivoconferenceroommodel.h"

#include "app/kivouitexts.h"

#include <QFont>
#include <QFontMetrics>
#include <QVariantMap>

KivoConferenceRoomModel::KivoConferenceRoomModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

int KivoConferenceRoomModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rooms.size();
}

int KivoConferenceRoomModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QString KivoConferenceRoomModel::itemText(const ConferenceService::KivoConferenceRoom &room)
{
    QFont font;
    font.setPixelSize(14);
    // Shortened before the capacity is appended, so a long name cannot push the capacity out of
    // the text.
    const QString name = QFontMetrics(font).elidedText(room.name, Qt::ElideRight, 150);
    if (room.capacity < 1)
        return name;
    return QStringLiteral("%1(%2%3)").arg(name).arg(room.capacity).arg(kText_room_people_p);
}

QVariant KivoConferenceRoomModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rooms.size())
        return QVariant();
    const ConferenceService::KivoConferenceRoom &room = m_rooms.at(index.row());
    if (role == Qt::UserRole)
        return itemText(room);
    if (role == Qt::UserRole + 1) {
        // These keys are what readers of the role look up, so renaming one breaks them without a
        // compile error.
        QVariantMap map;
        map.insert(QStringLiteral("roomId"), room.id);
        map.insert(QStringLiteral("roomName"), room.name);
        map.insert(QStringLiteral("roomRealId"), room.realId);
        map.insert(QStringLiteral("roomCapacity"), room.capacity);
        return map;
    }
    return QVariant();
}

void KivoConferenceRoomModel::setRooms(const QVector<ConferenceService::KivoConferenceRoom> &rooms)
{
    beginResetModel();
    m_rooms = rooms;
    endResetModel();
}

QVector<ConferenceService::KivoConferenceRoom> KivoConferenceRoomModel::rooms() const
{
    return m_rooms;
}

ConferenceService::KivoConferenceRoom KivoConferenceRoomModel::roomAt(int row) const
{
    if (row < 0 || row >= m_rooms.size())
        return ConferenceService::KivoConferenceRoom();
    return m_rooms.at(row);
}
