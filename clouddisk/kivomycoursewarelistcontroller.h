#pragma once
// Controller of one page of the meeting's documents window ("myList": the signed-in user's own
// documents, "orgList": the organisation's). It shows one folder of its cloud-disk space in a
// list page, follows the document service's list notices, walks into folders, checks entries,
// opens them, and drives the operations on them. It owns the list model, its sort proxy, the
// page widget and the move-to folder picker. GUI thread only.

#include "clouddisk/kivocoursewarelistmodel.h"
#include "courseware/kivodocumentmodelqt.h"
#include "room/kivoroomcontroller.h"

#include <QMap>
#include <QMetaObject>
#include <QModelIndex>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QVector>

#include <functional>

class KivoCoursewareListProxyModel;
class KivoCoursewareMoveToView;
class KivoDocumentService;
class KivoMyCoursewareListView;
class QAction;
class QJsonArray;

class KivoMyCoursewareListController : public KivoRoomController
{
    Q_OBJECT

public:
    using FolderOpenCallback = std::function<void(bool ok, const QString &id, const QString &name)>;

    explicit KivoMyCoursewareListController(QObject *parent = nullptr);
    ~KivoMyCoursewareListController() override;

    void setUploadEnabled(bool enabled);
    void setOrgList(bool org);
    bool isOrgList() const;
    void setPopupParent(QWidget *parent);
    void onTabActivated();
    void setOpenWithCanvas(bool withCanvas);
    // Whether the page's table has the keyboard focus (the meeting's hot keys then stay off).
    bool hasFocus() const;
    void tryShareFile(const DocumentModel &document);
    void openFolderByID(const QString &id, const QString &name, const FolderOpenCallback &callback = {});
    void refreshCurrentFolder();

    QString currentFolderId() const;
    QString currentFolderName() const;
    KivoMyCoursewareListView *view() const;
    KivoCoursewareListModel *model() const;
    KivoCoursewareListProxyModel *proxy() const;
    KivoCoursewareMoveToView *moveToView() const;
    QModelIndex popupMenuIndex() const;

    // Asks the document service whether the documents may be moved or saved (nothing uploading,
    // failed or being cached, folders with everything below them); otherwise shows why and
    // answers false.
    bool filesModifyCheck(const QVector<DocumentModel> &documents);
    // Asks for confirmation, then deletes the documents.
    void deleteFiles(const QVector<DocumentModel> &documents);
    // A path where nothing exists yet: "name(1)", "name(1)(2)" ... for folders, "base(1).suffix"
    // ... for files; unchanged when nothing exists there.
    static QString uniqueLocalPath(const QString &path, bool isFolder);
    // The save records of a folder tree's items below base ("path", "type" "1" for folders, "0"
    // with "docs_id" and "creator_id" for files), parents before their content.
    static void flattenFolderTree(const QJsonArray &items, QJsonArray *records, const QString &base);

    // Number of folders below a local folder (all levels).
    static int countLocalSubFolders(const QString &path);
    // The supported files of a local folder tree: a folder's own files, then its sub-folders'.
    static QStringList collectUploadFiles(const QString &path);

    // Records the analytics event of one operation on the documents ("upload_file", "delete",
    // "move_to", "reload" ...), with the local user's role and the meeting number.
    static void trackOperation(const QString &operation);

public slots:
    void onListChanged(QString folderId);
    void onModelDataChange();
    void onSelectionChanged(QModelIndex index);
    void onToggleSelection(QModelIndex index);
    void onAllCheckStateChanged(bool checked);
    void onItemOpenRequest(bool byClicked);
    void onUploadRequest(QString filePath, QString parentId);
    void onUploadFolderRequest(QString dir, QString parentId);
    void onCreateFolderFromLocalRequest(QString dir, QString parentId, QString seq);
    void onCreateFolderFromLocalRequest(QString dir, QString parentId);
    void onReUploadRequest(QModelIndex index);
    void onCancelUploadRequest(QModelIndex index);
    void onViewUploadFolderId(QModelIndex index);
    void onCreateFolderRequest();
    void onPreRenameRequest();
    void onRenameRequest(QModelIndex index, QString newName);
    void onDeleteTriggered(bool checked);
    void onMoveToFolderTriggered();
    void onMoveToFolderConfirm(QString folderID);
    void onFileSaveAsRequest();
    void onCacheSaveRequest();
    void onDownloadCacheRequest(QModelIndex index);
    void onCancelCacheRequest(QModelIndex index);
    void onCoursewareUnload(QString docsid);
    void onFileWasDeletedWarning();
    // The sharing scene applied the room's sharing state this client asked for.
    void onSharingChanged(bool sharing);
    void onSetRoomToSharingStateFinished(QVariantMap params);

signals:
    void requestBringToCurrentSharing(QString documentID);
    void requestSetRoomToSharingState(QVariantMap params);
    void requestQuitSharing();

private:
    Q_SIGNAL void createFolderFinsh(QString seq, bool success);
    Q_SIGNAL void requestShareFile(QString documentId, uint tagetPage, int retryCount, int errorCode);

protected slots:
    void onInitView() override;
    void viewWillUninit() override;
    void loadView(int reason, int errorCode) override;

private slots:
    void checkCtrlBtnEnable();
    void onCreateFolderFinsh(QString seq, bool success);
    // One attempt at opening a document in the meeting.
    void shareFile(QString documentId, uint targetPage, int retryCount, int errorCode);

private:
    KivoDocumentService *documentService() const;
    int spaceType() const;
    QString rootId() const;
    QVector<DocumentModel> folderContent(const QString &folderId) const;
    // Opens a folder entry, or hands a document on for sharing.
    void openEntry(const DocumentModel &document);
    void updateViewCount();
    void trackUpload(const QString &filePath);
    // The notice of an upload's answer (none on success).
    void showUploadAnswer(int error);
    void forgetFolderUpload(const QString &seq);
    // Checked entries, else the entry under the context menu, else none.
    QStringList targetIds() const;
    QVector<DocumentModel> targetDocuments() const;
    void confirmDelete(const QVector<DocumentModel> &documents);
    // Starts opening the first waiting document.
    void processShareFileParamCache();
    // After a finished open: the next waiting document, or idle.
    void shareNextFile();
    void onShareFileFailed(const QString &documentId, uint targetPage, int retryCount);
    void showDocumentsWindow(bool show);
    void saveFolderTree(const DocumentModel &folder, const QString &directory, int error, const QByteArray &reply);

    bool m_isOrgList = false;
    bool m_openWithCanvas = true;
    // Documents waiting to be opened in the meeting; the first one is being opened.
    QVector<DocumentModel> m_shareRequestCache;
    bool m_shareFinished = true;
    bool m_waitingForSharingState = false;
    QMetaObject::Connection m_openFailedConnection;
    bool m_renamingNewFolder = false;
    QString m_currentFolderId;
    QString m_currentFolderName;
    QAction *m_uploadFilesAction = nullptr;
    QAction *m_uploadFolderAction = nullptr;
    QAction *m_createFolderAction = nullptr;
    QAction *m_moveAction = nullptr;
    QAction *m_deleteAction = nullptr;
    QPointer<KivoMyCoursewareListView> m_view;
    QPointer<KivoCoursewareListModel> m_model;
    QPointer<KivoCoursewareListProxyModel> m_proxy;
    QPointer<KivoCoursewareMoveToView> m_moveToView;
    QPointer<QWidget> m_popupParent;
    QModelIndex m_popupMenuIndex;

    // Folder uploads in progress by their sequence text: folders still unanswered, all answers
    // successful so far.
    struct FolderUpload
    {
        int remaining = 0;
        bool ok = true;
    };
    QMap<QString, FolderUpload> m_folderUploads;
    // Sequence text → local root folder; sequence text + local folder → its cloud folder's id.
    QMap<QString, QString> m_folderUploadPaths;
};
