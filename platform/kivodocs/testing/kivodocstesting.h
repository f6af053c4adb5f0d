#pragma once
// Test face of the document library: scripts how the next operations of a function are answered
// (refused, failing with an error, never answered, delayed, or converted to a chosen end state),
// sets the budgets of its child processes and its office converter,
// records every call with its decoded arguments, injects notifications with any record, and runs
// either threaded (the library's worker thread, as in the program) or deterministic (work and
// notifications only inside pump()). It works through the library's seam (KivoDocsInterceptor),
// installed on first use.
//
//   KivoDocsTesting::reset();
//   KivoDocsTesting::setDeterministic(true);
//   KivoDocsTesting::scriptNext("kivo_docs_load", KivoDocsScript::failing(KIVO_DOCS_ERR_ACCESS_DENIED));
//   ... kivo_docs_load(...) ...
//   KivoDocsTesting::pump();

#include "platform/kivodocs/kivodocsinterceptor.h"
#include "platform/kivodocs/kivodocsnotifier.h"
#include "platform/oscompat/kivolimitedprocess.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <thread>

class KivoDocsTesting
{
public:
    // Back to the program's state: threaded mode, deliveries on, no scripts, empty journal.
    // Registrations and stored documents are kept.
    static void reset();

    // Deterministic mode: nothing runs until pump(), which runs the queued work in order on the
    // calling thread (delays ignored), including work queued meanwhile. Returns the tasks run.
    static void setDeterministic(bool on);
    static int pump();
    // Threaded mode: waits until no work is queued or running (false on time-out).
    static bool waitIdle(int timeoutMs = 10000);
    static int pendingCount();
    // The thread that delivers in threaded mode (known once it has run something).
    static std::thread::id libraryThreadId();

    // The budgets of the children that read PDFs and convert office files, and the converter
    // program (empty: the installed LibreOffice). reset() brings back the program's own.
    static void setChildLimits(const KivoProcessLimits &read, const KivoProcessLimits &convert);
    static KivoProcessLimits readLimits();
    static KivoProcessLimits convertLimits();
    static void setConverter(const QString &program);
    static QString converterProgram();
    // Files or folders the converter and the worker see besides their own folder and the system
    // (read-only, or writable for a report of their own); reset() and an empty list take them
    // away.
    static void showToConverter(const QStringList &readOnly, const QStringList &writable = QStringList());
    // The program that reads PDFs and pictures for the library (to look for its processes), and
    // a stand-in for it (empty: the library's own); reset() brings back the library's own.
    static void setWorker(const QString &program);
    static QString workerProgram();

    // Scripts are consumed in order, one per call of the function that passes its argument checks.
    static void scriptNext(const QString &function, const KivoDocsScript &script);
    static void clearScripts();

    static QList<KivoDocsCall> journal();
    static QList<KivoDocsCall> callsOf(const QString &function);
    static void clearJournal();

    // Notifications with the registered context, delivered like the library's own.
    static void injectUploading(KivoDocsSeq seq, KivoDocsErrorCode error, const QByteArray &hash, float process,
                                qint64 expectedMs, bool withProgress = true);
    static void injectCancelUpload(KivoDocsSeq seq, KivoDocsErrorCode error);
    static void injectConvertStatus(KivoDocsSeq seq, KivoDocsErrorCode error, int status, const QString &docsId,
                                    int fileType, bool withRecord = true);
    static void injectLoad(KivoDocsSeq seq, KivoDocsErrorCode error, KivoDocsType type,
                           const QVector<KivoDocsLayoutSubFile> &files);
    static void injectPageImage(KivoDocsSeq seq, KivoDocsErrorCode error, int kind, int form, uint page, uint width,
                                uint height, const QByteArray &pixels, const QString &docsId, const QString &path,
                                bool withRecord = true);
    static void injectDownloadCache(KivoDocsSeq seq, KivoDocsErrorCode error);
    static void injectDownloading(KivoDocsSeq seq, KivoDocsErrorCode error, float process, qint64 expectedMs,
                                  bool withProgress = true);
    static void injectCancelCache(KivoDocsSeq seq, KivoDocsErrorCode error);
    static void injectCacheExist(KivoDocsSeq seq, KivoDocsErrorCode error, bool exist);
    static void injectFileSaveAs(KivoDocsSeq seq, KivoDocsErrorCode error);
    // Keys "file_type", "page_count", "file_size", "file_width", "file_height", "file_name",
    // "file_url", "hash"; an empty map gives a null record.
    static void injectQueryFileInfo(KivoDocsSeq seq, KivoDocsErrorCode error, const QVariantMap &info);
};
