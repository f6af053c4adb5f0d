/*
 * Drives the payment window: it loads products and remaining minutes, creates an order and its QR
 * code, waits for the payment result, pages through the trade flow and rotates banners.
 * KivoPayController maps the view's life cycle onto KivoPayControllerPrivate, which holds the
 * state. onInitView must create the window before anything is loaded, and viewDidInit then starts
 * the banners and connects the remaining window signals. Service replies arrive later through
 * callbacks, so they check that the window still exists, and orderId and windowGeneration let them
 * drop answers that belong to an earlier order or window.
 */
#include "personalcenter/kivopaycontroller.h"

#include "app/kivouitexts.h"
#include "home/kivoaccountcontrollermanager.h"
#include "personalcenter/kivopaycontrollerprivate.h"
#include "personalcenter/kivopayproductitem.h"
#include "personalcenter/kivopayqrcodewindow.h"
#include "personalcenter/kivopayttradeflowtable.h"
#include "personalcenter/kivopayttradeflowtablemodel.h"
#include "personalcenter/kivopaywindow.h"
#include "personalcenter/kivopersonalcentercontroller.h"
#include "platform/kivoqrencode/kivoqrcodewriter.h"
#include "platform/kivoutils/kivoindicatorwrapper.h"
#include "platform/kivoutils/kivowindow.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivotimescale.h"
#include "platform/oscompat/kivowindowing.h"
#include "services/kivoaccountmodel.h"
#include "services/kivoaccountservice.h"
#include "services/kivoadverconfig.h"
#include "services/kivoanalytics.h"
#include "services/kivoanalyticsproperty.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivopreference.h"
#include "settings/kivosettingsmodel.h"

#include <QDateTime>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>

namespace {

const char *const kModule = "Pay_Controller";
constexpr int kTradeFlowPageSize = 20;

KivoAccountService *accountService()
{
    return KivoCoreService::instance()->accountService();
}

KivoPreference *preference()
{
    KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService();
    return misc ? misc->preference() : nullptr;
}

QSharedPointer<AccountService::KivoAccountModel> currentAccount()
{
    KivoAccountService *service = accountService();
    return service ? service->currentAccount() : QSharedPointer<AccountService::KivoAccountModel>();
}

// Without a preference object the list is empty, which callers treat as having no banner. The list
// is fetched anew at each use, so bannerIndex has to be checked against its size every time.
QVector<KivoAdverConfig> accountBanners()
{
    KivoPreference *prefs = preference();
    return prefs ? prefs->advertisements(1) : QVector<KivoAdverConfig>();
}

// Gives one-line JSON without spaces for the service calls, for example {"order_id":"A1"} for a
// map with that single entry.
QString compact(const QVariantMap &map)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact));
}

} // namespace

KivoPayControllerPrivate::KivoPayControllerPrivate(KivoPayController *owner)
    : QObject(owner)
    , controller(owner)
{
}

// The window must exist here, as there is no null check; onInitView calls this right after
// creating it.
void KivoPayControllerPrivate::connectInitialSignals()
{
    connect(window, &KivoPayWindow::advertisementClosed, this, &KivoPayControllerPrivate::onAdvertisementClosed);
    connect(window, &KivoPayWindow::advertisementRequest, this, &KivoPayControllerPrivate::onAdvertisementRequest);
    connect(window, &QObject::destroyed, this, &KivoPayControllerPrivate::onWindowDestroyed);
}

// Call this once per window: a second call would connect the same slots again and run each of them
// twice per signal.
void KivoPayControllerPrivate::connectWindowSignals()
{
    if (!window)
        return;
    // The flag belongs to this object, not to the window, so a banner closed by the user stays
    // closed when a new window is opened under the same controller.
    connect(window, &KivoPayWindow::advertCloseByUser, this, [this]() { closedByUser = true; });
    connect(window, &KivoPayWindow::showTradeFlowPage, this, &KivoPayControllerPrivate::onShowTradeFlowPage);
    connect(window, &KivoPayWindow::qrCodeViewRequest, this, &KivoPayControllerPrivate::onQRCodeViewRequest);
    connect(window, &KivoPayWindow::refreshQRCode, this, &KivoPayControllerPrivate::onRefreshQRCode);
    connect(window, &KivoPayWindow::refreshAccountSubPage, this, &KivoPayControllerPrivate::onRefreshAccountSubPage);
    connect(window, &KivoPayWindow::refreshDuration, this, &KivoPayControllerPrivate::updateDurationView);
}

void KivoPayControllerPrivate::onWindowDestroyed(QObject *object)
{
    // A late signal from an earlier window must not wipe the state of its successor.
    if (object != window)
        return;
    window = nullptr;
    // The model is a child of the window and is destroyed with it, so the pointer is just dropped.
    // The null pointer also makes onShowTradeFlowPage build a new model for the next window.
    tradeFlowModel = nullptr;
    noMorePages = false;
    // A page still on its way belongs to the gone window.
    tradeFlowInFlight = false;
    // Marks the replies still under way as outdated; updateTradeFlowView compares this number with
    // the one its request captured.
    ++windowGeneration;
    stopRotation();
}

void KivoPayControllerPrivate::stopRotation()
{
    if (rotationTimer)
        rotationTimer->stop();
}

void KivoPayControllerPrivate::updateDurationView()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    KivoAccountService *service = accountService();
    if (!service)
        return;
    // Starts from the minutes cached in the account, so the label gets a value even when the query
    // fails. If the reply has a "data" entry, its con_time replaces that value and is written back
    // to the account. With 120 cached and an error without data, the label shows 120.
    service->queryServiceData(this, [this](int error, QVariant value) {
        if (!window)
            return;
        const QSharedPointer<AccountService::KivoAccountModel> account = currentAccount();
        int minutes = account ? account->conferenceTime() : 0;
        if (error != 0)
            KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] queryServiceData error err: %d", error);
        const QVariantMap map = value.toMap();
        if (map.contains(QStringLiteral("data"))) {
            minutes = static_cast<qint32>(map.value(QStringLiteral("data")).toMap().value(QStringLiteral("con_time")).toLongLong());
            if (account)
                account->setConferenceTime(minutes);
        }
        window->updateDurationLabel(minutes);
    });
}

void KivoPayControllerPrivate::updateProductView()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    KivoAccountService *service = accountService();
    if (!service)
        return;
    service->queryProductList(this, [this](int error, QVariant value) {
        if (!window)
            return;
        // A failed query switches to sub-page 1. A later success, for instance after
        // refreshAccountSubPage, brings sub-page 0 back.
        if (error != 0) {
            KIVO_LOG(kModule, "[%s][%s] queryProductList err: %d", error);
            window->setAccountSubPage(1);
            return;
        }
        window->setConfirmEnabled(true);
        // An empty list leaves the product items already in the window untouched.
        if (!value.toList().isEmpty())
            window->initProductItems(value);
        if (window->accountSubPageIndex() != 0)
            window->setAccountSubPage(0);
    });
}

void KivoPayControllerPrivate::onRefreshAccountSubPage()
{
    updateProductView();
}

void KivoPayControllerPrivate::onQRCodeViewRequest()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (!window)
        return;
    const QSharedPointer<AccountService::KivoAccountModel> account = currentAccount();
    // An account that has m_wxUnionId but no mobile number must bind one before paying. Other
    // accounts, and the case of no account at all, go straight to the QR code.
    if (account && !account->m_wxUnionId.isEmpty() && account->m_cellphone.isEmpty()) {
        bindMobileFirst();
        return;
    }
    // The popup has to be opened first, because updateQRCodeView returns at once when
    // qrCodeWindow() is null.
    window->showQRCodeWindow();
    updateQRCodeView();
}

void KivoPayControllerPrivate::bindMobileFirst()
{
    const int answer = KivoIndicatorWrapper::showMessageBox(window, kText_bind_phone_description, kText_bind_now,
                                                            kText_cancel, false);
    // The window is checked again after the question, since it may have been destroyed while the
    // box was open.
    if (answer != 0 || !window)
        return;
    // Where the personal centre goes: its top-left corner 240 px left of and 180 px above the
    // centre of this window, taken before the window closes.
    const QPoint place = window->mapToGlobal(window->geometry().center() - QPoint(240, 180));
    // Closing comes before the personal centre is opened, so from here on the code works with the
    // controller manager and no longer touches the window.
    controller->closeMainView();
    KivoAccountService *service = accountService();
    KivoAccountControllerManager *manager = service ? service->controllerManager() : nullptr;
    if (!manager)
        return;
    auto *personal = manager->controller<KivoPersonalCenterController>(true);
    if (!personal)
        return;
    if (QWidget *view = personal->mainView(true)) {
        view->move(place);
        view->show();
    }
    personal->showBindMobilePage();
}

// Orders the selected product and shows its payment code. The steps depend on each other:
// createOrder yields order_id and code_url, the URL becomes the image, and queryOrder then waits
// for the result of that order. Popup page 1 is used when there is no code to show.
void KivoPayControllerPrivate::updateQRCodeView()
{
    if (!window || !window->qrCodeWindow())
        return;
    KivoPayQRCodeWindow *popup = window->qrCodeWindow();
    popup->startLoading();
    KivoPayProductItem *tile = window->selectItem();
    if (!tile) {
        // Nothing to buy: the window offers no purchase without a selected plan.
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] no plan selected");
        popup->stopLoading();
        popup->setCurrentPage(1);
        return;
    }
    KivoAccountService *service = accountService();
    if (!service)
        return;
    // The price is captured with the order, so the amount reported later is that of the ordered
    // product even if the user selects another one meanwhile.
    const int price = tile->price();
    const QString json = compact({{QStringLiteral("count"), 1},
                                  {QStringLiteral("pay_type"), 1},
                                  {QStringLiteral("product_id"), tile->productId()},
                                  {QStringLiteral("product_name"), tile->productName()},
                                  {QStringLiteral("product_type"), 2}});
    service->createOrder(json, this, [this, price](int error, QVariant value) {
        // The popup is fetched again instead of captured, as it may have been closed or replaced
        // while the order was being created.
        if (!window || !window->qrCodeWindow())
            return;
        KivoPayQRCodeWindow *popup = window->qrCodeWindow();
        popup->stopLoading();
        if (error != 0) {
            popup->setCurrentPage(1);
            KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] createOrder error happend, err %d", error);
            return;
        }
        const QVariantMap map = value.toMap();
        if (!map.contains(QStringLiteral("order_id")) || !map.contains(QStringLiteral("code_url")))
            return;
        const QImage code = KivoQRCodeWriter::makeQRcode(map.value(QStringLiteral("code_url")).toString(), QSize(120, 120),
                                                         QColor(QStringLiteral("#000000")));
        if (code.isNull()) {
            // A code nobody can scan: offer a new order instead of waiting for this one.
            KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] no payment code for the order");
            popup->setCurrentPage(1);
            return;
        }
        // orderId and orderPrice change together and only once an image exists. From this point a
        // result for any other order is ignored by onOrderResult.
        orderId = map.value(QStringLiteral("order_id")).toString();
        orderPrice = price;
        popup->setQRCodeImage(code);
        KivoAccountService *service = accountService();
        if (!service)
            return;
        // The query for the previous code is cancelled before the new one starts. Should its
        // answer arrive all the same, the captured order number still gives it away.
        service->cancelQueryOrder();
        const QString queried = orderId;
        service->queryOrder(compact({{QStringLiteral("order_id"), queried}}), this,
                            [this, queried](int error, QVariant value) { onOrderResult(queried, error, value); });
    });
}

void KivoPayControllerPrivate::onRefreshQRCode()
{
    if (!window || !window->qrCodeWindow())
        return;
    // Page 2 is set before the new order is requested, so the popup has left page 1 by the time
    // the answer comes.
    window->qrCodeWindow()->setCurrentPage(2);
    updateQRCodeView();
}

// Ends a payment attempt: closes the popup, reports the outcome to analytics, shows a tip and, if
// paid, reloads the minutes. The check of the order number has to come first, or an old answer
// would close the popup that shows a newer code.
void KivoPayControllerPrivate::onOrderResult(const QString &queriedOrder, int error, const QVariant &value)
{
    if (!window)
        return;
    if (queriedOrder != orderId) {
        // The answer to a query that a newer code replaced.
        KIVO_LOG(kModule, "[%s][%s] result of an earlier order ignored, err: %d", error);
        return;
    }
    if (KivoPayQRCodeWindow *popup = window->qrCodeWindow())
        popup->close();
    QWidget *container = window->findChild<QWidget *>(QStringLiteral("container"));

    // The initial values describe success and the branches below overwrite them. A failed query
    // reports its own number, so error -7 becomes "-7"; status 2 gives tip type 1 and "2", status
    // 4 gives tip type 3 and "4".
    int tipType = 2;
    QString tip = kText_pay_success;
    QString errorCode = QStringLiteral("0");
    bool paid = false;
    if (error != 0) {
        tipType = 3;
        tip = kText_pay_error_net_broken;
        errorCode = QString::number(error);
        KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] queryOrder error happend, err %d", error);
    } else {
        const int status = value.toMap().value(QStringLiteral("status")).toInt();
        KIVO_LOG(kModule, "[%s][%s] queryOrder return status: %d", status);
        if (status == 2) {
            tipType = 1;
            tip = kText_pay_qrcode_invaild_p;
            errorCode = QStringLiteral("2");
        } else if (status == 4) {
            tipType = 3;
            tip = kText_pay_faild;
            errorCode = QStringLiteral("4");
        } else {
            paid = true;
        }
    }
    if (KivoAnalytics *analytics = KivoCoreService::instance()->analytics()) {
        analytics->trackEvent(QStringLiteral("Recharge_Result"),
                              {{QStringLiteral("payment_method"), QStringLiteral("string"), QStringLiteral("wechat_pay")},
                               {QStringLiteral("recharge_amount"), QStringLiteral("number"), orderPrice},
                               {QStringLiteral("error_code"), QStringLiteral("string"), errorCode}});
    }
    // The tip is placed on the window's "container" child if there is one, otherwise on the window
    // itself.
    KivoIndicatorWrapper::showTopTip(container ? container : window, tipType, tip, 3000, 0);
    if (paid)
        updateDurationView();
}

void KivoPayControllerPrivate::onShowTradeFlowPage()
{
    if (!window)
        return;
    // The model is built on the first visit and kept while the window lives, so later visits just
    // switch the page and keep the rows and the paging position.
    if (!tradeFlowModel) {
        tradeFlowModel = new KivoPaytTradeFlowTableModel(window);
        KivoPaytTradeFlowTable *table = window->tradeFlowTable();
        // Column widths are set after the model, since the header has no columns to size before
        // that.
        table->setModel(tradeFlowModel);
        table->verticalHeader()->setDefaultSectionSize(62);
        table->setColumnWidth(0, 370);
        table->setColumnWidth(1, 150);
        table->setColumnWidth(2, 40);
        QScrollBar *bar = table->verticalScrollBar();
        // Reaching the bottom asks for the next page. Repeated hits there cost nothing, because
        // updateTradeFlowView refuses while a request is running or the end is known.
        connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
            if (value == bar->maximum())
                updateTradeFlowView(true);
        });
        lastSubId = 0;
        updateTradeFlowView(false);
    }
    window->setCurrentPage(1);
}

void KivoPayControllerPrivate::updateTradeFlowView(bool nextPage)
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    // Paging runs on sub_id, not on the "page" value, which stays 0: the first request sends -1,
    // later ones the sub_id of the last row received.
    const qint64 cursor = nextPage ? lastSubId : -1;
    if ((nextPage && noMorePages) || tradeFlowInFlight)
        return;
    KivoAccountService *service = accountService();
    if (!service)
        return;
    const QString json = compact({{QStringLiteral("sub_id"), cursor},
                                  {QStringLiteral("begin_timestamp"), 0},
                                  {QStringLiteral("end_timestamp"), 0},
                                  {QStringLiteral("page"), 0},
                                  {QStringLiteral("page_size"), kTradeFlowPageSize}});
    const int generation = windowGeneration;
    // The flag takes the call's own result, so a false return leaves the way open for another
    // attempt.
    tradeFlowInFlight = service->queryTradeFlow(json, this, [this, generation](int error, QVariant value) {
        // This check comes before the flag is touched: after a change of window, tradeFlowInFlight
        // may already stand for the new window's request.
        if (generation != windowGeneration)
            return;
        tradeFlowInFlight = false;
        if (!window)
            return;
        // An error leaves lastSubId and noMorePages alone, so after a failed later page the next
        // scroll to the bottom asks with the same cursor.
        if (error != 0) {
            KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] queryTradeFlow error, err: %d", error);
            return;
        }
        if (value.isNull()) {
            noMorePages = true;
            return;
        }
        const QVariantMap map = value.toMap();
        if (!map.contains(QStringLiteral("data")))
            return;
        const QVariantList rows = map.value(QStringLiteral("data")).toList();
        // A short page marks the end. With 47 rows in total, the replies hold 20, 20 and 7, and
        // the third one stops the paging; with exactly 40, a further empty or null reply does.
        noMorePages = rows.size() < kTradeFlowPageSize;
        QVector<KivoTradeFlowRecord> records;
        records.reserve(rows.size());
        for (const QVariant &each : rows) {
            const QVariantMap row = each.toMap();
            KivoTradeFlowRecord record;
            record.id = static_cast<qint32>(row.value(QStringLiteral("id")).toLongLong());
            record.type = static_cast<qint32>(row.value(QStringLiteral("type")).toLongLong());
            record.delta_time = static_cast<qint32>(row.value(QStringLiteral("delta_time")).toLongLong());
            record.description = row.value(QStringLiteral("description")).toString();
            // create_time is given in milliseconds since the epoch.
            record.create_time = QDateTime::fromMSecsSinceEpoch(row.value(QStringLiteral("create_time")).toLongLong());
            records.append(record);
        }
        // The cursor is taken from the raw row, as the record doesn't carry sub_id. An empty page
        // keeps the previous cursor.
        if (!rows.isEmpty())
            lastSubId = rows.last().toMap().value(QStringLiteral("sub_id")).toLongLong();
        tradeFlowModel->appendRecords(records);
    });
}

// Starts again at the first banner. A timer runs only for two or more banners, and it is created
// once and reused for later starts.
void KivoPayControllerPrivate::startPlayAdvertisements()
{
    const QVector<KivoAdverConfig> banners = accountBanners();
    if (banners.isEmpty()) {
        KIVO_LOG(kModule, "[%s][%s] advert is empty");
        return;
    }
    bannerIndex = 0;
    if (banners.size() > 1) {
        if (!rotationTimer) {
            rotationTimer = new QTimer(this);
            connect(rotationTimer, &QTimer::timeout, this, &KivoPayControllerPrivate::onNextAdvertRequest);
        }
        KivoPreference *prefs = preference();
        // The preference is in seconds: without one, 3 becomes 3000 ms before kivoScaledMs is
        // applied. It is read at every start, so a changed value takes effect then.
        rotationTimer->setInterval(kivoScaledMs((prefs ? prefs->advertisementInterval() : 3) * 1000));
        rotationTimer->start();
    }
    showAdvertisement();
}

void KivoPayControllerPrivate::showAdvertisement()
{
    if (closedByUser) {
        KIVO_LOG(kModule, "[%s][%s] The banner is closed by the user and cannot be opened again before restarting...");
        return;
    }
    const QVector<KivoAdverConfig> banners = accountBanners();
    KivoPreference *prefs = preference();
    // The list may have become shorter since the index was set; in that case the window keeps what
    // it shows.
    if (!window || bannerIndex >= banners.size())
        return;
    window->updateAdvertisement(prefs && prefs->accountAdvertVisible(), banners.at(bannerIndex));
}

void KivoPayControllerPrivate::onNextAdvertRequest()
{
    if (!window) {
        stopRotation();
        return;
    }
    // Wraps around at the end: three banners give 0, 1, 2, 0. If the list has become empty, the
    // index goes to 0 and showAdvertisement stops at its range check.
    const int count = accountBanners().size();
    ++bannerIndex;
    if (bannerIndex >= count)
        bannerIndex = 0;
    KIVO_LOG(kModule, "[%s][%s] index:%d", bannerIndex);
    showAdvertisement();
}

void KivoPayControllerPrivate::onAdvertisementRequest()
{
    const QVector<KivoAdverConfig> banners = accountBanners();
    // Opens the target of the banner at the current index, which the rotation timer moves on.
    if (bannerIndex < banners.size())
        kivoOpenExternalUrl(QUrl(banners.at(bannerIndex).targetUrl));
    else
        KIVO_LOG(kModule, "[%s][%s] current index:%d, adverts size:%d", bannerIndex, int(banners.size()));
}

void KivoPayControllerPrivate::onAdvertisementClosed()
{
    // The rotation stops before anything else, so it ends even when the index no longer matches a
    // banner and nothing can be stored.
    stopRotation();
    const QVector<KivoAdverConfig> banners = accountBanners();
    if (bannerIndex >= banners.size()) {
        KIVO_LOG(kModule, "[%s][%s] current index:%d, adverts size:%d", bannerIndex, int(banners.size()));
        return;
    }
    if (KivoSettingsModel *settings = kivoSettingsModel()) {
        // Records which banner was closed and when, in seconds since the epoch.
        settings->setAdvertisementsId(QStringLiteral("account_banner"), banners.at(bannerIndex).id);
        settings->setAdvertisementsTimeStamp(QStringLiteral("account_avert_key"), QDateTime::currentSecsSinceEpoch());
    }
}

KivoPayController::KivoPayController(QObject *parent)
    : KivoAccountController(QStringLiteral("personal_pay"), parent)
    , d(new KivoPayControllerPrivate(this))
{
}

KivoPayController::~KivoPayController()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    // The private object is also a QObject child of the controller. Deleting it here makes it go
    // while the controller is still whole, and it removes itself from the parent's children, so it
    // isn't deleted twice.
    delete d;
}

void KivoPayController::onInitView()
{
    KivoAccountController::onInitView();
    // If the main view is not a KivoWindow, no payment window is created and d->window is not set
    // here.
    auto *view = qobject_cast<KivoWindow *>(mainView(true));
    if (!view)
        return;
    d->window = new KivoPayWindow(view, Qt::WindowFlags());
    view->setupCentralWidget(d->window, true);
    view->setWindowModality(Qt::ApplicationModal);
    if (KivoPreference *prefs = preference()) {
        d->window->setQuestionLink(prefs->purchaseQuestionLink());
        d->window->setPrivacyLink(prefs->privacyPolicyLink());
        d->window->setServiceLink(prefs->serviceProtocolLink());
    }
    // Both loads need d->window, because their callbacks do nothing without it.
    d->updateProductView();
    d->updateDurationView();
    d->connectInitialSignals();
}

void KivoPayController::loadConfig()
{
    KivoAccountController::loadConfig();
}

void KivoPayController::viewDidInit()
{
    KivoAccountController::viewDidInit();
    // Banners are started only with the misc service present and an account signed in; the window
    // signals are connected either way.
    if (KivoCoreService::instance()->appMiscService() && currentAccount())
        d->startPlayAdvertisements();
    d->connectWindowSignals();
}

void KivoPayController::viewDidUnload(int reason, int errorCode)
{
    KivoAccountController::viewDidUnload(reason, errorCode);
    // Stops the timer only. The rest of the window's state is reset in onWindowDestroyed, and the
    // next startPlayAdvertisements begins again at index 0.
    d->stopRotation();
}
