// The widget that shows one courseware: its canvas layer over the whiteboard canvas, the
// document layer of a "pdf" payload, attaching and detaching, scroll positions published to
// and applied from the room (scaled fractions of the scrollable extent), the Up and Down keys,
// the page functions it installs into the model and its context menu.

#include "courseware/kivocoursewarecanvasview.h"
#include "courseware/kivocoursewarefactoryprivate.h"
#include "courseware/kivocoursewaremodel.h"
#include "courseware/kivocoursewaremodelprivate.h"
#include "courseware/kivocoursewarewidget.h"
#include "courseware/kivodocsdocument.h"
#include "courseware/kivodocsview.h"
#include "courseware/kivodocumentservice.h"
#include "platform/kivodocs/testing/kivodocstesting.h"
#include "platform/kivoroomengine/kivosharingmodulemodelqt.h"
#include "platform/kivoutils/kivofloatscrollbar.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "platform/kivowhiteboard/kivowhiteboardmanager.h"
#include "platform/kivowhiteboard/testing/kivowhiteboardtesting.h"
#include "services/kivocoreservice.h"
#include "app/kivouitexts.h"
#include "platform/kivoutils/kivomenu.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivoscopedtimescale.h"
#include "tests/support/kivoteststart.h"

#include <QJsonDocument>
#include <QScrollBar>
#include <QWheelEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <vector>

namespace {

// The room carries content and extra info as text, so the maps of the tests are written as compact
// JSON.
QString cwWidgetJson(const QVariantMap &map)
{
    return QString::fromUtf8(QJsonDocument::fromVariant(map).toJson(QJsonDocument::Compact));
}

// A courseware module as the room hands it over.
SharingModuleModel cwWidgetModule(const QVariantMap &content, int scrollMode, const QString &payload, uint reserved = 0,
                                  quint64 id = 42)
{
    QVariantMap style{{"scroll_mode", scrollMode}};
    // A plain board has no payload key at all, rather than an empty one.
    if (!payload.isEmpty())
        style.insert("payload", payload);
    const QVariantMap sharing{{"creator_id", "u1"}, {"creator_name", "Ann"}, {"creator_role", 1}, {"default_style", style}};
    SharingModuleModel module(new KivoSharingModuleModelQt({{kKivoSharingModuleId, id},
                                                            {kKivoSharingModuleType, 1002u},
                                                            {kKivoSharingModuleSubType, 10u},
                                                            {kKivoSharingModuleTitle, QStringLiteral("Plan")},
                                                            {kKivoSharingModuleContent, cwWidgetJson(content)},
                                                            {kKivoSharingModuleExtraInfo, cwWidgetJson({{"sharing_params", sharing}})},
                                                            {kKivoSharingModuleReserved, reserved}}));
    // The module holds only JSON text. These functions turn it into maps, so they are set before a
    // courseware model gets the module.
    module->setParseContentParamsFunc(&KivoCoursewareFactoryPrivate::parseContentToMap);
    module->setParseExtraInfoParamsFunc(&KivoCoursewareFactoryPrivate::parseExtraInfoToMap);
    return module;
}

// With the default five pages and the horizontal scale of 1000, one page of the board is 200
// positions wide.
QVariantMap cwWidgetBoard(const QString &canvas, uint pages = 5)
{
    return {{"whiteboard_metadata", QVariantMap{{"canvas_name", canvas}, {"page_count", pages}}}};
}

// The document and the canvas get the same page count. The share token is derived from the id, so
// "k-layer" gives "tok-k-layer".
QVariantMap cwWidgetDocument(const QString &docsId, const QString &canvas, uint pages, int fileType = 8)
{
    return {{"file_metadata", QVariantMap{{"docs_file_id", docsId}, {"file_type", fileType}, {"page_count", pages},
                                          {"share_token", "tok-" + docsId}}},
            {"whiteboard_metadata", QVariantMap{{"canvas_name", canvas}, {"page_count", pages}}}};
}

CoursewareModel cwWidgetModel(const SharingModuleModel &module)
{
    CoursewareModel model(new KivoCoursewareModel(true));
    model->attachSharingModule(module);
    return model;
}

// Page tables of one sub-file: every page one tile whose id is the page number.
struct CwWidgetTables
{
    // The pages point into this vector and the file points into the pages. A copy of the struct
    // would still point into the original, so it is used in place.
    std::vector<KivoDocsTile> tiles;
    std::vector<KivoDocsPage> pages;
    KivoDocsSubFile file{};

    CwWidgetTables(int count, QSize size)
    {
        tiles.reserve(size_t(count));
        for (int i = 0; i < count; ++i)
            tiles.push_back({i + 1, size.width(), size.height()});
        // Addresses of tiles are taken only after the last tile is in. A push_back to the tiles
        // after this could move them and leave the pages with dangling pointers.
        for (int i = 0; i < count; ++i)
            pages.push_back({1, i + 1, size.width(), size.height(), 0, &tiles[size_t(i)]});
        // Taken after the last page for the same reason: the vector must not grow any more.
        file.pages = pages.data();
        file.page_count = count;
        // The file was zeroed on creation, so leaving out the last byte keeps the name terminated
        // whatever its length.
        std::strncpy(file.name, "sheet", sizeof(file.name) - 1);
    }
};

// The document library delivers the document's page tables.
void cwWidgetDeliver(const QString &docsId, int count, QSize pageSize, KivoDocsType type = KivoDocsType(8))
{
    // The tables live until this function returns. A receiver has to read or copy them during the
    // emit.
    CwWidgetTables tables(count, pageSize);
    emit KivoCoreService::instance()->documentService()->docsLoadDirectNotify(type, docsId, &tables.file, 1);
}

// What the model hands to the room: the boxed positions, in order.
struct CwWidgetPublished
{
    QList<uint> boxes;
    // Set to false to play a room that refuses the position.
    bool accept = true;
    void install(const CoursewareModel &model)
    {
        // The box is recorded before the answer is given, so refused attempts appear in the list
        // too.
        model->privateModel()->publishFunc = [this](uint, uint newBox, KivoCoursewareModel::WeakModel) {
            boxes.append(newBox);
            return accept;
        };
    }
};

// The count covers loads of earlier tests as well, so tests compare it with a value taken
// beforehand instead of a fixed number.
int cwWidgetLoads()
{
    return KivoDocsTesting::callsOf(QStringLiteral("kivo_docs_load")).size();
}

} // namespace

// Each test builds a courseware from room-style module data, attaches it to a widget and then
// plays the outside world: the document library through docsLoadDirectNotify, the room through
// scrollValueChanged_p or the reserved field, and the user through bars, keys, wheel and menu.
// Results are read from the bars, the model's publish function, the journals of the test doubles
// and the log. The services start once in initTestCase and are shared by the tests, so documents
// and canvases are kept apart by their names. Work done by timers or deferred deletion is awaited
// with QTRY checks.
class TestKivoCoursewareWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Signal spies store arguments as QVariant, and a test below reads a CoursewareModel back
        // from one, so the type has to be registered first.
        KivoCoursewareModel::registerMetaType();
        QVERIFY(KivoTestStart::useDeployment(m_dir.path(), "[deployment]\n"));
        // The library double is put into a known state before the document service starts to use
        // it.
        KivoDocsTesting::reset();
        KivoDocsTesting::setDeterministic(true);
        QVERIFY(KivoTestStart::startAppMiscService());
        KivoCoreService::instance()->initDocumentService();
        QVERIFY(KivoCoreService::instance()->documentService());
        KivoWhiteboardTesting::reset();
        // This board is shared by several tests. At 6400 pixels for five pages, each page is 1280
        // wide.
        QVERIFY(KivoWhiteboardTesting::injectCanvas(QStringLiteral("board_1"), QSize(6400, 720), true));
    }

    void cleanupTestCase()
    {
        // The services go down in the reverse order of their start, and the library double is
        // reset only when nothing uses it any more.
        KivoCoreService::instance()->uninitDocumentService();
        KivoCoreService::instance()->uninitAppMiscService();
        KivoDocsTesting::reset();
    }

    void attachShowsTheCanvasAndDetachDropsIt()
    {
        KivoCoursewareWidget widget;
        QCOMPARE(widget.objectName(), QStringLiteral("interactive_canvas_view"));
        QVERIFY(!widget.canvasView());
        const CoursewareModel model = cwWidgetModel(cwWidgetModule(cwWidgetBoard("board_1"), 4, QString()));
        widget.attachCourseware(model);
        QCOMPARE(widget.courseware(), model);
        QVERIFY(widget.canvasView());
        QVERIFY(!widget.docsView());
        // A plain board has no document to wait for, so its scene is in place as soon as
        // attachCourseware returns.
        QCOMPARE(widget.canvasView()->scene(), static_cast<QGraphicsScene *>(model->canvas().data()));

        KivoLogCapture log;
        QPointer<KivoCoursewareCanvasView> view = widget.canvasView();
        // Attaching the same model again must keep the existing view, not rebuild it. The log text
        // is matched letter for letter, spelling included.
        widget.attachCourseware(model);
        QVERIFY(log.contains(QStringLiteral("dumplicate courseware model, ignore")));
        QCOMPARE(widget.canvasView(), view.data());

        // A null model counts as a detach.
        widget.attachCourseware(CoursewareModel());
        QVERIFY(log.contains(QStringLiteral("null courseware model, detach current, ignore")));
        QVERIFY(!widget.courseware());
        QVERIFY(!widget.canvasView());
        // The widget forgets the view at once, but the object itself may go only when the event
        // loop runs, hence the wait on the guarded pointer.
        QTRY_VERIFY(!view);
    }

private:
    // A "pdf" courseware whose document (portrait pages unless asked) has arrived.
    CoursewareModel attachDocument(KivoCoursewareWidget &widget, const QString &docsId, int scrollMode, int pages = 3,
                                   QSize pageSize = QSize(1000, 1400), int fileType = 8)
    {
        const QString canvas = "board_" + docsId;
        // The canvas has to exist under its name before the courseware that refers to it is
        // attached.
        KivoWhiteboardTesting::injectCanvas(canvas, QSize(1000, 1400), false);
        // The payload is in upper case here and in lower case in loadFailures; both spellings have
        // to lead to a document load.
        const CoursewareModel model
            = cwWidgetModel(cwWidgetModule(cwWidgetDocument(docsId, canvas, uint(pages), fileType), scrollMode, "PDF"));
        widget.attachCourseware(model);
        // Delivered only after attaching, because the widget's document must already be there to
        // pick up the notification for its id.
        cwWidgetDeliver(docsId, pages, pageSize, KivoDocsType(fileType));
        return model;
    }

private slots:
    void documentLayerUnderTheCanvas()
    {
        KivoCoursewareWidget widget;
        // Taken before attaching, since attaching is what asks for the document.
        const int loadsBefore = cwWidgetLoads();
        const CoursewareModel model = attachDocument(widget, "k-layer", 2);
        QVERIFY(widget.docsView());
        QCOMPARE(widget.docsView()->objectName(), QStringLiteral("pdfview"));
        QCOMPARE(widget.docsView()->zoomMode(), KivoDocsView::FitToWidth);
        QCOMPARE(widget.docsView()->pageMode(), KivoDocsView::MultiPage);
        QCOMPARE(widget.docsDocument()->status(), KivoDocsDocument::Ready);
        QCOMPARE(widget.docsDocument()->docsId(), QStringLiteral("k-layer"));
        // The document is asked for with the share token.
        QCOMPARE(cwWidgetLoads(), loadsBefore + 1);
        QCOMPARE(KivoDocsTesting::callsOf(QStringLiteral("kivo_docs_load")).last().args.first().toString(),
                 QStringLiteral("k-layer"));
        QCOMPARE(model->pageCount(), 3u);
        QVERIFY(widget.isScrollSyncTimerActive());

        // The first painted image makes the layers prepared: the canvas is shown.
        QSignalSpy ready(&widget, &KivoCoursewareWidget::coursewareRenderReady);
        // Emitted by hand in place of a real paint, so the test does not depend on rendering.
        emit widget.docsView()->renderReady_doc();
        QCOMPARE(ready.count(), 1);
        QCOMPARE(ready.first().first().value<CoursewareModel>(), model);
        QCOMPARE(widget.canvasView()->scene(), static_cast<QGraphicsScene *>(model->canvas().data()));

        // Guarded pointers are taken before detaching, because the widget's own accessors are null
        // right afterwards while deletion may still be pending.
        QPointer<KivoDocsView> docs = widget.docsView();
        QPointer<KivoDocsDocument> document = widget.docsDocument();
        widget.detachCourseware();
        QVERIFY(!widget.docsView() && !widget.docsDocument() && !widget.isScrollSyncTimerActive());
        QTRY_VERIFY(!docs && !document);
    }

    void localScrollIsPublishedOnce()
    {
        // Publishing waits for a timer tick. The scale is set before attachDocument starts that
        // timer, so the test need not sit through the real interval.
        KivoScopedTimeScale fast(0.02);
        KivoCoursewareWidget widget;
        const CoursewareModel model = attachDocument(widget, "k-local", 2);
        CwWidgetPublished published;
        published.install(model);
        // Stands in for the document view reporting its layout. The last three numbers become the
        // bar's minimum, maximum and page step, an extent of 900 + 100 = 1000.
        emit widget.docsView()->sizeChanged_doc(QRect(0, 0, 400, 300), QSize(400, 1000), 0, 900, 100);
        KivoFloatScrollBar *bar = widget.canvasView()->scrollBar(Qt::Vertical);
        QCOMPARE(bar->maximum(), 900);
        QCOMPARE(bar->pageStep(), 100);
        QVERIFY(widget.canvasView()->isScrollBarEnabled(Qt::Vertical));

        // The position is the share of the whole extent, page step included, times 100000: 450 /
        // 1000 gives 45000. It is pending at once and published at a later tick.
        bar->setValue(450);
        QCOMPARE(widget.pendingScrollPos(), 45000u);
        QTRY_COMPARE(published.boxes, QList<uint>{45000u});
        QCOMPARE(widget.publishedScrollPos(), 45000u);

        // Ticks without a move publish nothing; the next move is published once.
        bar->setValue(900);
        QCOMPARE(widget.pendingScrollPos(), 90000u);
        QTRY_COMPARE(published.boxes, (QList<uint>{45000u, 90000u}));

        // A position the room refuses stays pending and is tried again.
        published.accept = false;
        bar->setValue(300);
        // Two accepted boxes plus at least two refused tries of 300 / 1000. Further retries may
        // come in meanwhile, so only entries three and four are compared.
        QTRY_VERIFY(published.boxes.size() >= 4);
        QCOMPARE(published.boxes.mid(2, 2), (QList<uint>{30000u, 30000u}));
        // A refusal must not move the published position, which still names the last one the room
        // accepted.
        QCOMPARE(widget.publishedScrollPos(), 90000u);
    }

    void remotePositionMovesBothBars_data()
    {
        QTest::addColumn<int>("scrollMode");
        QTest::addColumn<uint>("value");
        QTest::addColumn<int>("canvasValue");
        QTest::addColumn<int>("docsValue");
        // Half of each bar's own extent: 0.5 * (900 + 100) = 500 on the canvas and 0.5 * (1900 +
        // 100) = 1000 on the document.
        QTest::newRow("vertical, scale 100000") << 2 << 50000u << 500 << 1000;
        // The horizontal mode counts in thousandths, so 500 is the same half way as 50000 above.
        QTest::newRow("horizontal, scale 1000") << 4 << 500u << 500 << 1000;
        // In this mode the position belongs to no bar, so both stay at 0 and nothing is logged.
        QTest::newRow("no synchronised bar") << 1 << 500u << 0 << 0;
    }

    void remotePositionMovesBothBars()
    {
        QFETCH(int, scrollMode);
        QFETCH(uint, value);
        QFETCH(int, canvasValue);
        QFETCH(int, docsValue);
        KivoCoursewareWidget widget;
        const CoursewareModel model = attachDocument(widget, QStringLiteral("k-remote%1").arg(scrollMode), scrollMode);
        CwWidgetPublished published;
        published.install(model);
        const Qt::Orientation orient = scrollMode == 4 ? Qt::Horizontal : Qt::Vertical;
        // The document layer gives the vertical bar its range; the horizontal one is the view's.
        if (orient == Qt::Vertical)
            emit widget.docsView()->sizeChanged_doc(QRect(0, 0, 400, 300), QSize(400, 1000), 0, 900, 100);
        else
            widget.canvasView()->enableScrollBar(orient, true, 0, 900, 100);
        QScrollBar *docsBar = orient == Qt::Vertical ? widget.docsView()->verticalScrollBar()
                                                     : widget.docsView()->horizontalScrollBar();
        // The document bar gets a different range on purpose. A value copied from one bar to the
        // other would then fail, while a fraction applied to each passes.
        docsBar->setRange(0, 1900);
        docsBar->setPageStep(100);

        KivoLogCapture log;
        // Plays the room's new position without going through the module.
        emit model->privateModel()->scrollValueChanged_p(value);
        QCOMPARE(widget.canvasView()->scrollBar(orient)->value(), canvasValue);
        QCOMPARE(docsBar->value(), docsValue);
        QCOMPARE(log.contains(QStringLiteral("move the scrollbar")), scrollMode != 1);
        // A remote position is never published back.
        QCOMPARE(widget.pendingScrollPos(), 0u);
        QVERIFY(published.boxes.isEmpty());
    }

    void hotKeys_data()
    {
        QTest::addColumn<QSize>("pageSize");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("from");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<int>("to");
        // A key moves the bar by 20: 10 - 20 stops at 0, 500 - 20 gives 480, and 890 + 20 stops at
        // 900.
        QTest::newRow("up near the top") << QSize(1000, 1400) << "Up" << 10 << true << 0;
        QTest::newRow("up") << QSize(1000, 1400) << "Up" << 500 << true << 480;
        QTest::newRow("down near the end") << QSize(1000, 1400) << "Down" << 890 << true << 900;
        QTest::newRow("left is not ours") << QSize(1000, 1400) << "Left" << 500 << false << 500;
        // With landscape pages the key is reported as handled although the bar does not move, so a
        // caller cannot take handled to mean scrolled.
        QTest::newRow("slides take every key") << QSize(1920, 1080) << "Left" << 500 << true << 500;
        QTest::newRow("slides do not scroll") << QSize(1920, 1080) << "Down" << 500 << true << 500;
    }

    void hotKeys()
    {
        QFETCH(QSize, pageSize);
        QFETCH(QString, key);
        QFETCH(int, from);
        QFETCH(bool, handled);
        QFETCH(int, to);
        KivoCoursewareWidget widget;
        attachDocument(widget, "k-keys", 2, 3, pageSize);
        // The range is set directly, so the expected values do not depend on how the pages are
        // laid out.
        widget.canvasView()->enableScrollBar(Qt::Vertical, true, 0, 900, 100);
        KivoFloatScrollBar *bar = widget.canvasView()->scrollBar(Qt::Vertical);
        bar->setValue(from);
        QCOMPARE(widget.handleHotKey(key), handled);
        QCOMPARE(bar->value(), to);
    }

    // The wheel over the canvas scrolls a paged document (a notch: three arrow-key steps), within
    // its range; slides and Ctrl (zoom) are left alone.
    void wheelScrollsTheDocument_data()
    {
        QTest::addColumn<QSize>("pageSize");
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        // A notch is 120 units and three steps of 20, so 60 down. The finer -40 is a third of that
        // and moves 20.
        QTest::newRow("a notch down") << QSize(1000, 1400) << -120 << 0 << 0 << 60;
        QTest::newRow("a notch up") << QSize(1000, 1400) << 120 << 0 << 500 << 440;
        QTest::newRow("a fine wheel") << QSize(1000, 1400) << -40 << 0 << 0 << 20;
        // 880 + 60 would be 940, so the bar stops at its maximum of 900.
        QTest::newRow("not past the end") << QSize(1000, 1400) << -120 << 0 << 880 << 900;
        QTest::newRow("Ctrl zooms") << QSize(1000, 1400) << -120 << int(Qt::ControlModifier) << 100 << 100;
        QTest::newRow("slides stay") << QSize(1920, 1080) << -120 << 0 << 100 << 100;
    }

    void wheelScrollsTheDocument()
    {
        QFETCH(QSize, pageSize);
        QFETCH(int, delta);
        QFETCH(int, modifiers);
        QFETCH(int, from);
        QFETCH(int, to);
        KivoCoursewareWidget widget;
        attachDocument(widget, "k-wheel", 2, 3, pageSize);
        widget.canvasView()->enableScrollBar(Qt::Vertical, true, 0, 900, 100);
        KivoFloatScrollBar *bar = widget.canvasView()->scrollBar(Qt::Vertical);
        bar->setValue(from);
        QWidget *viewport = widget.canvasView()->viewport();
        const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
        // Only the angle delta is filled in and the pixel delta stays null, as with an ordinary
        // mouse wheel.
        QWheelEvent wheel(at, viewport->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::KeyboardModifiers(modifiers), Qt::NoScrollPhase, false);
        // A scroll area receives wheel events through its viewport, so the event is sent there and
        // not to the view.
        QApplication::sendEvent(viewport, &wheel);
        QCOMPARE(bar->value(), to);
    }

    void hotKeysNeedTheDocumentLayer()
    {
        KivoCoursewareWidget widget;
        // Two cases have no document layer: no courseware at all, and a plain board. Neither may
        // claim the key.
        QVERIFY(!widget.handleHotKey(QStringLiteral("Up")));
        widget.attachCourseware(cwWidgetModel(cwWidgetModule(cwWidgetBoard("board_1"), 2, QString())));
        QVERIFY(!widget.handleHotKey(QStringLiteral("Down")));
    }

    void wholeBoardPageFunctions()
    {
        KivoCoursewareWidget widget;
        const CoursewareModel model = cwWidgetModel(cwWidgetModule(cwWidgetBoard("board_1", 5), 4, QString()));
        widget.attachCourseware(model);
        KivoCoursewareModelPrivate *p = model->privateModel();
        // The functions are stored inside the model and take a weak reference, so they do not keep
        // the model alive through itself.
        const auto weak = model.toWeakRef();
        // Pages of positions (scale 1000 over 5 pages).
        QCOMPARE(p->pageTextFunc(0, weak), 1);
        QCOMPARE(p->pageTextFunc(200, weak), 2);
        QCOMPARE(p->pageTextFunc(800, weak), 5);
        QCOMPARE(p->pageTextFunc(1000, weak), 5);
        // From 400, the start of page 3, one page back is 200 and one page on is 600.
        QCOMPARE(p->prevPosFunc(400, weak), 200);
        QCOMPARE(p->nextPosFunc(400, weak), 600);
        // Skipping goes the other way, from page to position: (3 - 1) * 200 = 400.
        QCOMPARE(p->skipPosFunc(3, weak), 400);
        QVERIFY(p->canFlipPrevFunc(200, weak));
        QVERIFY(!p->canFlipPrevFunc(0, weak));
        QVERIFY(p->canFlipNextFunc(600, weak));
        // 800 is already the start of the last page, so there is nothing to flip to.
        QVERIFY(!p->canFlipNextFunc(800, weak));
        QVERIFY(p->canSkipFunc(5, weak));
        QVERIFY(!p->canSkipFunc(6, weak));
        // Pages count from 1, so 0 is refused just like 6.
        QVERIFY(!p->canSkipFunc(0, weak));

        // Detaching gives the model its own functions back.
        widget.detachCourseware();
        // The model's own function returns the position itself, 200, where the widget's gave page
        // 2.
        QCOMPARE(p->pageTextFunc(200, weak), 200);
    }

    void documentPageFunctions()
    {
        KivoCoursewareWidget widget;
        const CoursewareModel model = attachDocument(widget, "k-pages", 2, 4);
        KivoCoursewareModelPrivate *p = model->privateModel();
        const auto weak = model.toWeakRef();
        KivoDocsDocument *document = widget.docsDocument();
        QCOMPARE(p->pageCountFunc(weak), 4u);
        // The position passed to these functions stays 0 throughout. For a document the answers
        // follow its current page, which is why canFlipPrevFunc changes its answer below for the
        // same argument.
        document->setCurrentPage(1, true);
        QVERIFY(!p->canFlipPrevFunc(0, weak));
        QVERIFY(p->canFlipNextFunc(0, weak));
        // Skipping moves the document; a page beyond the end keeps the current one.
        p->skipPosFunc(3, weak);
        QCOMPARE(document->currentPage(), 3);
        // The function returns the page the document ends up on, so a refused skip to 9 yields 3.
        QCOMPARE(p->skipPosFunc(9, weak), 3);
        QCOMPARE(document->currentPage(), 3);
        QVERIFY(p->canFlipPrevFunc(0, weak));
        p->nextPosFunc(0, weak);
        QCOMPARE(document->currentPage(), 4);
        QVERIFY(!p->canFlipNextFunc(0, weak));
        // On the last page the next step goes nowhere and returns 4 again.
        QCOMPARE(p->nextPosFunc(0, weak), 4);
        p->prevPosFunc(0, weak);
        QCOMPARE(document->currentPage(), 3);
    }

    void contextMenu_data()
    {
        QTest::addColumn<uint>("pages");
        QTest::addColumn<uint>("position");
        QTest::addColumn<bool>("previous");
        QTest::addColumn<bool>("next");
        QTest::newRow("one page") << 1u << 0u << false << false;
        QTest::newRow("page 1 of 5") << 5u << 0u << false << true;
        // Of 1000 positions over 5 pages, 400 is the start of page 3 and has neighbours on both
        // sides. 800 is page 5, with none after it.
        QTest::newRow("page 3 of 5") << 5u << 400u << true << true;
        QTest::newRow("page 5 of 5") << 5u << 800u << true << false;
    }

    void contextMenu()
    {
        QFETCH(uint, pages);
        QFETCH(uint, position);
        QFETCH(bool, previous);
        QFETCH(bool, next);
        KivoCoursewareWidget widget;
        // The starting position travels in the module's reserved field, boxed together with the
        // scroll mode, as a member joining later would find it.
        const CoursewareModel model = cwWidgetModel(cwWidgetModule(
            cwWidgetBoard("board_1", pages), 4, QString(), KivoCoursewareModel::boxValue(4, position, 0)));
        model->connectActions(2);
        widget.attachCourseware(model);
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
        // sendEvent delivers the event before it returns, so the menu can be looked up right away.
        QApplication::sendEvent(&widget, &event);
        KivoMenu *menu = widget.findChild<KivoMenu *>(QStringLiteral("courseware_menu"));
        QVERIFY(menu);
        QCOMPARE(menu->findChild<QAction *>(QStringLiteral("previous_page"))->isEnabled(), previous);
        QCOMPARE(menu->findChild<QAction *>(QStringLiteral("next_page"))->isEnabled(), next);
        QAction *close = menu->findChild<QAction *>(QStringLiteral("end_share_opened_file"));
        QVERIFY(close && close->isEnabled());
        QSignalSpy closing(&widget, &KivoCoursewareWidget::closeRequested);
        close->trigger();
        QCOMPARE(closing.count(), 1);
        menu->close();
        // The closed menu may be deleted only later. It has to be gone before the disabled case,
        // whose search would otherwise find this one.
        QTRY_VERIFY(!widget.findChild<KivoMenu *>(QStringLiteral("courseware_menu")));

        // A courseware the member may not operate has no menu.
        KivoLogCapture log;
        model->setEnabled(false);
        QApplication::sendEvent(&widget, &event);
        QVERIFY(!widget.findChild<KivoMenu *>(QStringLiteral("courseware_menu")));
        QVERIFY(log.contains(QStringLiteral("cw model is DISABLE, abort popup menu")));
    }

    void loadFailures()
    {
        // Notices pile up across tests, so old ones are cleared before the texts are searched.
        KivoUtilsTesting::reset();
        KivoCoursewareWidget widget;
        // Not enough free space: a notice and no indicator.
        KivoDocsTesting::scriptNext(QStringLiteral("kivo_docs_load"), KivoDocsScript::failing(KIVO_DOCS_ERR_FREE_SPACE_LIMIT));
        widget.attachCourseware(cwWidgetModel(cwWidgetModule(cwWidgetDocument("k-full", "board_1", 3), 2, "pdf")));
        KivoDocsTesting::pump();
        QTRY_VERIFY(KivoUtilsTesting::noticeTexts().contains(kText_file_open_warning_free_space_limit));
        QVERIFY(!KivoUtilsTesting::noticeTexts(QStringLiteral("indicator")).contains(kText_file_load_failed));

        // Any other failure: the indicator, whose button loads again.
        KivoCoursewareWidget other;
        KivoDocsTesting::scriptNext(QStringLiteral("kivo_docs_load"), KivoDocsScript::failing(KIVO_DOCS_ERR_RENDER));
        other.attachCourseware(cwWidgetModel(cwWidgetModule(cwWidgetDocument("k-fail", "board_1", 3), 2, "pdf")));
        KivoDocsTesting::pump();
        QTRY_VERIFY(KivoUtilsTesting::noticeTexts(QStringLiteral("indicator")).contains(kText_file_load_failed));
        // Counted after the failed load, so the extra one can come only from the retry button.
        const int loads = cwWidgetLoads();
        QVERIFY(KivoUtilsTesting::clickDialogButton(QStringLiteral("indicator"), kText_retry));
        QCOMPARE(cwWidgetLoads(), loads + 1);
        // The script covered one load only, so the retry does not fail and the indicator must go
        // away.
        QTRY_VERIFY(!KivoUtilsTesting::findDialog(QStringLiteral("indicator")));
        KivoUtilsTesting::reset();
    }

    void waitStateHoldsLoading()
    {
        KivoCoursewareWidget widget;
        const CoursewareModel model = attachDocument(widget, "k-wait", 2);
        // Cleared so that the wait entry found below belongs to this call and not to earlier work
        // on the canvas.
        KivoWhiteboardTesting::clearJournal();
        const int loads = cwWidgetLoads();
        widget.onWaitStateChanged(true);
        QVERIFY(KivoWhiteboardTesting::journal().contains(QStringLiteral("canvasWaitState(board_k-wait, 1)")));
        // A refresh during the wait must not reach the document library.
        widget.refresh(false);
        QCOMPARE(cwWidgetLoads(), loads);
        // Leaving the wait state loads again.
        widget.onWaitStateChanged(false);
        QCOMPARE(cwWidgetLoads(), loads + 1);
        // Repeating the same state is no change and must not load a second time.
        widget.onWaitStateChanged(false);
        QCOMPARE(cwWidgetLoads(), loads + 1);
    }

    void blankCanvasWaitsForItsWidth()
    {
        KivoCoursewareWidget widget;
        widget.resize(400, 300);
        widget.show();
        // The test works with real widget sizes, so the window has to be up before it is resized.
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        widget.attachCourseware(cwWidgetModel(cwWidgetModule(cwWidgetBoard("board_1"), 4, QString())));
        KivoLogCapture log;
        KivoWhiteboardTesting::clearJournal();
        {
            // Ticks run by hand: the timer itself waits far longer than the test.
            KivoScopedTimeScale slow(1000);
            // The interval is fixed when the timer starts, so the slow scale can end with this
            // block and the long wait remains.
            widget.startBlankCanvasLoadTimer();
        }
        // The slot is called by name through the meta-object system. A failing QVERIFY in here
        // leaves only the lambda, so the test records the failure and carries on.
        const auto tick = [&widget]() {
            QVERIFY(QMetaObject::invokeMethod(&widget, "onBlankCanvasLoadGraphicsTimeout"));
        };
        // Each tick compares the width with the last one seen. 400 to 500 and 500 to 600 are real
        // changes, so the wait starts over with the new size; 600 to 604 is small enough to count
        // as settled.
        widget.resize(500, 300);
        tick();
        QVERIFY(log.contains(QStringLiteral("reset rect(500,300)")));
        widget.resize(600, 300);
        tick();
        QVERIFY(log.contains(QStringLiteral("reset rect(600,300)")));
        QVERIFY(!log.contains(QStringLiteral("rect is ready")));
        widget.resize(604, 300);
        tick();
        QVERIFY(log.contains(QStringLiteral("whiteboard's widget rect is ready, refresh")));
        // The drawings load some time after the refresh, so the journal is polled.
        QTRY_VERIFY(KivoWhiteboardTesting::journal().contains(QStringLiteral("canvasLoadGraphics(board_1)")));

        // The timer itself: a settled width ends the wait at its first tick.
        log.clear();
        KivoScopedTimeScale fast(0.05);
        widget.startBlankCanvasLoadTimer();
        QTRY_VERIFY(log.contains(QStringLiteral("whiteboard's widget rect is ready, refresh")));
        QVERIFY(!log.contains(QStringLiteral("reset rect")));
    }

    void aPageTurnedRightAfterOpeningStays()
    {
        // The room turns the board to its second page before the widget has put the position
        // it found on opening in place: the board stays on the second page.
        KivoCoursewareWidget widget;
        widget.resize(400, 300);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        const CoursewareModel model = cwWidgetModel(cwWidgetModule(cwWidgetBoard("board_1", 5), 4, QString()));
        KivoLogCapture log;
        widget.attachCourseware(model);
        // Position 200 of 1000 is the start of the second of five pages. It is set before the
        // event loop runs, while the opening position is still waiting to be applied.
        model->sharingModule()->setReserved(KivoCoursewareModel::boxValue(4, 200, 0));
        QCOMPARE(model->scrolledPos(), 200u);
        // Both the turn and the opening position have been applied.
        QTRY_COMPARE(log.matching(QStringLiteral("move the scrollbar")).size(), 2);
        // The blank after 200 keeps a longer number such as 2000 from matching.
        QVERIFY(log.matching(QStringLiteral("move the scrollbar")).last().contains(QStringLiteral("new scroll value: 200 ")));
        KivoFloatScrollBar *bar = widget.canvasView()->scrollBar(Qt::Horizontal);
        // Without a range the bar would sit at 0 and the comparison below would hold for the wrong
        // reason.
        QVERIFY(bar->maximum() > 0);
        // 200 / 1000 of the whole extent. With a page step of 400 and a maximum of 1600, say, that
        // would be 400, exactly one page.
        QCOMPARE(bar->value(), int(0.2 * (bar->pageStep() + bar->maximum())));
    }

    void flipFailuresUntilDetached()
    {
        KivoUtilsTesting::reset();
        KivoCoursewareWidget widget;
        const CoursewareModel model = cwWidgetModel(cwWidgetModule(cwWidgetBoard("board_1"), 4, QString()));
        widget.attachCourseware(model);
        emit model->privateModel()->flipPageFailed_p();
        QCOMPARE(KivoUtilsTesting::noticeTexts().count(kText_turn_page_failed), 1);
        widget.detachCourseware();
        emit model->privateModel()->flipPageFailed_p();
        // After detaching there is no view to scroll, so this signal must no longer reach the
        // widget either.
        emit model->privateModel()->scrollValueChanged_p(300);
        // Still one notice: the failure sent after detaching added none.
        QCOMPARE(KivoUtilsTesting::noticeTexts().count(kText_turn_page_failed), 1);
        KivoUtilsTesting::reset();
    }

    void resizeKeepsTheDocumentRange()
    {
        KivoScopedTimeScale fast(0.02);
        KivoCoursewareWidget widget;
        widget.resize(400, 300);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        const CoursewareModel model = attachDocument(widget, "k-resize", 2);
        // The canvas waits for its document; the first painted page loads its drawings.
        QVERIFY(!model->canvas()->isLoadEnabled());
        emit widget.docsView()->renderReady_doc();
        QTRY_VERIFY(model->canvas()->loadCount() > 0);
        QVERIFY(model->canvas()->isLoadEnabled());
        CwWidgetPublished published;
        published.install(model);
        emit widget.docsView()->sizeChanged_doc(QRect(0, 0, 400, 300), QSize(400, 1000), 0, 900, 100);
        KivoFloatScrollBar *bar = widget.canvasView()->scrollBar(Qt::Vertical);
        bar->setValue(450);
        QTRY_COMPARE(published.boxes, QList<uint>{45000u});
        // The room confirms the published position, so the model holds 45000 when the resize has
        // to put the bars back.
        model->sharingModule()->setReserved(45000);

        // The canvas view resets its bars while it is resized: the bar gets the document's range
        // back, the room's position stays where it was, and nothing is published.
        widget.resize(420, 320);
        QTRY_COMPARE(widget.canvasView()->width(), 420);
        QScrollBar *docsBar = widget.docsView()->verticalScrollBar();
        // The two ranges can differ for a moment after the resize. Values are compared only once
        // they agree and are not empty.
        QTRY_VERIFY(bar->maximum() > 0 && bar->maximum() == docsBar->maximum());
        // 45000 / 100000 of the new extent, cut to a whole number. The expected value is worked
        // out from the bar's present range because the resize may have changed it, so 450 need not
        // hold any more.
        QTRY_COMPARE(bar->value(), int(0.45 * (bar->pageStep() + bar->maximum())));
        QCOMPARE(docsBar->value(), int(0.45 * (docsBar->pageStep() + docsBar->maximum())));
        // Putting the bar back is not a user's move. If it counted as one, rounding could make a
        // slightly different position go out to the room.
        QCOMPARE(widget.pendingScrollPos(), 45000u);
        QCOMPARE(published.boxes, QList<uint>{45000u});
    }

private:
    // Holds the deployment file for the whole run and removes it when the test object is
    // destroyed.
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestKivoCoursewareWidget)
#include "tst_kivocoursewarewidget.moc"
