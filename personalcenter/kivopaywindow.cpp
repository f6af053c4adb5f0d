/*
 * Builds and runs a payment window of fixed width with three stacked pages: the account with its
 * product tiles, the order history, and a network error for the history. The constructor builds
 * the widgets in one go, with the shadow radius set first because the page sizes derive from it;
 * products, minutes and links are then fed in through the public setters. Choosing a tile updates
 * the shared selection and the price, while the confirm and history buttons emit signals and leave
 * the work to the receiver. The window is also the event filter of some of its parts: it paints
 * the separators and the banner and drives the hover tip.
 */
#include "personalcenter/kivopaywindow.h"

#include "app/kivoiconnames.h"
#include "app/kivouitexts.h"
#include "personalcenter/kivopayproductitem.h"
#include "personalcenter/kivopayqrcodewindow.h"
#include "personalcenter/kivopayttradeflowtable.h"
#include "personalcenter/kivopayttradeflowtabledelegate.h"
#include "personalcenter/kivopaywindowprivate.h"
#include "platform/kivoutils/kivofloatscrollbar.h"
#include "platform/kivoutils/kivoflowlayout.h"
#include "platform/kivoutils/kivomovableability.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivowidget.h"
#include "platform/kivoutils/kivowindowshadoweffect.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivowindowing.h"
#include "services/kivoadverconfig.h"
#include "services/kivoanalytics.h"
#include "services/kivoanalyticsproperty.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivopreference.h"
#include "settings/kivosettingsmodel.h"

#include <QCursor>
#include <QFontMetricsF>
#include <QEvent>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace {

const char *const kModule = "PayWindow";

// False as well when no settings model exists, so the callers fall back to their sizes and logo
// for other languages.
bool languageChinese()
{
    const KivoSettingsModel *settings = kivoSettingsModel();
    return settings && settings->isLanguageChinese();
}

// The preference object picks the language when the misc service and its preference both exist;
// otherwise the settings decide, and without settings the English text is used. The fallback asks
// for a Chinese variant, a different question from the one languageChinese asks.
QString localized(const KivoAdverConfig &config)
{
    KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService();
    if (KivoPreference *preference = misc ? misc->preference() : nullptr)
        return preference->localizedText(qMakePair(config.contentZh, config.contentEn));
    const KivoSettingsModel *settings = kivoSettingsModel();
    return settings && settings->isLanguageChineseVariant() ? config.contentZh : config.contentEn;
}

KivoAnalytics *analytics()
{
    return KivoCoreService::instance()->analytics();
}

// Sends nothing when no analytics object exists. The payment method goes ahead of the amount and
// is added for the confirm click; picking a tile reports the amount alone, for example
// recharge_amount 99 with no method.
void trackAmount(const QString &event, int yuan, bool withMethod)
{
    KivoAnalytics *tracker = analytics();
    if (!tracker)
        return;
    QVector<KivoAnalyticsProperty> properties;
    if (withMethod)
        properties.append({QStringLiteral("payment_method"), QStringLiteral("string"), QStringLiteral("wechat_pay")});
    properties.append({QStringLiteral("recharge_amount"), QStringLiteral("number"), yuan});
    tracker->trackEvent(event, properties);
}

// Installs the layout on the owner, which therefore must not have one yet. Margins and spacing are
// set to zero because the style's defaults would upset the fixed pixel sums used below.
QHBoxLayout *hbox(QWidget *owner, int left = 0, int top = 0, int right = 0, int bottom = 0)
{
    auto *layout = new QHBoxLayout(owner);
    layout->setContentsMargins(left, top, right, bottom);
    layout->setSpacing(0);
    return layout;
}

QVBoxLayout *vbox(QWidget *owner, int left = 0, int top = 0, int right = 0, int bottom = 0)
{
    auto *layout = new QVBoxLayout(owner);
    layout->setContentsMargins(left, top, right, bottom);
    layout->setSpacing(0);
    return layout;
}

QLabel *label(const QString &name, const QString &text, QWidget *parent, Qt::Alignment alignment)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setAlignment(alignment);
    return l;
}

QLabel *iconLabel(const QString &icon, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setAlignment(Qt::AlignCenter);
    l->setPixmap(KivoThemer::instance()->truncateIcon(icon, QIcon::Normal));
    return l;
}

KivoToolButton *textButton(const QString &name, const QString &text, QWidget *parent)
{
    auto *button = new KivoToolButton(QString(), parent);
    button->setObjectName(name);
    button->setText(text);
    return button;
}

// The skin's size of a text role, for the rows whose height is that of a smaller text.
template<typename Widget>
Widget *withRole(Widget *widget, const char *role)
{
    // Polishing applies the skin's font now rather than at the first show, so that fontMetrics and
    // sizeHint read right after this call measure the final text size.
    KivoThemer::setTextRole(widget, QString::fromLatin1(role));
    widget->ensurePolished();
    return widget;
}

// A one-line label at least as wide as its letters' ink, which may reach past the text's advance.
void keepInkWidth(QLabel *label)
{
    const QMargins margins = label->contentsMargins();
    // Rounded up, since a minimum below the ink would clip it: ink ending at 41.3 gives 42, which
    // wins over a size hint of 40 when there are no margins.
    const int ink = int(std::ceil(QFontMetricsF(label->font()).tightBoundingRect(label->text()).right()));
    label->setMinimumWidth(qMax(label->sizeHint().width(), ink + margins.left() + margins.right() + 2 * label->margin()));
}

// The network-error pages: a picture, a line of text and a retry button.
QWidget *errorPage(QWidget *parent, int top, const QString &tipName, const QString &tip, const QString &retryName,
                   KivoToolButton **retry)
{
    // Hands the button back through retry, which must not be null, because connecting the click is
    // left to the caller. The parts start at top, and a final stretch takes the height that is
    // left.
    auto *page = new QWidget(parent);
    QVBoxLayout *layout = vbox(page, 0, top, 0, 0);
    QLabel *picture = iconLabel(kKivoIconRoomlistNetbroken, page);
    picture->setFixedHeight(180);
    layout->addWidget(picture);
    // A line of 15 pixels, or the font's line where that is higher (its descenders would be cut
    // off), taken from the gaps around it so that the line stays where it was.
    QLabel *text = label(tipName, tip, page, Qt::AlignCenter);
    text->ensurePolished();
    // With a font line of 20 pixels grown is 5: the text gets 20, the gap above 14 and the gap
    // below 13, together the same 47 as 16 + 15 + 16. Taking the second half as the remainder
    // keeps an odd pixel from being lost.
    const int grown = qMax(0, text->fontMetrics().height() - 15);
    text->setFixedHeight(15 + grown);
    layout->addSpacing(16 - grown / 2);
    layout->addWidget(text);
    layout->addSpacing(16 - (grown - grown / 2));
    auto *row = new QWidget(page);
    QHBoxLayout *rowLayout = hbox(row);
    *retry = textButton(retryName, kText_click_to_retry_p, row);
    // 60 x 15, or as high as the font's line where that is higher
    (*retry)->ensurePolished();
    const int retryHeight = qMax(15, (*retry)->fontMetrics().height());
    row->setFixedHeight(retryHeight);
    (*retry)->setFixedSize(60, retryHeight);
    (*retry)->setTextAlignment(Qt::AlignCenter);
    rowLayout->addStretch();
    rowLayout->addWidget(*retry);
    rowLayout->addStretch();
    layout->addWidget(row);
    layout->addStretch();
    return page;
}

} // namespace

KivoPayWindowPrivate::KivoPayWindowPrivate(KivoPayWindow *owner)
    : window(owner)
    , bannerBackground(KivoThemer::instance()->truncateIcon(kKivoIconBannerListAccountBg, QIcon::Normal))
{
}

// Order matters here: shadowRadius feeds pageSize and sidePadding, so it is set before a page is
// built; the containers come before the children that take them as parent; and the pages exist
// before the stack and setHeights use them.
void KivoPayWindowPrivate::initWindow()
{
    const int radius = KivoWindowShadowEffect::toLimitedBlurRadius(16, false);
    shadowRadius = radius;
    window->setFixedSize(600, 600);
    window->setWindowFlags(window->windowFlags() | Qt::FramelessWindowHint);
    window->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    container = new QWidget(window);
    container->setObjectName(QStringLiteral("container"));
    initTitleBar();

    pageContainer = new QWidget(container);
    pageContainer->setObjectName(QStringLiteral("page_container"));
    (new KivoMovableAbility(pageContainer, window->parentWidget()))->enableMove(true);

    initAccountPage();
    initTradeFlowPage();
    initTradeFlowErrorPage();

    // Wraps the account page in a column of its own, so that updateAdvertisement can add the
    // banner below it without touching the page's layout.
    accountContainer = new QWidget(pageContainer);
    accountContainer->setObjectName(QStringLiteral("container_account_page"));
    vbox(accountContainer)->addWidget(accountPage);

    // The order of adding gives the numbers setCurrentPage takes: 0 account, 1 order history, 2
    // network error for the history.
    pageStack = new QStackedLayout(pageContainer);
    pageStack->setContentsMargins(0, 0, 0, 0);
    pageStack->setSpacing(0);
    pageStack->addWidget(accountContainer);
    pageStack->addWidget(tradeFlowPage);
    pageStack->addWidget(tradeFlowErrorPage);
    pageStack->setCurrentIndex(0);
    // 600 high inside the shadow's margins, as the page is without its banner (632 with margins
    // of 16): the title bar and the 550 px page would otherwise lose their bottom row to them
    setHeights(600 + 2 * shadowRadius, 550);
    titleLabel->setVisible(true);
    backButton->setVisible(false);

    QVBoxLayout *containerLayout = vbox(container);
    containerLayout->addWidget(titleBar);
    containerLayout->addWidget(pageContainer);
    hbox(window, radius, radius, radius, radius)->addWidget(container);

    KivoWindowShadowEffect::decorate(window, radius, container);
}

// Needs container and shadowRadius to be set. The title label and the back button share the same
// place on the left, and setCurrentPage shows one while hiding the other. A second call leaves the
// existing bar as it is.
void KivoPayWindowPrivate::initTitleBar()
{
    if (titleBar)
        return;
    titleBar = new QWidget(container);
    titleBar->setObjectName(QStringLiteral("pay_window_title"));
    titleBar->setFixedHeight(50);
    (new KivoMovableAbility(titleBar, window->parentWidget()))->enableMove(true);
    QHBoxLayout *layout = hbox(titleBar);

    auto *left = new QWidget(titleBar);
    left->setObjectName(QStringLiteral("title_bar_left"));
    // Together with the 46 of the close part this makes 600 - 2 * shadowRadius, the page width:
    // for a radius of 16, 522 + 46 = 568.
    left->setFixedWidth(554 - 2 * shadowRadius);
    QHBoxLayout *leftLayout = hbox(left, sidePadding(), 26, 0, 0);
    titleLabel = label(QStringLiteral("accountpage_title"), kText_account_with_money, left, Qt::AlignLeft | Qt::AlignBottom);
    titleLabel->setFixedHeight(24);
    backButton = new KivoToolButton(kKivoIconPersonalPageBack, left);
    backButton->setObjectName(QStringLiteral("tradeflow_title"));
    backButton->setIconAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    backButton->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    backButton->setIconTextSpacing(6);
    backButton->setFixedHeight(24);
    backButton->setText(kText_iap_transaction_details);
    backButton->setFixedWidthAtLeast(languageChinese() ? 86 : 120);
    backButton->setVisible(false);
    leftLayout->addWidget(titleLabel);
    leftLayout->addWidget(backButton);
    leftLayout->addStretch();
    QObject::connect(backButton, &KivoToolButton::clicked, window, [this]() {
        trackPageClick(QStringLiteral("back_click"));
        window->setCurrentPage(0);
    });

    auto *closePart = new QWidget(titleBar);
    closePart->setFixedWidth(46);
    auto *close = new KivoToolButton(kKivoIconHomePopupWindowClose, closePart);
    close->setObjectName(QStringLiteral("close_button"));
    close->setFixedSize(18, 18);
    // The margins leave exactly the 18 x 18 button: 14 + 18 + 14 = 46 across and 14 + 18 + 18 = 50
    // down.
    hbox(closePart, 14, 14, 14, 18)->addWidget(close);
    // Closes the window that holds the page (the controller's main window, deleted on close).
    QObject::connect(close, &KivoToolButton::clicked, window, [this]() { window->window()->close(); });

    layout->addWidget(left);
    layout->addWidget(closePart);
}

// Lays the page out from the top: header, separator, then a sub-page that switches between
// products and a network error. The width of 520 used for the children does not depend on the
// shadow radius r, since 600 - 2r - 2(40 - r) = 520. Both sub-pages must be built before
// subPageStack takes them.
void KivoPayWindowPrivate::initAccountPage()
{
    if (accountPage)
        return;
    accountPage = new QWidget(pageContainer);
    accountPage->setObjectName(QStringLiteral("pay_window_account_page"));
    accountPage->setFixedSize(pageSize(550));
    QVBoxLayout *layout = vbox(accountPage, sidePadding(), 26, sidePadding(), 0);

    // Header: the remaining minutes on the left, the order-history and questions links on the right.
    auto *header = new QWidget(accountPage);
    header->setObjectName(QStringLiteral("account_page_container_top"));
    header->setFixedSize(520, 52);
    QHBoxLayout *headerLayout = hbox(header);
    QLabel *durationIcon = iconLabel(kKivoIconPayAccountDuration, header);
    durationIcon->setObjectName(QStringLiteral("account_page_durtion_icon"));
    durationIcon->setFixedSize(52, 52);
    headerLayout->addWidget(durationIcon);
    headerLayout->addSpacing(12);

    auto *minutesBlock = new QWidget(header);
    minutesBlock->setFixedSize(150, 52);
    QVBoxLayout *minutesLayout = vbox(minutesBlock);
    auto *firstRow = new QWidget(minutesBlock);
    firstRow->setFixedHeight(16);
    QHBoxLayout *firstLayout = hbox(firstRow);
    QLabel *desc = withRole(label(QStringLiteral("account_page_duration_desc"), kText_iap_account_left_time, firstRow,
                                  Qt::AlignLeft | Qt::AlignVCenter),
                            "secondary");
    desc->setFixedHeight(16);
    refreshButton = new KivoToolButton(kKivoIconDurationRefresh, firstRow);
    refreshButton->setObjectName(QStringLiteral("account_page_btn_refresh"));
    refreshButton->setFixedSize(16, 16);
    refreshButton->setButtonContentsMargins(2, 1, 2, 2);
    QObject::connect(refreshButton, &KivoToolButton::clicked, window, &KivoPayWindow::refreshDuration);
    firstLayout->addWidget(desc);
    firstLayout->addSpacing(4);
    firstLayout->addWidget(refreshButton);
    firstLayout->addStretch();
    auto *secondRow = new QWidget(minutesBlock);
    secondRow->setFixedHeight(24);
    QHBoxLayout *secondLayout = hbox(secondRow);
    minutesLabel = label(QStringLiteral("account_page_duration_num"), QStringLiteral("3000"), secondRow, Qt::AlignCenter);
    minutesLabel->setFixedHeight(24);
    QLabel *minuteUnit = label(QStringLiteral("account_page_duration_minute"), kText_minute_p, secondRow,
                               Qt::AlignLeft | Qt::AlignBottom);
    minuteUnit->setFixedHeight(24);
    secondLayout->addWidget(minutesLabel);
    secondLayout->addWidget(minuteUnit);
    secondLayout->addStretch();
    minutesLayout->addWidget(firstRow);
    minutesLayout->addSpacing(12);
    minutesLayout->addWidget(secondRow);
    // Wider where a language's description is longer (the header's stretch gives the room).
    minutesBlock->setFixedWidth(qMax(150, firstLayout->sizeHint().width()));
    headerLayout->addWidget(minutesBlock);
    headerLayout->addStretch();

    auto *links = new QWidget(header);
    links->setFixedSize(150, 52);
    QHBoxLayout *linksLayout = hbox(links, 0, 36, 0, 0);
    KivoToolButton *tradeFlow
        = withRole(textButton(QStringLiteral("trade_flow_btn"), kText_iap_transaction_details, links), "secondary");
    tradeFlow->setFixedHeight(16);
    verticalSeparator = new QLabel(links);
    verticalSeparator->setFixedWidth(1);
    // The labels used as separators have no text; the window's eventFilter draws their line, so
    // without the filter that line would not be painted.
    verticalSeparator->installEventFilter(window);
    KivoToolButton *question
        = withRole(textButton(QStringLiteral("question_btn"), kText_iap_question_answer, links), "secondary");
    question->setFixedHeight(16);
    // Should a language's links outgrow the header, the one cut keeps its whole text in the tool tip.
    tradeFlow->setElidedTextToolTip(true);
    question->setElidedTextToolTip(true);
    linksLayout->addStretch();
    linksLayout->addWidget(tradeFlow);
    linksLayout->addSpacing(10);
    linksLayout->addWidget(verticalSeparator);
    linksLayout->addSpacing(10);
    linksLayout->addWidget(question);
    links->setFixedWidth(qMax(150, linksLayout->sizeHint().width()));
    headerLayout->addWidget(links);
    QObject::connect(tradeFlow, &KivoToolButton::clicked, window, [this]() {
        trackPageClick(QStringLiteral("transaction_click"));
        emit window->showTradeFlowPage();
    });
    QObject::connect(question, &KivoToolButton::clicked, window, [this]() {
        trackPageClick(QStringLiteral("faq_click"));
        kivoOpenExternalUrl(QUrl(questionLink));
    });

    horizontalSeparator = new QLabel(accountPage);
    horizontalSeparator->setFixedHeight(1);
    horizontalSeparator->installEventFilter(window);

    accountSubPage = new QWidget(accountPage);
    accountSubPage->setObjectName(QStringLiteral("account_sub_page"));
    accountSubPage->setFixedSize(520, 471);
    initProductSubPage();
    initNetworkErrorSubPage();
    // Index 0 is the product page and 1 the network error; setAccountSubPage takes these numbers.
    subPageStack = new QStackedLayout(accountSubPage);
    subPageStack->setContentsMargins(0, 0, 0, 0);
    subPageStack->addWidget(productSubPage);
    subPageStack->addWidget(networkErrorSubPage);
    subPageStack->setCurrentIndex(0);

    layout->addWidget(header);
    layout->addSpacing(20);
    layout->addWidget(horizontalSeparator);
    layout->addWidget(accountSubPage);
    layout->addStretch();
}

// Stacks the tile list, the payment type and the bottom row in fixed heights: 16 + 20 + 2 + 170 +
// 16 + 20 + 12 + 72 + 50 + 82 = 460 of the 471 available, the last 11 going to the stretch. A part
// that grows by more than that has to take its pixels from a gap, or the column no longer fits.
void KivoPayWindowPrivate::initProductSubPage()
{
    if (productSubPage)
        return;
    productSubPage = new QWidget(accountSubPage);
    productSubPage->setObjectName(QStringLiteral("account_subpage_normal"));
    productSubPage->setFixedSize(520, 471);
    QVBoxLayout *layout = vbox(productSubPage);
    layout->addSpacing(16);
    QLabel *timeTitle = label(QString(), kText_pay_recharge_time, productSubPage, Qt::AlignLeft | Qt::AlignVCenter);
    timeTitle->setFixedHeight(20);
    layout->addWidget(timeTitle);
    layout->addSpacing(2);

    auto *area = new QScrollArea(productSubPage);
    area->setObjectName(QStringLiteral("account_page_product_scrollarea"));
    area->setFixedSize(520, 170);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent because setWidget hands it to the scroll area, which then owns it. Its
    // layout is attached before that call, as QScrollArea requires.
    productContainer = new QWidget;
    productContainer->setObjectName(QStringLiteral("account_page_product_container"));
    productContainer->setFixedWidth(520);
    flowLayout = new KivoFlowlayout(productContainer, 0, 16, 6);
    area->setWidget(productContainer);
    auto *bar = new KivoFloatScrollBar(Qt::Vertical, area, QStringLiteral("floatscrollbar"));
    bar->setThickness(4);
    layout->addWidget(area);
    layout->addSpacing(16);

    QLabel *typeTitle = label(QString(), kText_pay_type, productSubPage, Qt::AlignLeft | Qt::AlignVCenter);
    typeTitle->setFixedHeight(20);
    layout->addWidget(typeTitle);
    layout->addSpacing(12);
    auto *wechat = new KivoToolButton(languageChinese() ? kKivoIconPayWechatLogo : kKivoIconPayWechatLogoEn,
                                      productSubPage);
    wechat->setObjectName(QStringLiteral("account_page_wechat_type"));
    wechat->setCheckable(false);
    wechat->setButtonContentsMargins(8, 6, 16, 14);
    wechat->setFixedSize(156, 72);
    layout->addWidget(wechat);
    layout->addSpacing(50);

    auto *bottom = new QWidget(productSubPage);
    bottom->setObjectName(QStringLiteral("account_page_bottom_container"));
    bottom->setFixedSize(520, 82);
    QHBoxLayout *bottomLayout = hbox(bottom, 0, 0, 0, 24);
    auto *leftPart = new QWidget(bottom);
    leftPart->setFixedWidth(300);
    QVBoxLayout *leftLayout = vbox(leftPart);
    auto *amount = new QWidget(leftPart);
    amount->setObjectName(QStringLiteral("account_page_amount_of_money"));
    amount->setFixedHeight(38);
    QHBoxLayout *amountLayout = hbox(amount);
    amountLayout->addWidget(label(QString(), kText_pay_amount_of_payment, amount, Qt::AlignLeft | Qt::AlignBottom));
    amountLayout->addSpacing(14);
    // Empty until a tile is selected; initFlowlayout and selectTile then write the tile's price
    // here.
    priceLabel = label(QStringLiteral("account_page_pay_number"), QString(), amount, Qt::AlignLeft | Qt::AlignBottom);
    amountLayout->addWidget(priceLabel);
    QLabel *unitLabel = label(QStringLiteral("account_page_pay_yuan"), kText_iap_purchase_money_unit, amount,
                              Qt::AlignLeft | Qt::AlignBottom);
    // a space between the amount and its unit, as the plan tiles write it ("99 CNY")
    amountLayout->addSpacing(unitLabel->fontMetrics().horizontalAdvance(QLatin1Char(' ')));
    amountLayout->addWidget(unitLabel);
    amountLayout->addStretch();
    auto *protocol = new QWidget(leftPart);
    protocol->setObjectName(QStringLiteral("container_protocol"));
    // As high as a line of the skin's small text with its descenders (16), 4 pixels of the gap
    // above it given up for that, so the part keeps its height.
    protocol->setFixedHeight(16);
    QHBoxLayout *protocolLayout = hbox(protocol);
    QLabel *agree = withRole(label(QStringLiteral("account_page_agree_label"), kText_pay_agree, protocol,
                                   Qt::AlignLeft | Qt::AlignVCenter),
                             "small");
    protocolLayout->addWidget(agree);
    KivoToolButton *terms
        = withRole(textButton(QStringLiteral("account_page_proctol_label"), kText_about_terms, protocol), "small");
    terms->setCursor(Qt::PointingHandCursor);
    protocolLayout->addWidget(terms);
    protocolLayout->addSpacing(3);
    protocolLayout->addWidget(withRole(
        label(QStringLiteral("account_page_and_label"), kText_and, protocol, Qt::AlignLeft | Qt::AlignVCenter), "small"));
    // The same gap after the joining word as before it, or a Latin "and" runs into the link.
    protocolLayout->addSpacing(3);
    KivoToolButton *privacy
        = withRole(textButton(QStringLiteral("account_page_privacy_label"), kText_about_privacy, protocol), "small");
    privacy->setCursor(Qt::PointingHandCursor);
    protocolLayout->addWidget(privacy);
    protocolLayout->addStretch();
    // Like the questions link, these two are read at the click and not now, so setServiceLink and
    // setPrivacyLink can be called after the page is built.
    QObject::connect(terms, &KivoToolButton::clicked, window, [this]() { kivoOpenExternalUrl(QUrl(serviceLink)); });
    QObject::connect(privacy, &KivoToolButton::clicked, window, [this]() { kivoOpenExternalUrl(QUrl(privacyLink)); });
    leftLayout->addWidget(amount);
    leftLayout->addSpacing(4);
    leftLayout->addWidget(protocol);

    auto *rightPart = new QWidget(bottom);
    rightPart->setFixedWidth(260);
    QHBoxLayout *rightLayout = hbox(rightPart, 0, 14, 0, 0);
    tipButton = new KivoToolButton(kKivoIconHomeEditorTips, rightPart);
    tipButton->setObjectName(QStringLiteral("account_page_tip_btn"));
    tipButton->setFixedHeight(34);
    tipButton->setIconAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    tipButton->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    tipButton->setIconTextSpacing(4);
    tipButton->setText(kText_iap_purchase_instructions_title);
    // the hint beside the payment button, in the skin's small size, wider for a longer text
    withRole(tipButton, "small");
    tipButton->setFixedWidthAtLeast(languageChinese() ? 64 : 80);
    tipButton->installEventFilter(window);
    confirmButton = textButton(QStringLiteral("account_page_confirm_btn"), kText_pay_confirm, rightPart);
    confirmButton->setFixedSize(116, 34);
    confirmButton->setFocus(Qt::OtherFocusReason);
    confirmButton->setEnabled(false);
    rightLayout->addStretch();
    rightLayout->addWidget(tipButton);
    rightLayout->addSpacing(14);
    rightLayout->addWidget(confirmButton);
    QObject::connect(confirmButton, &KivoToolButton::clicked, window, [this]() {
        trackPageClick(QStringLiteral("recharge_click"));
        emit window->qrCodeViewRequest();
        if (KivoPayProductItem *tile = window->selectItem())
            trackAmount(QStringLiteral("Recharge"), tile->price(), true);
    });

    // The buttons keep the room they need; the agreement row has the rest. Where its texts are
    // longer still, the sentence before the links is elided, whole in its tool tip.
    rightPart->setFixedWidth(rightLayout->sizeHint().width());
    // Fixed widths take effect at once, so width() is valid before the layouts run. With a tip
    // button 64 wide the right part is 64 + 14 + 116 = 194, which leaves 326 of the 520 for the
    // left.
    leftPart->setFixedWidth(bottom->width() - rightPart->width());
    // (a few pixels spare: widths measured at a fractional scale of the screen may round up)
    keepInkWidth(agree);
    // The 4 spare pixels are part of over but must not cause a cut by themselves, hence the test
    // against 4. A row hint of 320 in a part of 300 gives over = 24, so a sentence 120 wide is
    // shortened to 96.
    const int over = protocolLayout->sizeHint().width() - leftPart->width() + 4;
    if (over > 4) {
        agree->setToolTip(agree->text());
        const int room = qMax(0, agree->sizeHint().width() - over);
        agree->setText(agree->fontMetrics().elidedText(agree->text(), Qt::ElideRight, room));
        // The minimum width from the first call still fits the full sentence; measured again, it
        // shrinks with the text, and only then does the row get narrower.
        keepInkWidth(agree);
    }
    bottomLayout->addWidget(leftPart);
    bottomLayout->addStretch();
    bottomLayout->addWidget(rightPart);
    layout->addWidget(bottom);
    layout->addStretch();
}

void KivoPayWindowPrivate::initNetworkErrorSubPage()
{
    if (networkErrorSubPage)
        return;
    KivoToolButton *retry = nullptr;
    networkErrorSubPage = errorPage(accountSubPage, 60, QStringLiteral("label_error_tip"), kText_pay_error_net_broken,
                                    QStringLiteral("btn_error_retry"), &retry);
    networkErrorSubPage->setObjectName(QStringLiteral("account_subpage_normal"));
    networkErrorSubPage->setFixedSize(520, 471);
    QObject::connect(retry, &KivoToolButton::clicked, window, &KivoPayWindow::refreshAccountSubPage);
}

// Puts a box of notes above the history table. The left side keeps the padding while the right
// margin is 0, so the table reaches the page's right edge.
void KivoPayWindowPrivate::initTradeFlowPage()
{
    if (tradeFlowPage)
        return;
    tradeFlowPage = new QWidget(pageContainer);
    tradeFlowPage->setObjectName(QStringLiteral("pay_window_account_page"));
    tradeFlowPage->setFixedSize(pageSize(550));
    QVBoxLayout *layout = vbox(tradeFlowPage, sidePadding(), 10, 0, 44);
    layout->addSpacing(6);
    auto *tips = new QWidget(tradeFlowPage);
    tips->setObjectName(QStringLiteral("trade_flow_tip_container"));
    tips->setFixedSize(520, 84);
    QVBoxLayout *tipsLayout = vbox(tips, 16, 14, 64, 14);
    QLabel *tipTitle = label(QStringLiteral("trade_flow_tip_title"), kText_trade_flow_tip_title, tips, Qt::AlignLeft);
    // The font is copied from the label below, so the skin has to be applied first; otherwise the
    // bold copy would start from a font the skin has not touched.
    tipTitle->ensurePolished();
    QFont font = tipTitle->font();
    font.setWeight(75);
    tipTitle->setFont(font);
    // 14 pixels, or the bold line where that is higher (its letters would be cut off at the top
    // and bottom), the growth taken from the margin above and the gap below.
    const int grown = qMax(0, QFontMetrics(font).height() - 14);
    // For a bold line of 19 pixels grown is 5: the top margin becomes 12, the title 19 and the gap
    // 7, which is 38 as before (14 + 14 + 10). qMin and qMax keep the margin and the gap from
    // turning negative with a very large font.
    tipTitle->setFixedHeight(14 + grown);
    tipsLayout->setContentsMargins(16, 14 - qMin(14, grown / 2), 64, 14);
    tipsLayout->addWidget(tipTitle);
    tipsLayout->addSpacing(qMax(0, 10 - (grown - grown / 2)));
    tipsLayout->addWidget(label(QStringLiteral("trade_flow_tips"), kText_trade_flow_tips_p, tips, Qt::AlignLeft));
    layout->addWidget(tips);
    layout->addSpacing(8);
    tradeFlowTable = new KivoPaytTradeFlowTable(tradeFlowPage);
    tradeFlowTable->setFixedSize(pageSize(0).width() - sidePadding(), 412);
    tradeFlowTable->setItemDelegate(new KivoPaytTradeFlowTableDelegate(tradeFlowPage));
    layout->addWidget(tradeFlowTable);
    layout->addStretch();
}

void KivoPayWindowPrivate::initTradeFlowErrorPage()
{
    if (tradeFlowErrorPage)
        return;
    KivoToolButton *retry = nullptr;
    tradeFlowErrorPage = errorPage(pageContainer, 120, QStringLiteral("trade_flow_label_error_tip"),
                                   kText_pay_transcation_error_network, QStringLiteral("trade_flow_error_retry"), &retry);
    tradeFlowErrorPage->setObjectName(QStringLiteral("trade_flow_error_page"));
    tradeFlowErrorPage->setFixedSize(pageSize(550));
    QObject::connect(retry, &KivoToolButton::clicked, window, &KivoPayWindow::refreshTradeFlowPage);
}

// Adds tiles in list order and selects the first, so that a price is shown without a click. A
// value that cannot be read as a list gives an empty one, just as an empty list does: no tile is
// added and the selection stays as it was.
void KivoPayWindowPrivate::initFlowlayout(const QVariant &products)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    QJsonArray list;
    if (products.canConvert<QJsonArray>() && products.userType() == qMetaTypeId<QJsonArray>())
        list = products.toJsonArray();
    else
        list = QJsonArray::fromVariantList(products.toList());
    bool first = true;
    for (const QJsonValue &value : list) {
        const QVariantMap product = value.toObject().toVariantMap();
        // A tile needs an id and a price. An entry without them ends the whole run, not just its
        // own turn: if the third of five lacks a price, the first two tiles stay and the last two
        // are not added.
        if (!product.contains(QStringLiteral("product_id")) || !product.contains(QStringLiteral("price_rmb"))) {
            KIVO_LOG(kModule, "[%s][%s] product data invaild");
            return;
        }
        // The name and the two durations are not checked: where one is missing it reads as an
        // empty text or 0, since QVariant converts an invalid value that way. The tile is a child
        // of productContainer, which deletes it.
        auto *tile = new KivoPayProductItem(product.value(QStringLiteral("product_name")).toString(),
                                            product.value(QStringLiteral("product_id")).toInt(),
                                            product.value(QStringLiteral("price_rmb")).toInt(),
                                            product.value(QStringLiteral("purchase_duration")).toInt(),
                                            product.value(QStringLiteral("gift_duration")).toInt(), productContainer);
        // The captured tile pointer is good for the life of the connection, which ends with its
        // sender. The selection moves first, then the amount is tracked.
        QObject::connect(tile, &KivoPayProductItem::itemClick, window, [this, tile]() {
            selectTile(tile);
            trackAmount(QStringLiteral("Amount"), tile->price(), false);
        });
        flowLayout->addWidget(tile);
        if (first) {
            first = false;
            KIVO_LOG(kModule, "[%s][%s] init select item");
            // Set directly and not through a click, so this preselection reports no Amount event.
            // updateConfirmButton has to follow the assignment, as it reads selectedTile.
            selectedTile = tile;
            tile->setSelected(true);
            priceLabel->setText(tile->priceText());
            updateConfirmButton();
        }
    }
}

// Combines permission and selection: permission with no tile leaves the button disabled, and so
// does a tile without permission. selectTile does not call this, as moving from one tile to
// another leaves both conditions as they were.
void KivoPayWindowPrivate::updateConfirmButton()
{
    confirmButton->setEnabled(confirmAllowed && selectedTile);
}

// Clears the old tile before marking the new one, so that the two are not marked together. The
// comparison skips the clearing for a click on the tile already selected, which would otherwise go
// off and on again. The tile must not be null.
void KivoPayWindowPrivate::selectTile(KivoPayProductItem *tile)
{
    if (selectedTile && selectedTile != tile)
        selectedTile->setSelected(false);
    selectedTile = tile;
    tile->setSelected(true);
    priceLabel->setText(tile->priceText());
}

// Builds the notes box at the first hover and reuses it after that. The box is a child of the
// window, not of the page, so it can lie over the page's parts. The height, 80 for Chinese and 105
// otherwise, fixes the size of the box and is passed on for placing it.
void KivoPayWindowPrivate::showHoverTip(bool visible)
{
    const int height = languageChinese() ? 80 : 105;
    if (!hoverTip) {
        hoverTip = new KivoWidget(QStringLiteral("pay_hovertip"), window);
        hoverTip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        hoverTip->setFixedSize(222, height);
        // a dark box like the other tips of the client, so the notes stand apart from the page
        hoverTip->setStyleSheet(QStringLiteral("#pay_hovertip { background: #303133; border-radius: 4px; }"
                                               "#pay_hovertip QLabel { background: transparent; color: #ffffff; }"));
        auto *text = new QLabel(QString(kText_pay_description_p).arg(QStringLiteral("\n"), QStringLiteral("\n"),
                                                                      QStringLiteral("\n")),
                                hoverTip);
        text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        text->setWordWrap(true);
        // four notes in a small box: the skin's small size, as the button that opens it
        withRole(text, "small");
        text->adjustSize();
        vbox(hoverTip, 10, 5, 10, 5)->addWidget(text);
    }
    // Showing and hiding both wait 100 ms; a leave soon after an enter has its own later timer, so
    // the box ends up hidden. The window as context drops a pending timer if it is destroyed
    // first. Placing comes before showing, so the box does not flash up at its old position.
    QTimer::singleShot(100, window, [this, visible, height]() {
        if (visible)
            placeHoverTip(height);
        hoverTip->setVisible(visible);
        if (visible)
            hoverTip->raise();
    });
}

void KivoPayWindowPrivate::placeHoverTip(int height)
{
    // Centred above the pointer on the instructions button (above the button's middle when the
    // pointer has already left it), and moved inside the page where that would reach past its
    // edges: the page lies in the middle of the window's shadow margins.
    const QRect button(tipButton->mapTo(window, QPoint()), tipButton->size());
    QPoint anchor = window->mapFromGlobal(QCursor::pos());
    if (!button.contains(anchor))
        anchor = button.center();
    QRect place(anchor.x() - hoverTip->width() / 2, anchor.y() - height - 20, hoverTip->width(), height);
    const QRect page = container->geometry();
    // QRect's right() is left + width - 1, hence the + 1. With a radius of 16 the page spans 16 to
    // 583 and the box is 222 wide, so its left may reach 584 - 222 = 362; an anchor at x = 500
    // asks for 389 and gets 362.
    place.moveLeft(qBound(page.left(), place.left(), page.right() + 1 - place.width()));
    place.moveTop(qBound(page.top(), place.top(), page.bottom() + 1 - place.height()));
    hoverTip->move(place.topLeft());
}

void KivoPayWindowPrivate::trackPageClick(const QString &operation)
{
    if (KivoAnalytics *tracker = analytics())
        tracker->trackEventWithText(QStringLiteral("Click_Account_Page"), QStringLiteral("account_operation"), operation);
}

// Takes the banner away and gives the window its height without one. If there is no banner, just
// the heights are set and advertisementClosed is not emitted. Both the close button and a hidden
// or disabled advertisement end up here.
void KivoPayWindowPrivate::removeAdvertisement()
{
    if (auto *banner = accountContainer->findChild<QWidget *>(QStringLiteral("container_advertisement_pay"))) {
        accountContainer->layout()->removeWidget(banner);
        // Detached at once so that findChild no longer finds it and the next updateAdvertisement
        // builds a new one; deleted later because the click being handled may come from the close
        // button inside it.
        banner->setParent(nullptr);
        banner->deleteLater();
        emit window->advertisementClosed();
    }
    setHeights(632, 550);
}

// The outer 600 less the shadow on both sides: with a radius of 16, 568 wide. The height is passed
// through unchanged.
QSize KivoPayWindowPrivate::pageSize(int pageHeight) const
{
    return QSize(600 - 2 * shadowRadius, pageHeight);
}

// Measured as 40 pixels from the window's outer edge, less the shadow that already lies there: 24
// for a radius of 16. The radius has to stay at or below 40, or the padding turns negative.
int KivoPayWindowPrivate::sidePadding() const
{
    return 40 - shadowRadius;
}

// Both heights must move together: the window holds the page plus the 50 pixel title bar and the
// shadow on two sides, so for a radius of 16 a window of 632 goes with a page of 550, and 680 with
// 598.
void KivoPayWindowPrivate::setHeights(int windowHeight, int pageHeight)
{
    window->setFixedHeight(windowHeight);
    pageContainer->setFixedSize(pageSize(pageHeight));
    if (accountPage)
        accountPage->setFixedSize(pageSize(pageHeight));
}

KivoPayWindow::KivoPayWindow(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , d(new KivoPayWindowPrivate(this))
{
    d->initWindow();
}

KivoPayWindow::~KivoPayWindow()
{
    // The pop-up dies with the children after this: its watcher must not run on a freed page.
    if (d->qrCodeWindow)
        disconnect(d->qrCodeWindow, nullptr, this, nullptr);
    delete d;
}

void KivoPayWindow::initProductItems(const QVariant &products)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    d->initFlowlayout(products);
}

// Null until initProductItems has added a tile, so the result has to be checked, as the confirm
// click does.
KivoPayProductItem *KivoPayWindow::selectItem() const
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    return d->selectedTile;
}

void KivoPayWindow::updateDurationLabel(int minutes)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    d->minutesLabel->setText(QString::number(minutes));
}

void KivoPayWindow::setQuestionLink(const QString &url)
{
    KIVO_LOG(kModule, "[%s][%s] url:%s", url.toUtf8().constData());
    d->questionLink = url;
}

void KivoPayWindow::setPrivacyLink(const QString &url)
{
    d->privacyLink = url;
}

void KivoPayWindow::setServiceLink(const QString &url)
{
    d->serviceLink = url;
}

// Brings the banner in line with the configuration: an existing one is updated in place, a missing
// one is built, and a hidden or disabled one is removed. The parts are found again by object name,
// and eventFilter relies on some of the same names, so renaming a part here needs the same change
// there.
void KivoPayWindow::updateAdvertisement(bool visible, const KivoAdverConfig &config)
{
    if (!d->accountPage || !d->accountContainer)
        return;
    QWidget *banner = d->accountContainer->findChild<QWidget *>(QStringLiteral("container_advertisement_pay"));
    if (visible && config.enabled) {
        const QString text = localized(config);
        if (banner) {
            if (auto *html = banner->findChild<QLabel *>(QStringLiteral("container_advertisement_html")))
                html->setText(text);
            if (auto *close = banner->findChild<KivoToolButton *>(QStringLiteral("btn_advertisement_close"))) {
                close->setVisible(config.showClose);
                close->setEnabled(config.showClose);
            }
        } else {
            banner = new QWidget(d->accountContainer);
            banner->setObjectName(QStringLiteral("container_advertisement_pay"));
            banner->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            banner->setContentsMargins(0, 0, 0, 0);
            auto *strip = new QWidget(banner);
            strip->setObjectName(QStringLiteral("container_advertisement_tip"));
            strip->setFixedSize(d->pageSize(48));
            strip->setCursor(Qt::PointingHandCursor);
            strip->installEventFilter(this);
            hbox(banner)->addWidget(strip);
            QHBoxLayout *stripLayout = hbox(strip);
            stripLayout->addSpacing(20);
            QLabel *icon = iconLabel(kKivoIconBannerAccountIcon, strip);
            icon->setFixedSize(32, 32);
            stripLayout->addWidget(icon);
            stripLayout->addSpacing(4);
            QLabel *html = label(QStringLiteral("container_advertisement_html"), text, strip, Qt::AlignLeft | Qt::AlignVCenter);
            html->installEventFilter(this);
            stripLayout->addWidget(html);
            stripLayout->addSpacing(10);
            auto *close = new KivoToolButton(kKivoIconAccountBannerClose, strip);
            close->setObjectName(QStringLiteral("btn_advertisement_close"));
            close->setFixedSize(20, 20);
            close->setVisible(config.showClose);
            close->setEnabled(config.showClose);
            stripLayout->addWidget(close);
            stripLayout->addSpacing(20);
            // Two signals follow a click: advertisementClosed from removeAdvertisement, then
            // advertCloseByUser. The second tells a close by the user from one made by a new
            // configuration.
            connect(close, &KivoToolButton::clicked, this, [this]() {
                d->removeAdvertisement();
                emit advertCloseByUser();
            });
            d->accountContainer->layout()->addWidget(banner);
        }
        // The strip adds its 48 pixels to both numbers: 632 + 48 = 680 and 550 + 48 = 598. Calling
        // this again for an existing banner leaves the heights as they are.
        d->setHeights(680, 598);
    } else {
        d->removeAdvertisement();
    }
    d->accountContainer->update();
}

// The mask is created at the first call, hidden, and kept. It is raised again whenever it is
// enabled, because widgets of the container added or raised in the meantime would otherwise lie
// above it.
void KivoPayWindow::enablePageMask(bool enabled)
{
    KIVO_LOG(kModule, "[%s][%s] enabled:%s", enabled ? "true" : "false");
    if (!d->pageMask) {
        d->pageMask = new QWidget(d->container);
        d->pageMask->setObjectName(QStringLiteral("pay_window_page_mask"));
        d->pageMask->setStyleSheet(QStringLiteral("background-color: rgba(0, 0, 0, 0.2); "));
        d->pageMask->setVisible(false);
    }
    d->pageMask->setVisible(enabled);
    if (enabled) {
        d->pageMask->setGeometry(geometry());
        d->pageMask->raise();
    }
}

void KivoPayWindow::showQRCodeWindow()
{
    if (!d->qrCodeWindow) {
        auto *popup = new KivoPayQRCodeWindow(d->container);
        d->qrCodeWindow = popup;
        // When the pop-up is destroyed the mask is lifted and the pointer cleared, so the next
        // showQRCodeWindow makes a new one. The comparison leaves the pointer alone if it already
        // names another pop-up.
        connect(popup, &QObject::destroyed, this, [this](QObject *gone) {
            enablePageMask(false);
            if (gone == d->qrCodeWindow)
                d->qrCodeWindow = nullptr;
        });
        connect(popup, &KivoPayQRCodeWindow::refresh, this, &KivoPayWindow::refreshQRCode);
    }
    // Mask first, pop-up second: both are raised in turn, so the other order could leave the
    // pop-up under the grey layer.
    enablePageMask(true);
    d->qrCodeWindow->show();
    d->qrCodeWindow->setGeometry(geometry());
    d->qrCodeWindow->raise();
}

KivoPayQRCodeWindow *KivoPayWindow::qrCodeWindow() const
{
    return d->qrCodeWindow;
}

// The title goes with page 0; the order history and its error page show the back button instead,
// so the way back is there after a failed load too.
void KivoPayWindow::setCurrentPage(int index)
{
    d->pageStack->setCurrentIndex(index);
    d->titleLabel->setVisible(index == 0);
    d->backButton->setVisible(index != 0);
}

int KivoPayWindow::currentPage() const
{
    return d->pageStack->currentIndex();
}

void KivoPayWindow::setAccountSubPage(int index)
{
    d->subPageStack->setCurrentIndex(index);
}

int KivoPayWindow::accountSubPageIndex() const
{
    return d->subPageStack->currentIndex();
}

// Stored as well as applied, since permission may arrive before the products: initFlowlayout then
// enables the button from the stored value.
void KivoPayWindow::setConfirmEnabled(bool enabled)
{
    d->confirmAllowed = enabled;
    d->updateConfirmButton();
}

KivoPaytTradeFlowTable *KivoPayWindow::tradeFlowTable() const
{
    return d->tradeFlowTable;
}

// Runs before the watched widget handles the event and returns false throughout, so that widget
// still does its own work, and what is painted here lies beneath its own painting.
bool KivoPayWindow::eventFilter(QObject *watched, QEvent *event)
{
    const QString name = watched->objectName();
    switch (event->type()) {
    case QEvent::Paint:
        if (watched == d->horizontalSeparator || watched == d->verticalSeparator) {
            auto *line = static_cast<QWidget *>(watched);
            QPainter painter(line);
            painter.setPen(QColor(QStringLiteral("#e6e8eb")));
            const QRect r = line->rect();
            if (watched == d->horizontalSeparator)
                painter.drawLine(r.left(), r.top(), r.x() + r.width(), r.top());
            else
                painter.drawLine(r.left(), r.top(), r.left(), r.y() + r.height());
        } else if (name == QLatin1String("container_advertisement_tip") && !d->bannerBackground.isNull()) {
            auto *strip = static_cast<QWidget *>(watched);
            QPainter painter(strip);
            // The pixel size divided by the ratio gives the size on screen: a picture of 1136 x 96
            // at a ratio of 2 is drawn as 568 x 48, centred on the strip.
            const QSize size = (QSizeF(d->bannerBackground.size()) / d->bannerBackground.devicePixelRatio()).toSize();
            painter.drawPixmap(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, strip->rect()),
                               d->bannerBackground);
        }
        break;
    case QEvent::Enter:
        if (watched == d->tipButton)
            d->showHoverTip(true);
        break;
    case QEvent::Leave:
        if (watched == d->tipButton)
            d->showHoverTip(false);
        break;
    case QEvent::MouseButtonRelease:
        if (name == QLatin1String("container_advertisement_tip") || name == QLatin1String("container_advertisement_html"))
            emit advertisementRequest();
        break;
    default:
        break;
    }
    return false;
}
