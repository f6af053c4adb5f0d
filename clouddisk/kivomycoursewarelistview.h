#pragma once
// One page of the in-meeting documents window: a header with the folder breadcrumb, the number
// of checked entries and the file-format tip; the table of entries (or a placeholder when the
// folder is empty); a bottom bar with upload, new folder, move to and delete. It also offers the
// entries' context menu, accepts files and folders dropped from the desktop, runs the upload
// choosers and shows notices over itself. It holds no documents: its owner gives it the sorted
// model, the bottom bar's actions and the callbacks it reads, and answers its signals.
// A press on an entry opens it; the second click of a double click opens nothing more, even
// when the list re-sorted between the two clicks (a conversion ended) and another entry now
// lies under the pointer. While the pointer is in the list, a sorting model of the list's own
// holds its order, so that the entry under the pointer stays there.

#include "clouddisk/kivocoursewarelistmodel.h"
#include "platform/kivoutils/kivowidget.h"

#include <QMetaObject>
#include <QModelIndex>
#include <QPointer>
#include <QString>

#include <functional>

class KivoCoursewareListFolderNavBar;
class KivoCoursewareListFormatTipper;
class KivoCoursewareListHeaderView;
class KivoCoursewareListItemTitleDelegate;
class KivoMenu;
class KivoToolButton;
class QAbstractItemModel;
class QAction;
class QDragEnterEvent;
class QDropEvent;
class QFrame;
class QLabel;
class QPushButton;
class QStackedLayout;
class QTableView;
class TipLabel;

class KivoMyCoursewareListView : public KivoWidget
{
    Q_OBJECT

public:
    using UploadFileSizeValidator = std::function<bool(unsigned int fileSize)>;
    using DeleteFileValidator = std::function<bool(const QModelIndex &index)>;
    using SelectionInfoGetter = std::function<KivoCoursewareListModel::SelectionInfo()>;
    using IndexInfoGetter = std::function<KivoCoursewareListModel::SelectionInfo(const QModelIndex &index)>;
    using PopupMenuIndexSetter = std::function<void(const QModelIndex &index)>;

    // Largest number of files one upload takes, counting the files inside folders.
    static const int kMaxUploadFiles = 50;

    // spaceType: 1 organisation space, 0 personal space of an account, 2 no account (no new
    // folder, no move).
    KivoMyCoursewareListView(int spaceType, QObject *parent);
    ~KivoMyCoursewareListView() override;

    void setMaxUploadSize(int megabytes);
    int maxUploadSize() const;
    void setOrganizationList(bool organization);
    void setUploadFolderId(const QString &id);
    QString uploadFolderId() const;
    void setUploadEnabled(bool enabled);
    bool isUploadEnabled() const;
    int spaceType() const;

    void initView();
    void setModel(QAbstractItemModel *proxy);
    void addUploadAction(QAction *action);
    void setCreateFolderAction(QAction *action);
    void setMoveToAction(QAction *action);
    void setDeleteAction(QAction *action);
    void updateFileCount(int rowCount, int checkedCount);
    void showTextHUD(const QString &text, bool flag);
    void showProgressHUD(const QString &text);
    void hideProgressHUD();
    void clearSelection();
    void uploadFinished();
    // A folder chosen by the user (starting in the last folder chosen this way); empty when
    // cancelled.
    static QString getFolderPath(const QString &caption);
    // The notice of a file above the size limit, with the limit in megabytes.
    static QString sizeLimitText(int megabytes);

    void setUploadFileSizeValidator(const UploadFileSizeValidator &validator);
    void setDeleteFileValidator(const DeleteFileValidator &validator);
    void setSelectionInfoGetter(const SelectionInfoGetter &getter);
    void setIndexInfoGetter(const IndexInfoGetter &getter);
    void setPopupMenuIndexSetter(const PopupMenuIndexSetter &setter);
    UploadFileSizeValidator uploadFileSizeValidator() const;
    DeleteFileValidator deleteFileValidator() const;

    // Counts the files below a folder into *counter; false as soon as the counter would pass the
    // upload limit.
    static bool countFolderFiles(const QString &path, int *counter);

signals:
    void preRenameRequest();
    void downloadCacheRequest();
    void fileSaveAsRequest();
    void uploadRequest(QString filePath, QString parentId);
    void itemOpenRequest(bool byClicked);
    void folderOpenByIDRequest(QString dirID, QString dirName);
    void selectionChanged(QModelIndex index);
    void toggleSelection(QModelIndex index);
    void allCheckStateChanged(bool checked);
    void uploadFolderRequest(QString path, QString parentId);
    void cancelCacheRequest(QModelIndex index);
    void reUploadRequest(QModelIndex index);
    void cancelUploadRequest(QModelIndex index);
    // Asked during a drop; the owner answers with setUploadFolderId before returning.
    void getUploadFolderId(QModelIndex index);

public slots:
    void onRename(QModelIndex index);
    void onUploadTriggered(bool checked);
    void onUploadFolderTriggered(bool checked);
    void onCustomContextMenuRequested(QPoint pos);
    void onDeleteSelectedFilesActionTriggered();
    void onSingleItemClicked(QModelIndex index);
    void onFileSaveAsTriggered();
    void onMoveToFolderTriggered();
    void onFolderOpened(QString dirID, QString dirName);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    virtual bool IsValidDragFile(QDropEvent *event, bool firstOnly, int *count);
    virtual void uploadFolder(QString path, QString parentId);
    virtual void uploadFile(QString filePath, QString parentId);

    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void buildHeader();
    void buildList();
    void buildBottomBar();
    KivoToolButton *makeBarButton(const QString &iconName, const QString &objectName);
    void bindBarButton(KivoToolButton *button, QAction *action);
    void onUploadButtonClicked();
    void toggleFormatTipper();
    void showUploadTip(QPoint pos, int code);

    int m_spaceType = 0;
    int m_maxUploadSize = 20;
    bool m_organizationList = false;
    bool m_uploadEnabled = false;
    QString m_uploadFolderId;
    QModelIndex m_contextIndex;

    UploadFileSizeValidator m_uploadFileSizeValidator;
    DeleteFileValidator m_deleteFileValidator;
    SelectionInfoGetter m_selectionInfoGetter;
    IndexInfoGetter m_indexInfoGetter;
    PopupMenuIndexSetter m_popupMenuIndexSetter;

    KivoCoursewareListFormatTipper *m_formatTipper = nullptr;
    KivoCoursewareListFolderNavBar *m_navBar = nullptr;
    QLabel *m_countLabel = nullptr;
    QPushButton *m_supportButton = nullptr;
    QFrame *m_listContainer = nullptr;
    QStackedLayout *m_listStack = nullptr;
    QTableView *m_table = nullptr;
    KivoCoursewareListHeaderView *m_header = nullptr;
    KivoCoursewareListItemTitleDelegate *m_titleDelegate = nullptr;
    TipLabel *m_uploadTip = nullptr;
    QFrame *m_placeholder = nullptr;
    QFrame *m_bottomBar = nullptr;
    QPointer<KivoMenu> m_uploadMenu;
    KivoToolButton *m_uploadButton = nullptr;
    KivoToolButton *m_newFolderButton = nullptr;
    KivoToolButton *m_moveToButton = nullptr;
    KivoToolButton *m_deleteButton = nullptr;
    QMetaObject::Connection m_selectionConnection;
};
