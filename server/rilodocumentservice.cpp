/*
 * Takes office files from members in Base64 parts, has the store turn them into page documents,
 * and hands those documents out file by file. dispatch() answers each call on the service's
 * thread; an ended upload becomes a Job, waits in its member's queue and is converted on the pool,
 * whose threads reach the shared maps only through finished() and report(), posted back to that
 * thread. Space counts as reserved from the upload's begin and as stored once its document exists.
 * A client must begin, send parts and end in that order, and fetch a document before its parts.
 */
#include "server/rilodocumentservice.h"

#include "platform/kivoappdc/kivoappdcanswer.h"
#include "platform/kivodocs/kivodocs.h"
#include "platform/kivodocs/kivodocsstore.h"
#include "platform/localbackend/kivolocalbackend.h"
#include "platform/oscompat/kivolog.h"
#include "server/rilopushrelay.h"
#include "server/riloserver.h"
#include "server/riloserverconnection.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimer>
#include <QUuid>
#include <QWebSocket>

namespace {

const char kModule[] = "RiloServer";
// Finished uploads a connection keeps for their state (the oldest go first).
constexpr int kKeptUploads = 32;

KivoAppDCAnswer answer(int error, const QByteArray &text = QByteArray())
{
    KivoAppDCAnswer a;
    a.error = error;
    a.text = text;
    return a;
}

// Rests on the numeric order of the conversion states: KIVO_DOCS_CONVERT_DONE and whatever lies
// above it is an end, whatever lies below is still under way. A new state must be numbered with
// that in mind.
bool finalState(int state)
{
    return state >= KIVO_DOCS_CONVERT_DONE;
}

// A file name of a stored document's folder, as it may travel.
bool safeFileName(const QString &name)
{
    // One to 64 characters, the first neither a dot nor a separator: "page-1.png" passes,
    // ".hidden" and "a/b" do not. The pattern alone would take "a..b", which the second test
    // refuses.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9._-]{0,63}$"));
    return pattern.match(name).hasMatch() && !name.contains(QLatin1String(".."));
}

// Hashes the file through the device rather than loading it whole, and gives 40 hex digits, or an
// empty array when the file cannot be opened or read.
QByteArray sha1Of(const QString &path)
{
    QFile f(path);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    if (!f.open(QIODevice::ReadOnly) || !hash.addData(&f))
        return QByteArray();
    return hash.result().toHex();
}

} // namespace

// The part size is worked out once from the frame limit and told to clients in the answers to a
// begin and a fetch. With frames of 65536 bytes, 65024 remain for Base64, which carry 65024 / 4 *
// 3 = 48768 bytes of file, unless kLargestPart is lower.
RiloDocumentService::RiloDocumentService(RiloServer *server, qint64 maxFrameBytes, QObject *parent)
    : QObject(parent)
    , m_server(server)
    // Base64 (4 bytes for 3) and room for the reply around it.
    , m_partBytes(qBound<qint64>(256, (maxFrameBytes - 512) / 4 * 3, kLargestPart))
{
    m_pool.setMaxThreadCount(kConversionThreads);
    m_clock.start();
    connect(m_server, &RiloServer::connectionClosed, this, &RiloDocumentService::onConnectionClosed);
    // An idle upload goes within a quarter of the idle time after it.
    m_idleSweep = new QTimer(this);
    // With 60 idle seconds the sweep runs every 15 s, so an abandoned upload goes 60 to 75 s after
    // its last part. The floor of 250 ms keeps a very short or zero setting from making the timer
    // spin.
    m_idleSweep->setInterval(qMax(250, m_server->config().uploadIdleSeconds * 1000 / 4));
    connect(m_idleSweep, &QTimer::timeout, this, &RiloDocumentService::dropIdleUploads);
}

RiloDocumentService::~RiloDocumentService()
{
    // The pool's jobs hold a pointer to this object, so it may not go before close() has waited
    // for them.
    close();
}

// Starts the service, or starts it again after close(): the stopping flag is cleared, else
// startConversions() would take no job. On failure the error is filled in and the sweep is not
// started.
bool RiloDocumentService::open(const QString &storeFolder, QString *error)
{
    m_stopping = false;
    if (!KivoDocsStore::openStore(QDir(storeFolder).absolutePath(), &m_root)) {
        *error = QStringLiteral("the document store in %1 cannot be opened").arg(storeFolder);
        return false;
    }
    // The bytes each member holds are counted afresh from the store, so quotas carry over a
    // restart. They are added up rather than assigned because creators whose names are no number
    // all become member 0.
    m_stored.clear();
    const QHash<QString, qint64> stored = KivoDocsStore::bytesByCreator(m_root);
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        m_stored[it.key().toUInt()] += it.value();
    m_idleSweep->start();
    return true;
}

// The order matters: the stopping flag keeps new conversions from starting, the cancel flags ask
// the running ones to end early, and only then does the call block until the pool is empty. The
// finished() calls those conversions posted are still queued at that point and run later, if this
// object lives on.
void RiloDocumentService::close()
{
    m_stopping = true;
    m_idleSweep->stop();
    for (const Running &r : qAsConst(m_running))
        r.cancel->store(true);
    m_pool.waitForDone();
    // Conversions that never started are thrown away with their files.
    for (const QQueue<Job> &queue : qAsConst(m_waiting)) {
        for (const Job &job : queue)
            QFile::remove(job.upload.file);
    }
    m_waiting.clear();
    m_turns.clear();
    m_lastTurn.clear();
}

// Picks the handler by the call's name, logs a refusal and sends the one reply. Handlers return
// their answer instead of sending it, so a push made inside one, such as the waiting state in
// uploadEnd(), is handed over before the reply.
void RiloDocumentService::dispatch(RiloServerConnection *c, qint64 id, const QString &call, const QJsonArray &args)
{
    const QVariantList values = args.toVariantList();
    KivoAppDCAnswer a;
    if (m_root.isEmpty())
        a = answer(KIVO_DOCS_ERR_NOT_INITIALIZED, "the document store is not open");
    else if (call == QLatin1String("kivo_docs_upload_begin"))
        a = uploadBegin(c, values);
    else if (call == QLatin1String("kivo_docs_upload_part"))
        a = uploadPart(c, values);
    else if (call == QLatin1String("kivo_docs_upload_end"))
        a = uploadEnd(c, values);
    else if (call == QLatin1String("kivo_docs_upload_state"))
        a = uploadState(c, values);
    else if (call == QLatin1String("kivo_docs_upload_cancel"))
        a = uploadCancel(c, values);
    else if (call == QLatin1String("kivo_docs_fetch"))
        a = fetch(c, values);
    else if (call == QLatin1String("kivo_docs_fetch_part"))
        a = fetchPart(c, values);
    else
        a = answer(KIVO_DOCS_ERR_INVALID_ARGUMENT, QStringLiteral("%1 is not served by this server").arg(call).toUtf8());
    if (a.error != 0)
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] %s member %u: %s refused (%d)", qUtf8Printable(c->peer()), c->memberId,
                      qUtf8Printable(call), a.error);
    m_server->reply(c, id, a);
}

// Announces an upload: name and size are checked and the space is reserved before any byte
// arrives. The answer carries the upload's id as text and the largest part, counted before Base64,
// as value1.
KivoAppDCAnswer RiloDocumentService::uploadBegin(RiloServerConnection *c, const QVariantList &args)
{
    const QString name = args.value(0).toString();
    const qint64 size = args.value(1).toLongLong();
    // The name must equal its own last path component, so "a/b.docx" is refused, and so is a name
    // with a leading dot.
    if (args.size() != 2 || !KivoLocalBackend::validFileName(name) || name != QFileInfo(name).fileName()
        || name.startsWith(QLatin1Char('.')))
        return answer(KIVO_DOCS_ERR_INVALID_ARGUMENT, "an upload names a file name the cloud disk takes");
    if (size <= 0 || size > KivoDocsStore::kMaxOfficeBytes)
        return answer(KIVO_DOCS_ERR_INVALID_ARGUMENT,
                      QStringLiteral("an upload is 1 to %1 bytes").arg(KivoDocsStore::kMaxOfficeBytes).toUtf8());
    QHash<QString, Upload> &mine = m_uploads[c];
    // Uploads waiting for or in conversion count as under way too, so a client cannot get past
    // kMaxUploads by ending its uploads quickly.
    int underWay = 0;
    for (const Upload &u : qAsConst(mine))
        underWay += finalState(u.state) ? 0 : 1;
    if (underWay >= kMaxUploads)
        return answer(KIVO_DOCS_ERR_INVALID_ARGUMENT,
                      QStringLiteral("at most %1 uploads at once").arg(kMaxUploads).toUtf8());
    const quint32 member = c->memberId;
    const qint64 quota = m_server->config().documentQuotaBytes;
    // Reserved bytes count with the stored ones, so several uploads begun together cannot pass the
    // quota between them. With a quota of 100, 60 stored and 20 reserved, an upload of 20 is taken
    // and one of 21 refused. A quota of 0 means no limit.
    if (quota > 0 && m_stored.value(member) + m_reserved.value(member) + size > quota)
        return answer(KIVO_DOCS_ERR_IO,
                      QStringLiteral("the member's documents would pass its quota of %1 bytes").arg(quota).toUtf8());
    for (auto it = mine.begin(); mine.size() >= kKeptUploads && it != mine.end();)
        it = finalState(it->state) ? mine.erase(it) : std::next(it);
    Upload upload;
    upload.name = name;
    upload.size = size;
    upload.member = member;
    upload.lastPartMs = m_clock.elapsed();
    upload.file = KivoDocsStore::newIncomingFile(m_root);
    if (upload.file.isEmpty())
        return answer(KIVO_DOCS_ERR_IO, "the document store cannot be written");
    const QString uploadId = QUuid::createUuid().toString(QUuid::Id128);
    mine.insert(uploadId, upload);
    // Reserved only after the last check that can refuse, so a refused begin leaves nothing to
    // give back.
    m_reserved[member] += size;
    KivoAppDCAnswer a = answer(KIVO_DOCS_OK, uploadId.toLatin1());
    a.value1 = m_partBytes;
    return a;
}

// Finds an upload of this connection, and only if the member now signed in began it: after a
// change of member on the same connection, the earlier member's uploads are out of reach. The
// pointer leads into the hash and must not be used once an upload is added or dropped.
RiloDocumentService::Upload *RiloDocumentService::findUpload(RiloServerConnection *c, const QString &uploadId)
{
    const auto mine = m_uploads.find(c);
    if (mine == m_uploads.end())
        return nullptr;
    const auto it = mine->find(uploadId);
    return it != mine->end() && it->member == c->memberId ? &*it : nullptr;
}

// Ends an upload before its conversion, with its file and its reservation. The entry is taken out
// by value first, so a pointer from findUpload() is dead afterwards. Not for a converting upload,
// whose file the conversion still reads.
void RiloDocumentService::dropUpload(RiloServerConnection *c, const QString &uploadId)
{
    const Upload upload = m_uploads[c].take(uploadId);
    QFile::remove(upload.file);
    release(upload.member, upload.size);
}

// Gives reserved bytes back. The entry is erased when it reaches zero, so the hash holds only
// members with uploads open: 30 reserved less 10 leaves 20, and less 20 more removes the member. A
// member without an entry is passed over.
void RiloDocumentService::release(quint32 member, qint64 bytes)
{
    const auto it = m_reserved.find(member);
    if (it == m_reserved.end())
        return;
    *it -= bytes;
    if (*it <= 0)
        m_reserved.erase(it);
}

// Throws away uploads whose client stopped sending. Converting ones are spared however long they
// wait, since no part is expected from them, and finished ones stay for uploadState().
void RiloDocumentService::dropIdleUploads()
{
    const qint64 idleMs = qint64(m_server->config().uploadIdleSeconds) * 1000;
    const qint64 now = m_clock.elapsed();
    for (auto c = m_uploads.begin(); c != m_uploads.end(); ++c) {
        // The ids are gathered first and dropped afterwards, because dropUpload() takes entries
        // out of the very hash the inner loop walks.
        QStringList idle;
        for (auto it = c->cbegin(); it != c->cend(); ++it) {
            if (!it->converting && !finalState(it->state) && now - it->lastPartMs >= idleMs)
                idle << it.key();
        }
        for (const QString &uploadId : qAsConst(idle)) {
            KIVO_LOG_WARN(kModule, "[WARN][%s][%s] %s member %u: an upload got no part for %d s: thrown away",
                          qUtf8Printable(c.key()->peer()), c->value(uploadId).member,
                          m_server->config().uploadIdleSeconds);
            dropUpload(c.key(), uploadId);
        }
    }
}

// Appends one part to the incoming file. Parts carry no offset, so the client must send them in
// order, one after the other; value1 tells the bytes received so far, by which it can check its
// place.
KivoAppDCAnswer RiloDocumentService::uploadPart(RiloServerConnection *c, const QVariantList &args)
{
    const QString uploadId = args.value(0).toString();
    Upload *upload = findUpload(c, uploadId);
    if (!upload || upload->converting || finalState(upload->state))
        return answer(KIVO_DOCS_ERR_INVALID_ARGUMENT, "no such upload under way");
    const QByteArray part = QByteArray::fromBase64(args.value(1).toString().toLatin1());
    // A bad part ends the whole upload instead of being skipped, since the file could no longer be
    // completed in order. With 100 bytes announced and 90 received, a part of 10 fits and one of
    // 11 ends the upload.
    if (args.size() != 2 || part.isEmpty() || part.size() > m_partBytes || upload->received + part.size() > upload->size) {
        dropUpload(c, uploadId);
        return answer(KIVO_DOCS_ERR_INVALID_ARGUMENT, "a part is empty, too large or beyond the announced size: upload ended");
    }
    QFile file(upload->file);
    // A failed or short write may have left some bytes in the file, so appending the part again
    // would spoil it; the upload is dropped.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(part) != part.size()) {
        dropUpload(c, uploadId);
        return answer(KIVO_DOCS_ERR_IO, "the document store cannot be written");
    }
    upload->received += part.size();
    upload->lastPartMs = m_clock.elapsed();
    KivoAppDCAnswer a = answer(KIVO_DOCS_OK);
    a.value1 = upload->received;
    return a;
}

// Turns a complete upload into a Job in its member's queue. An OK answer means only that the
// conversion is queued; its outcome comes later as a docs_convert push or through uploadState().
KivoAppDCAnswer RiloDocumentService::uploadEnd(RiloServerConnection *c, const QVariantList &args)
{
    const QString uploadId = args.value(0).toString();
    Upload *upload = findUpload(c, uploadId);
    if (!upload || upload->converting || finalState(upload->state))
        return answer(KIVO_DOCS_ERR_INVALID_ARGUMENT, "no such upload under way");
    if (upload->received != upload->size) {
        dropUpload(c, uploadId);
        return answer(KIVO_DOCS_ERR_INVALID_ARGUMENT, "the upload is shorter than announced: upload ended");
    }
    // Set before the job is copied, and from here on parts, cancel, the idle sweep and a closing
    // connection leave the upload's file alone: it belongs to the conversion.
    upload->converting = true;
    upload->state = KIVO_DOCS_CONVERT_WAITING;
    const Job job{QPointer<QWebSocket>(c->socket()), uploadId, *upload};
    KIVO_LOG(kModule, "[%s][%s] %s member %u: converting an upload of %lld bytes", qUtf8Printable(c->peer()),
             job.upload.member, static_cast<long long>(job.upload.size));
    report(job.socket, job.upload.member, uploadId, KIVO_DOCS_CONVERT_WAITING, QString(),
           KivoDocsStore::typeOfSuffix(QFileInfo(job.upload.name).suffix()), job.upload.name, 0);
    // A member enters m_turns only when its queue was empty, so it stands there once however many
    // jobs it has waiting. startConversions() takes it out again with its last job.
    QQueue<Job> &queue = m_waiting[job.upload.member];
    if (queue.isEmpty())
        m_turns.append(job.upload.member);
    queue.enqueue(job);
    startConversions();
    return answer(KIVO_DOCS_OK, uploadId.toLatin1());
}

// Lets a client ask for a state instead of waiting for its push. Finished uploads stay in the hash
// for this, until later begins need the room or the connection closes.
KivoAppDCAnswer RiloDocumentService::uploadState(RiloServerConnection *c, const QVariantList &args)
{
    const Upload *upload = findUpload(c, args.value(0).toString());
    if (!upload)
        return answer(KIVO_DOCS_ERR_INVALID_ARGUMENT, "no such upload");
    KivoAppDCAnswer a = answer(KIVO_DOCS_OK);
    a.value1 = upload->state;
    return a;
}

KivoAppDCAnswer RiloDocumentService::uploadCancel(RiloServerConnection *c, const QVariantList &args)
{
    const QString uploadId = args.value(0).toString();
    const Upload *upload = findUpload(c, uploadId);
    if (!upload || upload->converting || finalState(upload->state))
        return answer(KIVO_DOCS_ERR_INVALID_ARGUMENT, "no such upload before its conversion");
    dropUpload(c, uploadId);
    return answer(KIVO_DOCS_OK);
}

// Fills the free conversion threads, one job per member at a time, so a member with many files
// cannot take them all. Called when a job is queued and when one has finished, as those are the
// moments at which something new can start.
void RiloDocumentService::startConversions()
{
    while (m_running.size() < kConversionThreads && !m_stopping) {
        // The member served longest ago (never: first) of those not converting now.
        int chosen = -1;
        // m_lastTurn holds the number of a member's latest job, and a missing entry reads as 0. If
        // A was last served by job 7, B by job 5 and C never, C goes first, then B, then A. Equal
        // values leave the one earlier in m_turns.
        for (int i = 0; i < m_turns.size(); ++i) {
            const quint32 candidate = m_turns.at(i);
            if (!m_converting.contains(candidate)
                && (chosen < 0 || m_lastTurn.value(candidate) < m_lastTurn.value(m_turns.at(chosen))))
                chosen = i;
        }
        if (chosen < 0)
            break;
        const quint32 member = m_turns.at(chosen);
        QQueue<Job> &queue = m_waiting[member];
        // The job is copied out before the emptied queue is removed, which would leave the
        // reference dangling.
        const Job job = queue.dequeue();
        if (queue.isEmpty()) {
            m_waiting.remove(member);
            m_turns.removeAt(chosen);
        }
        const quint64 id = ++m_lastJob;
        m_lastTurn.insert(member, id);
        Running running;
        // Shared between m_running and the pool's job, so the flag outlives whichever of the two
        // lets go first.
        running.cancel = std::make_shared<std::atomic_bool>(false);
        const int budgetSeconds = m_server->config().conversionSeconds;
        running.deadline = new QTimer(this);
        running.deadline->setSingleShot(true);
        connect(running.deadline, &QTimer::timeout, this, [this, id, member, budgetSeconds] {
            // Looked up by job number, not by a kept reference: the entry may be gone by the time
            // the timer fires. The timer only raises the flag; the thread stays taken until the
            // converter returns and finished() runs.
            const auto it = m_running.constFind(id);
            if (it == m_running.constEnd())
                return;
            KIVO_LOG_WARN(kModule, "[WARN][%s][%s] member %u: a conversion ran for %d s, its whole time: ended", member,
                          budgetSeconds);
            it->cancel->store(true);
        });
        running.deadline->start(budgetSeconds * 1000);
        m_running.insert(id, running);
        m_converting.insert(member);
        const std::shared_ptr<std::atomic_bool> cancel = running.cancel;
        m_pool.start([this, id, job, cancel] { convert(id, job, cancel); });
    }
}

// On a thread of the pool: the store's converter, as the embedded library runs it.
void RiloDocumentService::convert(quint64 job, const Job &what, const std::shared_ptr<std::atomic_bool> &cancel)
{
    const Upload &upload = what.upload;
    const int type = KivoDocsStore::typeOfSuffix(QFileInfo(upload.name).suffix());
    const auto post = [this, what, type](int status) {
        QMetaObject::invokeMethod(
            this, [=] { report(what.socket, what.upload.member, what.uploadId, status, QString(), type, what.upload.name, 0); },
            Qt::QueuedConnection);
    };
    const QString hash = QString::fromLatin1(sha1Of(upload.file));
    KivoDocsStoredDocument document;
    int status = KivoDocsStore::convert(
        m_root, upload.file, upload.name, QString::number(upload.member), hash, QSize(1334, 640), &document,
        [&](int step) { post(step); }, cancel.get());
    if (status == KIVO_DOCS_CONVERT_DONE
        && (document.pages.isEmpty()
            || !KivoLocalBackend::recordDocument(document.docsId, document.pages.size(), document.pages.first().size,
                                             KivoDocsStore::documentUrl(m_root, document), document.creator))) {
        // The cloud disk could not learn the pages: a document it cannot open is no success.
        QDir(m_root + QStringLiteral("/docs/") + document.docsId).removeRecursively();
        status = KIVO_DOCS_CONVERT_FAILED;
    }
    // The incoming file goes whatever the outcome, as the document, if there is one, has its own
    // folder.
    QFile::remove(upload.file);
    const bool done = status == KIVO_DOCS_CONVERT_DONE;
    const QString docsId = done ? document.docsId : QString();
    const int pages = done ? document.pages.size() : 0;
    // Measured on the stored document, because the pages may take more or less room than the
    // uploaded file did.
    const qint64 bytes = done ? KivoDocsStore::documentBytes(m_root, docsId) : 0;
    QMetaObject::invokeMethod(
        this, [=] { finished(job, what, status, docsId, pages, bytes); }, Qt::QueuedConnection);
}

// Back on the service's thread: frees the thread's place and the member's turn, then settles the
// space. An upload of 10 MB that became a document of 14 MB takes 10 off the reserved bytes and
// adds 14 to the stored; a failed one adds 0.
void RiloDocumentService::finished(quint64 job, const Job &what, int status, const QString &docsId, int pages,
                                   qint64 bytes)
{
    const Running running = m_running.take(job);
    delete running.deadline;
    m_converting.remove(what.upload.member);
    // A member with nothing waiting is not remembered: when it comes again, it comes first.
    if (!m_waiting.contains(what.upload.member))
        m_lastTurn.remove(what.upload.member);
    release(what.upload.member, what.upload.size);
    m_stored[what.upload.member] += bytes;
    report(what.socket, what.upload.member, what.uploadId, status, docsId,
           KivoDocsStore::typeOfSuffix(QFileInfo(what.upload.name).suffix()), what.upload.name, pages);
    // Comes last, once the job is out of m_running and its member out of m_converting, or the
    // freed place could not be given on.
    startConversions();
}

// Tells a conversion state to the connection that uploaded, or, when that one is gone, to the
// member's other connections. Must run on the service's thread, since it changes the upload's
// entry and sends pushes.
void RiloDocumentService::report(const QPointer<QWebSocket> &socket, quint32 member, const QString &uploadId, int status,
                                 const QString &docsId, int type, const QString &name, int pages)
{
    QJsonObject fields;
    fields.insert(QStringLiteral("upload"), uploadId);
    fields.insert(QStringLiteral("status"), status);
    fields.insert(QStringLiteral("docs_id"), docsId);
    fields.insert(QStringLiteral("type"), type);
    fields.insert(QStringLiteral("name"), name);
    fields.insert(QStringLiteral("pages"), pages);
    RiloServerConnection *c = socket ? m_server->connectionOf(socket) : nullptr;
    if (!c) {
        // The uploading connection is gone (its client moved to another server, or came back on
        // a new connection): the member's connections here and on the other servers are told.
        const int told = tellMember(member, fields);
        QJsonObject notice = fields;
        notice.insert(QStringLiteral("member"), qint64(member));
        const bool published = m_relay && m_relay->publish(QLatin1String(kRelayConvert), notice);
        if (finalState(status))
            KIVO_LOG(kModule, "[%s][%s] member %u: conversion ended with state %d after its connection closed: %d"
                              " connection(s) here told%s",
                     member, status, told, published ? ", the other servers too" : "");
        return;
    }
    const auto it = m_uploads[c].find(uploadId);
    // The entry is updated before the push goes out, so a client that asks on hearing it gets the
    // same state. Clearing the converting flag lets a later begin clear the entry away.
    if (it != m_uploads[c].end()) {
        it->state = status;
        if (finalState(status))
            it->converting = false;
    }
    if (finalState(status))
        KIVO_LOG(kModule, "[%s][%s] %s member %u: conversion ended with state %d", qUtf8Printable(c->peer()), c->memberId,
                 status);
    m_server->sendPush(c, QStringLiteral("docs_convert"), fields);
}

// Member 0 stands for nobody signed in and is told nothing, else each connection without a sign-in
// would hear of it.
int RiloDocumentService::tellMember(quint32 member, const QJsonObject &fields)
{
    int told = 0;
    for (RiloServerConnection *c : m_server->connections()) {
        if (member == 0 || c->memberId != member)
            continue;
        m_server->sendPush(c, QStringLiteral("docs_convert"), fields);
        ++told;
    }
    return told;
}

void RiloDocumentService::setRelay(RiloPushRelay *relay)
{
    m_relay = relay;
    if (!relay)
        return;
    relay->serve(QLatin1String(kRelayConvert), [this](const QJsonObject &notice) {
        const quint32 member = RiloPushRelay::memberId(notice.value(QStringLiteral("member")));
        QJsonObject fields;
        // Only these fields are passed on, so the member number, which the notice carries to find
        // the connections, does not reach the clients. A notice without an upload id is ignored.
        for (const char *key : {"upload", "status", "docs_id", "type", "name", "pages"})
            fields.insert(QLatin1String(key), notice.value(QLatin1String(key)));
        if (fields.value(QStringLiteral("upload")).toString().isEmpty())
            return;
        const int told = tellMember(member, fields);
        if (told > 0)
            KIVO_LOG(kModule, "[%s][%s] member %u: a conversion state from another server, %d connection(s) told", member,
                     told);
    });
}

// Lists a document's files and opens it to fetchPart() on this connection. The uploader always
// may; others need read rights when they want a copy, or else a share token that resolves to this
// very document.
KivoAppDCAnswer RiloDocumentService::fetch(RiloServerConnection *c, const QVariantList &args)
{
    const QString docsId = args.value(0).toString();
    const QString token = args.value(1).toString();
    const bool copy = args.value(2).toBool();
    KivoDocsStoredDocument document;
    if (args.size() != 3 || !KivoDocsStore::validDocsId(docsId))
        return answer(KIVO_DOCS_ERR_INVALID_ARGUMENT, "a fetch names a docs id, a share token and its use");
    if (!KivoDocsStore::find(m_root, docsId, &document))
        return answer(KIVO_DOCS_ERR_DOCS_NOT_FOUND, "no such document");
    const QString member = QString::number(c->memberId);
    const bool uploader = c->memberId != 0 && member == document.creator;
    // A server has no device space: only the member's own and its company's files count.
    const bool entitled = copy ? KivoLocalBackend::mayReadDocument(docsId, member, false)
                               : !token.isEmpty() && KivoLocalBackend::resolveShareToken(token) == docsId;
    if (!uploader && !entitled)
        return answer(KIVO_DOCS_ERR_ACCESS_DENIED, "neither the uploader nor entitled to the document");
    QJsonArray files;
    const QDir folder(m_root + QStringLiteral("/docs/") + docsId);
    // Links are left out and names are held to the same rule as in fetchPart(), so each file
    // listed here can also be asked for there.
    for (const QFileInfo &f : folder.entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::Name)) {
        if (safeFileName(f.fileName()))
            files.append(QJsonObject{{QStringLiteral("name"), f.fileName()}, {QStringLiteral("size"), f.size()}});
    }
    m_granted[c].insert(docsId);
    KivoAppDCAnswer a = answer(KIVO_DOCS_OK);
    a.record.insert(QStringLiteral("files"), files.toVariantList());
    a.value1 = m_partBytes;
    return a;
}

// Reads one piece of a file from the given offset. A file of 100000 bytes in parts of 48768 is
// asked for at 0, 48768 and 97536, the last giving 2464 bytes; at the very end the text is empty
// and the answer still OK.
KivoAppDCAnswer RiloDocumentService::fetchPart(RiloServerConnection *c, const QVariantList &args)
{
    const QString docsId = args.value(0).toString();
    const QString name = args.value(1).toString();
    const qint64 offset = args.value(2).toLongLong();
    if (args.size() != 3 || !KivoDocsStore::validDocsId(docsId) || !safeFileName(name) || offset < 0)
        return answer(KIVO_DOCS_ERR_INVALID_ARGUMENT, "a part names a docs id, a file and an offset");
    // Rights are not worked out again for each part: the grant fetch() left for this connection
    // stands until it closes.
    if (!m_granted.value(c).contains(docsId))
        return answer(KIVO_DOCS_ERR_ACCESS_DENIED, "the document was not fetched on this connection");
    QFile file(m_root + QStringLiteral("/docs/") + docsId + QLatin1Char('/') + name);
    if (QFileInfo(file.fileName()).isSymLink() || !file.open(QIODevice::ReadOnly) || !file.seek(offset))
        return answer(KIVO_DOCS_ERR_DOCS_NOT_FOUND, "no such file of the document");
    return answer(KIVO_DOCS_OK, file.read(m_partBytes).toBase64());
}

void RiloDocumentService::onConnectionClosed(RiloServerConnection *c)
{
    // Conversions under way finish in the store; their states have nobody to go to.
    for (const Upload &u : m_uploads.value(c)) {
        if (!u.converting && !finalState(u.state)) {
            QFile::remove(u.file);
            release(u.member, u.size);
        }
    }
    // Both hashes are keyed by the connection's address, so entries left behind could be met by a
    // later connection that gets the same one, with uploads and grants not its own.
    m_uploads.remove(c);
    m_granted.remove(c);
}
