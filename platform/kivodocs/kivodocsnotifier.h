#pragma once
// Builds the records of the library's notifications and calls the registered functions (through
// KivoDocsEngine::notify). Runs on the thread that delivers: the worker, or pump()'s caller.
// The records live on the stack of the call; what they point to only while it runs.

#include "platform/kivodocs/kivodocs.h"

#include <QByteArray>
#include <QString>
#include <QVector>

struct KivoDocsLayoutTile
{
    int id = 0;
    int width = 0;
    int height = 0;
};

struct KivoDocsLayoutPage
{
    int virtualPage = 0;
    int width = 0;
    int height = 0;
    int direction = 0;
    QVector<KivoDocsLayoutTile> tiles;
};

struct KivoDocsLayoutSubFile
{
    QString name;
    QVector<KivoDocsLayoutPage> pages;
};

class KivoDocsNotifier
{
public:
    static void uploading(KivoDocsSeq seq, KivoDocsErrorCode error, const QByteArray &hash, float process,
                          qint64 expectedMs, bool withProgress = true);
    static void cancelUpload(KivoDocsSeq seq, KivoDocsErrorCode error);
    static void convertStatus(KivoDocsSeq seq, KivoDocsErrorCode error, int status, const QString &docsId,
                              int fileType, const QString &fileName, int pageCount, bool withRecord = true);
    static void load(KivoDocsSeq seq, KivoDocsErrorCode error, KivoDocsType type,
                     const QVector<KivoDocsLayoutSubFile> &files);
    // form 0: pixels (RGBA, width * 4 bytes a row); forms 1 and 2: path. withRecord false: null record.
    static void pageImage(KivoDocsSeq seq, KivoDocsErrorCode error, int kind, int form, uint page, uint width,
                          uint height, const QByteArray &pixels, const QString &docsId, const QString &path,
                          bool withRecord = true);
    static void downloadCache(KivoDocsSeq seq, KivoDocsErrorCode error);
    static void cancelCache(KivoDocsSeq seq, KivoDocsErrorCode error);
    static void fileSaveAs(KivoDocsSeq seq, KivoDocsErrorCode error);
    static void downloading(KivoDocsSeq seq, KivoDocsErrorCode error, float process, qint64 expectedMs,
                            bool withProgress = true);
    static void cacheExist(KivoDocsSeq seq, KivoDocsErrorCode error, bool exist);
    // withRecord false: null record.
    static void queryFileInfo(KivoDocsSeq seq, KivoDocsErrorCode error, int fileType, int pageCount, quint64 size,
                              int width, int height, const QString &name, const QString &url, const QString &hash,
                              bool withRecord = true);
    // The final notification of an operation that failed before it could do anything.
    static void failure(const QString &function, KivoDocsSeq seq, KivoDocsErrorCode error);
};
