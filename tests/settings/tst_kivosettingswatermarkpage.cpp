// The watermark page of the settings window: its preview area shows the default watermark (the
// given text, tiled and turned) until an image is picked.
#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/kivowindowwatermark.h"
#include "settings/kivosettingswatermarkpage.h"

#include <QLabel>
#include <QtTest>

namespace {

// The pixels of the picture that differ clearly from its most common colour (the ground).
int inkedPixels(const QImage &picture)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            ++counts[picture.pixel(x, y)];
    QRgb ground = 0;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        if (it.value() > counts.value(ground))
            ground = it.key();
    int inked = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qAbs(qGray(picture.pixel(x, y)) - qGray(ground)) > 24)
                ++inked;
    return inked;
}

} // namespace

class TestKivoSettingsWatermarkPage : public QObject
{
    Q_OBJECT

private slots:
    // The preview is an area of its own on the page, and the default watermark's text shows in it.
    void previewShowsTheDefaultWatermark_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("inked");
        QTest::newRow("a user") << QStringLiteral("Demo User 0000") << true;
        QTest::newRow("no text") << QString() << false;
    }

    void previewShowsTheDefaultWatermark()
    {
        QFETCH(QString, text);
        QFETCH(bool, inked);
        QWidget host;
        QString sheet;
        QVERIFY(KivoThemer::instance()->queryStyleSheet(QStringLiteral("settings"), sheet));
        host.setStyleSheet(sheet);
        auto *page = new KivoSettingsWatermarkPage(&host);
        page->setupUi();
        page->retranslate();
        page->setWatermarkText(text);
        // the room the settings window gives its pages
        page->setGeometry(0, 0, 413, 376);
        host.resize(page->size());
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        auto *preview = page->findChild<QLabel *>(QStringLiteral("watermark_preview"));
        QVERIFY(preview && preview->isVisible());
        QVERIFY2(preview->width() >= 120 && preview->height() >= 120,
                 qPrintable(QStringLiteral("%1x%2").arg(preview->width()).arg(preview->height())));
        auto *watermark = preview->findChild<KivoWindowWatermark *>();
        QVERIFY(watermark && watermark->isVisible());
        QCOMPARE(watermark->geometry(), preview->rect());
        QCOMPARE(watermark->text(), text);
        QCOMPARE(page->watermarkText(), text);
        // inside the area's frame
        const QImage inside = preview->grab(preview->rect().adjusted(4, 4, -4, -4)).toImage();
        QCOMPARE(inkedPixels(inside) > 200, inked);
    }
};

QTEST_MAIN(TestKivoSettingsWatermarkPage)
#include "tst_kivosettingswatermarkpage.moc"
