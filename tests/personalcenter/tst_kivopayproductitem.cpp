// The plan tile (minutes, exact price, gift badge, selection marks) and the QR-code pop-up
// (its pages, the code image, retry and closing).

#include "app/kivouitexts.h"
#include "personalcenter/kivopayproductitem.h"
#include "personalcenter/kivopayqrcodewindow.h"
#include "platform/kivoutils/kivotoolbutton.h"

#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTranslator>
#include <QtTest>

// Builds real tiles and pop-ups, drives them through public calls or by clicking inner buttons,
// then reads back labels, signals and pixels. Inner widgets are found by object name, so those
// names are part of what the tests rely on. Each test makes its own widgets; the translator is the
// one member they share, and initTestCase sets it up first, because expected strings are built
// from the same kText_ constants the widgets are compared with.
class TestKivoPayProductItem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Registers the resource data explicitly, as Qt requires for resources linked in from a
        // static library. It comes before load(), which reads from a resource path.
        Q_INIT_RESOURCE(rilo_locale_dovan);
        QVERIFY(m_translator.load(QStringLiteral(":locale/dovan_en")));
        QCoreApplication::installTranslator(&m_translator);
        // Runs after the translator is installed, so that any translation looked up here can
        // already find it.
        initUiTexts();
    }
    void tileShowsMinutesPriceAndBadge_data();
    void tileShowsMinutesPriceAndBadge();
    void selectionMarksButtonAndLabels();
    void clickEmitsItemClick();
    void qrImageShowsCodePage();
    void nullImageChangesNothing();
    void retryEmitsRefreshAndCloseDeletes();
    void popupPanelCoversThePage();

private:
    // installTranslator() does not take ownership, so the translator is a member and lives as long
    // as the test object.
    QTranslator m_translator;
};

// Prices go in as fen and are expected back in two forms: whole yuan with the rest cut off, and
// exact text. For 1999 fen that is 1999 / 100 = 19 and "19.99"; for 5 fen it is 0 and "0.05".
// Whole amounts carry no decimals, so 9900 gives "99".
void TestKivoPayProductItem::tileShowsMinutesPriceAndBadge_data()
{
    QTest::addColumn<int>("fen");
    QTest::addColumn<int>("gift");
    QTest::addColumn<int>("yuan");
    QTest::addColumn<QString>("shown");
    QTest::newRow("whole yuan, no gift") << 9900 << 0 << 99 << QStringLiteral("99");
    QTest::newRow("fen kept on screen") << 1999 << 30 << 19 << QStringLiteral("19.99");
    QTest::newRow("below one yuan") << 5 << 0 << 0 << QStringLiteral("0.05");
    QTest::newRow("199 fen") << 199 << 0 << 1 << QStringLiteral("1.99");
}

void TestKivoPayProductItem::tileShowsMinutesPriceAndBadge()
{
    QFETCH(int, fen);
    QFETCH(int, gift);
    QFETCH(int, yuan);
    QFETCH(QString, shown);
    KivoPayProductItem tile(QStringLiteral("Plan"), 7, fen, 300, gift);
    QCOMPARE(tile.productId(), 7);
    QCOMPARE(tile.productName(), QStringLiteral("Plan"));
    QCOMPARE(tile.price(), yuan);
    QCOMPARE(tile.priceText(), shown);
    QCOMPARE(tile.size(), QSize(156, 82));
    QCOMPARE(tile.findChild<QLabel *>(QStringLiteral("product_label_price"))->text(), QString(kText_pay_price_p).arg(shown));
    auto *duration = tile.findChild<QLabel *>(QStringLiteral("product_label_duration"));
    auto *unit = tile.findChild<QLabel *>(QStringLiteral("product_label_minute"));
    QCOMPARE(duration->text(), QStringLiteral("300"));
    // The number and its unit divide the full tile width of 156 between them, so a change to one
    // label's width must be made up by the other.
    QCOMPARE(duration->width() + unit->width(), 156);
    auto *badge = tile.findChild<QLabel *>(QStringLiteral("product_label_gift"));
    // Without a gift the badge is not created at all, rather than created and hidden.
    QCOMPARE(badge != nullptr, gift != 0);
    if (badge) {
        QCOMPARE(badge->text(), QString(kText_pay_gift_duration_p).arg(gift));
        QCOMPARE(badge->pos(), QPoint(0, 0));
        QCOMPARE(badge->height(), 20);
    }
}

void TestKivoPayProductItem::selectionMarksButtonAndLabels()
{
    KivoPayProductItem tile(QStringLiteral("Plan"), 1, 100, 30, 0);
    auto *button = tile.findChild<KivoToolButton *>(QStringLiteral("product_btn"));
    QVERIFY(button->isCheckable());
    QVERIFY(!button->isChecked());
    // Selecting and then deselecting shows that the label colour goes back, not just that it
    // changes once.
    for (bool selected : {true, false}) {
        tile.setSelected(selected);
        QCOMPARE(button->isChecked(), selected);
        for (const char *name : {"product_label_duration", "product_label_minute", "product_label_price"})
            QCOMPARE(tile.findChild<QLabel *>(name)->styleSheet(),
                     selected ? QStringLiteral("color: #2953ff;") : QStringLiteral("color: #0f0f0f;"));
    }
}

void TestKivoPayProductItem::clickEmitsItemClick()
{
    KivoPayProductItem tile(QStringLiteral("Plan"), 1, 100, 30, 0);
    QSignalSpy clicks(&tile, &KivoPayProductItem::itemClick);
    tile.findChild<KivoToolButton *>(QStringLiteral("product_btn"))->click();
    QCOMPARE(clicks.count(), 1);
}

void TestKivoPayProductItem::qrImageShowsCodePage()
{
    KivoPayQRCodeWindow popup;
    QCOMPARE(popup.size(), QSize(600, 600));
    QVERIFY(popup.testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(popup.currentPage(), 0);
    // Leaves page 0 first. The pop-up starts there, so without this step the later page check
    // would pass even if setQRCodeImage() did not switch pages.
    popup.setCurrentPage(2);
    popup.startLoading();
    popup.stopLoading();
    QImage image(120, 120, QImage::Format_ARGB32);
    image.fill(Qt::black);
    popup.setQRCodeImage(image);
    QCOMPARE(popup.currentPage(), 0);
    auto *label = popup.findChild<QLabel *>(QStringLiteral("qrcode_page_image"));
    QCOMPARE(label->size(), QSize(120, 120));
    QCOMPARE(label->pixmap(Qt::ReturnByValue).toImage().pixelColor(5, 5), QColor(Qt::black));
}

void TestKivoPayProductItem::nullImageChangesNothing()
{
    KivoPayQRCodeWindow popup;
    popup.setCurrentPage(1);
    // Starting from page 1 shows that a null image neither brings up the code page nor puts a
    // pixmap in the label.
    popup.setQRCodeImage(QImage());
    QCOMPARE(popup.currentPage(), 1);
    auto *label = popup.findChild<QLabel *>(QStringLiteral("qrcode_page_image"));
    QVERIFY(label->pixmap(Qt::ReturnByValue).isNull());
}

void TestKivoPayProductItem::retryEmitsRefreshAndCloseDeletes()
{
    // Created with new because WA_DeleteOnClose makes Qt delete the pop-up when it closes, which a
    // stack object would not survive. The QPointer turns null at that moment, which the last check
    // waits for.
    QPointer<KivoPayQRCodeWindow> popup = new KivoPayQRCodeWindow;
    popup->show();
    QSignalSpy refresh(popup.data(), &KivoPayQRCodeWindow::refresh);
    popup->setCurrentPage(1);
    auto *retry = popup->findChild<KivoToolButton *>(QStringLiteral("error_page_btn_retry"));
    QCOMPARE(retry->text(), QString(kText_common_refresh));
    retry->click();
    QCOMPARE(refresh.count(), 1);
    popup->findChild<KivoToolButton *>(QStringLiteral("close_button"))->click();
    // Qt deletes a closed window through deleteLater(), so the event loop has to run before the
    // pointer clears.
    QTRY_VERIFY(popup.isNull());
}

// The pop-up lies over the plan page: its panel has a ground of its own, so the page's texts do
// not show through the title and the hint.
void TestKivoPayProductItem::popupPanelCoversThePage()
{
    QWidget page;
    page.resize(600, 600);
    // A black, self-filled page makes any see-through part of the pop-up come out black in the
    // grabbed image.
    page.setAutoFillBackground(true);
    QPalette dark = page.palette();
    dark.setColor(QPalette::Window, Qt::black);
    page.setPalette(dark);
    auto *popup = new KivoPayQRCodeWindow(&page);
    popup->move(0, 0);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // Grabbing the page also draws its child widgets, so the image holds the pop-up as laid over
    // the page.
    const QImage image = page.grab().toImage();
    auto *panel = popup->findChild<QWidget *>(QStringLiteral("qr_window_container"));
    QVERIFY(panel);
    // Left of the title, inside the panel.
    const QPoint inside = panel->mapTo(&page, QPoint(8, 30));
    QCOMPARE(image.pixelColor(inside), QColor(Qt::white));
    // Outside the panel the pop-up stays see-through.
    QCOMPARE(image.pixelColor(10, 10), QColor(Qt::black));
}

// Supplies main() with the application object that widgets need. The .moc include follows because
// a Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestKivoPayProductItem)
#include "tst_kivopayproductitem.moc"
