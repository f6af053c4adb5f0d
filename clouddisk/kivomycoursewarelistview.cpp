/*
 * Draws one folder of a cloud-disk space as a page: folder path, file table or empty notice, and a
 * bar of operations. It turns clicks, menu choices, file choosers and drops into signals and
 * carries out none of the operations itself. initView() builds the parts and must run before
 * setModel() and the action setters, which otherwise do nothing or find no button. What the
 * context menu offers comes from callbacks set from outside, and the entry it refers to goes back
 * through another callback. Chosen and dropped files share one count limit and one size limit
 * before upload signals go out.
 */
#include "clouddisk/kivomycoursewarelistview.h"

#include "app/kivodocumentsuffixes.h"
#include "app/kivouitexts.h"
#include "clouddisk/kivocoursewarelistfoldernavbar.h"
#include "clouddisk/kivocoursewarelistformattipper.h"
#include "clouddisk/kivocoursewarelistheaderview.h"
#include "clouddisk/kivocoursewarelistitemtitledelegate.h"
#include "clouddisk/kivocoursewarelistproxymodel.h"
#include "clouddisk/tiplabel.h"
#include "platform/kivoutils/kivofiledialog.h"
#include "platform/kivoutils/kivofloatscrollbar.h"
#include "platform/kivoutils/kivoindicatorwrapper.h"
#include "platform/kivoutils/kivomenu.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/oscompat/kivolog.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivopreference.h"

#include <QAction>
#include <QDirIterator>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QStackedLayout>
#include <QStandardPaths>
#include <QTableView>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {
const char *const kModule = "Courseware";
const qint64 kMegabyte = 1048576;

// The chooser's one filter: the supported types in the interface language, then their patterns.
QString fileFilter()
{
    // Drops are not filtered by these patterns but by kivoIsSupportedDocumentFile(), so a newly
    // supported type has to be added in both places.
    return QStringLiteral("%1 (*.ppt *.pptx *.xls *.xlsx *.doc *.docx *.pdf *.jpg *.jpeg *.png *.bmp *.txt)")
        .arg(kText_support_file_type);
}

// The folders the three choosers start in, remembered for the program's run.
QString &lastFolderOf(int chooser)
{
    // Filled at the first call and kept until the program ends, so pages share it. The reference
    // returned lets a caller store the new folder directly. The index is not checked and must be
    // one of the three chooser constants below.
    static QString folders[3] = {
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
    };
    return folders[chooser];
}
enum { kDirectoryChooser = 0, kFileChooser = 1, kFolderChooser = 2 };

// Cuts slashes off the end but keeps a lone one: "/home/a//" becomes "/home/a", while "/" stays
// because a single character is never removed.
QString withoutTrailingSlash(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// True only for an existing regular file strictly above the limit. With 100 megabytes the bound is
// 104857600 bytes: a file of just that size passes, one byte more is too large. Folders and
// missing paths answer false.
bool largerThan(const QString &path, int megabytes)
{
    const QFileInfo info(path);
    return info.isFile() && info.size() > qint64(megabytes) * kMegabyte;
}

// Server setting 8 decides. Without the service or its preferences the answer is true, so the save
// entry then stays in the menu.
bool employeesMayDownloadCompanyFiles()
{
    KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService();
    KivoPreference *preference = misc ? misc->preference() : nullptr;
    return !preference || preference->getServerConfig(8).toBool();
}

// Entries of the context menu, in the order they are added.
struct ContextEntries
{
    QAction *open = nullptr;
    QAction *cache = nullptr;
    QAction *saveAs = nullptr;
    QAction *moveTo = nullptr;
    QAction *rename = nullptr;
    QAction *remove = nullptr;
};

// Takes entries out of the menu without deleting them; they still belong to their parent. Naming
// an entry that was not added does no harm, so the callers need not know which entries the page's
// kind of menu received.
void removeEntries(QMenu *menu, std::initializer_list<QAction *> entries)
{
    for (QAction *entry : entries)
        menu->removeAction(entry);
}

// Separators are left out, so a menu holding nothing else counts as 0 and is not shown.
int entryCount(const QMenu *menu)
{
    int count = 0;
    for (const QAction *action : menu->actions()) {
        if (!action->isSeparator())
            ++count;
    }
    return count;
}
} // namespace

// A parent that is not a widget turns into a null parent here, so it does not own the page and the
// creator has to delete it.
KivoMyCoursewareListView::KivoMyCoursewareListView(int spaceType, QObject *parent)
    : KivoWidget(QStringLiteral("courseware_list"), qobject_cast<QWidget *>(parent))
    , m_spaceType(spaceType)
{
}

KivoMyCoursewareListView::~KivoMyCoursewareListView()
{
    // The menu is created without a parent in buildBottomBar(), so no widget frees it along with
    // the page.
    delete m_uploadMenu;
}

void KivoMyCoursewareListView::setMaxUploadSize(int megabytes)
{
    m_maxUploadSize = megabytes;
}

int KivoMyCoursewareListView::maxUploadSize() const
{
    return m_maxUploadSize;
}

// Has to be called before initView(): buildHeader() reads the flag once to choose the title of the
// root folder.
void KivoMyCoursewareListView::setOrganizationList(bool organization)
{
    m_organizationList = organization;
}

// Carries the answer to the getUploadFolderId signal: dropEvent() emits that signal and then reads
// the value stored here as the parent of the dropped items.
void KivoMyCoursewareListView::setUploadFolderId(const QString &id)
{
    m_uploadFolderId = id;
}

QString KivoMyCoursewareListView::uploadFolderId() const
{
    return m_uploadFolderId;
}

// Works before and after initView(). Before it, the bar does not exist yet and buildBottomBar()
// applies the flag later. Turning uploads off collapses the bar to height 0 instead of hiding it,
// and also shortens the context menu.
void KivoMyCoursewareListView::setUploadEnabled(bool enabled)
{
    m_uploadEnabled = enabled;
    setAcceptDrops(enabled);
    if (m_bottomBar)
        m_bottomBar->setFixedHeight(enabled ? 60 : 0);
}

bool KivoMyCoursewareListView::isUploadEnabled() const
{
    return m_uploadEnabled;
}

int KivoMyCoursewareListView::spaceType() const
{
    return m_spaceType;
}

// The three build steps come before the layout because it takes up the widgets they create. The
// header frame has no member of its own and is found again by its object name, so that name must
// match the one set in buildHeader().
void KivoMyCoursewareListView::initView()
{
    if (m_uploadEnabled) {
        KIVO_LOG(kModule, "[%s][%s] have set accept drag drop");
        setAcceptDrops(true);
    }
    buildHeader();
    buildList();

    auto *separator = new QFrame(this);
    separator->setObjectName(QStringLiteral("list_view_bottom_separator"));
    separator->setFixedHeight(1);

    buildBottomBar();

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(findChild<QFrame *>(QStringLiteral("list_header_container"), Qt::FindDirectChildrenOnly));
    layout->addWidget(m_listContainer);
    layout->addWidget(separator);
    layout->addWidget(m_bottomBar);
}

void KivoMyCoursewareListView::buildHeader()
{
    m_formatTipper = new KivoCoursewareListFormatTipper(this);
    m_formatTipper->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Minimum);
    // As a popup the tipper is a window of its own, placed in screen coordinates and closed by a
    // click outside, yet still deleted with the page as its child.
    m_formatTipper->setWindowFlags(Qt::Popup);
    m_formatTipper->hide();

    auto *header = new QFrame(this);
    header->setObjectName(QStringLiteral("list_header_container"));
    header->setFixedHeight(42);

    m_navBar = new KivoCoursewareListFolderNavBar(this);
    m_navBar->setRootTitle(m_organizationList ? kText_file_enterprise_cloud_disk : kText_file_my_cloud_disk);
    // The path bar only asks for a folder by its id. It shows a newly opened folder when
    // onFolderOpened() is called.
    connect(m_navBar, &KivoCoursewareListFolderNavBar::goToFolder, this,
            &KivoMyCoursewareListView::folderOpenByIDRequest);

    m_countLabel = new QLabel(header);
    m_countLabel->setObjectName(QStringLiteral("selected_count_label"));
    m_countLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    m_supportButton = new QPushButton(kText_file_support_types, header);
    m_supportButton->setObjectName(QStringLiteral("support_file_button"));
    m_supportButton->setFixedHeight(26);
    m_supportButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // The toggle runs 100 ms after the click. The page is the timer's receiver, so nothing is
    // called if the page is deleted in the meantime.
    connect(m_supportButton, &QPushButton::clicked, this,
            [this] { QTimer::singleShot(100, this, &KivoMyCoursewareListView::toggleFormatTipper); });

    auto *layout = new QHBoxLayout(header);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_navBar);
    layout->addStretch();
    layout->addWidget(m_countLabel);
    layout->addSpacing(12);
    layout->addWidget(m_supportButton);
    layout->addSpacing(20);
}

void KivoMyCoursewareListView::toggleFormatTipper()
{
    if (!m_formatTipper || !m_supportButton)
        return;
    if (m_formatTipper->isVisible()) {
        m_formatTipper->hide();
        return;
    }
    // Aligns the tipper's right edge with the button's and leaves 8 pixels below it. With the
    // corner at x 700 and a tipper 240 wide, it starts at x 460.
    const QPoint corner = m_supportButton->mapToGlobal(m_supportButton->rect().bottomRight());
    m_formatTipper->move(corner.x() - m_formatTipper->width(), corner.y() + 8);
    m_formatTipper->show();
}

// Builds the table, its title delegate and the empty notice. The last two share the space with the
// table through a stack and the delegate's signals, most of which are passed straight on as
// signals of the page.
void KivoMyCoursewareListView::buildList()
{
    m_listContainer = new QFrame(this);
    m_listContainer->setObjectName(QStringLiteral("list_container"));
    m_listContainer->setAttribute(Qt::WA_TranslucentBackground);
    m_listContainer->setContextMenuPolicy(Qt::CustomContextMenu);

    m_table = new QTableView(m_listContainer);
    // No click or key starts an editor; renaming begins only through onRename(), which calls
    // edit() itself.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setMouseTracking(true);
    m_table->setShowGrid(false);
    m_table->setSortingEnabled(true);
    m_table->setCornerButtonEnabled(false);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    // Mouse and enter or leave events of the rows arrive at the viewport, not at the table, so
    // eventFilter() has to watch the viewport.
    m_table->viewport()->installEventFilter(this);
    m_table->setAlternatingRowColors(true);
    m_table->setCursor(Qt::PointingHandCursor);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    m_header = new KivoCoursewareListHeaderView(Qt::Horizontal, m_table);
    m_header->setHighlightSections(false);
    m_header->setStretchLastSection(true);
    m_header->setSectionResizeMode(QHeaderView::Fixed);
    m_header->setTabKeyNavigation(false);
    m_table->setHorizontalHeader(m_header);
    connect(m_header, &KivoCoursewareListHeaderView::checkStateChanged, this,
            &KivoMyCoursewareListView::allCheckStateChanged);

    QHeaderView *rows = m_table->verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(40);
    rows->setTabKeyNavigation(false);

    auto *scrollBar = new KivoFloatScrollBar(Qt::Vertical, m_table, QStringLiteral("floatscrollbar_room"));
    scrollBar->setFixedWidth(6);

    // Has to exist before the delegate is connected, since the delegate's hideTip signal goes
    // straight to this widget.
    m_uploadTip = new TipLabel(this);

    m_titleDelegate = new KivoCoursewareListItemTitleDelegate(this);
    m_table->setItemDelegateForColumn(KivoCoursewareListModel::TitleColumn, m_titleDelegate);
    // itemOpenRequest carries no index, so the entry is stored through the setter first; a
    // receiver would otherwise act on the entry of an earlier menu or click. The value true tells
    // a click on the title from the menu's open entry, which sends false.
    connect(m_titleDelegate, &KivoCoursewareListItemTitleDelegate::itemOpenRequest, this, [this](QModelIndex index) {
        if (m_popupMenuIndexSetter)
            m_popupMenuIndexSetter(index);
        emit itemOpenRequest(true);
    });
    connect(m_titleDelegate, &KivoCoursewareListItemTitleDelegate::popupTip, this,
            &KivoMyCoursewareListView::showUploadTip);
    connect(m_titleDelegate, &KivoCoursewareListItemTitleDelegate::hideTip, m_uploadTip, &QWidget::hide);
    connect(m_titleDelegate, &KivoCoursewareListItemTitleDelegate::cancelCacheRequest, this,
            &KivoMyCoursewareListView::cancelCacheRequest);
    connect(m_titleDelegate, &KivoCoursewareListItemTitleDelegate::reUploadRequest, this,
            &KivoMyCoursewareListView::reUploadRequest);
    connect(m_titleDelegate, &KivoCoursewareListItemTitleDelegate::cancelUploadRequest, this,
            &KivoMyCoursewareListView::cancelUploadRequest);
    connect(m_table, &QTableView::clicked, this, &KivoMyCoursewareListView::onSingleItemClicked);

    m_placeholder = new QFrame(m_listContainer);
    m_placeholder->setAttribute(Qt::WA_TranslucentBackground);
    m_placeholder->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *image = new QLabel(m_placeholder);
    image->setObjectName(QStringLiteral("list_placeholder_image_label"));
    image->setAlignment(Qt::AlignCenter);
    image->setPixmap(KivoThemer::instance()->truncateIcon(QStringLiteral("document_empty"), QIcon::Normal));
    image->setFixedHeight(110);
    image->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *text = new QLabel(kText_file_my_file_empty, m_placeholder);
    text->setObjectName(QStringLiteral("list_placeholder_text_label"));
    text->setAlignment(Qt::AlignCenter);
    auto *placeholderLayout = new QVBoxLayout(m_placeholder);
    placeholderLayout->setSpacing(0);
    placeholderLayout->setContentsMargins(0, 0, 0, 0);
    placeholderLayout->addSpacing(76);
    placeholderLayout->addWidget(image);
    placeholderLayout->addSpacing(10);
    placeholderLayout->addWidget(text);
    placeholderLayout->addStretch();

    m_listStack = new QStackedLayout(m_listContainer);
    m_listStack->setSpacing(0);
    m_listStack->setContentsMargins(0, 0, 0, 0);
    m_listStack->addWidget(m_table);
    m_listStack->addWidget(m_placeholder);
    // The empty notice shows until updateFileCount() finds rows in the model.
    m_listStack->setCurrentWidget(m_placeholder);

    // The three areas share one slot, which learns from sender() whose coordinates the position is
    // in. The container and the empty notice have no rows, so only the table can supply an entry.
    for (QWidget *source : {static_cast<QWidget *>(m_listContainer), static_cast<QWidget *>(m_table),
                            static_cast<QWidget *>(m_placeholder)}) {
        connect(source, &QWidget::customContextMenuRequested, this,
                &KivoMyCoursewareListView::onCustomContextMenuRequested);
    }
}

// The button becomes a child of m_bottomBar, so the bar must be created first.
KivoToolButton *KivoMyCoursewareListView::makeBarButton(const QString &iconName, const QString &objectName)
{
    auto *button = new KivoToolButton(iconName, m_bottomBar);
    button->setObjectName(objectName);
    button->setButtonContentsMargins(12, 0, 12, 0);
    button->setIconHorizontalOffset(0);
    button->setIconTextSpacing(6);
    button->setFixedHeight(30);
    button->setIconAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    button->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    button->setFontPixelSize(14);
    return button;
}

void KivoMyCoursewareListView::buildBottomBar()
{
    m_bottomBar = new QFrame(this);
    m_bottomBar->setFixedHeight(59);
    m_uploadMenu = new KivoMenu();
    m_uploadMenu->setFixedWidth(140);

    m_uploadButton = makeBarButton(QStringLiteral("file_upload"), QStringLiteral("list_upload_button"));
    m_uploadButton->setText(kText_upload_file);
    m_uploadButton->setFixedWidth(m_uploadButton->fontMetrics().horizontalAdvance(kText_upload_file) + 40);
    connect(m_uploadButton, &QAbstractButton::clicked, this, &KivoMyCoursewareListView::onUploadButtonClicked);
    // Space type 2 gets neither a new-folder nor a move button. Their pointers stay unset, which
    // is why the layout, bindBarButton() and the context menu test them.
    if (m_spaceType != 2) {
        m_newFolderButton =
            makeBarButton(QStringLiteral("cloud_disk_folder_create"), QStringLiteral("list_new_dir_button"));
        m_moveToButton =
            makeBarButton(QStringLiteral("cloud_disk_folder_move_to"), QStringLiteral("list_move_to_dir_button"));
    }
    m_deleteButton = makeBarButton(QStringLiteral("cloud_disk_delete_all"), QStringLiteral("list_delete_button"));

    auto *layout = new QHBoxLayout(m_bottomBar);
    layout->setAlignment(Qt::AlignVCenter);
    layout->setContentsMargins(16, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(m_uploadButton);
    if (m_newFolderButton)
        layout->addWidget(m_newFolderButton);
    if (m_moveToButton)
        layout->addWidget(m_moveToButton);
    layout->addWidget(m_deleteButton);
    layout->addStretch();
    m_bottomBar->setFixedHeight(m_uploadEnabled ? 59 : 0);
}

// With a single upload action the button runs it at once; otherwise it opens the menu above
// itself. For two actions the menu starts 28 + 28 * 2 = 84 pixels above the button's top edge and
// 8 to the left.
void KivoMyCoursewareListView::onUploadButtonClicked()
{
    if (!m_uploadMenu)
        return;
    const QList<QAction *> actions = m_uploadMenu->actions();
    if (actions.size() == 1) {
        actions.first()->trigger();
        return;
    }
    const QPoint corner = m_uploadButton->mapToGlobal(QPoint(0, 0));
    m_uploadMenu->popup(corner + QPoint(-8, -(28 + 28 * actions.size())));
}

// Setting the same proxy again returns early, which keeps the user's sorting and avoids a second
// selection connection. Without a table, so before initView(), the call has no effect.
void KivoMyCoursewareListView::setModel(QAbstractItemModel *proxy)
{
    if (!m_table || !proxy || m_table->model() == proxy)
        return;
    m_table->setModel(proxy);
    // The table creates a new selection model for each model it is given, so the connection to the
    // former one is dropped and made anew.
    disconnect(m_selectionConnection);
    m_selectionConnection = connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                                    [this](const QItemSelection &selected, const QItemSelection &) {
                                        // Only rows added to the selection are reported, by the
                                        // first index among them. Clearing the selection emits
                                        // nothing.
                                        if (!selected.isEmpty())
                                            emit selectionChanged(selected.indexes().first());
                                    });
    // A column set from code is still held to the header's minimum width, so without this the
    // first one could not be as narrow as 10 pixels.
    m_header->setMinimumSectionSize(0);
    const int widths[] = {10, 26, 272, 84, 148};
    for (int column = 0; column < 5; ++column)
        m_table->setColumnWidth(column, widths[column]);
    // Hidden columns stay in the model, where their values can still be read by column.
    m_table->setColumnHidden(KivoCoursewareListModel::IdColumn, true);
    m_table->setColumnHidden(KivoCoursewareListModel::BytesColumn, true);
    m_table->sortByColumn(KivoCoursewareListModel::SizeColumn, Qt::AscendingOrder);
}

void KivoMyCoursewareListView::addUploadAction(QAction *action)
{
    if (m_uploadMenu && action)
        m_uploadMenu->addAction(action);
}

// Accepts a missing button, as in space type 2. The width follows the action's text at the time of
// the call, plus 40 pixels, so a text changed later needs another call. A null action leaves the
// width as it was.
void KivoMyCoursewareListView::bindBarButton(KivoToolButton *button, QAction *action)
{
    if (!button)
        return;
    button->attachAction(action);
    if (action)
        button->setFixedWidth(button->fontMetrics().horizontalAdvance(action->text()) + 40);
}

void KivoMyCoursewareListView::setCreateFolderAction(QAction *action)
{
    bindBarButton(m_newFolderButton, action);
}

void KivoMyCoursewareListView::setMoveToAction(QAction *action)
{
    bindBarButton(m_moveToButton, action);
}

void KivoMyCoursewareListView::setDeleteAction(QAction *action)
{
    bindBarButton(m_deleteButton, action);
}

// Called after the list or its checks have changed. The rows of the table's own model choose
// between table and empty notice, while the two arguments serve the count label and the header's
// check box: 5 rows with 5 checked tick the box, 4 checked clear it.
void KivoMyCoursewareListView::updateFileCount(int rowCount, int checkedCount)
{
    if (!m_table)
        return;
    const int modelRows = m_table->model() ? m_table->model()->rowCount() : 0;
    KIVO_LOG(kModule, "[%s][%s] courseware count: %u", unsigned(modelRows));
    // Also enables the page again, so a count update ends a progress display that
    // showProgressHUD() began.
    hideProgressHUD();
    m_listStack->setCurrentWidget(modelRows > 0 ? static_cast<QWidget *>(m_table) : m_placeholder);
    m_countLabel->setVisible(checkedCount > 0);
    const QString text = kText_file_select_count_p.arg(checkedCount);
    m_countLabel->setText(text);
    // The label has a fixed width, so it is measured anew for each text; going from 9 to 10
    // checked entries would otherwise cut it off.
    if (!text.isEmpty())
        m_countLabel->setFixedWidth(m_countLabel->fontMetrics().horizontalAdvance(text));
    m_header->setChecked(rowCount == checkedCount);
}

void KivoMyCoursewareListView::showTextHUD(const QString &text, bool flag)
{
    KIVO_LOG(kModule, "[%s][%s] %s", text.toUtf8().constData());
    KivoIndicatorWrapper::showTextHUD(this, text, QPoint(0, height() / 2), flag);
}

// Disables the whole page, so each call needs a later hideProgressHUD() or updateFileCount(); the
// page takes no input until then.
void KivoMyCoursewareListView::showProgressHUD(const QString &text)
{
    setEnabled(false);
    KivoIndicatorWrapper::showProgressHUD(this, text, QString());
}

void KivoMyCoursewareListView::hideProgressHUD()
{
    setEnabled(true);
    KivoIndicatorWrapper::hideHUD(this);
}

// Removes the row highlight. The page's selectionChanged signal stays silent, as nothing is newly
// selected.
void KivoMyCoursewareListView::clearSelection()
{
    if (m_table)
        m_table->clearSelection();
}

void KivoMyCoursewareListView::uploadFinished()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
}

// Lets the user choose one local folder. A cancelled dialog returns an empty string and leaves the
// remembered starting folder alone.
QString KivoMyCoursewareListView::getFolderPath(const QString &caption)
{
    QString &last = lastFolderOf(kDirectoryChooser);
    KIVO_LOG(kModule, "[%s][%s] last open folder: %s", last.toUtf8().constData());
    const QString folder = KivoFileDialog::getExistingDirectory(nullptr, caption, last);
    if (folder.isEmpty())
        return QString();
    last = folder;
    return folder;
}

QString KivoMyCoursewareListView::sizeLimitText(int megabytes)
{
    // The text carries one integer conversion ("%d") for the limit.
    QString text = kText_file_upload_failed_file_limit;
    // Works on a local copy, because replace() changes the string it is called on. A limit of 100
    // puts "100" in the place of "%d".
    return text.replace(QStringLiteral("%d"), QString::number(megabytes));
}

// Only stored here and handed out again by uploadFileSizeValidator(); the size tests in this class
// compare with m_maxUploadSize instead.
void KivoMyCoursewareListView::setUploadFileSizeValidator(const UploadFileSizeValidator &validator)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    m_uploadFileSizeValidator = validator;
}

void KivoMyCoursewareListView::setDeleteFileValidator(const DeleteFileValidator &validator)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    m_deleteFileValidator = validator;
}

// Asked each time a context menu opens. Without it the page works with an empty SelectionInfo, as
// if nothing were checked.
void KivoMyCoursewareListView::setSelectionInfoGetter(const SelectionInfoGetter &getter)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    m_selectionInfoGetter = getter;
}

void KivoMyCoursewareListView::setIndexInfoGetter(const IndexInfoGetter &getter)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    m_indexInfoGetter = getter;
}

// Receives the entry a menu or a title click refers to, and an invalid index when a menu opens
// with no such entry, so the callback has to accept both.
void KivoMyCoursewareListView::setPopupMenuIndexSetter(const PopupMenuIndexSetter &setter)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    m_popupMenuIndexSetter = setter;
}

KivoMyCoursewareListView::UploadFileSizeValidator KivoMyCoursewareListView::uploadFileSizeValidator() const
{
    return m_uploadFileSizeValidator;
}

KivoMyCoursewareListView::DeleteFileValidator KivoMyCoursewareListView::deleteFileValidator() const
{
    return m_deleteFileValidator;
}

// Adds the files of a folder tree to the caller's counter, so several folders draw on one
// allowance. Files of any type count, sub-folders themselves do not, and hidden files are not
// listed. An empty folder adds nothing and succeeds.
bool KivoMyCoursewareListView::countFolderFiles(const QString &path, int *counter)
{
    QDirIterator entries(path, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        entries.next();
        if (!entries.fileInfo().isFile())
            continue;
        // The first file beyond the limit still raises the counter, to limit + 1, and the walk
        // stops there. dropEvent() recognises "too many" by that value, and a huge tree is not
        // read to its end.
        if (*counter >= kMaxUploadFiles) {
            ++*counter;
            return false;
        }
        ++*counter;
    }
    return *counter <= kMaxUploadFiles;
}

void KivoMyCoursewareListView::showUploadTip(QPoint pos, int code)
{
    if (!m_uploadTip || !m_table)
        return;
    // The position arrives in the table's coordinates, while the tip is moved in screen
    // coordinates.
    const QPoint global = m_table->mapToGlobal(pos);
    QString text;
    switch (code) {
    case 3:
        text = kText_file_upload_failed_file_encrypt;
        break;
    case 4:
        text = kText_file_upload_failed_txt_limit;
        break;
    case 5:
        text = sizeLimitText(m_maxUploadSize);
        break;
    case 6:
        text = kText_file_upload_failed_sheet_limit;
        break;
    default:
        break;
    }
    QLabel *label = m_uploadTip->label();
    label->setText(text);
    // The tip is 20 pixels wider than its text and centred on the position: a text of 180 gives a
    // width of 200 and a left edge 100 pixels before the point.
    const int width = label->fontMetrics().horizontalAdvance(text) + 20;
    label->setFixedWidth(width);
    m_uploadTip->setFixedWidth(width);
    m_uploadTip->move(global.x() - width / 2, global.y());
    m_uploadTip->show();
}

// The index must come from the table's own model, the proxy, since both the row and the editor are
// looked up there. An invalid index is ignored.
void KivoMyCoursewareListView::onRename(QModelIndex index)
{
    if (!index.isValid() || !m_table)
        return;
    m_table->selectRow(index.row());
    m_table->edit(index);
}

void KivoMyCoursewareListView::onUploadTriggered(bool)
{
    QString &last = lastFolderOf(kFileChooser);
    KIVO_LOG(kModule, "[%s][%s] last open folder: %s", last.toUtf8().constData());
    const QStringList files = KivoFileDialog::getOpenFileNames(nullptr, kText_upload_file, last, fileFilter());
    // The folder is remembered even if the choice is refused below, so the next dialog opens where
    // the user last was. Cancelling keeps the old one and emits nothing.
    if (!files.isEmpty())
        last = QFileInfo(files.first()).absolutePath();
    if (files.size() > kMaxUploadFiles) {
        showTextHUD(kText_file_upload_exceed_limit_count, false);
        return;
    }
    // The size is tested here only for a single file. Several files are passed on one signal each,
    // without a size test in this method.
    if (files.size() == 1 && largerThan(files.first(), m_maxUploadSize)) {
        showTextHUD(sizeLimitText(m_maxUploadSize), true);
        return;
    }
    for (const QString &file : files)
        emit uploadRequest(file, QString());
}

void KivoMyCoursewareListView::onUploadFolderTriggered(bool)
{
    QString &last = lastFolderOf(kFolderChooser);
    KIVO_LOG(kModule, "[%s][%s] last open folder: %s", last.toUtf8().constData());
    const QStringList folders = KivoFileDialog::getExistingDirectories(this, QString(), last);
    int counter = 0;
    bool counted = true;
    // The folders are counted together before the first signal goes out, so the choice is taken or
    // refused as a whole: if the second of three folders passes the limit, none is uploaded.
    for (const QString &folder : folders) {
        if (!countFolderFiles(folder, &counter)) {
            counted = false;
            break;
        }
    }
    if (!folders.isEmpty())
        last = folders.first();
    if (!counted) {
        showTextHUD(kText_file_upload_exceed_limit_count, false);
        return;
    }
    for (const QString &folder : folders)
        uploadFolder(folder, QString());
}

// Builds a fresh menu for each request: it gathers the facts about the checked entries or the one
// under the pointer, adds the entries the page allows, then removes those that do not suit the
// state of the documents.
void KivoMyCoursewareListView::onCustomContextMenuRequested(QPoint pos)
{
    auto *source = qobject_cast<QWidget *>(sender());
    m_contextIndex = (source && source == m_table) ? m_table->indexAt(pos) : QModelIndex();
    const QPoint global = (source ? source : static_cast<QWidget *>(this))->mapToGlobal(pos);

    auto *menu = new KivoMenu(this);
    // The menu deletes itself on closing, and with it the entries below, which are its children
    // even after being removed from it.
    menu->setDeleteOnClose(true);
    menu->setFixedWidth(140);
    ContextEntries entries;
    entries.open = new QAction(kText_file_open, menu);
    connect(entries.open, &QAction::triggered, this, [this] { emit itemOpenRequest(false); });
    entries.cache = new QAction(kText_file_cache, menu);
    connect(entries.cache, &QAction::triggered, this, &KivoMyCoursewareListView::downloadCacheRequest);
    entries.saveAs = new QAction(kText_file_save_as, menu);
    connect(entries.saveAs, &QAction::triggered, this, &KivoMyCoursewareListView::onFileSaveAsTriggered);
    entries.moveTo = new QAction(kText_file_move_to, menu);
    connect(entries.moveTo, &QAction::triggered, this, &KivoMyCoursewareListView::onMoveToFolderTriggered);
    entries.rename = new QAction(kText_file_rename, menu);
    connect(entries.rename, &QAction::triggered, this, &KivoMyCoursewareListView::preRenameRequest);
    entries.remove = new QAction(kText_file_remove, menu);
    connect(entries.remove, &QAction::triggered, this,
            &KivoMyCoursewareListView::onDeleteSelectedFilesActionTriggered);

    // Clears the entry of the previous menu first. When entries are checked the index stays
    // invalid, so the operations apply to the checked ones and not to the row under the pointer.
    if (m_popupMenuIndexSetter)
        m_popupMenuIndexSetter(QModelIndex());
    KivoCoursewareListModel::SelectionInfo info =
        m_selectionInfoGetter ? m_selectionInfoGetter() : KivoCoursewareListModel::SelectionInfo();
    // Only with nothing checked does the row under the pointer become the target. Its facts then
    // replace the empty ones, and it is announced through the setter.
    if (info.count == 0 && m_contextIndex.isValid()) {
        info = m_indexInfoGetter ? m_indexInfoGetter(m_contextIndex) : KivoCoursewareListModel::SelectionInfo();
        if (m_popupMenuIndexSetter)
            m_popupMenuIndexSetter(m_contextIndex);
    }

    // The order of these calls is the order on screen. A page without uploads gets no entry that
    // changes the cloud disk.
    if (m_uploadEnabled) {
        menu->addAction(entries.open);
        menu->addAction(entries.cache);
        menu->addAction(entries.saveAs);
        menu->addSeparator();
        menu->addAction(entries.moveTo);
        menu->addAction(entries.rename);
        menu->addSeparator();
        menu->addAction(entries.remove);
    } else {
        menu->addAction(entries.open);
        menu->addAction(entries.cache);
        if (employeesMayDownloadCompanyFiles())
            menu->addAction(entries.saveAs);
    }

    if (info.count == 0) {
        // actions() returns a copy of the list, so entries can be removed while looping over it.
        for (QAction *action : menu->actions())
            menu->removeAction(action);
        // A click on empty space offers just the bar's new-folder action. It is the same action
        // object, not a copy, and belongs to its own owner, so the menu's end does not delete it.
        QAction *create = m_newFolderButton ? m_newFolderButton->defaultAction() : nullptr;
        if (create && m_newFolderButton->isEnabled() && m_uploadEnabled)
            menu->addAction(create);
    } else {
        if (m_spaceType == 2)
            removeEntries(menu, {entries.moveTo});
        // One entry: a folder cannot be cached, and an incomplete document keeps only its removal.
        // On a page without uploads that removal was never added, so nothing is left and no menu
        // appears.
        if (info.count == 1 && !info.multiple) {
            if (info.allFolders)
                removeEntries(menu, {entries.cache});
            else if (info.hasIncomplete)
                removeEntries(menu, {entries.open, entries.cache, entries.saveAs, entries.moveTo, entries.rename});
            else if (info.hasCaching)
                removeEntries(menu, {entries.cache, entries.moveTo});
            else if (info.allCached)
                removeEntries(menu, {entries.cache});
        } else if (info.noFolder) {
            // Several documents without a folder: one incomplete document is enough to leave only
            // the removal. Otherwise renaming goes, since it takes one entry. Caching stays while
            // some are not cached yet, but moving goes while one is being cached.
            if (info.hasIncomplete) {
                removeEntries(menu, {entries.open, entries.cache, entries.saveAs, entries.moveTo, entries.rename});
            } else {
                removeEntries(menu, {entries.rename});
                if (info.allCached)
                    removeEntries(menu, {entries.cache});
                else if (info.hasCaching)
                    removeEntries(menu, {entries.moveTo});
            }
        } else {
            // A selection with folders can be saved, moved or removed. If documents are among it
            // and one is incomplete, only the removal remains.
            removeEntries(menu, {entries.open, entries.cache, entries.rename});
            if (!info.allFolders && info.hasIncomplete)
                removeEntries(menu, {entries.saveAs, entries.moveTo});
        }
    }

    if (entryCount(menu) == 0) {
        // A menu that is never shown never closes either, so its deletion on closing would not
        // happen and it is deleted here.
        menu->deleteLater();
        return;
    }
    menu->popup(global);
}

// Runs the bar button's own action, so menu and button take the same path. Nothing happens while
// the button is not visible or has no action yet.
void KivoMyCoursewareListView::onDeleteSelectedFilesActionTriggered()
{
    if (m_deleteButton && m_deleteButton->isVisible() && m_deleteButton->defaultAction())
        m_deleteButton->defaultAction()->trigger();
}

bool KivoMyCoursewareListView::eventFilter(QObject *watched, QEvent *event)
{
    // The first press already opened its entry. The table would take a double click on another
    // row (the list re-sorted meanwhile) for a fresh press and open that entry too.
    if (m_table && watched == m_table->viewport() && event->type() == QEvent::MouseButtonDblClick)
        return true;
    // While the pointer is in the list, its entries keep their places: an entry whose conversion
    // ends would otherwise move away from under the pointer just before a click.
    if (m_table && watched == m_table->viewport()) {
        if (auto *proxy = qobject_cast<KivoCoursewareListProxyModel *>(m_table->model())) {
            // Hiding ends the hold as well, so a list replaced by the empty notice under the
            // pointer does not keep its order frozen.
            if (event->type() == QEvent::Enter)
                proxy->setOrderHeld(true);
            else if (event->type() == QEvent::Leave || event->type() == QEvent::Hide)
                proxy->setOrderHeld(false);
        }
    }
    // Entering and leaving are only observed; they go on to the base class and then to the table
    // as usual.
    return KivoWidget::eventFilter(watched, event);
}

// The first two columns, 36 pixels together as set in setModel(), act as the check area. Clicks on
// the title are handled by its delegate.
void KivoMyCoursewareListView::onSingleItemClicked(QModelIndex index)
{
    if (index.column() == 0 || index.column() == 1)
        emit toggleSelection(index);
}

void KivoMyCoursewareListView::onFileSaveAsTriggered()
{
    emit fileSaveAsRequest();
}

void KivoMyCoursewareListView::onMoveToFolderTriggered()
{
    if (m_moveToButton && m_moveToButton->isVisible() && m_moveToButton->defaultAction())
        m_moveToButton->defaultAction()->trigger();
}

void KivoMyCoursewareListView::onFolderOpened(QString dirID, QString dirName)
{
    if (m_navBar)
        m_navBar->openFolder(dirID, dirName);
}

// Judges dragged items in two ways. With firstOnly it takes a quick look at the first one, for the
// moment the drag enters; otherwise it walks through them and through folders to count files. The
// caller passes a count of 0, since the full check adds to it.
bool KivoMyCoursewareListView::IsValidDragFile(QDropEvent *event, bool firstOnly, int *count)
{
    const QList<QUrl> urls = event->mimeData() ? event->mimeData()->urls() : QList<QUrl>();
    if (urls.isEmpty()) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] drag file url is empty");
        *count = 0;
        return false;
    }
    // The number of items alone exceeds the limit, so no folder is read. The count is set to that
    // number, which makes dropEvent() show its notice.
    if (urls.size() > kMaxUploadFiles) {
        *count = urls.size();
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] drag size bigger than 50");
        return false;
    }
    if (firstOnly) {
        *count = urls.size();
        const QFileInfo first(urls.first().toLocalFile());
        // A folder, or a path that is no regular file, passes for now; its content is looked at
        // only on the drop.
        if (first.isDir() || !first.isFile())
            return true;
        if (kivoIsSupportedDocumentFile(first.fileName()))
            return true;
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] the first drag file was not right type");
        return false;
    }
    bool valid = false;
    for (const QUrl &url : urls) {
        if (url.isEmpty())
            continue;
        const QFileInfo info(url.toLocalFile());
        if (info.isDir()) {
            // Files and folders share one count: 3 files and a folder with 10 give 13. A folder
            // makes the drop valid even when it is empty.
            if (!countFolderFiles(info.filePath(), count))
                return false;
            valid = true;
        } else if (info.isFile()) {
            if (*count >= kMaxUploadFiles) {
                ++*count;
                return false;
            }
            // Files of unsupported types count too, although dropEvent() skips them later.
            ++*count;
            valid = true;
        }
    }
    return valid;
}

void KivoMyCoursewareListView::uploadFolder(QString path, QString parentId)
{
    emit uploadFolderRequest(path, parentId);
}

void KivoMyCoursewareListView::uploadFile(QString filePath, QString parentId)
{
    emit uploadRequest(filePath, parentId);
}

// The full count waits for the drop, as it may walk through large folders. A drag refused here
// never reaches dropEvent(), so too many separate items are turned away without a notice.
void KivoMyCoursewareListView::dragEnterEvent(QDragEnterEvent *event)
{
    int count = 0;
    if (!IsValidDragFile(event, true, &count)) {
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] inlliger drag event");
        return;
    }
    // accept() keeps the action just set, whereas acceptProposedAction() would put the proposed
    // one back.
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void KivoMyCoursewareListView::dropEvent(QDropEvent *event)
{
    int count = 0;
    const bool valid = IsValidDragFile(event, false, &count);
    // Tested before the validity, because exceeding the limit also makes the check answer false
    // and the user would then get no notice. Other invalid drops end silently.
    if (count > kMaxUploadFiles) {
        showTextHUD(kText_file_upload_exceed_limit_count, false);
        return;
    }
    if (!valid)
        return;
    const QList<QUrl> urls = event->mimeData()->urls();
    // A count of 1 can also come from a folder holding one file; largerThan() answers false for
    // the folder itself, so the drop goes on.
    if (count == 1 && largerThan(withoutTrailingSlash(urls.first().toLocalFile()), m_maxUploadSize)) {
        showTextHUD(sizeLimitText(m_maxUploadSize), true);
        return;
    }
    QModelIndex target;
    if (m_table) {
        // indexAt() expects coordinates of the rows' area, which starts below the header. With a
        // header 30 high, a point at y 50 in the table is looked up at y 20. The row header is
        // hidden, so x needs no shift.
        QPoint point = m_table->mapFromGlobal(mapToGlobal(event->pos()));
        point.ry() -= m_table->horizontalHeader()->height();
        target = m_table->indexAt(point);
    }
    // The receiver has to answer during this emit by calling setUploadFolderId(), so it must be
    // connected directly. A queued connection would leave the next line reading the id of an
    // earlier drop.
    emit getUploadFolderId(target);
    const QString parentId = m_uploadFolderId;
    for (const QUrl &url : urls) {
        if (url.isEmpty())
            continue;
        const QString path = withoutTrailingSlash(url.toLocalFile());
        // The path is looked at without its closing slash, and items that are neither folders nor
        // supported files are passed over while the rest still go up.
        const QFileInfo info(path);
        if (info.isDir())
            uploadFolder(path, parentId);
        else if (info.isFile() && kivoIsSupportedDocumentFile(path))
            uploadFile(path, parentId);
    }
}
