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
#include <QVector>

#include <functional>

class KivoDocumentServicePrivate;

class KivoDocumentService : public QObject
{
    Q_OBJECT

public:
    using ListCompletion = std::function<void(int errorCode, const QVector<DocumentModel> &models)>;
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
    // Access token of a file for sharing it into the room. Not sent yet: false.
    bool shareSharedfile(int sharedFileType, const QString &fileId, uint first, uint second, QPointer<QObject> caller,
                         ShareCompletion completion);
    // Walks the document's node (a folder with everything below it): false with *notReady set
    // at the first file not complete on the cloud disk, or with *caching set at the first
    // complete file being cached; true when neither. False when the document is unknown.
    bool checkUploadState(const DocumentModel &model, bool isOrg, bool *notReady, bool *caching) const;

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
