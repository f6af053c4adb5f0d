#pragma once
// The client's small persistent memory: text values under text keys that survive a restart
// (kept in the data-collection library's key-value store and mirrored in memory), and the
// cache folder on disk (created, measured and emptied here). One instance per program.

#include <QObject>
#include <QString>

#include <functional>

class KivoCacheManagerPrivate;

class KivoCacheManager : public QObject
{
    Q_OBJECT

public:
    static KivoCacheManager *instance();
    ~KivoCacheManager() override;

    // Sets the cache folder and creates it when missing.
    void setBasePath(const QString &path);
    QString basePath() const;
    // Loads the known keys from the store into memory (answers arrive later). Always true.
    bool initialize();

    void addKeyValue(const QString &key, const QString &value);
    void removeKeyValue(const QString &key);
    // Answers the value through the callback: at once from memory when it holds the key and
    // fromStore is false, otherwise later (GUI thread) from the store.
    void getKeyValue(const QString &key, std::function<void(QString)> callback, bool fromStore = false);

    // Empties the cache folder in a worker task; clearFinished() follows.
    void clear();
    // The size of the cache folder as text with a unit ("0.50 KB").
    QString cacheSizeText() const;

signals:
    void clearFinished();

private:
    KivoCacheManager();
    friend class KivoCacheManagerPrivate;
    KivoCacheManagerPrivate *d;
};
