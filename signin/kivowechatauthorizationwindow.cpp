/*
 * Signs a user in through WeChat by loading its page in a web view that stays hidden and
 * rebuilding the visible part with native widgets. Load starts the page; its finished requests
 * reach onWebLoadChanged, which spots the QR image and fetches it again for the label. Polling
 * answers switch the status line, and a navigation that carries the sign-in code ends in
 * authorizeFinish. The spinner runs from load until the image reply or a failed page load.
 * Failures put a refresh button in place of the image, and its click is handed to the outside.
 */
#include "signin/kivowechatauthorizationwindow.h"

#include "app/kivoiconnames.h"
#include "app/kivouitexts.h"
#include "platform/kivoutils/kivomovableability.h"
#include "platform/kivoutils/kivospinner.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivowebpage.h"
#include "platform/kivoutils/kivowebview.h"
#include "platform/kivoutils/kivowindowshadoweffect.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivomask.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "signin/kivowecahtnetworkaccessmanager.h"

#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPixmap>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {
const char *const kModule = "WeChatAuth";
// Both areas are found by these names when their entry is switched, so a name must stay the same
// in buildQrPage and in the lookups.
const QString kQrArea = QStringLiteral("container_qr_code");
const QString kStatusArea = QStringLiteral("container_qr_code_tip");
const QString kQrLabel = QStringLiteral("label_qr_code");

// Gives null when the area is missing or its layout is not a stacked one; showQrArea and
// showStatus then change nothing.
QStackedLayout *stackOf(QWidget *window, const QString &name)
{
    auto *area = window->findChild<QWidget *>(name);
    return area ? qobject_cast<QStackedLayout *>(area->layout()) : nullptr;
}

QLabel *centredLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// An empty path and "/" name the same place.
} // namespace

// A parent that is not a widget becomes null through the cast, and the window then has no parent
// widget.
KivoWeChatAuthorizationWindow::KivoWeChatAuthorizationWindow(QObject *parent, KivoWindow::Flags flags)
    : KivoWindow(QStringLiteral("wechat_authorization"), flags, qobject_cast<QWidget *>(parent),
                 KivoUtils::AspectRatioByWidth)
{
    keepInBoundingCenter(true);
    setFixedSize(700, 480);
    setMovable(true);
    setWindowModality(Qt::ApplicationModal);
    // Closing destroys the window, so a pointer kept elsewhere is dangling after the close button
    // was used.
    setDeleteOnClose(true);

    auto *central = new QWidget;
    setupCentralWidget(central);

    // A child of the window itself and not part of any layout: resizeEvent places it, and the
    // raise at the end of the constructor keeps it above the content.
    m_closeButton = new KivoToolButton(kKivoIconHomePopupWindowClose, this);
    m_closeButton->setObjectName(QStringLiteral("close_button"));
    m_closeButton->setFixedSize(18, 18);
    m_closeButton->setAttribute(Qt::WA_TranslucentBackground);
    connect(m_closeButton, &QAbstractButton::clicked, this, &QWidget::close);

    auto *frame = new QFrame(central);
    auto *pages = new QStackedLayout(frame);
    pages->setSpacing(0);
    pages->setContentsMargins(0, 0, 0, 0);
    pages->addWidget(createWebView(frame));
    pages->addWidget(buildQrPage(frame));
    // The web page itself is never shown.
    pages->setCurrentIndex(1);

    m_spinner = new KivoSpinner(central, true, true);

    // Kept apart from the manager of the web page. If the image were fetched through that one, its
    // finished signal would match the QR address again and start the next fetch without end.
    m_imageManager = new QNetworkAccessManager(this);
    connect(m_imageManager, &QNetworkAccessManager::finished, this, &KivoWeChatAuthorizationWindow::onImageReply);

    const int radius = KivoWindowShadowEffect::toLimitedBlurRadius(16, false);
    auto *layout = new QHBoxLayout(central);
    layout->setSpacing(0);
    // The margin on each side equals the blur radius, which leaves the shadow room inside the
    // fixed 700 x 480 window.
    layout->setContentsMargins(radius, radius, radius, radius);
    layout->addWidget(frame);
    m_shadow = new KivoWindowShadowEffect(this, radius, false, false);
    m_closeButton->raise();
}

KivoWeChatAuthorizationWindow::~KivoWeChatAuthorizationWindow()
{
    // The page uses its manager until the view is gone.
    delete m_webView;
    m_webView = nullptr;
    // Created without a parent, so it is freed here by hand.
    delete m_pageManager;
}

// A second call returns the existing view, so the signals below are connected once and no answer
// is handled twice.
KivoWebView *KivoWeChatAuthorizationWindow::createWebView(QWidget *parent)
{
    if (m_webView)
        return m_webView;
    m_webView = new KivoWebView(parent);
    m_webView->setScrollbarVisible(Qt::Horizontal, false);
    m_webView->setScrollbarVisible(Qt::Vertical, false);
    KivoWebPage *page = m_webView->page();
    if (page) {
        for (KivoWebPage::WebAttribute attribute :
             {KivoWebPage::JavascriptEnabled, KivoWebPage::AutoLoadImages, KivoWebPage::WebGLEnabled,
              KivoWebPage::Accelerated2dCanvasEnabled, KivoWebPage::AcceleratedCompositingEnabled})
            page->setAttribute(attribute, true);
        // No page function is bridged to this window: every navigation loads.
        m_pageManager = new KivoWeCahtNetworkAccessManager;
        connect(m_pageManager, &KivoWeCahtNetworkAccessManager::codeResponse, this,
                &KivoWeChatAuthorizationWindow::onCodeResponse);
        page->setNetworkAccessManager(m_pageManager);
        connect(page, &KivoWebPage::navigationRequest, this, &KivoWeChatAuthorizationWindow::onNavigationRequest);
        // Handled after the engine returned to the event loop. The engine may have deleted the
        // reply by then: its URL and error are taken now, so the QR image is still fetched.
        connect(m_pageManager, &QNetworkAccessManager::finished, this, [this](QNetworkReply *reply) {
            const QUrl url = reply->url();
            const int error = static_cast<int>(reply->error());
            // The window is the context of the queued call, so Qt drops the call if the window is
            // destroyed first.
            QMetaObject::invokeMethod(
                this, [this, url, error]() { onWebLoadChanged(url, error); }, Qt::QueuedConnection);
        });
    }
    // Queued like the handler above: the slots run from the event loop and not in the middle of
    // the view's own load code.
    connect(m_webView, &KivoWebView::loadStarted, this, &KivoWeChatAuthorizationWindow::onWebLoadStarted,
            Qt::QueuedConnection);
    connect(m_webView, &KivoWebView::loadFinished, this, &KivoWeChatAuthorizationWindow::onWebLoadFinished,
            Qt::QueuedConnection);
    return m_webView;
}

// Builds two stacks whose entry numbers the rest of the class uses as plain integers. The QR area
// holds 0 for the image and 1 for the refresh button; the status area holds 0 for the scan hint, 1
// for scanned and 2 for cancelled. Adding an entry in between shifts the numbers in showQrArea and
// showStatus calls.
QWidget *KivoWeChatAuthorizationWindow::buildQrPage(QWidget *parent)
{
    auto *page = new QWidget(parent);
    page->setFixedWidth(700);
    new KivoMovableAbility(page, this);
    auto *layout = new QVBoxLayout(page);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *title = centredLabel(kText_wechat_login, page);
    title->setObjectName(QStringLiteral("label_title"));

    auto *qrArea = new QWidget(page);
    qrArea->setObjectName(kQrArea);
    qrArea->setFixedSize(220, 220);
    auto *qrStack = new QStackedLayout(qrArea);
    qrStack->setSpacing(0);
    qrStack->setContentsMargins(0, 0, 0, 0);
    auto *imageEntry = new QWidget(qrArea);
    auto *imageLayout = new QHBoxLayout(imageEntry);
    imageLayout->setContentsMargins(0, 0, 0, 0);
    auto *image = new QLabel(imageEntry);
    image->setObjectName(kQrLabel);
    image->setFixedSize(220, 220);
    // The image is stretched to the label whatever its own size is: one of 440 pixels a side is
    // shown at 220.
    image->setScaledContents(true);
    imageLayout->addWidget(image, 0, Qt::AlignCenter);
    auto *refreshEntry = new QWidget(qrArea);
    auto *refreshLayout = new QHBoxLayout(refreshEntry);
    refreshLayout->setContentsMargins(0, 0, 0, 0);
    auto *refresh = new KivoToolButton(kKivoIconWechatRefresh, refreshEntry);
    refresh->setObjectName(QStringLiteral("btn_refresh"));
    refresh->setIconAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    refresh->setIconTextSpacing(4);
    refresh->setTextAlignment(Qt::AlignVCenter);
    refresh->setText(kText_refresh_page);
    // The width follows the translated text: a text of 60 pixels gives a button of 84.
    refresh->setFixedWidth(QFontMetrics(refresh->font()).horizontalAdvance(kText_refresh_page) + 24);
    // The window does not reload by itself. The click is passed on as a signal, and the next call
    // of load brings the image entry back.
    connect(refresh, &QAbstractButton::clicked, this, &KivoWeChatAuthorizationWindow::refreshRequest);
    refreshLayout->addWidget(refresh, 0, Qt::AlignCenter);
    qrStack->addWidget(imageEntry);
    qrStack->addWidget(refreshEntry);
    qrStack->setCurrentIndex(0);
    auto *qrRow = new QHBoxLayout;
    qrRow->addStretch();
    qrRow->addWidget(qrArea);
    qrRow->addStretch();

    auto *status = new QWidget(page);
    status->setObjectName(kStatusArea);
    status->setFixedWidth(700);
    auto *statusStack = new QStackedLayout(status);
    auto *scan = new QWidget(status);
    // The 42 pixels are shared out as 14 for the hint, 8 for the gap and the remaining 20 for the
    // application name.
    scan->setFixedSize(700, 42);
    auto *scanLayout = new QVBoxLayout(scan);
    scanLayout->setSpacing(0);
    scanLayout->setContentsMargins(0, 0, 0, 0);
    auto *scanTip = centredLabel(kText_please_scan_qrcode, scan);
    scanTip->setFixedHeight(14);
    // Without the service the name label stays empty, but it is still created, so the layout does
    // not change.
    KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService();
    scanLayout->addWidget(scanTip);
    scanLayout->addSpacing(8);
    scanLayout->addWidget(centredLabel(misc ? misc->appName() : QString(), scan));
    statusStack->addWidget(scan);
    statusStack->addWidget(
        buildStatusPage(kKivoIconThirdLoginSuccess, kText_scan_success, kText_wechat_click_ok, status));
    statusStack->addWidget(
        buildStatusPage(kKivoIconThirdLoginCancel, kText_cancel_login, kText_wechat_login_cancel, status));
    statusStack->setCurrentIndex(0);

    layout->addSpacing(52);
    layout->addSpacing(5);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addSpacing(28);
    layout->addLayout(qrRow);
    layout->addSpacing(22);
    layout->addWidget(status);
    layout->addStretch();
    return page;
}

// Title, gap and tip take 18 + 2 + 14 = 34 pixels and so fit beside the icon of 36. The stretches
// at both ends centre the pair.
QWidget *KivoWeChatAuthorizationWindow::buildStatusPage(const QString &iconName, const QString &title,
                                                        const QString &tip, QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *icon = new QLabel(page);
    icon->setFixedSize(36, 36);
    icon->setPixmap(KivoThemer::instance()->truncateIcon(iconName));
    auto *column = new QVBoxLayout;
    column->setSpacing(0);
    auto *titleLabel = new QLabel(title, page);
    titleLabel->setObjectName(QStringLiteral("label_status_title"));
    titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    titleLabel->setFixedHeight(18);
    auto *tipLabel = new QLabel(tip, page);
    tipLabel->setObjectName(QStringLiteral("label_status_tip"));
    tipLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    tipLabel->setFixedHeight(14);
    column->addWidget(titleLabel);
    column->addSpacing(2);
    column->addWidget(tipLabel);
    row->addStretch();
    row->addWidget(icon);
    row->addSpacing(12);
    row->addLayout(column);
    row->addStretch();
    return page;
}

// False means there is no web view. True does not mean the page was loaded: an empty address
// returns true as well, and later failures show up as the refresh button.
bool KivoWeChatAuthorizationWindow::load(const QString &url)
{
    if (!m_webView)
        return false;
    showQrArea(0);
    const QUrl target(url);
    // Replaced before the load starts, because navigations and finished requests are compared with
    // the address held here.
    m_page = KivoWeChatSignInPage(target);
    if (url.isEmpty()) {
        // WeChat sign-in is not configured for this build: only the refresh button shows.
        KIVO_LOG(kModule, "[%s][%s] no authorization address");
        setLoading(false);
        showQrArea(1);
        return true;
    }
    setLoading(true);
    m_webView->load(target);
    return true;
}

void KivoWeChatAuthorizationWindow::setLoading(bool busy)
{
    if (!m_spinner)
        return;
    if (busy)
        m_spinner->start();
    else
        m_spinner->stop();
}

// Entry 0 is the QR image, 1 the refresh button.
void KivoWeChatAuthorizationWindow::showQrArea(int entry)
{
    if (QStackedLayout *stack = stackOf(this, kQrArea))
        stack->setCurrentIndex(entry);
}

// Entry 0 asks for a scan, 1 reports it and 2 reports the cancelled sign-in.
void KivoWeChatAuthorizationWindow::showStatus(int entry)
{
    if (QStackedLayout *stack = stackOf(this, kStatusArea))
        stack->setCurrentIndex(entry);
}

// Other codes leave the status as it is. The same code may arrive several times, which is harmless
// because showing the current entry again has no effect.
void KivoWeChatAuthorizationWindow::onCodeResponse(int code)
{
    if (code == 403)
        showStatus(2);
    else if (code == 404)
        showStatus(1);
}

// The code here is the sign-in code from the address, not the number that onCodeResponse gets.
// Reaching the QR page sets the status back to the scan hint, so an earlier "scanned" or
// "cancelled" does not stay. A code that came with another address is logged in masked form and
// not emitted. The window stays open after authorizeFinish; closing it is up to the receiver.
void KivoWeChatAuthorizationWindow::onNavigationRequest(const QUrl &url)
{
    QString code;
    switch (m_page.navigation(url, &code)) {
    case KivoWeChatSignInPage::Navigation::QrPage:
        showStatus(0);
        return;
    case KivoWeChatSignInPage::Navigation::Ignored:
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] code of another address ignored:%s", qUtf8Printable(kivoMaskUrl(url)));
        return;
    case KivoWeChatSignInPage::Navigation::Code:
        emit authorizeFinish(code);
        return;
    case KivoWeChatSignInPage::Navigation::Other:
        return;
    }
}

void KivoWeChatAuthorizationWindow::onWebLoadStarted()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
}

// Success does not stop the spinner, since the QR image comes through a request of its own and
// onImageReply ends the waiting. A failed load may never bring an image, so the waiting ends here.
void KivoWeChatAuthorizationWindow::onWebLoadFinished(bool ok)
{
    KIVO_LOG(kModule, "[%s][%s] success:%s", ok ? "true" : "false");
    if (ok)
        return;
    setLoading(false);
    showQrArea(1);
}

// Reads the reply at once, so it needs one that is still alive; the connected handler uses the
// other overload with copied values.
void KivoWeChatAuthorizationWindow::onWebLoadChanged(QNetworkReply *reply)
{
    if (!reply)
        return;
    onWebLoadChanged(reply->url(), static_cast<int>(reply->error()));
}

void KivoWeChatAuthorizationWindow::onWebLoadChanged(const QUrl &url, int error)
{
    KIVO_LOG(kModule, "[%s][%s] url:%s, error:%d", qUtf8Printable(kivoMaskUrl(url)), error);
    // Addresses without a host, such as data: URLs, are passed over. The error is logged but not
    // tested: even if the page's own request for the image failed, the window tries its own.
    if (!url.host().isEmpty() && url.toString().startsWith(m_page.qrImageAddress()))
        m_imageManager->get(QNetworkRequest(url));
}

void KivoWeChatAuthorizationWindow::onImageReply(QNetworkReply *reply)
{
    // Deletion waits for the event loop, so the reply can still be read below and each early
    // return is covered.
    reply->deleteLater();
    setLoading(false);
    if (reply->error() != QNetworkReply::NoError) {
        showQrArea(1);
        KIVO_LOG(kModule, "[%s][%s] error in %s:%s", qUtf8Printable(kivoMaskUrl(reply->url())),
                 qUtf8Printable(reply->errorString()));
        return;
    }
    // Reads one byte more than the limit at most, so an oversized body still shows as too long
    // instead of being cut to a permitted size. With a limit of 100, a body of 5000 bytes gives
    // 101.
    const QImage image = KivoWeChatSignInPage::readQrImage(reply->read(KivoWeChatSignInPage::kQrImageBytes + 1));
    if (image.isNull()) {
        showQrArea(1);
        KIVO_LOG(kModule, "[%s][%s] no QR image of at most %d pixels a side in %s",
                 KivoWeChatSignInPage::kQrImageSide, qUtf8Printable(kivoMaskUrl(reply->url())));
        return;
    }
    // An earlier failure may have left the refresh button showing, so the image entry is selected
    // again.
    showQrArea(0);
    if (auto *label = findChild<QLabel *>(kQrLabel))
        label->setPixmap(QPixmap::fromImage(image));
}

void KivoWeChatAuthorizationWindow::keyPressEvent(QKeyEvent *event)
{
    // No key does anything here; Escape does not close the window.
    event->ignore();
}

// Keeps the close button 16 pixels inside the visible frame, which itself starts one blur radius
// from the window edge. With a radius of 16 and a width of 700, x is 700 - 16 - 18 - 16 = 650 and
// y is 32. Without a shadow the radius counts as 0.
void KivoWeChatAuthorizationWindow::resizeEvent(QResizeEvent *event)
{
    KivoWindow::resizeEvent(event);
    const int radius = m_shadow ? m_shadow->blurRadius() : 0;
    if (m_closeButton)
        m_closeButton->move(width() - radius - m_closeButton->width() - 16, radius + 16);
}
