#pragma once
// The document library's local store: every uploaded file under "<working folder>/kivodocs/docs/
// <docs id>/" with its original, the pages it was converted into (meta.json) and what the pages
// are drawn from (a PDF, or the tile images of a picture); the page cache under
// "<cache folder>/kivodocs/<docs id>/". Everything is owner-only. Docs ids from outside are
// checked before they become paths. PDFs are never opened, nor uploaded pictures decoded, in this
// process: their page sizes, page images and a picture's tiles come from the sandbox's worker,
// office files are converted by its converter (in a throw-away folder "<store>/work/<id>/").
//
// Used on the library's worker thread (and inside the test face's pump()).

#include "platform/kivodocs/kivodocs.h"

#include <QHash>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>

#include <functional>
#include <memory>


struct KivoDocsStoredTile
{
    int id = 0;
    QRect source; // within the page, in source pixels
};

struct KivoDocsStoredPage
{
    int virtualPage = 0;
    QSize size;
    int direction = 0;
    QVector<KivoDocsStoredTile> tiles;
};

struct KivoDocsStoredDocument
{
    QString docsId;
    QString name;     // the uploaded file's name
    QString creator;  // the user id of the uploader
    QString hash;     // SHA-1 of the original, hexadecimal
    QString suffix;   // of the original, lower case
    int type = 0;     // KivoDocsType
    qint64 size = 0;
    QVector<KivoDocsStoredPage> pages;
    // Spreadsheets: the sheets' names, one page each, in page order (empty for other kinds).
    QStringList sheets;

    int tileCount() const;
    // The page and the tile rectangle of a tile id; false when the document has no such tile.
    bool findTile(int tileId, int *pageIndex, QRect *source) const;
};

// A document opened for drawing (loaded).
struct KivoDocsOpenDocument
{
    KivoDocsStoredDocument stored;
    QString pdfFile; // empty for pictures

};

class KivoDocsStore
{
public:
    // Limits of the converter.
    static constexpr qint64 kMaxTextBytes = 2 * 1024 * 1024;
    // The upload limit of the cloud disk: office files over it are not given to the converter.
    static constexpr qint64 kMaxOfficeBytes = 100 * 1024 * 1024;
    // The sheet picker addresses at most 32 sheets.
    static constexpr int kMaxSheets = 32;
    static constexpr int kMaxPages = 2000;
    static constexpr int kMaxImageSide = 20000;
    static constexpr qint64 kMaxImagePixels = 100LL * 1000 * 1000;
    // Largest side and area of one rendered page image.
    static constexpr int kMaxRenderSide = 16384;
    static constexpr qint64 kMaxRenderPixels = 64LL * 1024 * 1024;

    static bool validDocsId(const QString &docsId);
    // The kind of a file from its suffix (KivoDocsType).
    static int typeOfSuffix(const QString &suffix);

    // Roots: "<workingFolder>/kivodocs" and "<cacheFolder>/kivodocs", created owner-only.
    static bool openStore(const QString &workingFolder, QString *root);
    static bool openCache(const QString &cacheFolder, QString *root);

    // A new owner-only file in the store's incoming folder for an upload.
    static QString newIncomingFile(const QString &storeRoot);

    // Converts an uploaded file (moved out of incoming into the document's folder). Reports the
    // conversion states through `state`; returns the final one (DONE or a failure). On DONE,
    // *document is the stored document; on failure nothing stays in the store. Runs the
    // sandbox's children (cancelled: they end early).
    static int convert(const QString &storeRoot, const QString &incoming, const QString &fileName,
                       const QString &creator, const QString &hash, const QSize &split,
                       KivoDocsStoredDocument *document, const std::function<void(int state)> &state,
                       const std::atomic_bool *cancelled = nullptr);

    // A document's record (meta.json) as written and read: read gives false for a record that
    // is no object, has no valid docs id, a page without tiles or of no size, or a tile that is
    // empty or not inside its page; a size outside 0 .. 2^53 reads as 0.
    static QByteArray writeMeta(const KivoDocsStoredDocument &document);
    static bool readMeta(const QByteArray &json, KivoDocsStoredDocument *document);

    // A stored document by docs id; false when the id is unsafe or unknown.
    static bool find(const QString &storeRoot, const QString &docsId, KivoDocsStoredDocument *document);
    static QString originalFile(const QString &storeRoot, const KivoDocsStoredDocument &document);
    // The bytes the files of a stored document take (0 when the id is unsafe or unknown), and
    // those of every stored document together by creator.
    static qint64 documentBytes(const QString &storeRoot, const QString &docsId);
    static QHash<QString, qint64> bytesByCreator(const QString &storeRoot);
    // The address of a stored document: the file URL of its original.
    static QString documentUrl(const QString &storeRoot, const KivoDocsStoredDocument &document);
    static bool open(const QString &storeRoot, const QString &docsId, KivoDocsOpenDocument *open);

    // Size of a tile drawn at the scale; invalid when the scale is not usable for it.
    static QSize renderSize(const QRect &source, double scale);
    // The tile drawn at the scale (pictures: their tile image); null image on failure.
    static QImage render(const QString &storeRoot, const KivoDocsOpenDocument &document, int tileId, double scale,
                         const std::atomic_bool *cancelled = nullptr);
    // The stored tile image file of a picture ("" for other documents).
    static QString pictureTileFile(const QString &storeRoot, const KivoDocsStoredDocument &document, int tileId);

    // Page cache.
    static QString cacheFolderOf(const QString &cacheRoot, const QString &docsId);
    static bool cacheComplete(const QString &cacheRoot, const QString &docsId);
    static void removeCache(const QString &cacheRoot, const QString &docsId);
    // Writes the image of one tile into the cache (owner-only file).
    static bool writeCacheTile(const QString &cacheRoot, const QString &docsId, int tileId, const QImage &image);
    static bool markCacheComplete(const QString &cacheRoot, const QString &docsId);

    // Writes bytes into a new owner-only file (replacing an existing file of this user).
    static bool writePrivateFile(const QString &path, const QByteArray &bytes);
};
