/*
 * Turns the page records that the service delivers for one document into lookup tables, and
 * answers page, tile and sub-file queries from them. A sub-file keeps an ordered list of virtual
 * page numbers, those numbers key the page records, and a tile record points back to its virtual
 * page. setDocsId() has to come before the load, because notices carrying another id are dropped.
 * setDocument() then rebuilds the tables and announces Ready and the page count, after which the
 * paging methods move within the current sub-file.
 */
#include "courseware/kivodocsdocument.h"

#include "courseware/kivodocumentservice.h"
#include "services/kivocoreservice.h"

#include <QMutexLocker>
#include <QtMath>

namespace {
KivoDocumentService *docsService()
{
    return KivoCoreService::instance()->documentService();
}
} // namespace

KivoDocsDocument::KivoDocsDocument(QObject *parent)
    : QObject(parent)
{
    KivoDocumentService *service = docsService();
    // Without a service no connection is made, and nothing connects later, so the object then
    // stays empty unless setDocument() is called directly.
    if (!service)
        return;
    // A direct connection runs the slot inside the emit, so the raw file_list is read before the
    // notifier gets control back; a queued call would read the pointer later.
    connect(service, &KivoDocumentService::docsLoadDirectNotify, this, &KivoDocsDocument::setDocument,
            Qt::DirectConnection);
    connect(
        service, &KivoDocumentService::docsFilePageImageAvailable, this,
        [this](const QString &docsId, uint virtualPage, uint width, uint height, unsigned char *image) {
            if (docsId == this->docsId())
                emit getPageImageFinsh(docsId, virtualPage, width, height, image);
        },
        Qt::DirectConnection);
    connect(
        service, &KivoDocumentService::docsFilePageImaegPathAvailable, this,
        [this](const QString &docsId, uint virtualPage, uint width, uint height, const QString &path, bool small) {
            if (docsId == this->docsId())
                emit getImagePathFinsh(docsId, virtualPage, width, height, path, small);
        },
        Qt::DirectConnection);
}

KivoDocsDocument::~KivoDocsDocument()
{
    // ~QObject would drop these connections too, but only after m_mutex and the tables are
    // destroyed, so they are cut while the members still exist. The lambdas go as well, since this
    // is their context object.
    if (KivoDocumentService *service = docsService())
        disconnect(service, nullptr, this, nullptr);
}

void KivoDocsDocument::setDocsId(const QString &docsId)
{
    QMutexLocker locker(&m_mutex);
    m_docsId = docsId;
}

QString KivoDocsDocument::docsId() const
{
    QMutexLocker locker(&m_mutex);
    return m_docsId;
}

KivoDocsDocument::Status KivoDocsDocument::status() const
{
    QMutexLocker locker(&m_mutex);
    return m_status;
}

int KivoDocsDocument::docsType() const
{
    QMutexLocker locker(&m_mutex);
    return m_docsType;
}

QStringList KivoDocsDocument::fileNames() const
{
    QMutexLocker locker(&m_mutex);
    return m_fileNames;
}

QString KivoDocsDocument::currentFileName() const
{
    QMutexLocker locker(&m_mutex);
    return m_currentFileName;
}

int KivoDocsDocument::currentPage() const
{
    QMutexLocker locker(&m_mutex);
    return m_currentPage;
}

// Takes no lock itself; callers hold m_mutex while m_currentFileName is read.
QString KivoDocsDocument::fileOrCurrent(const QString &name) const
{
    return name.isEmpty() ? m_currentFileName : name;
}

int KivoDocsDocument::pageCount(const QString &name) const
{
    QMutexLocker locker(&m_mutex);
    const QString file = fileOrCurrent(name);
    if (!m_fileNames.contains(file))
        return 0;
    return m_files.value(file).pages.size();
}

// The lock ends with the inner block, so slots run without it. Setting the same status again emits
// nothing, which setDocument() has to work around.
void KivoDocsDocument::setStatus(Status status)
{
    {
        QMutexLocker locker(&m_mutex);
        if (m_status == status)
            return;
        m_status = status;
    }
    emit statusChanged_doc(status);
}

// Accepts 0 up to the page count of the current sub-file and ignores other values and the page
// already set. With 5 pages, page 5 clears m_hasNext and page 0 clears m_hasPrevious. A silent
// change skips only the signal; the flags are still renewed.
void KivoDocsDocument::setCurrentPage(int page, bool silent)
{
    QMutexLocker locker(&m_mutex);
    // pageCount() locks m_mutex a second time, which works only because the mutex is recursive.
    const int count = pageCount();
    if (page < 0 || page > count || page == m_currentPage)
        return;
    m_currentPage = page;
    // Releases one level of the recursive lock, so a caller that already held it would make the
    // signal go out locked.
    locker.unlock();
    if (!silent)
        emit currentPageChanged_doc(page);
    locker.relock();
    m_hasPrevious = page > 0;
    m_hasNext = page < pageCount();
}

bool KivoDocsDocument::hasPreviousPage() const
{
    QMutexLocker locker(&m_mutex);
    return m_hasPrevious;
}

bool KivoDocsDocument::hasNextPage() const
{
    QMutexLocker locker(&m_mutex);
    return m_hasNext;
}

void KivoDocsDocument::goToNextPage()
{
    const int current = currentPage();
    if (current < pageCount())
        setCurrentPage(current + 1, false);
}

void KivoDocsDocument::goToPreviousPage()
{
    const int current = currentPage();
    if (current > 0)
        setCurrentPage(current - 1, false);
}

void KivoDocsDocument::onCurrentFileChange(QString fileName)
{
    {
        QMutexLocker locker(&m_mutex);
        if (fileName == m_currentFileName)
            return;
        m_currentFileName = fileName;
    }
    // Emitted directly because the stored status does not change here, and setStatus(Ready) would
    // be swallowed when it is Ready already.
    emit statusChanged_doc(Ready);
}

// Goes from the position in the sub-file to the virtual page number, then to its record. The
// pointer leads into m_pages, so it is good only while the lock is held and the table is
// unchanged.
const KivoDocsDocument::Page *KivoDocsDocument::findPage(int page, const QString &name) const
{
    const auto file = m_files.constFind(fileOrCurrent(name));
    if (file == m_files.constEnd() || page < 1 || page > file->pages.size())
        return nullptr;
    const auto found = m_pages.constFind(file->pages.at(page - 1));
    return found == m_pages.constEnd() ? nullptr : &found.value();
}

QSizeF KivoDocsDocument::pageSize(int page, const QString &name) const
{
    QMutexLocker locker(&m_mutex);
    const Page *found = findPage(page, name);
    return found ? QSizeF(found->size) : QSizeF();
}

QSize KivoDocsDocument::fileSize(const QString &name) const
{
    QMutexLocker locker(&m_mutex);
    const auto file = m_files.constFind(fileOrCurrent(name));
    return file == m_files.constEnd() ? QSize(0, 0) : file->size;
}

int KivoDocsDocument::virtualPageOf(int page, const QString &name) const
{
    QMutexLocker locker(&m_mutex);
    const auto file = m_files.constFind(fileOrCurrent(name));
    if (file == m_files.constEnd() || page < 1 || page > file->pages.size())
        return 0;
    return file->pages.at(page - 1);
}

QList<int> KivoDocsDocument::pageTiles(int page, const QString &name) const
{
    QMutexLocker locker(&m_mutex);
    const Page *found = findPage(page, name);
    return found ? found->tiles : QList<int>();
}

int KivoDocsDocument::pageTileDirection(int page, const QString &name) const
{
    QMutexLocker locker(&m_mutex);
    const Page *found = findPage(page, name);
    return found ? found->direction : 0;
}

QSizeF KivoDocsDocument::tileSize(int tileId) const
{
    QMutexLocker locker(&m_mutex);
    const auto tile = m_tiles.constFind(tileId);
    return tile == m_tiles.constEnd() ? QSizeF(-1, -1) : QSizeF(tile->size);
}

int KivoDocsDocument::pageOfTile(int tileId) const
{
    QMutexLocker locker(&m_mutex);
    const auto tile = m_tiles.constFind(tileId);
    if (tile == m_tiles.constEnd())
        return 0;
    // A tile whose page record is missing yields a default Page, whose number is 0.
    return m_pages.value(tile->virtualPage).number;
}

bool KivoDocsDocument::isSpreadsheet() const
{
    return docsType() == 4;
}

bool KivoDocsDocument::isSlides() const
{
    return docsType() == 1;
}

bool KivoDocsDocument::isImage() const
{
    return docsType() == 16;
}

// A height over 2.2 times the width is tall in any view: 1000x2300 gives 2.3. Otherwise the source
// must be wider than 1440 and proportionally taller than the view: 2000x3000 (1.5) is tall in a
// 1600x900 view (0.5625), while 1000x1500 is not.
bool KivoDocsDocument::isTallSize(QSize s, QSize viewSize)
{
    if (s.width() <= 0 || viewSize.width() <= 0)
        return false;
    const double ratio = double(s.height()) / s.width();
    return ratio > 2.2 || (s.width() > 1440 && double(viewSize.height()) / viewSize.width() < ratio);
}

bool KivoDocsDocument::isSmallSize(QSize s)
{
    return s.width() <= 640 && s.height() <= 400;
}

bool KivoDocsDocument::isTallPage(int page, QSize viewSize) const
{
    if (page > 1)
        return false;
    return isTallSize(pageSize(page).toSize(), viewSize);
}

bool KivoDocsDocument::isSmallImage(int page) const
{
    if (page > 1)
        return false;
    const QSizeF size = pageSize(page);
    // An unknown page has size (-1, -1), which would pass the small test, so validity is checked
    // first. The document type plays no part here.
    return size.isValid() && isSmallSize(size.toSize());
}

void KivoDocsDocument::requestTileImage(int tileId, double scale)
{
    const QString id = docsId();
    KivoDocumentService *service = docsService();
    if (!service)
        return;
    KivoDocsPageRequest request;
    // The request's virtual_page field carries the tile id, not the page's virtual number.
    request.virtual_page = uint32_t(tileId);
    request.scale = scale;
    service->getDocsFilePageImage(id, request);
}

void KivoDocsDocument::setDocument(KivoDocsType type, QString docId, const KivoDocsSubFile *file_list, int file_count)
{
    QMutexLocker locker(&m_mutex);
    if (docId != m_docsId)
        return;
    m_pages.clear();
    m_tiles.clear();
    m_docsType = 0;
    if (!file_list)
        return;
    locker.unlock();
    // Passing through Null makes the later Ready a real change, so reloading a document that is
    // already Ready still notifies listeners. The lock is released around it because setStatus()
    // emits.
    setStatus(Null);
    locker.relock();
    m_docsType = int(type);
    m_docsId = docId;
    m_fileNames.clear();
    m_files.clear();
    bool allAlike = true;
    for (int f = 0; f < file_count; ++f) {
        const KivoDocsSubFile &file = file_list[f];
        // The length is bounded by the array, so a name that fills it without a terminator is not
        // read past its end.
        const QString name = QString::fromLatin1(file.name, int(qstrnlen(file.name, sizeof(file.name))));
        SubFile &entry = m_files[name];
        entry.name = name;
        entry.pages.clear();
        int widest = 0;
        int totalHeight = 0;
        QSize remembered;
        for (int j = 0; j < file.page_count && file.pages; ++j) {
            const KivoDocsPage &record = file.pages[j];
            const int v = record.virtual_page;
            entry.pages.append(v);
            Page &page = m_pages[v];
            // The number restarts at 1 in each sub-file, while v is the key across the whole
            // document: a second sheet's first page may have v = 4 and number 1.
            page.number = j + 1;
            page.virtualPage = v;
            page.tileCount = record.tile_count;
            page.direction = record.direction;
            page.fileName = name;
            page.size = QSize(record.width, record.height);
            const QSize size(record.width, record.height);
            // Sizes are compared with the first page of the same sub-file only; sub-files may
            // differ from one another.
            if (j == 0 || size == remembered)
                remembered = size;
            else
                allAlike = false;
            // Only ratios strictly between 0.48 and 1.0 count as slide-like: 1920x1080 gives
            // 0.5625 and passes, 1000x1414 gives 1.414 and fails. A zero width gives 0.0 and fails
            // too.
            const double ratio = record.width != 0 ? double(record.height) / record.width : 0.0;
            if (ratio <= 0.48 || ratio >= 1.0)
                allAlike = false;
            widest = qMax(widest, record.width);
            totalHeight += record.height;
            for (int t = 0; t < record.tile_count && record.tiles; ++t) {
                const KivoDocsTile &tile = record.tiles[t];
                m_tiles.insert(tile.tile_id, Tile{tile.tile_id, v, QSize(tile.width, tile.height)});
                page.tiles.append(tile.tile_id);
            }
        }
        // The size of the pages stacked vertically: 800x600 and 1000x700 give 1000x1300.
        entry.size = QSize(widest, totalHeight);
        m_fileNames.append(name);
    }
    // Uniform landscape pages make the document count as slides for isSlides(), whatever type was
    // delivered, except that images (16) and spreadsheets (4) keep theirs.
    if (allAlike && m_docsType != 16 && m_docsType != 4)
        m_docsType = 1;
    m_currentFileName = m_fileNames.isEmpty() ? QString() : m_fileNames.first();
    // Counts the distinct virtual pages of all sub-files, whereas pageCount() covers a single
    // sub-file.
    const int count = m_pages.size();
    locker.unlock();
    setStatus(Ready);
    emit pageCountChanged_doc(count);
}
