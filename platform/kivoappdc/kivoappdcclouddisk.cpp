// Cloud disk of the local backend: file and folder records per space, kept in the store.
// Space 0: the signed-in user's files; 1: the organisation's; 2: this device without account
// (the embedded default's only: a server's clients share no device).
// A share answers a token that the document library resolves through the store
// (KivoLocalBackend::resolveShareToken).
#include "platform/kivoappdc/kivoappdcexport.h"

#include "platform/kivoappdc/kivoappdccontext.h"
#include "platform/kivoappdc/kivoappdcsession.h"
#include "platform/kivoappdc/kivoappdcstate.h"
#include "platform/localbackend/kivolocalbackend.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QSet>
#include <QSize>
#include <QUuid>

#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 kFolderType = 0x10000000;
constexpr int kErrFileDeleted = KIVO_APPDC_ERR_FILE_DELETED;
constexpr int kErrNoFile = KIVO_APPDC_ERR_FILE_NOT_EXISTING;
constexpr int kErrFileExists = KIVO_APPDC_ERR_FILE_EXISTS;
constexpr int kErrNotAllowed = KIVO_APPDC_ERR_NOT_ALLOWED;
// The sizes a file record may carry (bytes), and its types (the folder type included).
constexpr double kMaxFileSize = 1099511627776.0; // 1 TiB
constexpr double kMaxType = 2147483647.0;

// The account-less space belongs to the device the program runs on. A server has no such
// device: every member would share that one space, so it serves none.
bool deviceSpaceServed()
{
    return KivoAppDCContext::current()->isEmbedded();
}

// Owner of a space: member id, company id, or 0 for the account-less space. false when the
// space is unusable now (spaceRefusal says why).
bool ownerOf(int space, qint64 *owner)
{
    const quint32 me = KivoAppDCSession::instance().memberId();
    switch (space) {
    case 0:
        *owner = me;
        return me != 0;
    case 1: {
        const quint32 company = me ? KivoAppDCSession::companyOf(me) : 0;
        *owner = company;
        return company != 0;
    }
    case 2:
        *owner = 0;
        return deviceSpaceServed();
    default:
        return false;
    }
}

int spaceRefusal(int space)
{
    return space == 2 ? KIVO_APPDC_ERR_NOT_ALLOWED : KIVO_APPDC_ERR_NOT_SIGNED_IN;
}

QString rootOf(const QString &id)
{
    // The root is the empty text (never null: the column is NOT NULL).
    return (id.isEmpty() || id == QLatin1String("0")) ? QStringLiteral("") : id;
}

QJsonObject record(const QVariantMap &row)
{
    QJsonObject info;
    info.insert(QStringLiteral("parent_id"), row.value(QStringLiteral("parent_id")).toString());
    info.insert(QStringLiteral("id"), row.value(QStringLiteral("id")).toString());
    info.insert(QStringLiteral("size"), row.value(QStringLiteral("size")).toLongLong());
    info.insert(QStringLiteral("type"), row.value(QStringLiteral("type")).toLongLong());
    info.insert(QStringLiteral("name"), row.value(QStringLiteral("name")).toString());
    info.insert(QStringLiteral("timestamp"), row.value(QStringLiteral("timestamp_ms")).toLongLong());
    QJsonObject o;
    o.insert(QStringLiteral("file_info"), info);
    // The creator's member id travels as text, as the client reads it.
    o.insert(QStringLiteral("creator"),
             QJsonObject{{QStringLiteral("id"), QString::number(row.value(QStringLiteral("creator_id")).toLongLong())}});
    const QString docsId = row.value(QStringLiteral("docs_id")).toString();
    o.insert(QStringLiteral("kivodocs_file_id"), docsId);
    // A converted document carries its pages as the document library recorded them: the
    // client sizes the canvas of a shared document from them.
    int pageCount = 0;
    QSize pageSize;
    QString url;
    if (KivoLocalBackend::documentOf(docsId, &pageCount, &pageSize, &url)) {
        o.insert(QStringLiteral("doc_url"), url);
        o.insert(QStringLiteral("doc_page_count"), pageCount);
        o.insert(QStringLiteral("doc_aspect_ratio"),
                 QJsonObject{{QStringLiteral("width"), pageSize.width()}, {QStringLiteral("height"), pageSize.height()}});
    }
    return o;
}

QVariantMap fileRow(int space, qint64 owner, const QString &id)
{
    return KivoLocalBackend::row(QStringLiteral("SELECT * FROM files WHERE id = ? AND space = ? AND owner_id = ?"),
                                 {id, space, owner});
}

bool isFolder(const QVariantMap &row)
{
    return row.value(QStringLiteral("type")).toLongLong() == kFolderType;
}

// The parent must be the root or a folder of the same space.
bool validParent(int space, qint64 owner, const QString &parent)
{
    if (rootOf(parent).isEmpty())
        return true;
    const QVariantMap row = fileRow(space, owner, parent);
    return !row.isEmpty() && isFolder(row);
}

QList<QVariantMap> children(int space, qint64 owner, const QString &parent, bool foldersOnly = false)
{
    return KivoLocalBackend::rows(QStringLiteral("SELECT * FROM files WHERE space = ? AND owner_id = ? AND parent_id = ?%1"
                                                 " ORDER BY type DESC, timestamp_ms, name")
                                      .arg(foldersOnly ? QStringLiteral(" AND type = 268435456") : QString()),
                                  {space, owner, rootOf(parent)});
}

// Removes a file or a folder with everything below it, without recursion (any depth) and
// ending also on a store whose parents form a loop.
void removeTree(int space, qint64 owner, const QString &id)
{
    if (rootOf(id).isEmpty() || fileRow(space, owner, id).isEmpty())
        return;
    QSet<QString> seen{id};
    QStringList pending{id};
    QStringList doomed;
    while (!pending.isEmpty()) {
        const QString current = pending.takeLast();
        doomed << current;
        for (const QVariantMap &child : children(space, owner, current)) {
            const QString childId = child.value(QStringLiteral("id")).toString();
            if (!seen.contains(childId)) {
                seen.insert(childId);
                pending << childId;
            }
        }
    }
    for (const QString &gone : qAsConst(doomed)) {
        KivoLocalBackend::exec(QStringLiteral("DELETE FROM file_shares WHERE file_id = ?"), {gone});
        KivoLocalBackend::exec(QStringLiteral("DELETE FROM files WHERE id = ? AND space = ? AND owner_id = ?"),
                               {gone, space, owner});
    }
}

// True when id is ancestor or lies below it. The walk up the parents stops at the root or at
// a folder seen before, so it is exact at any depth.
bool isInside(int space, qint64 owner, const QString &id, const QString &ancestor)
{
    QSet<QString> seen;
    for (QString current = rootOf(id); !current.isEmpty() && !seen.contains(current);
         current = fileRow(space, owner, current).value(QStringLiteral("parent_id")).toString()) {
        if (current == ancestor)
            return true;
        seen.insert(current);
    }
    return false;
}

// A name a file or folder may get (KivoLocalBackend::validFileName). Records stored before
// these rules keep their names (they are listed, renamed, moved and deleted as before).
bool validName(const QString &name)
{
    return KivoLocalBackend::validFileName(name);
}

// Whether the folder already holds an entry (file or folder) of that name, other than `except`.
bool nameTaken(int space, qint64 owner, const QString &parent, const QString &name, const QString &except = QString())
{
    return !KivoLocalBackend::row(QStringLiteral("SELECT id FROM files WHERE space = ? AND owner_id = ? AND parent_id = ?"
                                                 " AND name = ? AND id <> ? LIMIT 1"),
                                  {space, owner, rootOf(parent), name, except})
                .isEmpty();
}

// A whole number within [0, max] from a JSON value; a value that is not a number gives
// `fallback`. False for a number out of range or with a fraction (also for what a 64-bit
// integer cannot hold).
bool wholeNumber(const QJsonValue &value, double max, qint64 fallback, qint64 *out)
{
    if (!value.isDouble()) {
        *out = fallback;
        return true;
    }
    const double number = value.toDouble();
    if (!(number >= 0 && number <= max) || std::floor(number) != number)
        return false;
    *out = static_cast<qint64>(number);
    return true;
}

// A record may name a document only for the member (or, signed out, the device's guest) who
// uploaded it, or for one whose cloud disk already reaches it; any other docs id would open
// somebody else's document to the record's owner.
bool mayFileDocument(const QString &docsId)
{
    if (docsId.isEmpty())
        return true;
    const quint32 me = KivoAppDCSession::instance().memberId();
    const QString caller = me ? QString::number(me) : QString::fromUtf8(KivoAppDCState::instance().guestId());
    const QString uploader = KivoLocalBackend::uploaderOf(docsId);
    if (!uploader.isEmpty() && uploader == caller)
        return true;
    return KivoLocalBackend::mayReadDocument(docsId, me ? QString::number(me) : QString());
}

KivoAppDCResult insertFile(int space, const QString &parent, const QString &name, qint64 size, qint64 type,
                           const QString &docsId)
{
    qint64 owner = 0;
    if (!kivoAppDCStoreReady())
        return KivoAppDCResult::error(KIVO_APPDC_ERR_NOT_READY);
    if (!ownerOf(space, &owner))
        return KivoAppDCResult::error(spaceRefusal(space));
    if (!validName(name) || !validParent(space, owner, parent))
        return KivoAppDCResult::error(KIVO_APPDC_ERR_BAD_ARGUMENT);
    if (!mayFileDocument(docsId))
        return KivoAppDCResult::error(kErrNotAllowed);
    if (nameTaken(space, owner, parent, name))
        return KivoAppDCResult::error(kErrFileExists);
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (!KivoLocalBackend::exec(QStringLiteral("INSERT INTO files (id, space, owner_id, parent_id, name, size, type, docs_id,"
                                               " timestamp_ms, creator_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                                {id, space, owner, rootOf(parent), name, size, type, docsId,
                                 QDateTime::currentMSecsSinceEpoch(), KivoAppDCSession::instance().memberId()}))
        return KivoAppDCResult::error(KIVO_APPDC_ERR_STORE);
    return KivoAppDCResult::text(kivoAppDCCompact(record(fileRow(space, owner, id))));
}

// A signed-in member may share the files of its own space, of its company's space and of this
// device's space (where there is one); another member's files stay out of reach.
bool mayShare(const QVariantMap &file, quint32 member)
{
    const qint64 owner = file.value(QStringLiteral("owner_id")).toLongLong();
    switch (file.value(QStringLiteral("space")).toInt()) {
    case 0:
        return owner == member;
    case 1: {
        const quint32 company = KivoAppDCSession::companyOf(member);
        return company != 0 && owner == company;
    }
    case 2:
        return deviceSpaceServed();
    default:
        return false;
    }
}

#define NEED_SPACE(space, owner) \
    if (!kivoAppDCStoreReady()) \
        return KivoAppDCResult::error(KIVO_APPDC_ERR_NOT_READY); \
    qint64 owner = 0; \
    if (!ownerOf(space, &owner)) \
        return KivoAppDCResult::error(spaceRefusal(space));

} // namespace

extern "C" {

KivoSeq kivo_appdc_sharedfile_get_list_folder(int space, const char *json)
{
    const QString body = kivoAppDCText(json);
    return KivoAppDCEngine::instance().request(__func__, {space, body}, KivoAppDCReply::FileListFolder, [space, body]() {
        NEED_SPACE(space, owner)
        const QString folder = kivoAppDCObject(body.toUtf8().constData()).value(QStringLiteral("file_id")).toString();
        if (!validParent(space, owner, folder))
            return KivoAppDCResult::error(kErrNoFile);
        QJsonArray list;
        for (const QVariantMap &row : children(space, owner, folder))
            list.append(record(row));
        return KivoAppDCResult::text(kivoAppDCCompact(QJsonObject{{QStringLiteral("file_list"), list}}));
    });
}

KivoSeq kivo_appdc_sharedfile_get_all_folder(int space, const char *json)
{
    const QString body = kivoAppDCText(json);
    return KivoAppDCEngine::instance().request(__func__, {space, body}, KivoAppDCReply::FileAllFolder, [space, body]() {
        NEED_SPACE(space, owner)
        const QString start = kivoAppDCObject(body.toUtf8().constData()).value(QStringLiteral("file_id")).toString();
        if (!validParent(space, owner, start))
            return KivoAppDCResult::error(kErrNoFile);
        // Everything below the start as a tree: each folder's record carries its content in
        // "file_list", oldest first. Built without recursion: the walk lists parents before
        // their children, so building in reverse order finds every child's tree ready.
        struct Entry
        {
            QVariantMap row;
            QStringList children;
        };
        QHash<QString, Entry> entries;
        QStringList order;
        QStringList topLevel;
        QStringList pending{rootOf(start)};
        QSet<QString> seen{rootOf(start)};
        while (!pending.isEmpty()) {
            const QString folder = pending.takeFirst();
            QList<QVariantMap> rows = children(space, owner, folder);
            std::stable_sort(rows.begin(), rows.end(), [](const QVariantMap &a, const QVariantMap &b) {
                return a.value(QStringLiteral("timestamp_ms")).toLongLong() < b.value(QStringLiteral("timestamp_ms")).toLongLong();
            });
            for (const QVariantMap &row : qAsConst(rows)) {
                const QString id = row.value(QStringLiteral("id")).toString();
                if (seen.contains(id))
                    continue;
                seen.insert(id);
                entries.insert(id, Entry{row, {}});
                order.append(id);
                (folder == rootOf(start) ? topLevel : entries[folder].children).append(id);
                if (isFolder(row))
                    pending.append(id);
            }
        }
        QHash<QString, QJsonObject> built;
        for (auto it = order.crbegin(); it != order.crend(); ++it) {
            const Entry &entry = entries[*it];
            QJsonObject item = record(entry.row);
            if (isFolder(entry.row)) {
                QJsonArray content;
                for (const QString &child : entry.children)
                    content.append(built.take(child));
                item.insert(QStringLiteral("file_list"), content);
            }
            built.insert(*it, item);
        }
        QJsonArray list;
        for (const QString &id : qAsConst(topLevel))
            list.append(built.take(id));
        return KivoAppDCResult::text(kivoAppDCCompact(QJsonObject{{QStringLiteral("file_list"), list}}));
    });
}

KivoSeq kivo_appdc_sharedfile_create_folder(int space, const char *json)
{
    const QString body = kivoAppDCText(json);
    return KivoAppDCEngine::instance().request(__func__, {space, body}, KivoAppDCReply::FileCreateFolder, [space, body] {
        const QJsonObject info = kivoAppDCObject(body.toUtf8().constData()).value(QStringLiteral("file_info")).toObject();
        return insertFile(space, info.value(QStringLiteral("parent_id")).toString(), info.value(QStringLiteral("name")).toString(),
                          0, kFolderType, QString());
    });
}

KivoSeq kivo_appdc_sharedfile_create_file(int space, const char *docsId, const char *json)
{
    const QString docs = kivoAppDCText(docsId);
    const QString body = kivoAppDCText(json);
    return KivoAppDCEngine::instance().request(__func__, {space, docs, body}, KivoAppDCReply::FileCreateFile, [space, docs, body] {
        const QJsonObject info = kivoAppDCObject(body.toUtf8().constData()).value(QStringLiteral("file_info")).toObject();
        qint64 type = 0;
        qint64 size = 0;
        if (!wholeNumber(info.value(QStringLiteral("type")), kMaxType, 64, &type) || type == kFolderType
            || !wholeNumber(info.value(QStringLiteral("size")), kMaxFileSize, 0, &size))
            return KivoAppDCResult::error(KIVO_APPDC_ERR_BAD_ARGUMENT);
        QString docsFileId = docs;
        if (docsFileId.isEmpty())
            docsFileId = info.value(QStringLiteral("kivodocs_file_id")).toString();
        return insertFile(space, info.value(QStringLiteral("parent_id")).toString(), info.value(QStringLiteral("name")).toString(),
                          size, type, docsFileId);
    });
}

KivoSeq kivo_appdc_sharedfile_rename(int space, const char *json)
{
    const QString body = kivoAppDCText(json);
    return KivoAppDCEngine::instance().request(__func__, {space, body}, KivoAppDCReply::FileRename, [space, body]() {
        NEED_SPACE(space, owner)
        const QJsonObject info = kivoAppDCObject(body.toUtf8().constData()).value(QStringLiteral("file_info")).toObject();
        const QString id = info.value(QStringLiteral("id")).toString();
        const QString name = info.value(QStringLiteral("name")).toString();
        const QVariantMap row = fileRow(space, owner, id);
        if (row.isEmpty())
            return KivoAppDCResult::error(kErrNoFile);
        if (!validName(name))
            return KivoAppDCResult::error(KIVO_APPDC_ERR_BAD_ARGUMENT);
        if (nameTaken(space, owner, row.value(QStringLiteral("parent_id")).toString(), name, id))
            return KivoAppDCResult::error(kErrFileExists);
        KivoLocalBackend::exec(QStringLiteral("UPDATE files SET name = ?, timestamp_ms = ? WHERE id = ? AND space = ? AND owner_id = ?"),
                               {name, QDateTime::currentMSecsSinceEpoch(), id, space, owner});
        return KivoAppDCResult::text(kivoAppDCCompact(record(fileRow(space, owner, id))));
    });
}

KivoSeq kivo_appdc_sharedfile_move(int space, const char *targetFolderId, const char *json)
{
    const QString target = kivoAppDCText(targetFolderId);
    const QString body = kivoAppDCText(json);
    return KivoAppDCEngine::instance().request(__func__, {space, target, body}, KivoAppDCReply::FileMove, [space, target, body]() {
        NEED_SPACE(space, owner)
        if (!validParent(space, owner, target))
            return KivoAppDCResult::error(kErrNoFile);
        const QJsonArray ids = kivoAppDCObject(body.toUtf8().constData()).value(QStringLiteral("file_id_list")).toArray();
        QSet<QString> names;
        for (const QJsonValue &v : ids) {
            const QString id = v.toString();
            const QVariantMap row = fileRow(space, owner, id);
            if (row.isEmpty())
                return KivoAppDCResult::error(kErrNoFile);
            // A folder cannot go into itself or below itself.
            if (!rootOf(target).isEmpty() && isInside(space, owner, target, id))
                return KivoAppDCResult::error(KIVO_APPDC_ERR_BAD_ARGUMENT);
            // Nor can two entries of one name end up in the same folder.
            const QString name = row.value(QStringLiteral("name")).toString();
            if (names.contains(name) || nameTaken(space, owner, target, name, id))
                return KivoAppDCResult::error(kErrFileExists);
            names.insert(name);
        }
        for (const QJsonValue &v : ids)
            KivoLocalBackend::exec(QStringLiteral("UPDATE files SET parent_id = ? WHERE id = ? AND space = ? AND owner_id = ?"),
                                   {rootOf(target), v.toString(), space, owner});
        return KivoAppDCResult::error(0);
    });
}

KivoSeq kivo_appdc_sharedfile_delete(int space, const char *json)
{
    const QString body = kivoAppDCText(json);
    return KivoAppDCEngine::instance().request(__func__, {space, body}, KivoAppDCReply::FileDelete, [space, body]() {
        NEED_SPACE(space, owner)
        const QJsonArray list = kivoAppDCObject(body.toUtf8().constData()).value(QStringLiteral("file_list")).toArray();
        QStringList ids;
        for (const QJsonValue &v : list)
            ids << v.toObject().value(QStringLiteral("file_id")).toString();
        // Another member's (or another space's) file is refused before anything is deleted; an
        // id that is gone already needs nothing.
        for (const QString &id : qAsConst(ids)) {
            if (!rootOf(id).isEmpty() && fileRow(space, owner, id).isEmpty()
                && !KivoLocalBackend::row(QStringLiteral("SELECT id FROM files WHERE id = ?"), {id}).isEmpty())
                return KivoAppDCResult::error(kErrNotAllowed);
        }
        for (const QString &id : qAsConst(ids))
            removeTree(space, owner, id);
        return KivoAppDCResult::error(0);
    });
}

KivoSeq kivo_appdc_sharedfile_share(int sharedFileType, const char *fileId, uint32_t validSeconds, uint32_t reserved)
{
    const QString id = kivoAppDCText(fileId);
    return KivoAppDCEngine::instance().request(__func__, {sharedFileType, id, validSeconds, reserved}, KivoAppDCReply::FileShare,
                                               [id, validSeconds] {
                                                   NEED_MEMBER(me)
                                                   const QVariantMap row = KivoLocalBackend::row(
                                                       QStringLiteral("SELECT id, docs_id, space, owner_id FROM files WHERE id = ?"), {id});
                                                   if (row.isEmpty())
                                                       return KivoAppDCResult::error(kErrFileDeleted);
                                                   if (!mayShare(row, me))
                                                       return KivoAppDCResult::error(kErrFileDeleted);
                                                   QByteArray raw(24, '\0');
                                                   for (int i = 0; i < raw.size(); ++i)
                                                       raw[i] = static_cast<char>(QRandomGenerator::system()->bounded(256));
                                                   const QString token = QString::fromLatin1(
                                                       raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
                                                   const qint64 expires = QDateTime::currentMSecsSinceEpoch()
                                                                          + qint64(validSeconds ? validSeconds : 86400) * 1000;
                                                   KivoLocalBackend::exec(
                                                       QStringLiteral("INSERT INTO file_shares (token, file_id, docs_id, expires_ms) VALUES (?, ?, ?, ?)"),
                                                       {token, id, row.value(QStringLiteral("docs_id")), expires});
                                                   return KivoAppDCResult::text(token.toUtf8());
                                               });
}

KIVO_APPDC_DEFINE_REG(kivo_appdc_sharedfile_reg_move_callback, KivoAppDCStatusCallback, KivoAppDCReply::FileMove)

KIVO_APPDC_DEFINE_REG(kivo_appdc_sharedfile_reg_get_all_folder_callback, KivoAppDCTextCallback, KivoAppDCReply::FileAllFolder)

KIVO_APPDC_DEFINE_REG(kivo_appdc_sharedfile_reg_rename_callback, KivoAppDCTextCallback, KivoAppDCReply::FileRename)

KIVO_APPDC_DEFINE_REG(kivo_appdc_sharedfile_reg_create_folder_callback, KivoAppDCTextCallback, KivoAppDCReply::FileCreateFolder)

KIVO_APPDC_DEFINE_REG(kivo_appdc_sharedfile_reg_create_file_callback, KivoAppDCTextCallback, KivoAppDCReply::FileCreateFile)

KIVO_APPDC_DEFINE_REG(kivo_appdc_sharedfile_reg_get_list_folder_callback, KivoAppDCTextCallback, KivoAppDCReply::FileListFolder)

KIVO_APPDC_DEFINE_REG(kivo_appdc_sharedfile_reg_delete_callback, KivoAppDCStatusCallback, KivoAppDCReply::FileDelete)

KIVO_APPDC_DEFINE_REG(kivo_appdc_sharedfile_reg_share_callback, KivoAppDCTextCallback, KivoAppDCReply::FileShare)

} // extern "C"
