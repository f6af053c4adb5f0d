/*
 * Drives the document library from tests. Calls made into the library reach the interceptor, which
 * journals them and hands out queued scripts, both under one mutex; the remaining functions
 * forward to the engine or to the sandbox's static settings. Injected notifications are posted to
 * the engine as tasks, so they go through its queue instead of running in the caller. The
 * sandbox's limits must be captured before a test first changes them, because reset() restores
 * that captured copy.
 */
#include "platform/kivodocs/testing/kivodocstesting.h"

#include "platform/kivodocs/kivodocsengine.h"
#include "platform/kivodocs/kivodocssandbox.h"

#include <QHash>
#include <QMutex>
#include <QQueue>

namespace {

// The test face's side of the library's seam.
class KivoDocsFace : public KivoDocsInterceptor
{
public:
    void called(const KivoDocsCall &call) override
    {
        QMutexLocker lock(&mutex);
        calls.append(call);
    }
    bool answer(const QString &function, KivoDocsScript *script) override
    {
        QMutexLocker lock(&mutex);
        QQueue<KivoDocsScript> &queue = scripts[function];
        // An unscripted function gets an empty queue from operator[], so it looks the same as one
        // whose scripts are used up: both return false and leave *script untouched. With two
        // scripts queued, the first two calls take them in order and the third gets false.
        if (queue.isEmpty())
            return false;
        *script = queue.dequeue();
        return true;
    }

    // Guards the two containers below. The test functions reach into them directly, so they must
    // hold it as well. It is not recursive: a function holding it must not call another one that
    // locks it.
    QMutex mutex;
    QList<KivoDocsCall> calls;
    QHash<QString, QQueue<KivoDocsScript>> scripts;
};

KivoDocsFace *face()
{
    static KivoDocsFace *installed = nullptr;
    if (!installed) {
        // Never deleted, so the pointer given to install() stays valid until the process ends.
        installed = new KivoDocsFace();
        KivoDocsInterceptor::install(installed);
    }
    return installed;
}

KivoDocsEngine &engine()
{
    // Installs the interceptor before the engine is handed out, so that work started through this
    // class is already journaled and open to scripts.
    face();
    return KivoDocsEngine::instance();
}

} // namespace

namespace {
// The limits in force when the object is built: the member initializers read them from the sandbox
// at that moment.
struct DefaultBudgets
{
    KivoProcessLimits read = KivoDocsSandbox::readLimits();
    KivoProcessLimits convert = KivoDocsSandbox::convertLimits();
};
const DefaultBudgets &defaultBudgets()
{
    // Built on the first call and fixed from then on. Whatever limits stand at that moment are
    // what reset() brings back.
    static const DefaultBudgets budgets;
    return budgets;
}
} // namespace

void KivoDocsTesting::reset()
{
    // Done before the mutex is taken, so a library call that is still finishing can enter called()
    // or answer() without waiting on this function.
    engine().reset();
    KivoDocsSandbox::setReadLimits(defaultBudgets().read);
    KivoDocsSandbox::setConvertLimits(defaultBudgets().convert);
    KivoDocsSandbox::setConverterProgram(QString());
    KivoDocsSandbox::setWorkerProgram(QString());
    KivoDocsSandbox::setConverterShown(QStringList(), QStringList());
    // One lock covers both clears, so no call can be journaled or answered between them.
    QMutexLocker lock(&face()->mutex);
    face()->calls.clear();
    face()->scripts.clear();
}

void KivoDocsTesting::setChildLimits(const KivoProcessLimits &read, const KivoProcessLimits &convert)
{
    // Called only for its side effect: it captures the current limits before they are overwritten.
    // Without it, a later reset() could take the test's own limits for the defaults.
    defaultBudgets();
    KivoDocsSandbox::setReadLimits(read);
    KivoDocsSandbox::setConvertLimits(convert);
}

KivoProcessLimits KivoDocsTesting::readLimits()
{
    return KivoDocsSandbox::readLimits();
}

KivoProcessLimits KivoDocsTesting::convertLimits()
{
    return KivoDocsSandbox::convertLimits();
}

void KivoDocsTesting::setConverter(const QString &program)
{
    KivoDocsSandbox::setConverterProgram(program);
}

void KivoDocsTesting::showToConverter(const QStringList &readOnly, const QStringList &writable)
{
    KivoDocsSandbox::setConverterShown(readOnly, writable);
}

QString KivoDocsTesting::converterProgram()
{
    return KivoDocsSandbox::converterProgram();
}

void KivoDocsTesting::setWorker(const QString &program)
{
    KivoDocsSandbox::setWorkerProgram(program);
}

QString KivoDocsTesting::workerProgram()
{
    return KivoDocsSandbox::workerProgram();
}

void KivoDocsTesting::setDeterministic(bool on)
{
    engine().setDeterministic(on);
}

int KivoDocsTesting::pump()
{
    return engine().pump();
}

bool KivoDocsTesting::waitIdle(int timeoutMs)
{
    return engine().waitIdle(timeoutMs);
}

int KivoDocsTesting::pendingCount()
{
    return engine().pendingCount();
}

std::thread::id KivoDocsTesting::libraryThreadId()
{
    return engine().workerId();
}

void KivoDocsTesting::scriptNext(const QString &function, const KivoDocsScript &script)
{
    QMutexLocker lock(&face()->mutex);
    // Appends to the function's queue, which operator[] creates on first use; answer() takes from
    // the front.
    face()->scripts[function].enqueue(script);
}

void KivoDocsTesting::clearScripts()
{
    QMutexLocker lock(&face()->mutex);
    face()->scripts.clear();
}

QList<KivoDocsCall> KivoDocsTesting::journal()
{
    QMutexLocker lock(&face()->mutex);
    // The copy is made while the lock is still held, so the caller can walk it while further calls
    // are being recorded.
    return face()->calls;
}

QList<KivoDocsCall> KivoDocsTesting::callsOf(const QString &function)
{
    QList<KivoDocsCall> result;
    // Works on the copy from journal(), which does its own locking; holding the mutex here as well
    // would deadlock.
    for (const KivoDocsCall &call : journal()) {
        if (call.function == function)
            result.append(call);
    }
    return result;
}

void KivoDocsTesting::clearJournal()
{
    QMutexLocker lock(&face()->mutex);
    face()->calls.clear();
}

void KivoDocsTesting::injectUploading(KivoDocsSeq seq, KivoDocsErrorCode error, const QByteArray &hash, float process,
                                      qint64 expectedMs, bool withProgress)
{
    // The task may run after this function has returned, so the arguments are captured by value.
    // The other inject functions rely on the same.
    engine().post([=] { KivoDocsNotifier::uploading(seq, error, hash, process, expectedMs, withProgress); });
}

void KivoDocsTesting::injectCancelUpload(KivoDocsSeq seq, KivoDocsErrorCode error)
{
    engine().post([=] { KivoDocsNotifier::cancelUpload(seq, error); });
}

void KivoDocsTesting::injectConvertStatus(KivoDocsSeq seq, KivoDocsErrorCode error, int status, const QString &docsId,
                                          int fileType, bool withRecord)
{
    engine().post([=] {
        // The empty string and the 0 are fixed here: a test cannot choose these two values through
        // this function.
        KivoDocsNotifier::convertStatus(seq, error, status, docsId, fileType, QString(), 0, withRecord);
    });
}

void KivoDocsTesting::injectLoad(KivoDocsSeq seq, KivoDocsErrorCode error, KivoDocsType type,
                                 const QVector<KivoDocsLayoutSubFile> &files)
{
    engine().post([=] { KivoDocsNotifier::load(seq, error, type, files); });
}

void KivoDocsTesting::injectPageImage(KivoDocsSeq seq, KivoDocsErrorCode error, int kind, int form, uint page,
                                      uint width, uint height, const QByteArray &pixels, const QString &docsId,
                                      const QString &path, bool withRecord)
{
    engine().post([=] {
        // Width, height and pixels are passed on as given, with no check here that they agree, so
        // a test can deliver a record whose parts do not match.
        KivoDocsNotifier::pageImage(seq, error, kind, form, page, width, height, pixels, docsId, path, withRecord);
    });
}

void KivoDocsTesting::injectDownloadCache(KivoDocsSeq seq, KivoDocsErrorCode error)
{
    engine().post([=] { KivoDocsNotifier::downloadCache(seq, error); });
}

void KivoDocsTesting::injectDownloading(KivoDocsSeq seq, KivoDocsErrorCode error, float process, qint64 expectedMs,
                                        bool withProgress)
{
    engine().post([=] { KivoDocsNotifier::downloading(seq, error, process, expectedMs, withProgress); });
}

void KivoDocsTesting::injectCancelCache(KivoDocsSeq seq, KivoDocsErrorCode error)
{
    engine().post([=] { KivoDocsNotifier::cancelCache(seq, error); });
}

void KivoDocsTesting::injectCacheExist(KivoDocsSeq seq, KivoDocsErrorCode error, bool exist)
{
    engine().post([=] { KivoDocsNotifier::cacheExist(seq, error, exist); });
}

void KivoDocsTesting::injectFileSaveAs(KivoDocsSeq seq, KivoDocsErrorCode error)
{
    engine().post([=] { KivoDocsNotifier::fileSaveAs(seq, error); });
}

void KivoDocsTesting::injectQueryFileInfo(KivoDocsSeq seq, KivoDocsErrorCode error, const QVariantMap &info)
{
    engine().post([=] {
        // A missing key reads as 0 or an empty string, and only a wholly empty map turns the
        // record off. A map holding just "page_count" = 3 gives a record with 3 pages, size 0 and
        // no name.
        KivoDocsNotifier::queryFileInfo(
            seq, error, info.value(QStringLiteral("file_type")).toInt(), info.value(QStringLiteral("page_count")).toInt(),
            info.value(QStringLiteral("file_size")).toULongLong(), info.value(QStringLiteral("file_width")).toInt(),
            info.value(QStringLiteral("file_height")).toInt(), info.value(QStringLiteral("file_name")).toString(),
            info.value(QStringLiteral("file_url")).toString(), info.value(QStringLiteral("hash")).toString(),
            !info.isEmpty());
    });
}
