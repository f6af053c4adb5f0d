/*
 * Keeps text values in two places, a key-value store that outlives the process and a map in the
 * private part that answers reads without waiting. Writes go to both at once, while a read the map
 * cannot answer becomes a store query whose callback waits under its sequence number until the
 * private part receives the answer. The cache folder is handled apart from the values until
 * clear(), which empties the folder on a worker thread and then resets the known keys.
 */
#include "app/kivocachemanager.h"

#include "app/kivocachemanagerprivate.h"
#include "platform/kivoappdc/kivoappdc.h"
#include "platform/kivoutils/kivosysteminfo.h"
#include "platform/oscompat/kivocrashhandler.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivopaths.h"

#include <QDir>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

namespace {
const char *const kModule = "Cache";
} // namespace

KivoCacheManager *KivoCacheManager::instance()
{
    // Created on first use; the language guards the creation, so concurrent first calls get
    // the one instance. It lives until the process ends.
    static KivoCacheManager *const manager = new KivoCacheManager();
    return manager;
}

KivoCacheManager::KivoCacheManager()
    : QObject(nullptr)
    , d(new KivoCacheManagerPrivate(this))
{
}

KivoCacheManager::~KivoCacheManager()
{
    // The private part has no QObject parent, so nothing else deletes it.
    delete d;
}

void KivoCacheManager::setBasePath(const QString &path)
{
    KIVO_LOG(kModule, "[%s][%s] path:%s", path.toUtf8().constData());
    d->m_basePath = path;
    if (!QDir(path).exists()) {
        const bool ok = kivoMakePrivateFolder(path);
        KIVO_LOG(kModule, "[%s][%s] create cache folder:%s, result:%s", path.toUtf8().constData(),
                 ok ? "true" : "false");
    }
}

QString KivoCacheManager::basePath() const
{
    return d->m_basePath;
}

bool KivoCacheManager::initialize()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    // Returns before the answers have come, so a read right after this call can still miss memory
    // and go to the store.
    d->readAllKeyValue();
    return true;
}

void KivoCacheManager::addKeyValue(const QString &key, const QString &value)
{
    KIVO_LOG(kModule, "[%s][%s] key:%s, value:%s", key.toUtf8().constData(), value.toUtf8().constData());
    kivo_appdc_cache_set(key.toUtf8().constData(), value.toUtf8().constData());
    d->m_values.insert(key, value);
}

void KivoCacheManager::removeKeyValue(const QString &key)
{
    KIVO_LOG(kModule, "[%s][%s] key:%s", key.toUtf8().constData());
    kivo_appdc_cache_set(key.toUtf8().constData(), "");
    d->m_values.remove(key);
}

void KivoCacheManager::getKeyValue(const QString &key, std::function<void(QString)> callback, bool fromStore)
{
    if (!fromStore && d->m_values.contains(key)) {
        const QString value = d->m_values.value(key);
        KIVO_LOG(kModule, "[%s][%s] memory has %s' value %s, use it", key.toUtf8().constData(),
                 value.toUtf8().constData());
        if (callback)
            callback(value);
        return;
    }
    const KivoSeq seq = kivo_appdc_cache_query(key.toUtf8().constData());
    if (seq == 0) {
        // A refused query gets no answer; nothing waits for it.
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] cache query refused, key:%s", key.toUtf8().constData());
        return;
    }
    // The answer reaches onQueryEvent() through the event loop, so on the GUI thread it cannot
    // arrive before this insert, even if the library answers at once.
    d->m_pendingQueries.insert(seq, std::move(callback));
}

void KivoCacheManager::clear()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    auto *watcher = new QFutureWatcher<void>(d);
    // Connected before setFuture(), so a task that ends at once is still noticed.
    connect(watcher, &QFutureWatcher<void>::finished, d, &KivoCacheManagerPrivate::onClearFinished,
            Qt::QueuedConnection);
    connect(watcher, &QFutureWatcher<void>::finished, watcher, &QObject::deleteLater, Qt::QueuedConnection);
    const QString folder = QDir::toNativeSeparators(d->m_basePath);
    watcher->setFuture(QtConcurrent::run([folder]() {
        KivoCrashHandler::prepareThread();
        // QDir takes an empty path as the working directory, which removeRecursively() would then
        // delete.
        if (folder.isEmpty())
            return;
        QDir(folder).removeRecursively();
        kivoMakePrivateFolder(folder);
    }));
}

QString KivoCacheManager::cacheSizeText() const
{
    const qint64 bytes =
        static_cast<qint64>(KivoSystemInfo::direcotrySize(QDir::toNativeSeparators(d->m_basePath)));
    return KivoCacheManagerPrivate::formatSize(bytes, 2);
}
