#pragma once
// One chat message (shared as MessageModel). Plain field stores.

#include "platform/kivoroomengine/kivoroomenginetypes.h"

#include <QObject>
#include <QSharedPointer>
#include <QString>

class KivoMessageModelQt : public QObject
{
    Q_OBJECT

public:
    explicit KivoMessageModelQt(int type = KivoMessageTypeText, QObject *parent = nullptr);
    ~KivoMessageModelQt() override;

    int type() const;
    int category() const;
    void setCategory(int category);
    // ms since the epoch
    qint64 time() const;
    void setTime(qint64 ms);
    QString userId() const;
    void setUserId(const QString &id);
    QString userName() const;
    void setUserName(const QString &name);
    int status() const;
    void setStatus(int status);
    quint64 id() const;
    void setId(quint64 id);
    QString bigId() const;
    void setBigId(const QString &id);

    // The message's time as text in the given format (local time), e.g. "HH:mm".
    static QString timeString(const QSharedPointer<KivoMessageModelQt> &message, const QString &format);

    // Creation order of message objects in this process (never changes).
    quint64 serial() const;

private:
    quint64 m_serial;
    int m_type;
    int m_category = KivoMessageCategoryUser;
    qint64 m_time = 0;
    QString m_userId;
    QString m_userName;
    int m_status = eMessageSending;
    quint64 m_id = 0;
    QString m_bigId;
};

// Strict weak order of messages: by time, then by creation order; null first. Only the time
// takes part besides the creation order, and holders set it before they sort a message in, so
// a message keeps its place when it later learns its id or status.
bool operator<(const QSharedPointer<KivoMessageModelQt> &a, const QSharedPointer<KivoMessageModelQt> &b);

// The same order as a function object, for sorted containers of messages (chooses this order
// over the address comparison that QSharedPointer offers).
struct KivoMessageLess
{
    bool operator()(const QSharedPointer<KivoMessageModelQt> &a, const QSharedPointer<KivoMessageModelQt> &b) const
    {
        return a < b;
    }
};
