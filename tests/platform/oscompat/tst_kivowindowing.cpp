#include "platform/oscompat/kivowindowing.h"
#include "tests/support/kivologcapture.h"

#include <QtTest>
#include <QWidget>

class TestKivoWindowing : public QObject
{
    Q_OBJECT

private slots:
    void bringToFrontKeepsMaximised()
    {
        QWidget window;
        window.showMaximized();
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

    void refusesUnsafeUrls_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("file") << "file:///etc/passwd";
        QTest::newRow("no host") << "http:///path";
        QTest::newRow("javascript") << "javascript:alert(1)";
        QTest::newRow("custom scheme") << "rilo://login?token=secret";
    }

    void refusesUnsafeUrls()
    {
        QFETCH(QString, url);
        KivoLogCapture capture;
        QVERIFY(!kivoOpenExternalUrl(QUrl(url)));
        QVERIFY(capture.contains(QStringLiteral("refuse to open url")));
        QVERIFY(!capture.contains(QStringLiteral("secret")));
    }

    void noPrivacyPages()
    {
        QVERIFY(!openPrivacySettings(0));
        QVERIFY(!openFolder(QStringLiteral("/nonexistent/folder")));
    }
};

QTEST_MAIN(TestKivoWindowing)
#include "tst_kivowindowing.moc"
