/*
 * Covers its parent with one of four stacked pages, chosen by the slots that report how entering a
 * room goes. Failure and upgrade notices go through prepareNotice, which stops a running fade,
 * enables the parent again and switches the page; a kick-out shows the blank page and a dialog
 * instead. Success runs fadeOut, which animates the container's opacity effect and hides the view
 * at the end. m_fade tracks the running animation, which is disconnected before it is stopped
 * early.
 */
#include "room/kivologinmaskview.h"

#include "app/kivouitexts.h"
#include "platform/kivoutils/kivoindicatorwrapper.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivomask.h"
#include "platform/oscompat/kivotimescale.h"
#include "platform/oscompat/kivowindowing.h"
#include "room/kivologinmaskpage.h"
#include "room/kivoroomwindowmanager.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"

#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QStackedLayout>
#include <QUrl>
#include <QVBoxLayout>

namespace {
constexpr const char *kModule = "login";
constexpr int kRoomOutOfLimit = 52001105;
constexpr int kKickedByOwnPhone = 10012;
constexpr int kRemovedAlready = 63000002;

// Null when there is no core service, so callers check the result before using it.
KivoAppMiscService *appMisc()
{
    KivoCoreService *core = KivoCoreService::instance();
    return core ? core->appMiscService() : nullptr;
}
} // namespace

KivoLoginMaskView::KivoLoginMaskView(QWidget *parent)
    : KivoWidget(QStringLiteral("login_mask_widget"), parent)
    , m_container(new QFrame(this))
    , m_effect(new QGraphicsOpacityEffect(m_container))
    , m_stack(new QStackedLayout(m_container))
    , m_blankPage(new QWidget(m_container))
    , m_progressPage(new KivoLoginMaskPage(m_container))
    , m_failurePage(new KivoLoginMaskPage(m_container))
    , m_upgradePage(new KivoLoginMaskPage(m_container))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setZValue(1000);
    setPanel(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    m_container->setObjectName(QStringLiteral("mask_container"));
    m_effect->setOpacity(1);
    m_container->setGraphicsEffect(m_effect);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_container);

    m_stack->setSpacing(0);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->addWidget(m_blankPage);
    m_progressPage->setIcon(QStringLiteral("progress"));
    m_stack->addWidget(m_progressPage);
    m_failurePage->setIcon(QStringLiteral("login_failed_tip"));
    m_stack->addWidget(m_failurePage);
    m_upgradePage->setIcon(QStringLiteral("login_upgrade_tip"));
    m_stack->addWidget(m_upgradePage);
    m_stack->setCurrentWidget(m_blankPage);

    for (KivoLoginMaskPage *page : {m_progressPage, m_failurePage, m_upgradePage})
        connect(page, &KivoLoginMaskPage::sigTextLinkActive, this, &KivoLoginMaskView::onLinkClicked);
}

KivoLoginMaskView::~KivoLoginMaskView()
{
    // The animation is a child of the view and so outlives this destructor's body. Disconnecting
    // it first keeps the finished handler from calling hide() or touching m_effect while the view
    // is being torn down.
    if (m_fade) {
        disconnect(m_fade, nullptr, this, nullptr);
        m_fade->stop();
    }
}

QWidget *KivoLoginMaskView::currentPage() const
{
    return m_stack->currentWidget();
}

// Used at the start of an attempt and again after a click on "retry". Unlike onLoginProgress it
// also emits loadingStarted.
void KivoLoginMaskView::startLoading()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    raise();
    show();
    m_stack->setCurrentWidget(m_progressPage);
    emit loadingStarted();
}

void KivoLoginMaskView::cancelFadeOut()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (!m_fade)
        return;
    disconnect(m_fade, nullptr, this, nullptr);
    m_fade->stop();
    // DeleteWhenStopped frees the animation later, from the event loop. Until then m_fade would
    // still point to it and fadeAnimation() would return a stopped animation.
    m_fade = nullptr;
    // A notice that interrupts the fade is shown fully opaque.
    m_effect->setOpacity(1);
}

void KivoLoginMaskView::onLoginProgress(bool begin)
{
    if (!begin)
        return;
    raise();
    show();
    m_stack->setCurrentWidget(m_progressPage);
}

void KivoLoginMaskView::onLoginSucceed()
{
    fadeOut();
}

bool KivoLoginMaskView::prepareNotice(KivoLoginMaskPage *page)
{
    cancelFadeOut();
    // Login failures and disconnects share the failure page, so the first notice wins: a login
    // failure that arrives while the disconnect text is visible changes nothing. When the view is
    // hidden the page is filled again, even if it is still the current one.
    if (isVisible() && m_stack->currentWidget() == page)
        return false;
    // Qt disables the children of a disabled widget, so the notice's link could not be clicked
    // while the covered parent stayed disabled.
    if (QWidget *covered = parentWidget())
        covered->setEnabled(true);
    m_stack->setCurrentWidget(page);
    return true;
}

void KivoLoginMaskView::onLoginFailed(int errorCode)
{
    if (!prepareNotice(m_failurePage))
        return;
    const QString &text = errorCode == kRoomOutOfLimit ? kText_conference_room_out_limit : kText_network_reconnect_failed_tips;
    // Code 52001105 gives the room limit text followed by "(52001105)". The href "retry" is the
    // exact word onLinkClicked compares with, so the two must change together.
    m_failurePage->setTip(QStringLiteral("%1(%2)").arg(text).arg(errorCode), QStringLiteral("retry"), kText_retry);
    show();
}

void KivoLoginMaskView::onDisconnect(int errorCode)
{
    Q_UNUSED(errorCode);
    if (!prepareNotice(m_failurePage))
        return;
    m_failurePage->setTip(kText_network_connect_failed_pc, QStringLiteral("retry"), kText_retry);
    raise();
    show();
}

void KivoLoginMaskView::onNeededUpgrade(const QString &version, const QString &url)
{
    Q_UNUSED(version);
    if (!prepareNotice(m_upgradePage))
        return;
    m_upgradePage->setTip(kText_cur_ver_too_low_plz, url, kText_new_version_update);
    raise();
    show();
}

void KivoLoginMaskView::onKickOut(int errorCode)
{
    cancelFadeOut();
    if (QWidget *covered = parentWidget())
        covered->setEnabled(true);
    m_stack->setCurrentWidget(m_blankPage);
    raise();
    show();

    const QString &text = errorCode == kKickedByOwnPhone ? kText_device_manage_meeting_already_by_phone
        : errorCode == kRemovedAlready                   ? kText_meeting_removed_already
                                                         : kText_on_kickout;
    KivoAppMiscService *misc = appMisc();
    if (misc && misc->primaryRoomWindow())
        misc->activatePrimaryRoomWindow();
    // The handler captures nothing and looks the services up again when the dialog is answered,
    // because the room window may be gone by then. With no primary window left there is nothing to
    // close.
    KivoIndicatorWrapper::showDialog(this, text, {kText_i_get_it}, [](KivoToolButton *, bool) {
        KivoAppMiscService *misc = appMisc();
        QWidget *window = misc ? misc->primaryRoomWindow() : nullptr;
        if (!window)
            return;
        KivoRoomService *rooms = KivoCoreService::instance()->roomService();
        if (KivoRoomWindowManager *windows = rooms ? rooms->roomWindowManager() : nullptr)
            windows->onForceCloseAllRoomWindow();
        // The window is asked for again instead of reusing the earlier pointer, which may no
        // longer be valid once all room windows have been told to close.
        if (QWidget *still = misc->primaryRoomWindow())
            still->close();
    });
}

void KivoLoginMaskView::onLinkClicked(const QString &link)
{
    if (link == QLatin1String("retry")) {
        KIVO_LOG(kModule, "[%s][%s] request for retry");
        emit retryRequested();
        startLoading();
        return;
    }
    KIVO_LOG(kModule, "[%s][%s] open url: %s", qUtf8Printable(kivoMaskUrl(link)));
    const QUrl url(link);
    // Matches both "http" and "https". A link without such a scheme, an empty one for example, is
    // logged but not opened.
    if (url.scheme().contains(QLatin1String("http")))
        kivoOpenExternalUrl(url);
}

void KivoLoginMaskView::toBlank()
{
    m_stack->setCurrentWidget(m_blankPage);
    raise();
    show();
}

void KivoLoginMaskView::fadeOut()
{
    if (!isVisible())
        return;
    if (!m_container->graphicsEffect()) {
        hide();
        return;
    }
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (m_fade) {
        disconnect(m_fade, nullptr, this, nullptr);
        m_fade->stop();
        m_fade = nullptr;
    }
    auto *fade = new QPropertyAnimation(m_effect, "opacity", this);
    fade->setObjectName(QStringLiteral("fadeOut"));
    fade->setEasingCurve(QEasingCurve::Linear);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    fade->setDuration(kivoScaledMs(500));
    // Hiding comes first, so the restored opacity does not flash the mask up again. Without the
    // reset the next startLoading would show a fully transparent page, since it does not touch the
    // opacity itself.
    connect(fade, &QPropertyAnimation::finished, this, [this]() {
        kivoLogWrite(KivoLogLevel::Notice, "[%s][%s] [fadeOut] finished", kModule, "KivoLoginMaskView::fadeOut");
        hide();
        m_effect->setOpacity(1);
    });
    m_fade = fade;
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    // Sent as the fade begins, so listeners hear it while the mask is still on screen.
    emit loadingFinished();
}
