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
    void onCoursewareUnload(QString docsid);
    void onFileWasDeletedWarning();

signals:
    void requestBringToCurrentSharing(QString documentID);
    void requestSetRoomToSharingState(QVariantMap params);
    void requestQuitSharing();

protected slots:
    void onInitView() override;
    void viewWillUninit() override;
    void loadView(int reason, int errorCode) override;

private slots:
    void checkCtrlBtnEnable();

private:
    KivoDocumentService *documentService() const;
    int spaceType() const;
    QString rootId() const;
    QVector<DocumentModel> folderContent(const QString &folderId) const;
    // Opens a folder entry, or hands a document on for sharing.
    void openEntry(const DocumentModel &document);
    void updateViewCount();

    bool m_isOrgList = false;
    bool m_openWithCanvas = true;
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
};
