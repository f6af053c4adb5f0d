#pragma once
// The chat messages of the current room in display order (the room engine's order of
// messages), at most 1000. Duplicates (the same non-zero id) are dropped; from 1000 messages on
// each new message replaces the oldest. Views follow it through its own signals; the standard
// row notifications are sent as well, so item views and model checks see a consistent model.

#include "platform/kivoroomengine/kivomessagemodelqt.h"

#include <QAbstractListModel>
#include <QSet>
#include <QSharedPointer>
#include <QVector>

#include <set>

class KivoChatHistoryListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    static constexpr int kMaxMessages = 1000;

    explicit KivoChatHistoryListModel(QObject *parent = nullptr);
    ~KivoChatHistoryListModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    // Role Qt::UserRole: the row's message as a "MessageModel" variant; anything else: invalid.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    void setSelfUserId(const QString &id);
    QString selfUserId() const;

    // Smallest and largest message id seen (as signed 64-bit numbers): the head is -1 (all bits
    // set) and the tail 0 while nothing with an id was added.
    qint64 headId() const;
    qint64 tailId() const;
    // True while older messages may be requested: fewer than 1000 held, something loaded, and
    // the head is not the room's first message (id 1).
    bool hasMoreHistory() const;

public slots:
    void addChatMessage(QSharedPointer<KivoMessageModelQt> message);
    // Each message gets the history flag, except the last one of the batch, which gets false.
    void addChatMessages(bool history, QVector<QSharedPointer<KivoMessageModelQt>> messages);
    // The id the engine gave to a message this client sent.
    void onMessageIdUpdate(qint64 msgId);

signals:
    void newMessageArrived(bool history, QSharedPointer<KivoMessageModelQt> message);
    void messageRemoved(QSharedPointer<KivoMessageModelQt> message);
    // Emitted by the chat controller when a send result arrives.
    void messageStatusChanged(QSharedPointer<KivoMessageModelQt> message);
    // Emitted by the chat history view: a resend icon was clicked; the wheel turned up at the top.
    void resendChatMessageRequested(QSharedPointer<KivoMessageModelQt> message);
    void requireMoreMessage();

private:
    using MessageSet = std::set<QSharedPointer<KivoMessageModelQt>, KivoMessageLess>;

    void addMessage(const QSharedPointer<KivoMessageModelQt> &message, bool history);
    void removeOldest();
    void noteId(quint64 id);
    int rowOf(MessageSet::const_iterator it) const;

    QString m_selfUserId;
    QSet<quint64> m_ids;
    MessageSet m_messages;
    quint64 m_headId = ~quint64(0);
    quint64 m_tailId = 0;
};
