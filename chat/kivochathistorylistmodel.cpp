/*
 * Keeps chat messages in a sorted set and shows them as a flat list model, one row per message.
 * Additions go through addMessage(), which drops known ids, fills in a missing time, makes room at
 * the size cap and inserts at the sorted place. noteId() records the ids seen and the lowest and
 * highest of them, from which hasMoreHistory() tells whether older messages can still be asked
 * for.
 */
#include "chat/kivochathistorylistmodel.h"

#include <QDateTime>

#include <iterator>

namespace {

int messageModelTypeId()
{
    static const int id = qRegisterMetaType<QSharedPointer<KivoMessageModelQt>>("MessageModel");
    return id;
}

} // namespace

KivoChatHistoryListModel::KivoChatHistoryListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

KivoChatHistoryListModel::~KivoChatHistoryListModel() = default;

int KivoChatHistoryListModel::rowCount(const QModelIndex &parent) const
{
    // A list: only the invisible root has rows.
    return parent.isValid() ? 0 : int(m_messages.size());
}

QVariant KivoChatHistoryListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::UserRole || index.row() < 0 || index.row() >= int(m_messages.size()))
        return QVariant();
    messageModelTypeId();
    // The set has no access by index, so the row is reached by walking from the first message.
    return QVariant::fromValue(*std::next(m_messages.cbegin(), index.row()));
}

void KivoChatHistoryListModel::setSelfUserId(const QString &id) { m_selfUserId = id; }
QString KivoChatHistoryListModel::selfUserId() const { return m_selfUserId; }
qint64 KivoChatHistoryListModel::headId() const { return qint64(m_headId); }
qint64 KivoChatHistoryListModel::tailId() const { return qint64(m_tailId); }

bool KivoChatHistoryListModel::hasMoreHistory() const
{
    // A full list takes no older messages, the largest quint64 counts as "no id known", and below
    // id 1 there is nothing left to load.
    return m_messages.size() < size_t(kMaxMessages) && m_headId != ~quint64(0) && m_headId > 1;
}

void KivoChatHistoryListModel::addChatMessage(QSharedPointer<KivoMessageModelQt> message)
{
    addMessage(message, false);
}

void KivoChatHistoryListModel::addChatMessages(bool history, QVector<QSharedPointer<KivoMessageModelQt>> messages)
{
    // In a history batch the last message is announced as not history: three messages give true,
    // true, false.
    for (int i = 0; i < messages.size(); ++i)
        addMessage(messages.at(i), history && i + 1 < messages.size());
}

void KivoChatHistoryListModel::onMessageIdUpdate(qint64 msgId)
{
    // 0 is "no id yet": it would pin the head and end the paging of older messages.
    if (msgId == 0)
        return;
    // From here on addMessage() drops a non-system message that carries this id.
    noteId(quint64(msgId));
}

void KivoChatHistoryListModel::noteId(quint64 id)
{
    m_ids.insert(id);
    // Two separate tests, as one id can move both ends.
    if (id > m_tailId)
        m_tailId = id;
    if (id < m_headId)
        m_headId = id;
}

int KivoChatHistoryListModel::rowOf(MessageSet::const_iterator it) const
{
    return int(std::distance(m_messages.cbegin(), it));
}

void KivoChatHistoryListModel::removeOldest()
{
    // A copy of the pointer, not a reference, because the message is still needed after its entry
    // is erased.
    const QSharedPointer<KivoMessageModelQt> oldest = *m_messages.cbegin();
    emit messageRemoved(oldest);
    // Announcing may have changed the set; remove whatever still orders equal to the oldest.
    const auto range = m_messages.equal_range(oldest);
    if (range.first != range.second) {
        const int first = rowOf(range.first);
        const int count = int(std::distance(range.first, range.second));
        // The last row is inclusive, and views must be told before the set changes.
        beginRemoveRows(QModelIndex(), first, first + count - 1);
        m_messages.erase(range.first, range.second);
        endRemoveRows();
    }
    if (oldest->id() != 0)
        m_ids.remove(oldest->id());
    if (!m_messages.empty())
        m_headId = (*m_messages.cbegin())->id();
}

void KivoChatHistoryListModel::addMessage(const QSharedPointer<KivoMessageModelQt> &message, bool history)
{
    if (!message)
        return;
    const quint64 id = message->id();
    // Messages without an id and system messages skip this test, so neither is dropped for a known
    // id.
    if (id != 0 && message->category() != KivoMessageCategorySystem && m_ids.contains(id))
        return;

    // A message shows the time at which it was written; only a message without one gets the
    // time at which it arrived here. Set before it is sorted in: the order depends on it.
    if (message->time() == 0)
        message->setTime(QDateTime::currentMSecsSinceEpoch());

    if (m_messages.size() >= size_t(kMaxMessages)) {
        const QSharedPointer<KivoMessageModelQt> &oldest = *m_messages.cbegin();
        // A message older than all those kept would be the next to go, so it is turned away before
        // anything is removed.
        if (id != 0 && id < oldest->id())
            return;
        // Must happen before the insert position is looked up, since it shifts the rows.
        removeOldest();
    }

    if (id != 0)
        noteId(id);

    const auto at = m_messages.lower_bound(message);
    // lower_bound gives the first entry not ordered before the message. If the message is not
    // ordered before that entry either, the two are equal and no row is added.
    if (at == m_messages.end() || KivoMessageLess()(message, *at)) {
        const int row = rowOf(at);
        beginInsertRows(QModelIndex(), row, row);
        m_messages.insert(at, message);
        endInsertRows();
    }
    emit newMessageArrived(history, message);
}
