// The document library through its C interface and its test face: uploads stored and converted
// into pages (PDF, pictures, text), refusals, conversion failures, rights to load, page images
// at a scale, the page cache with progress and its cancel, save-as, scripted answers, and
// delivery on the library's own thread; hostile PDFs and converters over their budget end failed
// without holding up other documents; office files converted by LibreOffice.
#include "platform/kivodocs/kivodocs.h"
#include "platform/kivodocs/testing/kivodocstesting.h"
#include "platform/localbackend/kivolocalbackend.h"
#include "platform/oscompat/kivoprocess.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivotestprobereport.h"
#include "tests/support/kivotestprocesses.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMutex>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QScopeGuard>
#include <QTcpServer>
#include <QUrl>
#include <QTemporaryDir>
#include <QThread>
#include <QElapsedTimer>
#include <QtTest>

#include <sys/stat.h>

#include <zlib.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <limits>
#include <thread>

namespace {

// Exercises a document library from upload to page image, through its C calls and the
// notifications that answer them. The callbacks copy what they are handed into DocsEvent entries,
// and docsEvents() finds them by kind and request number. Most tests run in deterministic mode,
// where work and answers happen inside pump(); the others switch to the library's own thread and
// wait. The store, the page cache and the local backend are set up once and shared by all tests,
// so tests compare with what was there before or work on a document of their own. The helpers at
// the start also build PDFs that are small on disk and huge once inflated.
struct DocsEvent
{
    QString kind;
    KivoDocsSeq seq = 0;
    int error = 0;
    QVariantMap values;
    std::thread::id thread;
    bool altStack = false; // the delivering thread had the crash handler's alternate stack
};

// With a null first argument the call changes nothing and only reports the calling thread's
// setting, so it has to run inside the callback. A failed query counts as no alternate stack.
bool hasAltStack()
{
    stack_t current{};
    return ::sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE);
}

// In threaded mode the callbacks append on the library's thread while the test polls the list, so
// each access takes this lock.
QMutex g_docsEventsMutex;
QList<DocsEvent> g_docsEvents;

// The thread and its alternate stack are looked up here, on the delivering thread. The values are
// copies, so an entry stays valid after the library has taken its records back.
void recordDocsEvent(const QString &kind, KivoDocsSeq seq, KivoDocsErrorCode error, const QVariantMap &values = {})
{
    QMutexLocker lock(&g_docsEventsMutex);
    g_docsEvents.append(DocsEvent{kind, seq, int(error), values, std::this_thread::get_id(), hasAltStack()});
}

// An empty kind and the number 0 match everything; 0 is free for that because it is what refused
// calls return. The result is a copy in the order of delivery. Passing the 0 of a refused call by
// mistake therefore finds the events of all numbers.
QList<DocsEvent> docsEvents(const QString &kind = QString(), KivoDocsSeq seq = 0)
{
    QMutexLocker lock(&g_docsEventsMutex);
    QList<DocsEvent> result;
    for (const DocsEvent &e : qAsConst(g_docsEvents)) {
        if ((kind.isEmpty() || e.kind == kind) && (seq == 0 || e.seq == seq))
            result.append(e);
    }
    return result;
}

// Missing progress is recorded as -1, so that it cannot be taken for a real progress of 0.
void onDocsUploading(KivoDocsSeq seq, KivoDocsErrorCode error, const char *hash, const KivoDocsProgress *p, void *)
{
    recordDocsEvent("uploading", seq, error,
                    {{"hash", QString::fromUtf8(hash ? hash : "")},
                     {"process", p ? double(p->process) : -1.0},
                     {"expected", p ? qint64(p->expected_time) : -1}});
}
void onDocsCancelUpload(KivoDocsSeq seq, KivoDocsErrorCode error, void *) { recordDocsEvent("cancel_upload", seq, error); }
void onDocsConvert(KivoDocsSeq seq, KivoDocsErrorCode error, const KivoDocsConvertInfo *info, void *)
{
    QVariantMap m;
    // A notification without a record is marked with the key "null", which keeps it apart from a
    // record whose fields are all empty.
    if (info) {
        m = {{"status", info->convert_status},
             {"docs_id", QString::fromUtf8(info->file_docs_id)},
             {"file_type", uint(info->file_type)},
             {"pages", uint(info->page_count)}};
    } else {
        m = {{"null", true}};
    }
    recordDocsEvent("convert", seq, error, m);
}
// Copies the nested arrays of sub-files, pages and tiles into lists and maps, since they belong to
// the library. A tile becomes a list of id, width and height, which the tests read by position 0,
// 1 and 2.
void onDocsLoad(KivoDocsSeq seq, KivoDocsErrorCode error, KivoDocsType type, const KivoDocsSubFile *files, int count, void *)
{
    QVariantList subFiles;
    for (int f = 0; f < count; ++f) {
        QVariantList pages;
        for (int p = 0; p < files[f].page_count; ++p) {
            const KivoDocsPage &page = files[f].pages[p];
            QVariantList tiles;
            for (int t = 0; t < page.tile_count; ++t)
                tiles.append(QVariant(QVariantList{page.tiles[t].tile_id, page.tiles[t].width, page.tiles[t].height}));
            pages.append(QVariantMap{{"v", page.virtual_page}, {"w", page.width}, {"h", page.height},
                                     {"d", page.direction}, {"tiles", tiles}});
        }
        subFiles.append(QVariantMap{{"name", QString::fromLatin1(files[f].name)}, {"pages", pages}});
    }
    recordDocsEvent("load", seq, error, {{"type", int(type)}, {"files", subFiles}});
}
void onDocsPageImage(KivoDocsSeq seq, KivoDocsErrorCode error, int kind, int form, const KivoDocsPageImage *image, void *)
{
    QVariantMap m{{"kind", kind}, {"form", form}};
    if (image) {
        m.insert("page", image->page);
        m.insert("width", image->width);
        m.insert("height", image->height);
        m.insert("docs_id", QString::fromUtf8(image->docs_id));
        m.insert("path", QString::fromLatin1(image->file_path));
        // Pixels are present for drawn images and absent when the image is named by a file path.
        // They take four bytes each: a page of 793 x 1123 gives 3562156 bytes.
        if (image->data) {
            m.insert("pixels", QByteArray(reinterpret_cast<const char *>(image->data),
                                          int(image->width * image->height * 4)));
        }
    }
    recordDocsEvent("page_image", seq, error, m);
}
void onDocsDownloadCache(KivoDocsSeq seq, KivoDocsErrorCode error, void *) { recordDocsEvent("download_cache", seq, error); }
void onDocsCancelCache(KivoDocsSeq seq, KivoDocsErrorCode error, void *) { recordDocsEvent("cancel_cache", seq, error); }
void onDocsSaveAs(KivoDocsSeq seq, KivoDocsErrorCode error, void *) { recordDocsEvent("saveas", seq, error); }
void onDocsDownloading(KivoDocsSeq seq, KivoDocsErrorCode error, const KivoDocsProgress *p, void *)
{
    recordDocsEvent("downloading", seq, error, {{"process", p ? double(p->process) : -1.0}});
}
void onDocsCacheExist(KivoDocsSeq seq, KivoDocsErrorCode error, bool exist, void *)
{
    recordDocsEvent("cache_exist", seq, error, {{"exist", exist}});
}
// Without a record the map stays empty and the name reads back as empty text, which is what the
// rights test expects for a refused query.
void onDocsFileInfo(KivoDocsSeq seq, KivoDocsErrorCode error, const KivoDocsFileInfo *info, void *)
{
    QVariantMap m;
    if (info) {
        m = {{"type", info->file_type}, {"pages", info->page_count}, {"size", quint64(info->file_size)},
             {"name", QString::fromUtf8(info->file_name)}, {"hash", QString::fromUtf8(info->hash)},
             {"url", QString::fromUtf8(info->file_url)}};
    }
    recordDocsEvent("file_info", seq, error, m);
}

// One switch for all eleven notifications: a null context registers null functions and so clears
// them. The callbacks ignore the context, so any address that is not null will do.
void registerDocsNotifications(void *context)
{
    kivo_docs_reg_uploading_notify(context ? onDocsUploading : nullptr, context);
    kivo_docs_reg_cancel_upload_notify(context ? onDocsCancelUpload : nullptr, context);
    kivo_docs_reg_convert_status_notify(context ? onDocsConvert : nullptr, context);
    kivo_docs_reg_load_notify(context ? onDocsLoad : nullptr, context);
    kivo_docs_reg_get_page_image_notify(context ? onDocsPageImage : nullptr, context);
    kivo_docs_reg_download_cache_notify(context ? onDocsDownloadCache : nullptr, context);
    kivo_docs_reg_cancel_cache_notify(context ? onDocsCancelCache : nullptr, context);
    kivo_docs_reg_file_saveas_notify(context ? onDocsSaveAs : nullptr, context);
    kivo_docs_reg_downloading_notify(context ? onDocsDownloading : nullptr, context);
    kivo_docs_reg_cache_exist_notify(context ? onDocsCacheExist : nullptr, context);
    kivo_docs_reg_query_file_info_notify(context ? onDocsFileInfo : nullptr, context);
}

// The array returned is a temporary. Used as utf8(x).constData() inside a call, it lives until
// that call has returned; the pointer must not be kept beyond it.
QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

// A zlib stream that inflates to `copies` times `chunk`, made without compressing them all: after
// a full flush the compressor forgets its history, so every further copy compresses to the same
// bytes; the checksum at the end is combined from the chunk's.
QByteArray inflatingTo(const QByteArray &chunk, int copies)
{
    // Zeroed allocator fields make zlib use its own allocation functions.
    z_stream z{};
    deflateInit(&z, 9);
    // Compresses one input in a single call. The output buffer has the bound zlib gives plus 64
    // bytes for the flush marker, so the whole input is taken at once; what stayed unused is cut
    // off after the call.
    auto run = [&z](const QByteArray &in, int flush) {
        QByteArray out(int(deflateBound(&z, uLong(in.size()))) + 64, 0);
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
        z.avail_in = uInt(in.size());
        z.next_out = reinterpret_cast<Bytef *>(out.data());
        z.avail_out = uInt(out.size());
        deflate(&z, flush);
        out.resize(out.size() - int(z.avail_out));
        return out;
    };
    // The first run also carries the stream header, so it can be used only once. The second has no
    // header and starts without history, which makes it the piece to repeat.
    const QByteArray first = run(chunk, Z_FULL_FLUSH);
    const QByteArray next = run(chunk, Z_FULL_FLUSH);
    // Finishing adds the last block and a checksum of the two chunks that really went through the
    // compressor.
    QByteArray end = run(QByteArray(), Z_FINISH);
    deflateEnd(&z);
    QByteArray stream = first;
    stream.reserve(first.size() + next.size() * copies + end.size());
    // The checksum of one chunk is enough to work out the total without going through the inflated
    // data.
    const uLong one = adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef *>(chunk.constData()), uInt(chunk.size()));
    uLong sum = one;
    // Starts at 1 because the first copy is already in the stream. Each round adds a compressed
    // copy and extends the checksum by the chunk's length; with one copy the loop does nothing.
    for (int i = 1; i < copies; ++i) {
        stream += next;
        sum = adler32_combine(sum, one, z_off_t(chunk.size()));
    }
    // The last four bytes are the compressor's checksum, which covers two chunks. They are
    // replaced by the one for all copies, highest byte first as the format wants it; otherwise a
    // reader that verifies it would reject the stream.
    end.chop(4);
    end.append(char(sum >> 24)).append(char(sum >> 16)).append(char(sum >> 8)).append(char(sum));
    return stream + end;
}

// A one-page PDF of the objects given (object 4 on), the page's content being object 4.
QByteArray pdfWith(const QByteArray &pageResources, const QList<QByteArray> &objects)
{
    // Objects 1 to 3 are the catalog, the page tree and the page. The caller's first object
    // therefore becomes number 4, which the page names as its content, and the second becomes 5,
    // which the resources can refer to.
    QList<QByteArray> all{"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                          "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << "
                              + pageResources + " >> >>"};
    all += objects;
    QByteArray pdf("%PDF-1.4\n");
    QList<int> offsets;
    for (int i = 0; i < all.size(); ++i) {
        // The position is taken before the object is written, since the table of offsets has to
        // point at the start of its "n 0 obj" line.
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + all.at(i) + "\nendobj\n";
    }
    const int xref = pdf.size();
    // The table starts with entry 0, the head of the free list, so its size is one more than the
    // number of objects: five objects give 6 here and in the trailer.
    pdf += "xref\n0 " + QByteArray::number(all.size() + 1) + "\n0000000000 65535 f \n";
    // Readers find an entry by its position, so each must be exactly 20 bytes long. Hence the
    // offset padded to ten digits and the space before the line end.
    for (int offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(all.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// The length given is that of the compressed data, so the dictionary tells nothing about the size
// after inflating.
QByteArray streamObject(const QByteArray &dictionary, const QByteArray &data)
{
    return "<< " + dictionary + " /Length " + QByteArray::number(data.size()) + " /Filter /FlateDecode >>\nstream\n"
           + data + "\nendstream";
}

// A page whose content inflates to 1 GiB of drawing operations.
QByteArray flateBombPdf()
{
    // The operation is 30 bytes long, so a chunk of up to 1 MiB holds 34952 whole ones, 1048560
    // bytes. Repeated 1024 times that is a little under 1 GiB and nearly 36 million operations,
    // with no operation cut at a seam.
    const QByteArray op("1 0 0 1 0 0 cm 0 0 10 10 re f\n");
    const QByteArray chunk = op.repeated((1 << 20) / op.size());
    return pdfWith(QByteArray(), {streamObject(QByteArray(), inflatingTo(chunk, 1024))});
}

// A page that shows a 60000 x 60000 picture.
QByteArray hugeImagePdf()
{
    // Scales the picture to the whole page of 595 x 842 points, so drawing the page needs all of
    // it.
    const QByteArray content("q 595 0 0 842 0 0 cm /Im1 Do Q\n");
    // One row of the picture: at 8 bits of grey a pixel is one byte. Repeating the row 60000 times
    // gives 3.6 billion bytes of pixels from a small stream.
    const QByteArray row(60000, '\x80');
    return pdfWith("/XObject << /Im1 5 0 R >>",
                   {streamObject(QByteArray(), inflatingTo(content, 1)),
                    streamObject("/Type /XObject /Subtype /Image /Width 60000 /Height 60000 /ColorSpace /DeviceGray "
                                 "/BitsPerComponent 8",
                                 inflatingTo(row, 60000))});
}

// Entries of the store's folders (documents, incoming files, converters' folders).
QStringList storeEntries(const QString &working)
{
    // The names keep their folder as a prefix, so two lists differ also when an entry has moved
    // from one folder to another. A folder that does not exist adds nothing.
    QStringList entries;
    for (const char *folder : {"docs", "incoming", "work"}) {
        for (const QString &e : QDir(working + "/kivodocs/" + folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
            entries.append(QString::fromLatin1(folder) + "/" + e);
    }
    return entries;
}

} // namespace

// What one test uploads stays in the store for the next, unlike the recorded events, which init()
// clears. A new test should use file names of its own and compare folders with a list taken at its
// start.
class TestKivoDocs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void uploadConvertsIntoPages_data();
    void uploadConvertsIntoPages();
    void refusedCalls_data();
    void refusedCalls();
    void conversionFailures_data();
    void conversionFailures();
    void loadRights();
    void pageImageAtScale_data();
    void pageImageAtScale();
    void repeatedPageRequestsShareOneDrawing();
    void storedDocumentsToldToTheBackend();
    void cancelledUploadLeavesNothing();
    void pageCacheWithProgress();
    void cancelledCacheDownload();
    void saveAsCopiesTheOriginal();
    void copyRights();
    void scriptedAnswers();
    void clearedRegistrationGetsNothing();
    void threadedDeliveryOnLibraryThread();
    void hostilePdfRefusedWithinBudget_data();
    void hostilePdfRefusedWithinBudget();
    void converterOverTimeLeavesNothing();
    void converterMissingFailsClearly();
    void converterRunsConfined();
    void officeFilesConvertedIntoPages();
    void damagedOfficeFileLeavesNothing();

private:
    QString writeFile(const QString &name, const QByteArray &bytes);
    QString writePdf(const QString &name, int pages);
    QString writeImage(const QString &name, const QSize &size);
    // Uploads in deterministic mode and returns the docs id of the converted document.
    QString uploadConverted(const QString &path);
    // Threaded mode: waits for the conversion's end and returns its last report.
    QVariantMap waitConverted(KivoDocsSeq seq, int timeoutMs);
    KivoDocsSeq load(const QString &docsId, const QString &token = QString());

    // Holds everything the tests write: the input files, the library's working folder, the page
    // cache and the backend's data. It is removed with the test object.
    QTemporaryDir m_dir;
    QString m_working;
    QString m_cache;
    // Only its address is used, as the context that is not null for the registrations.
    char m_context = 0;
};

// Runs once before all tests. The notifications registered here stay in force for the whole run,
// so a test that clears them has to register them again.
void TestKivoDocs::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // A worker whose parent went is still this test's own.
    QVERIFY(KivoTestProcesses::adoptOrphans());
    m_working = m_dir.filePath("misc");
    m_cache = m_dir.filePath("cache");
    KivoDocsTesting::reset();
    QCOMPARE(kivo_docs_init_with_token("launch-token", utf8(m_working).constData()), 0);
    QCOMPARE(kivo_docs_set_cache_directory(utf8(m_cache).constData()), 0);
    QCOMPARE(kivo_docs_set_split_size(1334, 640), 0);
    registerDocsNotifications(&m_context);
    QVERIFY(KivoLocalBackend::open(m_dir.filePath("backend")));
}

// Runs before each test and each data row and undoes what tests change most: the delivery mode,
// the signed-in user and the recorded events. The events are cleared after the reset, so the test
// starts with an empty list.
void TestKivoDocs::init()
{
    KivoDocsTesting::reset();
    KivoDocsTesting::setDeterministic(true);
    kivo_docs_set_user_id("10001");
    QMutexLocker lock(&g_docsEventsMutex);
    g_docsEvents.clear();
}

// Returns an empty path when the file could not be written in full. The file is closed on leaving
// the function, so the bytes are on disk before the caller hands the path to the library.
QString TestKivoDocs::writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir.filePath("in/" + name);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

// At 72 dots per inch one painter unit is one point, so the black square measures 200 points a
// side. The page image test relies on its place to check drawing at a scale.
QString TestKivoDocs::writePdf(const QString &name, int pages)
{
    const QString path = m_dir.filePath("in/" + name);
    QDir().mkpath(QFileInfo(path).path());
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(72);
    QPainter painter(&writer);
    for (int i = 0; i < pages; ++i) {
        // The writer starts with its first page open, so a new one is begun only from the second
        // on.
        if (i > 0)
            writer.newPage();
        painter.fillRect(QRect(50, 50, 200, 200), Qt::black);
        painter.drawText(QPoint(60, 300), QStringLiteral("Page %1").arg(i + 1));
    }
    // Ending the painter completes the PDF; before that the file cannot be read as a document.
    painter.end();
    return path;
}

// The suffix of the name chooses the image format. An empty result means that the picture could
// not be saved.
QString TestKivoDocs::writeImage(const QString &name, const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QString path = m_dir.filePath("in/" + name);
    QDir().mkpath(QFileInfo(path).path());
    return image.save(path) ? path : QString();
}

// Relies on deterministic mode, where one pump() takes the upload through to its end. A refused
// upload, a missing report and any last state other than done all give an empty id, so callers
// check for that alone.
QString TestKivoDocs::uploadConverted(const QString &path)
{
    const KivoDocsSeq seq = kivo_docs_upload(utf8(path).constData(), "");
    if (!seq)
        return QString();
    KivoDocsTesting::pump();
    const QList<DocsEvent> converted = docsEvents("convert", seq);
    if (converted.isEmpty() || converted.last().values.value("status").toInt() != KIVO_DOCS_CONVERT_DONE)
        return QString();
    return converted.last().values.value("docs_id").toString();
}

// Pumps before it returns, so the answer is already among the events. A refused call gives 0, and
// looking that number up would match every load.
KivoDocsSeq TestKivoDocs::load(const QString &docsId, const QString &token)
{
    const KivoDocsSeq seq = kivo_docs_load(utf8(docsId).constData(), utf8(token).constData());
    KivoDocsTesting::pump();
    return seq;
}

void TestKivoDocs::uploadConvertsIntoPages_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("fileType");
    QTest::addColumn<QVariantList>("tilesPerPage"); // tile ids per page, in order

    // Each page is wrapped in a QVariant: a list braced around one list is a copy of it to some
    // compilers and a list holding it to others.
    const auto page = [](const QVariantList &tiles) { return QVariant(tiles); };
    // Tile ids run on through the document: three pages of one tile each have 1, 2 and 3, while
    // the tall picture has all three on its single page.
    QTest::newRow("pdf of three pages") << "pdf" << 8 << QVariantList{page({1}), page({2}), page({3})};
    QTest::newRow("picture as one page") << "png" << 16 << QVariantList{page({1})};
    QTest::newRow("tall picture cut into tiles") << "tall" << 16 << QVariantList{page({1, 2, 3})};
    QTest::newRow("plain text set into pages") << "txt" << 32 << QVariantList{page({1})};
}

// Follows one file through its whole life: the upload's progress, the conversion's states, the
// copy in the store, the page tables after loading and the backend's record. Each stage is looked
// up by the number or docs id that the stage before gave out.
void TestKivoDocs::uploadConvertsIntoPages()
{
    QFETCH(QString, kind);
    QFETCH(int, fileType);
    QFETCH(QVariantList, tilesPerPage);

    QString path;
    if (kind == "pdf")
        path = writePdf("three.pdf", 3);
    else if (kind == "png")
        path = writeImage("picture.png", QSize(300, 200));
    else if (kind == "tall")
        path = writeImage("tall.png", QSize(200, 1000));
    else
        path = writeFile("notes.txt", "first line\nsecond line\n");
    QVERIFY(!path.isEmpty());
    // The bytes are read before the upload, to be compared with the reported hash and with the
    // copy in the store.
    QFile original(path);
    QVERIFY(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();

    const KivoDocsSeq seq = kivo_docs_upload(utf8(path).constData(), "");
    QVERIFY(seq != 0);
    QVERIFY(docsEvents().isEmpty()); // nothing inside the call
    KivoDocsTesting::pump();

    const QList<DocsEvent> uploading = docsEvents("uploading", seq);
    QVERIFY(!uploading.isEmpty());
    for (const DocsEvent &e : uploading)
        QCOMPARE(e.error, 0);
    // Progress is a fraction that ends at exactly 1.
    QCOMPARE(uploading.last().values.value("process").toDouble(), 1.0);
    // The hash reported is the SHA-1 of the file's content in hexadecimal, so it depends on
    // neither the name nor the path.
    QCOMPARE(uploading.last().values.value("hash").toString(),
             QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex()));

    const QList<DocsEvent> converting = docsEvents("convert", seq);
    // At least the waiting and the done state must be reported. The states between them are
    // checked with the office files.
    QVERIFY(converting.size() >= 2);
    QCOMPARE(converting.first().values.value("status").toInt(), int(KIVO_DOCS_CONVERT_WAITING));
    const QVariantMap done = converting.last().values;
    QCOMPARE(done.value("status").toInt(), int(KIVO_DOCS_CONVERT_DONE));
    QCOMPARE(done.value("file_type").toInt(), fileType);
    const QString docsId = done.value("docs_id").toString();
    // The id is 32 lower-case hexadecimal digits and serves as the folder's name in the store, so
    // it can hold no separator or dot.
    QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(docsId).hasMatch());

    // The original is kept in the store under the working folder, owner-only.
    const QString suffix = QFileInfo(path).suffix();
    const QString stored = m_working + "/kivodocs/docs/" + docsId + "/original." + suffix;
    QFile copy(stored);
    QVERIFY2(copy.open(QIODevice::ReadOnly), qPrintable(stored));
    QCOMPARE(copy.readAll(), bytes);
    // Masks out everything but the rights of group and others, which must leave 0.
    QCOMPARE(int(copy.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther)), 0);

    // The uploader loads it and gets its page tables.
    const KivoDocsSeq loadSeq = load(docsId);
    const QList<DocsEvent> loaded = docsEvents("load", loadSeq);
    QCOMPARE(loaded.size(), 1);
    QCOMPARE(loaded.first().error, 0);
    QCOMPARE(loaded.first().values.value("type").toInt(), fileType);
    const QVariantList files = loaded.first().values.value("files").toList();
    QCOMPARE(files.size(), 1);
    const QVariantList pages = files.first().toMap().value("pages").toList();
    QCOMPARE(pages.size(), tilesPerPage.size());
    for (int i = 0; i < pages.size(); ++i) {
        const QVariantMap page = pages.at(i).toMap();
        QCOMPARE(page.value("v").toInt(), i + 1);
        QVariantList ids;
        // Adds up the tiles along the direction in which the page is cut: heights for direction 0,
        // widths otherwise. The tiles of the picture of 200 x 1000 must come to 1000; a gap or an
        // overlap would change the sum.
        int covered = 0;
        for (const QVariant &t : page.value("tiles").toList()) {
            ids.append(t.toList().at(0));
            covered += page.value("d").toInt() == 0 ? t.toList().at(2).toInt() : t.toList().at(1).toInt();
        }
        QCOMPARE(ids, tilesPerPage.at(i).toList());
        // The tiles cover the page along its long side.
        QCOMPARE(covered, page.value("d").toInt() == 0 ? page.value("h").toInt() : page.value("w").toInt());
    }
    // The sizes are rounded to whole pixels: 595 * 96 / 72 is 793.3 and becomes 793, 842 * 96 / 72
    // is 1122.7 and becomes 1123.
    if (kind == "pdf") {
        // A4 (595 x 842 points) at 96 dots per inch.
        QCOMPARE(pages.first().toMap().value("w").toInt(), 793);
        QCOMPARE(pages.first().toMap().value("h").toInt(), 1123);
    }
    // The local backend learns the pages, so that the cloud disk's record of the file carries them.
    int recordedPages = 0;
    QSize recordedSize;
    QString recordedUrl;
    QVERIFY(KivoLocalBackend::documentOf(docsId, &recordedPages, &recordedSize, &recordedUrl));
    QCOMPARE(recordedPages, pages.size());
    QCOMPARE(recordedSize, QSize(pages.first().toMap().value("w").toInt(), pages.first().toMap().value("h").toInt()));
    // The canonical path is compared because the temporary folder may be reached through a
    // symbolic link.
    QCOMPARE(recordedUrl, QUrl::fromLocalFile(QFileInfo(stored).canonicalFilePath()).toString());
    // ... and who uploaded it: only that user may file it on the cloud disk.
    QCOMPARE(KivoLocalBackend::uploaderOf(docsId), QStringLiteral("10001"));
    kivo_docs_unload(utf8(docsId).constData());
}

// Each row names one call that must be turned down at once. The names starting with "image-" also
// decide whether the test prepares a loaded document.
void TestKivoDocs::refusedCalls_data()
{
    QTest::addColumn<QString>("call");

    QTest::newRow("upload of a missing file") << "upload-missing";
    QTest::newRow("upload of a relative path") << "upload-relative";
    QTest::newRow("upload of a folder") << "upload-folder";
    QTest::newRow("load without docs id") << "load-empty";
    QTest::newRow("page image of a document not loaded") << "image-not-loaded";
    QTest::newRow("page image without request") << "image-null";
    QTest::newRow("page image at scale 0") << "image-scale-0";
    QTest::newRow("page image at a negative scale") << "image-scale-negative";
    QTest::newRow("page image at scale NaN") << "image-scale-nan";
    QTest::newRow("page image larger than the limit") << "image-scale-huge";
    QTest::newRow("page image of an unknown tile") << "image-unknown-tile";
    QTest::newRow("cancel of an unknown upload") << "cancel-unknown";
    QTest::newRow("save-as to a relative path") << "saveas-relative";
    QTest::newRow("save-as without docs id") << "saveas-empty";
    QTest::newRow("cache download without docs id") << "cache-empty";
}

void TestKivoDocs::refusedCalls()
{
    QFETCH(QString, call);
    // Kept between the data rows: the first row that needs a loaded document has it converted, and
    // the later ones reuse its id.
    static QString loadedId;
    if (call.startsWith("image-") && call != "image-not-loaded" && loadedId.isEmpty()) {
        loadedId = uploadConverted(writePdf("refusals.pdf", 1));
        QVERIFY(!loadedId.isEmpty());
    }
    // With the document loaded, a refused image request can only be due to the request itself. The
    // rows before the first conversion have no id and skip this.
    if (!loadedId.isEmpty())
        load(loadedId);
    // Preparing the document left its own calls and events behind. They are cleared so that the
    // single journal entry expected below is the refused call.
    KivoDocsTesting::clearJournal();
    {
        QMutexLocker lock(&g_docsEventsMutex);
        g_docsEvents.clear();
    }

    const QByteArray id = utf8(loadedId);
    // A valid request for tile 1 at its own size. Each row spoils just one field of it, so the
    // refusal can be put down to that field.
    KivoDocsPageRequest request{1, 1.0};
    // Starts at 1 so that a row whose name matches no branch fails the comparison with 0 instead
    // of passing unnoticed.
    KivoDocsSeq seq = 1;
    if (call == "upload-missing")
        seq = kivo_docs_upload(utf8(m_dir.filePath("in/none.pdf")).constData(), "");
    else if (call == "upload-relative")
        seq = kivo_docs_upload("in/three.pdf", "");
    else if (call == "upload-folder")
        seq = kivo_docs_upload(utf8(m_dir.path()).constData(), "");
    else if (call == "load-empty")
        seq = kivo_docs_load("", "token");
    else if (call == "image-not-loaded")
        seq = kivo_docs_get_page_image("0123456789abcdef0123456789abcdef", &request);
    else if (call == "image-null")
        seq = kivo_docs_get_page_image(id.constData(), nullptr);
    else if (call == "image-scale-0")
        request.scale = 0.0, seq = kivo_docs_get_page_image(id.constData(), &request);
    else if (call == "image-scale-negative")
        request.scale = -1.0, seq = kivo_docs_get_page_image(id.constData(), &request);
    else if (call == "image-scale-nan")
        request.scale = std::numeric_limits<double>::quiet_NaN(), seq = kivo_docs_get_page_image(id.constData(), &request);
    else if (call == "image-scale-huge")
        request.scale = 1000.0, seq = kivo_docs_get_page_image(id.constData(), &request);
    else if (call == "image-unknown-tile")
        request.virtual_page = 99, seq = kivo_docs_get_page_image(id.constData(), &request);
    else if (call == "cancel-unknown")
        seq = kivo_docs_cancel_upload(4242);
    else if (call == "saveas-relative")
        seq = kivo_docs_download_file("0123456789abcdef0123456789abcdef", "out/file.pdf", "10001");
    else if (call == "saveas-empty")
        seq = kivo_docs_download_file("", utf8(m_dir.filePath("out.pdf")).constData(), "10001");
    else if (call == "cache-empty")
        seq = kivo_docs_download_cache("", "10001");
    QCOMPARE(seq, KivoDocsSeq(0));
    // Refused calls are journalled with number 0 and answered by nothing.
    QCOMPARE(KivoDocsTesting::journal().size(), 1);
    QCOMPARE(KivoDocsTesting::journal().first().seq, KivoDocsSeq(0));
    // Gives an answer queued in spite of the refusal the chance to show up.
    KivoDocsTesting::pump();
    QVERIFY(docsEvents().isEmpty());
}

void TestKivoDocs::conversionFailures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("fileType");

    QTest::newRow("kind not converted") << "archive.zip" << QByteArray("PK\x03\x04 not much") << 32 << 0;
    // The type follows the file's name while the content is checked on its own: HTML named .docx
    // is reported as type 2 and still as damaged.
    QTest::newRow("office name, no office file") << "report.docx" << QByteArray("<html><img src=x></html>") << 64 << 2;
    // The content starts like a zip package, which a .xls file is not, so a signature that would
    // suit a newer format does not help it.
    QTest::newRow("old office name, no office file") << "sheet.xls" << QByteArray("PK\x03\x04 zip") << 64 << 4;
    QTest::newRow("damaged pdf") << "broken.pdf" << QByteArray("this is no pdf at all") << 64 << 8;
    QTest::newRow("damaged picture") << "broken.png" << QByteArray("\x89PNG garbage") << 64 << 16;
    // 3 MiB of plain text: the content is valid and only its length is the reason for the failure.
    QTest::newRow("text over the limit") << "long.txt" << QByteArray(3 * 1024 * 1024, 'a') << 256 << 32;
}

// A failed conversion is no failed upload: the uploading and the convert notifications both carry
// error 0, and the failure shows in the state and in the missing docs id.
void TestKivoDocs::conversionFailures()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(int, status);
    QFETCH(int, fileType);

    // Documents of earlier tests are still in the store, so the folder is compared with this list
    // instead of being expected empty. The count of the backend's records below serves the same
    // purpose.
    const QStringList before = QDir(m_working + "/kivodocs/docs").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    const int recordedBefore = KivoLocalBackend::rows("SELECT docs_id FROM documents").size();
    const QString path = writeFile(name, content);
    const KivoDocsSeq seq = kivo_docs_upload(utf8(path).constData(), "");
    QVERIFY(seq != 0);
    KivoDocsTesting::pump();

    QCOMPARE(docsEvents("uploading", seq).last().error, 0);
    const QList<DocsEvent> converting = docsEvents("convert", seq);
    QVERIFY(!converting.isEmpty());
    QCOMPARE(converting.last().error, 0);
    QCOMPARE(converting.last().values.value("status").toInt(), status);
    QCOMPARE(converting.last().values.value("file_type").toInt(), fileType);
    QVERIFY(converting.last().values.value("docs_id").toString().isEmpty());
    // The backend learns of no document.
    QCOMPARE(KivoLocalBackend::rows("SELECT docs_id FROM documents").size(), recordedBefore);
    // Nothing of a failed conversion stays in the store.
    QCOMPARE(QDir(m_working + "/kivodocs/docs").entryList(QDir::Dirs | QDir::NoDotAndDotDot), before);
    // These two folders hold work in progress only, so they can be expected empty without a list
    // from before.
    QVERIFY(QDir(m_working + "/kivodocs/incoming").entryList(QDir::Files).isEmpty());
    QVERIFY(QDir(m_working + "/kivodocs/work").entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

void TestKivoDocs::loadRights()
{
    const QString docsId = uploadConverted(writePdf("rights.pdf", 1));
    QVERIFY(!docsId.isEmpty());

    struct Case
    {
        const char *what;
        QString user;
        QString docsId;
        QString token;
        int error;
    };
    const QString token = "share-token-of-rights";
    // A share token belongs to a file on the cloud disk, so the document gets a file record first,
    // which the tokens then refer to.
    QVERIFY(KivoLocalBackend::exec("INSERT INTO files (id, space, owner_id, name, type, docs_id, timestamp_ms, creator_id)"
                                   " VALUES (?, 0, 10001, 'rights.pdf', 8, ?, 0, 10001)",
                                   {"file-1", docsId}));
    // Valid for an hour from now; the token further down ran out a second ago. Apart from that
    // their records are alike, so the time alone decides between them.
    QVERIFY(KivoLocalBackend::exec("INSERT INTO file_shares (token, file_id, docs_id, expires_ms) VALUES (?, ?, ?, ?)",
                                   {token, "file-1", docsId, QDateTime::currentMSecsSinceEpoch() + 3600000}));
    const QString expired = "expired-share-token";
    QVERIFY(KivoLocalBackend::exec("INSERT INTO file_shares (token, file_id, docs_id, expires_ms) VALUES (?, ?, ?, ?)",
                                   {expired, "file-1", docsId, QDateTime::currentMSecsSinceEpoch() - 1000}));
    // The id with "../.." leads from the documents folder back to the very same document, so it
    // would be found if the id were simply used as a path. It must count as unknown, and so must
    // the id in upper case.
    const QList<Case> cases{
        {"uploader without token", "10001", docsId, QString(), 0},
        {"other user without token", "20002", docsId, QString(), KIVO_DOCS_ERR_ACCESS_DENIED},
        {"other user with a share token", "20002", docsId, token, 0},
        {"other user with an expired token", "20002", docsId, expired, KIVO_DOCS_ERR_ACCESS_DENIED},
        {"other user with a token of another file", "20002", docsId, "no-such-token", KIVO_DOCS_ERR_ACCESS_DENIED},
        {"unknown document", "10001", "0123456789abcdef0123456789abcdef", QString(), KIVO_DOCS_ERR_DOCS_NOT_FOUND},
        {"docs id leaving the store", "10001", "../../kivodocs/docs/" + docsId, QString(), KIVO_DOCS_ERR_DOCS_NOT_FOUND},
        {"upper-case docs id", "10001", docsId.toUpper(), QString(), KIVO_DOCS_ERR_DOCS_NOT_FOUND},
    };
    for (const Case &c : cases) {
        kivo_docs_set_user_id(utf8(c.user).constData());
        const KivoDocsSeq seq = load(c.docsId, c.token);
        // A missing right is no refused call: the request gets a number, and the denial comes as
        // its answer.
        QVERIFY2(seq != 0, c.what);
        const QList<DocsEvent> answers = docsEvents("load", seq);
        QVERIFY2(answers.size() == 1, c.what);
        QVERIFY2(answers.first().error == c.error, c.what);
        // Page tables come with a successful answer only: one sub-file then, none with an error.
        QVERIFY2((answers.first().values.value("files").toList().size() == 1) == (c.error == 0), c.what);
        // Unloaded after each case, so that a document one user was allowed to load is not still
        // loaded for the next.
        kivo_docs_unload(utf8(c.docsId).constData());
    }
    // The journal never holds the share token itself.
    for (const KivoDocsCall &call : KivoDocsTesting::callsOf("kivo_docs_load"))
        QVERIFY(!call.args.contains(token));
}

void TestKivoDocs::pageImageAtScale_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("form");

    QTest::newRow("pdf page at its size") << "pdf" << 1.0 << QSize(793, 1123) << 0;
    // The scale applies to the page's size in whole pixels, and halves are rounded up: 793 * 0.5
    // is 396.5 and gives 397, 1123 * 0.5 is 561.5 and gives 562.
    QTest::newRow("pdf page at half") << "pdf" << 0.5 << QSize(397, 562) << 0;
    QTest::newRow("pdf page at double") << "pdf" << 2.0 << QSize(1586, 2246) << 0;
    // A picture is handed out as its file and keeps its 300 x 200 pixels whatever scale is asked
    // for.
    QTest::newRow("picture as its file") << "png" << 0.5 << QSize(300, 200) << 1;
}

// Form 0 delivers pixels in memory and form 1 the path of a file, so the two are checked in
// different ways after the common fields.
void TestKivoDocs::pageImageAtScale()
{
    QFETCH(QString, kind);
    QFETCH(double, scale);
    QFETCH(QSize, size);
    QFETCH(int, form);

    const QString docsId =
        uploadConverted(kind == "pdf" ? writePdf("scaled.pdf", 2) : writeImage("scaled.png", QSize(300, 200)));
    QVERIFY(!docsId.isEmpty());
    QCOMPARE(docsEvents("load", load(docsId)).first().error, 0);

    const KivoDocsPageRequest request{1, scale};
    const KivoDocsSeq seq = kivo_docs_get_page_image(utf8(docsId).constData(), &request);
    QVERIFY(seq != 0);
    KivoDocsTesting::pump();
    const QList<DocsEvent> images = docsEvents("page_image", seq);
    QCOMPARE(images.size(), 1);
    const QVariantMap image = images.first().values;
    QCOMPARE(images.first().error, 0);
    QCOMPARE(image.value("kind").toInt(), int(KIVO_DOCS_IMAGE_KIND_PAGE));
    QCOMPARE(image.value("form").toInt(), form);
    QCOMPARE(image.value("page").toUInt(), 1u);
    QCOMPARE(image.value("docs_id").toString(), docsId);
    QCOMPARE(QSize(image.value("width").toInt(), image.value("height").toInt()), size);
    if (form == 0) {
        const QByteArray pixels = image.value("pixels").toByteArray();
        // The rows follow each other without padding, so the size is exactly width times height
        // times 4.
        QCOMPARE(pixels.size(), size.width() * size.height() * 4);
        // The image only refers to the bytes and does not copy them, so the array has to outlive
        // it.
        const QImage drawn(reinterpret_cast<const uchar *>(pixels.constData()), size.width(), size.height(),
                           QImage::Format_RGBA8888);
        // The black square drawn at (50, 50) points is there at the scale.
        const QPoint inside(qRound(100 * 96.0 / 72.0 * scale), qRound(100 * 96.0 / 72.0 * scale));
        QCOMPARE(QColor(drawn.pixel(inside)).lightness(), 0);
        // The lower right corner has nothing drawn on it and must be white paper, which tells a
        // drawn page from one that is black all over.
        QCOMPARE(QColor(drawn.pixel(size.width() - 5, size.height() - 5)).lightness(), 255);
    } else {
        const QImage file(image.value("path").toString());
        QCOMPARE(file.size(), size);
    }

    // After unloading, the document's images are refused.
    QVERIFY(kivo_docs_unload(utf8(docsId).constData()) != 0);
    KivoDocsTesting::pump();
    // Refused in the call itself with 0, not by an answer, even though the same request was served
    // before.
    QCOMPARE(kivo_docs_get_page_image(utf8(docsId).constData(), &request), KivoDocsSeq(0));
}

// A view asks for a missing page at every paint: requests for a tile being drawn at that scale
// wait for that drawing and are each answered with its image; another scale or page is drawn
// on its own.
void TestKivoDocs::repeatedPageRequestsShareOneDrawing()
{
    const QString docsId = uploadConverted(writePdf("repeated.pdf", 2));
    QVERIFY(!docsId.isEmpty());
    QCOMPARE(docsEvents("load", load(docsId)).first().error, 0);
    const QByteArray id = utf8(docsId);
    const KivoDocsPageRequest whole{1, 1.0};
    const KivoDocsSeq alone = kivo_docs_get_page_image(id.constData(), &whole);
    QVERIFY(alone != 0);
    // The steps that one drawing takes are the measure for the requests made together further
    // down.
    const int oneDrawing = KivoDocsTesting::pump();
    QCOMPARE(docsEvents("page_image", alone).size(), 1);

    QList<KivoDocsSeq> same;
    // All three are asked before anything is pumped, so the second and third find the first one's
    // drawing still outstanding.
    for (int i = 0; i < 3; ++i)
        same << kivo_docs_get_page_image(id.constData(), &whole);
    const int threeRequests = KivoDocsTesting::pump();
    // Three separate drawings would take three times the steps of one. Fewer steps show that
    // drawing was shared, without depending on how many steps there are.
    QVERIFY2(threeRequests < 3 * oneDrawing, qPrintable(QStringLiteral("%1 steps, one drawing takes %2").arg(threeRequests).arg(oneDrawing)));
    const QByteArray pixels = docsEvents("page_image", alone).first().values.value("pixels").toByteArray();
    QVERIFY(!pixels.isEmpty());
    for (const KivoDocsSeq seq : qAsConst(same)) {
        const QList<DocsEvent> answers = docsEvents("page_image", seq);
        QCOMPARE(answers.size(), 1);
        QCOMPARE(answers.first().error, 0);
        // Each request gets an answer of its own with the full image, equal to the one drawn
        // alone, not just a note that the drawing is done.
        QCOMPARE(answers.first().values.value("pixels").toByteArray(), pixels);
    }

    // Asked together with another scale and another page: each is drawn as asked.
    const KivoDocsPageRequest half{1, 0.5};
    const KivoDocsPageRequest second{2, 1.0};
    // The request for the whole page is put between one at half the size and one for the second
    // page. Mixing them up would show in the width, 397 against 793, or in the page number.
    const KivoDocsSeq atHalf = kivo_docs_get_page_image(id.constData(), &half);
    const KivoDocsSeq again = kivo_docs_get_page_image(id.constData(), &whole);
    const KivoDocsSeq next = kivo_docs_get_page_image(id.constData(), &second);
    KivoDocsTesting::pump();
    QCOMPARE(docsEvents("page_image", atHalf).first().values.value("width").toInt(), 397);
    QCOMPARE(docsEvents("page_image", again).first().values.value("pixels").toByteArray(), pixels);
    QCOMPARE(docsEvents("page_image", next).first().values.value("page").toUInt(), 2u);
    QCOMPARE(docsEvents("page_image", next).first().values.value("width").toInt(), 793);
}

void TestKivoDocs::storedDocumentsToldToTheBackend()
{
    // A document the backend does not know (converted before it kept pages) or knows without
    // its uploader (converted before it kept uploaders) is told to it when the store opens
    // again; one it knows fully stays as recorded.
    const QString unknown = uploadConverted(writePdf("older.pdf", 2));
    const QString known = uploadConverted(writeImage("known.png", QSize(300, 200)));
    const QString noUploader = uploadConverted(writeImage("anonymous.png", QSize(30, 20)));
    QVERIFY(!unknown.isEmpty() && !known.isEmpty() && !noUploader.isEmpty());
    // Brings the three records into the states to be told apart: no record, a complete one with a
    // marked address, and one without an uploader.
    QVERIFY(KivoLocalBackend::exec("DELETE FROM documents WHERE docs_id = ?", {unknown}));
    QVERIFY(KivoLocalBackend::exec("UPDATE documents SET url = 'kept' WHERE docs_id = ?", {known}));
    QVERIFY(KivoLocalBackend::exec("UPDATE documents SET uploader = '' WHERE docs_id = ?", {noUploader}));

    // Starting again on the same working folder opens the store anew. The records are made good
    // during the pump() that follows, so it has to come before the checks.
    QCOMPARE(kivo_docs_init_with_token("launch-token", utf8(m_working).constData()), 0);
    KivoDocsTesting::pump();
    int pages = 0;
    QSize size;
    QString url;
    QVERIFY(KivoLocalBackend::documentOf(unknown, &pages, &size, &url));
    QCOMPARE(pages, 2);
    QCOMPARE(size, QSize(793, 1123));
    QVERIFY(url.endsWith("/" + unknown + "/original.pdf"));
    QVERIFY(KivoLocalBackend::documentOf(known, &pages, &size, &url));
    // The address set by hand is still there, which shows that a complete record is not written
    // over.
    QCOMPARE(url, QStringLiteral("kept"));
    QCOMPARE(size, QSize(300, 200));
    for (const QString &id : {unknown, known, noUploader})
        QCOMPARE(KivoLocalBackend::uploaderOf(id), QStringLiteral("10001"));
}

// The cancel comes before the first pump(), so the upload is still queued and no work has been
// done for it.
void TestKivoDocs::cancelledUploadLeavesNothing()
{
    const QStringList before = QDir(m_working + "/kivodocs/docs").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    const KivoDocsSeq seq = kivo_docs_upload(utf8(writePdf("cancelled.pdf", 2)).constData(), "");
    QVERIFY(seq != 0);
    const KivoDocsSeq cancel = kivo_docs_cancel_upload(seq);
    QVERIFY(cancel != 0);
    QVERIFY(cancel != seq);
    // The first cancel has already taken the upload out, so its number is no longer known and the
    // call is refused.
    QCOMPARE(kivo_docs_cancel_upload(seq), KivoDocsSeq(0)); // once only
    KivoDocsTesting::pump();

    QCOMPARE(docsEvents("cancel_upload", cancel).size(), 1);
    QCOMPARE(docsEvents("cancel_upload", cancel).first().error, 0);
    // The cancelled upload gets no closing notification under its own number. Only the cancel is
    // answered, under the number it was given itself.
    QVERIFY(docsEvents("uploading", seq).isEmpty());
    QVERIFY(docsEvents("convert", seq).isEmpty());
    QCOMPARE(QDir(m_working + "/kivodocs/docs").entryList(QDir::Dirs | QDir::NoDotAndDotDot), before);
    QVERIFY(QDir(m_working + "/kivodocs/incoming").entryList(QDir::Files).isEmpty());
    QVERIFY(QDir(m_working + "/kivodocs/work").entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

// Follows the cache of one document from missing to complete and back to missing, asking
// cache_exist after each step.
void TestKivoDocs::pageCacheWithProgress()
{
    const QString docsId = uploadConverted(writePdf("cached.pdf", 3));
    QVERIFY(!docsId.isEmpty());
    const QByteArray id = utf8(docsId);

    KivoDocsSeq seq = kivo_docs_cache_exist(id.constData(), "10001");
    KivoDocsTesting::pump();
    QCOMPARE(docsEvents("cache_exist", seq).first().values.value("exist").toBool(), false);

    const KivoDocsSeq download = kivo_docs_download_cache(id.constData(), "10001");
    QVERIFY(download != 0);
    KivoDocsTesting::pump();
    const QList<DocsEvent> progress = docsEvents("downloading", download);
    // One progress notification for each of the three pages. The fraction must rise strictly and
    // end at 1, so a page reported twice would fail.
    QCOMPARE(progress.size(), 3);
    double last = 0.0;
    for (const DocsEvent &e : progress) {
        QCOMPARE(e.error, 0);
        QVERIFY(e.values.value("process").toDouble() > last);
        last = e.values.value("process").toDouble();
    }
    QCOMPARE(last, 1.0);
    QCOMPARE(docsEvents("download_cache", download).size(), 1);
    QCOMPARE(docsEvents("download_cache", download).first().error, 0);
    // The cache keeps one PNG file for each page in a folder named after the docs id.
    QCOMPARE(QDir(m_cache + "/kivodocs/" + docsId).entryList({"*.png"}, QDir::Files).size(), 3);

    seq = kivo_docs_cache_exist(id.constData(), "10001");
    KivoDocsTesting::pump();
    QCOMPARE(docsEvents("cache_exist", seq).first().values.value("exist").toBool(), true);

    // Cancelling the cache of a document takes its pages out of the cache.
    const KivoDocsSeq cancel = kivo_docs_cancel_download_cache(id.constData());
    QVERIFY(cancel != 0);
    KivoDocsTesting::pump();
    QCOMPARE(docsEvents("cancel_cache", cancel).first().error, 0);
    seq = kivo_docs_cache_exist(id.constData(), "10001");
    KivoDocsTesting::pump();
    QCOMPARE(docsEvents("cache_exist", seq).first().values.value("exist").toBool(), false);

    // The id has the right form but belongs to no document, so the call is accepted and the error
    // comes with the answer.
    seq = kivo_docs_cache_exist("0123456789abcdef0123456789abcdef", "10001");
    KivoDocsTesting::pump();
    QCOMPARE(docsEvents("cache_exist", seq).first().error, int(KIVO_DOCS_ERR_DOCS_NOT_FOUND));
}

// The cancel names the document and not a request, so it ends both downloads. Their numbers stay
// valid until they have been answered.
void TestKivoDocs::cancelledCacheDownload()
{
    const QString docsId = uploadConverted(writePdf("cancelcache.pdf", 2));
    QVERIFY(!docsId.isEmpty());
    const QByteArray id = utf8(docsId);
    const KivoDocsSeq first = kivo_docs_download_cache(id.constData(), "10001");
    const KivoDocsSeq second = kivo_docs_download_cache(id.constData(), "10001");
    const KivoDocsSeq cancel = kivo_docs_cancel_download_cache(id.constData());
    QVERIFY(first && second && cancel);
    KivoDocsTesting::pump();

    // Both downloads end as cancelled before the cancel is confirmed.
    QList<DocsEvent> finals;
    // Walks through all events because the order across the two kinds matters here; looking them
    // up by kind would lose it.
    for (const DocsEvent &e : docsEvents()) {
        if (e.kind == "download_cache" || e.kind == "cancel_cache")
            finals.append(e);
    }
    QCOMPARE(finals.size(), 3);
    QCOMPARE(finals.at(0).error, int(KIVO_DOCS_ERR_CANCELLED));
    QCOMPARE(finals.at(1).error, int(KIVO_DOCS_ERR_CANCELLED));
    QCOMPARE(finals.at(2).kind, QString("cancel_cache"));
    QCOMPARE(finals.at(2).seq, cancel);
    // The file "complete" is there only when the cache of a document is whole, so a cancelled
    // download must not leave it behind.
    QVERIFY(!QFileInfo::exists(m_cache + "/kivodocs/" + docsId + "/complete"));
}

void TestKivoDocs::saveAsCopiesTheOriginal()
{
    const QString path = writeFile("saved.txt", "the original text\n");
    const QString docsId = uploadConverted(path);
    QVERIFY(!docsId.isEmpty());
    const QString target = m_dir.filePath("saved/copy.txt");
    // The target's folder has to exist, as saving does not create it: the third save below goes to
    // a missing folder and ends with an input/output error.
    QDir().mkpath(QFileInfo(target).path());

    KivoDocsSeq seq = kivo_docs_download_file(utf8(docsId).constData(), utf8(target).constData(), "10001");
    QVERIFY(seq != 0);
    KivoDocsTesting::pump();
    QCOMPARE(docsEvents("saveas", seq).first().error, 0);
    QFile copy(target);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), QByteArray("the original text\n"));

    seq = kivo_docs_download_file("0123456789abcdef0123456789abcdef", utf8(target).constData(), "10001");
    KivoDocsTesting::pump();
    QCOMPARE(docsEvents("saveas", seq).first().error, int(KIVO_DOCS_ERR_DOCS_NOT_FOUND));

    seq = kivo_docs_download_file(utf8(docsId).constData(), utf8(m_dir.filePath("no/such/folder/x.txt")).constData(), "1");
    KivoDocsTesting::pump();
    QCOMPARE(docsEvents("saveas", seq).first().error, int(KIVO_DOCS_ERR_IO));

    seq = kivo_docs_query_file_info(utf8(docsId).constData());
    KivoDocsTesting::pump();
    const QVariantMap info = docsEvents("file_info", seq).first().values;
    QCOMPARE(info.value("name").toString(), QString("saved.txt"));
    QCOMPARE(info.value("type").toInt(), 32);
    // The text of 17 characters and its line end make 18 bytes.
    QCOMPARE(info.value("size").toULongLong(), quint64(18));
    QVERIFY(info.value("url").toString().startsWith("file:///"));
}

void TestKivoDocs::copyRights()
{
    // Uploaded by 10001 (company 1001, as 10002); 20002 belongs to no company.
    const QString docsId = uploadConverted(writeFile("rights.txt", "copy me\n"));
    QVERIFY(!docsId.isEmpty());
    const QByteArray id = utf8(docsId);
    // Lies outside the values 0 to 2 used for the spaces in the cases, so it cannot be taken for
    // one of them.
    constexpr int kNoFile = -1;
    struct Case
    {
        const char *what;
        QString user;
        int space;     // the cloud-disk file holding the document; kNoFile: none
        qint64 owner;
        int error;
    };
    // A user may copy a document that lies in their own space, in their company's space or in the
    // device space, or that they uploaded themselves. With nobody signed in the owner is 0, so
    // that an empty user taken for the number 0 would be noticed.
    const QList<Case> cases{
        {"uploader, no cloud-disk file", "10001", kNoFile, 0, 0},
        {"other member, uploader's own space", "10002", 0, 10001, KIVO_DOCS_ERR_ACCESS_DENIED},
        {"other member, its own space", "10002", 0, 10002, 0},
        {"company member, company space", "10002", 1, 1001, 0},
        {"member of no company, company space", "20002", 1, 1001, KIVO_DOCS_ERR_ACCESS_DENIED},
        {"member of no company, another company's space", "20002", 1, 0, KIVO_DOCS_ERR_ACCESS_DENIED},
        {"anyone, device space", "20002", 2, 0, 0},
        {"nobody signed in, someone's own space", "", 0, 0, KIVO_DOCS_ERR_ACCESS_DENIED},
        {"other member, no cloud-disk file", "10002", kNoFile, 0, KIVO_DOCS_ERR_ACCESS_DENIED},
    };
    const QString target = m_dir.filePath("rights/copy.txt");
    QDir().mkpath(QFileInfo(target).path());
    for (const Case &c : cases) {
        // The document is in at most one space at a time. A record left from the case before would
        // lend its right to the next one.
        QVERIFY(KivoLocalBackend::exec("DELETE FROM files WHERE docs_id = ?", {docsId}));
        if (c.space != kNoFile) {
            QVERIFY(KivoLocalBackend::exec("INSERT INTO files (id, space, owner_id, name, type, docs_id, timestamp_ms,"
                                           " creator_id) VALUES ('rights-file', ?, ?, 'rights.txt', 32, ?, 0, 10001)",
                                           {c.space, c.owner, docsId}));
        }
        // The signed-in user decides the rights. The user id passed to the calls below stays
        // "10001" in all cases, and the results still differ.
        kivo_docs_set_user_id(utf8(c.user).constData());
        // A copy saved by an earlier case would make a refused save look as if it had worked.
        QFile::remove(target);
        const KivoDocsSeq save = kivo_docs_download_file(id.constData(), utf8(target).constData(), "10001");
        const KivoDocsSeq cache = kivo_docs_download_cache(id.constData(), "10001");
        const KivoDocsSeq info = kivo_docs_query_file_info(id.constData());
        QVERIFY2(save && cache && info, c.what);
        // The save, the cache download and the query are queued together and carried out here.
        // Each must come to the same decision about the rights.
        KivoDocsTesting::pump();
        // Asked after the cache download: a member who may copy it sees it cached.
        const KivoDocsSeq exist = kivo_docs_cache_exist(id.constData(), "10001");
        QVERIFY2(exist, c.what);
        KivoDocsTesting::pump();
        QVERIFY2(docsEvents("saveas", save).size() == 1, c.what);
        QVERIFY2(docsEvents("saveas", save).first().error == c.error, c.what);
        QVERIFY2(QFileInfo::exists(target) == (c.error == 0), c.what);
        QVERIFY2(docsEvents("download_cache", cache).size() == 1, c.what);
        QVERIFY2(docsEvents("download_cache", cache).first().error == c.error, c.what);
        QVERIFY2(QFileInfo::exists(m_cache + "/kivodocs/" + docsId + "/complete") == (c.error == 0), c.what);
        QVERIFY2(docsEvents("file_info", info).size() == 1, c.what);
        QVERIFY2(docsEvents("file_info", info).first().error == c.error, c.what);
        QVERIFY2(docsEvents("file_info", info).first().values.value("name").toString()
                     == (c.error == 0 ? QString("rights.txt") : QString()),
                 c.what);
        QVERIFY2(docsEvents("cache_exist", exist).size() == 1, c.what);
        QVERIFY2(docsEvents("cache_exist", exist).first().error == c.error, c.what);
        QVERIFY2(docsEvents("cache_exist", exist).first().values.value("exist").toBool() == (c.error == 0), c.what);
        // Takes the pages out of the cache again, so that the check for the file "complete" in the
        // next case does not find this one's.
        kivo_docs_cancel_download_cache(id.constData());
        KivoDocsTesting::pump();
    }
    QVERIFY(KivoLocalBackend::exec("DELETE FROM files WHERE docs_id = ?", {docsId}));
}

// A script replaces the outcome of the next call of the function it names and is then used up, so
// it is set anew before each call.
void TestKivoDocs::scriptedAnswers()
{
    const QString pdf = writePdf("scripted.pdf", 1);
    const QByteArray path = utf8(pdf);

    KivoDocsTesting::scriptNext("kivo_docs_upload", KivoDocsScript::refused());
    QCOMPARE(kivo_docs_upload(path.constData(), ""), KivoDocsSeq(0));

    // A failing upload ends with a single uploading notification that carries the error, and no
    // conversion is begun.
    KivoDocsTesting::scriptNext("kivo_docs_upload", KivoDocsScript::failing(KIVO_DOCS_ERR_IO));
    KivoDocsSeq seq = kivo_docs_upload(path.constData(), "");
    KivoDocsTesting::pump();
    QCOMPARE(docsEvents("uploading", seq).size(), 1);
    QCOMPARE(docsEvents("uploading", seq).first().error, int(KIVO_DOCS_ERR_IO));
    QVERIFY(docsEvents("convert", seq).isEmpty());

    KivoDocsTesting::scriptNext("kivo_docs_upload", KivoDocsScript::converting(KIVO_DOCS_CONVERT_TOO_MANY_SHEETS));
    seq = kivo_docs_upload(path.constData(), "");
    KivoDocsTesting::pump();
    QCOMPARE(docsEvents("convert", seq).last().values.value("status").toInt(), int(KIVO_DOCS_CONVERT_TOO_MANY_SHEETS));

    // An upload never answered can still be cancelled.
    KivoDocsTesting::scriptNext("kivo_docs_upload", KivoDocsScript::never());
    seq = kivo_docs_upload(path.constData(), "");
    KivoDocsTesting::pump();
    QVERIFY(docsEvents("uploading", seq).isEmpty());
    const KivoDocsSeq cancel = kivo_docs_cancel_upload(seq);
    KivoDocsTesting::pump();
    QCOMPARE(docsEvents("cancel_upload", cancel).size(), 1);

    KivoDocsTesting::scriptNext("kivo_docs_load", KivoDocsScript::failing(KIVO_DOCS_ERR_ACCESS_DENIED));
    // No document has this id, which would normally give "not found". The scripted denial arriving
    // instead shows that the script comes first.
    seq = load("0123456789abcdef0123456789abcdef");
    QCOMPARE(docsEvents("load", seq).first().error, int(KIVO_DOCS_ERR_ACCESS_DENIED));

    // Injected notifications, also with missing records.
    KivoDocsTesting::injectConvertStatus(77, KIVO_DOCS_OK, 16, "abc", 8, false);
    // A sheet with one page of 100 x 50 cut sideways into tiles 5 and 9, 60 and 40 wide, and a
    // second sheet with no pages. Ids with a gap and an empty list test that the records cross the
    // C interface as given.
    KivoDocsTesting::injectLoad(78, KIVO_DOCS_OK, KIVO_DOCS_TYPE_XLS,
                                {KivoDocsLayoutSubFile{"Sheet1", {KivoDocsLayoutPage{5, 100, 50, 1, {{5, 60, 50}, {9, 40, 50}}}}},
                                 KivoDocsLayoutSubFile{"Sheet2", {}}});
    KivoDocsTesting::injectPageImage(79, KIVO_DOCS_OK, 1, 2, 5, 10, 20, QByteArray(), "abc", "/tmp/small.png");
    // Injected notifications wait in the queue like answers, so the count taken here does not
    // include them yet, and pump() adds exactly three.
    const int before = docsEvents().size();
    KivoDocsTesting::pump();
    QCOMPARE(docsEvents().size(), before + 3);
    QCOMPARE(docsEvents("convert", 77).first().values.value("null").toBool(), true);
    const QVariantMap loaded = docsEvents("load", 78).first().values;
    QCOMPARE(loaded.value("type").toInt(), 4);
    const QVariantList files = loaded.value("files").toList();
    QCOMPARE(files.size(), 2);
    QCOMPARE(files.at(0).toMap().value("name").toString(), QString("Sheet1"));
    const QVariantMap page = files.at(0).toMap().value("pages").toList().first().toMap();
    QCOMPARE(page.value("d").toInt(), 1);
    QCOMPARE(page.value("tiles").toList().at(1).toList(), (QVariantList{9, 40, 50}));
    QVERIFY(files.at(1).toMap().value("pages").toList().isEmpty());
    const QVariantMap small = docsEvents("page_image", 79).first().values;
    QCOMPARE(small.value("form").toInt(), 2);
    QCOMPARE(small.value("path").toString(), QString("/tmp/small.png"));
}

void TestKivoDocs::clearedRegistrationGetsNothing()
{
    // The upload below still does its work with nobody listening; only the notifications fall
    // away.
    registerDocsNotifications(nullptr);
    KivoDocsTesting::injectDownloadCache(5, KIVO_DOCS_OK);
    const KivoDocsSeq seq = kivo_docs_upload(utf8(writeFile("quiet.txt", "quiet")).constData(), "");
    QVERIFY(seq != 0);
    KivoDocsTesting::pump();
    // Registered again before the check, because a failing QVERIFY leaves the function and later
    // tests would then run without notifications.
    registerDocsNotifications(&m_context);
    QVERIFY(docsEvents().isEmpty());
}

// Outside deterministic mode the library works on a thread of its own, so the test waits for the
// result where the others pump.
void TestKivoDocs::threadedDeliveryOnLibraryThread()
{
    KivoDocsTesting::setDeterministic(false);
    const KivoDocsSeq seq = kivo_docs_upload(utf8(writePdf("threaded.pdf", 1)).constData(), "");
    QVERIFY(seq != 0);
    QTRY_VERIFY_WITH_TIMEOUT(!docsEvents("convert", seq).isEmpty()
                                 && docsEvents("convert", seq).last().values.value("status").toInt() == KIVO_DOCS_CONVERT_DONE,
                             20000);
    // Waiting for idle makes the list of events final before the loop goes through it.
    QVERIFY(KivoDocsTesting::waitIdle());
    const std::thread::id library = KivoDocsTesting::libraryThreadId();
    QVERIFY(library != std::this_thread::get_id());
    for (const DocsEvent &e : docsEvents()) {
        QVERIFY(e.thread == library);
        // A stack overflow while the library reads a document still reaches the crash handler.
        QVERIFY(e.altStack);
    }
}

// A conversion has ended once its last state is KIVO_DOCS_CONVERT_DONE or a higher value. This
// holds because the states on the way there have lower values and the failures higher ones.
QVariantMap TestKivoDocs::waitConverted(KivoDocsSeq seq, int timeoutMs)
{
    auto finished = [seq] {
        const QList<DocsEvent> events = docsEvents("convert", seq);
        if (events.isEmpty())
            return false;
        const int status = events.last().values.value("status").toInt();
        return status >= KIVO_DOCS_CONVERT_DONE;
    };
    (void)QTest::qWaitFor(finished, timeoutMs);
    // A timeout is not reported separately: the caller gets the last state reached, or an empty
    // map, and its own check of the state then fails.
    const QList<DocsEvent> events = docsEvents("convert", seq);
    return events.isEmpty() ? QVariantMap() : events.last().values;
}

void TestKivoDocs::hostilePdfRefusedWithinBudget_data()
{
    QTest::addColumn<QByteArray>("pdf");
    QTest::newRow("content inflating to 1 GiB") << flateBombPdf();
    QTest::newRow("a 60000 x 60000 picture") << hugeImagePdf();
}

// Takes a PDF in, has it drawn under tight limits and meanwhile sends a small document through the
// same library. It shows that the drawing ends with an error, that the small document does not
// wait for it and that no worker process is left.
void TestKivoDocs::hostilePdfRefusedWithinBudget()
{
    QFETCH(QByteArray, pdf);
    // The files are small on disk: what makes them costly comes only with inflating them.
    QVERIFY(pdf.size() < 8 * 1024 * 1024);
    // A budget small enough for the test; its time limit far beyond the waits below, so that
    // only the CPU or memory budget ends the drawing.
    KivoProcessLimits read = KivoDocsTesting::readLimits();
    read.wallMs = 300000;
    // Four seconds of CPU and 1 GiB of memory are the limits meant to end the drawing. Those for
    // conversions are passed on unchanged below.
    read.cpuSeconds = 4;
    read.memoryBytes = 1LL << 30;
    KivoDocsTesting::setChildLimits(read, KivoDocsTesting::convertLimits());
    KivoDocsTesting::setDeterministic(false);
    // Set up before the upload, so that it catches the message about the failed drawing.
    KivoLogCapture log;

    // Taking the file in reads only its page tree: that is quick.
    const KivoDocsSeq upload = kivo_docs_upload(utf8(writeFile("hostile.pdf", pdf)).constData(), "");
    QVERIFY(upload != 0);
    const QVariantMap converted = waitConverted(upload, 30000);
    QCOMPARE(converted.value("status").toInt(), int(KIVO_DOCS_CONVERT_DONE));
    const QString docsId = converted.value("docs_id").toString();
    const KivoDocsSeq loadSeq = kivo_docs_load(utf8(docsId).constData(), "");
    QTRY_COMPARE(docsEvents("load", loadSeq).size(), 1);
    QCOMPARE(docsEvents("load", loadSeq).first().error, 0);

    // Drawing it runs over the budget (seconds of CPU). The worker drawing it is held stopped
    // while a small document goes through: the small one does not wait for it.
    const KivoDocsPageRequest request{1, 1.0};
    const KivoDocsSeq image = kivo_docs_get_page_image(utf8(docsId).constData(), &request);
    QVERIFY(image != 0);
    QList<qint64> drawing;
    // The condition also stores the process ids, so the worker found by the last poll is the one
    // stopped below.
    QTRY_VERIFY(!(drawing = KivoTestProcesses::descendantsOf(KivoDocsTesting::workerProgram())).isEmpty());
    // Wakes the workers on every way out. A check that fails while they are stopped would
    // otherwise leave them hanging, and a stopped process uses no CPU, so its CPU limit could not
    // end it.
    const auto resume = qScopeGuard([&drawing] {
        for (const qint64 pid : drawing)
            ::kill(static_cast<pid_t>(pid), SIGCONT);
    });
    for (const qint64 pid : drawing)
        QVERIFY(::kill(static_cast<pid_t>(pid), SIGSTOP) == 0 || errno == ESRCH); // or it has just ended
    const KivoDocsSeq small = kivo_docs_upload(utf8(writePdf("small.pdf", 1)).constData(), "");
    const QVariantMap smallConverted = waitConverted(small, 30000);
    QCOMPARE(smallConverted.value("status").toInt(), int(KIVO_DOCS_CONVERT_DONE));
    const QByteArray smallId = utf8(smallConverted.value("docs_id").toString());
    const KivoDocsSeq smallLoad = kivo_docs_load(smallId.constData(), "");
    QTRY_COMPARE(docsEvents("load", smallLoad).size(), 1);
    // The small document is taken through all its steps, up to the drawn page, which needs a
    // worker as well.
    const KivoDocsSeq smallImage = kivo_docs_get_page_image(smallId.constData(), &request);
    QTRY_VERIFY_WITH_TIMEOUT(!docsEvents("page_image", smallImage).isEmpty(), 30000);
    QCOMPARE(docsEvents("page_image", smallImage).first().error, 0);
    // The large drawing is still unanswered, so the small document did not get its turn only
    // because the other had ended.
    QVERIFY(docsEvents("page_image", image).isEmpty());

    // Going on, the hostile drawing ends by its budget, not by its time limit.
    for (const qint64 pid : drawing)
        ::kill(static_cast<pid_t>(pid), SIGCONT);
    QTRY_VERIFY_WITH_TIMEOUT(!docsEvents("page_image", image).isEmpty(), 60000);
    // Running over the limits is reported as an ordinary drawing error in the answer to the
    // request, not by silence.
    QCOMPARE(docsEvents("page_image", image).first().error, int(KIVO_DOCS_ERR_RENDER));
    QVERIFY(!log.contains("time limit"));
    // The log counts pages from 0, so the page asked for as 1 appears as page 0.
    QVERIFY(log.contains("drawing page 0 of a PDF failed"));
    // No child is left.
    QVERIFY(KivoDocsTesting::waitIdle());
    QVERIFY(KivoTestProcesses::descendantsOf(KivoDocsTesting::workerProgram()).isEmpty());
    kivo_docs_unload(utf8(docsId).constData());
    kivo_docs_unload(smallId.constData());
}

void TestKivoDocs::converterOverTimeLeavesNothing()
{
    KivoProcessLimits convert = KivoDocsTesting::convertLimits();
    // Short enough for the test to wait for it. The limits for reading stay as they are.
    convert.wallMs = 1500;
    KivoDocsTesting::setChildLimits(KivoDocsTesting::readLimits(), convert);
    // The macro gives the program that stands in for the converter. The environment variable of
    // the same name tells that program what to do, here to hang.
    KivoDocsTesting::setConverter(QStringLiteral(RILO_TEST_BUDGETED));
    qputenv("RILO_TEST_BUDGETED", "hang");
    KivoDocsTesting::setDeterministic(false);
    KivoLogCapture log;
    const QStringList before = storeEntries(m_working);

    QElapsedTimer clock;
    clock.start();
    // The content starts with the signature of a zip package, so the file passes as a .docx and
    // gets as far as the converter.
    const KivoDocsSeq seq = kivo_docs_upload(utf8(writeFile("endless.docx", "PK\x03\x04 endless")).constData(), "");
    QVERIFY(seq != 0);
    const QVariantMap end = waitConverted(seq, 30000);
    // Removed before the checks, since a failing one leaves the function and later converters
    // would inherit the variable.
    qunsetenv("RILO_TEST_BUDGETED");
    QCOMPARE(end.value("status").toInt(), int(KIVO_DOCS_CONVERT_FAILED));
    // Allows 10 seconds on top of the limit, 11.5 in all, for starting the program and clearing up
    // after it on a slow machine.
    QVERIFY(clock.elapsed() < convert.wallMs + 10000);
    QVERIFY(log.contains("converting a .docx file failed"));
    QVERIFY(log.contains("time limit 1500 ms"));
    QVERIFY(KivoDocsTesting::waitIdle());
    // Neither the converter nor what it started is left, nor anything in the store.
    QVERIFY(KivoTestProcesses::descendantsOf(QStringLiteral(RILO_TEST_BUDGETED)).isEmpty());
    QCOMPARE(storeEntries(m_working), before);
}

void TestKivoDocs::converterMissingFailsClearly()
{
    // The path names no file, so the converter cannot be started at all.
    KivoDocsTesting::setConverter(m_dir.filePath("no-such-soffice"));
    KivoLogCapture log;
    const QStringList before = storeEntries(m_working);
    const KivoDocsSeq seq = kivo_docs_upload(utf8(writeFile("lonely.pptx", "PK\x03\x04 slides")).constData(), "");
    QVERIFY(seq != 0);
    KivoDocsTesting::pump();
    // The state is "failed" and not "damaged": the file is not to blame for a converter that is
    // missing.
    QCOMPARE(docsEvents("convert", seq).last().values.value("status").toInt(), int(KIVO_DOCS_CONVERT_FAILED));
    QVERIFY(log.contains("no office converter: LibreOffice (soffice) is not installed"));
    QCOMPARE(storeEntries(m_working), before);
}

// The office converter (here the misbehaving program, which reports what it may do) runs with
// no network, no new privileges, the system call filter, its own temporary folder and a bound
// on the files it writes. It writes its report into a folder shown to it for that (open to
// all: as root the converter runs as nobody).
void TestKivoDocs::converterRunsConfined()
{
    QTcpServer listener;
    // Port 0 lets the system choose a free one, which the probe is told through its environment.
    // With somebody really listening, a failed connection can be put down to the confinement.
    QVERIFY(listener.listen(QHostAddress::LocalHost, 0));
    const QString reportFolder = m_dir.filePath("converter-report");
    QVERIFY(QDir().mkpath(reportFolder));
    // The sandbox finds what it shows by its path: as nobody, when the test runs as root.
    QCOMPARE(::chmod(QFile::encodeName(m_dir.path()).constData(), 0711), 0);
    QCOMPARE(::chmod(QFile::encodeName(reportFolder).constData(), 0777), 0);
    const QString reportPath = reportFolder + "/report";
    KivoDocsTesting::showToConverter({}, {reportFolder});
    KivoDocsTesting::setConverter(QStringLiteral(RILO_TEST_BUDGETED));
    qputenv("RILO_TEST_BUDGETED", "probe");
    qputenv("RILO_TEST_PROBE_PORT", QByteArray::number(listener.serverPort()));
    qputenv("RILO_TEST_PROBE_REPORT", QFile::encodeName(reportPath));
    // Takes back the variables and the folder shown to the converter on every way out, also after
    // a failed check.
    const auto unset = qScopeGuard([] {
        for (const char *name : {"RILO_TEST_BUDGETED", "RILO_TEST_PROBE_PORT", "RILO_TEST_PROBE_REPORT"})
            qunsetenv(name);
        KivoDocsTesting::showToConverter({});
    });
    const KivoDocsSeq seq = kivo_docs_upload(utf8(writeFile("probe.docx", "PK\x03\x04 probe")).constData(), "");
    QVERIFY(seq != 0);
    KivoDocsTesting::pump();
    // It writes no PDF: the file is taken for damaged.
    QCOMPARE(docsEvents("convert", seq).last().values.value("status").toInt(), int(KIVO_DOCS_CONVERT_DAMAGED));
    // The report is how the program tells from inside the sandbox what it found. An empty one
    // would mean that it did not run or could not write, so this is checked before its values.
    const QMap<QString, QString> report = KivoTestProbeReport::read(reportPath);
    QVERIFY(!report.isEmpty());
    QVERIFY2(report.value("inet") != QLatin1String("connected"), qPrintable(report.value("inet")));
    // The same question asked from the outside: no connection has reached the listener either,
    // whatever the report says.
    QVERIFY(!listener.hasPendingConnections());
    QCOMPARE(report.value("no_new_privs"), QStringLiteral("1"));
    // On Linux the mode 2 means that a system call filter is in force.
    QCOMPARE(report.value("seccomp"), QStringLiteral("2"));
    QCOMPARE(report.value("fsize"), QString::number(KivoDocsTesting::convertLimits().fileBytes));
    // The report gives the error number, a space and more text. EPERM means that making a new
    // namespace was refused.
    QVERIFY2(report.value("unshare").startsWith(QString::number(EPERM) + ' '), qPrintable(report.value("unshare")));
    // Its temporary folder is the conversion's own, gone with it.
    const QString temporary = report.value("tmpdir");
    QVERIFY2(temporary.contains("/kivodocs/work/"), qPrintable(temporary));
    // The folder was there while the program ran, as the report names it, and is removed once the
    // conversion has ended.
    QVERIFY(!QFileInfo::exists(temporary));
}

void TestKivoDocs::officeFilesConvertedIntoPages()
{
    if (KivoDocsTesting::converterProgram().isEmpty())
        QSKIP("LibreOffice is not installed (scripts/install-deps installs it)");
    struct Case
    {
        const char *file;
        int type;
        int pages;
        QSize size; // of the first page, pixels at 96 dots per inch
        QStringList sheets;
    };
    // The sheets' page size is left open and not checked; their names are checked instead. The
    // letters come out 794 wide and not 793, as 210 mm are 793.7 pixels while the PDFs made here
    // have 595 whole points.
    const QList<Case> cases{
        {"letter.docx", KIVO_DOCS_TYPE_DOC, 2, QSize(794, 1123), {}},
        {"slides.pptx", KIVO_DOCS_TYPE_PPT, 2, QSize(1058, 595), {}},
        {"sheets.xlsx", KIVO_DOCS_TYPE_XLS, 2, QSize(), {"Budget", "Summary"}},
        {"letter.odt", KIVO_DOCS_TYPE_DOC, 2, QSize(794, 1123), {}},
    };
    KivoDocsTesting::setDeterministic(false);
    QHash<KivoDocsSeq, QElapsedTimer> clocks;
    QList<KivoDocsSeq> seqs;
    // All files are handed in before the first is waited for, so the conversions overlap. The time
    // logged for each therefore includes its wait for the others.
    for (const Case &c : cases) {
        const QString path = QFINDTESTDATA(QStringLiteral("data/") + QLatin1String(c.file));
        QVERIFY2(!path.isEmpty(), c.file);
        const KivoDocsSeq seq = kivo_docs_upload(utf8(path).constData(), "");
        QVERIFY(seq != 0);
        seqs.append(seq);
        clocks[seq].start();
    }
    for (int i = 0; i < cases.size(); ++i) {
        const Case &c = cases.at(i);
        // The wait of four minutes applies to each file in turn, and the later ones have usually
        // been worked on meanwhile.
        const QVariantMap end = waitConverted(seqs.at(i), 240000);
        QCOMPARE(end.value("status").toInt(), int(KIVO_DOCS_CONVERT_DONE));
        qInfo("%s converted in %lld ms (at most %d at once)", c.file,
              static_cast<long long>(clocks[seqs.at(i)].elapsed()), 2);
        QCOMPARE(end.value("file_type").toInt(), c.type);
        QCOMPARE(end.value("pages").toInt(), c.pages);
        // The states came from the work: waiting, opening, converting, storing, done.
        QList<int> states;
        for (const DocsEvent &e : docsEvents("convert", seqs.at(i)))
            states.append(e.values.value("status").toInt());
        // Compares the whole list, so a state left out, repeated or out of order fails. An upload
        // that goes well reports each of the five once.
        QCOMPARE(states, (QList<int>{KIVO_DOCS_CONVERT_WAITING, KIVO_DOCS_CONVERT_OPENING, KIVO_DOCS_CONVERT_RENDERING,
                                     KIVO_DOCS_CONVERT_STORING, KIVO_DOCS_CONVERT_DONE}));

        const QString docsId = end.value("docs_id").toString();
        const KivoDocsSeq loadSeq = kivo_docs_load(utf8(docsId).constData(), "");
        QTRY_COMPARE(docsEvents("load", loadSeq).size(), 1);
        const DocsEvent loaded = docsEvents("load", loadSeq).first();
        QCOMPARE(loaded.error, 0);
        const QVariantList files = loaded.values.value("files").toList();
        if (c.sheets.isEmpty()) {
            // Files other than workbooks have a single sub-file that holds all their pages.
            QCOMPARE(files.size(), 1);
            const QVariantMap first = files.first().toMap().value("pages").toList().first().toMap();
            QCOMPARE(QSize(first.value("w").toInt(), first.value("h").toInt()), c.size);
        } else {
            // One sub-file a sheet, named after it, holding its one page.
            QStringList names;
            for (const QVariant &f : files) {
                names.append(f.toMap().value("name").toString());
                QCOMPARE(f.toMap().value("pages").toList().size(), 1);
            }
            QCOMPARE(names, c.sheets);
        }
        // Its first page is drawn.
        const KivoDocsPageRequest request{1, 0.25};
        const KivoDocsSeq image = kivo_docs_get_page_image(utf8(docsId).constData(), &request);
        QVERIFY(image != 0);
        QTRY_VERIFY_WITH_TIMEOUT(!docsEvents("page_image", image).isEmpty(), 30000);
        QCOMPARE(docsEvents("page_image", image).first().error, 0);
        kivo_docs_unload(utf8(docsId).constData());
    }
    // Checked after all conversions have ended, as each has a folder of its own here while it
    // runs.
    QVERIFY(QDir(m_working + "/kivodocs/work").entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

void TestKivoDocs::damagedOfficeFileLeavesNothing()
{
    if (KivoDocsTesting::converterProgram().isEmpty())
        QSKIP("LibreOffice is not installed (scripts/install-deps installs it)");
    // A package that is no document: the converter runs and makes nothing of it.
    const QString path = QFINDTESTDATA("data/letter.docx");
    QFile good(path);
    QVERIFY(good.open(QIODevice::ReadOnly));
    QByteArray bytes = good.readAll();
    // The first half keeps the signature at the start but loses the directory that a zip package
    // has at its end. So the file still looks like a .docx but cannot be opened as one.
    bytes = bytes.left(bytes.size() / 2);
    KivoDocsTesting::setDeterministic(false);
    const QStringList before = storeEntries(m_working);
    const KivoDocsSeq seq = kivo_docs_upload(utf8(writeFile("torn.docx", bytes)).constData(), "");
    QVERIFY(seq != 0);
    const int status = waitConverted(seq, 240000).value("status").toInt();
    // Either state is accepted: which one is reported depends on whether the converter fails or
    // ends without a result.
    QVERIFY2(status == KIVO_DOCS_CONVERT_DAMAGED || status == KIVO_DOCS_CONVERT_FAILED, qPrintable(QString::number(status)));
    // The store is compared only when the library is idle, since clearing up may still be going on
    // after the last state was reported.
    QVERIFY(KivoDocsTesting::waitIdle());
    QCOMPARE(storeEntries(m_working), before);
}

// Unlike a main function without GUI, this one sets up the GUI application that drawing text into
// the test PDFs needs.
QTEST_MAIN(TestKivoDocs)
#include "tst_kivodocs.moc"
