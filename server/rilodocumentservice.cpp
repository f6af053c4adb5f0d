#include "server/rilodocumentservice.h"

#include "platform/kivoappdc/kivoappdcanswer.h"
#include "platform/kivodocs/kivodocs.h"
#include "platform/kivodocs/kivodocsstore.h"
#include "platform/localbackend/kivolocalbackend.h"
#include "platform/oscompat/kivolog.h"
#include "server/riloserver.h"
#include "server/riloserverconnection.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUuid>
#include <QWebSocket>

namespace {

const char kModule[] = "RiloServer";
const char kPrefix[] = "kivo_docs_";
// Finished uploads a connection keeps for their state (the oldest go first).
constexpr int kKeptUploads = 32;

KivoAppDCAnswer answer(int error, const QByteArray &text = QByteArray())
{
    KivoAppDCAnswer a;
    a.error = error;
    a.text = text;
    return a;
}

bool finalState(int state)
{
    return state >= KIVO_DOCS_CONVERT_DONE;
}

// A file name of a stored document's folder, as it may travel.
bool safeFileName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9._-]{0,63}$"));
    return pattern.match(name).hasMatch() && !name.contains(QLatin1String(".."));
}

QByteArray sha1Of(const QString &path)
{
    QFile f(path);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    if (!f.open(QIODevice::ReadOnly) || !hash.addData(&f))
        return QByteArray();
    return hash.result().toHex();
}

} // namespace

RiloDocumentService::RiloDocumentService(RiloServer *server, qint64 maxFrameBytes, QObject *parent)
    : QObject(parent)
    , m_server(server)
    // Base64 (4 bytes for 3) and room for the reply around it.
    , m_partBytes(qBound<qint64>(256, (maxFrameBytes - 512) / 4 * 3, kLargestPart))
{
    m_pool.setMaxThreadCount(2);
    RiloServer::Dispatcher next = m_server->dispatcher();
    m_server->setDispatcher([this, next](RiloServerConnection *c, qint64 id, const QString &call, const QJsonArray &args) {
        if (call.startsWith(QLatin1String(kPrefix)))
            dispatch(c, id, call, args);
        else if (next)
            next(c, id, call, args);
    });
    connect(m_server, &RiloServer::connectionClosed, this, &RiloDocumentService::onConnectionClosed);
}

RiloDocumentService::~RiloDocumentService()
{
    close();
}

bool RiloDocumentService::open(const QString &storeFolder, QString *error)
{
    m_stopping = false;
    if (!KivoDocsStore::openStore(QDir(storeFolder).absolutePath(), &m_root)) {
        *error = QStringLiteral("the document store in %1 cannot be opened").arg(storeFolder);
        return false;
    }
    return true;
}

void RiloDocumentService::close()
{
    m_stopping = true;
    m_pool.waitForDone();
}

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

KivoAppDCAnswer RiloDocumentService::uploadBegin(RiloServerConnection *c, const QVariantList &args)
{
    const QString name = args.value(0).toString();
    const qint64 size = args.value(1).toLongLong();
    if (args.size() != 2 || name.isEmpty() || name.size() > 255 || name != QFileInfo(name).fileName()
        || name.startsWith(QLatin1Char('.')) || name.contains(QLatin1Char('\\')))
        return answer(KIVO_DOCS_ERR_INVALID_ARGUMENT, "an upload names a file name");
    if (size <= 0 || size > KivoDocsStore::kMaxOfficeBytes)
        return answer(KIVO_DOCS_ERR_INVALID_ARGUMENT,
                      QStringLiteral("an upload is 1 to %1 bytes").arg(KivoDocsStore::kMaxOfficeBytes).toUtf8());
    QHash<QString, Upload> &mine = m_uploads[c];
    int underWay = 0;
    for (const Upload &u : qAsConst(mine))
        underWay += finalState(u.state) ? 0 : 1;
    if (underWay >= kMaxUploads)
        return answer(KIVO_DOCS_ERR_INVALID_ARGUMENT,
                      QStringLiteral("at most %1 uploads at once").arg(kMaxUploads).toUtf8());
    for (auto it = mine.begin(); mine.size() >= kKeptUploads && it != mine.end();)
        it = finalState(it->state) ? mine.erase(it) : std::next(it);
    Upload upload;
    upload.name = name;
    upload.size = size;
    upload.file = KivoDocsStore::newIncomingFile(m_root);
    if (upload.file.isEmpty())
        return answer(KIVO_DOCS_ERR_IO, "the document store cannot be written");
    const QString uploadId = QUuid::createUuid().toString(QUuid::Id128);
    mine.insert(uploadId, upload);
    KivoAppDCAnswer a = answer(KIVO_DOCS_OK, uploadId.toLatin1());
    a.value1 = m_partBytes;
    return a;
}

KivoAppDCAnswer RiloDocumentService::uploadPart(RiloServerConnection *c, const QVariantList &args)
{
    const auto it = m_uploads[c].find(args.value(0).toString());
    if (it == m_uploads[c].end() || it->converting || finalState(it->state))
        return answer(KIVO_DOCS_ERR_INVALID_ARGUMENT, "no such upload under way");
    const QByteArray part = QByteArray::fromBase64(args.value(1).toString().toLatin1());
    if (args.size() != 2 || part.isEmpty() || part.size() > m_partBytes || it->received + part.size() > it->size) {
        QFile::remove(it->file);
        m_uploads[c].erase(it);
        return answer(KIVO_DOCS_ERR_INVALID_ARGUMENT, "a part is empty, too large or beyond the announced size: upload ended");
    }
    QFile file(it->file);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(part) != part.size()) {
        QFile::remove(it->file);
        m_uploads[c].erase(it);
        return answer(KIVO_DOCS_ERR_IO, "the document store cannot be written");
    }
    it->received += part.size();
    KivoAppDCAnswer a = answer(KIVO_DOCS_OK);
    a.value1 = it->received;
    return a;
}

KivoAppDCAnswer RiloDocumentService::uploadEnd(RiloServerConnection *c, const QVariantList &args)
{
    const QString uploadId = args.value(0).toString();
    const auto it = m_uploads[c].find(uploadId);
    if (it == m_uploads[c].end() || it->converting || finalState(it->state))
        return answer(KIVO_DOCS_ERR_INVALID_ARGUMENT, "no such upload under way");
    if (it->received != it->size) {
        QFile::remove(it->file);
        m_uploads[c].erase(it);
        return answer(KIVO_DOCS_ERR_INVALID_ARGUMENT, "the upload is shorter than announced: upload ended");
    }
    it->converting = true;
    it->state = KIVO_DOCS_CONVERT_WAITING;
    const Upload upload = *it;
    const QPointer<QWebSocket> socket(c->socket());
    const quint32 member = c->memberId;
    KIVO_LOG(kModule, "[%s][%s] %s member %u: converting an upload of %lld bytes", qUtf8Printable(c->peer()), member,
             static_cast<long long>(upload.size));
    report(socket, uploadId, KIVO_DOCS_CONVERT_WAITING, QString(), KivoDocsStore::typeOfSuffix(QFileInfo(upload.name).suffix()),
           upload.name, 0);
    m_pool.start([this, socket, uploadId, upload, member] { convert(socket, uploadId, upload, member); });
    return answer(KIVO_DOCS_OK, uploadId.toLatin1());
}

KivoAppDCAnswer RiloDocumentService::uploadState(RiloServerConnection *c, const QVariantList &args)
{
    const auto it = m_uploads[c].constFind(args.value(0).toString());
    if (it == m_uploads[c].constEnd())
        return answer(KIVO_DOCS_ERR_INVALID_ARGUMENT, "no such upload");
    KivoAppDCAnswer a = answer(KIVO_DOCS_OK);
    a.value1 = it->state;
    return a;
}

KivoAppDCAnswer RiloDocumentService::uploadCancel(RiloServerConnection *c, const QVariantList &args)
{
    const auto it = m_uploads[c].find(args.value(0).toString());
    if (it == m_uploads[c].end() || it->converting || finalState(it->state))
        return answer(KIVO_DOCS_ERR_INVALID_ARGUMENT, "no such upload before its conversion");
    QFile::remove(it->file);
    m_uploads[c].erase(it);
    return answer(KIVO_DOCS_OK);
}

// On a thread of the pool: the store's converter, as the embedded library runs it.
void RiloDocumentService::convert(const QPointer<QWebSocket> &socket, const QString &uploadId, const Upload &upload,
                                  quint32 member)
{
    const int type = KivoDocsStore::typeOfSuffix(QFileInfo(upload.name).suffix());
    const auto post = [this, socket, uploadId, type, upload](int status, const QString &docsId, int pages) {
        QMetaObject::invokeMethod(this, [=] { report(socket, uploadId, status, docsId, type, upload.name, pages); },
                                  Qt::QueuedConnection);
    };
    const QString hash = QString::fromLatin1(sha1Of(upload.file));
    KivoDocsStoredDocument document;
    int status = KivoDocsStore::convert(
        m_root, upload.file, upload.name, QString::number(member), hash, QSize(1334, 640), &document,
        [&](int step) { post(step, QString(), 0); }, &m_stopping);
    if (status == KIVO_DOCS_CONVERT_DONE
        && (document.pages.isEmpty()
            || !KivoLocalBackend::recordDocument(document.docsId, document.pages.size(), document.pages.first().size,
                                             KivoDocsStore::documentUrl(m_root, document), document.creator))) {
        // The cloud disk could not learn the pages: a document it cannot open is no success.
        QDir(m_root + QStringLiteral("/docs/") + document.docsId).removeRecursively();
        status = KIVO_DOCS_CONVERT_FAILED;
    }
    QFile::remove(upload.file);
    if (status == KIVO_DOCS_CONVERT_DONE)
        post(status, document.docsId, document.pages.size());
    else
        post(status, QString(), 0);
}

void RiloDocumentService::report(const QPointer<QWebSocket> &socket, const QString &uploadId, int status,
                                 const QString &docsId, int type, const QString &name, int pages)
{
    RiloServerConnection *c = socket ? m_server->connectionOf(socket) : nullptr;
    if (!c)
        return;
    const auto it = m_uploads[c].find(uploadId);
    if (it != m_uploads[c].end()) {
        it->state = status;
        if (finalState(status))
            it->converting = false;
    }
    if (finalState(status))
        KIVO_LOG(kModule, "[%s][%s] %s member %u: conversion ended with state %d", qUtf8Printable(c->peer()), c->memberId,
                 status);
    QJsonObject fields;
    fields.insert(QStringLiteral("upload"), uploadId);
    fields.insert(QStringLiteral("status"), status);
    fields.insert(QStringLiteral("docs_id"), docsId);
    fields.insert(QStringLiteral("type"), type);
    fields.insert(QStringLiteral("name"), name);
    fields.insert(QStringLiteral("pages"), pages);
    m_server->sendPush(c, QStringLiteral("docs_convert"), fields);
}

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
    const bool entitled = copy ? KivoLocalBackend::mayReadDocument(docsId, member)
                               : !token.isEmpty() && KivoLocalBackend::resolveShareToken(token) == docsId;
    if (!uploader && !entitled)
        return answer(KIVO_DOCS_ERR_ACCESS_DENIED, "neither the uploader nor entitled to the document");
    QJsonArray files;
    const QDir folder(m_root + QStringLiteral("/docs/") + docsId);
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

KivoAppDCAnswer RiloDocumentService::fetchPart(RiloServerConnection *c, const QVariantList &args)
{
    const QString docsId = args.value(0).toString();
    const QString name = args.value(1).toString();
    const qint64 offset = args.value(2).toLongLong();
    if (args.size() != 3 || !KivoDocsStore::validDocsId(docsId) || !safeFileName(name) || offset < 0)
        return answer(KIVO_DOCS_ERR_INVALID_ARGUMENT, "a part names a docs id, a file and an offset");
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
        if (!u.converting)
            QFile::remove(u.file);
    }
    m_uploads.remove(c);
    m_granted.remove(c);
}
