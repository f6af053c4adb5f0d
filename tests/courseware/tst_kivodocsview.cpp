// A loaded document's page tables, its page navigation and kind, and the view that lays its
// pages out, tracks the current and visual page, caches tile images first-in first-out and
// requests the tiles it lacks from the document library.

#include "courseware/kivodocsdocument.h"
#include "courseware/kivodocsview.h"
#include "courseware/kivodocumentservice.h"
#include "platform/kivodocs/testing/kivodocstesting.h"
#include "services/kivocoreservice.h"
#include "tests/support/kivoteststart.h"

#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <vector>

namespace {

// Page tables of one sub-file: every page one tile whose id is the page number.
struct DocsViewTables
{
    // Pages keep raw pointers into this vector, and file keeps one into pages. A copied instance
    // would still point at the vectors of its source, so the tables are built in place and outlive
    // the calls they are passed to.
    std::vector<KivoDocsTile> tiles;
    std::vector<KivoDocsPage> pages;
    KivoDocsSubFile file{};

    DocsViewTables(const QList<QSize> &sizes, const char *name = "sheet")
    {
        tiles.reserve(size_t(sizes.size()));
        for (int i = 0; i < sizes.size(); ++i)
            tiles.push_back({i + 1, sizes.at(i).width(), sizes.at(i).height()});
        // Runs only once the tile vector has its final size: a push_back that reallocated after
        // this point would leave the stored &tiles[i] dangling.
        for (int i = 0; i < sizes.size(); ++i)
            pages.push_back({1, i + 1, sizes.at(i).width(), sizes.at(i).height(), 0, &tiles[size_t(i)]});
        // Taken after the last push_back for the same reason; data() would change if pages grew
        // again.
        file.pages = pages.data();
        file.page_count = int(pages.size());
        // Copies at most one byte less than the array holds. As file was zeroed on construction,
        // the last byte stays 0 and a longer name is cut but still terminated.
        std::strncpy(file.name, name, sizeof(file.name) - 1);
    }
};

// Returns a plain list, so a data row can stream one more, differing size onto the equal ones.
QList<QSize> docsViewPages(int count, QSize size)
{
    return QList<QSize>() << QVector<QSize>(count, size).toList();
}

// Tightly packed buffer of four bytes per pixel: everything starts at 255, then the first byte of
// each pixel takes the given value. A 40 by 30 image takes 4800 bytes.
std::vector<uchar> docsViewPixels(int width, int height, uchar red)
{
    std::vector<uchar> pixels(size_t(width * height * 4), 255);
    for (size_t i = 0; i < pixels.size(); i += 4)
        pixels[i] = red;
    return pixels;
}

} // namespace

// All tests share the document service started once in initTestCase, while each builds its own
// document or view, so no test relies on another having run.
class TestKivoDocsView : public QObject
{
    Q_OBJECT

private slots:
    // The deployment is in place before the services start, and the misc service runs before the
    // document service. A failed check here makes Qt Test skip every test function.
    void initTestCase()
    {
        QVERIFY(KivoTestStart::useDeployment(m_dir.path(), "[deployment]\n"));
        KivoDocsTesting::reset();
        KivoDocsTesting::setDeterministic(true);
        QVERIFY(KivoTestStart::startAppMiscService());
        KivoCoreService::instance()->initDocumentService();
        QVERIFY(KivoCoreService::instance()->documentService());
    }

    // Takes the services down in the reverse order of their start, then resets the library's test
    // state.
    void cleanupTestCase()
    {
        KivoCoreService::instance()->uninitDocumentService();
        KivoCoreService::instance()->uninitAppMiscService();
        KivoDocsTesting::reset();
    }

    // Here delivered is the type the notice carries and kind the one the document ends up with.
    // Equal pages of 1920 by 1080 (height to width 0.5625) turn 8 into 1, while ratios of 1.0 and
    // 0.48 leave the type alone, as does one odd page. Types 16 and 4 keep their value even with
    // slide-shaped pages.
    void loadingSetsKind_data()
    {
        QTest::addColumn<QList<QSize>>("sizes");
        QTest::addColumn<int>("delivered");
        QTest::addColumn<int>("kind");
        QTest::newRow("wide pages of one size are slides") << docsViewPages(3, QSize(1920, 1080)) << 8 << 1;
        QTest::newRow("one page of another size")
            << (docsViewPages(2, QSize(1920, 1080)) << QSize(1920, 1000)) << 8 << 8;
        QTest::newRow("square pages") << docsViewPages(2, QSize(1000, 1000)) << 2 << 2;
        QTest::newRow("ratio of exactly 0.48") << docsViewPages(2, QSize(1000, 480)) << 2 << 2;
        QTest::newRow("images stay images") << docsViewPages(2, QSize(1920, 1080)) << 16 << 16;
        QTest::newRow("spreadsheets stay spreadsheets") << docsViewPages(2, QSize(1920, 1080)) << 4 << 4;
    }

    void loadingSetsKind()
    {
        QFETCH(QList<QSize>, sizes);
        QFETCH(int, delivered);
        QFETCH(int, kind);
        KivoDocsDocument document;
        // The id decides which notices the document takes, so it is set before the first one is
        // sent.
        document.setDocsId(QStringLiteral("k-1"));
        QSignalSpy status(&document, &KivoDocsDocument::statusChanged_doc);
        QSignalSpy count(&document, &KivoDocsDocument::pageCountChanged_doc);
        DocsViewTables tables(sizes);

        // Another document's notice changes nothing.
        emit KivoCoreService::instance()->documentService()->docsLoadDirectNotify(
            KivoDocsType(delivered), QStringLiteral("k-2"), &tables.file, 1);
        QCOMPARE(document.status(), KivoDocsDocument::Null);
        QVERIFY(status.isEmpty() && count.isEmpty());

        emit KivoCoreService::instance()->documentService()->docsLoadDirectNotify(
            KivoDocsType(delivered), QStringLiteral("k-1"), &tables.file, 1);
        // No event loop turn lies between the emit and these checks, so the document must take in
        // the tables during the emit itself.
        QCOMPARE(document.status(), KivoDocsDocument::Ready);
        QCOMPARE(document.docsType(), kind);
        QCOMPARE(status.count(), 1);
        // The signal carries the new page count as its first argument.
        QCOMPARE(count.first().first().toInt(), sizes.size());
        QCOMPARE(document.fileNames(), QStringList{QStringLiteral("sheet")});
        QCOMPARE(document.pageCount(), sizes.size());
        QCOMPARE(document.pageCount(QStringLiteral("other")), 0);
        // Page numbers start at 1, so page 2 is entry 1 of the list; one past the last page gives
        // an invalid size.
        QCOMPARE(document.pageSize(2), QSizeF(sizes.at(1)));
        QVERIFY(!document.pageSize(sizes.size() + 1).isValid());
        QCOMPARE(document.tileSize(99), QSizeF(-1, -1));
        QCOMPARE(document.pageOfTile(2), 2);
        QCOMPARE(document.virtualPageOf(0), 0);
    }

    // Covers the limits of page movement on five pages. setDocument hands the tables over
    // directly, without going through the service's notice.
    void navigatesPages()
    {
        KivoDocsDocument document;
        document.setDocsId(QStringLiteral("k-1"));
        DocsViewTables tables(docsViewPages(5, QSize(600, 800)));
        document.setDocument(KIVO_DOCS_TYPE_PDF, QStringLiteral("k-1"), &tables.file, 1);
        QSignalSpy changed(&document, &KivoDocsDocument::currentPageChanged_doc);

        // Page 6 of 5 is refused and the document stays on 0, where it starts.
        document.setCurrentPage(6, false);
        QCOMPARE(document.currentPage(), 0);
        // With true as second argument the page moves but no signal is sent.
        document.setCurrentPage(3, true);
        QCOMPARE(document.currentPage(), 3);
        QVERIFY(changed.isEmpty());
        document.setCurrentPage(5, false);
        document.goToNextPage();
        QCOMPARE(document.currentPage(), 5);
        QVERIFY(!document.hasNextPage());
        document.setCurrentPage(1, false);
        // Going back from page 1 leads to 0, the lowest position, rather than stopping at 1.
        document.goToPreviousPage();
        QCOMPARE(document.currentPage(), 0);
        QVERIFY(!document.hasPreviousPage());
        // The three signals are the moves to 5, to 1 and to 0. The refused page, the silent move
        // and the step past the end add none.
        QCOMPARE(changed.count(), 3);
    }

    void multiPageTracksCurrentAndVisualPage()
    {
        KivoDocsDocument document;
        document.setDocsId(QStringLiteral("k-1"));
        DocsViewTables tables(docsViewPages(3, QSize(400, 500)));
        document.setDocument(KIVO_DOCS_TYPE_PDF, QStringLiteral("k-1"), &tables.file, 1);

        KivoDocsView view;
        // Without frame, scroll bars and margins the viewport is exactly 800 by 600, which the
        // expected coordinates below rely on.
        view.setFrameShape(QFrame::NoFrame);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.resize(800, 600);
        view.setDocumentMargins(QMargins());
        // Cancels the screen's resolution so that one page unit is one pixel: at 96 dpi the zoom
        // is 0.75, and 0.75 * 96 / 72 = 1.
        view.setZoomFactor(72.0 / QGuiApplication::primaryScreen()->logicalDotsPerInch());
        view.setPageMode(KivoDocsView::MultiPage);
        view.setDocsDocument(&document);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Centred across the viewport: (800 - 400) / 2 = 200. Page 2 starts right where page 1
        // ends, so three pages make a height of 1500.
        QCOMPARE(view.pageGeometry(2), QRect(200, 500, 400, 500));
        QCOMPARE(view.documentSize(), QSize(400, 1500));

        // The viewport now shows 300 to 900: 200 pixels of page 1 and 400 of page 2, so page 2
        // becomes current. The top of page 3 stays 1000, being measured in the document and not
        // from the scroll position.
        view.verticalScrollBar()->setValue(300);
        QCOMPARE(document.currentPage(), 2);
        QCOMPARE(view.visualPage(false), 2);
        QCOMPARE(view.pageTop(3), 1000.0);

        // Tiles in sight are requested at their shown scale.
        KivoDocsTesting::clearJournal();
        view.viewport()->repaint();
        // Polls, since the request may reach the library after the repaint has returned.
        QTRY_VERIFY(!KivoDocsTesting::callsOf(QStringLiteral("kivo_docs_get_page_image")).isEmpty());
    }

    void lonePageIsCentredAndRendersOnce()
    {
        KivoDocsDocument document;
        document.setDocsId(QStringLiteral("k-1"));
        DocsViewTables tables(docsViewPages(1, QSize(400, 500)));
        document.setDocument(KIVO_DOCS_TYPE_PDF, QStringLiteral("k-1"), &tables.file, 1);

        KivoDocsView view;
        view.setFrameShape(QFrame::NoFrame);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.resize(800, 600);
        view.setDocumentMargins(QMargins());
        view.setZoomFactor(72.0 / QGuiApplication::primaryScreen()->logicalDotsPerInch());
        view.setPageMode(KivoDocsView::MultiPage);
        view.setDocsDocument(&document);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // A document shorter than the viewport is centred vertically too: (600 - 500) / 2 = 50.
        QCOMPARE(view.pageGeometry(1).top(), 50);

        QSignalSpy ready(&view, &KivoDocsView::renderReady_doc);
        QSignalSpy visual(&view, &KivoDocsView::visualPageChanged_doc);
        std::vector<uchar> pixels = docsViewPixels(40, 30, 10);
        // The image is cached before the paint that should show it. It is smaller than the 400 by
        // 500 tile, so the sizes need not match.
        view.setPageImageCache(QStringLiteral("k-1"), 1, 40, 30, pixels.data());
        view.viewport()->repaint();
        view.viewport()->repaint();
        // Two paints of the same tile report readiness once.
        QCOMPARE(ready.count(), 1);
        QVERIFY(!visual.isEmpty());
        QCOMPARE(visual.first().first().toInt(), 1);
    }

    void cachesFirstInFirstOut()
    {
        KivoDocsView view;
        // The limit is 3, yet a fourth tile still fits: tile 1 is dropped only when the fifth
        // arrives.
        QCOMPARE(view.cacheLimit(), 3);
        std::vector<uchar> pixels = docsViewPixels(4, 4, 10);
        for (uint tile = 1; tile <= 4; ++tile)
            view.setPageImageCache(QStringLiteral("k"), tile, 4, 4, pixels.data());
        QVERIFY(!view.cachedImage(1).isNull());
        view.setPageImageCache(QStringLiteral("k"), 5, 4, 4, pixels.data());
        QVERIFY(view.cachedImage(1).isNull());
        // Caching a tile that is already held replaces its image and pushes nothing out, so 2 to 5
        // all remain.
        view.setPageImageCache(QStringLiteral("k"), 2, 4, 4, pixels.data());
        for (int tile = 2; tile <= 5; ++tile)
            QVERIFY(!view.cachedImage(tile).isNull());

        // A thumbnail never replaces a full image; an unreadable file keeps what is there.
        QTemporaryDir dir;
        const QString full = dir.filePath(QStringLiteral("full.png"));
        const QString thumb = dir.filePath(QStringLiteral("thumb.png"));
        // The pixels are left unset, because only the image sizes are compared.
        QImage(8, 8, QImage::Format_RGB32).save(full);
        QImage(2, 2, QImage::Format_RGB32).save(thumb);
        view.setImageCache(QStringLiteral("k"), 7, 8, 8, full, false);
        QCOMPARE(view.cachedImage(7).size(), QSize(8, 8));
        view.setImageCache(QStringLiteral("k"), 7, 2, 2, thumb, true);
        QCOMPARE(view.cachedImage(7).size(), QSize(8, 8));
        // Passed as a full image, so it is the failed load and not the thumbnail rule that keeps
        // the 8 by 8 one.
        view.setImageCache(QStringLiteral("k"), 7, 2, 2, dir.filePath(QStringLiteral("missing.png")), false);
        QCOMPARE(view.cachedImage(7).size(), QSize(8, 8));
    }

private:
    // Deletes its folder on destruction; as a member it outlasts the services that run on the
    // deployment.
    QTemporaryDir m_dir;
};

// The views are widgets and need a GUI application. The moc file is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestKivoDocsView)
#include "tst_kivodocsview.moc"
