/*
 * Builds the floating chat window and lends its middle part to a history view that it does not
 * own. setHistoryView puts the view into the container's layout or takes it out, and the weak
 * pointer remembers it in between. Closing by the button hides the window, so the same window can
 * be shown again once the view has been put back. The destructor releases a view that is still
 * inside, so that Qt's deletion of children does not reach it.
 */
#include "chat/kivosharechatwindow.h"

#include "app/kivoiconnames.h"
#include "app/kivouitexts.h"
#include "chat/kivochatedittoolbar.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivowindowshadoweffect.h"
#include "platform/oscompat/kivolog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
const char *const kModule = "Chat";
}

KivoShareChatWindow::KivoShareChatWindow(QWidget *parent, Flags flags)
    : KivoWindow(QStringLiteral("share_chat_dialog"), flags, parent, KivoUtils::AspectRatioByWidth)
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFixedSize(340, 450);
    setDragable(true);
    setDeleteOnClose(true);
    setBoundingRect(QRect());
    setTitleHeight(0);

    // The radius doubles as the margin around the container, leaving the shadow room to be drawn.
    // At 0 there is no shadow, the window stays opaque and the margin disappears.
    const int radius = KivoWindowShadowEffect::toLimitedBlurRadius(8, false);
    if (radius > 0) {
        setAttribute(Qt::WA_TranslucentBackground);
        auto *shadow = new KivoWindowShadowEffect(this, radius, false, false);
        shadow->setShadowColor(QColor(0, 0, 0), qRound(0.3 * 255));
        shadow->setBackgroundColor(QColor(0x27, 0x29, 0x2b));
    }

    auto *central = new QWidget(this);
    auto *centralLayout = new QHBoxLayout(central);
    centralLayout->setSpacing(0);
    centralLayout->setContentsMargins(radius, radius, radius, radius);

    auto *container = new QWidget(central);
    container->setObjectName(QStringLiteral("share_chat_window_container"));
    container->setAttribute(Qt::WA_StyledBackground);
    centralLayout->addWidget(container);

    auto *titleContainer = new QWidget(container);
    titleContainer->setObjectName(QStringLiteral("title_container"));
    titleContainer->setFixedHeight(35);
    m_titleLabel = new QLabel(kText_toolbar_discussion, titleContainer);
    m_titleLabel->setObjectName(QStringLiteral("title_label"));
    m_titleLabel->setAlignment(Qt::AlignCenter);
    auto *closeButton = new KivoToolButton(kKivoIconShareThumbnailWindowClose, titleContainer);
    closeButton->setObjectName(QStringLiteral("close_button"));
    closeButton->setFixedSize(30, 30);
    connect(closeButton, &QAbstractButton::clicked, this, &KivoShareChatWindow::onCloseClicked);
    auto *titleLayout = new QHBoxLayout(titleContainer);
    titleLayout->setSpacing(0);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    // Balances the 30 px close button on the other side, so the title is centred over the whole
    // row and not over what the button leaves.
    titleLayout->addSpacing(30);
    titleLayout->addStretch();
    titleLayout->addWidget(m_titleLabel);
    titleLayout->addStretch();
    titleLayout->addWidget(closeButton);

    m_historyContainer = new QWidget(container);
    m_historyContainer->setObjectName(QStringLiteral("hitoryview_container"));
    // Title row 35, history 361 and tool bar 54 add up to the window height of 450; changing one
    // means changing another.
    m_historyContainer->setFixedSize(340, 361);
    m_mainLayout = new QVBoxLayout(m_historyContainer);

    auto *toolbarContainer = new QWidget(container);
    toolbarContainer->setObjectName(QStringLiteral("toolbar_container"));
    toolbarContainer->setFixedHeight(54);
    auto *toolbarLayout = new QVBoxLayout(toolbarContainer);
    toolbarLayout->setSpacing(0);
    toolbarLayout->setContentsMargins(0, 0, 0, 0);
    m_toolbar = new KivoChatEditToolBar(toolbarContainer);
    m_toolbar->setFixedHeight(54);
    m_toolbar->setMaxChars(50);
    m_toolbar->setMaxBytes(511);
    m_toolbar->useCompactLayout();
    toolbarLayout->addWidget(m_toolbar);
    // The weak pointer forgets the bar by itself.
    connect(m_toolbar.data(), &QObject::destroyed, this, []() { KIVO_LOG(kModule, "[%s][%s] [destroyed] tool bar"); });

    auto *containerLayout = new QVBoxLayout(container);
    containerLayout->setSpacing(0);
    containerLayout->setContentsMargins(0, 0, 0, 0);
    containerLayout->addWidget(titleContainer);
    containerLayout->addWidget(m_historyContainer);
    containerLayout->addWidget(toolbarContainer);

    setupCentralWidget(central, true);
}

KivoShareChatWindow::~KivoShareChatWindow()
{
    // The tool bar is deleted as a child after this body has run. Dropping the connection first
    // keeps its destroyed handler from running for a window already half taken down.
    if (m_toolbar)
        disconnect(m_toolbar.data(), nullptr, this, nullptr);
    // The history view belongs to the chat controller: it must not go down with this window.
    if (m_historyView && m_historyView->parent() == m_historyContainer) {
        // Reached while the container is still the view's parent; a view that has been moved
        // elsewhere is left alone. Afterwards it has no parent, so its owner must place or delete
        // it.
        m_mainLayout->removeWidget(m_historyView);
        m_historyView->hide();
        m_historyView->setParent(nullptr);
    }
}

void KivoShareChatWindow::setHistoryView(QWidget *view)
{
    if (view) {
        // Passing the same view twice adds it once. Adding makes the container its parent, and
        // since Qt hides a widget when its parent changes, show() has to follow.
        if (m_mainLayout->indexOf(view) < 0)
            m_mainLayout->addWidget(view);
        view->show();
        m_historyView = view;
        return;
    }
    // The view leaves the layout but remains a child of the container, and historyView() still
    // returns it. Passing it in again finds it missing from the layout and adds it back.
    if (m_historyView)
        m_mainLayout->removeWidget(m_historyView);
}

QWidget *KivoShareChatWindow::historyView() const
{
    return m_historyView.data();
}

KivoChatEditToolBar *KivoShareChatWindow::toolbar() const
{
    return m_toolbar.data();
}

void KivoShareChatWindow::retranslateUi()
{
    m_titleLabel->setText(kText_toolbar_discussion);
}

// Qt delivers LanguageChange here when the translators change; the title is the one text this
// window renews itself.
void KivoShareChatWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    KivoWindow::changeEvent(event);
}

// Uses hide() and not close(), because the window is set to delete itself on closing. The view has
// to be handed in again through setHistoryView before the next showing.
void KivoShareChatWindow::onCloseClicked()
{
    if (m_historyView)
        m_mainLayout->removeWidget(m_historyView);
    hide();
}
