// The document library's C functions: set-up, operations and registrations. Operations check
// their arguments, pass the seam (KivoDocsInterceptor) and queue their work for the library's
// worker thread, which answers through the notifications. With a backend server, uploads are
// converted by the server and documents come from it (KivoDocsRemote), which checks the rights.
#include "platform/kivodocs/kivodocs.h"

#include "platform/kivodocs/kivodocsengine.h"
#include "platform/kivodocs/kivodocsinterceptor.h"
#include "platform/kivodocs/kivodocsnotifier.h"
#include "platform/kivodocs/kivodocsremote.h"
#include "platform/kivodocs/kivodocsstore.h"
#include "platform/localbackend/kivolocalbackend.h"
#include "platform/oscompat/kivopaths.h"
#include "platform/oscompat/kivotimescale.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSaveFile>
#include <QSize>

#include <atomic>
#include <memory>

namespace {

// Carries uploads, loads, page pictures, page caches and file copies from a C call to a
// notification. A call validates on the caller's thread, gets a sequence number from accept,
// registers a cancel flag where it can be cancelled, and posts a run function; conversions and
// drawings move on to postHeavy lanes and post their answers back. These threads share DocsState
// under one mutex, while the cancel flags are atomics read without it. A document has to be loaded
// before its pages can be drawn, and after kivo_docs_uninit operations are refused until
// kivo_docs_init_with_token succeeds.
constexpr qint64 kUploadChunk = 256 * 1024;

using Flag = std::shared_ptr<std::atomic_bool>;

// A cache download that was accepted and has not ended. It keeps the document id because
// kivo_docs_cancel_download_cache is given an id, not the sequence number the download is stored
// under.
struct CacheDownload
{
    QString docsId;
    Flag cancelled;
};

// An upload that can still be cancelled. The jobs work with their own copies of this struct, but
// all copies share one flag through the shared_ptr, so a cancel made through the entry in the hash
// is seen by the running job.
struct Upload
{
    Flag cancelled;
    int convertStatus = 0; // a status the seam chose for the conversion's end
};

// Everything the library keeps between calls.
struct DocsState
{
    // Recursive because the helpers nest: cacheRoot holds the lock while it calls storeRoot, which
    // takes it again on the same thread. A plain mutex would deadlock there.
    QMutex mutex{QMutex::Recursive};
    // Set by kivo_docs_uninit and cleared by a successful kivo_docs_init_with_token. It starts
    // false, so accept does not refuse operations made before the first set-up.
    bool stopped = false;
    QString workingFolder;
    // Empty means not opened; storeRoot then tries to open it at its next call.
    QString storeRoot;
    QString cacheFolder;
    // Lies in cacheFolder when one was named and otherwise under storeRoot, so in the second case
    // it has to be forgotten when the store moves.
    QString cacheRoot;
    // Becomes the creator of new uploads and is compared with a stored document's creator for the
    // rights. An empty id never counts as the creator.
    QString userId;
    QString token;
    QSize split{1334, 640};
    // An entry goes in before its job is posted and comes out when the upload ends, is cancelled
    // or the library stops. A missing entry therefore means there is nothing left to cancel.
    QHash<KivoDocsSeq, Upload> uploads;
    QHash<KivoDocsSeq, CacheDownload> cacheDownloads;
    // The documents open for drawing, by id. They are held by shared_ptr so that an unload or a
    // second load can drop the entry while a helper thread still draws from the old object.
    QHash<QString, std::shared_ptr<KivoDocsOpenDocument>> loaded;
    // Page drawings under way (drawKey) and the requests each answers, oldest first: a view
    // asks for a missing tile at every paint, and each of those must not queue a drawing.
    QHash<QString, QList<KivoDocsSeq>> drawing;
};

// Names one drawing by document, tile and scale, the scale rounded to thousandths: document "d",
// tile 7 at 1.5 gives "d/7/1500". Scales 1.0 and 1.0004 both give 1000, so requests that differ by
// less than the rounding share one drawing.
QString drawKey(const QString &docsId, int tileId, double scale)
{
    return QStringLiteral("%1/%2/%3").arg(docsId).arg(tileId).arg(qRound64(scale * 1000.0));
}

// Set while the library is stopped: children drawing pages end early.
std::atomic_bool g_stopping{false};

DocsState &state()
{
    static DocsState s;
    return s;
}

KivoDocsEngine &engine()
{
    return KivoDocsEngine::instance();
}

// Null and "" both become an empty QString, so the argument checks of the C functions need only
// isEmpty.
QString text(const char *value)
{
    return value ? QString::fromUtf8(value) : QString();
}

// A seq of 0 stands in the journal for a call without a number: a refused operation, a set-up
// function or a registration.
void journal(const char *function, const QVariantList &args, KivoDocsSeq seq = 0)
{
    KivoDocsCall call;
    call.function = QString::fromLatin1(function);
    call.args = args;
    call.seq = seq;
    KivoDocsInterceptor::current()->called(call);
}

// The store's root, opened in the working folder (or the per-user data folder's "misc" before
// the set-up named one); empty when it cannot be used.
QString storeRoot()
{
    DocsState &s = state();
    // Held during the opening too, so that two threads arriving first together do not open the
    // store twice.
    QMutexLocker lock(&s.mutex);
    if (s.storeRoot.isEmpty()) {
        const QString folder =
            s.workingFolder.isEmpty() ? kivoUserDataFolder() + QStringLiteral("/misc") : s.workingFolder;
        KivoDocsStore::openStore(folder, &s.storeRoot);
    }
    return s.storeRoot;
}

QString cacheRoot()
{
    DocsState &s = state();
    QMutexLocker lock(&s.mutex);
    if (s.cacheRoot.isEmpty()) {
        const QString root = storeRoot();
        // A named cache folder wins. Without one the cache goes under the store, and if the store
        // cannot be used either, the folder stays empty and callers have to test the result.
        const QString folder = s.cacheFolder.isEmpty() ? (root.isEmpty() ? QString() : root + QStringLiteral("/cache"))
                                                       : s.cacheFolder;
        KivoDocsStore::openCache(folder, &s.cacheRoot);
    }
    return s.cacheRoot;
}

// What accept hands back. A seq of 0 means refused. Any other seq only says that the call has a
// number: with a scripted error or a silent answer it is set while *run stays false, so callers
// test *run before they post work.
struct Accepted
{
    KivoDocsSeq seq = 0;
    KivoDocsScript script;
};

// The common start of an operation: refused while stopped or by the seam; a scripted error or
// "never" is answered here. *run is true when the embedded default is to do the work.
Accepted accept(const char *function, const QVariantList &args, bool *run)
{
    *run = false;
    Accepted a;
    {
        // Tested before the seam is asked, so a stopped library refuses whatever the script says.
        QMutexLocker lock(&state().mutex);
        if (state().stopped) {
            journal(function, args, 0);
            return a;
        }
    }
    const QString name = QString::fromLatin1(function);
    KivoDocsInterceptor::current()->answer(name, &a.script);
    if (a.script.answer == KivoDocsScript::Answer::Refuse) {
        journal(function, args, 0);
        return a;
    }
    // Taken before the journal entry, so that the journal shows the same number the later
    // notification carries.
    a.seq = engine().allocateSeq();
    journal(function, args, a.seq);
    const int delay = kivoScaledMs(a.script.delayMs);
    if (a.script.answer == KivoDocsScript::Answer::Error) {
        const KivoDocsSeq seq = a.seq;
        const KivoDocsErrorCode error = a.script.error;
        // Posted instead of sent from here, so the failure comes through the engine's queue like a
        // real answer and not from inside the caller's own call.
        engine().post([name, seq, error] { KivoDocsNotifier::failure(name, seq, error); }, delay);
    } else if (a.script.answer == KivoDocsScript::Answer::Default) {
        *run = true;
    }
    return a;
}

// Hashes the file as a stream and gives lower-case hex. When the file cannot be opened or read,
// the result is still a well-formed hash, of whatever was read until then, so callers have to look
// at *ok first.
QByteArray sha1Of(const QString &path, bool *ok)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    *ok = file.open(QIODevice::ReadOnly) && hash.addData(&file);
    return hash.result().toHex();
}

// Removing a number that is no longer there does nothing, so this may also run after a cancel has
// taken the entry out.
void finishUpload(KivoDocsSeq seq)
{
    QMutexLocker lock(&state().mutex);
    state().uploads.remove(seq);
}

// Tells the local backend what a converted document is: its page count, the size of its first
// page and its address, which the cloud disk hands out with the file's record. True without a
// backend (nothing to tell).
bool recordConverted(const QString &root, const KivoDocsStoredDocument &document)
{
    if (!KivoLocalBackend::isOpen())
        return true;
    // Without pages there is no first page to take the size from. The false makes convertUpload
    // treat the conversion as failed.
    if (document.pages.isEmpty())
        return false;
    return KivoLocalBackend::recordDocument(document.docsId, document.pages.size(), document.pages.first().size,
                                            KivoDocsStore::documentUrl(root, document), document.creator);
}

// Documents converted while the backend kept no pages or no uploader (an older store, or no
// backend open) are told to it when the store opens again, so that their cloud-disk records carry
// their pages and their uploader may still file them.
void recordStoredDocuments()
{
    const QString root = storeRoot();
    if (root.isEmpty() || !KivoLocalBackend::isOpen())
        return;
    const QStringList ids = QDir(root + QStringLiteral("/docs")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &id : ids) {
        int pageCount = 0;
        QSize pageSize;
        QString url;
        KivoDocsStoredDocument document;
        // Folders whose names are no document ids are passed over. A document is told again when
        // the backend does not know it or knows no uploader for it; one that has both is left
        // alone, so repeated set-ups do not rewrite the records.
        if (KivoDocsStore::validDocsId(id)
            && (!KivoLocalBackend::documentOf(id, &pageCount, &pageSize, &url) || KivoLocalBackend::uploaderOf(id).isEmpty())
            && KivoDocsStore::find(root, id, &document))
            recordConverted(root, document);
    }
}

void convertUpload(KivoDocsSeq seq, const QString &root, const QString &incoming, const QString &name,
                   const QString &creator, const QString &hash, const QSize &split, const Upload &upload, int type);

// Copies the file into the store with progress, then has it converted on a helper thread.
void runUpload(KivoDocsSeq seq, const QString &path, const Upload &upload)
{
    // A cancelled upload ends without an uploading notification, because kivo_docs_cancel_upload
    // answers for it. The other early ends send an error, and once copying has begun they remove
    // the partial copy first.
    auto cancelled = [&upload] { return upload.cancelled->load(); };
    const QString root = storeRoot();
    const QString name = QFileInfo(path).fileName();
    if (cancelled()) {
        finishUpload(seq);
        return;
    }
    bool readable = false;
    // A separate pass over the file before the copying, because the progress notifications carry
    // the hash from the first one on.
    const QByteArray hash = sha1Of(path, &readable);
    QFile source(path);
    if (!readable || !source.open(QIODevice::ReadOnly)) {
        finishUpload(seq);
        KivoDocsNotifier::uploading(seq, KIVO_DOCS_ERR_FILE_NOT_FOUND, QByteArray(), 0.0f, 0);
        return;
    }
    const QString incoming = root.isEmpty() ? QString() : KivoDocsStore::newIncomingFile(root);
    QFile target(incoming);
    if (incoming.isEmpty() || !target.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        finishUpload(seq);
        KivoDocsNotifier::uploading(seq, KIVO_DOCS_ERR_IO, hash, 0.0f, 0);
        return;
    }
    const qint64 total = source.size();
    qint64 done = 0;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (cancelled()) {
            target.close();
            QFile::remove(incoming);
            finishUpload(seq);
            return;
        }
        // An empty chunk ends the loop both at the end of the file and on a read error; the check
        // after the loop tells the two apart.
        const QByteArray chunk = source.read(kUploadChunk);
        if (chunk.isEmpty())
            break;
        if (target.write(chunk) != chunk.size()) {
            target.close();
            QFile::remove(incoming);
            finishUpload(seq);
            KivoDocsNotifier::uploading(seq, KIVO_DOCS_ERR_IO, hash, total ? float(double(done) / total) : 0.0f, 0);
            return;
        }
        done += chunk.size();
        // The rest is estimated from the mean speed so far. For 600 KiB the chunks are 256, 256
        // and 88 KiB; if the first took 2000 ms, it reports 0.43 and 2000 * 344 / 256 = 2687 ms to
        // go. The last chunk reports nothing here, since 1.0 may only be told after the copy has
        // been checked.
        if (done < total) {
            const qint64 expected = qint64(double(clock.elapsed()) * double(total - done) / double(done));
            KivoDocsNotifier::uploading(seq, KIVO_DOCS_OK, hash, float(double(done) / total), expected);
        }
    }
    target.close();
    // A file that grew or shrank during the copying gives done != total and is turned down like
    // one that could not be read. An empty file passes: both are 0.
    if (source.error() != QFile::NoError || done != total) {
        QFile::remove(incoming);
        finishUpload(seq);
        KivoDocsNotifier::uploading(seq, KIVO_DOCS_ERR_FILE_NOT_FOUND, hash, 0.0f, 0);
        return;
    }
    KivoDocsNotifier::uploading(seq, KIVO_DOCS_OK, hash, 1.0f, 0);

    QString creator;
    QSize split;
    {
        // User and split size are read together once the copying is over and passed on by value,
        // so later changes to either do not touch this conversion.
        QMutexLocker lock(&state().mutex);
        creator = state().userId;
        split = state().split;
    }
    const int type = KivoDocsStore::typeOfSuffix(QFileInfo(name).suffix());
    KivoDocsNotifier::convertStatus(seq, KIVO_DOCS_OK, KIVO_DOCS_CONVERT_WAITING, QString(), type, name, 0);
    const QString hashText = QString::fromLatin1(hash);
    // Everything is captured by value because runUpload has returned by the time the lane runs
    // this. From here convertUpload is responsible for removing the upload's entry.
    engine().postHeavy(KivoDocsEngine::ConvertLane, [=] { convertUpload(seq, root, incoming, name, creator, hashText, split, upload, type); });
}

// Converts an uploaded file on a helper thread; its notifications go back to the worker thread.
void convertUpload(KivoDocsSeq seq, const QString &root, const QString &incoming, const QString &name,
                   const QString &creator, const QString &hash, const QSize &split, const Upload &upload, int type)
{
    auto cancelled = [&upload] { return upload.cancelled->load(); };
    // The report lambda needs its own share of the flag: what it posts can run after convertUpload
    // and its parameters are gone.
    const Flag flag = upload.cancelled;
    auto report = [seq, flag, type, name](int status, const QString &docsId, int pages) {
        // The flag is read when the notification's turn comes, not when it is posted, so a cancel
        // made in between still silences it.
        engine().post([=] {
            if (!flag->load())
                KivoDocsNotifier::convertStatus(seq, KIVO_DOCS_OK, status, docsId, type, name, pages);
        });
    };
    if (KivoDocsRemote::active()) {
        // The server converts for the signed-in member and tells the states as they come.
        KivoDocsErrorCode error = KIVO_DOCS_OK;
        // Blocks this helper thread until the server is through, with the flag passed along for a
        // cancel. The local copy is of no more use afterwards, whatever the result.
        const int last = KivoDocsRemote::upload(incoming, name, report, upload.cancelled.get(), &error);
        QFile::remove(incoming);
        finishUpload(seq);
        // A transport error is told as a failed uploading at progress 1.0, since the local copy
        // had been completed. Without an error, a last state below KIVO_DOCS_CONVERT_DONE would
        // leave the caller waiting, so a failed conversion is reported in its place.
        if (error != KIVO_DOCS_OK && !cancelled())
            engine().post([=] { KivoDocsNotifier::uploading(seq, error, hash.toLatin1(), 1.0f, 0); });
        else if (last < KIVO_DOCS_CONVERT_DONE && !cancelled())
            report(KIVO_DOCS_CONVERT_FAILED, QString(), 0);
        return;
    }
    KivoDocsStoredDocument document;
    const int status = KivoDocsStore::convert(
        root, incoming, name, creator, hash, split, &document, [&](int step) { report(step, QString(), 0); },
        upload.cancelled.get());
    // The entry goes before the flag is read, so a cancel call that starts after this point finds
    // nothing and returns 0.
    finishUpload(seq);
    if (cancelled()) {
        // Only a finished conversion has given document.docsId, so only then is there a folder to
        // name. Nobody will be told its id, and it would otherwise stay in the store.
        if (status == KIVO_DOCS_CONVERT_DONE)
            QDir(root + QStringLiteral("/docs/") + document.docsId).removeRecursively();
        return;
    }
    // 0 means the seam chose nothing. A chosen KIVO_DOCS_CONVERT_DONE takes the normal path below,
    // because it needs a real document and its id.
    if (upload.convertStatus != 0 && upload.convertStatus != KIVO_DOCS_CONVERT_DONE) {
        // The seam chose how the conversion ends: the converted document goes away again.
        if (status == KIVO_DOCS_CONVERT_DONE)
            QDir(root + QStringLiteral("/docs/") + document.docsId).removeRecursively();
        report(upload.convertStatus, QString(), 0);
        return;
    }
    if (status == KIVO_DOCS_CONVERT_DONE && !recordConverted(root, document)) {
        // The cloud disk could not learn the pages: a document it cannot open is no success.
        QDir(root + QStringLiteral("/docs/") + document.docsId).removeRecursively();
        report(KIVO_DOCS_CONVERT_FAILED, QString(), 0);
        return;
    }
    if (status == KIVO_DOCS_CONVERT_DONE)
        report(status, document.docsId, document.pages.size());
    else
        report(status, QString(), 0);
}

// One sub-file named after the document, or for a spreadsheet one sub-file a sheet (named after
// it) holding that sheet's page.
QVector<KivoDocsLayoutSubFile> layoutOf(const KivoDocsStoredDocument &document)
{
    // Sheet names are used only when they match the pages one to one. With three sheets but four
    // pages there is no telling which page belongs where, so all pages go into one sub-file named
    // after the document.
    const bool bySheet = !document.sheets.isEmpty() && document.sheets.size() == document.pages.size();
    QVector<KivoDocsLayoutSubFile> files;
    KivoDocsLayoutSubFile file;
    file.name = QFileInfo(document.name).completeBaseName();
    for (int i = 0; i < document.pages.size(); ++i) {
        const KivoDocsStoredPage &p = document.pages.at(i);
        if (bySheet) {
            // Closes the sub-file of the sheet before. At i = 0 there is none yet, and the last
            // one is appended after the loop; so three sheets give appends at i = 1, i = 2 and at
            // the end. A document without pages still gives one sub-file, without pages.
            if (i > 0)
                files.append(file);
            file = KivoDocsLayoutSubFile();
            file.name = document.sheets.at(i);
        }
        KivoDocsLayoutPage page;
        page.virtualPage = p.virtualPage;
        page.width = p.size.width();
        page.height = p.size.height();
        page.direction = p.direction;
        for (const KivoDocsStoredTile &t : p.tiles)
            page.tiles.append(KivoDocsLayoutTile{t.id, t.source.width(), t.source.height()});
        file.pages.append(page);
    }
    files.append(file);
    return files;
}

bool mayCopyDocument(const QString &docsId, const KivoDocsStoredDocument &document);

// The stored document, when this user may have it: for loading (token: a share token of the
// cloud disk) or for a copy. With a backend server the server checks the rights and gives the
// document's files; the embedded library checks them against the local store.
KivoDocsErrorCode reach(const QString &root, const QString &docsId, const QString &token, bool copy,
                        KivoDocsStoredDocument *document)
{
    if (KivoDocsRemote::active() && !root.isEmpty()) {
        // The rights are settled by this answer alone. Only after it is the store read, so a
        // document already lying there from earlier does not get past a refusal.
        const KivoDocsErrorCode fetched = KivoDocsRemote::fetch(root, docsId, token, copy);
        if (fetched != KIVO_DOCS_OK)
            return fetched;
        return KivoDocsStore::find(root, docsId, document) ? KIVO_DOCS_OK : KIVO_DOCS_ERR_DOCS_NOT_FOUND;
    }
    if (root.isEmpty() || !KivoDocsStore::find(root, docsId, document))
        return KIVO_DOCS_ERR_DOCS_NOT_FOUND;
    // A copy goes by the cloud-disk rights and ignores the token. Loading below is narrower: the
    // uploader, or a share token.
    if (copy)
        return mayCopyDocument(docsId, *document) ? KIVO_DOCS_OK : KIVO_DOCS_ERR_ACCESS_DENIED;
    QString userId;
    {
        QMutexLocker lock(&state().mutex);
        userId = state().userId;
    }
    const bool uploader = !userId.isEmpty() && userId == document->creator;
    // The token has to resolve to this very document; one that is valid for another document opens
    // nothing. With no backend open, tokens cannot be resolved and only the uploader gets through.
    const bool shared = !token.isEmpty() && KivoLocalBackend::isOpen()
                        && KivoLocalBackend::resolveShareToken(token) == docsId;
    return uploader || shared ? KIVO_DOCS_OK : KIVO_DOCS_ERR_ACCESS_DENIED;
}

void runLoad(KivoDocsSeq seq, const QString &docsId, const QString &token)
{
    const QString root = storeRoot();
    auto document = std::make_shared<KivoDocsOpenDocument>();
    const KivoDocsErrorCode reached = reach(root, docsId, token, false, &document->stored);
    if (reached != KIVO_DOCS_OK) {
        KivoDocsNotifier::load(seq, reached, KIVO_DOCS_TYPE_UNKNOWN, {});
        return;
    }
    if (!KivoDocsStore::open(root, docsId, document.get())) {
        KivoDocsNotifier::load(seq, KIVO_DOCS_ERR_DOCS_NOT_FOUND, KIVO_DOCS_TYPE_UNKNOWN, {});
        return;
    }
    {
        // Stored before the notification goes out, so that a receiver that asks for pages right
        // away finds the document. Loading the same id again replaces the entry, while drawings
        // under way keep the object they began with.
        QMutexLocker lock(&state().mutex);
        state().loaded.insert(docsId, document);
    }
    KivoDocsNotifier::load(seq, KIVO_DOCS_OK, KivoDocsType(document->stored.type), layoutOf(document->stored));
}

void runPageImage(KivoDocsSeq seq, const QString &docsId, int tileId, double scale)
{
    std::shared_ptr<KivoDocsOpenDocument> document;
    {
        // kivo_docs_get_page_image has already seen the document loaded, but it may have been
        // unloaded while this job waited. The shared_ptr taken here keeps it alive for the
        // drawing.
        QMutexLocker lock(&state().mutex);
        document = state().loaded.value(docsId);
    }
    if (!document) {
        KivoDocsNotifier::failure(QStringLiteral("kivo_docs_get_page_image"), seq, KIVO_DOCS_ERR_NOT_LOADED);
        return;
    }
    const QString root = storeRoot();
    int pageIndex = -1;
    QRect source;
    document->stored.findTile(tileId, &pageIndex, &source);
    // Pictures are not drawn: their tiles exist as files, and the answer names the file and the
    // tile's source size. The requested scale plays no part here.
    if (document->stored.type == KIVO_DOCS_TYPE_IMAGE) {
        const QString file = KivoDocsStore::pictureTileFile(root, document->stored, tileId);
        if (file.isEmpty() || !QFileInfo(file).isFile()) {
            KivoDocsNotifier::failure(QStringLiteral("kivo_docs_get_page_image"), seq, KIVO_DOCS_ERR_RENDER);
            return;
        }
        KivoDocsNotifier::pageImage(seq, KIVO_DOCS_OK, KIVO_DOCS_IMAGE_KIND_PAGE, KIVO_DOCS_IMAGE_FILE, uint(tileId),
                                    uint(source.width()), uint(source.height()), QByteArray(), docsId, file);
        return;
    }
    // The same tile at the same scale being drawn already: that drawing answers this one too.
    const QString key = drawKey(docsId, tileId, scale);
    {
        QMutexLocker lock(&state().mutex);
        // operator[] makes an empty list for a new key. The first request finds itself alone and
        // starts the drawing; later ones only leave their number, so three requests for one key
        // give one drawing and three answers.
        QList<KivoDocsSeq> &waiting = state().drawing[key];
        waiting.append(seq);
        if (waiting.size() > 1)
            return;
    }
    // Drawn by a child on a helper thread; the answers come back on the worker thread.
    engine().postHeavy(KivoDocsEngine::DrawLane, [key, root, document, tileId, scale, docsId] {
        const QImage image = KivoDocsStore::render(root, *document, tileId, scale, &g_stopping);
        QByteArray pixels;
        if (!image.isNull()) {
            // The rows are packed without gaps at four bytes a pixel, which needs an image format
            // of that depth: 100 by 50 pixels give 20000 bytes. A null image leaves the buffer
            // empty, which is the mark of failure below.
            pixels.reserve(image.width() * image.height() * 4);
            for (int y = 0; y < image.height(); ++y)
                pixels.append(reinterpret_cast<const char *>(image.constScanLine(y)), image.width() * 4);
        }
        const uint width = uint(image.width());
        const uint height = uint(image.height());
        engine().post([=] {
            QList<KivoDocsSeq> answered;
            {
                QMutexLocker lock(&state().mutex);
                // Taking the list out also frees the key, so a request that comes after this
                // starts a new drawing. The lock is released before the notifications go out, and
                // receivers are not called under it.
                answered = state().drawing.take(key);
            }
            for (const KivoDocsSeq each : qAsConst(answered)) {
                if (pixels.isEmpty())
                    KivoDocsNotifier::failure(QStringLiteral("kivo_docs_get_page_image"), each, KIVO_DOCS_ERR_RENDER);
                else
                    KivoDocsNotifier::pageImage(each, KIVO_DOCS_OK, KIVO_DOCS_IMAGE_KIND_PAGE, KIVO_DOCS_IMAGE_PIXELS,
                                                uint(tileId), width, height, pixels, docsId, QString());
            }
        });
    });
}

void finishCacheDownload(KivoDocsSeq seq)
{
    QMutexLocker lock(&state().mutex);
    state().cacheDownloads.remove(seq);
}

// Copies of a document (its page cache, its original) and what is told about it (its file
// information, whether its pages are cached) go to the user who uploaded it, or to a member whose
// cloud disk holds it (own, company or device space).
bool mayCopyDocument(const QString &docsId, const KivoDocsStoredDocument &document)
{
    // The id is copied out so that the lock is not held during the backend's lookup.
    QString userId;
    {
        QMutexLocker lock(&state().mutex);
        userId = state().userId;
    }
    if (!userId.isEmpty() && userId == document.creator)
        return true;
    return KivoLocalBackend::isOpen() && KivoLocalBackend::mayReadDocument(docsId, userId);
}

// Draws every tile at its source size into the page cache, with progress (on a helper thread;
// the notifications go back to the worker thread).
void drawCache(KivoDocsSeq seq, const QString &docsId, const Flag &cancelled)
{
    const QString root = storeRoot();
    const QString cache = cacheRoot();
    KivoDocsOpenDocument document;
    // The rights are checked here, when the helper thread gets to the job, so the user id set at
    // that moment counts and not the one at the time of the call.
    KivoDocsErrorCode reached = reach(root, docsId, QString(), true, &document.stored);
    if (reached == KIVO_DOCS_OK && !KivoDocsStore::open(root, docsId, &document))
        reached = KIVO_DOCS_ERR_DOCS_NOT_FOUND;
    if (reached != KIVO_DOCS_OK) {
        finishCacheDownload(seq);
        engine().post([=] { KivoDocsNotifier::downloadCache(seq, reached); });
        return;
    }
    if (cache.isEmpty()) {
        finishCacheDownload(seq);
        engine().post([=] { KivoDocsNotifier::downloadCache(seq, KIVO_DOCS_ERR_IO); });
        return;
    }
    // The way out is the same throughout: the entry is removed first, then the answer is posted.
    // Once the first tile may have been written, every failure also removes the cache, so no
    // half-drawn one is left behind.
    const int total = document.stored.tileCount();
    int done = 0;
    QElapsedTimer clock;
    clock.start();
    for (const KivoDocsStoredPage &page : document.stored.pages) {
        for (const KivoDocsStoredTile &tile : page.tiles) {
            if (cancelled->load()) {
                KivoDocsStore::removeCache(cache, docsId);
                finishCacheDownload(seq);
                engine().post([=] { KivoDocsNotifier::downloadCache(seq, KIVO_DOCS_ERR_CANCELLED); });
                return;
            }
            const QImage image = KivoDocsStore::render(root, document, tile.id, 1.0, cancelled.get());
            if (image.isNull() || !KivoDocsStore::writeCacheTile(cache, docsId, tile.id, image)) {
                KivoDocsStore::removeCache(cache, docsId);
                finishCacheDownload(seq);
                // render takes the same flag, so a null image can mean a cancel as well as a
                // failed drawing. Asking the flag first keeps a cancel from being reported as a
                // render error.
                if (cancelled->load()) {
                    engine().post([=] { KivoDocsNotifier::downloadCache(seq, KIVO_DOCS_ERR_CANCELLED); });
                    return;
                }
                const KivoDocsErrorCode error = image.isNull() ? KIVO_DOCS_ERR_RENDER : KIVO_DOCS_ERR_IO;
                engine().post([=] { KivoDocsNotifier::downloadCache(seq, error); });
                return;
            }
            ++done;
            // With 4 tiles and the first done after 3000 ms, this reports 0.25 and 3000 * 3 / 1 =
            // 9000 ms to go. done is at least 1 here, and a document without tiles never comes to
            // these divisions.
            const qint64 expected = qint64(double(clock.elapsed()) * (total - done) / done);
            const float process = float(double(done) / total);
            engine().post([=] { KivoDocsNotifier::downloading(seq, KIVO_DOCS_OK, process, expected); });
        }
    }
    // The mark comes last because kivo_docs_cache_exist goes by it: tiles without the mark do not
    // count as a cache. The flag is looked at once more for a cancel that came during the last
    // tile.
    if (cancelled->load() || !KivoDocsStore::markCacheComplete(cache, docsId)) {
        const bool wasCancelled = cancelled->load();
        KivoDocsStore::removeCache(cache, docsId);
        finishCacheDownload(seq);
        const KivoDocsErrorCode error = wasCancelled ? KIVO_DOCS_ERR_CANCELLED : KIVO_DOCS_ERR_IO;
        engine().post([=] { KivoDocsNotifier::downloadCache(seq, error); });
        return;
    }
    finishCacheDownload(seq);
    engine().post([=] { KivoDocsNotifier::downloadCache(seq, KIVO_DOCS_OK); });
}

void runDownloadCache(KivoDocsSeq seq, const QString &docsId, const Flag &cancelled)
{
    if (cancelled->load()) {
        // Cancelled while it waited: answered before the cancel is confirmed.
        finishCacheDownload(seq);
        KivoDocsNotifier::downloadCache(seq, KIVO_DOCS_ERR_CANCELLED);
        return;
    }
    engine().postHeavy(KivoDocsEngine::DrawLane, [seq, docsId, cancelled] { drawCache(seq, docsId, cancelled); });
}

void runDownloadFile(KivoDocsSeq seq, const QString &docsId, const QString &target)
{
    const QString root = storeRoot();
    KivoDocsStoredDocument document;
    const KivoDocsErrorCode reached = reach(root, docsId, QString(), true, &document);
    if (reached != KIVO_DOCS_OK) {
        KivoDocsNotifier::fileSaveAs(seq, reached);
        return;
    }
    QFile source(KivoDocsStore::originalFile(root, document));
    // QSaveFile writes to a temporary file and replaces the target only at commit, so a copy that
    // fails halfway leaves a file already at that path as it was.
    QSaveFile out(target);
    if (!source.open(QIODevice::ReadOnly)) {
        KivoDocsNotifier::fileSaveAs(seq, KIVO_DOCS_ERR_DOCS_NOT_FOUND);
        return;
    }
    bool ok = out.open(QIODevice::WriteOnly);
    while (ok && !source.atEnd()) {
        const QByteArray chunk = source.read(kUploadChunk);
        // An empty chunk before the end of the file is a read error, and a short write counts as a
        // failure too; either one ends the loop and prevents the commit.
        ok = !chunk.isEmpty() && out.write(chunk) == chunk.size();
    }
    ok = ok && out.commit();
    if (!ok)
        out.cancelWriting();
    KivoDocsNotifier::fileSaveAs(seq, ok ? KIVO_DOCS_OK : KIVO_DOCS_ERR_IO);
}

void runQueryFileInfo(KivoDocsSeq seq, const QString &docsId)
{
    const QString root = storeRoot();
    KivoDocsStoredDocument d;
    const KivoDocsErrorCode reached = reach(root, docsId, QString(), true, &d);
    if (reached != KIVO_DOCS_OK) {
        KivoDocsNotifier::failure(QStringLiteral("kivo_docs_query_file_info"), seq, reached);
        return;
    }
    // A document without pages has no first size; the default QSize then hands on -1 by -1.
    const QSize first = d.pages.isEmpty() ? QSize() : d.pages.first().size;
    KivoDocsNotifier::queryFileInfo(seq, KIVO_DOCS_OK, d.type, d.pages.size(), quint64(d.size), first.width(),
                                    first.height(), d.name, KivoDocsStore::documentUrl(root, d), d.hash);
}

} // namespace

/* ---------- set-up ---------- */

void kivo_docs_set_log_folder(const char *folder, int level)
{
    journal(__func__, {text(folder), level});
}

int kivo_docs_set_cache_directory(const char *folder)
{
    const QString f = text(folder);
    journal(__func__, {f});
    if (f.isEmpty())
        return KIVO_DOCS_ERR_INVALID_ARGUMENT;
    QString root;
    // The folder is opened before anything is stored, so a folder that cannot be used leaves the
    // previous cache in place.
    if (!KivoDocsStore::openCache(f, &root))
        return KIVO_DOCS_ERR_IO;
    QMutexLocker lock(&state().mutex);
    state().cacheFolder = f;
    state().cacheRoot = root;
    return KIVO_DOCS_OK;
}

void kivo_docs_set_user_id(const char *userId)
{
    journal(__func__, {text(userId)});
    QMutexLocker lock(&state().mutex);
    state().userId = text(userId);
}

void kivo_docs_set_extern_version(const char *sdkVersion, const char *engineVersion)
{
    journal(__func__, {text(sdkVersion), text(engineVersion)});
}

void kivo_docs_set_device_id(const char *deviceId)
{
    journal(__func__, {text(deviceId)});
}

int kivo_docs_init_with_token(const char *token, const char *folder)
{
    const QString f = text(folder);
    // The launch token is a secret: the journal keeps only whether one was given.
    journal(__func__, {token && *token ? QStringLiteral("***") : QString(), f});
    if (f.isEmpty())
        return KIVO_DOCS_ERR_INVALID_ARGUMENT;
    QString root;
    // Opened before the state is touched: if this fails, the working folder, the token and the
    // stopped mark stay as they were.
    if (!KivoDocsStore::openStore(f, &root))
        return KIVO_DOCS_ERR_IO;
    {
        QMutexLocker lock(&state().mutex);
        state().workingFolder = f;
        // A cache under the old store has to be found anew when the root changes. One in a folder
        // named by kivo_docs_set_cache_directory does not depend on the store and stays.
        if (state().storeRoot != root) {
            state().storeRoot = root;
            if (state().cacheFolder.isEmpty())
                state().cacheRoot.clear();
        }
        state().token = text(token);
        state().stopped = false;
    }
    // Cleared before the engine starts, since a drawing that still saw it set would end early and
    // be answered with a render error.
    g_stopping = false;
    engine().start();
    // Posted because it walks through all stored documents, which would hold up the caller.
    engine().post([] { recordStoredDocuments(); });
    return KIVO_DOCS_OK;
}

int kivo_docs_set_split_size(uint32_t width, uint32_t height)
{
    journal(__func__, {qint64(width), qint64(height)});
    if (width == 0 || height == 0)
        return KIVO_DOCS_ERR_INVALID_ARGUMENT;
    QMutexLocker lock(&state().mutex);
    // The cap comes before the conversion to int, where a large uint32_t would not fit: 100000
    // becomes 65535.
    state().split = QSize(int(qMin<uint32_t>(width, 65535)), int(qMin<uint32_t>(height, 65535)));
    return KIVO_DOCS_OK;
}

void kivo_docs_set_certificate_url(const char *url)
{
    journal(__func__, {text(url)});
}

void kivo_docs_uninit(void)
{
    journal(__func__, {});
    {
        // The stop mark and the cancel flags are set under one lock. Jobs look at their flags
        // between chunks or tiles, so they can end soon instead of being waited for to their
        // natural end.
        QMutexLocker lock(&state().mutex);
        state().stopped = true;
        g_stopping = true;
        for (const Upload &u : qAsConst(state().uploads))
            u.cancelled->store(true);
        for (const CacheDownload &c : qAsConst(state().cacheDownloads))
            c.cancelled->store(true);
        // (g_stopping ends the children drawing single pages.)
    }
    // Called without the lock, because jobs that are still finishing take it to remove their
    // entries and could not end while it was held here.
    engine().stop();
    QMutexLocker lock(&state().mutex);
    // Cleared only after the engine has stopped. Folders, user id and split size are kept for the
    // next set-up, but documents have to be loaded again.
    state().uploads.clear();
    state().cacheDownloads.clear();
    state().loaded.clear();
    // The drawings the stop dropped answer nobody.
    state().drawing.clear();
    state().token.clear();
}

/* ---------- operations ---------- */

KivoDocsSeq kivo_docs_upload(const char *localPath, const char *extra)
{
    const QString path = text(localPath);
    const QVariantList args{path, text(extra)};
    const QFileInfo info(path);
    // Checked before accept, so an unusable path neither takes a number nor reaches the seam. The
    // path has to be absolute because it must not depend on the current directory when the job
    // runs later.
    if (path.isEmpty() || !info.isAbsolute() || !info.isFile() || !info.isReadable()) {
        journal(__func__, args, 0);
        return 0;
    }
    bool run = false;
    const Accepted a = accept(__func__, args, &run);
    if (!a.seq || a.script.answer == KivoDocsScript::Answer::Error)
        return a.seq;
    Upload upload;
    upload.cancelled = std::make_shared<std::atomic_bool>(false);
    upload.convertStatus = a.script.convertStatus;
    {
        QMutexLocker lock(&state().mutex);
        // Entered before the job is posted; otherwise a fast job could remove its entry before it
        // was there and leave it behind for good. With a silent answer the entry stays, so such an
        // upload can still be cancelled.
        state().uploads.insert(a.seq, upload);
    }
    if (run) {
        const KivoDocsSeq seq = a.seq;
        const QString absolute = info.absoluteFilePath();
        engine().post([seq, absolute, upload] { runUpload(seq, absolute, upload); }, kivoScaledMs(a.script.delayMs));
    }
    return a.seq;
}

KivoDocsSeq kivo_docs_cancel_upload(KivoDocsSeq uploadSeq)
{
    const QVariantList args{qint64(uploadSeq)};
    Upload upload;
    {
        QMutexLocker lock(&state().mutex);
        upload = state().uploads.value(uploadSeq);
    }
    // An upload that has ended or is unknown gives a default entry with a null flag, which is why
    // the pointer is tested before it is read. A second cancel of the same upload also returns 0.
    if (!upload.cancelled || upload.cancelled->load()) {
        journal(__func__, args, 0);
        return 0;
    }
    bool run = false;
    const Accepted a = accept(__func__, args, &run);
    if (!a.seq)
        return 0;
    // Set before the confirmation is posted, so that conversion reports whose turn comes after the
    // confirmation find the flag set and stay silent.
    upload.cancelled->store(true);
    {
        QMutexLocker lock(&state().mutex);
        state().uploads.remove(uploadSeq);
    }
    if (run) {
        const KivoDocsSeq seq = a.seq;
        engine().post([seq] { KivoDocsNotifier::cancelUpload(seq, KIVO_DOCS_OK); }, kivoScaledMs(a.script.delayMs));
    }
    return a.seq;
}

KivoDocsSeq kivo_docs_load(const char *docsId, const char *shareToken)
{
    const QString id = text(docsId);
    const QString token = text(shareToken);
    // Share tokens are secrets: the journal keeps only whether one was given.
    const QVariantList args{id, token.isEmpty() ? QString() : QStringLiteral("***")};
    if (id.isEmpty()) {
        journal(__func__, args, 0);
        return 0;
    }
    bool run = false;
    const Accepted a = accept(__func__, args, &run);
    if (run) {
        const KivoDocsSeq seq = a.seq;
        engine().post([seq, id, token] { runLoad(seq, id, token); }, kivoScaledMs(a.script.delayMs));
    }
    return a.seq;
}

KivoDocsSeq kivo_docs_unload(const char *docsId)
{
    const QString id = text(docsId);
    if (id.isEmpty()) {
        journal(__func__, {id}, 0);
        return 0;
    }
    bool run = false;
    const Accepted a = accept(__func__, {id}, &run);
    // Done at once on the caller's thread, with nothing posted. A drawing in progress has its own
    // shared_ptr and still finishes, while a page request that is waiting in the queue will fail
    // as not loaded.
    if (a.seq) {
        QMutexLocker lock(&state().mutex);
        state().loaded.remove(id);
    }
    return a.seq;
}

KivoDocsSeq kivo_docs_get_page_image(const char *docsId, const KivoDocsPageRequest *request)
{
    const QString id = text(docsId);
    uint32_t tile = 0;
    double scale = 0.0;
    if (request) {
        // virtual_page carries a tile id here, one of those the load notification gave in its
        // pages' tiles.
        tile = request->virtual_page;
        scale = request->scale;
    }
    const QVariantList args{id, qint64(tile), scale};
    bool usable = !id.isEmpty() && request;
    if (usable) {
        QMutexLocker lock(&state().mutex);
        const std::shared_ptr<KivoDocsOpenDocument> document = state().loaded.value(id);
        int pageIndex = -1;
        QRect source;
        // Refuses tiles the document does not have and scales that give no valid picture size, so
        // that neither gets as far as a drawing.
        usable = document && document->stored.findTile(int(tile), &pageIndex, &source)
                 && KivoDocsStore::renderSize(source, scale).isValid();
    }
    if (!usable) {
        journal(__func__, args, 0);
        return 0;
    }
    bool run = false;
    const Accepted a = accept(__func__, args, &run);
    if (run) {
        const KivoDocsSeq seq = a.seq;
        engine().post([seq, id, tile, scale] { runPageImage(seq, id, int(tile), scale); },
                      kivoScaledMs(a.script.delayMs));
    }
    return a.seq;
}

KivoDocsSeq kivo_docs_download_cache(const char *docsId, const char *creatorId)
{
    const QString id = text(docsId);
    const QVariantList args{id, text(creatorId)};
    if (id.isEmpty()) {
        journal(__func__, args, 0);
        return 0;
    }
    bool run = false;
    const Accepted a = accept(__func__, args, &run);
    if (!a.seq || a.script.answer == KivoDocsScript::Answer::Error)
        return a.seq;
    const Flag cancelled = std::make_shared<std::atomic_bool>(false);
    {
        QMutexLocker lock(&state().mutex);
        // Entered also when the seam answers with silence, so that a cancel by document id finds
        // it. The flag is shared with the job posted below.
        state().cacheDownloads.insert(a.seq, CacheDownload{id, cancelled});
    }
    if (run) {
        const KivoDocsSeq seq = a.seq;
        engine().post([seq, id, cancelled] { runDownloadCache(seq, id, cancelled); }, kivoScaledMs(a.script.delayMs));
    }
    return a.seq;
}

KivoDocsSeq kivo_docs_cancel_download_cache(const char *docsId)
{
    const QString id = text(docsId);
    if (id.isEmpty()) {
        journal(__func__, {id}, 0);
        return 0;
    }
    bool run = false;
    const Accepted a = accept(__func__, {id}, &run);
    if (!a.seq)
        return 0;
    {
        QMutexLocker lock(&state().mutex);
        // The same document may be downloading under several numbers, and each of them is
        // cancelled. The entries stay in the hash; the downloads remove them when they end.
        for (auto it = state().cacheDownloads.begin(); it != state().cacheDownloads.end(); ++it) {
            if (it->docsId == id)
                it->cancelled->store(true);
        }
    }
    if (run) {
        const KivoDocsSeq seq = a.seq;
        engine().post(
            [seq, id] {
                // Removes what earlier downloads have put into the cache as well, so a cancel also
                // drops a cache that was already complete.
                const QString cache = cacheRoot();
                if (!cache.isEmpty())
                    KivoDocsStore::removeCache(cache, id);
                KivoDocsNotifier::cancelCache(seq, KIVO_DOCS_OK);
            },
            kivoScaledMs(a.script.delayMs));
    }
    return a.seq;
}

KivoDocsSeq kivo_docs_cache_exist(const char *docsId, const char *creatorId)
{
    const QString id = text(docsId);
    const QVariantList args{id, text(creatorId)};
    if (id.isEmpty()) {
        journal(__func__, args, 0);
        return 0;
    }
    bool run = false;
    const Accepted a = accept(__func__, args, &run);
    if (run) {
        const KivoDocsSeq seq = a.seq;
        engine().post(
            [seq, id] {
                const QString root = storeRoot();
                KivoDocsStoredDocument document;
                // Asked for every file a cloud-disk listing shows: the server is only asked
                // about the rights, the content stays where it is.
                const KivoDocsErrorCode reached = KivoDocsRemote::active()
                                                      ? KivoDocsRemote::check(id, QString(), true)
                                                      : reach(root, id, QString(), true, &document);
                if (reached != KIVO_DOCS_OK) {
                    KivoDocsNotifier::cacheExist(seq, reached, false);
                    return;
                }
                const QString cache = cacheRoot();
                // True only for a cache that was marked complete. A missing cache folder is
                // answered with OK and false, not with an error.
                KivoDocsNotifier::cacheExist(seq, KIVO_DOCS_OK, !cache.isEmpty() && KivoDocsStore::cacheComplete(cache, id));
            },
            kivoScaledMs(a.script.delayMs));
    }
    return a.seq;
}

KivoDocsSeq kivo_docs_download_file(const char *docsId, const char *localPath, const char *creatorId)
{
    const QString id = text(docsId);
    const QString path = text(localPath);
    const QVariantList args{id, path, text(creatorId)};
    // The target must be an absolute path to a file; a directory is refused here. An existing file
    // is allowed and gets replaced when the copy succeeds.
    if (id.isEmpty() || path.isEmpty() || !QFileInfo(path).isAbsolute() || QFileInfo(path).isDir()) {
        journal(__func__, args, 0);
        return 0;
    }
    bool run = false;
    const Accepted a = accept(__func__, args, &run);
    if (run) {
        const KivoDocsSeq seq = a.seq;
        const QString target = QDir::cleanPath(path);
        engine().post([seq, id, target] { runDownloadFile(seq, id, target); }, kivoScaledMs(a.script.delayMs));
    }
    return a.seq;
}

KivoDocsSeq kivo_docs_query_file_info(const char *docsId)
{
    const QString id = text(docsId);
    if (id.isEmpty()) {
        journal(__func__, {id}, 0);
        return 0;
    }
    bool run = false;
    const Accepted a = accept(__func__, {id}, &run);
    if (run) {
        const KivoDocsSeq seq = a.seq;
        // Works on stored documents, so the document does not have to be loaded first.
        engine().post([seq, id] { runQueryFileInfo(seq, id); }, kivoScaledMs(a.script.delayMs));
    }
    return a.seq;
}

/* ---------- registrations ---------- */

#define KIVO_DOCS_DEFINE_REG(function, Type, kind) \
    void function(Type callback, void *context) \
    { \
        journal(#function, {callback != nullptr}); \
        engine().setReceiver(kind, reinterpret_cast<void *>(callback), context); \
    }

// Each line ties a callback type to a kind. The cast to void * drops the type, so whoever calls
// the stored pointer has to cast it back to the type listed here; a wrong pair would compile and
// fail only at the call. The journal keeps whether a callback was given, not its address.
KIVO_DOCS_DEFINE_REG(kivo_docs_reg_uploading_notify, KivoDocsUploadingNotify, KivoDocsNotify::Uploading)
KIVO_DOCS_DEFINE_REG(kivo_docs_reg_cancel_upload_notify, KivoDocsCancelUploadNotify, KivoDocsNotify::CancelUpload)
KIVO_DOCS_DEFINE_REG(kivo_docs_reg_convert_status_notify, KivoDocsConvertStatusNotify, KivoDocsNotify::ConvertStatus)
KIVO_DOCS_DEFINE_REG(kivo_docs_reg_load_notify, KivoDocsLoadNotify, KivoDocsNotify::Load)
KIVO_DOCS_DEFINE_REG(kivo_docs_reg_get_page_image_notify, KivoDocsGetPageImageNotify, KivoDocsNotify::GetPageImage)
KIVO_DOCS_DEFINE_REG(kivo_docs_reg_download_cache_notify, KivoDocsStatusNotify, KivoDocsNotify::DownloadCache)
KIVO_DOCS_DEFINE_REG(kivo_docs_reg_cancel_cache_notify, KivoDocsStatusNotify, KivoDocsNotify::CancelCache)
KIVO_DOCS_DEFINE_REG(kivo_docs_reg_file_saveas_notify, KivoDocsStatusNotify, KivoDocsNotify::FileSaveAs)
KIVO_DOCS_DEFINE_REG(kivo_docs_reg_downloading_notify, KivoDocsDownloadingNotify, KivoDocsNotify::Downloading)
KIVO_DOCS_DEFINE_REG(kivo_docs_reg_cache_exist_notify, KivoDocsCacheExistNotify, KivoDocsNotify::CacheExist)
KIVO_DOCS_DEFINE_REG(kivo_docs_reg_query_file_info_notify, KivoDocsQueryFileInfoNotify, KivoDocsNotify::QueryFileInfo)
