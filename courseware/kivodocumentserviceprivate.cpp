/*
 * Takes the replies of the document library and the cloud disk and turns them into changes of
 * document models, of the tree that mirrors the disk, and into completion calls. A static callback
 * copies its arguments into Qt values and emits a signal of the private object; a queued
 * connection then runs the matching handler, which finds the request by its sequence number in a
 * pending table, in documentsBySeq or in diskDocumentsBySeq. Page images and loaded sub-files
 * bypass that queue and go out directly. The mutex covers what callbacks read themselves:
 * loadingDocsIds and deleteIds.
 */
#include "courseware/kivodocumentserviceprivate.h"

#include "courseware/kivodocumentservice.h"
#include "platform/kivoappdc/kivoappdc.h"
#include "platform/oscompat/kivojsonreader.h"
#include "platform/oscompat/kivolog.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivopreference.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QSize>

#include <algorithm>

namespace {

const char kModule[] = "Document";
const int kFolderType = KivoDocumentModelQt::TypeFolder;

// Registration hands over this as a KivoDocumentServicePrivate pointer, so the cast back from
// void* must name exactly that class; registering a pointer to a base or to the public service
// would make it wrong.
KivoDocumentServicePrivate *docsContext(void *context)
{
    return static_cast<KivoDocumentServicePrivate *>(context);
}

// A null progress gives an empty map, from which the handlers read 0 for the missing keys. The
// keys expected_time and process are the contract with onDocsUploadingNotify and
// onDocsDownloadProgressNotify.
QVariantMap progressMap(const KivoDocsProgress *progress)
{
    QVariantMap map;
    if (progress) {
        map.insert(QStringLiteral("expected_time"), qint64(progress->expected_time));
        map.insert(QStringLiteral("process"), progress->process);
    }
    return map;
}

// Reads a fixed character array that need not end in a zero byte: an array of 8 bytes holding
// "abc" and a zero yields 3 bytes, one filled to its last byte yields all 8. Callers pass sizeof
// of an array member; with a pointer member that would be the pointer's size and cut the text.
QString boundedText(const char *text, size_t size)
{
    return QString::fromUtf8(text, int(qstrnlen(text, uint(size))));
}

// Takes the pending entry of seq out of its table; "CALLBACK IS NOT FOUND" when there is none.
template <typename Table>
bool takePending(const KivoLogSite &site, Table &table, uint seq, typename Table::mapped_type *entry)
{
    // The entry leaves the table before its completion is called, so a second reply with the same
    // number finds nothing, and a completion that sends a new request can insert into the table
    // freely.
    const auto it = table.find(seq);
    if (it == table.end()) {
        kivoLogWrite(KivoLogLevel::Warn, "[WARN][%s][%s] CALLBACK IS NOT FOUND!!!", site.module, site.function.c_str());
        return false;
    }
    *entry = it.value();
    // The entry is copied out first, because erasing invalidates the iterator.
    table.erase(it);
    return true;
}

} // namespace

// The order in here matters: meta-types, tree root and connections have to exist before the
// library callbacks are registered, since from then on a library thread may emit.
KivoDocumentServicePrivate::KivoDocumentServicePrivate(KivoDocumentService *service)
    : QObject(service)
    , q(service)
{
    // Queued delivery stores a copy of each argument in an event, so Qt has to know the custom
    // types by name.
    qRegisterMetaType<DocumentModel>("DocumentModel");
    qRegisterMetaType<DocumentNode>("DocumentNode");
    qRegisterMetaType<KivoDocsErrorCode>("KivoDocsErrorCode");
    // Just the pointer becomes a value here. Copying it does not prolong the life of the sub-files
    // behind it.
    qRegisterMetaType<const KivoDocsSubFile *>("KivoDocsSubFile*");
    qRegisterMetaType<KivoDocsType>("KivoDocsType");

    // The root lives as long as this object and is used without a null check by addMyDocument,
    // spaceRoot and onGetListEvent. The two spaces below it come later, through
    // addVirtualShareFolder.
    root = DocumentNode(new KivoDocumentNodeQt(createVirtualRootFolder()));

    // Queued even when a library answers on the calling thread: a reply is handled only after
    // the request that caused it has stored its pending entry.
    connect(this, &KivoDocumentServicePrivate::docsUploadingNotify, this, &KivoDocumentServicePrivate::onDocsUploadingNotify, Qt::QueuedConnection);
    connect(this, &KivoDocumentServicePrivate::docsLoadNotify, this, &KivoDocumentServicePrivate::onDocsLoadNotify, Qt::QueuedConnection);
    connect(this, &KivoDocumentServicePrivate::docsConvertStatusNotify, this,
            &KivoDocumentServicePrivate::onDocsConvertStatusNotify, Qt::QueuedConnection);
    connect(this, &KivoDocumentServicePrivate::docsQueryFileInfoNotify, this,
            &KivoDocumentServicePrivate::onDocsQueryFileInfoNotify, Qt::QueuedConnection);
    connect(this, &KivoDocumentServicePrivate::docsCancelUploadNotify, this,
            &KivoDocumentServicePrivate::onDocsCancelUploadNotify, Qt::QueuedConnection);
    connect(this, &KivoDocumentServicePrivate::docsDownloadCacheNotify, this,
            &KivoDocumentServicePrivate::onDocsDownloadCacheNotify, Qt::QueuedConnection);
    connect(this, &KivoDocumentServicePrivate::docsQueryCacheNotify, this,
            &KivoDocumentServicePrivate::onDocsQueryCacheNotify, Qt::QueuedConnection);
    connect(this, &KivoDocumentServicePrivate::docsCancelCacheNotify, this,
            &KivoDocumentServicePrivate::onDocsCancelCacheNotify, Qt::QueuedConnection);
    connect(this, &KivoDocumentServicePrivate::docsDownloadProgressNotify, this,
            &KivoDocumentServicePrivate::onDocsDownloadProgressNotify, Qt::QueuedConnection);
    connect(this, &KivoDocumentServicePrivate::docsFileSaveAsNotify, this,
            &KivoDocumentServicePrivate::onDocsFileSaveAsNotify, Qt::QueuedConnection);
    connect(this, &KivoDocumentServicePrivate::docsGetListFolderNotify, this,
            &KivoDocumentServicePrivate::onDocsGetListFolderNotify, Qt::QueuedConnection);
    connect(this, &KivoDocumentServicePrivate::docsMoveToFolderNotify, this,
            &KivoDocumentServicePrivate::onDocsMoveToFolder, Qt::QueuedConnection);
    connect(this, &KivoDocumentServicePrivate::docsGetAllFolderNotify, this,
            &KivoDocumentServicePrivate::onDocsGetAllFolder, Qt::QueuedConnection);
    connect(this, &KivoDocumentServicePrivate::docsRenameNotify, this,
            &KivoDocumentServicePrivate::onDocsRenameNotify, Qt::QueuedConnection);
    connect(this, &KivoDocumentServicePrivate::docsCreateFolderNotify, this,
            &KivoDocumentServicePrivate::onDocsCreateFolderNotify, Qt::QueuedConnection);
    connect(this, &KivoDocumentServicePrivate::docsCreateFileNotify, this,
            &KivoDocumentServicePrivate::onDocsCreateFileNotify, Qt::QueuedConnection);
    connect(this, &KivoDocumentServicePrivate::docsDeleteFileNotify, this,
            &KivoDocumentServicePrivate::onDocsDeleteFileNotify, Qt::QueuedConnection);
    connect(this, &KivoDocumentServicePrivate::docsShareSharedFileNotify, this,
            &KivoDocumentServicePrivate::onDocsShareSharedFileNotify, Qt::QueuedConnection);

    // Comes after the connections: a signal emitted before its connection exists is lost, and the
    // request behind it would never complete.
    connectCallback();
    // Gives the library a user id from the start. The UTF-8 buffer is a temporary that ends with
    // this statement.
    kivo_docs_set_user_id(defaultUserId().toUtf8().constData());
}

// Each step on the way to the preference may be absent; the result is then an empty id.
QString KivoDocumentServicePrivate::defaultUserId()
{
    KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService();
    KivoPreference *preference = misc ? misc->preference() : nullptr;
    return preference ? preference->defaultUserId() : QString();
}

// The destructor body runs before the members are destroyed, so the library stops being given this
// object as context while mutex and tables still exist.
KivoDocumentServicePrivate::~KivoDocumentServicePrivate()
{
    disconnectCallback();
}

// Every callback gets this as its context. A new callback needs three places: a line here, its
// counterpart in disconnectCallback, and a queued connection in the constructor if a handler is to
// run on the object's own thread.
void KivoDocumentServicePrivate::connectCallback()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    kivo_appdc_sharedfile_reg_move_callback(&kivo_appdc_sharedfile_move_callback, this);
    kivo_appdc_sharedfile_reg_get_all_folder_callback(&kivo_appdc_sharedfile_get_all_folder_callback, this);
    kivo_appdc_sharedfile_reg_rename_callback(&kivo_appdc_sharedfile_rename_callback, this);
    kivo_appdc_sharedfile_reg_create_folder_callback(&kivo_appdc_sharedfile_create_folder_callback, this);
    kivo_appdc_sharedfile_reg_create_file_callback(&kivo_appdc_sharedfile_create_file_callback, this);
    kivo_appdc_sharedfile_reg_get_list_folder_callback(&kivo_appdc_sharedfile_get_list_folder_callback, this);
    kivo_appdc_sharedfile_reg_delete_callback(&kivo_appdc_sharedfile_delete_callback, this);
    kivo_appdc_sharedfile_reg_share_callback(&kivo_appdc_sharedfile_share_callback, this);

    kivo_docs_reg_uploading_notify(&kivo_docs_uploading_notify, this);
    kivo_docs_reg_cancel_upload_notify(&kivo_docs_cancel_upload_notify, this);
    kivo_docs_reg_load_notify(&kivo_docs_load_notify, this);
    // The one callback without a queued handler: its data goes straight to the service's signals
    // on the calling thread.
    kivo_docs_reg_get_page_image_notify(&kivo_docs_get_page_image_notify, this);
    kivo_docs_reg_convert_status_notify(&kivo_docs_convert_status_notify, this);
    kivo_docs_reg_query_file_info_notify(&kivo_docs_query_file_info_notify, this);
    kivo_docs_reg_download_cache_notify(&kivo_docs_download_cache_notify, this);
    kivo_docs_reg_cancel_cache_notify(&kivo_docs_cancel_cache_notify, this);
    kivo_docs_reg_cache_exist_notify(&kivo_docs_query_cache_notify, this);
    kivo_docs_reg_downloading_notify(&kivo_docs_downloading_notify, this);
    kivo_docs_reg_file_saveas_notify(&kivo_docs_file_save_as_notify, this);
}

// Mirrors connectCallback line by line. A registration left out here would keep handing out a
// pointer to a destroyed object.
void KivoDocumentServicePrivate::disconnectCallback()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    kivo_appdc_sharedfile_reg_move_callback(nullptr, nullptr);
    kivo_appdc_sharedfile_reg_get_all_folder_callback(nullptr, nullptr);
    kivo_appdc_sharedfile_reg_rename_callback(nullptr, nullptr);
    kivo_appdc_sharedfile_reg_create_folder_callback(nullptr, nullptr);
    kivo_appdc_sharedfile_reg_create_file_callback(nullptr, nullptr);
    kivo_appdc_sharedfile_reg_get_list_folder_callback(nullptr, nullptr);
    kivo_appdc_sharedfile_reg_delete_callback(nullptr, nullptr);
    kivo_appdc_sharedfile_reg_share_callback(nullptr, nullptr);

    kivo_docs_reg_uploading_notify(nullptr, nullptr);
    kivo_docs_reg_cancel_upload_notify(nullptr, nullptr);
    kivo_docs_reg_load_notify(nullptr, nullptr);
    kivo_docs_reg_get_page_image_notify(nullptr, nullptr);
    kivo_docs_reg_convert_status_notify(nullptr, nullptr);
    kivo_docs_reg_query_file_info_notify(nullptr, nullptr);
    kivo_docs_reg_download_cache_notify(nullptr, nullptr);
    kivo_docs_reg_cancel_cache_notify(nullptr, nullptr);
    kivo_docs_reg_cache_exist_notify(nullptr, nullptr);
    kivo_docs_reg_downloading_notify(nullptr, nullptr);
    kivo_docs_reg_file_saveas_notify(nullptr, nullptr);
}

// Files the completion in the general callbacks table, apart from the tables kept per operation
// such as loadPending. The completion is moved in, so cb is spent afterwards.
bool KivoDocumentServicePrivate::insertCallback(uint seq, QPointer<QObject> caller, onDocumentCallback cb)
{
    return callbacks.store(seq, caller.data(), std::move(cb));
}

// ---------------------------------------------------------------------------------------------
// Library callbacks: library threads; copy, emit, nothing else.

void KivoDocumentServicePrivate::kivo_docs_uploading_notify(KivoDocsSeq seq, KivoDocsErrorCode error,
                                                            const char *hash, const KivoDocsProgress *progress,
                                                            void *context)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (!context)
        return;
    QVariantMap map = progressMap(progress);
    // The key hash is present in every upload notice, empty when the library gave none, while the
    // progress keys are there only with a progress record.
    map.insert(QStringLiteral("hash"), QString::fromUtf8(hash ? hash : ""));
    emit docsContext(context)->docsUploadingNotify(seq, error, map);
}

void KivoDocumentServicePrivate::kivo_docs_cancel_upload_notify(KivoDocsSeq seq, KivoDocsErrorCode error,
                                                                void *context)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (!context)
        return;
    emit docsContext(context)->docsCancelUploadNotify(seq, error, QVariantMap());
}

void KivoDocumentServicePrivate::kivo_docs_convert_status_notify(KivoDocsSeq seq, KivoDocsErrorCode error,
                                                                 const KivoDocsConvertInfo *info, void *context)
{
    // A status without info is dropped before the queue, so the upload's model and pending entry
    // stay as they are for the next status.
    if (!info) {
        KIVO_LOG(kModule, "[%s][%s] info is empty");
        return;
    }
    if (!context)
        return;
    QVariantMap map;
    // The info record is read completely here, into values the queued signal can own, because the
    // handler runs after this callback has returned.
    map.insert(QStringLiteral("file_docs_id"), boundedText(info->file_docs_id, sizeof(info->file_docs_id)));
    map.insert(QStringLiteral("convert_status"), int(info->convert_status));
    map.insert(QStringLiteral("file_type"), uint(info->file_type));
    emit docsContext(context)->docsConvertStatusNotify(seq, error, map);
}

// One load is reported on two routes: the queued docsLoadNotify completes the caller, and
// docsLoadDirectNotify hands the sub-files to direct receivers on this thread.
void KivoDocumentServicePrivate::kivo_docs_load_notify(KivoDocsSeq seq, KivoDocsErrorCode error, KivoDocsType type,
                                                       const KivoDocsSubFile *files, int count, void *context)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (!context)
        return;
    KivoDocumentServicePrivate *self = docsContext(context);
    emit self->docsLoadNotify(seq, error, QVariantMap{{QStringLiteral("file_type"), int(type)}});
    QString docsId;
    {
        // The lock covers only the lookup and ends before the direct signal. Receivers run inside
        // that emit, and one that reached code locking the same mutex would block itself.
        QMutexLocker locker(&self->mutex);
        // Taken out on failure too, so a finished load leaves no entry behind. An unknown number
        // yields an empty id.
        docsId = self->loadingDocsIds.take(seq);
    }
    // The sub-file array is the library's: receivers read it before this returns.
    if (error == KIVO_DOCS_OK)
        emit self->q->docsLoadDirectNotify(type, docsId, files, count);
}

// Passes on successful images of kind 1 only; other kinds, errors and null images end here without
// a signal. The sequence number is not needed, since the image record carries its document id and
// page.
void KivoDocumentServicePrivate::kivo_docs_get_page_image_notify(KivoDocsSeq seq, KivoDocsErrorCode error, int kind,
                                                                 int form, const KivoDocsPageImage *image,
                                                                 void *context)
{
    Q_UNUSED(seq);
    if (!context || error != KIVO_DOCS_OK || kind != 1 || !image)
        return;
    KivoDocumentService *service = docsContext(context)->q;
    const QString docsId = boundedText(image->docs_id, sizeof(image->docs_id));
    // Form 0 delivers the pixels in memory. They are not copied: the pointer is the library's, and
    // the const_cast merely fits the signal's parameter type, so receivers should treat the data
    // as read-only.
    if (form == 0) {
        emit service->docsFilePageImageAvailable(docsId, image->page, image->width, image->height,
                                                 const_cast<unsigned char *>(image->data));
    } else if (form == 1 || form == 2) {
        // Forms 1 and 2 deliver a file path instead of pixels; form 2 is what sets the signal's
        // isSmallImage argument.
        const QString path = QString::fromLatin1(image->file_path, int(qstrnlen(image->file_path, sizeof(image->file_path))));
        emit service->docsFilePageImaegPathAvailable(docsId, image->page, image->width, image->height, path, form == 2);
    }
}

void KivoDocumentServicePrivate::kivo_docs_download_cache_notify(KivoDocsSeq seq, KivoDocsErrorCode error,
                                                                 void *context)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (!context)
        return;
    emit docsContext(context)->docsDownloadCacheNotify(seq, error, QVariantMap());
}

void KivoDocumentServicePrivate::kivo_docs_downloading_notify(KivoDocsSeq seq, KivoDocsErrorCode error,
                                                              const KivoDocsProgress *progress, void *context)
{
    if (!context)
        return;
    emit docsContext(context)->docsDownloadProgressNotify(seq, error, progressMap(progress));
}

void KivoDocumentServicePrivate::kivo_docs_cancel_cache_notify(KivoDocsSeq seq, KivoDocsErrorCode error,
                                                               void *context)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (!context)
        return;
    emit docsContext(context)->docsCancelCacheNotify(seq, error, QVariantMap());
}

void KivoDocumentServicePrivate::kivo_docs_query_cache_notify(KivoDocsSeq seq, KivoDocsErrorCode error, bool exist,
                                                              void *context)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (!context)
        return;
    // The answer and the error code travel separately; onDocsQueryCacheNotify combines them.
    emit docsContext(context)->docsQueryCacheNotify(seq, error, QVariantMap{{QStringLiteral("cache_exist"), exist}});
}

void KivoDocumentServicePrivate::kivo_docs_query_file_info_notify(KivoDocsSeq seq, KivoDocsErrorCode error,
                                                                  const KivoDocsFileInfo *info, void *context)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (!context)
        return;
    QVariantMap map;
    // Without info the map stays empty but the signal still goes out, so that the waiting request
    // is completed with its error code.
    if (info) {
        map.insert(QStringLiteral("file_size"), qulonglong(info->file_size));
        map.insert(QStringLiteral("file_name"), boundedText(info->file_name, sizeof(info->file_name)));
        map.insert(QStringLiteral("hash"), boundedText(info->hash, sizeof(info->hash)));
        map.insert(QStringLiteral("file_url"), boundedText(info->file_url, sizeof(info->file_url)));
        map.insert(QStringLiteral("file_type"), uint(info->file_type));
        map.insert(QStringLiteral("file_width"), uint(info->file_width));
        map.insert(QStringLiteral("file_height"), uint(info->file_height));
    }
    emit docsContext(context)->docsQueryFileInfoNotify(seq, error, map);
}

void KivoDocumentServicePrivate::kivo_docs_file_save_as_notify(KivoDocsSeq seq, KivoDocsErrorCode error,
                                                               void *context)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (!context)
        return;
    emit docsContext(context)->docsFileSaveAsNotify(seq, error, QVariantMap());
}

// Wraps the single record of a rename or create reply in a list, because a queued signal carries
// it as QVariantList. Text that does not parse or is not a JSON object gives an empty list, which
// the handlers take as no record and leave the model's fields alone.
QVariantList KivoDocumentServicePrivate::recordListFromText(const char *json)
{
    QVariantList documents;
    QJsonParseError parseError;
    const QJsonDocument document = KivoJsonReader::read(QByteArray(json ? json : ""), &parseError);
    if (parseError.error == QJsonParseError::NoError && document.isObject())
        documents.append(fileRecordToMap(document.object()));
    return documents;
}

void KivoDocumentServicePrivate::kivo_appdc_sharedfile_move_callback(uint32_t seq, int error, void *userData)
{
    if (!userData)
        return;
    emit docsContext(userData)->docsMoveToFolderNotify(seq, error);
}

void KivoDocumentServicePrivate::kivo_appdc_sharedfile_get_all_folder_callback(uint32_t seq, int error,
                                                                               const char *json, void *userData)
{
    if (!userData)
        return;
    // The JSON is copied but not parsed: the folder-tree completion receives the disk's text as it
    // came.
    emit docsContext(userData)->docsGetAllFolderNotify(seq, error, QByteArray(json ? json : ""));
}

void KivoDocumentServicePrivate::kivo_appdc_sharedfile_rename_callback(uint32_t seq, int error, const char *json,
                                                                       void *userData)
{
    if (!userData)
        return;
    emit docsContext(userData)->docsRenameNotify(seq, error, recordListFromText(json));
}

void KivoDocumentServicePrivate::kivo_appdc_sharedfile_create_folder_callback(uint32_t seq, int error,
                                                                              const char *json, void *userData)
{
    if (!userData)
        return;
    emit docsContext(userData)->docsCreateFolderNotify(seq, error, recordListFromText(json));
}

void KivoDocumentServicePrivate::kivo_appdc_sharedfile_create_file_callback(uint32_t seq, int error,
                                                                            const char *json, void *userData)
{
    if (!userData)
        return;
    emit docsContext(userData)->docsCreateFileNotify(seq, error, recordListFromText(json));
}

void KivoDocumentServicePrivate::kivo_appdc_sharedfile_delete_callback(uint32_t seq, int error, void *userData)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (!userData)
        return;
    KivoDocumentServicePrivate *self = docsContext(userData);
    // The reply itself names no entries, just number and error, so the ids are taken from the list
    // kept when the request was sent.
    QVariantList ids;
    {
        // A delete request sent meanwhile replaces the list as a whole, never while it is copied.
        QMutexLocker locker(&self->mutex);
        for (const QString &id : qAsConst(self->deleteIds))
            ids.append(id);
    }
    // Emitted after the lock is released, so the mutex is held only for the copy.
    emit self->docsDeleteFileNotify(seq, error, ids);
}

void KivoDocumentServicePrivate::kivo_appdc_sharedfile_share_callback(uint32_t seq, int error,
                                                                      const char *accessToken, void *userData)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (!userData)
        return;
    emit docsContext(userData)->docsShareSharedFileNotify(seq, error, QString::fromUtf8(accessToken ? accessToken : ""));
}

void KivoDocumentServicePrivate::kivo_appdc_sharedfile_get_list_folder_callback(uint32_t seq, int error,
                                                                                const char *json, void *userData)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (!userData)
        return;
    QVariantList documents;
    QJsonParseError parseError;
    const QJsonDocument document = KivoJsonReader::read(QByteArray(json ? json : ""), &parseError);
    // Expects an object with an array file_list, unlike the single record of recordListFromText.
    // Number and error code are passed on whatever the text holds, so the listing request always
    // gets its reply.
    if (parseError.error == QJsonParseError::NoError) {
        const QJsonObject object = document.object();
        if (object.contains(QStringLiteral("file_list"))) {
            for (const QJsonValue &record : object.value(QStringLiteral("file_list")).toArray())
                documents.append(fileRecordToMap(record.toObject()));
        }
    }
    emit static_cast<KivoDocumentServicePrivate *>(userData)->docsGetListFolderNotify(seq, error, documents);
}

// ---------------------------------------------------------------------------------------------
// Notifications on the GUI thread. Transfers complete their callers here; the models' states
// follow the notifications once uploads and caching are driven from the client.

QVariantMap KivoDocumentServicePrivate::uploadParams(const QString &filePath, const QString &folderId, uint seq)
{
    // Size and name are read when the upload starts and kept with the pending entry;
    // onDocsConvertStatusNotify uses them to create the disk entry, possibly long after.
    const QFileInfo file(filePath);
    // The two root ids name the client's own top folders, while the disk expects an empty parent
    // for the top of a space. A file "a.pdf" sent to "personal_root" as upload 7 gives name
    // "a.pdf", an empty doc_folder and uploadSeq 7.
    const bool top = folderId == QLatin1String("personal_root") || folderId == QLatin1String("folder_root");
    return {{QStringLiteral("size"), qint64(file.size())},
            {QStringLiteral("name"), file.fileName()},
            {QStringLiteral("doc_folder"), top ? QString() : folderId},
            {QStringLiteral("uploadSeq"), seq}};
}

// Handles both progress and failure of an upload. Progress keeps the pending entry, because the
// completion is due only after conversion; an error ends the wait and calls it at once.
void KivoDocumentServicePrivate::onDocsUploadingNotify(uint seq, KivoDocsErrorCode error_code, QVariantMap params)
{
    KIVO_LOG(kModule, "[%s][%s] seq:%d, error code: %d, %lf, %u", int(seq), int(error_code),
             params.value(QStringLiteral("process")).toDouble(), params.value(QStringLiteral("expected_time")).toUInt());
    const auto found = documentsBySeq.constFind(seq);
    if (found == documentsBySeq.constEnd()) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] can't find the model, seq=%d", int(seq));
        return;
    }
    // A copy of the shared pointer, not the iterator, is used from here on: a completion may start
    // or cancel requests, which changes documentsBySeq and can invalidate found.
    const DocumentModel model = found.value();
    if (!model)
        return;
    if (error_code == KIVO_DOCS_OK) {
        model->setState(KivoDocumentModelQt::StateUploading);
        model->setUploadProgress(params.value(QStringLiteral("process")).toFloat());
    } else {
        const KivoLogSite site = KIVO_LOG_SITE(kModule);
        UploadPending pending;
        // takePending comes first, so the entry is removed even when its caller is gone. The
        // completion runs before the state is set below and so still sees the model's former
        // state; modelDataChange follows once the failure is recorded.
        if (takePending(site, uploadPending, seq, &pending) && mayDeliver(site, pending.caller, bool(pending.completion)))
            pending.completion(int(error_code), model, QVariantMap());
        model->setState(KivoDocumentModelQt::StateUploadFailed);
        model->setReady(false);
    }
    emit q->modelDataChange();
}

// Marks the model first, so the completion already sees the failed state. The caller must pass its
// own copy of the pointer and not a reference into documentsBySeq, since the entry is removed here
// while model is still in use. A second failure of the same upload finds no pending entry and
// calls nothing.
void KivoDocumentServicePrivate::onConvertFailed(const DocumentModel &model, uint seq, int errorCode)
{
    model->setState(KivoDocumentModelQt::StateConvertFailed);
    model->setReady(false);
    const KivoLogSite site = KIVO_LOG_SITE(kModule);
    UploadPending pending;
    if (!takePending(site, uploadPending, seq, &pending))
        return;
    documentsBySeq.remove(seq);
    if (mayDeliver(site, pending.caller, bool(pending.completion)))
        pending.completion(errorCode, model, QVariantMap());
}

// Follows a conversion from its first status to success or failure. Two codes are involved:
// error_code says whether the notification itself failed, convert_status how far the conversion
// has come.
void KivoDocumentServicePrivate::onDocsConvertStatusNotify(uint seq, KivoDocsErrorCode error_code, QVariantMap params)
{
    KIVO_LOG(kModule, "[%s][%s] seq: %d, error code: %d", int(seq), int(error_code));
    const auto found = documentsBySeq.constFind(seq);
    if (found == documentsBySeq.constEnd()) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] can't find the model, seq=%d", int(seq));
        return;
    }
    const DocumentModel model = found.value();
    if (!model)
        return;
    if (error_code != KIVO_DOCS_OK) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] convert faild error code: %d", int(error_code));
        onConvertFailed(model, seq, int(error_code));
        return;
    }
    if (params.contains(QStringLiteral("convert_status"))) {
        // The detailed reason is stored on the model. The completion receives the notification's
        // own code, which is KIVO_DOCS_OK on this path, so a caller tells the failure and its
        // cause from the model and not from the code.
        auto failWith = [&](int reason) {
            model->setErrorCode(reason);
            onConvertFailed(model, seq, int(error_code));
        };
        // The values are single bits but are compared as whole numbers: 2, 4 and 8 all mean
        // converting here, while a combination such as 48 (16 + 32) would match no case and change
        // nothing.
        switch (params.value(QStringLiteral("convert_status")).toInt()) {
        case 1:
            model->setState(KivoDocumentModelQt::StateUploading);
            break;
        case 2:
        case 4:
        case 8:
            model->setState(KivoDocumentModelQt::StateConverting);
            break;
        // Success does not complete the caller yet: caller and completion move on to the request
        // that creates the disk entry and are called with its reply. As the pending entry is
        // taken, a repeated 16 does not create a second entry.
        case 16: {
            UploadPending pending;
            if (takePending(KIVO_LOG_SITE(kModule), uploadPending, seq, &pending)) {
                // Translates the notification's names into those of a disk record: file_docs_id
                // becomes kivodocs_file_id, and doc_folder, empty for the top of a space, becomes
                // parent_id.
                const QVariantMap info{
                    {QStringLiteral("kivodocs_file_id"), params.value(QStringLiteral("file_docs_id"))},
                    {QStringLiteral("type"), params.value(QStringLiteral("file_type"))},
                    {QStringLiteral("parent_id"), pending.params.value(QStringLiteral("doc_folder"))},
                    {QStringLiteral("size"), pending.params.value(QStringLiteral("size"))},
                    {QStringLiteral("name"), pending.params.value(QStringLiteral("name"))}};
                // The upload number goes along as the model's key. For that reason the model stays
                // in documentsBySeq here, until onDocsCreateFileNotify takes it out under the same
                // number.
                q->createSharedFileOnDisk(model->sharedFileType(), pending.params.value(QStringLiteral("uploadSeq")).toUInt(),
                                          info, pending.caller, pending.completion);
            }
            // Set without waiting for the disk's answer; if creating the entry fails,
            // onDocsCreateFileNotify changes the state to failed.
            model->setState(KivoDocumentModelQt::StateConverted);
            model->setReady(true);
            break;
        }
        case 32:
            failWith(KivoDocumentModelQt::ErrorConvert32);
            break;
        case 64:
            failWith(KivoDocumentModelQt::ErrorConvert64);
            break;
        case 128:
            failWith(KivoDocumentModelQt::ErrorEncrypted);
            break;
        case 256:
            // One status covers two limits, told apart by the file type: a text file is reported
            // as too long, any other type as too large.
            failWith(params.value(QStringLiteral("file_type")).toInt() == KivoDocumentModelQt::TypeTxt
                         ? KivoDocumentModelQt::ErrorTextTooLong
                         : KivoDocumentModelQt::ErrorTooLarge);
            break;
        case 512:
            failWith(KivoDocumentModelQt::ErrorTooManySheets);
            break;
        default:
            break;
        }
    }
    // Reached by each status, unknown ones included, but not by the error branch above, which
    // returns early.
    emit q->modelDataChange();
}

void KivoDocumentServicePrivate::onDocsFileSaveAsNotify(uint seq, KivoDocsErrorCode error_code, QVariantMap params)
{
    Q_UNUSED(params);
    KIVO_LOG(kModule, "[%s][%s] seq: %d, error code: %d", int(seq), int(error_code));
    // Nobody waits for a save-as; the model was only kept while the library worked.
    documentsBySeq.remove(seq);
}

// Relies on the parameter names seq, error_code and params of the handler it is used in. It suits
// requests that change no model and just have to answer their caller.
#define KIVO_DOCS_COMPLETE(table)                                                                          \
    do {                                                                                                   \
        KIVO_LOG(kModule, "[%s][%s] seq: %d, error code: %d", int(seq), int(error_code));                  \
        table.dispatchValues(KIVO_LOG_SITE(kModule), seq, int(error_code), params);                        \
    } while (false)

// The completion called here and the direct signal of the same load may run on different threads,
// so neither can count on the other having run first.
void KivoDocumentServicePrivate::onDocsLoadNotify(uint seq, KivoDocsErrorCode error_code, QVariantMap params)
{
    KIVO_DOCS_COMPLETE(loadPending);
}

void KivoDocumentServicePrivate::onDocsQueryFileInfoNotify(uint seq, KivoDocsErrorCode error_code, QVariantMap params)
{
    KIVO_DOCS_COMPLETE(fileInfoPending);
}

// A cancelled upload is shown with the state of a failed one; no separate state exists for it
// here. The model is set, the entry removed and only then the completion called, so the caller
// finds everything settled.
void KivoDocumentServicePrivate::onDocsCancelUploadNotify(uint seq, KivoDocsErrorCode error_code, QVariantMap params)
{
    KIVO_LOG(kModule, "[%s][%s] seq: %d, error code: %d", int(seq), int(error_code));
    const auto found = documentsBySeq.constFind(seq);
    if (found == documentsBySeq.constEnd()) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] can't find the model, seq=%d", int(seq));
        return;
    }
    // An entry with a null model skips only the state change; it is still removed and its caller
    // still answered.
    if (const DocumentModel model = found.value()) {
        model->setState(KivoDocumentModelQt::StateUploadFailed);
        emit q->modelDataChange();
    }
    documentsBySeq.remove(seq);
    cancelUploadPending.dispatchValues(KIVO_LOG_SITE(kModule), seq, int(error_code), params);
}




#undef KIVO_DOCS_COMPLETE

// ---------------------------------------------------------------------------------------------
// Local page cache.

void KivoDocumentServicePrivate::onDocsQueryCacheNotify(uint seq, KivoDocsErrorCode error_code, QVariantMap params)
{
    KIVO_LOG(kModule, "[%s][%s] seq: %d, error code: %d", int(seq), int(error_code));
    const auto found = documentsBySeq.constFind(seq);
    if (found == documentsBySeq.constEnd()) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] can't find the model, seq=%d", int(seq));
        return;
    }
    if (const DocumentModel model = found.value()) {
        // Only a successful query that also found the pages counts as cached. A failed query is
        // treated as not cached, whatever cache_exist says.
        const bool cached = error_code == KIVO_DOCS_OK && params.value(QStringLiteral("cache_exist")).toBool();
        model->setState(cached ? KivoDocumentModelQt::StateCached : KivoDocumentModelQt::StateNotCached);
        model->setCached(cached);
        emit q->modelDataChange();
    }
    // The number is used up before the completion runs, so a completion that queries again works
    // on a clean entry. The iterator found is not touched after this.
    documentsBySeq.remove(seq);
    queryCachePending.dispatchValues(KIVO_LOG_SITE(kModule), seq, int(error_code), params);
}

void KivoDocumentServicePrivate::onDocsDownloadProgressNotify(uint seq, KivoDocsErrorCode error_code,
                                                              QVariantMap params)
{
    // Frequent: only failures are written.
    if (error_code != KIVO_DOCS_OK) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] seq: %d, error code: %d", int(seq), int(error_code));
        // The record stays for the final notification.
        downloadCachePending.dispatchValuesKeeping(KIVO_LOG_SITE(kModule), seq, int(error_code), params);
        return;
    }
    // value() returns a null model for an unknown number, so progress that arrives after the
    // download has ended is ignored without a log entry.
    const DocumentModel model = documentsBySeq.value(seq);
    if (!model)
        return;
    model->setState(KivoDocumentModelQt::StateCaching);
    model->setCacheProgress(params.value(QStringLiteral("process")).toFloat());
    emit q->modelDataChange();
}

void KivoDocumentServicePrivate::onDocsDownloadCacheNotify(uint seq, KivoDocsErrorCode error_code, QVariantMap params)
{
    KIVO_LOG(kModule, "[%s][%s] seq: %d, error code: %d", int(seq), int(error_code));
    const auto found = documentsBySeq.constFind(seq);
    if (found == documentsBySeq.constEnd()) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] can't find the model, seq=%d", int(seq));
        return;
    }
    // Keeps the model alive past the removal from documentsBySeq below; it is still needed to find
    // its place in cachingDocuments.
    const DocumentModel model = found.value();
    if (model) {
        if (error_code != KIVO_DOCS_OK) {
            model->setState(KivoDocumentModelQt::StateCacheFailed);
            model->setCached(false);
        } else {
            model->setState(KivoDocumentModelQt::StateCached);
            // The last progress notice may have stopped short of the end, so the full value 1.0 is
            // set explicitly.
            model->setCacheProgress(1.0f);
            model->setCached(true);
        }
        emit q->modelDataChange();
    }
    documentsBySeq.remove(seq);
    // Looks for this very model, not for its document id, and removes a single entry. Other models
    // of the same document keep their place, unlike in onDocsCancelCacheNotify.
    for (int i = 0; i < cachingDocuments.size(); ++i) {
        if (cachingDocuments.at(i) == model) {
            cachingDocuments.remove(i);
            break;
        }
    }
    downloadCachePending.dispatchValues(KIVO_LOG_SITE(kModule), seq, int(error_code), params);
}

void KivoDocumentServicePrivate::onDocsCancelCacheNotify(uint seq, KivoDocsErrorCode error_code, QVariantMap params)
{
    KIVO_LOG(kModule, "[%s][%s] seq: %d, error code: %d", int(seq), int(error_code));
    const auto found = documentsBySeq.constFind(seq);
    if (found == documentsBySeq.constEnd()) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] can't find the model, seq=%d", int(seq));
        return;
    }
    // The id is remembered because several models can stand for one document, and stopping the
    // download concerns them all. It stays empty for a null model, which skips the sweep below;
    // otherwise models without a document id would match one another.
    QString docsId;
    if (const DocumentModel model = found.value()) {
        model->setState(KivoDocumentModelQt::StateNotCached);
        docsId = model->docsId();
    }
    documentsBySeq.remove(seq);
    cancelCachePending.dispatchValues(KIVO_LOG_SITE(kModule), seq, int(error_code), params);
    if (!docsId.isEmpty()) {
        // Runs backwards because remove(i) shifts the later entries down. With A, B, B, C it
        // removes index 2 and then index 1; a forward loop would step over the second B after
        // removing the first.
        for (int i = cachingDocuments.size() - 1; i >= 0; --i) {
            const DocumentModel caching = cachingDocuments.at(i);
            if (caching && caching->docsId() == docsId) {
                caching->setState(KivoDocumentModelQt::StateNotCached);
                cachingDocuments.remove(i);
            }
        }
    }
    emit q->modelDataChange();
}

// ---------------------------------------------------------------------------------------------
// The cloud-disk mirror.

DocumentModel KivoDocumentServicePrivate::createVirtualRootFolder()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    // This top node exists only in the client. It is the parent of personal_root and folder_root
    // and gives both spaces a common tree, so that one recursive search covers them.
    DocumentModel model(new KivoDocumentModelQt);
    model->fromMap({{QStringLiteral("id"), QStringLiteral("disk_root")},
                    {QStringLiteral("name"), QStringLiteral("disk_root")},
                    {QStringLiteral("type"), kFolderType}});
    return model;
}

// Adds the top folders of the spaces, the organisation's only when personalOnly is false. Calling
// it again changes nothing, because addMyDocument refuses an id that is already there; false can
// therefore mean "already present". With both folders the result is that of the organisation's
// folder alone.
bool KivoDocumentServicePrivate::addVirtualShareFolder(bool personalOnly)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    QVariantMap map{{QStringLiteral("parent_id"), QStringLiteral("disk_root")},
                    {QStringLiteral("name"), QString()},
                    {QStringLiteral("type"), kFolderType},
                    {QStringLiteral("timestamp"), 0}};
    // The map serves both folders; only the id is exchanged for the second one.
    map.insert(QStringLiteral("id"), QStringLiteral("personal_root"));
    DocumentModel personal(new KivoDocumentModelQt);
    personal->fromMap(map);
    bool added = addMyDocument(personal);
    if (!personalOnly) {
        map.insert(QStringLiteral("id"), QStringLiteral("folder_root"));
        DocumentModel organisation(new KivoDocumentModelQt);
        organisation->fromMap(map);
        added = addMyDocument(organisation);
    }
    return added;
}

// Appends directly below the tree's root, so it is meant for the space folders and not for the
// contents of a folder. A null model, an empty id and an id already present there are refused.
bool KivoDocumentServicePrivate::addMyDocument(const DocumentModel &document)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (!document || document->id().isEmpty())
        return false;
    KIVO_LOG(kModule, "[%s][%s] document:%s", document->toString().toUtf8().constData());
    if (root->find(document->id(), false)) {
        KIVO_LOG(kModule, "[%s][%s] document is exist");
        return false;
    }
    return !root->append(document).isNull();
}

// Null as long as addVirtualShareFolder has not added that space, for instance for the
// organisation after a personal-only set-up. Callers have to check.
DocumentNode KivoDocumentServicePrivate::spaceRoot(bool isOrg) const
{
    return root->find(isOrg ? QStringLiteral("folder_root") : QStringLiteral("personal_root"), false);
}

DocumentModel KivoDocumentServicePrivate::removeDocument(const QString &id, bool isOrg, bool recursive)
{
    // The tree is left alone unless initBits is exactly 1; the caller gets null, the same answer
    // as for an unknown id.
    if (initBits != 1)
        return nullptr;
    KIVO_LOG(kModule, "[%s][%s] id: %s", id.toUtf8().constData());
    const DocumentNode space = spaceRoot(isOrg);
    const DocumentNode removed = space ? space->remove(id, recursive) : nullptr;
    // The node is gone from the tree, but its model is returned, so a caller can still read the
    // parent id to know which folder to announce.
    return removed ? removed->model() : nullptr;
}

// Searches by the model itself instead of its id. That suits placeholders which have not received
// an id from the disk yet and so cannot be told apart by id.
DocumentModel KivoDocumentServicePrivate::removeDocument(const DocumentModel &document, bool isOrg, bool recursive)
{
    if (initBits != 1)
        return nullptr;
    KIVO_LOG(kModule, "[%s][%s] id: %s", document ? document->id().toUtf8().constData() : "");
    const DocumentNode space = spaceRoot(isOrg);
    const DocumentNode removed = space ? space->remove(document, recursive) : nullptr;
    return removed ? removed->model() : nullptr;
}

// Flattens one disk record into the keys that the model's fromMap reads: the fields of file_info,
// the creator's id as creator_id, and the document fields from the record's top level. It works on
// its arguments alone and is called on library threads.
QVariantMap KivoDocumentServicePrivate::fileRecordToMap(const QJsonObject &record)
{
    QVariantMap map;
    const QJsonObject info = record.value(QStringLiteral("file_info")).toObject();
    for (const char *key : {"parent_id", "id", "size", "type", "name", "timestamp"})
        copyJsonValue(map, info, QString::fromLatin1(key));
    const QJsonObject creator = record.value(QStringLiteral("creator")).toObject();
    // Entered only when the record has it, so the map can tell a missing creator from an empty id.
    if (creator.contains(QStringLiteral("id")))
        map.insert(QStringLiteral("creator_id"), creator.value(QStringLiteral("id")).toString());
    copyJsonValue(map, record, QStringLiteral("kivodocs_file_id"));
    // A converted document's pages: address, page count and the page size ({"width", "height"}),
    // from which a shared document's canvas is sized.
    copyJsonValue(map, record, QStringLiteral("doc_url"));
    copyJsonValue(map, record, QStringLiteral("doc_page_count"));
    const QJsonObject aspect = record.value(QStringLiteral("doc_aspect_ratio")).toObject();
    // A page size needs both sides; with one missing the key is left out instead of holding half a
    // size. A width of 1280 and a height of 720 give QSize(1280, 720).
    if (aspect.contains(QStringLiteral("width")) && aspect.contains(QStringLiteral("height")))
        map.insert(QStringLiteral("doc_aspect_ratio"),
                   QSize(aspect.value(QStringLiteral("width")).toInt(), aspect.value(QStringLiteral("height")).toInt()));
    return map;
}

void KivoDocumentServicePrivate::onDocsGetListFolderNotify(uint seq, int errorCode, QVariantList documents)
{
    onGetListEvent(seq, errorCode, documents);
}

// Merges a folder's listing into the tree. Children the disk still lists are updated in place,
// those it no longer lists are removed, and the rest of the reply becomes new nodes. With a and b
// in the folder and a reply of b and c, a goes, b is updated, c is added, and the completion gets
// b, c.
void KivoDocumentServicePrivate::onGetListEvent(uint seq, int errorCode, QVariantList documents)
{
    // The space is known only from the table that holds the number: the organisation's is searched
    // first, then the personal one. A number found in neither is dropped silently.
    bool isOrg = true;
    auto it = orgListPending.find(seq);
    if (it == orgListPending.end()) {
        isOrg = false;
        it = personalListPending.find(seq);
        if (it == personalListPending.end())
            return;
    }
    // Copied before the erase below, as the completion and folder id are needed to the end and the
    // iterator is not valid after it.
    const ListPending pending = it.value();
    (isOrg ? orgListPending : personalListPending).erase(it);

    const KivoLogSite site = KIVO_LOG_SITE(kModule);
    auto deliver = [&pending, &site](int code, const QVector<DocumentModel> &models) {
        if (mayDeliver(site, pending.caller, bool(pending.completion)))
            pending.completion(code, models);
    };

    // A failed listing leaves the tree untouched, and no list-changed signal follows.
    if (errorCode != 0) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] seq: %d, error code: %d", int(seq), errorCode);
        deliver(errorCode, {});
        return;
    }

    const QString folderId = pending.folderId;
    // Searched at every depth. The folder may have left the tree since the request; the completion
    // then still gets the models, but they are attached nowhere.
    const DocumentNode folder = root->find(folderId, true);

    // Latest record per id, in id order.
    QMap<QString, QVariantMap> index;
    for (const QVariant &entry : documents) {
        if (entry.type() != QVariant::Map)
            continue;
        const QVariantMap map = entry.toMap();
        index.insert(map.value(QStringLiteral("id")).toString(), map);
    }

    QVector<DocumentModel> result;
    if (folder) {
        for (const DocumentNode &child : folder->childNodes()) {
            const DocumentModel model = child->model();
            if (!model)
                continue;
            // The existing model object is kept and refreshed, so whoever holds a pointer to it
            // sees the new values. Each match is taken out of index, which leaves exactly the
            // records new to this folder.
            const auto found = index.find(model->id());
            if (found == index.end()) {
                // A file the disk does not know yet (a running upload) stays.
                if (child->isFolder() || !model->docsId().isEmpty())
                    folder->remove(model->id(), false);
                continue;
            }
            model->fromMap(found.value());
            result.append(model);
            index.erase(found);
            if (child->isFolder()) {
                // A folder has no pages to cache, so it counts as cached and ready without a
                // query.
                model->setCached(true);
                model->setReady(true);
            } else {
                // Only sends the question. The state is set later by onDocsQueryCacheNotify, so
                // the models in result may be delivered before their cache state is known.
                q->queryCache(model, pending.caller, {});
            }
        }
    }

    const int space = q->spaceType(isOrg);
    for (auto entry = index.cbegin(); entry != index.cend(); ++entry) {
        DocumentModel model(new KivoDocumentModelQt);
        model->fromMap(entry.value());
        model->setSharedFileType(space);
        // Set after fromMap, so that the id used in the client's tree wins over the record's own
        // parent_id. The later list-changed signals name a model's parent by this value.
        model->setParentId(folderId);
        // A starting value until the cache query answers.
        model->setState(KivoDocumentModelQt::StateNotCached);
        model->setCached(false);
        model->setReady(true);
        if (model->isFolder())
            model->setCached(true);
        else
            q->queryCache(model, pending.caller, {});
        result.append(model);
        // No duplicate check is needed: records matching a child were erased from index above, and
        // the map holds each id once.
        if (folder)
            folder->appendWithoutCheck(model);
    }

    // The tree is complete at this point, so both the completion and the receivers of the signal
    // below can read the new content from it.
    deliver(0, result);
    if (isOrg)
        emit q->orgListChanged(folderId);
    else
        emit q->myListChanged(folderId);
}

// Lets a completion run only while its caller object still exists and a completion was given. The
// QPointer turns null when the caller is destroyed, so captured pointers of a closed window are
// not used. A request sent without a caller is therefore never answered, even if it has a
// completion.
bool KivoDocumentServicePrivate::mayDeliver(const KivoLogSite &site, const QPointer<QObject> &caller, bool hasCompletion)
{
    if (!caller.isNull() && hasCompletion)
        return true;
    // The caller can be alive here when only the completion is missing; the log then shows its
    // object name.
    const QByteArray name = caller.isNull() ? QByteArrayLiteral("nullptr") : caller->objectName().toUtf8();
    kivoLogWrite(KivoLogLevel::Warn, "[WARN][%s][%s] CALLBACK IS NOT VALID!!! caller is %s", site.module,
                 site.function.c_str(), name.constData());
    return false;
}

// ---------------------------------------------------------------------------------------------
// Replies of the requests that change the disk.

void KivoDocumentServicePrivate::onDocsCreateFolderNotify(uint seq, int errorCode, QVariantList documents)
{
    KIVO_LOG(kModule, "[%s][%s] seq:%d, code:%d", int(seq), errorCode);
    const KivoLogSite site = KIVO_LOG_SITE(kModule);
    CreateFolderPending pending;
    if (!takePending(site, createFolderPending, seq, &pending))
        return;
    // The same number leads to two tables: the pending entry holds the caller, this one the
    // placeholder shown in the tree.
    const DocumentModel model = diskDocumentsBySeq.take(seq);
    if (!model) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] can't find the model, seq=%d", int(seq));
        if (mayDeliver(site, pending.caller, bool(pending.completion)))
            pending.completion(errorCode, DocumentModel(), QVariantMap());
        return;
    }
    QVariantMap record;
    if (!documents.isEmpty()) {
        record = documents.first().toMap();
        // Fills the placeholder in place, so the node already in the tree receives the disk's id.
        // Without a record it keeps its local values.
        model->fromMap(record);
    }
    if (mayDeliver(site, pending.caller, bool(pending.completion)))
        pending.completion(errorCode, model, record);
    // Sent after the completion and also after an error. Type 1 is the organisation's space; 0 and
    // 2, the signed-in and the guest's personal space, both go to myListChanged.
    if (pending.notify) {
        if (model->sharedFileType() == 1)
            emit q->orgListChanged(model->parentId());
        else
            emit q->myListChanged(model->parentId());
    }
}

void KivoDocumentServicePrivate::onDocsCreateFileNotify(uint seq, int errorCode, QVariantList documents)
{
    KIVO_LOG(kModule, "[%s][%s] seq:%d, code:%d", int(seq), errorCode);
    const KivoLogSite site = KIVO_LOG_SITE(kModule);
    CreateFilePending pending;
    if (!takePending(site, createFilePending, seq, &pending))
        return;
    // The model is filed under the upload's number, not under this reply's. If upload 7 led to
    // create request 12, the reply 12 finds an entry whose modelKey is 7. Taking the model out
    // ends the tracking of the upload.
    const DocumentModel model = documentsBySeq.take(pending.modelKey);
    if (!model) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] can't find the model, seq=%d", int(seq));
        if (mayDeliver(site, pending.caller, bool(pending.completion)))
            pending.completion(errorCode, DocumentModel(), QVariantMap());
        return;
    }
    // The upload and conversion had succeeded, but without a disk entry the document is of no use,
    // so it is shown as a failed upload.
    if (errorCode != 0)
        model->setState(KivoDocumentModelQt::StateUploadFailed);
    if (!documents.isEmpty())
        model->fromMap(documents.first().toMap());
    if (mayDeliver(site, pending.caller, bool(pending.completion)))
        pending.completion(errorCode, model, QVariantMap());
}

void KivoDocumentServicePrivate::onDocsRenameNotify(uint seq, int errorCode, QVariantList documents)
{
    KIVO_LOG(kModule, "[%s][%s] seq:%d, code:%d", int(seq), errorCode);
    const KivoLogSite site = KIVO_LOG_SITE(kModule);
    RenamePending pending;
    if (!takePending(site, renamePending, seq, &pending))
        return;
    const DocumentModel model = diskDocumentsBySeq.take(seq);
    if (!model) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] can't find the model, seq=%d", int(seq));
        if (mayDeliver(site, pending.caller, bool(pending.completion)))
            pending.completion(errorCode, DocumentModel(), QVariantMap());
        return;
    }
    // The name changes only through the disk's record, so a refused rename without a record leaves
    // the old one in place.
    if (!documents.isEmpty())
        model->fromMap(documents.first().toMap());
    if (mayDeliver(site, pending.caller, bool(pending.completion)))
        pending.completion(errorCode, model, QVariantMap());
    // Announced after errors as well, with the folder that holds the renamed entry.
    if (model->sharedFileType() == 1)
        emit q->orgListChanged(model->parentId());
    else
        emit q->myListChanged(model->parentId());
}

void KivoDocumentServicePrivate::onDocsMoveToFolder(uint seq, int errorCode)
{
    KIVO_LOG(kModule, "[%s][%s] seq:%d, code:%d", int(seq), errorCode);
    const KivoLogSite site = KIVO_LOG_SITE(kModule);
    MovePending pending;
    if (!takePending(site, movePending, seq, &pending))
        return;
    if (mayDeliver(site, pending.caller, bool(pending.completion)))
        pending.completion(errorCode);
}

void KivoDocumentServicePrivate::onDocsDeleteFileNotify(uint seq, int errorCode, QVariantList documents)
{
    KIVO_LOG(kModule, "[%s][%s] seq:%d, code:%d", int(seq), errorCode);
    const KivoLogSite site = KIVO_LOG_SITE(kModule);
    DeletePending pending;
    if (!takePending(site, deletePending, seq, &pending))
        return;
    // When the disk refuses, nothing is removed from the tree and the completion gets an empty id
    // list.
    if (errorCode != 0) {
        if (mayDeliver(site, pending.caller, bool(pending.completion)))
            pending.completion(errorCode, QStringList());
        return;
    }
    QStringList ids;
    for (const QVariant &id : qAsConst(documents))
        ids << id.toString();
    QString folderId;
    bool removed = false;
    for (const QString &id : qAsConst(ids)) {
        // Looks through the whole space, as the ids may lie at any depth. Ids that are not in the
        // tree give null and are passed over, but remain in the list handed to the completion.
        if (const DocumentModel model = removeDocument(id, pending.isOrg, true)) {
            // One signal serves the whole request, and it names the parent of the entry removed
            // last.
            folderId = model->parentId();
            removed = true;
        }
    }
    // Runs after the removal, so a completion that reads the tree no longer finds the deleted
    // entries.
    if (mayDeliver(site, pending.caller, bool(pending.completion)))
        pending.completion(0, ids);
    if (removed) {
        if (pending.isOrg)
            emit q->orgListChanged(folderId);
        else
            emit q->myListChanged(folderId);
    }
}

void KivoDocumentServicePrivate::onDocsShareSharedFileNotify(uint seq, int errorCode, QString accessToken)
{
    KIVO_LOG(kModule, "[%s][%s] seq: %d, error code: %d", int(seq), errorCode);
    const KivoLogSite site = KIVO_LOG_SITE(kModule);
    SharePending pending;
    if (!takePending(site, sharePending, seq, &pending))
        return;
    if (mayDeliver(site, pending.caller, bool(pending.completion)))
        pending.completion(errorCode, accessToken);
}

void KivoDocumentServicePrivate::onDocsGetAllFolder(uint seq, int errorCode, QByteArray json)
{
    KIVO_LOG(kModule, "[%s][%s] seq:%d, code:%d", int(seq), errorCode);
    const KivoLogSite site = KIVO_LOG_SITE(kModule);
    FolderTreePending pending;
    if (!takePending(site, folderTreePending, seq, &pending))
        return;
    if (mayDeliver(site, pending.caller, bool(pending.completion)))
        pending.completion(KivoDocsErrorCode(errorCode), json);
}
