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

private:
    int m_type;
    int m_category = KivoMessageCategoryUser;
    qint64 m_time = 0;
    QString m_userId;
    QString m_userName;
    int m_status = eMessageSending;
    quint64 m_id = 0;
    QString m_bigId;
};

// Strict weak order of messages: by id, then time, then address; null first.
bool operator<(const QSharedPointer<KivoMessageModelQt> &a, const QSharedPointer<KivoMessageModelQt> &b);
