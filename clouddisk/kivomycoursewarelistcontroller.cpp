#include "clouddisk/kivomycoursewarelistcontroller.h"

#include "app/kivouitexts.h"
#include "clouddisk/kivocoursewarelistproxymodel.h"
#include "clouddisk/kivocoursewaremovetoview.h"
#include "clouddisk/kivomycoursewarelistview.h"
#include "courseware/kivocoursewarefactory.h"
#include "courseware/kivodocumentnodeqt.h"
#include "courseware/kivodocumentservice.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoutils/kivowindow.h"
#include "platform/oscompat/kivolog.h"
#include "room/kivoroomaccess.h"
#include "services/kivoaccountmodel.h"
#include "services/kivoaccountservice.h"
#include "services/kivoanalytics.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivopreference.h"
#include "services/kivoroomservice.h"

#include <QAction>
#include <QTableView>

namespace {
const char *const kModule = "Courseware";
const QString kPersonalRoot = QStringLiteral("personal_root");
const QString kOrganisationRoot = QStringLiteral("folder_root");
const qint64 kDefaultMaxFileSize = 104857600;

QVariant roomConfig(const QString &key, const QVariant &fallback)
{
    KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService();
    KivoPreference *preference = misc ? misc->preference() : nullptr;
    return preference ? preference->getRoomConfig(key, fallback) : fallback;
}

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
}

KivoMyCoursewareListController::~KivoMyCoursewareListController()
{
    KIVO_LOG(kModule, "[%s][%s] [delete controller] mylist");
}

KivoDocumentService *KivoMyCoursewareListController::documentService() const
{
    return KivoCoreService::instance()->documentService();
}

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

QModelIndex KivoMyCoursewareListController::popupMenuIndex() const
{
    return m_popupMenuIndex;
}

void KivoMyCoursewareListController::onInitView()
{
    KivoRoomController::onInitView();
    auto *window = qobject_cast<KivoWindow *>(mainView(false));

    m_model = new KivoCoursewareListModel(this);
    connect(m_model, &QObject::destroyed, this,
            [] { KIVO_LOG_WARN(kModule, "[WARN][%s][%s] mylist model is destroyed"); });
    connect(m_model, &KivoCoursewareListModel::checkStateChanged, this,
            &KivoMyCoursewareListController::checkCtrlBtnEnable);

    m_proxy = new KivoCoursewareListProxyModel(this);
    m_proxy->setSourceModel(m_model);

    const int space = spaceType();
    if (!m_view) {
        m_view = new KivoMyCoursewareListView(space, window);
        if (m_isOrgList) {
            KivoAccountService *accounts = KivoCoreService::instance()->accountService();
            const auto account = accounts ? accounts->currentAccount() : nullptr;
            if (account)
                m_view->setUploadEnabled(account->isAdmin());
        } else {
            m_view->setUploadEnabled(true);
        }
        const qint64 maxFileSize =
            roomConfig(QStringLiteral("max_file_size"), kDefaultMaxFileSize).toLongLong();
        m_view->setMaxUploadSize(int(maxFileSize / 1024 / 1024));
        m_view->setOrganizationList(m_isOrgList);
        m_view->initView();
        connect(m_view, &QObject::destroyed, this,
                [] { KIVO_LOG_WARN(kModule, "[WARN][%s][%s] [destroyed] mylist view is destroyed"); });

        connect(m_view, &KivoMyCoursewareListView::folderOpenByIDRequest, this,
                [this](QString dirID, QString dirName) { openFolderByID(dirID, dirName); });
        connect(m_view, &KivoMyCoursewareListView::selectionChanged, this,
                &KivoMyCoursewareListController::onSelectionChanged);
        connect(m_view, &KivoMyCoursewareListView::itemOpenRequest, this,
                &KivoMyCoursewareListController::onItemOpenRequest);
        connect(m_view, &KivoMyCoursewareListView::toggleSelection, this,
                &KivoMyCoursewareListController::onToggleSelection);
        connect(m_view, &KivoMyCoursewareListView::allCheckStateChanged, this,
                &KivoMyCoursewareListController::onAllCheckStateChanged);

        // The factory's close and deletion notices (connected by name: the factory declares
        // them with its open and close support).
        if (KivoCoursewareFactory *factory = coursewareFactory()) {
            const QMetaObject *meta = factory->metaObject();
            if (meta->indexOfSignal("coursewareUnload(QString)") >= 0)
                connect(factory, SIGNAL(coursewareUnload(QString)), this, SLOT(onCoursewareUnload(QString)));
            if (meta->indexOfSignal("fileWasDeleted()") >= 0)
                connect(factory, SIGNAL(fileWasDeleted()), this, SLOT(onFileWasDeletedWarning()));
        }

        connect(m_model, &KivoCoursewareListModel::checkStateChanged, this,
                &KivoMyCoursewareListController::updateViewCount);

        if (window) {
            window->setupCentralWidget(m_view, true);
            window->setMovable(false);
            window->adjustSize();
            window->hide();
        }
    }

    m_uploadFilesAction = new QAction(kText_file_upload_files, this);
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
    if (space != 2)
        m_view->addUploadAction(m_uploadFolderAction);

    m_createFolderAction = new QAction(kText_file_btn_folder_create, this);
    m_createFolderAction->setEnabled(space != 2);
    m_view->setCreateFolderAction(m_createFolderAction);

    m_moveAction = new QAction(kText_file_move_to, this);
    m_moveAction->setEnabled(false);
    m_view->setMoveToAction(m_moveAction);

    m_deleteAction = new QAction(kText_delete, this);
    m_deleteAction->setEnabled(false);
    m_view->setDeleteAction(m_deleteAction);

    m_view->setModel(m_proxy);
    m_view->showProgressHUD(kText_opening_file);

    m_moveToView = new KivoCoursewareMoveToView(m_view);
    m_moveToView->setContentSize(340, 294);
    m_moveToView->hide();
    m_moveToView->setOrganizationList(m_isOrgList);

    KIVO_LOG(kModule, "[%s][%s] entry");
}

void KivoMyCoursewareListController::loadView(int reason, int errorCode)
{
    if (errorCode != 0)
        return;
    if (reason == 1) {
        KIVO_LOG(kModule, "[%s][%s] enter room, setup upload file size validator");
        if (!m_view)
            return;
        m_view->setUploadFileSizeValidator([](unsigned int fileSize) {
            const unsigned int limit =
                roomConfig(QStringLiteral("max_file_size"), kDefaultMaxFileSize).toUInt();
            KIVO_LOG(kModule, "[%s][%s] [uploadSizeValidator] file size: %u, limited size: %u", fileSize, limit);
            return fileSize <= limit;
        });
        m_view->setDeleteFileValidator([this](const QModelIndex &index) {
            return m_model && m_proxy && m_model->documentAt(m_proxy->mapToSource(index));
        });
        m_view->setSelectionInfoGetter([this] {
            return m_model ? m_model->selectionInfo() : KivoCoursewareListModel::SelectionInfo();
        });
        m_view->setIndexInfoGetter([this](const QModelIndex &index) {
            if (!m_model || !m_proxy)
                return KivoCoursewareListModel::SelectionInfo();
            return m_model->selectionInfo(m_proxy->mapToSource(index));
        });
        m_view->setPopupMenuIndexSetter([this](const QModelIndex &index) {
            m_popupMenuIndex = m_proxy ? m_proxy->mapToSource(index) : QModelIndex();
        });
    } else if (reason == 3) {
        KIVO_LOG(kModule, "[%s][%s] room prepared, refresh mylist");
        if (KivoDocumentService *service = documentService()) {
            if (m_isOrgList)
                connect(service, &KivoDocumentService::orgListChanged, this,
                        &KivoMyCoursewareListController::onListChanged, Qt::UniqueConnection);
            else
                connect(service, &KivoDocumentService::myListChanged, this,
                        &KivoMyCoursewareListController::onListChanged, Qt::UniqueConnection);
            connect(service, &KivoDocumentService::modelDataChange, this,
                    &KivoMyCoursewareListController::onModelDataChange, Qt::UniqueConnection);
        }
        onListChanged(m_currentFolderId);
    }
}

void KivoMyCoursewareListController::viewWillUninit()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (KivoDocumentService *service = documentService())
        disconnect(service, nullptr, this, nullptr);
    for (QObject *source : {static_cast<QObject *>(m_uploadFilesAction), static_cast<QObject *>(m_uploadFolderAction),
                            static_cast<QObject *>(m_deleteAction), static_cast<QObject *>(m_model.data()),
                            static_cast<QObject *>(m_proxy.data())}) {
        if (source)
            disconnect(source, nullptr, this, nullptr);
    }
    if (auto *window = qobject_cast<KivoWindow *>(mainView(false)))
        window->setupCentralWidget(nullptr, false);
    if (m_view) {
        m_view->setUploadFileSizeValidator({});
        disconnect(m_view, nullptr, this, nullptr);
        delete m_view;
    }
    delete m_model;
    delete m_proxy;
}

void KivoMyCoursewareListController::onListChanged(QString folderId)
{
    if (m_model) {
        m_model->clear();
        m_model->addDocuments(folderContent(folderId));
        checkCtrlBtnEnable();
    }
    updateViewCount();
}

void KivoMyCoursewareListController::updateViewCount()
{
    if (m_view && m_model)
        m_view->updateFileCount(m_model->rowCount(), m_model->checkedIds().size());
}

void KivoMyCoursewareListController::onModelDataChange()
{
    if (m_model)
        m_model->refresh();
}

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
                m_currentFolderId = id;
                m_currentFolderName = name;
                if (m_view)
                    m_view->onFolderOpened(id, name);
            }
            if (callback)
                callback(error == 0, id, name);
        });
    if (!sent) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] Folder open failed");
        if (callback)
            callback(false, id, name);
    }
}

void KivoMyCoursewareListController::refreshCurrentFolder()
{
    if (!m_view)
        return;
    m_view->showProgressHUD(kText_file_tips_refresh_refreshing);
    openFolderByID(m_currentFolderId, m_currentFolderName, [this](bool ok, const QString &, const QString &) {
        if (!m_view)
            return;
        m_view->hideProgressHUD();
        if (!ok)
            m_view->showTextHUD(kText_file_tips_refresh_failed, false);
    });
}

void KivoMyCoursewareListController::onTabActivated()
{
    const QString root = rootId();
    if (!m_currentFolderId.isEmpty() && m_currentFolderId != root)
        return;
    KivoDocumentService *service = documentService();
    const DocumentNode node = service ? service->findNode(root, m_isOrgList, false) : DocumentNode();
    if (node)
        openEntry(node->model());
}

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

void KivoMyCoursewareListController::checkCtrlBtnEnable()
{
    if (!m_model)
        return;
    const QVector<DocumentModel> checked = m_model->checkedDocuments();
    if (m_deleteAction)
        m_deleteAction->setEnabled(!checked.isEmpty());
    if (spaceType() == 2 || !m_moveAction)
        return;
    bool movable = !checked.isEmpty();
    KivoDocumentService *service = documentService();
    for (const DocumentModel &document : checked) {
        if (!movable || !service)
            break;
        if (!document || document->isFolder())
            continue;
        bool notComplete = false;
        bool caching = false;
        movable = service->checkUploadState(document, m_isOrgList, &notComplete, &caching);
    }
    m_moveAction->setEnabled(movable);
}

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
    for (const QString &id : ids)
        openEntry(m_model->documentById(id));
}

void KivoMyCoursewareListController::openEntry(const DocumentModel &document)
{
    if (!document)
        return;
    if (document->type() == KivoDocumentModelQt::TypeFolder)
        openFolderByID(document->id(), document->title());
    else
        tryShareFile(document);
}

void KivoMyCoursewareListController::tryShareFile(const DocumentModel &document)
{
    if (!document)
        return;
    if (!document->isReady()) {
        KIVO_LOG(kModule, "[%s][%s]  %s this item have not upload yet.", document->title().toUtf8().constData());
        return;
    }
    KIVO_LOG(kModule, "[%s][%s] try open courseware, document: %s, open with canvas: %s",
             document->toString().toUtf8().constData(), m_openWithCanvas ? "true" : "false");
}

void KivoMyCoursewareListController::onCoursewareUnload(QString docsid)
{
    KIVO_LOG(kModule, "[%s][%s] unload docs file, id: %s", docsid.toUtf8().constData());
}

void KivoMyCoursewareListController::onFileWasDeletedWarning()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
}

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
