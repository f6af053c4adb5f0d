#pragma once
// Inner part of the key-value cache: the known keys, the values held in memory and the store
// queries waiting for their answer. Store answers arrive on a library thread and are carried
// to the GUI thread by the queued queryEvent signal.

#include "platform/kivoappdc/kivoappdc.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class KivoCacheManager;

class KivoCacheManagerPrivate : public QObject
{
    Q_OBJECT

public:
    explicit KivoCacheManagerPrivate(KivoCacheManager *owner);
    ~KivoCacheManagerPrivate() override;

    // Sends a store query for each known key, in order.
    void readAllKeyValue();
    // "%1 %2": bytes in KB and larger units, with the given number of decimals.
    static QString formatSize(qint64 bytes, int decimals);

    KivoCacheManager *q;
    QString m_basePath;
    QStringList m_keys;
    QMap<QString, QString> m_values;
    QMap<uint, std::function<void(QString)>> m_pendingQueries;

signals:
    void queryEvent(uint seq, int errorCode, QString key, QString value);

public slots:
    void onQueryEvent(uint seq, int errorCode, QString key, QString value);
    void onClearFinished();

private:
    static void localDataCallback(KivoSeq seq, int error, const char *key, const char *value, void *userData);
};
