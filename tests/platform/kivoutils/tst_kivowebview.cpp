// The web view of the widget library: its engine comes with the first view, its page reports
// every navigation request, and a URL the bridge predicate takes is not loaded.

#include "platform/kivoutils/kivowebpage.h"
#include "platform/kivoutils/kivowebview.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// True when a library whose file name contains `name` is mapped into this process.
bool libraryLoaded(const char *name)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}

// Counts the requests that go through it.
class CountingManager : public QNetworkAccessManager
{
public:
    int requests = 0;

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *data) override
    {
        ++requests;
        return QNetworkAccessManager::createRequest(op, request, data);
    }
};
} // namespace

class TestKivoWebView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        writePage(QStringLiteral("first.html"), "<html><body>first</body></html>");
        writePage(QStringLiteral("second.html"), "<html><body>second</body></html>");
    }

    // The browser engine comes with the first view, not with the widget library.
    void engineIsLoadedWithTheFirstView()
    {
        QVERIFY(!libraryLoaded("libQt5WebKit"));
        KivoWebView view;
        QVERIFY(view.hasEngine());
        QVERIFY(libraryLoaded("libQt5WebKit"));
    }

    void loadsAndReportsNavigation()
    {
        KivoWebView view;
        QSignalSpy navigations(view.page(), &KivoWebPage::navigationRequest);
        QSignalSpy finished(&view, &KivoWebView::loadFinished);
        view.load(pageUrl(QStringLiteral("first.html")));
        QVERIFY(finished.wait());
        QCOMPARE(finished.first().first().toBool(), true);
        QCOMPARE(navigations.size(), 1);
        QCOMPARE(navigations.first().first().toUrl(), pageUrl(QStringLiteral("first.html")));
        QCOMPARE(view.url(), pageUrl(QStringLiteral("first.html")));
    }

    // A URL the bridge takes is reported but not loaded; the view stays on its page.
    void bridgeTakesUrls()
    {
        KivoWebView view;
        QStringList seen;
        view.setJsBridgeFunc([&seen](const QString &url) {
            seen << url;
            return url.endsWith(QLatin1String("second.html"));
        });
        QSignalSpy navigations(view.page(), &KivoWebPage::navigationRequest);
        QSignalSpy finished(&view, &KivoWebView::loadFinished);
        view.load(pageUrl(QStringLiteral("first.html")));
        QVERIFY(finished.wait());
        view.load(pageUrl(QStringLiteral("second.html")));
        QTRY_COMPARE(navigations.size(), 2);
        QCOMPARE(seen, QStringList({pageUrl(QStringLiteral("first.html")).toString(),
                                    pageUrl(QStringLiteral("second.html")).toString()}));
        QCOMPARE(view.url(), pageUrl(QStringLiteral("first.html")));
    }

    void settingsAndNetworkManagerReachTheEngine()
    {
        KivoWebView view;
        KivoWebPage *page = view.page();
        page->setAttribute(KivoWebPage::JavascriptEnabled, false);
        QVERIFY(!page->testAttribute(KivoWebPage::JavascriptEnabled));
        page->setAttribute(KivoWebPage::JavascriptEnabled, true);
        QVERIFY(page->testAttribute(KivoWebPage::JavascriptEnabled));

        CountingManager manager;
        page->setNetworkAccessManager(&manager);
        QCOMPARE(page->networkAccessManager(), &manager);
        QSignalSpy finished(&view, &KivoWebView::loadFinished);
        view.load(pageUrl(QStringLiteral("first.html")));
        QVERIFY(finished.wait());
        QVERIFY(manager.requests > 0);
    }

private:
    void writePage(const QString &name, const QByteArray &html)
    {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(html);
    }

    QUrl pageUrl(const QString &name) const { return QUrl::fromLocalFile(dir.filePath(name)); }

    QTemporaryDir dir;
};

QTEST_MAIN(TestKivoWebView)
#include "tst_kivowebview.moc"
