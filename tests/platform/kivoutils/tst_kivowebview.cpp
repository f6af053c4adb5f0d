// The web view of the widget library: its page reports every navigation request, and a URL
// the bridge predicate takes is not loaded.

#include "platform/kivoutils/kivowebpage.h"
#include "platform/kivoutils/kivowebview.h"

#ifdef RILO_HAVE_WEBKIT
#include <QWebFrame>
#endif

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class TestKivoWebView : public QObject
{
    Q_OBJECT

private slots:
    void navigationReportedAndBridgeTakesUrls();
};

void TestKivoWebView::navigationReportedAndBridgeTakesUrls()
{
#ifdef RILO_HAVE_WEBKIT
    QTemporaryDir dir;
    for (const char *name : {"first.html", "taken.html", "second.html"}) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<html><body>page</body></html>");
    }
    const QUrl first = QUrl::fromLocalFile(dir.filePath("first.html"));
    const QUrl taken = QUrl::fromLocalFile(dir.filePath("taken.html"));
    const QUrl second = QUrl::fromLocalFile(dir.filePath("second.html"));

    KivoWebView view;
    QStringList asked;
    view.setJsBridgeFunc([&asked](const QString &url) {
        asked << url;
        return url.endsWith("taken.html");
    });
    view.setScrollbarVisible(Qt::Vertical, false);
    QCOMPARE(view.page()->mainFrame()->scrollBarPolicy(Qt::Vertical), Qt::ScrollBarAlwaysOff);
    QSignalSpy navigations(view.page(), &KivoWebPage::navigationRequest);
    QSignalSpy loaded(&view, &QWebView::loadFinished);

    view.load(first);
    QVERIFY(loaded.wait());
    QCOMPARE(navigations.count(), 1);
    QCOMPARE(navigations.at(0).at(0).toUrl(), first);

    view.load(taken);
    QTRY_COMPARE(navigations.count(), 2);
    QCOMPARE(navigations.at(1).at(0).toUrl(), taken);
    QCOMPARE(asked.last(), taken.toString());

    loaded.clear();
    view.load(second);
    QTRY_VERIFY(!loaded.isEmpty());
    QCOMPARE(view.url(), second);
    QCOMPARE(navigations.count(), 3);
#else
    QSKIP("built without Qt WebKit");
#endif
}

QTEST_MAIN(TestKivoWebView)
#include "tst_kivowebview.moc"
