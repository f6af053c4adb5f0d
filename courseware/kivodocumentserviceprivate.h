#pragma once
// Hidden part of the document service: the document library's and the cloud-disk requests'
// C callbacks (run on the libraries' threads, they only copy their records into Qt values and
// emit a signal of this object, which lives on the GUI thread and so receives them queued),
// the pending completions by sequence number, the document tree and the set-up state.

#include "courseware/kivodocumentmodelqt.h"
#include "courseware/kivodocumentnodeqt.h"
#include "platform/kivodocs/kivodocs.h"
#include "services/kivopendingtable.h"

#include <QHash>
#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QRecursiveMutex>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QVector>

#include <functional>

class KivoDocumentService;

Q_DECLARE_METATYPE(KivoDocsErrorCode)
Q_DECLARE_METATYPE(KivoDocsType)
Q_DECLARE_METATYPE(const KivoDocsSubFile *)

class KivoDocumentServicePrivate : public QObject
{
    Q_OBJECT

public:
    // Completion of a document-library operation: (error code, notification values).
    using onDocumentCallback = std::function<void(int errorCode, QVariantMap params)>;
    // Completion of a folder-content request: (error code, models of the listed entries).
    using ListCompletion = std::function<void(int errorCode, const QVector<DocumentModel> &models)>;

    struct ListPending
    {
        QPointer<QObject> caller;
        QString folderId; // the requested folder, or the space root for the top of a space
        ListCompletion completion;
    };

    // Pending cloud-disk requests that change the disk (GUI thread only).
    struct CreateFolderPending
    {
        QPointer<QObject> caller;
        bool notify = false;
        std::function<void(int, const DocumentModel &, const QVariantMap &)> completion;
    };
    struct CreateFilePending
    {
        QPointer<QObject> caller;
        uint modelKey = 0;
        std::function<void(int, const DocumentModel &, const QVariantMap &)> completion;
    };
    struct RenamePending
    {
        QPointer<QObject> caller;
        std::function<void(int, const DocumentModel &, const QVariantMap &)> completion;
    };
    struct MovePending
    {
        QPointer<QObject> caller;
        std::function<void(int)> completion;
    };
    struct DeletePending
    {
        QPointer<QObject> caller;
        bool isOrg = false;
        std::function<void(int, const QStringList &)> completion;
    };
    struct FolderTreePending
    {
        QPointer<QObject> caller;
        std::function<void(KivoDocsErrorCode, const QByteArray &)> completion;
    };
    struct SharePending
    {
        QPointer<QObject> caller;
        std::function<void(int, const QString &)> completion;
    };

    // A running upload: its parameters ("size", "name", "doc_folder", "uploadSeq") are needed
    // once the conversion ends, so it is kept even without a completion.
    struct UploadPending
    {
        QPointer<QObject> caller;
        QVariantMap params;
        std::function<void(int, const DocumentModel &, const QVariantMap &)> completion;
    };

    explicit KivoDocumentServicePrivate(KivoDocumentService *service);
    ~KivoDocumentServicePrivate() override;

    // Virtual folders of the tree.
    DocumentModel createVirtualRootFolder();
    bool addVirtualShareFolder(bool personalOnly);
    bool addMyDocument(const DocumentModel &document);
    DocumentModel removeDocument(const QString &id, bool isOrg, bool recursive);
    DocumentModel removeDocument(const DocumentModel &document, bool isOrg, bool recursive);
    // "folder_root" of the organisation space or "personal_root"; null before the set-up.
    DocumentNode spaceRoot(bool isOrg) const;
    // Whether a reply may be handed to its caller: false, with the "CALLBACK IS NOT VALID" line,
    // when the caller is gone or there is no completion.
    static bool mayDeliver(const KivoLogSite &site, const QPointer<QObject> &caller, bool hasCompletion);
    // A backend file record as the map KivoDocumentModelQt::fromMap reads.
    static QVariantMap fileRecordToMap(const QJsonObject &record);

    // The guest user id of the data-collection library.
    static QString defaultUserId();

    // Upload parameters of a file going into a folder (the space roots are the disk's top).
    static QVariantMap uploadParams(const QString &filePath, const QString &folderId, uint seq);
    // A conversion that ended without a document: failed state, the caller told.
    void onConvertFailed(const DocumentModel &model, uint seq, int errorCode);

    void connectCallback();
    void disconnectCallback();

    KivoDocumentService *q = nullptr;
    int initState = -1;
    int initBits = 0;
    DocumentNode root;
    QMap<uint, DocumentModel> documentsBySeq;
    KivoPendingTable<QVariantMap> callbacks;
    QMap<uint, ListPending> personalListPending;
    QMap<uint, ListPending> orgListPending;
    QHash<uint, UploadPending> uploadPending;
    QMap<uint, CreateFolderPending> createFolderPending;
    QMap<uint, CreateFilePending> createFilePending;
    QMap<uint, RenamePending> renamePending;
    QMap<uint, MovePending> movePending;
    QMap<uint, DeletePending> deletePending;
    QMap<uint, FolderTreePending> folderTreePending;
    QHash<uint, SharePending> sharePending;
    // Models of create-folder and rename requests awaiting the disk's reply, by the cloud disk's
    // request number. Kept apart from documentsBySeq, which the document library's numbers key:
    // the two libraries number independently.
    QMap<uint, DocumentModel> diskDocumentsBySeq;
    KivoPendingTable<QVariantMap> fileInfoPending;
    KivoPendingTable<QVariantMap> loadPending;
    KivoPendingTable<QVariantMap> cancelUploadPending;
    KivoPendingTable<QVariantMap> downloadCachePending;
    KivoPendingTable<QVariantMap> queryCachePending;
    KivoPendingTable<QVariantMap> cancelCachePending;
    QHash<uint, QString> loadingDocsIds; // under mutex: read by the load callback
    QVector<DocumentModel> cachingDocuments;
    // Entry ids of the most recent delete request: the delete reply names none, so its callback
    // (library thread) reports these. Under mutex.
    QStringList deleteIds;
    mutable QRecursiveMutex mutex;

    // Library callbacks (libraries' threads); the context is this object.
    static void kivo_docs_uploading_notify(KivoDocsSeq seq, KivoDocsErrorCode error, const char *hash,
                                           const KivoDocsProgress *progress, void *context);
    static void kivo_docs_cancel_upload_notify(KivoDocsSeq seq, KivoDocsErrorCode error, void *context);
    static void kivo_docs_convert_status_notify(KivoDocsSeq seq, KivoDocsErrorCode error,
                                                const KivoDocsConvertInfo *info, void *context);
    static void kivo_docs_load_notify(KivoDocsSeq seq, KivoDocsErrorCode error, KivoDocsType type,
                                      const KivoDocsSubFile *files, int count, void *context);
    static void kivo_docs_get_page_image_notify(KivoDocsSeq seq, KivoDocsErrorCode error, int kind, int form,
                                                const KivoDocsPageImage *image, void *context);
    static void kivo_docs_download_cache_notify(KivoDocsSeq seq, KivoDocsErrorCode error, void *context);
    static void kivo_docs_downloading_notify(KivoDocsSeq seq, KivoDocsErrorCode error,
                                             const KivoDocsProgress *progress, void *context);
    static void kivo_docs_cancel_cache_notify(KivoDocsSeq seq, KivoDocsErrorCode error, void *context);
    static void kivo_docs_query_cache_notify(KivoDocsSeq seq, KivoDocsErrorCode error, bool exist, void *context);
    static void kivo_docs_query_file_info_notify(KivoDocsSeq seq, KivoDocsErrorCode error,
                                                 const KivoDocsFileInfo *info, void *context);
    static void kivo_docs_file_save_as_notify(KivoDocsSeq seq, KivoDocsErrorCode error, void *context);
    static void kivo_appdc_sharedfile_move_callback(uint32_t seq, int error, void *userData);
    static void kivo_appdc_sharedfile_get_all_folder_callback(uint32_t seq, int error, const char *json,
                                                              void *userData);
    static void kivo_appdc_sharedfile_rename_callback(uint32_t seq, int error, const char *json, void *userData);
    static void kivo_appdc_sharedfile_create_folder_callback(uint32_t seq, int error, const char *json,
                                                             void *userData);
    static void kivo_appdc_sharedfile_create_file_callback(uint32_t seq, int error, const char *json,
                                                           void *userData);
    static void kivo_appdc_sharedfile_get_list_folder_callback(uint32_t seq, int error, const char *json,
                                                               void *userData);
    static void kivo_appdc_sharedfile_delete_callback(uint32_t seq, int error, void *userData);
    static void kivo_appdc_sharedfile_share_callback(uint32_t seq, int error, const char *accessToken,
                                                     void *userData);
    // One cloud-disk record of a reply text, as a one-element list (empty when it is no object).
    static QVariantList recordListFromText(const char *json);

signals:
    void docsUploadingNotify(uint seq, KivoDocsErrorCode error_code, QVariantMap params);
    void docsLoadNotify(uint seq, KivoDocsErrorCode error_code, QVariantMap params);
    void docsConvertStatusNotify(uint seq, KivoDocsErrorCode error_code, QVariantMap params);
    void docsQueryFileInfoNotify(uint seq, KivoDocsErrorCode error_code, QVariantMap params);
    void docsCancelUploadNotify(uint seq, KivoDocsErrorCode error_code, QVariantMap params);
    void docsDownloadCacheNotify(uint seq, KivoDocsErrorCode error_code, QVariantMap params);
    void docsQueryCacheNotify(uint seq, KivoDocsErrorCode error_code, QVariantMap params);
    void docsCancelCacheNotify(uint seq, KivoDocsErrorCode error_code, QVariantMap params);
    void docsDownloadProgressNotify(uint seq, KivoDocsErrorCode error_code, QVariantMap params);
    void docsFileSaveAsNotify(uint seq, KivoDocsErrorCode error_code, QVariantMap params);
    void docsMoveToFolderNotify(uint seq, int errorCode);
    void docsGetAllFolderNotify(uint seq, int errorCode, QByteArray json);
    void docsRenameNotify(uint seq, int errorCode, QVariantList documents);
    void docsCreateFolderNotify(uint seq, int errorCode, QVariantList documents);
    void docsCreateFileNotify(uint seq, int errorCode, QVariantList documents);
    void docsGetListFolderNotify(uint seq, int errorCode, QVariantList documents);
    void docsDeleteFileNotify(uint seq, int errorCode, QVariantList documents);
    void docsShareSharedFileNotify(uint seq, int errorCode, QString accessToken);

public slots:
    bool insertCallback(uint seq, QPointer<QObject> caller, onDocumentCallback cb);

    void onDocsUploadingNotify(uint seq, KivoDocsErrorCode error_code, QVariantMap params);
    void onDocsLoadNotify(uint seq, KivoDocsErrorCode error_code, QVariantMap params);
    void onDocsConvertStatusNotify(uint seq, KivoDocsErrorCode error_code, QVariantMap params);
    void onDocsQueryFileInfoNotify(uint seq, KivoDocsErrorCode error_code, QVariantMap params);
    void onDocsCancelUploadNotify(uint seq, KivoDocsErrorCode error_code, QVariantMap params);
    void onDocsDownloadCacheNotify(uint seq, KivoDocsErrorCode error_code, QVariantMap params);
    void onDocsQueryCacheNotify(uint seq, KivoDocsErrorCode error_code, QVariantMap params);
    void onDocsCancelCacheNotify(uint seq, KivoDocsErrorCode error_code, QVariantMap params);
    void onDocsDownloadProgressNotify(uint seq, KivoDocsErrorCode error_code, QVariantMap params);
    void onDocsFileSaveAsNotify(uint seq, KivoDocsErrorCode error_code, QVariantMap params);

    void onDocsCreateFolderNotify(uint seq, int errorCode, QVariantList documents);
    void onDocsCreateFileNotify(uint seq, int errorCode, QVariantList documents);
    void onDocsRenameNotify(uint seq, int errorCode, QVariantList documents);
    void onDocsMoveToFolder(uint seq, int errorCode);
    void onDocsDeleteFileNotify(uint seq, int errorCode, QVariantList documents);
    void onDocsShareSharedFileNotify(uint seq, int errorCode, QString accessToken);
    void onDocsGetAllFolder(uint seq, int errorCode, QByteArray json);

    void onGetListEvent(uint seq, int errorCode, QVariantList documents);
    void onDocsGetListFolderNotify(uint seq, int errorCode, QVariantList documents);
};
