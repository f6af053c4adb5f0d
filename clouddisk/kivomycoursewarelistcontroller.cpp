/*
 * Drives one page of the cloud disk, personal or organisation, by connecting the list model, its
 * sorting proxy, the view and the document service. onInitView builds these objects, loadView
 * starts listening to the service and fills the list, and viewWillUninit takes it all down. User
 * actions arrive as view signals or menu actions, become service requests, and their answers are
 * shown as short texts in the view. Opening files goes through a waiting list that shares one
 * document at a time. Uploading a local folder first creates its folders in the cloud and then
 * sends the files.
 */
#include "clouddisk/kivomycoursewarelistcontroller.h"

#include "app/kivodocumentsuffixes.h"
#include "app/kivouitexts.h"
#include "clouddisk/kivocoursewaredeletedialog.h"
#include "clouddisk/kivocoursewarediskcontroller.h"
#include "clouddisk/kivocoursewarelistproxymodel.h"
#include "clouddisk/kivocoursewaremovetoview.h"
#include "clouddisk/kivomycoursewarelistview.h"
#include "courseware/kivocoursewarefactory.h"
#include "courseware/kivodocumentnodeqt.h"
#include "courseware/kivodocumentservice.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivoutils/kivoindicatorwrapper.h"
#include "platform/kivoutils/kivowindow.h"
#include "platform/oscompat/kivojsonreader.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivopaths.h"
#include "settings/room/kivoroomaccess.h"
#include "room/kivoroomcontrollermanager.h"
#include "services/kivoaccountmodel.h"
#include "services/kivoaccountservice.h"
#include "services/kivoanalytics.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QTableView>

namespace {
const char *const kModule = "Courseware";
const QString kPersonalRoot = QStringLiteral("personal_root");
const QString kOrganisationRoot = QStringLiteral("folder_root");
const qint64 kDefaultMaxFileSize = 104857600;
// Upload answer: a file of that name exists in the folder already.
const int kFileExisted = 60022;

// Null while there is no room service; the callers test for that.
KivoCoursewareFactory *coursewareFactory()
{
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    return room ? room->coursewareFactory() : nullptr;
}
} // namespace

KivoMyCoursewareListController::KivoMyCoursewareListController(QObject *parent)
    : KivoRoomController(QStringLiteral("courseware_mylist"), parent)
{
    KIVO_LOG(kModule, "[%s][%s] [new controller] mylist");
    // Queued, so the slot runs from the event loop after the service answer that emitted the
    // signal has returned. Finishing removes upload records which that answer is still using.
    connect(this, &KivoMyCoursewareListController::createFolderFinsh, this,
            &KivoMyCoursewareListController::onCreateFolderFinsh, Qt::QueuedConnection);
    // Queued as well: a retry emits this signal from inside the answer of the attempt before, and
    // a direct call would nest the attempts.
    connect(this, &KivoMyCoursewareListController::requestShareFile, this, &KivoMyCoursewareListController::shareFile,
            Qt::QueuedConnection);
}

KivoMyCoursewareListController::~KivoMyCoursewareListController()
{
    KIVO_LOG(kModule, "[%s][%s] [delete controller] mylist");
}

KivoDocumentService *KivoMyCoursewareListController::documentService() const
{
    return KivoCoreService::instance()->documentService();
}

// Without a service the fallback is 1 for the organisation and 2 for the personal space. The value
// 2 switches off creating folders, uploading folders and moving in this class.
int KivoMyCoursewareListController::spaceType() const
{
    KivoDocumentService *service = documentService();
    if (service)
        return service->spaceType(m_isOrgList);
    return m_isOrgList ? 1 : 2;
}

QString KivoMyCoursewareListController::rootId() const
{
    return m_isOrgList ? kOrganisationRoot : kPersonalRoot;
}

// Reads the list the service holds for the folder; the request that fetches a folder is made in
// openFolderByID.
QVector<DocumentModel> KivoMyCoursewareListController::folderContent(const QString &folderId) const
{
    KivoDocumentService *service = documentService();
    if (!service)
        return {};
    return m_isOrgList ? service->orgList(folderId) : service->myList(folderId);
}

void KivoMyCoursewareListController::setUploadEnabled(bool enabled)
{
    if (m_view)
        m_view->setUploadEnabled(enabled);
}

// Also moves the page back to the root of the chosen space. Call it before onInitView, which hands
// the flag to the view and the move picker and uses it to decide about uploads.
void KivoMyCoursewareListController::setOrgList(bool org)
{
    m_isOrgList = org;
    m_currentFolderId = rootId();
}

bool KivoMyCoursewareListController::isOrgList() const
{
    return m_isOrgList;
}

void KivoMyCoursewareListController::setPopupParent(QWidget *parent)
{
    m_popupParent = parent;
}

void KivoMyCoursewareListController::setOpenWithCanvas(bool withCanvas)
{
    m_openWithCanvas = withCanvas;
}

// The table is looked up among the view's children, so this is false while the view is missing or
// has no table.
bool KivoMyCoursewareListController::hasFocus() const
{
    if (!m_view)
        return false;
    auto *table = m_view->findChild<QTableView *>();
    return table && table->hasFocus();
}

QString KivoMyCoursewareListController::currentFolderId() const
{
    return m_currentFolderId;
}

QString KivoMyCoursewareListController::currentFolderName() const
{
    return m_currentFolderName;
}

KivoMyCoursewareListView *KivoMyCoursewareListController::view() const
{
    return m_view;
}

KivoCoursewareListModel *KivoMyCoursewareListController::model() const
{
    return m_model;
}

KivoCoursewareListProxyModel *KivoMyCoursewareListController::proxy() const
{
    return m_proxy;
}

KivoCoursewareMoveToView *KivoMyCoursewareListController::moveToView() const
{
    return m_moveToView;
}

// This index belongs to the source model, not to the proxy; the setter installed in loadView has
// already mapped it.
QModelIndex KivoMyCoursewareListController::popupMenuIndex() const
{
    return m_popupMenuIndex;
}

// Builds from the inside out: the model, the proxy on top of it, the view with its connections,
// the actions, and last the move picker. Signals from the view carry proxy indexes and are mapped
// before the model is asked; renameRequest comes from the model and carries a source index.
void KivoMyCoursewareListController::onInitView()
{
    KivoRoomController::onInitView();
    // Null when the main view is not a KivoWindow; the list view is then created without a parent
    // and not placed in a window.
    auto *window = qobject_cast<KivoWindow *>(mainView(false));

    m_model = new KivoCoursewareListModel(this);
    connect(m_model, &QObject::destroyed, this,
            [] { KIVO_LOG_WARN(kModule, "[WARN][%s][%s] mylist model is destroyed"); });
    // Every change of a check mark has two effects: the delete and move actions are updated here,
    // and a second connection further down updates the counts in the view.
    connect(m_model, &KivoCoursewareListModel::checkStateChanged, this,
            &KivoMyCoursewareListController::checkCtrlBtnEnable);
    connect(m_model, &KivoCoursewareListModel::renameRequest, this, &KivoMyCoursewareListController::onRenameRequest);

    m_proxy = new KivoCoursewareListProxyModel(this);
    m_proxy->setSourceModel(m_model);

    const int space = spaceType();
    if (!m_view) {
        m_view = new KivoMyCoursewareListView(space, window);
        if (m_isOrgList) {
            // In the organisation space uploading is left to administrators. Without a current
            // account the view keeps the state it was created with.
            KivoAccountService *accounts = KivoCoreService::instance()->accountService();
            const auto account = accounts ? accounts->currentAccount() : nullptr;
            if (account)
                m_view->setUploadEnabled(account->isAdmin());
        } else {
            m_view->setUploadEnabled(true);
        }
        // The limit is configured in bytes and the view wants whole megabytes: the default
        // 104857600 / 1024 / 1024 gives 100. The division drops a remainder.
        const qint64 maxFileSize =
            kivoRoomConfig(QStringLiteral("max_file_size"), kDefaultMaxFileSize).toLongLong();
        m_view->setMaxUploadSize(int(maxFileSize / 1024 / 1024));
        m_view->setOrganizationList(m_isOrgList);
        m_view->initView();
        connect(m_view, &QObject::destroyed, this,
                [] { KIVO_LOG_WARN(kModule, "[WARN][%s][%s] [destroyed] mylist view is destroyed"); });

        connect(m_view, &KivoMyCoursewareListView::fileSaveAsRequest, this,
                &KivoMyCoursewareListController::onFileSaveAsRequest);
        connect(m_view, &KivoMyCoursewareListView::downloadCacheRequest, this,
                &KivoMyCoursewareListController::onCacheSaveRequest);
        connect(m_view, &KivoMyCoursewareListView::preRenameRequest, this,
                &KivoMyCoursewareListController::onPreRenameRequest);
        // Queued, so the view's own handler has returned before the upload starts.
        connect(m_view, &KivoMyCoursewareListView::uploadRequest, this,
                &KivoMyCoursewareListController::onUploadRequest, Qt::QueuedConnection);
        // A lambda is needed because openFolderByID has a third parameter, the callback, which the
        // signal does not supply.
        connect(m_view, &KivoMyCoursewareListView::folderOpenByIDRequest, this,
                [this](QString dirID, QString dirName) { openFolderByID(dirID, dirName); });
        connect(m_view, &KivoMyCoursewareListView::selectionChanged, this,
                &KivoMyCoursewareListController::onSelectionChanged);
        connect(m_view, &KivoMyCoursewareListView::itemOpenRequest, this,
                &KivoMyCoursewareListController::onItemOpenRequest);
        connect(m_view, &KivoMyCoursewareListView::uploadFolderRequest, this,
                &KivoMyCoursewareListController::onUploadFolderRequest, Qt::QueuedConnection);
        connect(m_view, &KivoMyCoursewareListView::cancelCacheRequest, this,
                &KivoMyCoursewareListController::onCancelCacheRequest);
        connect(m_view, &KivoMyCoursewareListView::reUploadRequest, this,
                &KivoMyCoursewareListController::onReUploadRequest);
        connect(m_view, &KivoMyCoursewareListView::cancelUploadRequest, this,
                &KivoMyCoursewareListController::onCancelUploadRequest);
        connect(m_view, &KivoMyCoursewareListView::toggleSelection, this,
                &KivoMyCoursewareListController::onToggleSelection);
        connect(m_view, &KivoMyCoursewareListView::allCheckStateChanged, this,
                &KivoMyCoursewareListController::onAllCheckStateChanged);
        connect(m_view, &KivoMyCoursewareListView::getUploadFolderId, this,
                &KivoMyCoursewareListController::onViewUploadFolderId);

        // The factory belongs to the room service. When there is none at this point, the page does
        // not hear about closed or deleted documents.
        if (KivoCoursewareFactory *factory = coursewareFactory()) {
            connect(factory, &KivoCoursewareFactory::coursewareUnload, this,
                    &KivoMyCoursewareListController::onCoursewareUnload);
            connect(factory, &KivoCoursewareFactory::fileWasDeleted, this,
                    &KivoMyCoursewareListController::onFileWasDeletedWarning);
        }

        connect(m_model, &KivoCoursewareListModel::checkStateChanged, this,
                &KivoMyCoursewareListController::updateViewCount);

        if (window) {
            // The window is sized to the view and then hidden, so building the page does not show
            // it.
            window->setupCentralWidget(m_view, true);
            window->setMovable(false);
            window->adjustSize();
            window->hide();
        }
    }

    m_uploadFilesAction = new QAction(kText_file_upload_files, this);
    // The click is counted before the view opens its own file selection, so a cancelled selection
    // is counted too.
    connect(m_uploadFilesAction, &QAction::triggered, this, [this](bool checked) {
        trackOperation(QStringLiteral("upload_file"));
        if (m_view)
            m_view->onUploadTriggered(checked);
    });
    m_view->addUploadAction(m_uploadFilesAction);

    m_uploadFolderAction = new QAction(kText_file_upload_folders, this);
    connect(m_uploadFolderAction, &QAction::triggered, this, [this](bool checked) {
        trackOperation(QStringLiteral("upload_file_folder"));
        if (m_view)
            m_view->onUploadFolderTriggered(checked);
    });
    // Space 2 has no folder upload, so the action is not offered there; onUploadFolderRequest
    // tests the same value once more for requests that come another way.
    if (space != 2)
        m_view->addUploadAction(m_uploadFolderAction);

    m_createFolderAction = new QAction(kText_file_btn_folder_create, this);
    connect(m_createFolderAction, &QAction::triggered, this, &KivoMyCoursewareListController::onCreateFolderRequest);
    m_createFolderAction->setEnabled(space != 2);
    m_view->setCreateFolderAction(m_createFolderAction);

    m_moveAction = new QAction(kText_file_move_to, this);
    connect(m_moveAction, &QAction::triggered, this, &KivoMyCoursewareListController::onMoveToFolderTriggered);
    // Move and delete start disabled because no row is checked yet; checkCtrlBtnEnable switches
    // them when the check marks change or the list is refilled.
    m_moveAction->setEnabled(false);
    m_view->setMoveToAction(m_moveAction);

    m_deleteAction = new QAction(kText_delete, this);
    connect(m_deleteAction, &QAction::triggered, this, &KivoMyCoursewareListController::onDeleteTriggered);
    m_deleteAction->setEnabled(false);
    m_view->setDeleteAction(m_deleteAction);

    // The view sees the proxy, so the row numbers it reports follow the sort order and must be
    // mapped before they are used on the model.
    m_view->setModel(m_proxy);
    m_view->showProgressHUD(kText_opening_file);

    // The picker starts as a child of the view; onMoveToFolderTriggered may give it the pop-up
    // parent before showing it.
    m_moveToView = new KivoCoursewareMoveToView(m_view);
    m_moveToView->setContentSize(340, 294);
    m_moveToView->hide();
    m_moveToView->setOrganizationList(m_isOrgList);
    connect(m_moveToView, &KivoCoursewareMoveToView::confirmMove, this,
            &KivoMyCoursewareListController::onMoveToFolderConfirm);

    KIVO_LOG(kModule, "[%s][%s] entry");
}

// Acts on two stages. Reason 1 installs the functions through which the view asks this controller
// about files and rows; reason 3 connects to the document service and fills the list. Other
// reasons, and a call with an error code, change nothing.
void KivoMyCoursewareListController::loadView(int reason, int errorCode)
{
    if (errorCode != 0)
        return;
    if (reason == 1) {
        KIVO_LOG(kModule, "[%s][%s] enter room, setup upload file size validator");
        if (!m_view)
            return;
        // The limit is read from the configuration on each check, so a changed value applies
        // without installing the function again. The limit itself still passes: with the default,
        // 104857600 bytes are accepted and 104857601 are not.
        m_view->setUploadFileSizeValidator([](unsigned int fileSize) {
            const unsigned int limit =
                kivoRoomConfig(QStringLiteral("max_file_size"), kDefaultMaxFileSize).toUInt();
            KIVO_LOG(kModule, "[%s][%s] [uploadSizeValidator] file size: %u, limited size: %u", fileSize, limit);
            return fileSize <= limit;
        });
        // A row may be deleted when its proxy index leads to a document.
        m_view->setDeleteFileValidator([this](const QModelIndex &index) {
            return m_model && m_proxy && m_model->documentAt(m_proxy->mapToSource(index));
        });
        // Summary of the checked rows; the getter below it describes one given row.
        m_view->setSelectionInfoGetter([this] {
            return m_model ? m_model->selectionInfo() : KivoCoursewareListModel::SelectionInfo();
        });
        m_view->setIndexInfoGetter([this](const QModelIndex &index) {
            if (!m_model || !m_proxy)
                return KivoCoursewareListModel::SelectionInfo();
            return m_model->selectionInfo(m_proxy->mapToSource(index));
        });
        // Remembers the row a menu was opened on, as a source index. targetDocuments, targetIds,
        // the open request and the rename request fall back to it when nothing is checked.
        m_view->setPopupMenuIndexSetter([this](const QModelIndex &index) {
            m_popupMenuIndex = m_proxy ? m_proxy->mapToSource(index) : QModelIndex();
        });
    } else if (reason == 3) {
        KIVO_LOG(kModule, "[%s][%s] room prepared, refresh mylist");
        if (KivoDocumentService *service = documentService()) {
            // Unique connections, because this stage may be reached more than once; a second
            // connection would refill the list twice for one change.
            if (m_isOrgList)
                connect(service, &KivoDocumentService::orgListChanged, this,
                        &KivoMyCoursewareListController::onListChanged, Qt::UniqueConnection);
            else
                connect(service, &KivoDocumentService::myListChanged, this,
                        &KivoMyCoursewareListController::onListChanged, Qt::UniqueConnection);
            connect(service, &KivoDocumentService::modelDataChange, this,
                    &KivoMyCoursewareListController::onModelDataChange, Qt::UniqueConnection);
        }
        // Shows what the service already holds, without waiting for its next change signal.
        onListChanged(m_currentFolderId);
    }
}

// Cuts the connections first and deletes afterwards: the service, the actions and models, the
// window's hold on the view, the view, and finally the model and the proxy. With the other order,
// signals sent during deletion would still reach this controller.
void KivoMyCoursewareListController::viewWillUninit()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (KivoDocumentService *service = documentService())
        disconnect(service, nullptr, this, nullptr);
    // This also removes the handlers for the destroyed signal, so a planned deletion does not log
    // the warnings meant for an unexpected one.
    for (QObject *source : {static_cast<QObject *>(m_uploadFilesAction), static_cast<QObject *>(m_uploadFolderAction),
                            static_cast<QObject *>(m_deleteAction), static_cast<QObject *>(m_model.data()),
                            static_cast<QObject *>(m_proxy.data())}) {
        if (source)
            disconnect(source, nullptr, this, nullptr);
    }
    // The window lets go of the view before the view is deleted below.
    if (auto *window = qobject_cast<KivoWindow *>(mainView(false)))
        window->setupCentralWidget(nullptr, false);
    if (m_view) {
        // Takes away the size check before the view goes; the connections are cut next, so the
        // deletion triggers no slot here.
        m_view->setUploadFileSizeValidator({});
        disconnect(m_view, nullptr, this, nullptr);
        delete m_view;
    }
    delete m_model;
    delete m_proxy;
}

// Replaces all rows with the service's list for that folder. Clearing drops the check marks
// together with the rows, so the actions and the counts have to be worked out again afterwards.
void KivoMyCoursewareListController::onListChanged(QString folderId)
{
    if (m_model) {
        m_model->clear();
        m_model->addDocuments(folderContent(folderId));
        checkCtrlBtnEnable();
    }
    updateViewCount();
}

// Passes on the number of rows and of checked ids; the view does not count by itself.
void KivoMyCoursewareListController::updateViewCount()
{
    if (m_view && m_model)
        m_view->updateFileCount(m_model->rowCount(), m_model->checkedIds().size());
}

// The documents are shared objects that the service has already changed, so the rows stay as they
// are and the views just read them again.
void KivoMyCoursewareListController::onModelDataChange()
{
    if (m_model)
        m_model->refresh();
}

// Asks the service for a folder's content. The answer sets the current folder and tells the view,
// but the rows are filled elsewhere, in onListChanged. The callback, if given, hears of success
// and of failure, also when the request could not be sent.
void KivoMyCoursewareListController::openFolderByID(const QString &id, const QString &name,
                                                    const FolderOpenCallback &callback)
{
    KIVO_LOG(kModule, "[%s][%s] Open folder [%s] [%s]", name.toUtf8().constData(), id.toUtf8().constData());
    KivoDocumentService *service = documentService();
    const bool sent = service && service->getListSharedFilesOnDisk(
        id, m_isOrgList, this, [this, id, name, callback](int error, const QVector<DocumentModel> &documents) {
            if (error != 0) {
                KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] Folder open failed");
            } else {
                KIVO_LOG(kModule, "[%s][%s] Folder open success, folder contains [%d] files", int(documents.size()));
                // Set on success alone: after a failed open the page stays in the former folder,
                // and refreshes and uploads still go there.
                m_currentFolderId = id;
                m_currentFolderName = name;
                if (m_view)
                    m_view->onFolderOpened(id, name);
            }
            if (callback)
                callback(error == 0, id, name);
        });
    // No answer follows a request that was not sent, so the callback is called right here.
    // refreshCurrentFolder relies on it to take its progress display away.
    if (!sent) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] Folder open failed");
        if (callback)
            callback(false, id, name);
    }
}

// Opens the current folder again under its own id and name. The progress display goes away in
// either case, and a text appears just for a failure.
void KivoMyCoursewareListController::refreshCurrentFolder()
{
    if (!m_view)
        return;
    m_view->showProgressHUD(kText_file_tips_refresh_refreshing);
    openFolderByID(m_currentFolderId, m_currentFolderName, [this](bool ok, const QString &, const QString &) {
        // The answer may come after the page was taken down, so the view is tested again.
        if (!m_view)
            return;
        m_view->hideProgressHUD();
        if (!ok)
            m_view->showTextHUD(kText_file_tips_refresh_failed, false);
    });
}

// Loads the root when the page is at the root or has no folder yet. In a sub-folder nothing
// happens, so returning to the tab keeps the user's place.
void KivoMyCoursewareListController::onTabActivated()
{
    const QString root = rootId();
    if (!m_currentFolderId.isEmpty() && m_currentFolderId != root)
        return;
    KivoDocumentService *service = documentService();
    const DocumentNode node = service ? service->findNode(root, m_isOrgList, false) : DocumentNode();
    // No node for the root means nothing can be opened; the page then waits for the service's list
    // signal.
    if (node)
        openEntry(node->model());
}

// Marks the clicked row's document as selected in the model by its id. An index that leads to no
// document is logged and ignored.
void KivoMyCoursewareListController::onSelectionChanged(QModelIndex index)
{
    if (!m_model || !m_proxy)
        return;
    const QModelIndex source = m_proxy->mapToSource(index);
    const DocumentModel document = m_model->documentAt(source);
    if (!document) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] target selected index: %d is null", source.row());
        return;
    }
    KIVO_LOG(kModule, "[%s][%s] current selected index: %d, model: %s", source.row(),
             document->toString().toUtf8().constData());
    m_model->setSelectedId(document->id());
}

void KivoMyCoursewareListController::onToggleSelection(QModelIndex index)
{
    if (m_model && m_proxy)
        m_model->toggleCheck(m_proxy->mapToSource(index));
}

void KivoMyCoursewareListController::onAllCheckStateChanged(bool checked)
{
    if (m_model)
        m_model->setAllChecked(checked);
}

// Delete needs at least one checked row. Move also needs each checked file to pass the service's
// upload check.
void KivoMyCoursewareListController::checkCtrlBtnEnable()
{
    if (!m_model)
        return;
    const QVector<DocumentModel> checked = m_model->checkedDocuments();
    if (m_deleteAction)
        m_deleteAction->setEnabled(!checked.isEmpty());
    // In space 2 the move action stays as onInitView left it, disabled.
    if (spaceType() == 2 || !m_moveAction)
        return;
    bool movable = !checked.isEmpty();
    KivoDocumentService *service = documentService();
    for (const DocumentModel &document : checked) {
        if (!movable || !service)
            break;
        // Folders have no upload of their own and do not block moving. For a checked folder, a
        // finished file and a file the service rejects, the folder is skipped, the first file
        // passes, and the second sets movable to false and ends the loop.
        if (!document || document->isFolder())
            continue;
        bool notComplete = false;
        bool caching = false;
        movable = service->checkUploadState(document, m_isOrgList, &notComplete, &caching);
    }
    m_moveAction->setEnabled(movable);
}

// Opens the row under the menu, or the checked rows when the request did not come from a click.
// With nothing checked the second case falls back to the menu row as well.
void KivoMyCoursewareListController::onItemOpenRequest(bool byClicked)
{
    if (!m_model || !m_proxy)
        return;
    if (byClicked) {
        if (m_popupMenuIndex.isValid())
            openEntry(m_model->documentAt(m_popupMenuIndex));
        return;
    }
    const QStringList ids = m_model->checkedIds();
    if (ids.isEmpty()) {
        if (m_popupMenuIndex.isValid())
            openEntry(m_model->documentAt(m_popupMenuIndex));
        return;
    }
    // Several files may be opened in one go. Each call adds to the waiting list in tryShareFile,
    // and the files are then shared one after another.
    for (const QString &id : ids)
        openEntry(m_model->documentById(id));
}

// A folder is entered on this page; other entries are shared in the room.
void KivoMyCoursewareListController::openEntry(const DocumentModel &document)
{
    if (!document)
        return;
    if (document->type() == KivoDocumentModelQt::TypeFolder)
        openFolderByID(document->id(), document->title());
    else
        tryShareFile(document);
}

// Passes a file through several gates before it is queued: it must be ready and have an id, the
// user needs permission, the room must be sharing, and the document must not be shared already.
// The last two cases are not refusals: the file waits for sharing to begin, or its open document
// is brought to the front.
void KivoMyCoursewareListController::tryShareFile(const DocumentModel &document)
{
    if (!document)
        return;
    // Converted but not yet answered by the upload (no id on the disk yet): nothing to open, and
    // an empty id would match a whiteboard that has no document.
    if (!document->isReady() || document->id().isEmpty()) {
        KIVO_LOG(kModule, "[%s][%s]  %s this item have not upload yet.", document->title().toUtf8().constData());
        return;
    }
    KIVO_LOG(kModule, "[%s][%s] try open courseware, document: %s, open with canvas: %s",
             document->toString().toUtf8().constData(), m_openWithCanvas ? "true" : "false");

    // A missing user counts as one without permission.
    const QSharedPointer<KivoUserModelQt> self = kivoCurrentUser();
    if (!self || self->permissions() == 0) {
        KIVO_LOG(kModule, "[%s][%s] not authorized, abort open target: %s", document->title().toUtf8().constData());
        if (m_view)
            m_view->showTextHUD(kText_meetingRoom_no_permission_tips, false);
        return;
    }

    const QSharedPointer<KivoRoomModelQt> room = kivoCurrentRoom();
    if (!room || room->sharingState() == 0) {
        KIVO_LOG(kModule, "[%s][%s] room is not sharing now, try sharing before");
        // Sharing is requested once for a batch. When three files are opened in a room that is not
        // sharing, the first sends the request and the other two just join the list;
        // onSharingChanged starts the work for all three.
        if (!m_waitingForSharingState || m_shareRequestCache.isEmpty()) {
            m_waitingForSharingState = true;
            emit requestSetRoomToSharingState(
                {{QStringLiteral("id"), document->id()},
                 {QStringLiteral("source"), m_isOrgList ? QStringLiteral("org") : QStringLiteral("my")}});
        }
        m_shareRequestCache.append(document);
        KIVO_LOG(kModule, "[%s][%s] share files param cache: append %s", document->title().toUtf8().constData());
        return;
    }

    // An open document needs no second courseware. The documents window is hidden here only when
    // no other file is still waiting, since the last of those hides it.
    if (document->isSharing()) {
        KIVO_LOG(kModule, "[%s][%s] document is already sharing, try set current sharing module");
        emit requestBringToCurrentSharing(document->id());
        if (m_shareRequestCache.isEmpty())
            showDocumentsWindow(false);
        return;
    }

    showDocumentsWindow(true);
    m_shareRequestCache.append(document);
    KIVO_LOG(kModule, "[%s][%s] share files param cache: append %s", document->title().toUtf8().constData());
    // While a file is being opened m_shareFinished is false, and the new entry simply waits until
    // shareNextFile reaches it.
    if (m_shareFinished)
        processShareFileParamCache();
}

// Finds the disk controller through the room's controller manager and shows or hides its main
// view; without either of them nothing happens.
void KivoMyCoursewareListController::showDocumentsWindow(bool show)
{
    KivoRoomControllerManager *manager = kivoRoomControllerManager();
    KivoCoursewareDiskController *disk = manager ? manager->controller<KivoCoursewareDiskController>(true) : nullptr;
    if (!disk)
        return;
    if (show)
        disk->showMainView(false);
    else
        disk->hideMainView();
}

// Starts the first waiting document but leaves it in the list. shareNextFile removes it once its
// attempts are over, so the list includes the file in progress.
void KivoMyCoursewareListController::processShareFileParamCache()
{
    KIVO_LOG(kModule, "[%s][%s] sharing file finished:%s, sharing file param cache size:%d",
             m_shareFinished ? "true" : "false", int(m_shareRequestCache.size()));
    if (m_shareRequestCache.isEmpty())
        return;
    m_shareFinished = false;
    const DocumentModel document = m_shareRequestCache.first();
    KIVO_LOG(kModule, "[%s][%s] share files param cache: request share %s", document->title().toUtf8().constData());
    // A presentation starts at page 1, other types at 0. Retry count and error code begin at 0,
    // and shareFile runs later because the signal is queued.
    emit requestShareFile(document->id(), document->type() == KivoDocumentModelQt::TypePpt ? 1u : 0u, 0, 0);
}

// Makes one attempt to open a document. A failure emits requestShareFile with the count raised by
// one, while success or the last failure moves on to the next waiting file.
void KivoMyCoursewareListController::shareFile(QString documentId, uint targetPage, int retryCount, int errorCode)
{
    KIVO_LOG(kModule, "[%s][%s] document id: %s, target page: %u, retry count: %d, error code: %d",
             documentId.toUtf8().constData(), targetPage, retryCount, errorCode);
    // Counts 0, 1 and 2 are real attempts; the call with 3 just reports. If the third attempt
    // ended with error 5, the message ends in ":5". The remaining files still get their turn.
    if (retryCount >= 3) {
        if (m_view && m_shareRequestCache.isEmpty())
            m_view->hideProgressHUD();
        if (m_view)
            m_view->showTextHUD(QStringLiteral("%1:%2").arg(kText_file_open_failed_p).arg(errorCode), true);
        shareNextFile();
        return;
    }

    KivoCoursewareFactory *factory = coursewareFactory();
    const uint limit = kivoRoomConfig(QStringLiteral("max_shared_files_count"), 10).toUInt();
    const uint opened = factory ? factory->documentCoursewareCount() : 0;
    // With the default limit of 10, a request made while ten documents are open is refused. The
    // whole waiting list is dropped, because the files behind this one would meet the same limit.
    if (opened >= limit) {
        KIVO_LOG(kModule, "[%s][%s] try open but current size more than the max courseware count: %u, abort", limit);
        m_shareFinished = true;
        KIVO_LOG(kModule, "[%s][%s] share files param cache: clear");
        m_shareRequestCache.clear();
        if (m_view)
            m_view->showTextHUD(QString(kText_file_opened_count_limit_warning_p).arg(limit), true);
        return;
    }

    if (m_view) {
        m_view->showProgressHUD(kText_opening_file);
        m_view->clearSelection();
    }
    // The former attempt's handler must go first. Otherwise a failure of this document would also
    // start a retry with the former document's id and count.
    disconnect(m_openFailedConnection);
    m_openFailedConnection = QMetaObject::Connection();
    // A missing factory counts as a failed attempt, so it is tried again and in the end reported
    // like other failures.
    if (!factory) {
        onShareFileFailed(documentId, targetPage, retryCount);
        return;
    }
    // The signal is handled without arguments, so the handler carries the document, page and count
    // of this attempt.
    m_openFailedConnection =
        connect(factory, &KivoCoursewareFactory::openCoursewareFailed, this,
                [this, documentId, targetPage, retryCount]() { onShareFileFailed(documentId, targetPage, retryCount); });
    // The answer may arrive after this controller was deleted; the guarded pointer is then null
    // and the answer is ignored.
    const QPointer<KivoMyCoursewareListController> guard(this);
    const bool started = factory->open(
        documentId, targetPage, m_openWithCanvas, true,
        [guard, documentId, targetPage, retryCount](int error, const QString &coursewareId) {
            if (!guard)
                return;
            KIVO_LOG(kModule,
                     "[%s][%s] [onOpenCoursewareRequested] RSP, error code: %d, courseware id: %s, target page: %u, "
                     "retry count: %d",
                     error, coursewareId.toUtf8().constData(), targetPage, retryCount);
            if (error != 0) {
                // The error code travels with the retry so that the final message can show it.
                emit guard->requestShareFile(documentId, targetPage, retryCount + 1, error);
                return;
            }
            // The list can be emptied while a file is opening, for instance when sharing stops.
            // shareNextFile does nothing with an empty list, so the end is recorded here.
            if (guard->m_shareRequestCache.isEmpty()) {
                guard->m_shareFinished = true;
                if (guard->m_view)
                    guard->m_view->hideProgressHUD();
            }
            guard->shareNextFile();
        });
    if (!started)
        onShareFileFailed(documentId, targetPage, retryCount);
}

// Repeats the attempt after 10 ms instead of at once. The code -1 stands in the message when the
// service gave no error number. The timer is bound to this controller and is dropped with it.
void KivoMyCoursewareListController::onShareFileFailed(const QString &documentId, uint targetPage, int retryCount)
{
    KIVO_LOG_ERROR(kModule, "[%s][%s] open courseware failed");
    QTimer::singleShot(10, this, [this, documentId, targetPage, retryCount]() {
        emit requestShareFile(documentId, targetPage, retryCount + 1, -1);
    });
}

// Ends the turn of the first entry. With A, B and C waiting, A is removed and B starts, then B is
// removed and C starts; with C alone in the list, the list is cleared, the progress display and
// the window are hidden, and m_shareFinished is set. An empty list is left alone.
void KivoMyCoursewareListController::shareNextFile()
{
    if (m_shareRequestCache.size() == 1) {
        if (m_view)
            m_view->hideProgressHUD();
        m_shareFinished = true;
        KIVO_LOG(kModule, "[%s][%s] share files param cache: clear");
        m_shareRequestCache.clear();
        showDocumentsWindow(false);
    } else if (m_shareRequestCache.size() >= 2) {
        KIVO_LOG(kModule, "[%s][%s] share files param cache: remove %s",
                 m_shareRequestCache.first()->title().toUtf8().constData());
        m_shareRequestCache.removeFirst();
        processShareFileParamCache();
    }
}

// When sharing begins, the files gathered by tryShareFile are started. When it ends, the waiting
// ones are dropped, and m_shareFinished is set so that the next request can start again.
void KivoMyCoursewareListController::onSharingChanged(bool sharing)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    m_waitingForSharingState = false;
    if (sharing) {
        processShareFileParamCache();
    } else {
        m_shareRequestCache.clear();
        m_shareFinished = true;
    }
}

void KivoMyCoursewareListController::onSetRoomToSharingStateFinished(QVariantMap params)
{
    Q_UNUSED(params)
    KIVO_LOG(kModule, "[%s][%s] entry");
}

// Tells the service that a document's courseware was closed. An empty id names no document and is
// ignored.
void KivoMyCoursewareListController::onCoursewareUnload(QString docsid)
{
    KIVO_LOG(kModule, "[%s][%s] unload docs file, id: %s", docsid.toUtf8().constData());
    if (docsid.isEmpty())
        return;
    if (KivoDocumentService *service = documentService())
        service->unload(docsid);
}

// Answers when a document turns out to be deleted in the cloud, but just on a visible page. It
// drops the waiting files, reloads the folder so that the entry disappears, and asks to stop
// sharing when no document is left open.
void KivoMyCoursewareListController::onFileWasDeletedWarning()
{
    if (!m_view || !m_view->isVisible())
        return;
    m_view->showTextHUD(kText_file_cell_tips_open_failed_deleted, false);
    KIVO_LOG(kModule, "[%s][%s] share files param cache: clear");
    m_shareRequestCache.clear();
    // Without this the flag could stay false from the file in progress, and later files would wait
    // without being started.
    m_shareFinished = true;
    refreshCurrentFolder();
    KivoCoursewareFactory *factory = coursewareFactory();
    if (factory && factory->documentCoursewareCount() == 0)
        emit requestQuitSharing();
}

// Sends one usage event with the operation name, the user's role and the room number, which is
// empty outside a room.
void KivoMyCoursewareListController::trackOperation(const QString &operation)
{
    KivoAnalytics *analytics = KivoCoreService::instance()->analytics();
    if (!analytics)
        return;
    const QSharedPointer<KivoRoomModelQt> room = kivoCurrentRoom();
    analytics->trackEventWithMap(QStringLiteral("Meetingroom_Files_Operation"),
                                 {{QStringLiteral("meetingroom_file_operation"), operation},
                                  {QStringLiteral("role"), analytics->selfRoleName()},
                                  {QStringLiteral("meeting_id"), room ? room->number() : QString()}});
}


// Decides what an action works on: the checked rows if there are any, otherwise the row the menu
// was opened on. With two rows checked and the menu opened on a third, the result is the two
// checked ones.
QVector<DocumentModel> KivoMyCoursewareListController::targetDocuments() const
{
    if (!m_model)
        return {};
    QVector<DocumentModel> documents = m_model->checkedDocuments();
    if (documents.isEmpty() && m_popupMenuIndex.isValid()) {
        if (const DocumentModel document = m_model->documentAt(m_popupMenuIndex))
            documents << document;
    }
    return documents;
}

// The same choice as in targetDocuments, as ids. The two must keep the same rule, since moving
// checks the documents but sends the ids.
QStringList KivoMyCoursewareListController::targetIds() const
{
    if (!m_model)
        return {};
    QStringList ids = m_model->checkedIds();
    if (ids.isEmpty() && m_popupMenuIndex.isValid()) {
        if (const DocumentModel document = m_model->documentAt(m_popupMenuIndex))
            ids << document->id();
    }
    return ids;
}

// True when no document is rejected by the service's upload check. Otherwise a dialog names the
// reason and the caller has to stop. Without a service nothing is rejected.
bool KivoMyCoursewareListController::filesModifyCheck(const QVector<DocumentModel> &documents)
{
    KivoDocumentService *service = documentService();
    bool notComplete = false;
    bool caching = false;
    bool passed = true;
    for (const DocumentModel &document : documents) {
        if (service && !service->checkUploadState(document, m_isOrgList, &notComplete, &caching)) {
            passed = false;
            // The flags now describe the first rejected document, and the dialog text below is
            // chosen from them.
            break;
        }
    }
    if (passed)
        return true;
    QString text = kText_file_cell_tips_upload_fail;
    if (caching) {
        KIVO_LOG(kModule, "[%s][%s] include uploading files");
        text = kText_file_tips_folder_cannot_modify_uploading;
    }
    // Tested after caching, so the text for failed uploads wins when both flags are set. With
    // neither set, the general upload text stays.
    if (notComplete) {
        KIVO_LOG(kModule, "[%s][%s] include failed files");
        text = kText_file_tips_folder_cannot_modify_uploadFailed;
    }
    KivoIndicatorWrapper::showDialog(mainView(false), text, {kText_confirm});
    return false;
}

// Creates a folder under a free name proposed by the model, and opens the name editor on the new
// row when the answer arrives. The user's own name is then sent as a rename.
void KivoMyCoursewareListController::onCreateFolderRequest()
{
    if (!m_model)
        return;
    trackOperation(QStringLiteral("create_file_folder"));
    const QString name = m_model->newFolderName();
    KIVO_LOG(kModule, "[%s][%s] Create new folder [%s] on [%s]", name.toUtf8().constData(),
             m_currentFolderId.toUtf8().constData());
    KivoDocumentService *service = documentService();
    const bool sent = service && service->createFolder(
        name, m_currentFolderId, m_isOrgList, this,
        [this](int error, const DocumentModel &document, const QVariantMap &) {
            KIVO_LOG(kModule, "[%s][%s] [onCreateFolderRequest] RSP, error code: %d, path: %s, document: %s", error,
                     m_currentFolderId.toUtf8().constData(),
                     document ? document->toString().toUtf8().constData() : "null");
            const QString created = document ? document->title() : QString();
            // The new row is not looked up until 200 ms after the answer, which leaves time for
            // the list to be refilled. It is found by its title, because indexes from before the
            // refill do not hold.
            QTimer::singleShot(200, this, [this, created] {
                const QModelIndex row =
                    m_model ? m_model->indexOfName(created, KivoCoursewareListModel::TitleColumn) : QModelIndex();
                if (row.isValid() && m_view && m_proxy) {
                    // Makes onRenameRequest word its result as creating a folder instead of
                    // renaming one.
                    m_renamingNewFolder = true;
                    m_view->onRename(m_proxy->mapFromSource(row));
                } else {
                    KIVO_LOG_WARN(kModule, "[WARN][%s][%s] Rename after folder creat failed, index is invalid !!!");
                }
            });
        },
        true);
    if (!sent && m_view) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] create folder failed");
        m_view->showTextHUD(kText_file_tips_folder_create_failed, true);
    }
}

// Starts the name editor. Exactly one checked row takes precedence; with none or several checked,
// the row under the menu is used.
void KivoMyCoursewareListController::onPreRenameRequest()
{
    if (!m_model)
        return;
    QModelIndex index = m_popupMenuIndex;
    // Clears what an earlier folder creation may have left, so the result is worded as a rename.
    m_renamingNewFolder = false;
    const QStringList checked = m_model->checkedIds();
    if (checked.size() == 1)
        index = m_model->indexOfId(checked.first(), KivoCoursewareListModel::TitleColumn);
    const QModelIndex proxyIndex = m_proxy ? m_proxy->mapFromSource(index) : QModelIndex();
    if (!proxyIndex.isValid() || !m_view)
        return;
    KIVO_LOG(kModule, "[%s][%s] entry");
    // The menu index can lie in another column, while the editor belongs to the title cell of that
    // row.
    m_view->onRename(proxyIndex.sibling(proxyIndex.row(), KivoCoursewareListModel::TitleColumn));
}

// Called by the model when an edit is finished; the index is already a source index. The model has
// not changed the title itself, so a rename that fails needs no undoing here.
void KivoMyCoursewareListController::onRenameRequest(QModelIndex index, QString newName)
{
    KIVO_LOG(kModule, "[%s][%s] Rename file or folder : [%s]", newName.toUtf8().constData());
    const DocumentModel document = m_model ? m_model->documentAt(index) : DocumentModel();
    if (!document)
        return;
    // An unchanged name needs no request. For a new folder this means the proposed name was
    // accepted, so its creation is reported as a success.
    if (document->title() == newName) {
        if (m_renamingNewFolder && m_view)
            m_view->showTextHUD(kText_file_tips_folder_create_success, false);
        return;
    }
    KivoDocumentService *service = documentService();
    const bool sent = service && service->renameSharedFileOnDisk(
        document, newName, m_isOrgList, this,
        [this](int error, const DocumentModel &renamed, const QVariantMap &) {
            KIVO_LOG(kModule, "[%s][%s] [onRenameRequest] RSP, error code: %d, path: %s, document: %s", error,
                     m_currentFolderId.toUtf8().constData(),
                     renamed ? renamed->toString().toUtf8().constData() : "null");
            if (!m_view)
                return;
            // Two questions choose among four texts: whether the edit belongs to a new folder, and
            // whether the service reported an error.
            const QString text = m_renamingNewFolder
                                     ? (error == 0 ? kText_file_tips_folder_create_success
                                                   : kText_file_tips_folder_create_failed)
                                     : (error == 0 ? kText_file_tips_rename_success : kText_file_tips_rename_failed);
            m_view->showTextHUD(text, error != 0);
        });
    if (!sent && m_view) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] Rename file or folder failed");
        m_view->showTextHUD(kText_file_tips_rename_failed, true);
    }
}

// Gathers the target documents now, before the confirmation dialog opens.
void KivoMyCoursewareListController::onDeleteTriggered(bool)
{
    if (!m_model)
        return;
    trackOperation(QStringLiteral("delete"));
    const QVector<DocumentModel> documents = targetDocuments();
    if (documents.isEmpty())
        return;
    KIVO_LOG(kModule, "[%s][%s] entry");
    deleteFiles(documents);
}

// Asks for confirmation and deletes nothing itself. The dialog's handler holds its own copy of the
// document list, so check marks changed or lost while the dialog is open do not alter what will be
// deleted.
void KivoMyCoursewareListController::deleteFiles(const QVector<DocumentModel> &documents)
{
    if (documents.isEmpty())
        return;
    QString ids;
    for (const DocumentModel &document : documents)
        ids += (document ? document->id() : QString()) + QLatin1Char(' ');
    KIVO_LOG(kModule, "[%s][%s] checked document item id list: %s, popup secondary confirmation",
             ids.toUtf8().constData());
    auto *dialog = new KivoCoursewareDeleteDialog(m_isOrgList, m_view);
    // Nothing else deletes the dialog, so it has to free itself when it closes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &KivoCoursewareDeleteDialog::confirm, this, [this, documents] { confirmDelete(documents); });
    // Giving a widget a new parent hides it, so this comes before popup.
    if (m_popupParent)
        dialog->setParent(m_popupParent);
    dialog->popup();
}

// Sends the delete request and shows progress until the answer. A request that was not sent gets
// no answer, so the end of this method clears the display and reports the failure.
void KivoMyCoursewareListController::confirmDelete(const QVector<DocumentModel> &documents)
{
    if (m_view)
        m_view->showProgressHUD(kText_deleting_file);
    KivoDocumentService *service = documentService();
    const bool sent = service && service->deleteMyDocuments(
        documents, m_isOrgList, this, [this](int error, const QStringList &) {
            KIVO_LOG(kModule, "[%s][%s] [deleteFiles] RSP, delete error code: %d", error);
            if (!m_view) {
                KIVO_LOG_WARN(kModule, "[WARN][%s][%s] [deleteFiles] RSP, lost mylist view");
                return;
            }
            m_view->hideProgressHUD();
            // The result text follows 20 ms after the progress display is hidden. The page can go
            // away in that time, hence the second test of the view.
            QTimer::singleShot(20, this, [this, error] {
                if (!m_view)
                    return;
                if (error != 0) {
                    KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] [deleteFiles] RSP, delete failed!");
                    m_view->showTextHUD(kText_delete_file_failed, true);
                } else {
                    m_view->showTextHUD(kText_delete_file_succeeded, false);
                }
            });
        });
    if (!sent && m_view) {
        KIVO_LOG(kModule, "[%s][%s] delete failed");
        m_view->hideProgressHUD();
        m_view->showTextHUD(kText_delete_file_failed, true);
    }
}

// Opens the folder picker for the target entries. It stops first if a file among them fails the
// upload check. The picker appears as soon as the request is sent, and its tree is filled when the
// answer comes.
void KivoMyCoursewareListController::onMoveToFolderTriggered()
{
    trackOperation(QStringLiteral("move_to"));
    const QStringList ids = targetIds();
    const QVector<DocumentModel> documents = targetDocuments();
    if (ids.isEmpty() || documents.isEmpty() || !filesModifyCheck(documents))
        return;
    KivoDocumentService *service = documentService();
    // The ids are copied into the handler, so the folders disabled in the picker are the ones
    // chosen when the action was triggered.
    const bool sent = service && service->getFolderAllList(
        QString(), m_isOrgList, this, [this, ids](int error, const QByteArray &reply) {
            if (error != 0) {
                KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] Get all folder failed: %d", error);
                return;
            }
            if (m_moveToView)
                m_moveToView->setFolderTree(reply, ids);
        });
    if (!sent) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] Get all folder failed");
        return;
    }
    if (!m_moveToView)
        return;
    // placeOverParent covers the parent the picker has at that moment, so the new parent must be
    // set before popup.
    if (m_popupParent)
        m_moveToView->setParent(m_popupParent);
    m_moveToView->popup();
}

// Moves the entries to the folder confirmed in the picker. The targets are worked out again here;
// if none is left, no request is sent.
void KivoMyCoursewareListController::onMoveToFolderConfirm(QString folderID)
{
    if (!m_model || !m_proxy)
        return;
    KIVO_LOG(kModule, "[%s][%s] entry");
    const QStringList ids = targetIds();
    if (ids.isEmpty())
        return;
    KivoDocumentService *service = documentService();
    const bool sent = service && service->moveToFolder(m_isOrgList, folderID, ids, this, [this](int error) {
        if (!m_view) {
            KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] lost view");
            return;
        }
        if (error != 0) {
            KIVO_LOG_WARN(kModule, "[WARN][%s][%s] Move to folder failed");
            m_view->showTextHUD(kText_file_move_to_failed, true);
        } else {
            m_view->showTextHUD(kText_file_move_to_success, false);
        }
        // Runs after success and failure alike, so the list shows the state of the service rather
        // than the expected one.
        refreshCurrentFolder();
    });
    if (!sent) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] Move to folder failed: %s", folderID.toUtf8().constData());
        if (m_view)
            m_view->showTextHUD(kText_file_move_to_failed, true);
    }
}

// Saves the target entries to a local folder. The upload check comes before the folder dialog, so
// the user is not asked for a place that cannot be used. Files are handed to the service directly,
// while a folder first needs its tree and continues in saveFolderTree.
void KivoMyCoursewareListController::onFileSaveAsRequest()
{
    if (!m_model || !m_view)
        return;
    trackOperation(QStringLiteral("download"));
    const QVector<DocumentModel> documents = targetDocuments();
    if (documents.isEmpty())
        return;
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (!filesModifyCheck(documents))
        return;
    const QString directory = KivoMyCoursewareListView::getFolderPath(kText_file_save_as);
    if (directory.isEmpty()) {
        KIVO_LOG(kModule, "[%s][%s] select empty path");
        return;
    }
    KivoDocumentService *service = documentService();
    if (!service)
        return;
    for (const DocumentModel &document : documents) {
        if (!document)
            continue;
        // Titles come from the cloud: one that would leave the chosen folder is not saved.
        const QString local = kivoSafeChild(directory, document->title());
        // One rejected name skips its own entry; the other entries are still saved.
        if (local.isEmpty()) {
            KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] unsafe local name, not saved");
            continue;
        }
        if (document->isFolder()) {
            // The loop goes on without waiting for the tree, so the folder and directory are
            // copied into the handler.
            service->getFolderAllList(document->id(), m_isOrgList, this,
                                      [this, document, directory](int error, const QByteArray &reply) {
                                          saveFolderTree(document, directory, error, reply);
                                      });
            continue;
        }
        QString path = local;
        const QString suffix = document->fileSuffix();
        // A title may come without a suffix: "notes" of a pdf document becomes "notes.pdf", while
        // "notes.pdf" stays as it is.
        if (QFileInfo(path).suffix().isEmpty() && !suffix.isEmpty())
            path += QLatin1Char('.') + suffix;
        // An existing file is not overwritten; the name gets a number instead.
        service->saveAsFile(document, uniqueLocalPath(path, false));
    }
}

// Rebuilds a cloud folder below the chosen directory. The tree is first flattened into a list of
// records in which a folder stands before its content; the list is then worked through in order,
// creating folders and requesting files.
void KivoMyCoursewareListController::saveFolderTree(const DocumentModel &folder, const QString &directory, int error,
                                                    const QByteArray &reply)
{
    if (error != 0) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] Get all folder failed: %d", error);
        return;
    }
    const QJsonObject tree = KivoJsonReader::read(reply).object();
    const QString folderPath = kivoSafeChild(directory, folder->title());
    if (folderPath.isEmpty())
        return;
    // If /d/A exists, the result is /d/A(1) and relativeRoot becomes "/A(1)/". The paths in the
    // records start with that, so the content lands in the renamed folder.
    const QString root = uniqueLocalPath(folderPath + QLatin1Char('/'), true);
    const QString relativeRoot = QLatin1Char('/') + QFileInfo(QDir::cleanPath(root)).fileName() + QLatin1Char('/');
    // The first record is the top folder itself, so it is created before everything inside it.
    QJsonArray records{QJsonObject{{QStringLiteral("path"), relativeRoot}, {QStringLiteral("type"), QStringLiteral("1")}}};
    flattenFolderTree(tree.value(QStringLiteral("file_list")).toArray(), &records, relativeRoot);
    KivoDocumentService *service = documentService();
    for (const QJsonValue &value : qAsConst(records)) {
        const QJsonObject record = value.toObject();
        // Entry names come from the cloud: a path that would leave the chosen folder is skipped.
        QString relative = record.value(QStringLiteral("path")).toString().mid(1);
        // The top record's path "/A(1)/" loses its first slash above and its last one here, which
        // leaves "A(1)" as the name to check.
        while (relative.endsWith(QLatin1Char('/')))
            relative.chop(1);
        const QString full = kivoSafeChild(directory, relative);
        if (full.isEmpty()) {
            KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] unsafe local name, not saved");
            continue;
        }
        if (record.value(QStringLiteral("type")).toString() == QLatin1String("1")) {
            // mkdir creates a single level, which is why parents must come earlier in the list. A
            // failure is logged and the remaining records are still tried.
            if (!QDir().mkdir(full))
                KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] Create Empty Folder false");
        } else if (service) {
            // Entries of the tree have no document model here, so the file is requested by its
            // document id and its creator's id.
            service->saveAsFile(record.value(QStringLiteral("docs_id")).toString(),
                                record.value(QStringLiteral("creator_id")).toString(), full);
        }
    }
}

// Walks the tree depth first and appends one record per entry. With base "/A/", a folder B that
// holds c.pdf gives "/A/B" with type "1" and then "/A/B/c.pdf" with type "0". The base must end
// with a slash, since names are appended directly.
void KivoMyCoursewareListController::flattenFolderTree(const QJsonArray &items, QJsonArray *records,
                                                       const QString &base)
{
    for (const QJsonValue &value : items) {
        const QJsonObject item = value.toObject();
        const QJsonObject info = item.value(QStringLiteral("file_info")).toObject();
        const QString name = info.value(QStringLiteral("name")).toString();
        if (info.value(QStringLiteral("type")).toInt() == KivoDocumentModelQt::TypeFolder) {
            records->append(QJsonObject{{QStringLiteral("path"), base + name}, {QStringLiteral("type"), QStringLiteral("1")}});
            flattenFolderTree(item.value(QStringLiteral("file_list")).toArray(), records, base + name + QLatin1Char('/'));
        } else {
            records->append(QJsonObject{
                {QStringLiteral("docs_id"), item.value(QStringLiteral("kivodocs_file_id")).toString()},
                {QStringLiteral("path"), base + name},
                {QStringLiteral("creator_id"),
                 item.value(QStringLiteral("creator")).toObject().value(QStringLiteral("id")).toString()},
                {QStringLiteral("type"), QStringLiteral("0")}});
        }
    }
}

// Finds a local path that is not taken yet, without creating it. The number is added to the last
// candidate, so if a.pdf and a(1).pdf both exist, the result is a(1)(2).pdf.
QString KivoMyCoursewareListController::uniqueLocalPath(const QString &path, bool isFolder)
{
    QString candidate = path;
    for (int n = 1;; ++n) {
        // A folder path may end in a slash, which would leave fileName empty; cleanPath removes
        // it.
        const QFileInfo info(isFolder ? QDir::cleanPath(candidate) : candidate);
        if (isFolder ? !info.isDir() : !info.exists())
            return candidate;
        if (isFolder) {
            candidate = QDir::fromNativeSeparators(info.absolutePath() + QDir::separator() + info.fileName()
                                                   + QStringLiteral("(%1)").arg(n));
        } else {
            candidate = QDir::fromNativeSeparators(info.path() + QDir::separator() + info.baseName()
                                                   + QStringLiteral("(%1).").arg(n) + info.suffix());
        }
    }
}

// Downloads the target files into the cache. Folders among them are passed over, and no handler
// waits for the answers.
void KivoMyCoursewareListController::onCacheSaveRequest()
{
    if (!m_model)
        return;
    const QVector<DocumentModel> documents = targetDocuments();
    if (documents.isEmpty())
        return;
    KIVO_LOG(kModule, "[%s][%s] entry");
    KivoDocumentService *service = documentService();
    for (const DocumentModel &document : documents) {
        if (service && document && !document->isFolder())
            service->downloadCache(document, this, {});
    }
    trackOperation(QStringLiteral("cache"));
}

// Caches the one row given by a proxy index, without looking at the check marks.
void KivoMyCoursewareListController::onDownloadCacheRequest(QModelIndex index)
{
    if (!m_model || !m_proxy)
        return;
    KIVO_LOG(kModule, "[%s][%s] entry");
    const DocumentModel document = m_model->documentAt(m_proxy->mapToSource(index));
    if (document && documentService())
        documentService()->downloadCache(document, this, [](int, const QVariantMap &) {});
}

// Stops caching the given row; a failure is logged and not shown to the user.
void KivoMyCoursewareListController::onCancelCacheRequest(QModelIndex index)
{
    if (!m_model || !m_proxy)
        return;
    KIVO_LOG(kModule, "[%s][%s] entry");
    const DocumentModel document = m_model->documentAt(m_proxy->mapToSource(index));
    if (document && documentService()) {
        documentService()->cancelCache(document, this, [](int error, const QVariantMap &) {
            if (error != 0)
                KIVO_LOG_WARN(kModule, "[WARN][%s][%s] cancel cache failed");
        });
    }
}



// Records format, folder and role for an upload. It runs before the request, so failed uploads are
// counted too.
void KivoMyCoursewareListController::trackUpload(const QString &filePath)
{
    KivoAnalytics *analytics = KivoCoreService::instance()->analytics();
    if (!analytics)
        return;
    const QFileInfo file(filePath);
    const QSharedPointer<KivoRoomModelQt> room = kivoCurrentRoom();
    analytics->trackEventWithMap(QStringLiteral("Meetingroom_Files_Upload"),
                                 {{QStringLiteral("file_format"), file.suffix()},
                                  {QStringLiteral("meeting_id"), room ? room->number() : QString()},
                                  {QStringLiteral("file_location"), file.absolutePath()},
                                  {QStringLiteral("role"), analytics->selfRoleName()}});
}

// Turns an upload's error code into a text. Code 0 shows nothing, 60022 says that the file exists,
// and another code such as 7 appears after the general text as ":7".
void KivoMyCoursewareListController::showUploadAnswer(int error)
{
    if (!m_view || error == 0)
        return;
    if (error == kFileExisted)
        m_view->showTextHUD(kText_file_existed, false);
    else
        m_view->showTextHUD(QStringLiteral("%1:%2").arg(kText_upload_file_failed, QString::number(error)), true);
}

// Uploads one local file. An empty parent id means the folder open at that moment, and an empty
// path is ignored.
void KivoMyCoursewareListController::onUploadRequest(QString filePath, QString parentId)
{
    if (filePath.isEmpty())
        return;
    trackUpload(filePath);
    if (parentId.isEmpty())
        parentId = m_currentFolderId;
    KIVO_LOG(kModule, "[%s][%s] file path: %s", filePath.toUtf8().constData());
    KivoDocumentService *service = documentService();
    const bool sent = service && service->upload(
        filePath, parentId, m_isOrgList, this,
        [this, filePath](int error, const DocumentModel &document, const QVariantMap &extra) {
            KIVO_LOG(kModule, "[%s][%s] [onUploadRequest] RSP, error code: %d, path: %s, document: %s", error,
                     filePath.toUtf8().constData(), document ? document->toString().toUtf8().constData() : "null");
            if (!m_view) {
                KIVO_LOG_WARN(kModule, "[WARN][%s][%s] [onUploadRequest] RSP, lost mylist view");
                return;
            }
            // The waiting state ends whatever the result is; showUploadAnswer then adds a text if
            // there was an error.
            m_view->uploadFinished();
            m_view->hideProgressHUD();
            if (error != 0 || !extra.isEmpty())
                KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] [onUploadRequest] RSP, upload failed!");
            // The size and time texts are kept by the model per document, so they are computed now
            // that the answer has delivered it.
            if (m_model && document)
                m_model->updateTexts(document, true);
            showUploadAnswer(error);
        },
        parentId == m_currentFolderId);
    // No answer will come, so the view has to be released from its waiting state here.
    if (!sent && m_view) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] upload failed");
        m_view->uploadFinished();
        m_view->hideProgressHUD();
        m_view->showTextHUD(kText_upload_file_failed, true);
    }
}

// Sends a failed upload again for the given row. The service takes the document itself, so no path
// or folder is needed.
void KivoMyCoursewareListController::onReUploadRequest(QModelIndex index)
{
    if (!m_model || !m_proxy)
        return;
    KIVO_LOG(kModule, "[%s][%s] entry");
    const DocumentModel document = m_model->documentAt(m_proxy->mapToSource(index));
    if (!document || !documentService())
        return;
    documentService()->reUpload(document, this, [this](int error, const DocumentModel &uploaded, const QVariantMap &) {
        if (error != 0)
            KIVO_LOG_WARN(kModule, "[WARN][%s][%s] reupload failed");
        KIVO_LOG(kModule, "[%s][%s] [onReUploadRequest] RSP, error code: %d, document: %s", error,
                 uploaded ? uploaded->toString().toUtf8().constData() : "null");
        if (!m_view)
            return;
        if (m_model && uploaded)
            m_model->updateTexts(uploaded, true);
        showUploadAnswer(error);
    });
}

// Cancels the upload of the given row. The list is filled again right after the request, without
// waiting for the answer.
void KivoMyCoursewareListController::onCancelUploadRequest(QModelIndex index)
{
    if (!m_model || !m_proxy)
        return;
    KIVO_LOG(kModule, "[%s][%s] entry");
    const DocumentModel document = m_model->documentAt(m_proxy->mapToSource(index));
    if (document && documentService()) {
        documentService()->cancelUpload(document, m_isOrgList, this, [](int error, const QVariantMap &) {
            if (error != 0)
                KIVO_LOG_WARN(kModule, "[WARN][%s][%s] cancel failed");
        });
    }
    onListChanged(m_currentFolderId);
}

// The view asks with a signal, which returns nothing, so the answer is written back through
// setUploadFolderId.
void KivoMyCoursewareListController::onViewUploadFolderId(QModelIndex)
{
    if (m_view)
        m_view->setUploadFolderId(m_currentFolderId);
}

// Starts the upload of a local folder with its sub-folders. The progress display set here stays
// until onCreateFolderFinsh hides it or the request cannot be sent.
void KivoMyCoursewareListController::onUploadFolderRequest(QString dir, QString parentId)
{
    KIVO_LOG(kModule, "[%s][%s] upload folder: %s.", dir.toUtf8().constData());
    if (spaceType() == 2)
        return;
    if (m_view)
        m_view->showProgressHUD(kText_file_btn_folder_create);
    if (parentId.isEmpty())
        parentId = m_currentFolderId;
    onCreateFolderFromLocalRequest(dir, parentId, QString());
}

// An empty sequence starts a new upload with records of its own.
void KivoMyCoursewareListController::onCreateFolderFromLocalRequest(QString dir, QString parentId)
{
    onCreateFolderFromLocalRequest(dir, parentId, QString());
}

// Creates one cloud folder for a local one and, from the answer, calls itself for the sub-folders
// with the same sequence. A parent therefore has its cloud id before its children are requested.
// When no folder is left to answer, createFolderFinsh is emitted, and the files are uploaded from
// there.
void KivoMyCoursewareListController::onCreateFolderFromLocalRequest(QString dir, QString parentId, QString seq)
{
    const QDir local(dir);
    if (!local.exists())
        return;
    // Keys name local folders by their absolute path, as the files found below them do.
    dir = local.absolutePath();
    if (seq.isEmpty() || !m_folderUploads.contains(seq)) {
        // Two uploads started within one millisecond must not share their records.
        qint64 now = QDateTime::currentMSecsSinceEpoch();
        while (m_folderUploads.contains(QString::number(now)))
            ++now;
        seq = QString::number(now);
        // The counter covers the folder itself and everything below it. For a folder with
        // sub-folders a and b, where a contains c, it starts at 3 + 1 = 4.
        m_folderUploads.insert(seq, FolderUpload{countLocalSubFolders(dir) + 1, true});
        // One map holds two kinds of entries: the sequence alone leads to the local root path, and
        // the sequence followed by a local path leads to the id of its cloud folder.
        m_folderUploadPaths.insert(seq, dir);
    }
    KivoDocumentService *service = documentService();
    const bool sent = service && service->createFolder(
        local.dirName(), parentId, m_isOrgList, this,
        [this, dir, seq](int error, const DocumentModel &document, const QVariantMap &extra) {
            // Looked up anew in each answer, because the records may have been removed since the
            // request was sent.
            const auto upload = m_folderUploads.find(seq);
            if (upload == m_folderUploads.end()) {
                emit createFolderFinsh(seq, false);
                return;
            }
            --upload->remaining;
            if (error != 0) {
                // The folders below a folder that was not created are not asked for (they would
                // land elsewhere); they count as answered.
                upload->ok = false;
                // In the example of four, the root's answer leaves 3. If a fails, its own answer
                // leaves 2 and c is taken off as well, leaving 1; the answer for b brings the
                // counter to 0 and the upload ends with ok false.
                upload->remaining -= countLocalSubFolders(dir);
            } else {
                const QString id = extra.value(QStringLiteral("id")).toString();
                // The document must carry the new id before the recursion below, which uses it as
                // the parent of the sub-folders.
                if (document)
                    document->setId(id);
                m_folderUploadPaths.insert(seq + dir, id);
            }
            // After an error the folder's children are not requested. When the counter is used up,
            // this was the last answer and the end is announced.
            if (upload->remaining > 0 && error == 0) {
                const QString parent = document ? document->id() : QString();
                for (const QFileInfo &sub : QDir(dir).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort))
                    onCreateFolderFromLocalRequest(sub.absoluteFilePath(), parent, seq);
            } else if (upload->remaining <= 0) {
                emit createFolderFinsh(seq, upload->ok);
            }
        },
        false);
    if (!sent && m_view) {
        m_view->showTextHUD(kText_file_tips_folder_create_failed, true);
        m_view->hideProgressHUD();
    }
}

// Runs once the folders have been answered. If one of them failed, no file is sent, and folders
// already created stay in the cloud. Otherwise each local file goes to the cloud folder recorded
// for its directory.
void KivoMyCoursewareListController::onCreateFolderFinsh(QString seq, bool success)
{
    if (!m_view)
        return;
    m_view->hideProgressHUD();
    m_folderUploads.remove(seq);
    const QString root = m_folderUploadPaths.value(seq);
    if (seq.isEmpty() || !success || root.isEmpty()) {
        m_view->showTextHUD(kText_file_tips_folder_create_failed, true);
        forgetFolderUpload(seq);
        return;
    }
    // Shows the newly created folder before the files are sent.
    onListChanged(m_currentFolderId);
    KivoDocumentService *service = documentService();
    for (const QString &file : collectUploadFiles(root)) {
        const QString folder = QFileInfo(file).absolutePath();
        // The key has to match the one stored when the folder was created, which is why both sides
        // use absolute paths. A file whose directory has no id is skipped.
        const QString folderId = m_folderUploadPaths.value(seq + folder);
        if (folderId.isEmpty() || !service)
            continue;
        service->upload(
            file, folderId, m_isOrgList, this,
            [this, file](int error, const DocumentModel &document, const QVariantMap &) {
                KIVO_LOG(kModule, "[%s][%s] [onUploadRequest] RSP, error code: %d, path: %s, document: %s", error,
                         file.toUtf8().constData(), document ? document->toString().toUtf8().constData() : "null");
                // Texts are computed just for a file in the folder open when the answer arrives;
                // the others have no row on the page.
                if (error == 0 && document && document->parentId() == m_currentFolderId && m_model)
                    m_model->updateTexts(document, true);
            },
            false);
    }
    // The ids are needed up to this point; the started uploads have received theirs already.
    forgetFolderUpload(seq);
}

// Removes the root path and the folder ids of one upload, since both kinds of key begin with its
// sequence.
void KivoMyCoursewareListController::forgetFolderUpload(const QString &seq)
{
    // Each key starts with an empty string, so an empty sequence would erase the records of other
    // running uploads too.
    if (seq.isEmpty())
        return;
    for (auto entry = m_folderUploadPaths.begin(); entry != m_folderUploadPaths.end();) {
        if (entry.key().startsWith(seq))
            entry = m_folderUploadPaths.erase(entry);
        else
            ++entry;
    }
}

// Counts the folders at all depths below the path, without the path itself: a folder with a and b,
// where a contains c, gives 3. The start value and the correction after a failure both use it, so
// they agree as long as the local folders do not change.
int KivoMyCoursewareListController::countLocalSubFolders(const QString &path)
{
    int count = 0;
    for (const QFileInfo &sub : QDir(path).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort))
        count += 1 + countLocalSubFolders(sub.absoluteFilePath());
    return count;
}

// Lists the files of the folder and its sub-folders whose suffix is a supported document type. The
// suffix is compared in lower case, so "A.PDF" is tested as "pdf". Links to files are left out.
QStringList KivoMyCoursewareListController::collectUploadFiles(const QString &path)
{
    QStringList files;
    const QDir folder(path);
    for (const QFileInfo &file : folder.entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::NoSort)) {
        if (kKivoDocumentSuffixes.contains(file.suffix().toLower()))
            files << file.filePath();
    }
    // Sub-folders are entered by their absolute path, so the paths found there match the keys
    // stored for the created folders.
    for (const QFileInfo &sub : folder.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort))
        files << collectUploadFiles(sub.absoluteFilePath());
    return files;
}
