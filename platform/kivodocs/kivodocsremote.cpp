/*
 * Moves documents between the local store and a backend server through blocking calls on
 * KivoAppDCRemote. upload() sends a file in parts, then sleeps on a queue that the push listener
 * fills with conversion states; a shared table, guarded by its mutex, leads from the upload id to
 * that queue. fetch() asks the server for a listing, checks it, downloads the files into a work
 * folder and renames that into the store once it is whole. check() makes the same first call as
 * fetch() and uses only its error.
 */
#include "platform/kivodocs/kivodocsremote.h"

#include "platform/kivoappdc/kivoappdcremote.h"
#include "platform/kivodocs/kivodocsstore.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivopaths.h"
#include "platform/oscompat/kivotimescale.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QUuid>
#include <QVector>
#include <QWaitCondition>

#include <deque>
#include <memory>

namespace {

const char kModule[] = "KivoDocs";

struct State
{
    int status = 0;
    QString docsId;
    int pages = 0;
};

// The states the server pushed for one upload, waiting for its thread.
struct Waiting
{
    QMutex mutex;
    QWaitCondition arrived;
    std::deque<State> states;
};

// The mutex guards both the table and the flag. Entries are shared pointers, so a listener that
// has just looked one up can still use it after the upload removed it.
struct Uploads
{
    QMutex mutex;
    QHash<QString, std::shared_ptr<Waiting>> byId;
    bool listening = false;
};

// Allocated once and not deleted, so a push that arrives while the process is exiting still finds
// a live mutex and table.
Uploads &uploads()
{
    static Uploads *u = new Uploads;
    return *u;
}

// Registers the push listener once for the whole process; the flag is tested and set under the
// lock, so two uploads starting together cannot both register. The lock is still held during
// setPushListener(), and the listener takes the same mutex, so the listener must not be run from
// inside that call.
void listen()
{
    QMutexLocker lock(&uploads().mutex);
    if (uploads().listening)
        return;
    uploads().listening = true;
    KivoAppDCRemote::setPushListener(QStringLiteral("docs_convert"), [](const QJsonObject &push) {
        std::shared_ptr<Waiting> waiting;
        {
            QMutexLocker lock(&uploads().mutex);
            // Copies the pointer and lets go of the table before the queue's own mutex is taken,
            // so the two locks are not held together. A push for an unknown or finished upload
            // finds null and is dropped.
            waiting = uploads().byId.value(push.value(QStringLiteral("upload")).toString());
        }
        if (!waiting)
            return;
        State s;
        s.status = push.value(QStringLiteral("status")).toInt();
        s.docsId = push.value(QStringLiteral("docs_id")).toString();
        s.pages = push.value(QStringLiteral("pages")).toInt();
        QMutexLocker lock(&waiting->mutex);
        waiting->states.push_back(s);
        waiting->arrived.wakeAll();
    });
}

// Depends on the order of the status values: DONE and whatever is numbered above it ends an
// upload. A new intermediate state must be numbered below DONE.
bool finalState(int status)
{
    return status >= KIVO_DOCS_CONVERT_DONE;
}

KivoDocsErrorCode codeOf(int error)
{
    // The server answers with the library's codes; anything else (the network error) is a
    // transfer that failed.
    return error >= KIVO_DOCS_ERR_INVALID_ARGUMENT && error <= KIVO_DOCS_ERR_RENDER ? KivoDocsErrorCode(error)
                                                                                     : KIVO_DOCS_ERR_IO;
}

// A file name of a document's folder as the server may name it.
bool safeFileName(const QString &name)
{
    // No slash matches and the first character cannot be a dot, so a name stays inside the folder
    // it is appended to: "page-1.png" passes, while ".hidden", "a/b" and "a..b" do not.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9._-]{0,63}$"));
    return pattern.match(name).hasMatch() && !name.contains(QLatin1String(".."));
}

struct Listed
{
    QString name;
    qint64 size = 0;
};

// Whether the local copy holds exactly the listed files.
bool complete(const QString &folder, const QVector<Listed> &files)
{
    for (const Listed &f : files) {
        // Compares the size, not the content.
        const QFileInfo info(folder + QLatin1Char('/') + f.name);
        if (!info.isFile() || info.size() != f.size)
            return false;
    }
    return true;
}

// Downloads one file in order. The number of bytes written so far is also the offset asked for
// next: a file of 250000 bytes in parts of 100000 is asked for at 0, 100000 and 200000. A file of
// size 0 is created without any call.
KivoDocsErrorCode fetchFile(const QString &docsId, const Listed &listed, const QString &target, qint64 partBytes)
{
    if (!kivoMakePrivateFile(target))
        return KIVO_DOCS_ERR_IO;
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return KIVO_DOCS_ERR_IO;
    qint64 done = 0;
    while (done < listed.size) {
        const KivoAppDCAnswer a =
            KivoAppDCRemote::call(QStringLiteral("kivo_docs_fetch_part"), {docsId, listed.name, done});
        if (a.error != 0)
            return codeOf(a.error);
        // An empty part has to fail, as it would leave the offset where it is and the loop would
        // not end.
        const QByteArray part = QByteArray::fromBase64(a.text);
        // Never more than the server announced, nor more than a part.
        if (part.isEmpty() || part.size() > partBytes || done + part.size() > listed.size)
            return KIVO_DOCS_ERR_IO;
        if (out.write(part) != part.size())
            return KIVO_DOCS_ERR_IO;
        done += part.size();
    }
    // Written bytes may still sit in QFile's buffer, so a full disk can show up only here.
    return out.flush() ? KIVO_DOCS_OK : KIVO_DOCS_ERR_IO;
}

} // namespace

bool KivoDocsRemote::active()
{
    return KivoAppDCRemote::active();
}

// Runs in two stages: sending the parts, then following the conversion. A FAILED result with
// *error still OK means the upload was cancelled or the conversion itself failed; any other *error
// means the content did not get through.
int KivoDocsRemote::upload(const QString &file, const QString &name, const Report &report,
                           const std::atomic_bool *cancelled, KivoDocsErrorCode *error)
{
    *error = KIVO_DOCS_OK;
    // Comes before the first call, so the listener is in place when the server starts pushing
    // states.
    listen();
    QFile source(file);
    if (!source.open(QIODevice::ReadOnly)) {
        *error = KIVO_DOCS_ERR_FILE_NOT_FOUND;
        return KIVO_DOCS_CONVERT_FAILED;
    }
    const KivoAppDCAnswer begun =
        KivoAppDCRemote::call(QStringLiteral("kivo_docs_upload_begin"), {name, source.size()});
    const QString uploadId = QString::fromLatin1(begun.text);
    // The answer carries the upload id as text and the part size as value1. A part size of 0 must
    // be refused: the read below would return nothing and pass for the end of the file.
    if (begun.error != 0 || uploadId.isEmpty() || begun.value1 <= 0) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] the server refused the upload: %d", begun.error);
        *error = codeOf(begun.error);
        return KIVO_DOCS_CONVERT_FAILED;
    }
    auto waiting = std::make_shared<Waiting>();
    {
        // Entered before any part is sent, so that a state pushed right after the last part finds
        // its queue.
        QMutexLocker lock(&uploads().mutex);
        uploads().byId.insert(uploadId, waiting);
    }
    // Has to run on every way out from here on, or the table would keep the entry for good.
    const auto forget = [&uploadId] {
        QMutexLocker lock(&uploads().mutex);
        uploads().byId.remove(uploadId);
    };
    for (;;) {
        if (cancelled && cancelled->load()) {
            // The server throws the parts away (it keeps a few uploads per connection only).
            KivoAppDCRemote::call(QStringLiteral("kivo_docs_upload_cancel"), {uploadId});
            forget();
            return KIVO_DOCS_CONVERT_FAILED;
        }
        // Reads up to one part; the last may be shorter, and an empty read ends the loop. With
        // parts of 1000 bytes, a file of 2500 takes three calls.
        const QByteArray part = source.read(begun.value1);
        if (part.isEmpty())
            break;
        const KivoAppDCAnswer sent = KivoAppDCRemote::call(QStringLiteral("kivo_docs_upload_part"),
                                                           {uploadId, QString::fromLatin1(part.toBase64())});
        if (sent.error != 0) {
            forget();
            *error = codeOf(sent.error);
            return KIVO_DOCS_CONVERT_FAILED;
        }
    }
    const KivoAppDCAnswer ended = KivoAppDCRemote::call(QStringLiteral("kivo_docs_upload_end"), {uploadId});
    if (ended.error != 0) {
        forget();
        *error = codeOf(ended.error);
        return KIVO_DOCS_CONVERT_FAILED;
    }
    // The states as the server pushes them; when it is silent for a while it is asked.
    int last = KIVO_DOCS_CONVERT_WAITING;
    QElapsedTimer quiet;
    quiet.start();
    while (!finalState(last)) {
        State next;
        bool got = false;
        {
            // The wait releases the mutex so the listener can add a state. It lasts at most 250 ms
            // because a cancel does not wake it; the flag is looked at after each round. One state
            // is taken per round, so states are reported in the order they came.
            QMutexLocker lock(&waiting->mutex);
            if (waiting->states.empty())
                waiting->arrived.wait(&waiting->mutex, 250);
            if (!waiting->states.empty()) {
                next = waiting->states.front();
                waiting->states.pop_front();
                got = true;
            }
        }
        if (got) {
            quiet.restart();
            last = next.status;
            // Checked before the report, so a cancelled upload reports nothing more.
            if (cancelled && cancelled->load())
                break;
            report(next.status, next.docsId, next.pages);
            continue;
        }
        // Leaves with the last state seen, which need not be a final one.
        if (cancelled && cancelled->load())
            break;
        if (quiet.elapsed() >= kivoScaledMs(kStateAskMs)) {
            quiet.restart();
            // Only the error of the answer is used. Without one the wait goes on, and the state
            // itself still has to arrive as a push.
            const KivoAppDCAnswer asked = KivoAppDCRemote::call(QStringLiteral("kivo_docs_upload_state"), {uploadId});
            if (asked.error != 0) {
                // The server is gone, or forgot the upload with its connection.
                last = KIVO_DOCS_CONVERT_FAILED;
                report(last, QString(), 0);
            }
        }
    }
    forget();
    return last;
}

KivoDocsErrorCode KivoDocsRemote::fetch(const QString &root, const QString &docsId, const QString &token, bool copy)
{
    if (root.isEmpty() || !KivoDocsStore::validDocsId(docsId))
        return KIVO_DOCS_ERR_DOCS_NOT_FOUND;
    // Asked even when the files are already here, since the server decides on each request whether
    // this session may have the document.
    const KivoAppDCAnswer listing = KivoAppDCRemote::call(QStringLiteral("kivo_docs_fetch"), {docsId, token, copy});
    if (listing.error != 0)
        return codeOf(listing.error);
    QVector<Listed> files;
    qint64 total = 0;
    for (const QVariant &v : listing.record.value(QStringLiteral("files")).toList()) {
        const QVariantMap m = v.toMap();
        Listed f{m.value(QStringLiteral("name")).toString(), m.value(QStringLiteral("size")).toLongLong()};
        // Compares with what is left of the limit instead of adding first, so a huge size cannot
        // overflow the sum. Of 1024 MiB, a first file of 700 leaves 324, and a second of 400 is
        // refused.
        if (!safeFileName(f.name) || f.size < 0 || f.size > kMaxFetchBytes - total)
            return KIVO_DOCS_ERR_IO;
        total += f.size;
        files.append(f);
    }
    // A document has files: an empty listing is no answer to use.
    if (files.isEmpty())
        return KIVO_DOCS_ERR_IO;
    const QString folder = root + QStringLiteral("/docs/") + docsId;
    if (complete(folder, files))
        return KIVO_DOCS_OK;
    // Into a folder of its own first: a half-fetched document is never in the store.
    const QString work = root + QStringLiteral("/work/fetch-") + QUuid::createUuid().toString(QUuid::Id128);
    if (!kivoMakePrivateFolder(work))
        return KIVO_DOCS_ERR_IO;
    KivoDocsErrorCode result = KIVO_DOCS_OK;
    for (const Listed &f : qAsConst(files)) {
        result = fetchFile(docsId, f, work + QLatin1Char('/') + f.name, listing.value1);
        if (result != KIVO_DOCS_OK)
            break;
    }
    if (result == KIVO_DOCS_OK) {
        // The old, incomplete copy has to go first, as a folder cannot be renamed onto one that
        // still has files.
        QDir(folder).removeRecursively();
        if (!kivoMakePrivateFolder(root + QStringLiteral("/docs")) || !QDir().rename(work, folder))
            result = KIVO_DOCS_ERR_IO;
    }
    // After a successful rename there is nothing left under this name; after a failure this
    // removes the partial download.
    QDir(work).removeRecursively();
    if (result != KIVO_DOCS_OK)
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] fetching a document from the server failed: %d", int(result));
    return result;
}

KivoDocsErrorCode KivoDocsRemote::check(const QString &docsId, const QString &token, bool copy)
{
    if (!KivoDocsStore::validDocsId(docsId))
        return KIVO_DOCS_ERR_DOCS_NOT_FOUND;
    const KivoAppDCAnswer listing = KivoAppDCRemote::call(QStringLiteral("kivo_docs_fetch"), {docsId, token, copy});
    return listing.error == 0 ? KIVO_DOCS_OK : codeOf(listing.error);
}
