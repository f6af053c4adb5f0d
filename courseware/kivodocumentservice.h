#pragma once
// The client's gateway to the document library and to the cloud-disk requests: set-up of the
// library whenever a room is prepared, the library user id that follows sign-in and sign-out,
// the mirror of the cloud disk as a document tree, and the library's notifications delivered to
// their callers on the GUI thread.

#include "courseware/kivodocumentmodelqt.h"
#include "courseware/kivodocumentnodeqt.h"
#include "platform/kivodocs/kivodocs.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

#include <functional>

class KivoDocumentServicePrivate;

class KivoDocumentService : public QObject
{
    Q_OBJECT

public:
    using ListCompletion = std::function<void(int errorCode, const QVector<DocumentModel> &models)>;
    // Completion of a document-library operation: (error code, notification values).
    using onDocumentCallback = std::function<void(int errorCode, QVariantMap params)>;
    // Completions of the requests that change the disk.
    using ModelCompletion = std::function<void(int errorCode, const DocumentModel &model, const QVariantMap &record)>;
    using StatusCompletion = std::function<void(int errorCode)>;
    using DeleteCompletion = std::function<void(int errorCode, const QStringList &ids)>;
    using FolderTreeCompletion = std::function<void(KivoDocsErrorCode errorCode, const QByteArray &json)>;
    using ShareCompletion = std::function<void(int errorCode, const QString &accessToken)>;

    explicit KivoDocumentService(QObject *parent = nullptr);
    ~KivoDocumentService() override;

    // Address of the document-conversion service.
    void setCustomUploadTarget(const QString &url);
    // Forgets the set-up and the document tree.
    void reset();
    // Follows sign-in and sign-out with the library's user id (connects once).
    void initialize();
    // Sets the document library up for the entered room and lists the personal root folder;
    // initializeFinished follows once that listing has answered (never inside the call).
    void initializePostEnter();
    // Log and cache folders of the document library.
    static void setLogFolder(const QString &folder);
    static void setCacheFolder(const QString &folder);
    // The service's working folder base (the per-user data folder), created on first use.
    static QString appDataFolder();
    static int resizeDocsFileSplitSize(uint width, uint height);
    void setDocsUserId(const QString &id);

    // Cloud-disk space of a request: 1 organisation, 0 personal (signed in), 2 personal (guest).
    int spaceType(bool isOrg) const;
    // Asks for the content of a folder ("personal_root"/"folder_root"/empty: top of the space);
    // the reply is merged into the tree. False when the request was not sent.
    bool getListSharedFilesOnDisk(const QString &folderId, bool isOrg, QPointer<QObject> caller,
                                  ListCompletion completion);
    QVector<DocumentModel> myList(const QString &folderId) const;
    QVector<DocumentModel> orgList(const QString &folderId) const;
    DocumentNode findNode(const QString &id, bool isOrg, bool recursive) const;
    DocumentModel findDocument(const QString &id) const;
    // Walks the document's node (a folder with everything below it): false with *notReady set
    // at the first file not complete on the cloud disk, or with *caching set at the first
    // complete file being cached; true when neither. False when the document is unknown.
    bool checkUploadState(const DocumentModel &model, bool isOrg, bool *notReady, bool *caching) const;

    // Local placeholders of a folder or file below parentId (searched in the space); null when
    // the parent is not in the tree.
    DocumentModel createFolderUI(const QString &name, const QString &parentId, bool isOrg);
    DocumentModel createFileUI(const QString &name, const QString &parentId, bool isOrg, const QString &suffix);
    // Creates a folder (empty parentId: top of the space); its placeholder gets the disk's id
    // with the reply. notify: announce the parent's new content once the disk answered.
    bool createFolder(const QString &name, const QString &parentId, bool isOrg, QPointer<QObject> caller,
                      ModelCompletion completion, bool notify);
    // Creates the disk entry of a converted document; modelKey is the upload's number.
    bool createSharedFileOnDisk(int sharedFileType, uint modelKey, const QVariantMap &info, QPointer<QObject> caller,
                                ModelCompletion completion);
    bool renameSharedFileOnDisk(DocumentModel model, const QString &name, bool isOrg, QPointer<QObject> caller,
                                ModelCompletion completion);
    // Moves entries into a folder; the tree changes only with the next listing.
    bool moveToFolder(bool isOrg, const QString &targetFolderId, const QStringList &ids, QPointer<QObject> caller,
                      StatusCompletion completion);
    // Deletes entries; those without id (never on the disk) go at once, uploads among them are
    // cancelled.
    bool deleteMyDocuments(const QVector<DocumentModel> &documents, bool isOrg, QPointer<QObject> caller,
                           DeleteCompletion completion);
    // Access token of a file for sharing it into the room.
    bool shareSharedfile(int sharedFileType, const QString &fileId, uint first, uint second, QPointer<QObject> caller,
                         ShareCompletion completion);
    // The folder tree below a folder (empty or a root id: the whole space), as the disk's JSON.
    bool getFolderAllList(const QString &folderId, bool isOrg, QPointer<QObject> caller,
                          FolderTreeCompletion completion);

    // Uploads a local file into a folder of a space (empty folderId: its top) and follows its
    // conversion; once converted, its disk entry is created and the completion gets the disk's
    // answer. A file over the room's size limit is marked failed (true, nothing sent).
    bool upload(const QString &filePath, const QString &folderId, bool isOrg, QPointer<QObject> caller,
                ModelCompletion completion, bool notifyList);
    // Uploads a failed entry's local file again.
    bool reUpload(DocumentModel model, QPointer<QObject> caller, ModelCompletion completion);
    // Stops a running upload; the entry leaves the tree at once.
    bool cancelUpload(DocumentModel model, bool isOrg, QPointer<QObject> caller, onDocumentCallback completion);

    // Loads a converted document (token: a share token, or empty for the uploader's own);
    // false, calling nothing, without docs id or completion.
    bool loadDocsFile(const QString &docsId, QPointer<QObject> caller, onDocumentCallback completion,
                      const QString &token);
    bool unload(const QString &docsId);
    // Asks for one tile image; it arrives through docsFilePageImageAvailable or
    // docsFilePageImaegPathAvailable.
    bool getDocsFilePageImage(const QString &docsId, const KivoDocsPageRequest &request);
    // Downloads the document's pages into the local cache (states: caching, cached or failed).
    bool downloadCache(DocumentModel model, QPointer<QObject> caller, onDocumentCallback completion);
    // Stops the cache download of the model's document (every model of that document).
    bool cancelCache(DocumentModel model, QPointer<QObject> caller, onDocumentCallback completion);
    // Saves the uploaded file itself to localPath; only the start is reported.
    bool saveAsFile(const QString &docsId, const QString &creatorId, const QString &localPath);
    bool saveAsFile(DocumentModel model, const QString &localPath);

    // Asks the document library whether the document's pages are in the local cache; the answer
    // sets the model's state (not cached / cached). False when the library refused.
    bool queryCache(DocumentModel model, QPointer<QObject> caller, onDocumentCallback completion);

public slots:
    void onSelfPermissionsChanged(uint permissions);

signals:
    void initializeFinished(bool succeed);
    void modelDataChange();
    void myListChanged(const QString &folderId);
    void orgListChanged(const QString &folderId);
    // Emitted on the document library's thread: receivers connect directly and copy what they
    // keep before returning.
    void docsFilePageImageAvailable(const QString &docsId, uint virtualPageNumber, uint width, uint heigth,
                                    unsigned char *image);
    void docsFilePageImaegPathAvailable(const QString &docsId, uint virtualPageNumber, uint width, uint height,
                                        const QString &path, bool isSmallImage);
    void docsLoadDirectNotify(KivoDocsType type, const QString &docsId, const KivoDocsSubFile *subFile,
                              int fileCount);

private:
    friend class KivoDocumentServicePrivate;
    void onLoginResponse(bool success);
    void onLogoutResponse();

    KivoDocumentServicePrivate *d;
    bool m_accountConnected = false;
};
