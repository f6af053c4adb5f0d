// The courseware model on sharing modules of its own: the content and extra information read
// into fields, the boxed reserved value, the page actions and their guards, the spreadsheet
// parameters and the open-sync counting. Publishing to a room is covered with the factory.

#include "courseware/kivocoursewarefactoryprivate.h"
#include "courseware/kivocoursewaremodel.h"
#include "courseware/kivocoursewaremodelprivate.h"
#include "platform/kivoroomengine/kivosharingmodulemodelqt.h"
#include "platform/kivowhiteboard/kivowhiteboardmanager.h"
#include "platform/kivowhiteboard/testing/kivowhiteboardtesting.h"
#include "tests/support/kivologcapture.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

namespace {

// An empty map gives an empty string, not "{}", so a test can hand over a module that has no
// content at all.
QString cwModelJson(const QVariantMap &map)
{
    return map.isEmpty() ? QString() : QString::fromUtf8(QJsonDocument::fromVariant(map).toJson(QJsonDocument::Compact));
}

// A courseware module as the room hands it over, with the factory's parse functions installed.
SharingModuleModel cwModelModule(const QString &content, const QString &extraInfo, uint reserved = 0,
                                 const QString &title = QStringLiteral("Plan"), quint64 id = 42)
{
    SharingModuleModel module(new KivoSharingModuleModelQt({{kKivoSharingModuleId, id},
                                                            {kKivoSharingModuleType, 1002u},
                                                            {kKivoSharingModuleSubType, 10u},
                                                            {kKivoSharingModuleTitle, title},
                                                            {kKivoSharingModuleContent, content},
                                                            {kKivoSharingModuleExtraInfo, extraInfo},
                                                            {kKivoSharingModuleReserved, reserved}}));
    // The model reads the module through these two functions, so they are set before the module is
    // attached to a model.
    module->setParseContentParamsFunc(&KivoCoursewareFactoryPrivate::parseContentToMap);
    module->setParseExtraInfoParamsFunc(&KivoCoursewareFactoryPrivate::parseExtraInfoToMap);
    return module;
}

// Builds the extra information with the sharing parameters. An invalid payload leaves the key out,
// while a null QString is still a valid QVariant and writes the key; the "no payload" and "blank
// whiteboard" rows rely on that difference.
QString cwModelSharing(int scrollMode, const QVariant &payload, int role = 1)
{
    QVariantMap style{{"scroll_mode", scrollMode}};
    if (payload.isValid())
        style.insert("payload", payload);
    return cwModelJson({{"sharing_params",
                         QVariantMap{{"creator_id", "u1"}, {"creator_name", "Ann %4"}, {"creator_role", role},
                                     {"default_style", style}}}});
}

// Attaching is what makes the model read the module, so the module arrives here with its parse
// functions already installed.
CoursewareModel cwModelAttached(const SharingModuleModel &module)
{
    CoursewareModel model(new KivoCoursewareModel(true));
    model->attachSharingModule(module);
    return model;
}

} // namespace

class TestKivoCoursewareModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Registered before the first test so that signal spies can store the model's own types in
        // their arguments.
        KivoCoursewareModel::registerMetaType();
        KivoWhiteboardTesting::reset();
    }

    // Each row gives a scroll mode, a position and a sheet, then the packed value and the position
    // read back. In modes 2 and 4 the sheet takes the five bits from bit 17 up; the position lies
    // below it in mode 2 and from bit 22 up in mode 4.
    void boxedValues_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<uint>("position");
        QTest::addColumn<uint>("sheet");
        QTest::addColumn<uint>("box");
        QTest::addColumn<uint>("unboxed");
        // 3 * 131072 + 70000 = 463216. Unboxing keeps the low 17 bits, which give 70000 again.
        QTest::newRow("vertical with sheet") << 2 << 70000u << 3u << 463216u << 70000u;
        // The position has 17 bits in this mode, so 131072 + 5 is cut to 5. Without the cut the
        // extra bit would be read as sheet 1.
        QTest::newRow("vertical loses high bits") << 2 << 131072u + 5u << 0u << 5u << 5u;
        // Page 2 shifted up by 22 bits is 2 * 4194304 = 8388608.
        QTest::newRow("horizontal page") << 4 << 2u << 0u << 8388608u << 2u;
        QTest::newRow("horizontal with sheet") << 4 << 1u << 1u << ((1u << 22) | (1u << 17)) << 1u;
        // Mode 1 packs nothing: the value stays whole and sheet 7 is dropped.
        QTest::newRow("page mode whole value") << 1 << 700000u << 7u << 700000u << 700000u;
        // Sheet 33 does not fit into five bits and wraps to 33 & 31 = 1. It must not spill into
        // bit 22, where it would change the page from 2 to 3.
        QTest::newRow("sheet beyond 32 keeps the position") << 4 << 2u << 33u << ((2u << 22) | (1u << 17)) << 2u;
    }

    void boxedValues()
    {
        QFETCH(int, mode);
        QFETCH(uint, position);
        QFETCH(uint, sheet);
        QFETCH(uint, box);
        QFETCH(uint, unboxed);
        QCOMPARE(KivoCoursewareModel::boxValue(mode, position, sheet), box);
        QCOMPARE(KivoCoursewareModel::unboxValue(mode, box), unboxed);
        // Mode 1 has no sheet bits, so this check is left out for it.
        if (mode != 1)
            QCOMPARE((box >> 17) & 0x1F, sheet & 0x1F);
    }

    // The first three columns go into the module, the others are what the model must answer. Most
    // rows change one thing about the same document, so a failing row points at the rule it
    // covers.
    void readsTheModule_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("document");
        QTest::addColumn<bool>("whiteboard");
        QTest::addColumn<int>("scrollMode");
        QTest::addColumn<int>("payload");
        QTest::addColumn<int>("role");
        QTest::addColumn<uint>("pageCount");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("canvas");
        QTest::addColumn<QString>("shown");

        const QVariantMap file{{"file_id", "d1"}, {"file_name", "Plan"}, {"file_type", 8}, {"share_token", "tok"},
                               {"docs_file_id", "k1"}, {"page_count", 12}, {"width", 1280}, {"height", 720}};
        // The board's page count and size differ from the file's, so the expected values show
        // which of the two the model took.
        const QVariantMap board{{"whiteboard_id", "9"}, {"canvas_name", "Canvas_3_u1"}, {"page_count", 5},
                                {"width", 6400}, {"height", 720}};
        // Without a document the page count is the board's 5, but the document size stays empty
        // although the board has one. The shown name is the title "Canvas_3" without its prefix.
        QTest::newRow("blank whiteboard")
            << cwModelJson({{"whiteboard_metadata", board}}) << cwModelSharing(4, QString()) << "Canvas_3" << false
            << true << 4 << 0 << 1 << 5u << QSize() << "Canvas_3_u1" << "3";
        // The canvas of a document bears the file id as its name. The page count comes from the
        // file, 12, and not from the board, 5.
        QVariantMap docBoard = board;
        docBoard["canvas_name"] = "d1";
        QTest::newRow("document with canvas")
            << cwModelJson({{"file_metadata", file}, {"whiteboard_metadata", docBoard}}) << cwModelSharing(2, "PDF")
            << "Plan" << true << true << 2 << 2 << 1 << 12u << QSize(1280, 720) << "d1" << "Plan";
        QVariantMap noHeight = file;
        // A width alone makes no size: without the height the document size is an empty QSize, not
        // 1280 x something.
        noHeight.remove("height");
        QTest::newRow("document without canvas, payload in small letters")
            << cwModelJson({{"file_metadata", noHeight}}) << cwModelSharing(1, "pdf") << "Plan" << true << false << 1
            << 2 << 1 << 12u << QSize() << QString() << "Plan";
        QVariantMap zeroPages = file;
        // A count of 0 that is present still counts as given, so the model does not fall back to
        // the board's 5 pages.
        zeroPages["page_count"] = 0;
        QTest::newRow("document page count 0 wins over the canvas")
            << cwModelJson({{"file_metadata", zeroPages}, {"whiteboard_metadata", docBoard}}) << cwModelSharing(2, "Pdf")
            << "Plan" << true << true << 2 << 2 << 1 << 0u << QSize(1280, 720) << "d1" << "Plan";
        // A payload that is present but is not PDF in some spelling gives type 1; a missing one,
        // in the next row, gives type 0.
        QTest::newRow("other payload")
            << cwModelJson({{"file_metadata", file}}) << cwModelSharing(2, "png") << "Plan" << true << false << 2 << 1
            << 1 << 12u << QSize(1280, 720) << QString() << "Plan";
        QTest::newRow("no payload")
            << cwModelJson({{"file_metadata", file}}) << cwModelSharing(2, QVariant()) << "Plan" << true << false << 2
            << 0 << 1 << 12u << QSize(1280, 720) << QString() << "Plan";
        // The array is valid JSON but not an object, and the extra information cannot be parsed.
        // The model then keeps its defaults: scroll mode 1, payload type 0 and creator role 2.
        QTest::newRow("content an array, extra info not JSON")
            << "[1,2]" << "{oops" << "Plan" << false << false << 1 << 0 << 2 << 0u << QSize() << QString() << "Plan";
    }

    void readsTheModule()
    {
        QFETCH(QString, content);
        QFETCH(QString, extra);
        QFETCH(QString, title);
        QFETCH(bool, document);
        QFETCH(bool, whiteboard);
        QFETCH(int, scrollMode);
        QFETCH(int, payload);
        QFETCH(int, role);
        QFETCH(uint, pageCount);
        QFETCH(QSize, size);
        QFETCH(QString, canvas);
        QFETCH(QString, shown);

        const CoursewareModel model = cwModelAttached(cwModelModule(content, extra, 0, title));
        QCOMPARE(model->id(), QStringLiteral("42"));
        QCOMPARE(model->displayName(), shown);
        QCOMPARE(model->hasDocument(), document);
        QCOMPARE(model->hasWhiteboard(), whiteboard);
        QCOMPARE(model->scrollMode(), scrollMode);
        QCOMPARE(model->payloadType(), payload);
        QCOMPARE(model->creatorRole(), role);
        QCOMPARE(model->pageCount(), pageCount);
        QCOMPARE(model->documentSize(), size);
        QCOMPARE(model->canvasName(), canvas);
        // The action shows at least one page. With a count of 0, pageCount() stays 0 while the
        // action's text and data say 1.
        QCOMPARE(model->action("page_count")->text(), QString::number(qMax(pageCount, 1u)));
        QCOMPARE(model->action("page_count")->data().toUInt(), qMax(pageCount, 1u));
        if (document) {
            QCOMPARE(model->fileId(), QStringLiteral("d1"));
            QCOMPARE(model->docsFileId(), QStringLiteral("k1"));
            QCOMPARE(model->shareToken(), QStringLiteral("tok"));
            QCOMPARE(model->fileType(), 8);
        }
        QVERIFY(model->isClosable());
        QVERIFY(model->toString().startsWith(QStringLiteral("{ id: 42, creator:{ id: ")));
        // The creator's name comes from the extra information, so the row where that is
        // unreadable, with role 2, is left out. The name holds "%4" on purpose: filling in the
        // text with chained arg() calls would replace it with a later value.
        if (role == 1)
            QVERIFY(model->toString().contains(QStringLiteral(", name: Ann %4, role: 1, time: ")));
        QVERIFY(model->toString().endsWith(QStringLiteral(", page count:%1 }").arg(qMax(pageCount, 1u))));
    }

    void unreadableContentIsLogged()
    {
        KivoLogCapture log;
        // The entry already in the map shows that a failed parse neither clears the map nor adds
        // to it.
        QMap<QString, QVariantMap> out{{"keep", {{"a", 1}}}};
        KivoCoursewareFactoryPrivate::parseContentToMap(QStringLiteral("nope"), out);
        QCOMPARE(out.keys(), QStringList{"keep"});
        QVERIFY(log.contains(
            QStringLiteral("[Courseware][KivoCoursewareFactoryPrivate::parseContentToMap] parse json error:nope")));
        log.clear();
        // The same bad text goes unlogged here: the parser of the extra information fails
        // silently, unlike the one for the content.
        KivoCoursewareFactoryPrivate::parseExtraInfoToMap(QStringLiteral("nope"), out);
        QCOMPARE(out.keys(), QStringList{"keep"});
        QVERIFY(log.lines().isEmpty());
    }

    // In page mode the canvas is told to ignore its content direction, so the direction given in
    // that row is not compared.
    void canvasDirectionFollowsTheScrollMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("ignored");
        QTest::addColumn<int>("direction");
        QTest::newRow("page mode") << 1 << true << int(Qt::Horizontal);
        QTest::newRow("vertical") << 2 << false << int(Qt::Vertical);
        QTest::newRow("horizontal") << 4 << false << int(Qt::Horizontal);
    }

    void canvasDirectionFollowsTheScrollMode()
    {
        QFETCH(int, mode);
        QFETCH(bool, ignored);
        QFETCH(int, direction);
        // The canvases live in a shared manager, so each row takes a name of its own and starts
        // with a fresh canvas.
        const QString name = QStringLiteral("board-%1").arg(mode);
        QVERIFY(KivoWhiteboardTesting::injectCanvas(name, QSize(6400, 720), true));
        const WhiteboardCanvas board = KivoWhiteboardManager::instance()->queryCanvas(name);
        // The canvas starts with the opposite direction: mode 2 begins horizontal and must end
        // vertical, mode 4 the other way round. The check can pass only if attaching the module
        // changes it.
        board->setContentDirection(mode == 2 ? Qt::Horizontal : Qt::Vertical);
        const CoursewareModel model = cwModelAttached(
            cwModelModule(cwModelJson({{"whiteboard_metadata", QVariantMap{{"canvas_name", name}}}}),
                          cwModelSharing(mode, QString())));
        QVERIFY(model->isCanvasReady());
        QCOMPARE(model->canvas(), board);
        QCOMPARE(board->isContentDirectionIgnored(), ignored);
        if (!ignored)
            QCOMPARE(int(board->contentDirection()), direction);

        // No canvas named "later" was injected, so the model has a whiteboard to wait for and is
        // not ready.
        const CoursewareModel waiting = cwModelAttached(
            cwModelModule(cwModelJson({{"whiteboard_metadata", QVariantMap{{"canvas_name", "later"}}}}),
                          cwModelSharing(4, QString())));
        QVERIFY(!waiting->isCanvasReady());
        // Without whiteboard metadata there is nothing to wait for: the model is ready at once,
        // with a null canvas.
        const CoursewareModel plain = cwModelAttached(cwModelModule(QString(), cwModelSharing(1, "PDF")));
        QVERIFY(plain->isCanvasReady());
        QVERIFY(!plain->canvas());
    }

    void pageActionsGuardTheirFlips()
    {
        const QString content = cwModelJson({{"file_metadata", QVariantMap{{"file_id", "d1"}, {"page_count", 3}}}});
        // In scroll mode 1 the reserved value is the page number itself, so 3 puts the model on
        // the last of its three pages.
        const SharingModuleModel module = cwModelModule(content, cwModelSharing(1, "PDF"), 3);
        const CoursewareModel model = cwModelAttached(module);
        model->connectActions(0x2);
        QCOMPARE(model->action("current_page")->text(), QStringLiteral("3"));
        QCOMPARE(model->action("current_page")->data().toUInt(), 3u);
        QSignalSpy failed(model->privateModel(), &KivoCoursewareModelPrivate::flipPageFailed_p);
        QSignalSpy scrolled(model->privateModel(), &KivoCoursewareModelPrivate::scrollValueChanged_p);
        KivoLogCapture log;

        // On the last page "next" does nothing; bad skip targets do nothing.
        model->action("next_page")->trigger();
        // One target below the range 1 to 3, one above it, and one that is not a number.
        for (const QVariant &page : {QVariant(0), QVariant(4), QVariant(QStringLiteral("x"))}) {
            model->action("skip_page")->setData(page);
            model->action("skip_page")->trigger();
        }
        QVERIFY(log.lines().isEmpty());
        QVERIFY(failed.isEmpty());
        QVERIFY(scrolled.isEmpty());

        // Outside a meeting nothing can be published: the view goes back to the current page.
        model->action("prev_page")->trigger();
        // The flip from 3 to 2 is allowed, so it gets as far as publishing and fails there. The
        // model reports the failure and sends the scroll value 3 once more, so that a view which
        // already moved returns to the page that still holds.
        QCOMPARE(failed.count(), 1);
        QCOMPARE(scrolled.count(), 1);
        QCOMPARE(scrolled.last().first().toUInt(), 3u);
        QCOMPARE(model->action("current_page")->text(), QStringLiteral("3"));
        QVERIFY(log.contains(QStringLiteral("Plan flip prev page triggerd, cur: 3, prev: 2")));
        QVERIFY(log.contains(QStringLiteral("[ERROR][Courseware]")));
        QVERIFY(log.contains(QStringLiteral("flip failed, roll back to curValue")));

        // Page 1: "prev" does nothing; unwired actions do nothing.
        module->setReserved(1);
        // Changing the module's reserved value moves the current page without any action being
        // triggered.
        QCOMPARE(model->action("current_page")->data().toUInt(), 1u);
        failed.clear();
        model->action("prev_page")->trigger();
        QVERIFY(failed.isEmpty());
        // From page 1 of 3 a wired "next" would try to flip and fail, as "prev" did above. No
        // failure signal therefore means that the action is really disconnected.
        model->disconnectActions();
        model->action("next_page")->trigger();
        QVERIFY(failed.isEmpty());

        // An equal position is accepted without publishing; a forced one must be published.
        QVERIFY(model->setScrolledPos(1, false, false));
        // Forcing skips the shortcut for an equal position, and publishing outside a meeting
        // fails, hence false.
        QVERIFY(!model->setScrolledPos(1, true, false));
    }

    void rulesReplaceTheDefaults()
    {
        // There is no content, so there is no page count. The reserved value 1000 is a scroll
        // position, since the mode is 2.
        const SharingModuleModel module = cwModelModule(QString(), cwModelSharing(2, "PDF"), 1000);
        const CoursewareModel model = cwModelAttached(module);
        QCOMPARE(model->pageCount(), 0u);
        QCOMPARE(model->action("page_count")->text(), QStringLiteral("1"));
        model->connectActions(0);
        QCOMPARE(model->action("current_page")->text(), QStringLiteral("1000"));
        // Installing the rule refreshes the text at once: 1000 / 500 + 1 = 3. The position itself
        // is not changed by it.
        model->setPageTextFunc([](uint position, KivoCoursewareModel::WeakModel) { return int(position / 500) + 1; });
        QCOMPARE(model->action("current_page")->text(), QStringLiteral("3"));
        model->setPageCountFunc([](KivoCoursewareModel::WeakModel) { return 7u; });
        QCOMPARE(model->pageCount(), 7u);
        QCOMPARE(model->action("page_count")->data().toUInt(), 7u);
        // An empty function takes the rule away but not its last answer, so the count stays 7
        // instead of going back to 0.
        model->setPageCountFunc(KivoCoursewareModel::PageCountFunc());
        QCOMPARE(model->pageCount(), 7u);

        // An outside notifier owns the page text.
        QSpinBox notifier;
        notifier.setRange(0, 100);
        // From here the int carried by the notifier's signal becomes the page text. The page text
        // rule no longer writes it, though it stays installed.
        model->setCurrentPageTextNotifier(&notifier, SIGNAL(valueChanged(int)));
        notifier.setValue(9);
        QCOMPARE(model->action("current_page")->text(), QStringLiteral("9"));
        module->setReserved(1500);
        QCOMPARE(model->action("current_page")->text(), QStringLiteral("9"));
        // The position still follows the module while the notifier is set; just the text is left
        // alone, where the rule would have given 1500 / 500 + 1 = 4.
        QCOMPARE(model->action("current_page")->data().toUInt(), 1500u);
        // Taking the notifier away puts the page text rule back in charge: 2000 / 500 + 1 = 5.
        model->setCurrentPageTextNotifier(nullptr, nullptr);
        module->setReserved(2000);
        QCOMPARE(model->action("current_page")->text(), QStringLiteral("5"));
    }

    void reservedValueSelectsTheSheet()
    {
        const QString content = cwModelJson({{"file_metadata", QVariantMap{{"file_id", "x1"}, {"file_type", 4}}}});
        const SharingModuleModel module = cwModelModule(content, cwModelSharing(2, "PDF"), 0);
        const CoursewareModel model = cwModelAttached(module);
        // For this file type the parameters exist before any sheet list is known, with the index
        // taken from the reserved value 0.
        QCOMPARE(model->excelParams().value("is_exist").toBool(), true);
        QCOMPARE(model->excelParams().value("cur_sheet_index").toUInt(), 0u);

        // The list gives the current index 0 its name, "A". Keys the model does not know are
        // dropped.
        model->setExcelParams({{"sheet_list", QStringList{"A", "B", "C"}}, {"ignored", 1}});
        QCOMPARE(model->excelParams().value("cur_sheet_text").toString(), QStringLiteral("A"));
        QVERIFY(!model->excelParams().contains("ignored"));

        QSignalSpy sheet(model.data(), &KivoCoursewareModel::excelCurrentSheetChanged);
        QSignalSpy scrolled(model->privateModel(), &KivoCoursewareModelPrivate::scrollValueChanged_p);
        // Packs 131072 + 300 = 131372. The model splits it again: sheet 1 is "B", and the scroll
        // signal carries 300 without the sheet bits.
        module->setReserved(KivoCoursewareModel::boxValue(2, 300, 1));
        QCOMPARE(sheet.count(), 1);
        QCOMPARE(sheet.first().first().toString(), QStringLiteral("B"));
        QCOMPARE(scrolled.last().first().toUInt(), 300u);

        // Sheet 5 of 3: the index is taken, the name stays.
        module->setReserved(KivoCoursewareModel::boxValue(2, 300, 5));
        // The sheet list may be shorter than the room's index says. The index follows the room all
        // the same, and the last valid name is kept rather than cleared.
        QCOMPARE(model->excelParams().value("cur_sheet_index").toUInt(), 5u);
        QCOMPARE(model->excelParams().value("cur_sheet_text").toString(), QStringLiteral("B"));

        // Enabling the actions raises no sheet change.
        sheet.clear();
        // A QAction emits changed() when its enabled state changes, just as it does for a new
        // text. The model must not take this one for a new sheet.
        model->setActionsEnabled(false);
        QVERIFY(!model->action("excel")->isEnabled());
        QVERIFY(sheet.isEmpty());
    }

    void openSyncCountsTheMembers()
    {
        // Counting the members needs no sharing module, so the model is used bare.
        CoursewareModel model(new KivoCoursewareModel(true));
        QSignalSpy changed(model.data(), &KivoCoursewareModel::openSyncChanged);
        QSignalSpy finished(model.data(), &KivoCoursewareModel::openSyncFinished);

        // Before a sync has started an opened member raises no signal, and it does not count later
        // either: the start below reports 0 opened.
        model->addOpenedMember("a");
        QVERIFY(changed.isEmpty());

        // Duplicates count once, so these four ids are three expected members. The signal carries
        // the opened count first, then the expected count.
        model->startOpenSync({"c", "a", "b", "a"});
        QVERIFY(model->isOpenSyncing());
        QCOMPARE(changed.takeFirst(), QVariantList({0, 3}));
        model->addOpenedMember("a");
        QCOMPARE(changed.takeFirst(), QVariantList({1, 3}));
        // A member who is already counted changes nothing, so there is no signal.
        model->addOpenedMember("a");
        QVERIFY(changed.isEmpty());
        // An id that was not expected joins both lists.
        model->addOpenedMember("z");
        // Opened are now "a" and "z", expected are "a", "b", "c" and "z".
        QCOMPARE(changed.takeFirst(), QVariantList({2, 4}));
        // "b" left: the expected members follow the room.
        model->updateOpenSyncMembers({"a", "c", "z"});
        QCOMPARE(changed.takeFirst(), QVariantList({2, 3}));
        // The refresh reports 0 opened, yet the opened members are kept: when "c" follows, the
        // count goes straight to 3 of 3.
        model->refreshOpenSyncState();
        QCOMPARE(changed.takeFirst(), QVariantList({0, 3}));
        model->addOpenedMember("c");
        QCOMPARE(changed.takeFirst(), QVariantList({3, 3}));
        // The sync finishes by itself, once, as soon as the opened members reach the expected
        // ones.
        QCOMPARE(finished.count(), 1);
        QVERIFY(!model->isOpenSyncing());

        // Dismissed: no open-sync signal any more.
        model->startOpenSync({"a", "b"});
        // Drops the signal that the start itself raised, so the check below sees just what comes
        // after the dismissal.
        changed.clear();
        model->setOpenSyncFinished();
        model->updateOpenSyncMembers({"a", "b"});
        model->refreshOpenSyncState();
        model->addOpenedMember("b");
        QVERIFY(changed.isEmpty());
        QVERIFY(model->isOpenSyncFinished());
        QVERIFY(!model->isCurrentSharing());
    }
};

// With Qt Widgets linked, QTEST_MAIN creates a QApplication, which the QSpinBox used as a notifier
// cannot do without.
QTEST_MAIN(TestKivoCoursewareModel)
#include "tst_kivocoursewaremodel.moc"
