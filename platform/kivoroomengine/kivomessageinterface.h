#pragma once
// Chat of the room: sending, the room's stored messages (history) and messages of others.

#include "platform/kivoroomengine/kivomessagemodelqt.h"

#include <QJsonArray>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVector>

#include <functional>

class KivoRoomManager;

class KivoMessageInterface : public QObject
{
    Q_OBJECT

public:
    using SendResult = std::function<void(uint seq, int error, bool isBigId, QString id, qint64 time)>;

    explicit KivoMessageInterface(QObject *parent = nullptr);
    ~KivoMessageInterface() override;

    // Returns the sequence number; 0 or all ones = refused (then the result function is never
    // called). Otherwise the result comes once: (seq, 0, false, the message id, the time in ms),
    // or (seq, 0, true, the big id, the time) when the answer names a "big_id". The chat keeps
    // the own line once, as the room's event brings it (whether it comes before the answer or
    // after it), without announcing it: the sender shows its own line.
    uint send(int type, int category, const QString &text, SendResult result);
    // Answers through receive(true, …): flag false = up to count messages before id (0 or
    // less = the latest), flag true = up to count messages after id. Ids are 64-bit. The room
    // decides the page from the lines it keeps (at most 100 messages; a member that is not in
    // the room, or still waits, gets no answer): the engine's room core, or the room service;
    // the page's lines join the stored messages and the page is announced, whoever gave it.
    void getHistory(qint64 id, uint count, bool flag);
    void enableBigRoomMessage(bool enable);
    bool isBigRoomMessageEnabled() const;

    // --- engine side -------------------------------------------------------------------------
    void setRoomManager(KivoRoomManager *manager);
    // A message made elsewhere (a system notice, a member's message with its own fields): gets
    // the next id when it has none and the current time when it has none, is stored and is
    // announced with receive(false, …).
    void deliverMessage(const QSharedPointer<KivoMessageModelQt> &message);
    // Stores a message made elsewhere (with its id and time) without announcing it, in the order
    // of the ids (an earlier page of the history goes before the later messages); a message of
    // an id already stored is not stored again.
    void storeMessage(const QSharedPointer<KivoMessageModelQt> &message);
    // A chat line of the room ({"id", "time", "from", "name", "text"}) as the chat keeps it.
    static QSharedPointer<KivoMessageModelQt> lineMessage(const QJsonObject &line);
    // Forgets the stored messages (a new room); ids start again at 1.
    void clear();
    QVector<QSharedPointer<KivoMessageModelQt>> storedMessages() const;

signals:
    void receive(bool history, const QVector<QSharedPointer<KivoMessageModelQt>> &messages);
    void moreMessages(qulonglong minId, qulonglong maxId);

private:
    friend class KivoRoomEngineTesting;
    // ---- seam of the test face ----
    void announceMoreMessages(qulonglong minId, qulonglong maxId);

    void keep(const QSharedPointer<KivoMessageModelQt> &message);
    // The stored message of that id (none for 0).
    QSharedPointer<KivoMessageModelQt> stored(quint64 id) const;
    // The page the room core gives (the engine's own room).
    void answerHistory(qint64 id, uint count, bool flag);
    // The room's page (its lines, oldest first, {"id", "from", "name", "text", "time"}): the
    // lines not stored yet are stored; told through receive(true, …) as the stored messages.
    void announcePage(const QJsonArray &lines);

    QVector<QSharedPointer<KivoMessageModelQt>> m_messages;
    quint64 m_nextId = 1;
    bool m_bigRoom = false;
    QPointer<KivoRoomManager> m_roomManager;
};
