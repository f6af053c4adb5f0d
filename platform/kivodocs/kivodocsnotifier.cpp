/*
 * Turns plain Qt values into the C records of the library's notifications and hands them to the
 * engine's notify() with the operation's number and error. Text is copied into fixed arrays, while
 * pixels, tiles and pages are passed by pointer into buffers that live as long as the call, so a
 * receiver has to copy what it keeps. Where a caller asks for no record, a null pointer goes out
 * instead. failure() picks the method that belongs to a function's name, so that an operation
 * which failed early still ends with its own kind of notification.
 */
#include "platform/kivodocs/kivodocsnotifier.h"

#include "platform/kivodocs/kivodocsengine.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

// N comes from the array's own type, so no caller can pass a wrong size. The text is cut at N - 1
// bytes (bytes, not characters) and ends with a zero: in an array of 64, a text of 100 bytes keeps
// 63 and the zero goes to index 63. An empty text gives an empty string.
template <std::size_t N>
void copyText(char (&target)[N], const QByteArray &text)
{
    const std::size_t n = qMin<std::size_t>(N - 1, std::size_t(text.size()));
    std::memcpy(target, text.constData(), n);
    target[n] = '\0';
}

KivoDocsEngine &engine()
{
    return KivoDocsEngine::instance();
}

} // namespace

void KivoDocsNotifier::uploading(KivoDocsSeq seq, KivoDocsErrorCode error, const QByteArray &hash, float process,
                                 qint64 expectedMs, bool withProgress)
{
    KivoDocsProgress progress{};
    progress.process = process;
    progress.expected_time = expectedMs;
    // An empty hash arrives as an empty string rather than null, since constData() of an empty
    // QByteArray still points to a terminating zero. The cast gives the whole conditional the
    // const pointer type.
    engine().notify<KivoDocsUploadingNotify>(KivoDocsNotify::Uploading, seq, error, hash.constData(),
                                             withProgress ? &progress : static_cast<const KivoDocsProgress *>(nullptr));
}

void KivoDocsNotifier::cancelUpload(KivoDocsSeq seq, KivoDocsErrorCode error)
{
    engine().notify<KivoDocsCancelUploadNotify>(KivoDocsNotify::CancelUpload, seq, error);
}

void KivoDocsNotifier::convertStatus(KivoDocsSeq seq, KivoDocsErrorCode error, int status, const QString &docsId,
                                     int fileType, const QString &fileName, int pageCount, bool withRecord)
{
    auto info = std::make_unique<KivoDocsConvertInfo>();
    // Clears the padding and the unused tail of the text arrays as well, so no stale memory
    // reaches the receiver.
    std::memset(info.get(), 0, sizeof(KivoDocsConvertInfo));
    info->convert_status = status;
    // A negative count becomes 0; cast directly, -1 would turn into 4294967295.
    info->page_count = uint32_t(qMax(0, pageCount));
    copyText(info->file_name, fileName.toUtf8());
    copyText(info->file_docs_id, docsId.toUtf8());
    info->file_type = uint32_t(fileType);
    engine().notify<KivoDocsConvertStatusNotify>(KivoDocsNotify::ConvertStatus, seq, error,
                                                 withRecord ? info.get() : static_cast<const KivoDocsConvertInfo *>(nullptr));
}

// Builds three levels of C arrays: subfiles point to pages, pages point to tiles. The vectors own
// the memory and have to stay unchanged from the moment a pointer is taken until notify() returns.
void KivoDocsNotifier::load(KivoDocsSeq seq, KivoDocsErrorCode error, KivoDocsType type,
                            const QVector<KivoDocsLayoutSubFile> &files)
{
    std::vector<std::vector<KivoDocsTile>> tiles;
    // Sized up front, so the outer elements stay in place while the second pass stores pointers
    // into them.
    std::vector<std::vector<KivoDocsPage>> pages(std::size_t(files.size()));
    std::vector<KivoDocsSubFile> subFiles(std::size_t(files.size()));
    // First pass: builds the tiles of all pages, in order of file and page, before any pointer to
    // them is taken.
    for (int f = 0; f < files.size(); ++f) {
        const KivoDocsLayoutSubFile &file = files.at(f);
        for (const KivoDocsLayoutPage &p : file.pages) {
            std::vector<KivoDocsTile> pageTiles;
            for (const KivoDocsLayoutTile &t : p.tiles)
                pageTiles.push_back(KivoDocsTile{t.id, t.width, t.height});
            tiles.push_back(std::move(pageTiles));
        }
    }
    // Runs on across the files and is not reset. With two pages in the first file and one in the
    // second, the first file uses tile lists 0 and 1 and the second uses 2. Both passes must
    // therefore walk files and pages in the same order.
    std::size_t tileIndex = 0;
    for (int f = 0; f < files.size(); ++f) {
        const KivoDocsLayoutSubFile &file = files.at(f);
        for (const KivoDocsLayoutPage &p : file.pages) {
            const std::vector<KivoDocsTile> &pageTiles = tiles[tileIndex++];
            pages[std::size_t(f)].push_back(KivoDocsPage{int32_t(pageTiles.size()), p.virtualPage, p.width, p.height,
                                                         p.direction, pageTiles.empty() ? nullptr : pageTiles.data()});
        }
        KivoDocsSubFile &sub = subFiles[std::size_t(f)];
        std::memset(&sub, 0, sizeof(sub));
        // Taken after the last push_back for this file, because a growing vector moves its pages
        // and would leave the pointer dangling. A file without pages gets null and a count of 0.
        sub.pages = pages[std::size_t(f)].empty() ? nullptr : pages[std::size_t(f)].data();
        sub.page_count = int32_t(pages[std::size_t(f)].size());
        copyText(sub.name, file.name.toLatin1());
    }
    // An empty list goes out as null with count 0, which is what failure() sends for a load.
    engine().notify<KivoDocsLoadNotify>(KivoDocsNotify::Load, seq, error, type,
                                        subFiles.empty() ? static_cast<const KivoDocsSubFile *>(nullptr) : subFiles.data(),
                                        int(subFiles.size()));
}

// Describes one image either by its pixels or by a path; the record has room for both, and what
// the caller leaves empty goes out as null data or an empty text.
void KivoDocsNotifier::pageImage(KivoDocsSeq seq, KivoDocsErrorCode error, int kind, int form, uint page, uint width,
                                 uint height, const QByteArray &pixels, const QString &docsId, const QString &path,
                                 bool withRecord)
{
    auto image = std::make_unique<KivoDocsPageImage>();
    std::memset(image.get(), 0, sizeof(KivoDocsPageImage));
    image->page = page;
    image->width = width;
    image->height = height;
    // Rows are packed without padding at four bytes a pixel, so a width of 800 gives 3200 bytes a
    // line.
    image->bytes_per_line = width * 4;
    // Points into the caller's array without copying, so the pixels are valid only until this call
    // returns.
    image->data = pixels.isEmpty() ? nullptr : reinterpret_cast<const unsigned char *>(pixels.constData());
    copyText(image->docs_id, docsId.toUtf8());
    // The path goes out as Latin-1, while the document id above is UTF-8.
    copyText(image->file_path, path.toLatin1());
    engine().notify<KivoDocsGetPageImageNotify>(KivoDocsNotify::GetPageImage, seq, error, kind, form,
                                                withRecord ? image.get() : static_cast<const KivoDocsPageImage *>(nullptr));
}

// Shares its function type with cancelCache() and fileSaveAs(); the KivoDocsNotify value is what
// tells the three apart.
void KivoDocsNotifier::downloadCache(KivoDocsSeq seq, KivoDocsErrorCode error)
{
    engine().notify<KivoDocsStatusNotify>(KivoDocsNotify::DownloadCache, seq, error);
}

void KivoDocsNotifier::cancelCache(KivoDocsSeq seq, KivoDocsErrorCode error)
{
    engine().notify<KivoDocsStatusNotify>(KivoDocsNotify::CancelCache, seq, error);
}

void KivoDocsNotifier::fileSaveAs(KivoDocsSeq seq, KivoDocsErrorCode error)
{
    engine().notify<KivoDocsStatusNotify>(KivoDocsNotify::FileSaveAs, seq, error);
}

void KivoDocsNotifier::downloading(KivoDocsSeq seq, KivoDocsErrorCode error, float process, qint64 expectedMs,
                                   bool withProgress)
{
    KivoDocsProgress progress{};
    progress.process = process;
    progress.expected_time = expectedMs;
    engine().notify<KivoDocsDownloadingNotify>(KivoDocsNotify::Downloading, seq, error,
                                               withProgress ? &progress : static_cast<const KivoDocsProgress *>(nullptr));
}

void KivoDocsNotifier::cacheExist(KivoDocsSeq seq, KivoDocsErrorCode error, bool exist)
{
    engine().notify<KivoDocsCacheExistNotify>(KivoDocsNotify::CacheExist, seq, error, exist);
}

void KivoDocsNotifier::queryFileInfo(KivoDocsSeq seq, KivoDocsErrorCode error, int fileType, int pageCount,
                                     quint64 size, int width, int height, const QString &name, const QString &url,
                                     const QString &hash, bool withRecord)
{
    auto info = std::make_unique<KivoDocsFileInfo>();
    std::memset(info.get(), 0, sizeof(KivoDocsFileInfo));
    info->file_type = uint32_t(fileType);
    info->page_count = uint32_t(qMax(0, pageCount));
    info->file_size = size;
    // Negative sizes are sent as 0, for the same reason as the page count.
    info->file_width = uint32_t(qMax(0, width));
    info->file_height = uint32_t(qMax(0, height));
    copyText(info->file_name, name.toUtf8());
    copyText(info->file_url, url.toUtf8());
    copyText(info->hash, hash.toUtf8());
    engine().notify<KivoDocsQueryFileInfoNotify>(KivoDocsNotify::QueryFileInfo, seq, error,
                                                 withRecord ? info.get() : static_cast<const KivoDocsFileInfo *>(nullptr));
}

void KivoDocsNotifier::failure(const QString &function, KivoDocsSeq seq, KivoDocsErrorCode error)
{
    // Drops the first 10 characters without comparing them: "kivo_docs_cache_exist" becomes
    // "cache_exist". A name that matches no branch below sends nothing, so a new operation needs
    // its own branch here.
    const QString f = function.mid(int(std::strlen("kivo_docs_")));
    // A failed upload still carries a progress record, with 0 in it, because withProgress keeps
    // its default; page images and file infos pass false and send a null record. A failed
    // "download_file" is reported through fileSaveAs(), not through downloading().
    if (f == QLatin1String("upload"))
        uploading(seq, error, QByteArray(), 0.0f, 0);
    else if (f == QLatin1String("cancel_upload"))
        cancelUpload(seq, error);
    else if (f == QLatin1String("load"))
        load(seq, error, KIVO_DOCS_TYPE_UNKNOWN, {});
    else if (f == QLatin1String("get_page_image"))
        pageImage(seq, error, KIVO_DOCS_IMAGE_KIND_PAGE, KIVO_DOCS_IMAGE_PIXELS, 0, 0, 0, QByteArray(), QString(),
                  QString(), false);
    else if (f == QLatin1String("download_cache"))
        downloadCache(seq, error);
    else if (f == QLatin1String("cancel_download_cache"))
        cancelCache(seq, error);
    else if (f == QLatin1String("cache_exist"))
        cacheExist(seq, error, false);
    else if (f == QLatin1String("download_file"))
        fileSaveAs(seq, error);
    else if (f == QLatin1String("query_file_info"))
        queryFileInfo(seq, error, 0, 0, 0, 0, 0, QString(), QString(), QString(), false);
}
