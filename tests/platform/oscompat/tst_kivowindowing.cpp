/*
 * Exercises the desktop window helpers on real widgets and temporary files: raising a minimised
 * window, the stay-on-top flag, the window icon, and the calls that must be refused. Qt Test runs
 * the private slots in turn; the class has no fields, so they share nothing through it.
 * refusesUnsafeUrls runs once per row of refusesUnsafeUrls_data.
 */
#include "platform/oscompat/kivowindowing.h"
#include "tests/support/kivologcapture.h"

#include <QtTest>
#include <QTemporaryDir>
#include <QWidget>

class TestKivoWindowing : public QObject
{
    Q_OBJECT

private slots:
    void bringToFrontKeepsMaximised()
    {
        QWidget window;
        window.showMaximized();
        // OR adds the minimised bit and keeps the maximised one, so the checks below can tell
        // clearing one bit from resetting the whole state.
        window.setWindowState(window.windowState() | Qt::WindowMinimized);
        kivoBringToFront(&window);
        QVERIFY(!(window.windowState() & Qt::WindowMinimized));
        QVERIFY(window.windowState() & Qt::WindowMaximized);
        QVERIFY(window.isVisible());
    }

    void topmostFlag()
    {
        QWidget window;
        kivoSetTopmost(&window, true);
        QVERIFY(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        kivoSetTopmost(&window, false);
        QVERIFY(!window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    }

    void windowIconFromPng()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QImage picture(32, 32, QImage::Format_ARGB32);
        picture.fill(QColor(0x2F, 0x7D, 0xF6));
        const QString png = dir.filePath(QStringLiteral("icon.png"));
        QVERIFY(picture.save(png, "PNG"));
        // The same picture under another name is still read as PNG; a picture of another
        // format, or no file at all, leaves the icon alone.
        const QString unnamed = dir.filePath(QStringLiteral("icon"));
        QVERIFY(QFile::copy(png, unnamed));
        const QString bmp = dir.filePath(QStringLiteral("other.png"));
        // The name says PNG but the bytes are BMP, so the refusal below has to come from the
        // content.
        QVERIFY(picture.save(bmp, "BMP"));

        QWidget window;
        QVERIFY(kivoSetWindowIconPng(&window, png));
        QCOMPARE(window.windowIcon().availableSizes(), QList<QSize>{QSize(32, 32)});
        QCOMPARE(window.windowIcon().pixmap(32, 32).toImage().pixelColor(16, 16), QColor(0x2F, 0x7D, 0xF6));

        QWidget other;
        QVERIFY(kivoSetWindowIconPng(&other, unnamed));
        QVERIFY(!other.windowIcon().isNull());

        // An equal cacheKey after the refusals shows the icon was not replaced, even by one that
        // looks the same.
        const QIcon before = window.windowIcon();
        QVERIFY(!kivoSetWindowIconPng(&window, bmp));
        QVERIFY(!kivoSetWindowIconPng(&window, dir.filePath(QStringLiteral("missing.png"))));
        QVERIFY(!kivoSetWindowIconPng(nullptr, png));
        QCOMPARE(window.windowIcon().cacheKey(), before.cacheKey());
    }

    void refusesUnsafeUrls_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("file") << "file:///etc/passwd";
        // Here the scheme is an ordinary web one; the empty host alone must cause the refusal.
        QTest::newRow("no host") << "http:///path";
        QTest::newRow("javascript") << "javascript:alert(1)";
        QTest::newRow("custom scheme") << "rilo://login?token=secret";
    }

    void refusesUnsafeUrls()
    {
        QFETCH(QString, url);
        // Has to exist before the call, whose log line it must catch.
        KivoLogCapture capture;
        QVERIFY(!kivoOpenExternalUrl(QUrl(url)));
        QVERIFY(capture.contains(QStringLiteral("refuse to open url")));
        // Bites on the custom scheme row, whose query holds this word: the log may report the
        // refusal but not the query's value.
        QVERIFY(!capture.contains(QStringLiteral("secret")));
    }

    void noPrivacyPages()
    {
        QVERIFY(!openPrivacySettings(0));
        QVERIFY(!openFolder(QStringLiteral("/nonexistent/folder")));
    }
};

// QTEST_MAIN creates a QApplication here, which the QWidgets above need.
QTEST_MAIN(TestKivoWindowing)
#include "tst_kivowindowing.moc"
