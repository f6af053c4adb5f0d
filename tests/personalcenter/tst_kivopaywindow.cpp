// The service-plan page: tiles from product records (invalid records stop the walk), the
// selection and its price, the confirm button and its events, the banner's build, refresh and
// removal with the page heights, the pages and the back button, the mask and the QR-code pop-up.

#include "app/kivouitexts.h"
#include "personalcenter/kivopayproductitem.h"
#include "personalcenter/kivopayqrcodewindow.h"
#include "personalcenter/kivopaywindow.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "platform/kivoutils/kivowidget.h"
#include "services/kivoadverconfig.h"
#include "services/kivocoreservice.h"
#include "tests/support/kivologcapture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QSignalSpy>
#include <QTranslator>
#include <QtTest>

namespace {

// Prices are in fen and durations in minutes. All five keys are present, so a test for a bad
// record takes one out with without().
QJsonObject product(int id, int fen, int minutes, int gift = 0)
{
    return QJsonObject{{QStringLiteral("product_id"), id},
                       {QStringLiteral("product_name"), QStringLiteral("Plan %1").arg(id)},
                       {QStringLiteral("price_rmb"), fen},
                       {QStringLiteral("purchase_duration"), minutes},
                       {QStringLiteral("gift_duration"), gift}};
}

// Works on its own copy of the object, so the record passed in stays complete.
QJsonObject without(QJsonObject o, const char *key)
{
    o.remove(QLatin1String(key));
    return o;
}

// Both languages get the same text, so checks do not depend on the interface language. The enabled
// flag keeps its default, with which the banner is shown.
KivoAdverConfig banner(const QString &text, bool showClose = true)
{
    KivoAdverConfig c;
    c.contentZh = text;
    c.contentEn = text;
    c.showClose = showClose;
    c.id = 5;
    return c;
}

// Analytics events are observed through the log: tests join this prefix to the event text and look
// for the result, so a change in the logged wording breaks them.
const QString kTrack = QStringLiteral("[Analytics][KivoAnalytics::trackEvent] track event: ");

} // namespace

// QtTest calls init() and cleanup() around each test function and each data row, so every run
// starts with a fresh window inside a fresh host. Behaviour is read from signals, from widgets
// found by object name and from captured log lines.
class TestKivoPayWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Started before any window is made, since later tests expect analytics lines in the log.
        KivoCoreService::instance()->initAnalytics();
        Q_INIT_RESOURCE(rilo_locale_dovan);
        QVERIFY(m_translator.load(QStringLiteral(":locale/dovan_en")));
        QCoreApplication::installTranslator(&m_translator);
        initUiTexts();
    }
    void init();
    // The window is a child of the host and goes with it, so m_window must not be used again until
    // init() replaces it.
    void cleanup() { delete m_host; }
    void initialState();
    void tilesFromRecords_data();
    void tilesFromRecords();
    void clickingATileMovesSelection();
    void confirmNeedsAllowanceAndSelection();
    void confirmSendsEventsAroundRequest();
    void bannerBuiltOnceAndRefreshed();
    void closingBannerByUser();
    void hidingWithoutBannerEmitsNothing();
    void pagesAndBackButton();
    void maskCreatedHiddenOnFirstOff();
    void qrWindowLifecycle();
    void errorRetriesEmit();
    void hoverTipFollowsInstructionsButton_data();
    void hoverTipFollowsInstructionsButton();
    void closeButtonClosesHoldingWindow();
    void pagesInsideTheShadowMargins_data();
    void pagesInsideTheShadowMargins();

private:
    // Searches all descendants of the window and gives null when there is no match; the checks
    // that a mask or banner does not exist yet depend on that.
    template<typename T> T *child(const char *name) const { return m_window->findChild<T *>(QLatin1String(name)); }
    // Tests index this list by product order, so the first record's tile is expected at position
    // 0.
    QList<KivoPayProductItem *> tiles() const { return m_window->findChildren<KivoPayProductItem *>(); }

    QTranslator m_translator;
    QWidget *m_host = nullptr;
    KivoPayWindow *m_window = nullptr;
};

void TestKivoPayWindow::init()
{
    m_host = new QWidget;
    m_window = new KivoPayWindow(m_host);
    // The host has to be shown, because isVisible() is false for any child of a hidden window.
    m_host->show();
}

void TestKivoPayWindow::initialState()
{
    QCOMPARE(m_window->width(), 600);
    QCOMPARE(m_window->currentPage(), 0);
    QCOMPARE(m_window->accountSubPageIndex(), 0);
    QVERIFY(!m_window->selectItem());
    QVERIFY(!m_window->qrCodeWindow());
    QCOMPARE(child<QLabel>("account_page_duration_num")->text(), QStringLiteral("3000"));
    QVERIFY(child<QLabel>("account_page_pay_number")->text().isEmpty());
    QVERIFY(!child<KivoToolButton>("account_page_confirm_btn")->isEnabled());
    QVERIFY(child<QWidget>("accountpage_title")->isVisible());
    QVERIFY(!child<QWidget>("tradeflow_title")->isVisible());
    // The mask and the banner are built on first use, so at the start they are missing rather than
    // hidden.
    QVERIFY(!child<QWidget>("pay_window_page_mask"));
    QVERIFY(!child<QWidget>("container_advertisement_pay"));
    // Without a Chinese interface: the wider English buttons, wider still for a longer text (here
    // the keys themselves), which they show whole.
    for (const auto &button : {QPair<const char *, QSize>("tradeflow_title", QSize(120, 24)),
                               QPair<const char *, QSize>("account_page_tip_btn", QSize(80, 34))}) {
        auto *tool = child<KivoToolButton>(button.first);
        QVERIFY2(tool->width() >= button.second.width(), button.first);
        QCOMPARE(tool->height(), button.second.height());
        QCOMPARE(tool->shownText(), tool->text());
    }
    QCOMPARE(child<KivoToolButton>("account_page_wechat_type")->iconName(), QStringLiteral("pay_wechat_logo_en"));
    m_window->updateDurationLabel(125);
    QCOMPARE(child<QLabel>("account_page_duration_num")->text(), QStringLiteral("125"));
}

// The price column holds the text of the first tile, which is selected automatically. In the first
// row the walk ends at the fourth record, so the valid fifth one gets no tile either: 3 tiles, and
// 9900 fen shown as "99".
void TestKivoPayWindow::tilesFromRecords_data()
{
    QTest::addColumn<QJsonArray>("records");
    QTest::addColumn<int>("tiles");
    QTest::addColumn<QString>("price");
    QTest::newRow("fourth lacks product_id")
        << QJsonArray{product(1, 9900, 30), product(2, 1999, 60), product(3, 100, 90), without(product(4, 100, 1), "product_id"),
                      product(5, 100, 2)}
        << 3 << QStringLiteral("99");
    // A bad first record leaves no tiles at all, although the second is valid, so nothing is
    // selected and the price stays empty.
    QTest::newRow("first lacks price_rmb") << QJsonArray{without(product(1, 100, 30), "price_rmb"), product(2, 100, 30)}
                                           << 0 << QString();
    QTest::newRow("fen shown exactly") << QJsonArray{product(1, 199, 30)} << 1 << QStringLiteral("1.99");
    QTest::newRow("eight plans") << QJsonArray{product(1, 100, 1), product(2, 100, 2), product(3, 100, 3), product(4, 100, 4),
                                               product(5, 100, 5), product(6, 100, 6), product(7, 100, 7), product(8, 100, 8)}
                                 << 8 << QStringLiteral("1");
    QTest::newRow("empty") << QJsonArray() << 0 << QString();
}

void TestKivoPayWindow::tilesFromRecords()
{
    QFETCH(QJsonArray, records);
    QFETCH(int, tiles);
    QFETCH(QString, price);
    // Capturing starts before the tiles are built, so that messages logged during the build are
    // caught.
    KivoLogCapture log;
    m_window->initProductItems(QVariant::fromValue(records));
    QCOMPARE(this->tiles().size(), tiles);
    QCOMPARE(child<QLabel>("account_page_pay_number")->text(), price);
    QCOMPARE(m_window->selectItem() != nullptr, tiles > 0);
    if (tiles > 0) {
        QCOMPARE(m_window->selectItem()->productId(), 1);
        QVERIFY(m_window->selectItem()->findChild<KivoToolButton *>(QStringLiteral("product_btn"))->isChecked());
    }
    // The message is expected exactly when some records got no tile: 5 records against 3 tiles
    // logs it, while 8 against 8 or an empty list does not.
    QCOMPARE(log.contains(QStringLiteral("[PayWindow][KivoPayWindowPrivate::initFlowlayout] product data invaild")),
             records.size() > tiles);
    // The automatic selection sends no amount event; clicks on a tile do.
    QVERIFY(!log.contains(kTrack + QStringLiteral("Amount")));
    if (tiles == 8) {
        // Three tiles a row, two rows visible, vertical scrolling only.
        m_host->resize(800, 800);
        // The fourth tile must wrap to the second row. Its y of 88 is the tile height of 82 plus a
        // 6 px gap, and the third tile's x is 2 * (156 + 16) = 344. The layout settles after the
        // resize, hence the wait.
        QTRY_VERIFY(tiles > 0 && this->tiles().at(3)->y() == 88);
        QCOMPARE(this->tiles().at(2)->x(), 2 * (156 + 16));
    }
    // The variant-list form of the records makes the same tiles.
    m_window->initProductItems(records.toVariantList());
    // A second call adds its tiles to those already there instead of replacing them, so the count
    // doubles.
    QCOMPARE(this->tiles().size(), 2 * tiles);
}

void TestKivoPayWindow::clickingATileMovesSelection()
{
    m_window->initProductItems(QVariant::fromValue(QJsonArray{product(1, 9900, 30), product(2, 1999, 60)}));
    const QList<KivoPayProductItem *> all = tiles();
    KivoLogCapture log;
    // The second round clicks a tile that is already selected: it must stay checked rather than
    // toggle off.
    for (int round = 0; round < 2; ++round) {
        all.at(1)->findChild<KivoToolButton *>(QStringLiteral("product_btn"))->click();
        QCOMPARE(m_window->selectItem(), all.at(1));
        QVERIFY(!all.at(0)->findChild<KivoToolButton *>(QStringLiteral("product_btn"))->isChecked());
        QVERIFY(all.at(1)->findChild<KivoToolButton *>(QStringLiteral("product_btn"))->isChecked());
        QCOMPARE(child<QLabel>("account_page_pay_number")->text(), QStringLiteral("19.99"));
    }
    // The amount reads as a price and its unit ("19.99 CNY"), a space's width apart, not "19.99CNY".
    QLabel *number = child<QLabel>("account_page_pay_number");
    QLabel *unit = child<QLabel>("account_page_pay_yuan");
    // Brings the geometry up to date with the new price text; without it the positions measured
    // below could be those of the previous text.
    number->parentWidget()->layout()->activate();
    // Measures to the end of the drawn digits, not to the label's edge, as spare room inside the
    // label would otherwise hide the true gap.
    const int numberEnd = number->x() + number->contentsRect().left()
                          + number->fontMetrics().horizontalAdvance(number->text());
    const int unitStart = unit->x() + unit->contentsRect().left();
    QVERIFY2(unitStart - numberEnd >= unit->fontMetrics().horizontalAdvance(QLatin1Char(' ')),
             qPrintable(QStringLiteral("the unit stands %1 px after the price").arg(unitStart - numberEnd)));
    // Clicking the selected tile again sends the event again, with the whole-yuan price.
    QCOMPARE(log.matching(kTrack + QStringLiteral("Amount, pro: recharge_amount, is number, value: 19")).size(), 2);
}

// The confirm button needs both the permission given by setConfirmEnabled() and a selected tile.
// The permission is remembered: given before the products arrive, it takes effect once they do,
// without a second call.
void TestKivoPayWindow::confirmNeedsAllowanceAndSelection()
{
    auto *confirm = child<KivoToolButton>("account_page_confirm_btn");
    m_window->setConfirmEnabled(true);
    QVERIFY(!confirm->isEnabled()); // nothing to buy yet
    m_window->initProductItems(QVariant::fromValue(QJsonArray{product(1, 100, 30)}));
    QVERIFY(confirm->isEnabled());
    m_window->setConfirmEnabled(false);
    QVERIFY(!confirm->isEnabled());
}

void TestKivoPayWindow::confirmSendsEventsAroundRequest()
{
    m_window->initProductItems(QVariant::fromValue(QJsonArray{product(1, 2990, 30)}));
    m_window->setConfirmEnabled(true);
    KivoLogCapture log;
    // Holds the number of log lines at the moment of the request. Lines with a smaller index were
    // logged before it, the others after it: with one line logged first, the click is at 0 and the
    // payment method at 1 or later. If the signal never came, -1 would fail the first comparison.
    int requestedAfterClick = -1;
    // The connection is direct, so the lambda runs inside click(), at the very point where the
    // window emits the signal.
    connect(m_window, &KivoPayWindow::qrCodeViewRequest, this, [&]() { requestedAfterClick = log.lines().size(); });
    child<KivoToolButton>("account_page_confirm_btn")->click();
    const QStringList lines = log.lines();
    const int click = KivoLogCapture::indexOf(lines, kTrack + QStringLiteral("Click_Account_Page, pro: account_operation, value: recharge_click"));
    const int method = KivoLogCapture::indexOf(lines, kTrack + QStringLiteral("Recharge, pro: payment_method, value: wechat_pay"));
    // The event carries whole yuan: 2990 fen gives 29.
    const int amount = KivoLogCapture::indexOf(lines, kTrack + QStringLiteral("Recharge, pro: recharge_amount, is number, value: 29"));
    QVERIFY(click >= 0 && click < requestedAfterClick);
    QVERIFY(method >= requestedAfterClick);
    QVERIFY(amount > method);
}

void TestKivoPayWindow::bannerBuiltOnceAndRefreshed()
{
    QSignalSpy closed(m_window, &KivoPayWindow::advertisementClosed);
    m_window->updateAdvertisement(true, banner(QStringLiteral("first")));
    QWidget *built = child<QWidget>("container_advertisement_pay");
    QVERIFY(built);
    m_window->updateAdvertisement(true, banner(QStringLiteral("second"), false));
    QCOMPARE(m_window->findChildren<QWidget *>(QStringLiteral("container_advertisement_pay")).size(), 1);
    // The same pointer shows that the second call refreshed the existing banner rather than
    // building another in its place.
    QCOMPARE(child<QWidget>("container_advertisement_pay"), built);
    QCOMPARE(child<QLabel>("container_advertisement_html")->text(), QStringLiteral("second"));
    auto *close = child<KivoToolButton>("btn_advertisement_close");
    QVERIFY(!close->isVisible());
    QVERIFY(!close->isEnabled());
    // The banner takes 48 px: the window is 680 high with it and 632 without, the page container
    // 598 and 550. The remaining 82 px stay the same in both cases.
    QCOMPARE(m_window->height(), 680);
    QCOMPARE(child<QWidget>("page_container")->size(), QSize(600, 598));
    // Refreshing the banner does not count as closing it.
    QCOMPARE(closed.count(), 0);

    QSignalSpy clicked(m_window, &KivoPayWindow::advertisementRequest);
    QTest::mouseClick(child<QWidget>("container_advertisement_tip"), Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);

    // A disabled record removes the banner like visible false.
    KivoAdverConfig off = banner(QStringLiteral("x"));
    off.enabled = false;
    // Visible is still true here, so the record's enabled flag alone takes the banner away, with
    // one closed signal and both heights set back.
    m_window->updateAdvertisement(true, off);
    QCOMPARE(closed.count(), 1);
    QCOMPARE(m_window->height(), 632);
    QCOMPARE(child<QWidget>("page_container")->size(), QSize(600, 550));
}

void TestKivoPayWindow::closingBannerByUser()
{
    m_window->updateAdvertisement(true, banner(QStringLiteral("text")));
    // Both signals write into one list, which shows their order; two separate spies would show
    // only the counts. The general closed signal comes before the one for the user's own action.
    QStringList order;
    connect(m_window, &KivoPayWindow::advertisementClosed, this, [&]() { order << QStringLiteral("closed"); });
    connect(m_window, &KivoPayWindow::advertCloseByUser, this, [&]() { order << QStringLiteral("byUser"); });
    child<KivoToolButton>("btn_advertisement_close")->click();
    QCOMPARE(order, (QStringList{QStringLiteral("closed"), QStringLiteral("byUser")}));
    QCOMPARE(m_window->height(), 632);
    // The window already has its smaller height while the banner widget itself goes away later,
    // through the event loop.
    QTRY_VERIFY(!child<QWidget>("container_advertisement_pay"));
}

void TestKivoPayWindow::hidingWithoutBannerEmitsNothing()
{
    QSignalSpy closed(m_window, &KivoPayWindow::advertisementClosed);
    // With no banner to remove there is no closed signal, yet the window still ends up at its
    // height without a banner.
    m_window->updateAdvertisement(false, banner(QStringLiteral("text")));
    QCOMPARE(closed.count(), 0);
    QCOMPARE(m_window->height(), 632);
    QCOMPARE(m_window->width(), 600);
}

void TestKivoPayWindow::pagesAndBackButton()
{
    KivoLogCapture log;
    QSignalSpy history(m_window, &KivoPayWindow::showTradeFlowPage);
    child<KivoToolButton>("trade_flow_btn")->click();
    QCOMPARE(history.count(), 1);
    // The click on the history button is checked by its signal; the test then switches the page
    // itself, as a receiver of that signal would.
    m_window->setCurrentPage(1);
    QVERIFY(!child<QWidget>("accountpage_title")->isVisible());
    QVERIFY(child<QWidget>("tradeflow_title")->isVisible());
    // The history title is itself the back button: clicking it returns to page 0 and logs the back
    // event.
    child<KivoToolButton>("tradeflow_title")->click();
    QCOMPARE(m_window->currentPage(), 0);
    QVERIFY(child<QWidget>("accountpage_title")->isVisible());
    QVERIFY(!child<QWidget>("tradeflow_title")->isVisible());
    QVERIFY(log.contains(kTrack + QStringLiteral("Click_Account_Page, pro: account_operation, value: transaction_click")));
    QVERIFY(log.contains(kTrack + QStringLiteral("Click_Account_Page, pro: account_operation, value: back_click")));
    m_window->setAccountSubPage(1);
    QCOMPARE(m_window->accountSubPageIndex(), 1);
}

void TestKivoPayWindow::maskCreatedHiddenOnFirstOff()
{
    // Even the call that turns the mask off creates it, but hidden, so a later call only has to
    // show it.
    m_window->enablePageMask(false);
    QWidget *mask = child<QWidget>("pay_window_page_mask");
    QVERIFY(mask);
    QVERIFY(mask->isHidden());
    m_window->enablePageMask(true);
    QVERIFY(mask->isVisible());
    QCOMPARE(mask->geometry(), m_window->geometry());
}

void TestKivoPayWindow::qrWindowLifecycle()
{
    m_window->showQRCodeWindow();
    // A QPointer, because the pop-up deletes itself on closing and the test must notice that.
    QPointer<KivoPayQRCodeWindow> popup = m_window->qrCodeWindow();
    QVERIFY(popup);
    QVERIFY(popup->isVisible());
    QVERIFY(child<QWidget>("pay_window_page_mask")->isVisible());
    m_window->showQRCodeWindow();
    // Asking again while the pop-up is open keeps the same one instead of stacking a second.
    QCOMPARE(m_window->qrCodeWindow(), popup.data());

    QSignalSpy refresh(m_window, &KivoPayWindow::refreshQRCode);
    // Emitted on the pop-up directly, to test just the forwarding to the window's refreshQRCode
    // signal.
    emit popup->refresh();
    QCOMPARE(refresh.count(), 1);

    popup->close();
    QTRY_VERIFY(popup.isNull());
    // Once the pop-up is gone the window reports none and hides the mask, and the next request can
    // open a new one.
    QVERIFY(!m_window->qrCodeWindow());
    QVERIFY(child<QWidget>("pay_window_page_mask")->isHidden());
    m_window->showQRCodeWindow();
    QVERIFY(m_window->qrCodeWindow());
}

// The counts are compared after all three clicks, so a button that also set off another button's
// signal would push that count to 2. The page holding each button is made current before the
// click.
void TestKivoPayWindow::errorRetriesEmit()
{
    QSignalSpy products(m_window, &KivoPayWindow::refreshAccountSubPage);
    QSignalSpy flow(m_window, &KivoPayWindow::refreshTradeFlowPage);
    QSignalSpy duration(m_window, &KivoPayWindow::refreshDuration);
    m_window->setAccountSubPage(1);
    child<KivoToolButton>("btn_error_retry")->click();
    m_window->setCurrentPage(2);
    child<KivoToolButton>("trade_flow_error_retry")->click();
    m_window->setCurrentPage(0);
    m_window->setAccountSubPage(0);
    child<KivoToolButton>("account_page_btn_refresh")->click();
    QCOMPARE(products.count(), 1);
    QCOMPARE(flow.count(), 1);
    QCOMPARE(duration.count(), 1);
}

void TestKivoPayWindow::hoverTipFollowsInstructionsButton_data()
{
    QTest::addColumn<bool>("pointerOnButton");
    QTest::newRow("pointer on the button") << true;
    // the pointer left before the tip showed (or the pointer is not where the button thinks)
    QTest::newRow("pointer elsewhere") << false;
}

// The tip stands centred over the pointer on the instructions button, its foot 20 px above it,
// and always inside the page: never reaching out of the window.
void TestKivoPayWindow::hoverTipFollowsInstructionsButton()
{
    QFETCH(bool, pointerOnButton);
    QWidget *button = child<QWidget>("account_page_tip_btn");
    const QRect buttonRect(button->mapTo(m_window, QPoint()), button->size());
    // The point (-200, -200) lies outside the window and so cannot be on the button.
    const QPoint pointer = pointerOnButton ? buttonRect.center() + QPoint(5, 3) : QPoint(-200, -200);
    QCursor::setPos(m_window->mapToGlobal(pointer));
    // Makes sure the pointer really went there; a platform that ignores or limits setPos() would
    // make the position checks meaningless.
    QCOMPARE(m_window->mapFromGlobal(QCursor::pos()), pointer);
    // With the pointer off the button, the tip is placed by the button's centre instead.
    const QPoint anchor = pointerOnButton ? pointer : buttonRect.center();
    QEvent enter(QEvent::Enter);
    // The enter event is sent by hand, so the hover starts without relying on the platform to
    // deliver one for the moved pointer.
    QCoreApplication::sendEvent(button, &enter);
    KivoWidget *tip = m_window->findChild<KivoWidget *>(QStringLiteral("pay_hovertip"));
    QVERIFY(tip);
    QCOMPARE(tip->size(), QSize(222, 105));
    QTRY_VERIFY(tip->isVisible());
    // Half the tip's width of 222 is 111, and its height of 105 plus 20 px lies above the anchor.
    // An anchor at (300, 400) puts the tip at (189, 275), with its foot at 380.
    QCOMPARE(tip->pos(), QPoint(anchor.x() - 111, anchor.y() - 105 - 20));
    const QRect page = child<QWidget>("container")->geometry();
    QVERIFY2(page.contains(tip->geometry()), qPrintable(QStringLiteral("%1,%2").arg(tip->x()).arg(tip->y())));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(button, &leave);
    QTRY_VERIFY(tip->isHidden());
}

void TestKivoPayWindow::closeButtonClosesHoldingWindow()
{
    QVERIFY(m_host->isVisible());
    // The button sits in the inner window, but the one that has to close is the host around it.
    child<KivoToolButton>("close_button")->click();
    QVERIFY(!m_host->isVisible());
}

// The two test functions defined after this line still run, since QtTest finds them through the
// class's private slots and not by their place in the source.
QTEST_MAIN(TestKivoPayWindow)
// The window stays 600 wide with its shadow margins; the pages fill what is inside them, the
// margins take their share of the 40 px side padding so the 520 px of content keep their width,
// and the holding window lets the margins show through.
void TestKivoPayWindow::pagesInsideTheShadowMargins_data()
{
    QTest::addColumn<int>("radius");
    QTest::newRow("no compositor") << 0;
    QTest::newRow("compositor") << 16;
}

void TestKivoPayWindow::pagesInsideTheShadowMargins()
{
    QFETCH(int, radius);
    // The forced radius spans only the constructor: it is set to -1 before anything else is called
    // on the window, so the window must take the radius while being built. That is also why the
    // test makes its own host and window, as those from init() already exist.
    KivoUtilsTesting::forceBlurRadius(radius);
    QWidget host;
    auto *window = new KivoPayWindow(&host);
    KivoUtilsTesting::forceBlurRadius(-1);
    window->updateAdvertisement(false, KivoAdverConfig());
    // With a radius of 16 this is 600 - 32 = 568; with 0 it is the full 600.
    const int inside = 600 - 2 * radius;
    QCOMPARE(window->size(), QSize(600, 632));
    QCOMPARE(window->findChild<QWidget *>(QStringLiteral("page_container"))->size(), QSize(inside, 550));
    QCOMPARE(window->findChild<QWidget *>(QStringLiteral("title_bar_left"))->width(), 554 - 2 * radius);
    // the plans page and the order history
    const QList<QWidget *> pages = window->findChildren<QWidget *>(QStringLiteral("pay_window_account_page"));
    // Both pages carry the same object name, so they are fetched as a list; the count makes sure
    // neither is missed by the loop.
    QCOMPARE(pages.size(), 2);
    for (QWidget *page : pages) {
        QCOMPARE(page->width(), inside);
        QCOMPARE(page->layout()->contentsMargins().left(), 40 - radius);
    }
    QWidget *header = window->findChild<QWidget *>(QStringLiteral("account_page_container_top"));
    QCOMPARE(header->parentWidget()->layout()->contentsMargins().right(), 40 - radius);
    // For a radius of 16 the sum is 24 + 520 + 24 = 568, for 0 it is 40 + 520 + 40 = 600: the
    // padding shrinks, the content does not.
    QCOMPARE(40 - radius + header->width() + 40 - radius, inside);
    QCOMPARE(window->layout()->contentsMargins(), QMargins(radius, radius, radius, radius));
    // Host and inner window are translucent only when there are margins to show through; with a
    // radius of 0 both stay opaque.
    QCOMPARE(host.testAttribute(Qt::WA_TranslucentBackground), radius > 0);
    QCOMPARE(window->testAttribute(Qt::WA_TranslucentBackground), radius > 0);
}

#include "tst_kivopaywindow.moc"
