/*
 * Keeps documents in a folder tree on disk and turns an uploaded file into pages and tiles that
 * can be drawn later. convert moves the upload into a folder named by a new id, makes a PDF or
 * picture tiles from it, and writes the JSON description last. find reads that description back,
 * open adds the path of the PDF, and render draws one tile by its id. A separate cache holds
 * finished tiles as PNG files, with a mark file that is written after them. State passes between
 * calls through these folders, so openStore or openCache comes first and gives the root the other
 * calls build on.
 */
#include "platform/kivodocs/kivodocsstore.h"

#include "platform/kivodocs/kivodocssandbox.h"
#include "platform/oscompat/kivopaths.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextCodec>
#include <QTextDocument>
#include <QUrl>
#include <QUuid>

#include <climits>
#include <cmath>

namespace {

// Written as the last step of convert, so a folder without it is no document to find.
const char kMetaFile[] = "meta.json";
const char kConvertedPdf[] = "converted.pdf";
// In a cache folder, the presence of this file alone says that the tiles are all there.
const char kCompleteMark[] = "complete";

QString docsFolderOf(const QString &storeRoot)
{
    return storeRoot + QStringLiteral("/docs");
}

// Empty for an id that is not well formed; callers test for that before they add a file name, or
// the path would start at the file system root.
QString folderOf(const QString &storeRoot, const QString &docsId)
{
    if (!KivoDocsStore::validDocsId(docsId))
        return QString();
    return kivoSafeChild(docsFolderOf(storeRoot), docsId);
}

// A PDF point is 1/72 inch and a page pixel 1/96 inch, so 595 x 842 points become 793 x 1123
// pixels. A side is at least 1 pixel, since fromJson refuses a description with an empty page.
QSize pointsToPixels(const QSizeF &points)
{
    return QSize(qMax(1, qRound(points.width() * 96.0 / 72.0)), qMax(1, qRound(points.height() * 96.0 / 72.0)));
}

// The tiles of a page: one, or strips of the split ratio along the long side.
void layOutTiles(KivoDocsStoredPage *page, const QSize &split, int *nextExtraId)
{
    const int w = page->size.width();
    const int h = page->size.height();
    // Long side over short side, so a split of 1000 x 500 and one of 500 x 1000 both give 2.0.
    // Without a usable split the ratio is 0, neither branch below applies, and the page stays
    // whole.
    const double ratio = split.isValid() && !split.isEmpty()
                             ? double(qMax(split.width(), split.height())) / qMin(split.width(), split.height())
                             : 0.0;
    page->tiles.clear();
    page->direction = 0;
    int step = 0;
    int length = 0;
    // A page is cut only when it is longer than one strip. With ratio 2, a page of 600 x 2000 gets
    // strips 1200 high, while one of 600 x 1100 stays whole. The bound of 64 keeps very narrow
    // pages from falling into a great many tiny strips, and keeps step above zero so that the loop
    // below ends.
    if (ratio >= 1.0 && h > w * ratio && w * ratio >= 64) {
        step = int(w * ratio);
        length = h;
    } else if (ratio >= 1.0 && w > h * ratio && h * ratio >= 64) {
        page->direction = 1;
        step = int(h * ratio);
        length = w;
    }
    if (step <= 0) {
        page->tiles.append(KivoDocsStoredTile{page->virtualPage, QRect(0, 0, w, h)});
        return;
    }
    // The last strip takes what is left: a length of 2000 with step 1200 gives strips of 1200 and
    // 800, which cover the page without gap or overlap.
    for (int at = 0; at < length; at += step) {
        const int span = qMin(step, length - at);
        const QRect source = page->direction == 0 ? QRect(0, at, w, span) : QRect(at, 0, span, h);
        // The first tile bears the page's own number, so a page that is not cut has that number as
        // its tile id. Further strips draw from a counter shared by the whole document.
        const int id = at == 0 ? page->virtualPage : (*nextExtraId)++;
        page->tiles.append(KivoDocsStoredTile{id, source});
    }
}

void layOutDocument(QVector<KivoDocsStoredPage> *pages, const QSize &split)
{
    // Page numbers run from 1 to the page count, so extra ids start just above them and cannot
    // clash. In a document of 3 pages, where page 2 is cut into three strips, these get the ids 2,
    // 4 and 5.
    int nextExtraId = pages->size() + 1;
    for (KivoDocsStoredPage &page : *pages)
        layOutTiles(&page, split, &nextExtraId);
}

QJsonObject toJson(const KivoDocsStoredDocument &d)
{
    QJsonArray pages;
    for (const KivoDocsStoredPage &p : d.pages) {
        QJsonArray tiles;
        // fromJson reads these five numbers by position, so their order must change in both places
        // or in neither.
        for (const KivoDocsStoredTile &t : p.tiles)
            tiles.append(QJsonArray{t.id, t.source.x(), t.source.y(), t.source.width(), t.source.height()});
        pages.append(QJsonObject{{QStringLiteral("v"), p.virtualPage},
                                 {QStringLiteral("w"), p.size.width()},
                                 {QStringLiteral("h"), p.size.height()},
                                 {QStringLiteral("d"), p.direction},
                                 {QStringLiteral("tiles"), tiles}});
    }
    // The keys are the stored format: fromJson looks up the same names, and documents already on
    // disk depend on them.
    return QJsonObject{{QStringLiteral("docs_id"), d.docsId},   {QStringLiteral("name"), d.name},
                       {QStringLiteral("creator"), d.creator},  {QStringLiteral("hash"), d.hash},
                       {QStringLiteral("suffix"), d.suffix},    {QStringLiteral("type"), d.type},
                       {QStringLiteral("size"), double(d.size)}, {QStringLiteral("pages"), pages},
                       {QStringLiteral("sheets"), QJsonArray::fromStringList(d.sheets)}};
}

// A whole number a JSON value holds within [low, high]; false for anything else.
bool wholeNumber(const QJsonValue &value, double low, double high, qint64 *number)
{
    if (!value.isDouble())
        return false;
    const double d = value.toDouble();
    // Written as a negated test so that NaN, for which both comparisons are false, is refused too.
    // The floor comparison turns away fractions such as 1.5.
    if (!(d >= low && d <= high) || std::floor(d) != d)
        return false;
    *number = qint64(d);
    return true;
}

// Strict about geometry and the id, lenient about the rest: a bad size becomes 0 and missing text
// becomes empty, but an empty page, a malformed tile or a bad id refuses the whole document. The
// target may be half filled on false, so readMeta passes a local one.
bool fromJson(const QJsonObject &o, KivoDocsStoredDocument *d)
{
    constexpr double kMaxSize = 9007199254740992.0; // 2^53: every whole number up to it is exact
    d->docsId = o.value(QStringLiteral("docs_id")).toString();
    d->name = o.value(QStringLiteral("name")).toString();
    d->creator = o.value(QStringLiteral("creator")).toString();
    d->hash = o.value(QStringLiteral("hash")).toString();
    d->suffix = o.value(QStringLiteral("suffix")).toString();
    d->type = o.value(QStringLiteral("type")).toInt();
    qint64 size = 0;
    d->size = wholeNumber(o.value(QStringLiteral("size")), 0, kMaxSize, &size) ? size : 0;
    d->pages.clear();
    d->sheets.clear();
    for (const QJsonValue &v : o.value(QStringLiteral("sheets")).toArray())
        d->sheets.append(v.toString());
    const QJsonArray pages = o.value(QStringLiteral("pages")).toArray();
    for (const QJsonValue &pv : pages) {
        const QJsonObject po = pv.toObject();
        KivoDocsStoredPage page;
        page.virtualPage = po.value(QStringLiteral("v")).toInt();
        page.size = QSize(po.value(QStringLiteral("w")).toInt(), po.value(QStringLiteral("h")).toInt());
        page.direction = po.value(QStringLiteral("d")).toInt();
        if (!page.size.isValid() || page.size.isEmpty())
            return false;
        const QJsonArray tiles = po.value(QStringLiteral("tiles")).toArray();
        for (const QJsonValue &tv : tiles) {
            const QJsonArray t = tv.toArray();
            if (t.size() != 5)
                return false;
            // A tile lies inside its page (checked before a rectangle is made of it: its edges
            // must be numbers an int holds).
            qint64 id = 0, x = 0, y = 0, w = 0, h = 0;
            // The sums are taken in 64 bits, so they cannot overflow. On a page 600 wide, x 500
            // with width 200 passes the single range checks but is refused because it ends at 700.
            if (!wholeNumber(t.at(0), INT_MIN, INT_MAX, &id) || !wholeNumber(t.at(1), 0, page.size.width(), &x)
                || !wholeNumber(t.at(2), 0, page.size.height(), &y) || !wholeNumber(t.at(3), 1, page.size.width(), &w)
                || !wholeNumber(t.at(4), 1, page.size.height(), &h) || x + w > page.size.width()
                || y + h > page.size.height())
                return false;
            page.tiles.append(KivoDocsStoredTile{int(id), QRect(int(x), int(y), int(w), int(h))});
        }
        if (page.tiles.isEmpty())
            return false;
        d->pages.append(page);
    }
    return KivoDocsStore::validDocsId(d->docsId);
}

// Empty when the image cannot be encoded, a null image included; writeCacheTile takes that as its
// failure.
QByteArray pngOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return QByteArray();
    return bytes;
}

// Plain text set into A4 pages of a PDF.
bool textToPdf(const QString &textFile, const QString &pdfFile)
{
    QFile in(textFile);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = in.readAll();
    // A byte order mark at the start picks the UTF-16 or UTF-32 codec; text without one is read as
    // UTF-8.
    QTextCodec *codec = QTextCodec::codecForUtfText(bytes, QTextCodec::codecForName("UTF-8"));
    const QString text = codec->toUnicode(bytes);

    // The file is first made by writePrivateFile and then reopened. Truncating keeps the existing
    // file with its permissions, where letting QFile create it would give it the default ones.
    if (!KivoDocsStore::writePrivateFile(pdfFile, QByteArray()))
        return false;
    QFile out(pdfFile);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QPdfWriter writer(&out);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    writer.setResolution(96);
    QTextDocument document;
    document.setPlainText(text);
    document.print(&writer);
    return out.error() == QFile::NoError;
}

// Appends one page for each PDF page, numbered from 1, with sizes in pixels. Tiles are left empty,
// so layOutDocument has to follow before the document is stored.
int pdfPages(const QString &pdfFile, QVector<KivoDocsStoredPage> *pages, const std::atomic_bool *cancelled)
{
    KivoDocsPdfInfo info;
    const int read = KivoDocsSandbox::readPdf(pdfFile, KivoDocsStore::kMaxPages, &info, cancelled);
    if (read != KIVO_DOCS_CONVERT_DONE)
        return read;
    // Tested before the count, so that a locked file is reported as encrypted even when no pages
    // could be counted.
    if (info.locked)
        return KIVO_DOCS_CONVERT_ENCRYPTED;
    const int count = info.count;
    if (count <= 0)
        return KIVO_DOCS_CONVERT_DAMAGED;
    // Must come before the comparison with the size list: that list is empty when the count is
    // over the maximum, and a large but sound PDF would otherwise be reported as damaged.
    if (count > KivoDocsStore::kMaxPages)
        return KIVO_DOCS_CONVERT_TOO_LARGE;
    if (info.pages.size() != count)
        return KIVO_DOCS_CONVERT_DAMAGED;
    for (int i = 0; i < count; ++i) {
        const QSizeF points = info.pages.at(i);
        // The upper bound keeps the pixel sizes well inside an int: 100000 points become 133333
        // pixels. A zero side passes here and is raised to 1 by pointsToPixels.
        if (!points.isValid() || points.width() > 1e5 || points.height() > 1e5)
            return KIVO_DOCS_CONVERT_DAMAGED;
        KivoDocsStoredPage stored;
        stored.virtualPage = i + 1;
        stored.size = pointsToPixels(points);
        pages->append(stored);
    }
    return KIVO_DOCS_CONVERT_DONE;
}

// Whether an office file starts as its kind must: a zip package (Office Open XML, OpenDocument)
// or a compound file (the older binary formats). Anything else (an HTML or RTF page under an
// office name, say) is not handed to the converter, which would read it as whatever it is.
bool looksLikeOfficeFile(const QString &path, const QString &suffix)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(8);
    const bool legacy = suffix == QLatin1String("doc") || suffix == QLatin1String("xls") || suffix == QLatin1String("ppt");
    // The old formats must match all eight bytes, so a shorter file fails; for a zip package the
    // first four are enough.
    return legacy ? head == QByteArray::fromHex("d0cf11e0a1b11ae1") : head.startsWith("PK\x03\x04");
}

} // namespace

int KivoDocsStoredDocument::tileCount() const
{
    int n = 0;
    for (const KivoDocsStoredPage &p : pages)
        n += p.tiles.size();
    return n;
}

// The tile id is unique within the document, so the search stops at the first match. On false the
// two outputs are left untouched.
bool KivoDocsStoredDocument::findTile(int tileId, int *pageIndex, QRect *source) const
{
    for (int i = 0; i < pages.size(); ++i) {
        for (const KivoDocsStoredTile &t : pages.at(i).tiles) {
            if (t.id == tileId) {
                *pageIndex = i;
                *source = t.source;
                return true;
            }
        }
    }
    return false;
}

// Guards the paths that are built from an id. Only lower-case hex digits count, the form
// QUuid::Id128 gives, so an id with a slash or a dot is refused and cannot lead out of the docs
// folder.
bool KivoDocsStore::validDocsId(const QString &docsId)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{32}$"));
    return pattern.match(docsId).hasMatch();
}

int KivoDocsStore::typeOfSuffix(const QString &suffix)
{
    const QString s = suffix.toLower();
    if (s == QLatin1String("ppt") || s == QLatin1String("pptx") || s == QLatin1String("odp"))
        return KIVO_DOCS_TYPE_PPT;
    if (s == QLatin1String("doc") || s == QLatin1String("docx") || s == QLatin1String("odt"))
        return KIVO_DOCS_TYPE_DOC;
    if (s == QLatin1String("xls") || s == QLatin1String("xlsx") || s == QLatin1String("ods"))
        return KIVO_DOCS_TYPE_XLS;
    if (s == QLatin1String("pdf"))
        return KIVO_DOCS_TYPE_PDF;
    if (s == QLatin1String("jpg") || s == QLatin1String("jpeg") || s == QLatin1String("png") || s == QLatin1String("bmp"))
        return KIVO_DOCS_TYPE_IMAGE;
    if (s == QLatin1String("txt"))
        return KIVO_DOCS_TYPE_TXT;
    return KIVO_DOCS_TYPE_UNKNOWN;
}

bool KivoDocsStore::openStore(const QString &workingFolder, QString *root)
{
    if (workingFolder.isEmpty())
        return false;
    const QString r = QDir::cleanPath(workingFolder) + QStringLiteral("/kivodocs");
    // Parents are made before their children. The work folder is not made here; convert adds it
    // when an office file needs it.
    if (!kivoMakePrivateFolder(workingFolder) || !kivoMakePrivateFolder(r) || !kivoMakePrivateFolder(docsFolderOf(r))
        || !kivoMakePrivateFolder(r + QStringLiteral("/incoming")))
        return false;
    *root = QFileInfo(r).canonicalFilePath();
    // canonicalFilePath resolves links and gives an empty string for a path that does not exist,
    // so an empty root means failure.
    return !root->isEmpty();
}

// Makes only the root; the folder of a document appears with its first writeCacheTile.
bool KivoDocsStore::openCache(const QString &cacheFolder, QString *root)
{
    if (cacheFolder.isEmpty())
        return false;
    const QString r = QDir::cleanPath(cacheFolder) + QStringLiteral("/kivodocs");
    if (!kivoMakePrivateFolder(cacheFolder) || !kivoMakePrivateFolder(r))
        return false;
    *root = QFileInfo(r).canonicalFilePath();
    return !root->isEmpty();
}

// Creates the file empty under a random name, which reserves it for the upload, and returns an
// empty string if that fails. It lies under the same root as the docs folder, so convert can take
// it over by renaming.
QString KivoDocsStore::newIncomingFile(const QString &storeRoot)
{
    const QString path = storeRoot + QStringLiteral("/incoming/") + QUuid::createUuid().toString(QUuid::Id128);
    return writePrivateFile(path, QByteArray()) ? path : QString();
}

// Takes over the incoming file: on success it has become the stored original, and on failure it is
// removed. The state callback hears OPENING, RENDERING and STORING in that order, as far as the
// work gets, while the result comes only as the return value. *document is set only on DONE. The
// call blocks until the child processes are finished.
int KivoDocsStore::convert(const QString &storeRoot, const QString &incoming, const QString &fileName,
                           const QString &creator, const QString &hash, const QSize &split,
                           KivoDocsStoredDocument *document, const std::function<void(int)> &state,
                           const std::atomic_bool *cancelled)
{
    KivoDocsStoredDocument d;
    d.name = fileName;
    d.creator = creator;
    d.hash = hash;
    d.suffix = QFileInfo(fileName).suffix().toLower();
    d.type = typeOfSuffix(d.suffix);
    // Measured before the file is moved; the size limits below test this value.
    d.size = QFileInfo(incoming).size();
    d.docsId = QUuid::createUuid().toString(QUuid::Id128);

    state(KIVO_DOCS_CONVERT_OPENING);
    if (d.type == KIVO_DOCS_TYPE_UNKNOWN) {
        QFile::remove(incoming);
        return KIVO_DOCS_CONVERT_FAILED;
    }
    const bool office = d.type == KIVO_DOCS_TYPE_PPT || d.type == KIVO_DOCS_TYPE_DOC || d.type == KIVO_DOCS_TYPE_XLS;
    const QString folder = docsFolderOf(storeRoot) + QLatin1Char('/') + d.docsId;
    const QString workFolder = storeRoot + QStringLiteral("/work/") + d.docsId;
    if (!kivoMakePrivateFolder(folder)) {
        QFile::remove(incoming);
        return KIVO_DOCS_CONVERT_FAILED;
    }
    // convertOffice leaves its work folder to the caller. The check comes first because the
    // removal is recursive, and the other kinds of file have no such folder.
    auto removeWork = [&] {
        if (office && kivoIsOwnRealDirectory(workFolder))
            QDir(workFolder).removeRecursively();
    };
    // From here on each failing exit goes through this, so that no half-made document stays
    // behind. Removing the incoming file matters when the rename below fails; after it, that path
    // no longer exists. The status is handed back so that an exit fits in one return.
    auto fail = [&](int status) {
        removeWork();
        QDir(folder).removeRecursively();
        QFile::remove(incoming);
        return status;
    };
    // The path is built from the id and the suffix, so both must be set in d by now.
    const QString original = originalFile(storeRoot, d);
    if (!QFile::rename(incoming, original))
        return fail(KIVO_DOCS_CONVERT_FAILED);
    const QString converted = folder + QLatin1Char('/') + QLatin1String(kConvertedPdf);

    if (d.type == KIVO_DOCS_TYPE_TXT) {
        // Checked before textToPdf, which reads the whole file into memory.
        if (d.size > kMaxTextBytes)
            return fail(KIVO_DOCS_CONVERT_TOO_LARGE);
        if (!textToPdf(original, converted))
            return fail(KIVO_DOCS_CONVERT_FAILED);
    }
    if (office) {
        if (d.size > kMaxOfficeBytes)
            return fail(KIVO_DOCS_CONVERT_TOO_LARGE);
        if (!looksLikeOfficeFile(original, d.suffix))
            return fail(KIVO_DOCS_CONVERT_DAMAGED);
        if (!kivoMakePrivateFolder(storeRoot + QStringLiteral("/work")) || !kivoMakePrivateFolder(workFolder))
            return fail(KIVO_DOCS_CONVERT_FAILED);
        state(KIVO_DOCS_CONVERT_RENDERING);
        QString pdf;
        const int result = KivoDocsSandbox::convertOffice(original, d.type, workFolder, &pdf, cancelled);
        if (result != KIVO_DOCS_CONVERT_DONE)
            return fail(result);
        // The result lies inside the work folder, so it must be moved out before removeWork
        // deletes that folder.
        if (!QFile::rename(pdf, converted))
            return fail(KIVO_DOCS_CONVERT_FAILED);
        removeWork();
    }
    if (d.type != KIVO_DOCS_TYPE_IMAGE) {
        const QString pdfFile = d.type == KIVO_DOCS_TYPE_PDF ? original : converted;
        const int result = pdfPages(pdfFile, &d.pages, cancelled);
        if (result != KIVO_DOCS_CONVERT_DONE)
            return fail(result);
        if (d.type == KIVO_DOCS_TYPE_XLS) {
            // One page a sheet, named as in the workbook (where it can be read: xlsx, ods).
            if (d.pages.size() > kMaxSheets)
                return fail(KIVO_DOCS_CONVERT_TOO_MANY_SHEETS);
            QStringList names;
            // Names are optional: if they cannot be read, or their number differs from the pages,
            // they cannot be paired with pages and are all dropped. The conversion still goes on,
            // with numbers in their place.
            if (!KivoDocsSandbox::sheetNames(original, &names, cancelled) || names.size() != d.pages.size())
                names.clear();
            for (int i = 0; i < d.pages.size(); ++i) {
                // Sub-file names travel as Latin-1: a name that does not survive that (or repeats)
                // is shown by its number.
                const QString name = i < names.size() ? names.at(i).trimmed() : QString();
                // toLatin1 replaces what it cannot hold, so the way back gives a different string
                // and the name is refused. Sheets named "Q1", "Q1" and a Cyrillic word are stored
                // as "Q1", "Sheet2" and "Sheet3".
                const bool usable = !name.isEmpty() && QString::fromLatin1(name.toLatin1()) == name
                                    && !d.sheets.contains(name);
                d.sheets.append(usable ? name : QStringLiteral("Sheet%1").arg(i + 1));
            }
        }
        // Office files reported this state before their conversion, so it is not sent twice.
        if (!office)
            state(KIVO_DOCS_CONVERT_RENDERING);
        layOutDocument(&d.pages, split);
    } else {
        // A picture is decoded only by the sandbox's worker, as PDFs are read: it tells the size
        // and writes the tiles.
        QSize size;
        const int read = KivoDocsSandbox::pictureSize(original, &size, cancelled);
        if (read != KIVO_DOCS_CONVERT_DONE)
            return fail(read);
        // The product is taken in 64 bits because two int sides can overflow an int. The test
        // stands before any tile is laid out or cut.
        if (size.width() > kMaxImageSide || size.height() > kMaxImageSide
            || qint64(size.width()) * size.height() > kMaxImagePixels)
            return fail(KIVO_DOCS_CONVERT_TOO_LARGE);
        KivoDocsStoredPage page;
        page.virtualPage = 1;
        page.size = size;
        d.pages.append(page);
        state(KIVO_DOCS_CONVERT_RENDERING);
        layOutDocument(&d.pages, split);
        QVector<KivoDocsPictureTile> tiles;
        // The file names contain the tile ids, so the layout must be done first. render later
        // opens the same names through pictureTileFile.
        for (const KivoDocsStoredTile &t : d.pages.first().tiles)
            tiles.append(KivoDocsPictureTile{t.source, pictureTileFile(storeRoot, d, t.id)});
        const int cut = KivoDocsSandbox::pictureTiles(original, size, tiles, cancelled);
        if (cut != KIVO_DOCS_CONVERT_DONE)
            return fail(cut);
    }

    state(KIVO_DOCS_CONVERT_STORING);
    // Comes last on purpose: find needs this file, so a document becomes visible only once its PDF
    // or tiles are in place.
    if (!writePrivateFile(folder + QLatin1Char('/') + QLatin1String(kMetaFile),
                          writeMeta(d)))
        return fail(KIVO_DOCS_CONVERT_FAILED);
    *document = d;
    return KIVO_DOCS_CONVERT_DONE;
}

QByteArray KivoDocsStore::writeMeta(const KivoDocsStoredDocument &document)
{
    return QJsonDocument(toJson(document)).toJson(QJsonDocument::Compact);
}

bool KivoDocsStore::readMeta(const QByteArray &json, KivoDocsStoredDocument *document)
{
    // Input that does not parse gives a null document, which is no object, so it fails here. The
    // result goes into a local first, and *document stays as it was on failure.
    const QJsonDocument parsed = QJsonDocument::fromJson(json);
    KivoDocsStoredDocument d;
    if (!parsed.isObject() || !fromJson(parsed.object(), &d))
        return false;
    *document = d;
    return true;
}

bool KivoDocsStore::find(const QString &storeRoot, const QString &docsId, KivoDocsStoredDocument *document)
{
    const QString folder = folderOf(storeRoot, docsId);
    if (folder.isEmpty())
        return false;
    QFile meta(folder + QLatin1Char('/') + QLatin1String(kMetaFile));
    if (!meta.open(QIODevice::ReadOnly))
        return false;
    KivoDocsStoredDocument d;
    // The description must name the folder it lies in, so a folder copied or renamed to another id
    // is not found.
    if (!readMeta(meta.readAll(), &d) || d.docsId != docsId)
        return false;
    *document = d;
    return true;
}

// Gives "original.pdf" for the suffix pdf and plain "original" without one. The id is not checked
// here; callers pass one that is new or already checked.
QString KivoDocsStore::originalFile(const QString &storeRoot, const KivoDocsStoredDocument &document)
{
    QString name = QStringLiteral("original");
    if (!document.suffix.isEmpty())
        name += QLatin1Char('.') + document.suffix;
    return docsFolderOf(storeRoot) + QLatin1Char('/') + document.docsId + QLatin1Char('/') + name;
}

qint64 KivoDocsStore::documentBytes(const QString &storeRoot, const QString &docsId)
{
    const QString folder = folderOf(storeRoot, docsId);
    qint64 bytes = 0;
    if (folder.isEmpty())
        return bytes;
    // Counts the files directly in the folder: original, converted PDF or tiles, and description.
    // Links and subfolders are left out, and an unknown document counts as 0.
    for (const QFileInfo &f : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks))
        bytes += f.size();
    return bytes;
}

// Reads every description from disk, so the cost grows with the store. Folders that find refuses,
// such as one still being converted, are not counted for anyone.
QHash<QString, qint64> KivoDocsStore::bytesByCreator(const QString &storeRoot)
{
    QHash<QString, qint64> bytes;
    for (const QString &docsId : QDir(docsFolderOf(storeRoot)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        KivoDocsStoredDocument document;
        if (find(storeRoot, docsId, &document))
            bytes[document.creator] += documentBytes(storeRoot, docsId);
    }
    return bytes;
}

QString KivoDocsStore::documentUrl(const QString &storeRoot, const KivoDocsStoredDocument &document)
{
    if (!validDocsId(document.docsId))
        return QString();
    return QUrl::fromLocalFile(originalFile(storeRoot, document)).toString();
}

// For a picture pdfFile is left alone, since render uses the tile files. On false the stored part
// may already be filled, when the description was read but the PDF is missing.
bool KivoDocsStore::open(const QString &storeRoot, const QString &docsId, KivoDocsOpenDocument *open)
{
    if (!find(storeRoot, docsId, &open->stored))
        return false;
    if (open->stored.type == KIVO_DOCS_TYPE_IMAGE)
        return true;
    open->pdfFile = open->stored.type == KIVO_DOCS_TYPE_PDF
                        ? originalFile(storeRoot, open->stored)
                        : folderOf(storeRoot, docsId) + QLatin1Char('/') + QLatin1String(kConvertedPdf);
    return QFileInfo(open->pdfFile).isFile();
}

QSize KivoDocsStore::renderSize(const QRect &source, double scale)
{
    // The negated comparison also refuses NaN.
    if (!(scale > 0.0) || !std::isfinite(scale) || source.isEmpty())
        return QSize();
    const double w = std::round(source.width() * scale);
    const double h = std::round(source.height() * scale);
    // The limits are tested on doubles, before the conversion to int, so a huge scale cannot
    // overflow. A tile of 600 x 1200 at scale 1.5 gives 900 x 1800; a side that rounds to 0 gives
    // the invalid size that render takes as failure.
    if (w < 1 || h < 1 || w > kMaxRenderSide || h > kMaxRenderSide || w * h > double(kMaxRenderPixels))
        return QSize();
    return QSize(int(w), int(h));
}

// A null image stands for each failure: an unknown tile, a size out of bounds, a file that cannot
// be read, or a failed drawing. Pictures are loaded from the tile that convert cut, while other
// kinds are drawn from their PDF.
QImage KivoDocsStore::render(const QString &storeRoot, const KivoDocsOpenDocument &document, int tileId, double scale,
                             const std::atomic_bool *cancelled)
{
    int pageIndex = -1;
    QRect source;
    if (!document.stored.findTile(tileId, &pageIndex, &source))
        return QImage();
    const QSize size = renderSize(source, scale);
    if (!size.isValid())
        return QImage();
    if (document.stored.type == KIVO_DOCS_TYPE_IMAGE) {
        QImage tile(pictureTileFile(storeRoot, document.stored, tileId));
        if (tile.isNull())
            return QImage();
        if (tile.size() != size)
            tile = tile.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return tile.convertToFormat(QImage::Format_RGBA8888);
    }
    if (document.pdfFile.isEmpty())
        return QImage();
    // Page pixels are 96 to the inch, so scaling the dpi and the area together keeps them matched.
    // At scale 0.5 the tile at (0, 1200) of 600 x 800 is drawn at 48 dpi as the area at (0, 600)
    // of 300 x 400.
    return KivoDocsSandbox::renderPdf(document.pdfFile, pageIndex, 96.0 * scale,
                                      QRect(int(std::round(source.x() * scale)), int(std::round(source.y() * scale)),
                                            size.width(), size.height()),
                                      cancelled);
}

// Empty for documents that are not pictures and for a bad id. convert writes and render reads
// through this one function, so the names agree.
QString KivoDocsStore::pictureTileFile(const QString &storeRoot, const KivoDocsStoredDocument &document, int tileId)
{
    if (document.type != KIVO_DOCS_TYPE_IMAGE || !validDocsId(document.docsId))
        return QString();
    return docsFolderOf(storeRoot) + QLatin1Char('/') + document.docsId + QStringLiteral("/tile-%1.png").arg(tileId);
}

QString KivoDocsStore::cacheFolderOf(const QString &cacheRoot, const QString &docsId)
{
    if (cacheRoot.isEmpty() || !validDocsId(docsId))
        return QString();
    return kivoSafeChild(cacheRoot, docsId);
}

// Looks only for the mark and does not count tiles, so it is as reliable as the order of writes:
// tiles first, then markCacheComplete.
bool KivoDocsStore::cacheComplete(const QString &cacheRoot, const QString &docsId)
{
    const QString folder = cacheFolderOf(cacheRoot, docsId);
    return !folder.isEmpty() && QFileInfo(folder + QLatin1Char('/') + QLatin1String(kCompleteMark)).isFile();
}

void KivoDocsStore::removeCache(const QString &cacheRoot, const QString &docsId)
{
    const QString folder = cacheFolderOf(cacheRoot, docsId);
    if (!folder.isEmpty() && kivoIsOwnRealDirectory(folder))
        QDir(folder).removeRecursively();
}

// Makes the document's folder if needed. The image is encoded in memory first, so a failed
// encoding leaves no tile file behind.
bool KivoDocsStore::writeCacheTile(const QString &cacheRoot, const QString &docsId, int tileId, const QImage &image)
{
    const QString folder = cacheFolderOf(cacheRoot, docsId);
    if (folder.isEmpty() || !kivoMakePrivateFolder(folder))
        return false;
    const QByteArray png = pngOf(image);
    return !png.isEmpty() && writePrivateFile(folder + QStringLiteral("/%1.png").arg(tileId), png);
}

// Does not check the tiles, so call it only after the last writeCacheTile has succeeded; an
// earlier mark would make cacheComplete report a partial cache as whole.
bool KivoDocsStore::markCacheComplete(const QString &cacheRoot, const QString &docsId)
{
    const QString folder = cacheFolderOf(cacheRoot, docsId);
    return !folder.isEmpty() && writePrivateFile(folder + QLatin1Char('/') + QLatin1String(kCompleteMark), QByteArray("1"));
}

// The file is made before it is opened, so the bytes go into one that already has its restricted
// access. Empty bytes are valid and give an empty file, which newIncomingFile and textToPdf use.
bool KivoDocsStore::writePrivateFile(const QString &path, const QByteArray &bytes)
{
    if (!kivoMakePrivateFile(path))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Flushing here brings out write errors, such as a full disk, that would otherwise show only
    // when the file closes, after the result was returned.
    return file.write(bytes) == bytes.size() && file.flush();
}
