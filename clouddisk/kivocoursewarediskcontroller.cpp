/*
 * Runs the cloud disk window, which shows the user's own documents and, for a signed-in account,
 * those of the organisation as tabs. onInitView builds the window, its page area and the controls
 * in its title bar; loadView adds the pages and tabs after the room has been entered. A tab
 * carries the number of its page, and through that number a tab change finds the list controller
 * to activate. viewWillUninit takes the page area out of the window again, and the methods that
 * need it return early while it is missing.
 */
#include "clouddisk/kivocoursewarediskcontroller.h"

#include "app/kivouitexts.h"
#include "clouddisk/kivocoursewaredisktabbar.h"
#include "clouddisk/kivocoursewarediskview.h"
#include "clouddisk/kivomycoursewarelistcontroller.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoutils/kivotitlebar.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivowindow.h"
#include "platform/oscompat/kivolog.h"
#include "settings/room/kivoroomaccess.h"
#include "room/kivoroomcontrollermanager.h"
#include "services/kivoaccountmodel.h"
#include "services/kivoaccountservice.h"
#include "services/kivocoreservice.h"

#include <QEvent>
#include <QStyle>

namespace {
const char *const kModule = "Courseware";
// The names under which the controller manager hands out the two list controllers. Loading,
// refreshing and tab changes look the lists up by them, so they must stay the same in all three.
const QString kMyList = QStringLiteral("myList");
const QString kOrgList = QStringLiteral("orgList");
} // namespace

KivoCoursewareDiskController::KivoCoursewareDiskController(QObject *parent)
    : KivoRoomController(QStringLiteral("courseware_disk"), parent)
{
    KIVO_LOG(kModule, "[%s][%s] [new controller] disk");
    setViewParams({{QStringLiteral("show_title"), true}, {QStringLiteral("window_flags"), 37}}, false);
}

KivoCoursewareDiskController::~KivoCoursewareDiskController()
{
    KIVO_LOG(kModule, "[%s][%s] [delete controller] disk");
}

KivoCoursewareDiskView *KivoCoursewareDiskController::diskView() const
{
    return m_diskView;
}

KivoCoursewareDiskTabBar *KivoCoursewareDiskController::tabBar() const
{
    return m_tabBar;
}

KivoToolButton *KivoCoursewareDiskController::refreshButton() const
{
    return m_refreshButton;
}

// Has no effect before onInitView has created the tab bar.
void KivoCoursewareDiskController::setTabChecked(int index)
{
    if (!m_tabBar)
        return;
    KIVO_LOG(kModule, "[%s][%s] checked index: %d", index);
    m_tabBar->setChecked(index);
}

// Reloads the current folder of both lists, not just that of the visible tab. It runs from the
// refresh button and whenever the window asks to be shown.
void KivoCoursewareDiskController::refreshList()
{
    KivoRoomControllerManager *manager = kivoRoomControllerManager();
    if (!manager)
        return;
    for (const QString &name : {kMyList, kOrgList}) {
        if (auto *list = manager->controller<KivoMyCoursewareListController>(name, true))
            list->refreshCurrentFolder();
    }
}

// Finds the list whose main view is the page at this index and tells it that it is now active.
// With the own list on page 0 and the organisation's on page 1, index 1 fails the first comparison
// and matches the second. The page is looked up by its number, so it does not matter whether the
// disk view has already switched.
void KivoCoursewareDiskController::onTabChanged(int tabIndex)
{
    KivoRoomControllerManager *manager = kivoRoomControllerManager();
    if (!manager || !m_diskView)
        return;
    for (const QString &name : {kMyList, kOrgList}) {
        auto *list = manager->controller<KivoMyCoursewareListController>(name, false);
        if (list && m_diskView->windowAt(tabIndex) == list->mainView(true)) {
            list->onTabActivated();
            return;
        }
    }
}

// Entering the wait state hides the window; leaving it does not bring the window back.
void KivoCoursewareDiskController::onSelfNeedEntryWaitStateNotify(bool waitState)
{
    if (waitState)
        hideMainView();
}

void KivoCoursewareDiskController::handleNetworkBroken(int)
{
    hideMainView();
}

// The base class runs first, since the window is fetched right after it. If the main view is not a
// KivoWindow nothing is built, and loadView then returns early.
void KivoCoursewareDiskController::onInitView()
{
    KivoRoomController::onInitView();
    auto *window = qobject_cast<KivoWindow *>(mainView(false));
    if (!window)
        return;

    // The reference clears itself when the view goes.
    m_diskView = new KivoCoursewareDiskView(window);
    connect(m_diskView, &QObject::destroyed, this,
            [] { KIVO_LOG_WARN(kModule, "[WARN][%s][%s] [destroyed] disk view"); });

    window->setupCentralWidget(m_diskView, true);
    window->setContentsMargins(-4, -4, -4, -4);
    window->setMovable(false);
    window->setFixedSize(540, 490);
    window->setTitleHeight(30);
    window->setCloseAction(2);
    window->hide();
    KivoTitleBar *titleBar = window->titleBar();
    // The tab bar and the refresh button are in no layout. The filter on the title bar is what
    // lets eventFilter place them, so without it they would keep their initial geometry.
    if (titleBar)
        titleBar->installEventFilter(this);

    m_refreshButton = new KivoToolButton(QStringLiteral("cloud_disk_refresh"), titleBar);
    m_refreshButton->setFixedSize(30, 30);
    connect(m_refreshButton, &QAbstractButton::clicked, this, [this] {
        KivoMyCoursewareListController::trackOperation(QStringLiteral("reload"));
        refreshList();
    });
    // Opening the window refreshes the lists, so what it shows does not depend on the last press
    // of the button.
    connect(window, &KivoWindow::showRequest, this, &KivoCoursewareDiskController::refreshList);

    m_tabBar = new KivoCoursewareDiskTabBar(titleBar);
    m_tabBar->setAttribute(Qt::WA_TranslucentBackground);
    m_tabBar->setTabTextMargin(12);

    // The room manager is not created here and can outlive this view; the unique connection keeps
    // a rebuilt view from being notified twice.
    if (KivoRoomManager *rooms = kivoRoomManager())
        connect(rooms, &KivoRoomManager::selfNeedEntryWaitStateNotify, this,
                &KivoCoursewareDiskController::onSelfNeedEntryWaitStateNotify, Qt::UniqueConnection);
    KIVO_LOG(kModule, "[%s][%s] entry");
}

// Acts on reason 1 without an error and ignores other calls: reason 1 with error code 5 adds no
// pages.
void KivoCoursewareDiskController::loadView(int reason, int errorCode)
{
    if (reason != 1 || errorCode != 0)
        return;
    KivoRoomControllerManager *manager = kivoRoomControllerManager();
    if (!manager || !m_diskView || !m_tabBar)
        return;
    QWidget *window = mainView(false);
    int checkedIndex = 0;
    if (auto *mine = manager->controller<KivoMyCoursewareListController>(kMyList, true)) {
        // Uploading is open to the user in the own list, while in the organisation's list it takes
        // an administrator account.
        mine->setUploadEnabled(true);
        mine->setOrgList(false);
        const int page = m_diskView->addPage(mine->mainView(true));
        m_tabBar->addTab(kText_file_my_cloud_disk, page);
        mine->setPopupParent(window);
        // The own list is the tab selected at the end; if its controller is unavailable the index
        // stays 0.
        checkedIndex = page;
    }
    KivoAccountService *accounts = KivoCoreService::instance()->accountService();
    // Without a signed-in account there is no organisation tab.
    if (const auto account = accounts ? accounts->currentAccount() : nullptr) {
        if (auto *organisation = manager->controller<KivoMyCoursewareListController>(kOrgList, true)) {
            organisation->setUploadEnabled(account->isAdmin());
            organisation->setOrgList(true);
            const int page = m_diskView->addPage(organisation->mainView(true));
            m_tabBar->addTab(kText_file_enterprise_cloud_disk, page);
            organisation->setPopupParent(window);
        }
    }
    // Both receivers are connected before setChecked below, so a signal sent by that first
    // selection reaches them too.
    connect(m_tabBar, &KivoCoursewareDiskTabBar::tabChecked, this, &KivoCoursewareDiskController::onTabChanged,
            Qt::UniqueConnection);
    connect(m_tabBar, &KivoCoursewareDiskTabBar::tabChecked, m_diskView, &KivoCoursewareDiskView::onTabChanged,
            Qt::UniqueConnection);
    m_tabBar->setChecked(checkedIndex);
    KIVO_LOG(kModule, "[%s][%s] enter room, attach open list and my list, set checked index: %d", checkedIndex);
}

// Lays out the title bar's controls when it is resized or shown. In a title bar 540 px wide the
// tab bar is 490 wide and starts at 25. The refresh button is aligned right at 510 and then moved
// to 480, which leaves the last 30 px free. The two overlap, so the button is raised after the tab
// bar to stay clickable. Returning false lets the title bar handle the event as usual.
bool KivoCoursewareDiskController::eventFilter(QObject *watched, QEvent *event)
{
    auto *window = qobject_cast<KivoWindow *>(mainView(false));
    if (m_tabBar && window && watched == window->titleBar()
        && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        const QWidget *titleBar = window->titleBar();
        const QSize size(titleBar->width() - 50, titleBar->height());
        m_tabBar->setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, titleBar->rect()));
        m_tabBar->raise();
        if (m_refreshButton) {
            m_refreshButton->setGeometry(
                QStyle::alignedRect(Qt::LeftToRight, Qt::AlignRight | Qt::AlignVCenter, QSize(30, 30), titleBar->rect())
                    .translated(-30, 0));
            m_refreshButton->raise();
        }
    }
    return false;
}

// Undoes onInitView. The window lets go of the disk view before the view is deleted, so it is not
// left holding a dead central widget.
void KivoCoursewareDiskController::viewWillUninit()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (KivoRoomManager *rooms = kivoRoomManager())
        disconnect(rooms, &KivoRoomManager::selfNeedEntryWaitStateNotify, this,
                   &KivoCoursewareDiskController::onSelfNeedEntryWaitStateNotify);
    if (auto *window = qobject_cast<KivoWindow *>(mainView(false))) {
        window->setupCentralWidget(nullptr, false);
        if (window->titleBar())
            window->titleBar()->removeEventFilter(this);
    }
    if (m_diskView) {
        // Drops the destroyed handler first, so that this intended deletion does not log the
        // warning.
        disconnect(m_diskView, nullptr, this, nullptr);
        delete m_diskView;
        m_diskView = nullptr;
    }
}
