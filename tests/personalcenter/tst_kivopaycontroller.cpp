// The payment controller on the data-collection library's scripted test face: the opening
// requests, the purchase from order to result notice and event, stale and cancelled queries,
// the hand-over to the personal centre, the order history's pages and the account banner.

#include "app/kivouitexts.h"
#include "home/kivoaccountcontrollermanager.h"
#include "personalcenter/kivopaycontroller.h"
#include "personalcenter/kivopayproductitem.h"
#include "personalcenter/kivopayqrcodewindow.h"
#include "personalcenter/kivopayttradeflowtable.h"
#include "personalcenter/kivopaywindow.h"
#include "personalcenter/kivopersonalcentercontroller.h"
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "platform/kivoqrencode/testing/kivoqrencodetesting.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "platform/oscompat/kivotimescale.h"
#include "services/kivoaccountmodel.h"
#include "services/kivoaccountservice.h"
#include "services/kivoaccountserviceprivate.h"
#include "services/kivoadverconfig.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivopreference.h"
#include "services/kivopreferenceprivate.h"
#include "settings/kivosettingsmodel.h"
#include "tests/services/kivoservicetestsupport.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivomappedlibraries.h"
#include "tests/support/kivoteststart.h"
#include "tests/support/kivotestwait.h"

#include <QDateTime>
#include <QHeaderView>
#include <QTranslator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>

namespace {

// Drives the payment controller through its real windows by clicking named buttons, while a
// scripted library stands in for the server. A test queues replies with scriptNext(), triggers the
// request, then lets the answers arrive with pump() or deliver(), so a reply has to be queued
// before the step that asks for it. Results are read from three places: the widgets, the journal
// of library calls, and the captured log lines, where analytics events appear behind the prefix
// below. The journal adds up over a test until clearJournal(), which is why call counts depend on
// where it was last cleared. init() and cleanup() rebuild the library, the account service and the
// controller around each test.
const QString kTrack = QStringLiteral("[Analytics][KivoAnalytics::trackEvent] track event: ");

// Takes a QJsonValue so that plan lists and reply objects go through one helper. An empty array
// stays an array and gives "[]", which emptyPlansOfferNothingToBuy() depends on; a value that is
// neither array nor object ends up as "{}".
QByteArray json(const QJsonValue &value)
{
    return value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                           : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
}

// The two prices are told apart by what the result event reports: 1999 comes out as 19 and 9900 as
// 99. Changing them means changing the expected amounts in the purchase tests.
QJsonArray plans()
{
    return QJsonArray{QJsonObject{{"product_id", 1}, {"product_name", "Small"}, {"price_rmb", 1999}, {"purchase_duration", 300}},
                      QJsonObject{{"product_id", 2}, {"product_name", "Large"}, {"price_rmb", 9900}, {"purchase_duration", 3000},
                                  {"gift_duration", 30}}};
}

// Ids count down from firstSubId, so the last row carries firstSubId - count + 1. flowRows(20,
// 900) runs from 900 to 881, and the following page, flowRows(19, 880), continues at 880 without a
// gap or overlap.
QJsonArray flowRows(int count, int firstSubId)
{
    QJsonArray rows;
    for (int i = 0; i < count; ++i) {
        rows.append(QJsonObject{{"id", firstSubId - i}, {"type", 3}, {"delta_time", 10}, {"description", "Bought"},
                                {"create_time", 1589331900000.0}, {"sub_id", double(firstSubId - i)}});
    }
    return rows;
}

// Gives the first argument of each recorded call in call order, so the size of the list also
// serves as the number of calls since the journal was last cleared. A call without arguments adds
// an empty string.
QStringList argsOf(const char *function)
{
    QStringList texts;
    for (const KivoAppDCCall &call : KivoAppDCTesting::callsOf(QString::fromLatin1(function)))
        texts << call.args.value(0).toString();
    return texts;
}

// Filters by notice kind, so message boxes do not count as tips. The records last until
// KivoUtilsTesting::reset(), which init() calls, so a count covers the whole test.
QList<KivoNoticeRecord> topTips()
{
    return KivoUtilsTesting::notices(QStringLiteral("top_tip"));
}

} // namespace

// Qt Test runs initTestCase() once, then wraps init() and cleanup() around each test and each data
// row. The slots ending in _data supply rows for the test of the same name and are not tests
// themselves. Adding a test takes a private slot here; nothing else has to be registered.
class TestKivoPayController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void openingAsksPlansAndMinutes();
    void failedPlansShowErrorPageAndRetry();
    void emptyPlansOfferNothingToBuy();
    void failedServiceDataKeepsKnownMinutes();
    void purchasePaidEndsInNoticeEventAndMinutes();
    void orderResults_data();
    void orderResults();
    void failedOrderRetriesWithNewOrder();
    void closingPopupBeforeCodeSendsNoQuery();
    void closingPopupAfterCodeStillReports();
    void newCodeCancelsQueryAndIgnoresOldResult();
    void weChatWithoutMobileBindsFirst_data();
    void weChatWithoutMobileBindsFirst();
    void orderHistoryPages();
    void orderHistoryErrorAndSecondVisit();
    void oneBannerNoRotation();
    void twoBannersRotateAndCloseRecords();

private:
    // Looked up on each call rather than stored, because the account service is set up and taken
    // down around each test and a kept pointer would outlive it.
    KivoAccountServicePrivate *accountPrivate() const
    {
        return KivoCoreService::instance()->accountService()->findChild<KivoAccountServicePrivate *>();
    }
    // Opens the service-plan window with the plans and minutes answered.
    void open(const QJsonArray &products = plans(), int minutes = 420);
    // Needs the main view to be there, so call it after open() or showMainView() and not after
    // closeMainView(). It searches anew each time, which lets tests that close and reopen the view
    // get the current window.
    KivoPayWindow *window() const { return m_controller->mainView(false)->findChild<KivoPayWindow *>(); }
    KivoToolButton *button(const char *name) const { return window()->findChild<KivoToolButton *>(QLatin1String(name)); }
    void confirm() { button("account_page_confirm_btn")->click(); }
    void setBanners(const QVector<KivoAdverConfig> &banners);

    // A member because installTranslator() does not take ownership: the translator has to live as
    // long as texts are looked up through it.
    QTranslator m_translator;
    // Borrowed from the account service's controller manager in init() and not deleted here;
    // cleanup() clears it once the service is gone.
    KivoPayController *m_controller = nullptr;
};

// The order matters: the resource has to be registered before the translation file can be loaded
// from it, and the translator installed before initUiTexts(), because a text fetched earlier would
// not be translated. Later tests compare notices with the kText_ values set up this way.
void TestKivoPayController::initTestCase()
{
    KivoTestStart::startAppMiscService();
    KivoCoreService::instance()->initAnalytics();
    Q_INIT_RESOURCE(rilo_locale_dovan);
    QVERIFY(m_translator.load(QStringLiteral(":locale/dovan_en")));
    QCoreApplication::installTranslator(&m_translator);
    initUiTexts();
}

// The scripted library and the notice recorder are ready before the account service starts, so
// nothing the service does at start reaches a real library or screen. The account gets a mobile
// number, so purchases go straight to the order; weChatWithoutMobileBindsFirst() replaces this
// account to reach the other path.
void TestKivoPayController::init()
{
    startScriptedLibrary();
    KivoUtilsTesting::reset();
    // Message boxes take their answer from enqueueMessageBoxAnswer() instead of blocking the test
    // while waiting for a click.
    KivoUtilsTesting::setScriptedMessageBoxes(true);
    KivoQREncodeTesting::reset();
    KivoCoreService::instance()->initAccountService();
    accountPrivate()->parseAccount(QVariantMap{{"name", "Alice"}, {"cellphone", "13800000000"}});
    // Differs from the minutes the tests script (420, 500, 3450), so a label showing 77 proves
    // that no reply overwrote the known value.
    KivoCoreService::instance()->accountService()->currentAccount()->setConferenceTime(77);
    // Passing true creates the controller if there is none yet; passing false, as the binding test
    // does, merely looks for an existing one.
    m_controller = KivoCoreService::instance()->accountService()->controllerManager()->controller<KivoPayController>(true);
}

// Runs after a failed test too, so the shortened time scale of the banner test cannot leak into
// the next one. The service goes before the scripted library, since the controllers it holds still
// use that library.
void TestKivoPayController::cleanup()
{
    KivoCoreService::instance()->uninitAccountService();
    m_controller = nullptr;
    finishScriptedLibrary();
    KivoUtilsTesting::reset();
    kivoSetTimeScale(1.0);
}

// Both replies are queued before the view is shown, because showing it is what sends the requests.
// deliver() then brings the answers in, so a caller finds plans and minutes already in the window.
void TestKivoPayController::open(const QJsonArray &products, int minutes)
{
    KivoAppDCTesting::scriptNext(KivoAppDCReply::OrderProductList, KivoAppDCScript::payload(json(products)));
    KivoAppDCTesting::scriptNext(KivoAppDCReply::UserServiceData,
                                 KivoAppDCScript::payload(json(QJsonObject{{"data", QJsonObject{{"con_time", minutes}}}})));
    m_controller->showMainView(false);
    deliver();
    QVERIFY(window());
}

// Writes the banners straight into the preference's private data instead of scripting a
// configuration reply. Call it before open(): the banner area is expected to be there as soon as
// the window has opened.
void TestKivoPayController::setBanners(const QVector<KivoAdverConfig> &banners)
{
    KivoAppDCTesting::setFeatureBits(128);
    KivoPreference *preference = KivoCoreService::instance()->appMiscService()->preference();
    auto *d = preference->findChild<KivoPreferencePrivate *>();
    d->advertisements[1] = banners;
    d->accountAdvertVisible = true;
}

void TestKivoPayController::openingAsksPlansAndMinutes()
{
    // Starts before open() because the question link is logged while the window is being set up.
    KivoLogCapture log;
    open();
    QCOMPARE(m_controller->mainView(false)->windowModality(), Qt::ApplicationModal);
    QCOMPARE(window()->findChildren<KivoPayProductItem *>().size(), 2);
    // The first plan is selected without a click, which is why the confirm button is usable at
    // once.
    QCOMPARE(window()->selectItem()->productId(), 1);
    QVERIFY(button("account_page_confirm_btn")->isEnabled());
    QCOMPARE(window()->findChild<QLabel *>("account_page_duration_num")->text(), QStringLiteral("420"));
    // The answer reaches the account model as well as the label, replacing the 77 from init().
    QCOMPARE(KivoCoreService::instance()->accountService()->currentAccount()->conferenceTime(), 420);
    QVERIFY(log.contains(QStringLiteral("[PayWindow][KivoPayWindow::setQuestionLink] url:")));

    // The minutes button asks again.
    KivoAppDCTesting::scriptNext(KivoAppDCReply::UserServiceData,
                                 KivoAppDCScript::payload(json(QJsonObject{{"data", QJsonObject{{"con_time", 500}}}})));
    button("account_page_btn_refresh")->click();
    deliver();
    QCOMPARE(window()->findChild<QLabel *>("account_page_duration_num")->text(), QStringLiteral("500"));
}

// Sub-page 1 is the error page and 0 the plan list. The retry button asks for the plans again
// within the same window, so the second scripted reply alone has to bring back the list, the
// selection and the confirm button.
void TestKivoPayController::failedPlansShowErrorPageAndRetry()
{
    KivoLogCapture log;
    KivoAppDCTesting::scriptNext(KivoAppDCReply::OrderProductList, KivoAppDCScript::error(-10097));
    m_controller->showMainView(false);
    deliver();
    QCOMPARE(window()->accountSubPageIndex(), 1);
    QVERIFY(!button("account_page_confirm_btn")->isEnabled());
    QVERIFY(log.contains(QStringLiteral("[Pay_Controller][KivoPayControllerPrivate::updateProductView] queryProductList err: -10097")));
    KivoAppDCTesting::scriptNext(KivoAppDCReply::OrderProductList, KivoAppDCScript::payload(json(plans())));
    button("btn_error_retry")->click();
    deliver();
    QCOMPARE(window()->accountSubPageIndex(), 0);
    QCOMPARE(window()->findChildren<KivoPayProductItem *>().size(), 2);
    QVERIFY(button("account_page_confirm_btn")->isEnabled());
}

// An empty list is a valid answer and not an error, so the plan page stays up. The click on the
// disabled button checks that no order can be created without a selected plan.
void TestKivoPayController::emptyPlansOfferNothingToBuy()
{
    open(QJsonArray());
    QCOMPARE(window()->accountSubPageIndex(), 0);
    QVERIFY(window()->findChildren<KivoPayProductItem *>().isEmpty());
    QVERIFY(!button("account_page_confirm_btn")->isEnabled());
    confirm();
    deliver();
    QVERIFY(argsOf("kivo_appdc_order_create").isEmpty());
}

void TestKivoPayController::failedServiceDataKeepsKnownMinutes()
{
    KivoLogCapture log;
    KivoAppDCTesting::scriptNext(KivoAppDCReply::OrderProductList, KivoAppDCScript::payload(json(plans())));
    KivoAppDCTesting::scriptNext(KivoAppDCReply::UserServiceData, KivoAppDCScript::error(-10096));
    m_controller->showMainView(false);
    deliver();
    // The failed query leaves the label on the 77 minutes set in init() rather than on zero or an
    // empty text.
    QCOMPARE(window()->findChild<QLabel *>("account_page_duration_num")->text(), QStringLiteral("77"));
    QVERIFY(log.contains(QStringLiteral("[ERROR][Pay_Controller][KivoPayControllerPrivate::updateDurationView] queryServiceData error err: -10096")));
}

void TestKivoPayController::purchasePaidEndsInNoticeEventAndMinutes()
{
    open();
    // The second plan: its price is what the result reports, even if the selection moves on.
    window()->findChildren<KivoPayProductItem *>().at(1)->findChild<KivoToolButton *>("product_btn")->click();
    // Drops the calls made by open(), so the journal checks below see the purchase alone.
    KivoAppDCTesting::clearJournal();
    KivoAppDCTesting::scriptNext(KivoAppDCReply::OrderCreate,
                                 KivoAppDCScript::payload(json(QJsonObject{{"order_id", "o-1"}, {"code_url", "https://pay.invalid/o-1"}})));
    KivoAppDCTesting::scriptNext(KivoAppDCReply::OrderQuery, KivoAppDCScript::payload(json(QJsonObject{{"status", 3}})));
    KivoAppDCTesting::scriptNext(KivoAppDCReply::UserServiceData,
                                 KivoAppDCScript::payload(json(QJsonObject{{"data", QJsonObject{{"con_time", 3450}}}})));
    KivoLogCapture log;
    confirm();
    QPointer<KivoPayQRCodeWindow> popup = window()->qrCodeWindow();
    QVERIFY(popup);
    // The order request has gone out within the click itself, before any answer is pumped, and it
    // carries the second plan's id and name.
    QCOMPARE(argsOf("kivo_appdc_order_create"),
             QStringList{QStringLiteral("{\"count\":1,\"pay_type\":1,\"product_id\":2,\"product_name\":\"Large\",\"product_type\":2}")});
    // Selects the first plan while the order is under way. If the amount were read from the
    // selection at result time, the event would report 19 instead of 99.
    window()->findChildren<KivoPayProductItem *>().at(0)->findChild<KivoToolButton *>("product_btn")->click();

    KivoAppDCTesting::pump(); // the order
    // Lets the handling of the order's answer run while the query's answer is still outstanding,
    // so the popup can be checked with its code on display.
    QCoreApplication::processEvents();
    QVERIFY(popup);
    QCOMPARE(popup->currentPage(), 0);
    // The code's encoder came with this first code (the program starts without it).
    QVERIFY(KivoMappedLibraries::contains(QStringLiteral("libKivoQRMatrix")));
    QCOMPARE(KivoQREncodeTesting::requests().size(), 1);
    QCOMPARE(KivoQREncodeTesting::requests().at(0).text, QStringLiteral("https://pay.invalid/o-1"));
    QCOMPARE(KivoQREncodeTesting::requests().at(0).size, QSize(120, 120));
    QCOMPARE(KivoQREncodeTesting::requests().at(0).color, QColor(QStringLiteral("#000000")));
    QStringList calls;
    for (const KivoAppDCCall &call : KivoAppDCTesting::journal())
        if (call.function.startsWith(QLatin1String("kivo_appdc_order_query")))
            calls << call.function;
    // A cancel goes out before the query even on the first purchase, when no earlier query exists.
    QCOMPARE(calls, (QStringList{"kivo_appdc_order_query_cancel", "kivo_appdc_order_query"}));
    QCOMPARE(argsOf("kivo_appdc_order_query"), QStringList{QStringLiteral("{\"order_id\":\"o-1\"}")});

    deliver();
    // The popup is not necessarily deleted within deliver(), so the check keeps the event loop
    // running until the pointer clears.
    QTRY_VERIFY(popup.isNull());
    const QList<KivoNoticeRecord> tips = topTips();
    QCOMPARE(tips.size(), 1);
    QCOMPARE(tips.at(0).type, 2);
    QCOMPARE(tips.at(0).text, QString(kText_pay_success));
    QCOMPARE(tips.at(0).duration, 3000);
    QCOMPARE(tips.at(0).targetName, QStringLiteral("container"));
    const QStringList lines = log.lines();
    // Each search starts at the line found by the one before, so the three properties must appear
    // in this order: method, amount, error code. The amount is 9900 / 100 = 99, and a paid order
    // reports error code 0 rather than its status 3.
    const int method = KivoLogCapture::indexOf(lines, kTrack + "Recharge_Result, pro: payment_method, value: wechat_pay");
    const int amount = KivoLogCapture::indexOf(lines, kTrack + "Recharge_Result, pro: recharge_amount, is number, value: 99", method);
    const int code = KivoLogCapture::indexOf(lines, kTrack + "Recharge_Result, pro: error_code, value: 0", amount);
    QVERIFY(method >= 0 && amount > method && code > amount);
    QCOMPARE(window()->findChild<QLabel *>("account_page_duration_num")->text(), QStringLiteral("3450"));
}

// Statuses 0 and 1 and a missing status end like a paid order: success tip, error code 0 and a new
// request for the minutes. Statuses 2 and 4 report the status itself as the error code, and a
// failed query reports its library error, 70001. None of these three asks for the minutes again.
void TestKivoPayController::orderResults_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("tipType");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<QString>("errorCode");
    QTest::addColumn<bool>("minutesAgain");
    QTest::newRow("code expired") << QByteArray("{\"status\":2}") << 0 << 1 << QString(kText_pay_qrcode_invaild_p) << "2" << false;
    QTest::newRow("payment failed") << QByteArray("{\"status\":4}") << 0 << 3 << QString(kText_pay_faild) << "4" << false;
    QTest::newRow("status 0") << QByteArray("{\"status\":0}") << 0 << 2 << QString(kText_pay_success) << "0" << true;
    QTest::newRow("status 1") << QByteArray("{\"status\":1}") << 0 << 2 << QString(kText_pay_success) << "0" << true;
    QTest::newRow("no status") << QByteArray("{}") << 0 << 2 << QString(kText_pay_success) << "0" << true;
    QTest::newRow("query failed") << QByteArray() << 70001 << 3 << QString(kText_pay_error_net_broken) << "70001" << false;
}

void TestKivoPayController::orderResults()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, error);
    QFETCH(int, tipType);
    QFETCH(QString, tip);
    QFETCH(QString, errorCode);
    QFETCH(bool, minutesAgain);
    open();
    // The order id is a JSON number here, while the purchase test uses a string. The query has to
    // send it as the string "12" in both forms, as checked below.
    KivoAppDCTesting::scriptNext(KivoAppDCReply::OrderCreate,
                                 KivoAppDCScript::payload(json(QJsonObject{{"order_id", 12}, {"code_url", "u"}})));
    KivoAppDCTesting::scriptNext(KivoAppDCReply::OrderQuery, KivoAppDCScript::payload(reply, error));
    // open() has already asked for the service data once; without clearing, the count at the end
    // would be one too high.
    KivoAppDCTesting::clearJournal();
    KivoLogCapture log;
    confirm();
    deliver();
    QCOMPARE(argsOf("kivo_appdc_order_query"), QStringList{QStringLiteral("{\"order_id\":\"12\"}")});
    QCOMPARE(topTips().size(), 1);
    QCOMPARE(topTips().at(0).type, tipType);
    QCOMPARE(topTips().at(0).text, tip);
    // The first plan costs 1999, and 1999 / 100 is cut to 19, not rounded to 20.
    QVERIFY(log.contains(kTrack + "Recharge_Result, pro: recharge_amount, is number, value: 19"));
    QVERIFY(log.contains(kTrack + "Recharge_Result, pro: error_code, value: " + errorCode));
    QCOMPARE(KivoAppDCTesting::callsOf("kivo_appdc_user_get_service_data").size(), minutesAgain ? 1 : 0);
    QVERIFY(!window()->qrCodeWindow());
}

// A failed order keeps the popup open on its error page, and with no order id there is nothing to
// query. Retry creates a fresh order from the same popup.
void TestKivoPayController::failedOrderRetriesWithNewOrder()
{
    open();
    KivoLogCapture log;
    KivoAppDCTesting::scriptNext(KivoAppDCReply::OrderCreate, KivoAppDCScript::error(-10097));
    confirm();
    deliver();
    KivoPayQRCodeWindow *popup = window()->qrCodeWindow();
    QVERIFY(popup);
    QCOMPARE(popup->currentPage(), 1);
    QVERIFY(log.contains(QStringLiteral("[ERROR][Pay_Controller][KivoPayControllerPrivate::updateQRCodeView] createOrder error happend, err -10097")));
    QVERIFY(argsOf("kivo_appdc_order_query").isEmpty());

    // With a reply that never comes, the popup stays on page 2, its waiting state, long enough to
    // be checked.
    KivoAppDCTesting::scriptNext(KivoAppDCReply::OrderCreate, KivoAppDCScript::never());
    popup->findChild<KivoToolButton *>("error_page_btn_retry")->click();
    QCOMPARE(popup->currentPage(), 2);
    // Counts the failed order and the retry, since the journal was not cleared in between.
    QCOMPARE(argsOf("kivo_appdc_order_create").size(), 2);
}

// The popup is gone before the order's answer is delivered. The late answer must then be dropped
// as a whole: no code is drawn, no query starts and no tip appears. The counterpart below closes
// the popup one step later.
void TestKivoPayController::closingPopupBeforeCodeSendsNoQuery()
{
    open();
    KivoAppDCTesting::scriptNext(KivoAppDCReply::OrderCreate,
                                 KivoAppDCScript::payload(json(QJsonObject{{"order_id", "o-1"}, {"code_url", "u"}})));
    confirm();
    QPointer<KivoPayQRCodeWindow> popup = window()->qrCodeWindow();
    popup->close();
    QTRY_VERIFY(popup.isNull());
    deliver();
    QVERIFY(KivoAppDCTesting::callsOf("kivo_appdc_order_query").isEmpty());
    QVERIFY(topTips().isEmpty());
    QVERIFY(KivoQREncodeTesting::requests().isEmpty());
}

// Once the query is out, the customer may already have paid, so closing the popup does not cancel
// it and the result still produces its tip. The pump between confirm and close sets this case
// apart from the one above.
void TestKivoPayController::closingPopupAfterCodeStillReports()
{
    open();
    KivoAppDCTesting::scriptNext(KivoAppDCReply::OrderCreate,
                                 KivoAppDCScript::payload(json(QJsonObject{{"order_id", "o-1"}, {"code_url", "u"}})));
    KivoAppDCTesting::scriptNext(KivoAppDCReply::OrderQuery, KivoAppDCScript::payload("{\"status\":3}"));
    confirm();
    QPointer<KivoPayQRCodeWindow> popup = window()->qrCodeWindow();
    KivoAppDCTesting::pump(); // the order; its query is queued
    QCoreApplication::processEvents();
    QCOMPARE(KivoAppDCTesting::callsOf("kivo_appdc_order_query").size(), 1);
    popup->close();
    QTRY_VERIFY(popup.isNull());
    deliver();
    QCOMPARE(topTips().size(), 1);
    QCOMPARE(topTips().at(0).type, 2);
}

void TestKivoPayController::newCodeCancelsQueryAndIgnoresOldResult()
{
    open();
    KivoAppDCTesting::scriptNext(KivoAppDCReply::OrderCreate,
                                 KivoAppDCScript::payload(json(QJsonObject{{"order_id", "o-1"}, {"code_url", "u1"}})));
    // Keeps the first query open, so it is still pending when the second code is requested.
    KivoAppDCTesting::scriptNext(KivoAppDCReply::OrderQuery, KivoAppDCScript::never());
    confirm();
    deliver();
    // The sequence number identifies this query when its late answer is injected further down.
    // value(0) yields a default entry if no query was made, which the next check is there to
    // catch.
    const KivoSeq firstQuery = KivoAppDCTesting::callsOf("kivo_appdc_order_query").value(0).seq;
    QVERIFY(firstQuery != 0);
    window()->qrCodeWindow()->close();
    QTRY_VERIFY(!window()->qrCodeWindow());

    KivoAppDCTesting::clearJournal();
    KivoAppDCTesting::scriptNext(KivoAppDCReply::OrderCreate,
                                 KivoAppDCScript::payload(json(QJsonObject{{"order_id", "o-2"}, {"code_url", "u2"}})));
    KivoAppDCTesting::scriptNext(KivoAppDCReply::OrderQuery, KivoAppDCScript::never());
    confirm();
    deliver();
    QStringList order;
    for (const KivoAppDCCall &call : KivoAppDCTesting::journal())
        order << call.function;
    // Together these two lines demand the order create, cancel, query: the old query is dropped
    // once the new order has arrived and before its own query starts. indexOf() gives -1 for a
    // missing call, so a missing cancel fails the second line and a missing query the first.
    QVERIFY(order.indexOf("kivo_appdc_order_query_cancel") < order.indexOf("kivo_appdc_order_query"));
    QVERIFY(order.indexOf("kivo_appdc_order_query_cancel") > order.indexOf("kivo_appdc_order_create"));

    // The first query ends late (cancelled): its answer belongs to a code no longer shown.
    KivoLogCapture log;
    KivoAppDCAnswer late;
    late.error = -10093;
    // Injected under the first query's number while the second is still pending. The controller
    // has to tell them apart by that number, or this error would close the new popup and report a
    // failed payment.
    KivoAppDCTesting::inject(KivoAppDCReply::OrderQuery, late, firstQuery);
    deliver();
    QVERIFY(topTips().isEmpty());
    QVERIFY(window()->qrCodeWindow());
    QVERIFY(!log.contains(kTrack + "Recharge_Result"));
}

// The number is the position of the button in the message box: 0 for the first, bind now, and 1
// for cancel.
void TestKivoPayController::weChatWithoutMobileBindsFirst_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("bind now") << 0;
    QTest::newRow("cancel") << 1;
}

void TestKivoPayController::weChatWithoutMobileBindsFirst()
{
    QFETCH(int, answer);
    // Replaces the account from init() with a WeChat account whose mobile number is empty, the
    // state in which confirm asks to bind a phone instead of creating an order.
    accountPrivate()->parseAccount(QVariantMap{{"name", "Wendy"}, {"wx_unionid", "wx-1"}, {"cellphone", ""}});
    QVERIFY(KivoCoreService::instance()->accountService()->currentAccount()->m_cellphone.isEmpty());
    open();
    QPointer<QWidget> view = m_controller->mainView(false);
    view->move(100, 100);
    // Worked out before the click, because on the bind path the payment window is gone by the time
    // the position is compared.
    const QPoint place = window()->mapToGlobal(window()->geometry().center() - QPoint(240, 180));
    // Queued ahead of confirm(), since the box takes its answer as soon as it is raised.
    KivoUtilsTesting::enqueueMessageBoxAnswer(answer);
    confirm();
    deliver();
    const QList<KivoNoticeRecord> boxes = KivoUtilsTesting::notices(QStringLiteral("message_box"));
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.at(0).text, QString(kText_bind_phone_description));
    QCOMPARE(boxes.at(0).buttons, (QStringList{kText_bind_now, kText_cancel}));
    QVERIFY(KivoAppDCTesting::callsOf("kivo_appdc_order_create").isEmpty());
    KivoAccountControllerManager *manager = KivoCoreService::instance()->accountService()->controllerManager();
    // Passing false avoids creating the personal centre here, so on the cancel path a null result
    // proves that the payment controller did not open it.
    auto *personal = manager->controller<KivoPersonalCenterController>(false);
    if (answer == 0) {
        QTRY_VERIFY(view.isNull());
        QVERIFY(personal);
        QVERIFY(personal->mainView(false)->isVisible());
        QCOMPARE(personal->mainView(false)->pos(), place);
    } else {
        QVERIFY(view && view->isVisible());
        QVERIFY(!personal);
        QVERIFY(!window()->qrCodeWindow());
    }
}

void TestKivoPayController::orderHistoryPages()
{
    open();
    KivoAppDCTesting::clearJournal();
    KivoAppDCTesting::scriptNext(KivoAppDCReply::UserTimeFlow, KivoAppDCScript::payload(json(QJsonObject{{"data", flowRows(20, 900)}})));
    button("trade_flow_btn")->click();
    QCOMPARE(window()->currentPage(), 1);
    // The first page is requested with sub_id -1, meaning no row is known yet; later pages pass
    // the last row's sub_id.
    QCOMPARE(argsOf("kivo_appdc_user_query_conference_time_flow"),
             QStringList{"{\"begin_timestamp\":0,\"end_timestamp\":0,\"page\":0,\"page_size\":20,\"sub_id\":-1}"});
    deliver();
    KivoPaytTradeFlowTable *table = window()->tradeFlowTable();
    QCOMPARE(table->model()->rowCount(), 20);
    QCOMPARE(table->columnWidth(0), 370);
    QCOMPARE(table->verticalHeader()->defaultSectionSize(), 62);
    // Column 0 holds a string list whose second entry is the creation time. Both sides format in
    // local time, so the check does not depend on the machine's time zone.
    QCOMPARE(table->model()->data(table->model()->index(0, 0)).toStringList().value(1),
             QDateTime::fromMSecsSinceEpoch(1589331900000).toString("yyyy-MM-dd  hh:mm"));

    // Scrolling to the end asks for the next page once, however often the end is reached meanwhile.
    KivoAppDCTesting::scriptNext(KivoAppDCReply::UserTimeFlow, KivoAppDCScript::payload(json(QJsonObject{{"data", flowRows(19, 880)}})));
    QScrollBar *bar = table->verticalScrollBar();
    // The scroll range exists only after the table has laid out its rows, so the test waits for it
    // before jumping to the end.
    QTRY_VERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
    // Leaves the end and returns while the second page is still outstanding. A further request
    // here would load the same rows twice.
    bar->setValue(0);
    bar->setValue(bar->maximum());
    QCOMPARE(argsOf("kivo_appdc_user_query_conference_time_flow").size(), 2);
    // The last row of the first page is 900 - 19 = 881, and the request continues from there.
    QVERIFY(argsOf("kivo_appdc_user_query_conference_time_flow").at(1).endsWith("\"sub_id\":881}"));
    deliver();
    // 20 rows plus 19. The second page is one short of the page size of 20, which marks it as the
    // last, so reaching the end again below sends nothing.
    QCOMPARE(table->model()->rowCount(), 39);

    // A short page was the last.
    bar->setValue(0);
    QTRY_VERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
    deliver();
    QCOMPARE(argsOf("kivo_appdc_user_query_conference_time_flow").size(), 2);
}

// The history is loaded on the first visit of a window and not again by going back and forth, even
// when that load failed: after the second visit the count is still one. Closing the main view ends
// this, and the next window asks again.
void TestKivoPayController::orderHistoryErrorAndSecondVisit()
{
    open();
    KivoLogCapture log;
    KivoAppDCTesting::clearJournal();
    KivoAppDCTesting::scriptNext(KivoAppDCReply::UserTimeFlow, KivoAppDCScript::error(-10096));
    button("trade_flow_btn")->click();
    deliver();
    QVERIFY(log.contains("[ERROR][Pay_Controller][KivoPayControllerPrivate::updateTradeFlowView] queryTradeFlow error, err: -10096"));
    QCOMPARE(window()->tradeFlowTable()->model()->rowCount(), 0);
    QCOMPARE(window()->currentPage(), 1);
    button("tradeflow_title")->click();
    button("trade_flow_btn")->click();
    deliver();
    QCOMPARE(window()->currentPage(), 1);
    QCOMPARE(argsOf("kivo_appdc_user_query_conference_time_flow").size(), 1);

    // A new window loads the history again on its first visit.
    QPointer<QWidget> view = m_controller->mainView(false);
    m_controller->closeMainView();
    QTRY_VERIFY(view.isNull());
    open();
    KivoAppDCTesting::scriptNext(KivoAppDCReply::UserTimeFlow, KivoAppDCScript::payload(json(QJsonObject{{"data", flowRows(2, 5)}})));
    button("trade_flow_btn")->click();
    deliver();
    // The journal was not cleared since the failed load, so two means one request per window.
    QCOMPARE(argsOf("kivo_appdc_user_query_conference_time_flow").size(), 2);
    QCOMPARE(window()->tradeFlowTable()->model()->rowCount(), 2);
}

// With a single banner there is nothing to turn to, so the controller must not create a timer.
// Both language texts are equal, which keeps the check independent of the language in use.
void TestKivoPayController::oneBannerNoRotation()
{
    KivoAdverConfig banner;
    banner.contentEn = banner.contentZh = QStringLiteral("Only banner");
    banner.id = 3;
    setBanners({banner});
    open();
    QCOMPARE(window()->findChild<QLabel *>("container_advertisement_html")->text(), QStringLiteral("Only banner"));
    // The banner adds 48 to the height: the window measures 632 once it is closed, as the next
    // test shows.
    QCOMPARE(window()->height(), 680);
    QVERIFY(m_controller->findChildren<QTimer *>().isEmpty());
}

void TestKivoPayController::twoBannersRotateAndCloseRecords()
{
    KivoAdverConfig first;
    first.contentEn = first.contentZh = QStringLiteral("First");
    first.id = 11;
    KivoAdverConfig second = first;
    second.contentEn = second.contentZh = QStringLiteral("Second");
    second.id = 12;
    setBanners({first, second});
    // A tenth of the real interval: short enough for a quick test, long enough that opening the
    // window on a loaded machine (or in a slower build: stretched there) does not already turn
    // the first banner before it is checked.
    kivoSetTimeScale(kivoTestTimeScale(0.1));
    open();
    const QList<QTimer *> timers = m_controller->findChildren<QTimer *>();
    QCOMPARE(timers.size(), 1);
    // Compared through the same scaling function, because the real interval is 3000 ms and the
    // scale can differ from 0.1 in slower builds.
    QCOMPARE(timers.at(0)->interval(), kivoScaledMs(3000));
    auto text = [this]() { return window()->findChild<QLabel *>("container_advertisement_html")->text(); };
    QCOMPARE(text(), QStringLiteral("First"));
    // Each tick is recorded as it happens: polling the label could miss a short interval on a
    // loaded machine. The controller's own handler runs first, so the label is already turned.
    QStringList shown;
    const QMetaObject::Connection tick = connect(timers.at(0), &QTimer::timeout, this, [&] { shown << text(); });
    QTRY_VERIFY_WITH_TIMEOUT(shown.size() >= 3, kivoTestWaitMs(5000));
    // Stops recording before the list is compared. The lambda refers to local variables, so it
    // must not stay connected after the test function returns.
    disconnect(tick);
    QCOMPARE(shown.mid(0, 3), (QStringList{"Second", "First", "Second"}));
    // The timer keeps running, so the banner may have turned again. Waiting for the second one
    // fixes which id the close button stores: 12 and not 11.
    QTRY_COMPARE(text(), QStringLiteral("Second"));

    // The stored time is in whole seconds, so it is checked against a range from just before the
    // click to now instead of one exact value.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    button("btn_advertisement_close")->click();
    // Closing stops the timer but leaves the object in place, so the pointer in the list is still
    // valid here.
    QVERIFY(!timers.at(0)->isActive());
    KivoSettingsModel *settings = kivoSettingsModel();
    QCOMPARE(settings->advertisementsId("account_banner"), 12);
    QVERIFY(settings->advertisementsTimeStamp("account_avert_key") >= quint64(before));
    QVERIFY(settings->advertisementsTimeStamp("account_avert_key") <= quint64(QDateTime::currentSecsSinceEpoch()));
    QCOMPARE(window()->height(), 632);

    // Closed by the user: a new window shows no banner while the controller lives.
    QPointer<QWidget> view = m_controller->mainView(false);
    m_controller->closeMainView();
    QTRY_VERIFY(view.isNull());
    KivoLogCapture log;
    open();
    // The banner container is not built at all, rather than built and hidden, although the
    // preference still holds both banners.
    QVERIFY(!window()->findChild<QWidget *>("container_advertisement_pay"));
    QVERIFY(log.contains("The banner is closed by the user and cannot be opened again before restarting..."));
}

// Supplies main() with the application object the widgets need. The moc output is included
// afterwards because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestKivoPayController)
#include "tst_kivopaycontroller.moc"
