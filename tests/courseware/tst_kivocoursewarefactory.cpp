// The courseware factory in a meeting on the room engine's and the whiteboard library's test
// faces: other members' modules become coursewares (waiting for their canvas), positions are
// published and set back when the room refuses them, blank whiteboards are opened and
// coursewares closed through their request chains, and the opener counts the members that
// report having opened a document.

#include "courseware/kivocoursewarefactory.h"
#include "courseware/kivocoursewaremodel.h"
#include "courseware/kivocoursewaremodelprivate.h"
#include "courseware/kivodocumentservice.h"
#include "platform/kivoappdc/testing/kivoappdctesting.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/testing/kivoroomenginetesting.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivosharingmodulemanager.h"
#include "platform/kivoroomengine/kivosharingmodulemodelqt.h"
#include "platform/kivowhiteboard/kivowhiteboardmanager.h"
#include "platform/kivowhiteboard/testing/kivowhiteboardtesting.h"
#include "platform/oscompat/kivotimescale.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivotestroom.h"
#include "tests/support/kivoteststart.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Gives the tests one short way to the room engine's test face, which both plays the other members
// (inject calls) and records or scripts the requests this side sends.
KivoRoomEngineTesting *cwfFace()
{
    return KivoRoomEngineTesting::instance();
}

// Looks the factory up through the room service on each call instead of keeping a pointer. The
// result is null while there is no room service, which enterAndInitialize() and cleanup() check
// before they use it.
KivoCoursewareFactory *cwfFactory()
{
    KivoRoomService *room = KivoCoreService::instance()->roomService();
    return room ? room->coursewareFactory() : nullptr;
}

// Compact output without spaces or line breaks. Module content and extra info travel as JSON text,
// so nested maps have to pass through here before they go into a module.
QString cwfJson(const QVariantMap &map)
{
    return QString::fromUtf8(QJsonDocument::fromVariant(map).toJson(QJsonDocument::Compact));
}

// A courseware module as another member publishes it.
QVariantMap cwfModule(const QVariantMap &content, const QString &creator, int scrollMode = 1, uint reserved = 0,
                      const QString &title = QStringLiteral("Plan"))
{
    // The sharing parameters name the creator a second time, inside the extra info. Callers
    // therefore pass the same id here and as the sender of injectModuleAdded(), for example "u2"
    // in both places.
    const QVariantMap sharing{{"creator_id", creator},
                              {"creator_name", creator.toUpper()},
                              {"creator_role", 2},
                              {"default_style", QVariantMap{{"scroll_mode", scrollMode}, {"payload", "PDF"}}}};
    // Content and extra info are strings holding JSON, while the other values stay typed variants.
    // The reserved value carries the page for documents: pageFlipsArePublished() starts it at 1
    // and expects 2 after one flip.
    return {{kKivoSharingModuleType, 1002u},
            {kKivoSharingModuleSubType, 10u},
            {kKivoSharingModuleTitle, title},
            {kKivoSharingModuleContent, cwfJson(content)},
            {kKivoSharingModuleExtraInfo, cwfJson({{"sharing_params", sharing}})},
            {kKivoSharingModuleReserved, reserved},
            {kKivoSharingModuleVisible, true},
            {kKivoSharingModulePosition, QPoint(0, 0)},
            {kKivoSharingModuleSize, QSize(640, 360)}};
}

// Content with file metadata only. As it names no canvas, a courseware made from it is added
// without waiting for one; tests that need the wait insert "whiteboard_metadata" themselves. The
// second id is derived from the first: "d1" gives "k-d1", the value the unload signal later
// carries.
QVariantMap cwfDocument(const QString &id, uint pages = 5)
{
    return {{"file_metadata", QVariantMap{{"file_id", id}, {"docs_file_id", "k-" + id}, {"page_count", pages}}}};
}

// Content with a canvas name and no file, which is what makes the factory count the courseware as
// a blank whiteboard and not as a document.
QVariantMap cwfBoard(const QString &canvas)
{
    return {{"whiteboard_metadata", QVariantMap{{"canvas_name", canvas}, {"page_count", 5}}}};
}

// Keeps the order of the list, so a comparison against the result checks the order of the
// coursewares as well as their presence.
QStringList cwfIds(const QVector<CoursewareModel> &models)
{
    QStringList ids;
    for (const CoursewareModel &model : models)
        ids << model->id();
    return ids;
}

// Reads the first argument of the recorded signal number `index`. That signal must have been
// recorded already, since QSignalSpy::at() has no fallback for an index out of range; the tests
// check or wait for the count where delivery may lag.
CoursewareModel cwfModelOf(const QSignalSpy &spy, int index = 0)
{
    return spy.at(index).first().value<CoursewareModel>();
}

// The ending of one request: its error code and courseware id.
struct CwfOutcome
{
    // Counts calls and not just whether one came, so a test can tell a callback that never ran (0)
    // from one that ran twice. An object reused for several requests keeps counting, as `closing`
    // does in failedStepsEndTheRequest().
    int calls = 0;
    int error = 0;
    QString id;
    // The returned function holds a plain pointer to this object. The object must stay in place
    // and outlive the request, so the tests keep it as a local and wait for the ending before it
    // goes out of scope.
    CoursewareCallback callback()
    {
        return [this](int errorCode, const QString &coursewareId) {
            ++calls;
            error = errorCode;
            id = coursewareId;
        };
    }
};

} // namespace

class TestKivoCoursewareFactory : public QObject
{
    Q_OBJECT

private:
    // Brings the process to the state each test starts from: a clean whiteboard library, the local
    // user "me" in the room as host, and a factory that has finished initializing. False means one
    // of these steps failed or the factory reported failure.
    bool enterAndInitialize()
    {
        KivoWhiteboardTesting::reset();
        if (!KivoTestRoom::enter(QStringLiteral("me"), QStringLiteral("Me"), KivoUserRoleHost) || !cwfFactory())
            return false;
        // The spy has to exist before initializePostEnter() runs, because the signal may already
        // be emitted during that call.
        QSignalSpy done(cwfFactory(), &KivoCoursewareFactory::initializeFinished);
        cwfFactory()->initializePostEnter();
        // QSignalSpy::wait() waits for a further signal. If the first one has already arrived,
        // waiting would run into the timeout, so the list is checked first.
        if (done.isEmpty() && !done.wait(5000))
            return false;
        // Runs only after initialization has ended; the success flag returned below is still the
        // one the finished signal carried.
        cwfFactory()->applySync();
        return done.first().first().toBool();
    }

    // Opens a blank whiteboard numbered `counter`; the new courseware, or null.
    CoursewareModel openBoard(uint counter, CwfOutcome &outcome, bool active = false)
    {
        // The counter comes from the room, so its answer is scripted for this one request. It ends
        // up in the canvas name: counter 7 opened by "me" gives "Canvas_7_me".
        cwfFace()->scriptOnce(KivoRoomOperations::ManagerGetWhiteboardCounter,
                              {KivoScriptedReply::Value, 0, QVariantMap{{"value", counter}}, -1});
        QSignalSpy opened(cwfFactory(), &KivoCoursewareFactory::coursewareOpened);
        cwfFactory()->openBlankCanvas(active, outcome.callback());
        // Waits for the callback, not for the signal, since a refused request ends with a callback
        // and no coursewareOpened. In that case `opened` is empty and the caller gets a null
        // model, with the error in `outcome`. A failing counter calls nothing back, so that case
        // is not tested through this helper.
        if (!QTest::qWaitFor([&outcome]() { return outcome.calls > 0; }, 5000) || opened.isEmpty())
            return CoursewareModel();
        return cwfModelOf(opened);
    }

private slots:
    void initTestCase()
    {
        // Qt Test runs this slot once, before the first init(), so the scale holds for every room
        // the tests enter.
        kivoSetTimeScale(0.01);
        // Signal spies store arguments as QVariant. The model type must be registered for the
        // spies to record it and for cwfModelOf() to get it back.
        KivoCoursewareModel::registerMetaType();
    }

    // Runs before each test. If the check fails, Qt Test skips the test body, so the tests can use
    // cwfFactory() without testing it for null.
    void init()
    {
        QVERIFY(enterAndInitialize());
    }

    // Also runs when init() failed, hence the null check. The factory is uninitialized while the
    // room still exists, and only then is the room left. A test that has already called
    // uninitialize() does no harm, as a second call changes nothing.
    void cleanup()
    {
        if (cwfFactory())
            cwfFactory()->uninitialize();
        KivoTestRoom::leave();
    }

    void othersModulesBecomeCoursewares()
    {
        KivoCoursewareFactory *factory = cwfFactory();
        QSignalSpy added(factory, &KivoCoursewareFactory::coursewareAdded);
        QSignalSpy removed(factory, &KivoCoursewareFactory::coursewareRemoved);
        QSignalSpy unloaded(factory, &KivoCoursewareFactory::coursewareUnload);
        QSignalSpy listChanged(factory, &KivoCoursewareFactory::coursewareListChanged);
        QSignalSpy canvasGone(factory, &KivoCoursewareFactory::coursewareCanvasRemoved);

        // Another member's whiteboard shows at once: the whiteboard library holds the canvas its
        // module names.
        const quint64 board =
            cwfFace()->injectModuleAdded(cwfModule(cwfBoard("b1"), "u2", 4, 0, "Canvas_4"), QStringLiteral("u2"));
        // A courseware's id is the decimal text of its module's id, so the number returned by the
        // injection is enough to look the courseware up.
        const QString boardId = QString::number(board);
        QTRY_COMPARE(added.count(), 1);
        const CoursewareModel boardModel = cwfModelOf(added);
        // The display name is the number taken from the module title, here "4" from "Canvas_4".
        QCOMPARE(boardModel->displayName(), QStringLiteral("4"));
        QCOMPARE(factory->queryCourseware(boardId), boardModel);
        QVERIFY(boardModel->canvas());

        const quint64 doc = cwfFace()->injectModuleAdded(cwfModule(cwfDocument("d1"), "u2"), QStringLiteral("u2"));
        QTRY_COMPARE(added.count(), 2);
        QCOMPARE(cwfModelOf(added, 1)->fileId(), QStringLiteral("d1"));
        // The list is in the order in which the modules were added, the whiteboard before the
        // document.
        QCOMPARE(cwfIds(factory->coursewares()), QStringList({boardId, QString::number(doc)}));
        QCOMPARE(factory->blankCanvasCount(), 1u);
        QCOMPARE(factory->documentCoursewareCount(), 1u);

        // A module that goes takes its courseware with it.
        const quint64 other = cwfFace()->injectModuleAdded(cwfModule(cwfBoard("b2"), "u3"), QStringLiteral("u3"));
        QTRY_COMPARE(added.count(), 3);
        QVERIFY(cwfFace()->injectModuleRemoved(other));
        QTRY_COMPARE(removed.count(), 1);
        QCOMPARE(cwfIds(factory->coursewares()), QStringList({boardId, QString::number(doc)}));
        // Empties the spies, so the counts below come from the document's removal alone.
        removed.clear();
        unloaded.clear();
        canvasGone.clear();

        QVERIFY(cwfFace()->injectModuleRemoved(doc));
        // Compared without waiting: the removal is handled within the inject call.
        QCOMPARE(removed.count(), 1);
        // The unload signal names the document by its docs file id, "k-d1", not by the file id
        // "d1" or the module id.
        QCOMPARE(unloaded.last().first().toString(), QStringLiteral("k-d1"));
        QCOMPARE(cwfIds(factory->coursewares()), QStringList{boardId});

        QVERIFY(KivoWhiteboardTesting::injectCanvasRemoved(QStringLiteral("b1")));
        QCOMPARE(canvasGone.count(), 1);
        QCOMPARE(cwfModelOf(canvasGone), boardModel);
        // Losing the canvas is reported but does not remove the courseware. Only the module's
        // removal does that, so the whiteboard is still listed.
        QCOMPARE(factory->coursewares().size(), 1);

        // Leaving drops the list with one signal.
        added.clear();
        removed.clear();
        unloaded.clear();
        listChanged.clear();
        factory->uninitialize();
        QCOMPARE(listChanged.count(), 1);
        QCOMPARE(listChanged.first().first().toBool(), true);
        QVERIFY(added.isEmpty() && removed.isEmpty() && unloaded.isEmpty());
        QVERIFY(factory->coursewares().isEmpty());
        // A second call finds nothing to drop and emits nothing, so the count stays at 1.
        // cleanup() relies on this when it calls uninitialize() again.
        factory->uninitialize();
        QCOMPARE(listChanged.count(), 1);
    }

    void sheetDrawingsStayWithTheirSheet()
    {
        // A spreadsheet with its canvas, on which the room keeps a drawing of the first sheet.
        KivoCoursewareFactory *factory = cwfFactory();
        QSignalSpy added(factory, &KivoCoursewareFactory::coursewareAdded);
        const QVariantMap drawing{{"id", "u2-1"}, {"type", 8}, {"color", "#ffff0000"}, {"size", 2}, {"rect", QVariantList{5, 5, 40, 30}}};
        // The drawing is put into the room before the canvas exists, so the canvas has to fetch it
        // when it arrives. No member draws it during the test.
        QVERIFY(cwfFace()->seedCanvasItems(QStringLiteral("s1"), {drawing}));
        QVariantMap content = cwfDocument("x1");
        QVariantMap file = content.value("file_metadata").toMap();
        file.insert("file_type", 4);
        content.insert("file_metadata", file);
        // Naming a canvas makes the courseware wait: coursewareAdded comes only after
        // injectCanvas() has delivered "s1".
        content.insert("whiteboard_metadata", QVariantMap{{"canvas_name", "s1"}});
        const quint64 doc = cwfFace()->injectModuleAdded(cwfModule(content, "u2", 2), QStringLiteral("u2"));
        QVERIFY(KivoWhiteboardTesting::injectCanvas(QStringLiteral("s1"), QSize(1280, 720), false));
        QTRY_COMPARE(added.count(), 1);
        const CoursewareModel model = cwfModelOf(added);
        const WhiteboardCanvas canvas = model->canvas();
        QVERIFY(canvas);
        QTRY_COMPARE(canvas->graphics().size(), 1);

        // The sheet list filled in keeps the sheet, and its drawing.
        model->setExcelParams({{"sheet_list", QStringList{"A", "B", "C"}}});
        QCOMPARE(canvas->graphics().size(), 1);
        QCOMPARE(cwfFace()->canvasItems(QStringLiteral("s1")).size(), 1);
        // Turned to another sheet here: its drawings go, from the room too, and do not come back
        // when another member draws on the new sheet.
        model->setExcelParams({{"cur_sheet_index", 1}, {"cur_sheet_text", "B"}});
        // The local canvas is emptied within the call, while the room follows by request, which is
        // why the next line waits.
        QVERIFY(canvas->graphics().isEmpty());
        QTRY_VERIFY(cwfFace()->canvasItems(QStringLiteral("s1")).isEmpty());
        QVariantMap other = drawing;
        other.insert("id", "u2-2");
        QVERIFY(cwfFace()->injectCanvasItems(QStringLiteral("s1"), {other}));
        // One graphic, not two, shows that the old drawing was really removed and not merely
        // hidden. The id check then confirms that it is the new one.
        QTRY_COMPARE(canvas->graphics().size(), 1);
        QCOMPARE(KivoWhiteboardCanvas::graphicId(canvas->graphics().first()), QStringLiteral("u2-2"));

        // Turned by another member: the canvas starts empty, the room is that member's to clear.
        cwfFace()->clearJournal();
        // The sheet position travels packed in the module's reserved value; after this change the
        // model reads sheet index 2 from it.
        QVERIFY(cwfFace()->injectModuleChanged(doc, kKivoSharingModuleReserved, KivoCoursewareModel::boxValue(2, 0, 2)));
        QCOMPARE(model->excelParams().value("cur_sheet_index").toInt(), 2);
        QVERIFY(canvas->graphics().isEmpty());
        QCOMPARE(cwfFace()->callCount(KivoRoomOperations::CanvasClearItems), 0);
        // The item "u2-2" is still in the room although the local canvas is empty. If this side
        // cleared the room too, it could delete what the turning member had already drawn on the
        // new sheet.
        QCOMPARE(cwfFace()->canvasItems(QStringLiteral("s1")).size(), 1);
    }

    void pageFlipsArePublished()
    {
        KivoCoursewareFactory *factory = cwfFactory();
        QSignalSpy added(factory, &KivoCoursewareFactory::coursewareAdded);
        // The last argument of cwfModule() is the reserved value 1, so the document starts on page
        // 1 of 5.
        const quint64 doc = cwfFace()->injectModuleAdded(cwfModule(cwfDocument("d1", 5), "u2", 1, 1), "u2");
        QCOMPARE(added.count(), 1);
        const CoursewareModel model = cwfModelOf(added);
        // Until this call the model's actions are not tied to requests; the end of the test shows
        // that triggers send nothing once the wiring is removed.
        factory->connectAllCoursewares(0x2);
        const SharingModuleModel module = KivoTestRoom::engine()->sharingModuleManager()->queryModule(doc);

        model->action("next_page")->trigger();
        // The flip goes from 1 to 2 by way of the room, so the module's value is waited for and
        // the request's arguments are checked afterwards.
        QTRY_COMPARE(module->reserved(), 2u);
        QCOMPARE(model->action("current_page")->text(), QStringLiteral("2"));
        QCOMPARE(cwfFace()->lastCall(KivoRoomOperations::ModuleSetReserved).args,
                 QVariantList({QVariant(doc), QVariant(2u)}));

        // The room keeps its value: every view goes back to it.
        QSignalSpy scrolled(model->privateModel(), &KivoCoursewareModelPrivate::scrollValueChanged_p);
        cwfFace()->replyError(KivoRoomOperations::ModuleSetReserved, 5);
        model->action("next_page")->trigger();
        // The view moves ahead of the room's answer: from page 2 the trigger announces 3 at once.
        // When error 5 arrives, a second signal takes it back to 2, the value the room still
        // holds.
        QCOMPARE(scrolled.first().first().toUInt(), 3u);
        QTRY_COMPARE(scrolled.count(), 2);
        QCOMPARE(scrolled.last().first().toUInt(), 2u);
        QCOMPARE(model->action("current_page")->text(), QStringLiteral("2"));

        // A request that cannot be sent fails the flip at once.
        QSignalSpy failed(model->privateModel(), &KivoCoursewareModelPrivate::flipPageFailed_p);
        // Unlike replyError(), where the request goes out and an error comes back later, this
        // makes the sending itself fail. The failure signal is therefore expected without waiting.
        cwfFace()->refuse(KivoRoomOperations::ModuleSetReserved);
        model->action("prev_page")->trigger();
        QCOMPARE(failed.count(), 1);
        // Lets requests through again, so the zero count at the end is due to the missing wiring
        // and not to a scripted refusal.
        cwfFace()->clearScripts();

        // Without wiring, triggers do nothing.
        factory->disconnectAllCoursewares();
        cwfFace()->clearJournal();
        model->action("prev_page")->trigger();
        QCOMPARE(cwfFace()->callCount(KivoRoomOperations::ModuleSetReserved), 0);
    }

    void blankWhiteboardOpensAndCloses()
    {
        KivoCoursewareFactory *factory = cwfFactory();
        cwfFace()->addMember(QStringLiteral("u2"), QStringLiteral("U2"));
        QSignalSpy makeCurrent(factory, &KivoCoursewareFactory::requestSetCurrentSharingModulePostOpen);
        QSignalSpy added(factory, &KivoCoursewareFactory::coursewareAdded);
        CwfOutcome opened;
        const CoursewareModel model = openBoard(7, opened, true);
        QVERIFY(model);
        QCOMPARE(opened.calls, 1);
        QCOMPARE(opened.error, 0);
        QCOMPARE(opened.id, model->id());
        QCOMPARE(makeCurrent.count(), 1);
        QCOMPARE(makeCurrent.first().first().toString(), model->id());
        // A courseware opened here is announced by coursewareOpened. coursewareAdded is for
        // modules of other origin, so a listener to both does not get the same one twice.
        QVERIFY(added.isEmpty());
        QCOMPARE(factory->coursewares(), QVector<CoursewareModel>{model});
        // The canvas is as wide as all its pages side by side: 5 pages of 1280 make 6400, at a
        // height of 720.
        QVERIFY(KivoWhiteboardTesting::journal().contains(QStringLiteral("createCanvas(Canvas_7_me, 1, 6400x720, 1)")));

        QCOMPARE(model->displayName(), QStringLiteral("7"));
        QCOMPARE(model->canvasName(), QStringLiteral("Canvas_7_me"));
        QCOMPARE(model->scrollMode(), 4);
        QCOMPARE(model->pageCount(), 5u);
        QVERIFY(model->hasWhiteboard() && !model->hasDocument());
        QVERIFY(model->isCanvasReady());
        const SharingModuleModel module = model->sharingModule();
        QCOMPARE(module->reserved(), 0u);
        QCOMPARE(module->subType(), 10u);
        // The text can be compared literally because QJsonObject writes its keys in sorted order,
        // so "payload" comes before "scroll_mode".
        QCOMPARE(module->extraInfo(),
                 QStringLiteral("{\"sharing_params\":{\"creator_id\":\"me\",\"creator_name\":\"Me\",\"creator_role\":1,"
                                "\"default_style\":{\"payload\":\"\",\"scroll_mode\":4}}}"));
        // Only the beginning is compared, since the whiteboard id that follows is not known to the
        // test.
        QVERIFY(module->content().startsWith(QStringLiteral("{\"whiteboard_metadata\":{\"canvas_name\":\"Canvas_7_me\","
                                                            "\"height\":720,\"page_count\":5,\"whiteboard_id\":\"")));
        // The opener counts the members present.
        QVERIFY(model->isOpenSyncing());
        // Two members: "me" and the "u2" added at the top of the test.
        QCOMPARE(model->openSyncTotalCount(), 2);

        // Closing: the module goes, then the canvas.
        QSignalSpy closed(factory, &KivoCoursewareFactory::coursewareClosed);
        QSignalSpy removed(factory, &KivoCoursewareFactory::coursewareRemoved);
        CwfOutcome closing;
        QVERIFY(factory->close(model->id(), closing.callback()));
        // While the first close is still on its way, a second one for the same id is turned down
        // with false.
        QVERIFY(!factory->close(model->id(), CoursewareCallback()));
        QTRY_COMPARE(closing.calls, 1);
        QCOMPARE(closing.error, 0);
        QCOMPARE(closing.id, model->id());
        // The end of the courseware is told by exactly one of the two signals. The test accepts
        // either, but not both and not neither.
        QCOMPARE(closed.count() + removed.count(), 1);
        QVERIFY(factory->coursewares().isEmpty());
        QTRY_VERIFY(KivoWhiteboardTesting::journal().contains(QStringLiteral("destroyCanvas(Canvas_7_me)")));
        QTRY_VERIFY(!KivoWhiteboardManager::instance()->queryCanvas(QStringLiteral("Canvas_7_me")));

        KivoLogCapture log;
        QVERIFY(!factory->close(model->id(), closing.callback()));
        QVERIFY(log.contains(QStringLiteral("target courseware: %1 is NOT found").arg(model->id())));
    }

    void failedStepsEndTheRequest()
    {
        KivoCoursewareFactory *factory = cwfFactory();
        KivoLogCapture log;

        // A counter that fails ends with the error line alone.
        cwfFace()->scriptOnce(KivoRoomOperations::ManagerGetWhiteboardCounter,
                              {KivoScriptedReply::Error, 9, QVariant(), -1});
        CwfOutcome counter;
        factory->openBlankCanvas(false, counter.callback());
        QTRY_VERIFY(log.contains(QStringLiteral("get whiteboard counter failed, error: 9")));
        // The failure is only logged. A caller waiting for its callback hears nothing when the
        // counter cannot be read.
        QCOMPARE(counter.calls, 0);

        // The room refuses the module: the canvas goes (retried on its own errors), then the
        // caller hears the room's code.
        cwfFace()->replyError(KivoRoomOperations::ModuleCreate, 42);
        KivoWhiteboardTesting::replyError(QStringLiteral("destroyCanvas"), 7);
        KivoWhiteboardTesting::clearJournal();
        CwfOutcome refused;
        QSignalSpy opened(factory, &KivoCoursewareFactory::coursewareOpened);
        openBoard(8, refused);
        QCOMPARE(refused.calls, 1);
        // The caller gets 42, the reason the opening failed, and not 7, the error met while
        // clearing up the canvas.
        QCOMPARE(refused.error, 42);
        QVERIFY(refused.id.isEmpty());
        QVERIFY(opened.isEmpty());
        // Four calls are the first attempt and three retries; then the factory gives up and still
        // ends the request.
        QCOMPARE(KivoWhiteboardTesting::journal().filter(QStringLiteral("destroyCanvas(Canvas_8_me)")).size(), 4);
        QVERIFY(factory->coursewares().isEmpty());
        cwfFace()->clearScripts();
        KivoWhiteboardTesting::clearScript(QStringLiteral("destroyCanvas"));

        // The room answers that the module is gone already: that is a close.
        CwfOutcome made;
        const CoursewareModel model = openBoard(9, made);
        QVERIFY(model);
        // This one code counts as success, because the goal of the close is already reached: the
        // callback gets 0 and the courseware leaves the list.
        cwfFace()->replyError(KivoRoomOperations::ModuleDestroy, 120001101);
        CwfOutcome closing;
        QVERIFY(factory->close(model->id(), closing.callback()));
        QTRY_COMPARE(closing.calls, 1);
        QCOMPARE(closing.error, 0);
        QVERIFY(factory->coursewares().isEmpty());
        cwfFace()->clearScripts();

        // Another refusal of the destruction is passed on and the courseware stays.
        CwfOutcome again;
        const CoursewareModel kept = openBoard(10, again);
        QVERIFY(kept);
        cwfFace()->replyError(KivoRoomOperations::ModuleDestroy, 13);
        QVERIFY(factory->close(kept->id(), closing.callback()));
        // `closing` already counted one call in the case before, so the second call belongs to
        // this request.
        QTRY_COMPARE(closing.calls, 2);
        QCOMPARE(closing.error, 13);
        // The model stays in the list after the refusal, because its module still exists in the
        // room.
        QCOMPARE(factory->coursewares(), QVector<CoursewareModel>{kept});
    }

    void openSwitchesToAnOpenDocument()
    {
        KivoCoursewareFactory *factory = cwfFactory();
        QSignalSpy switched(factory, &KivoCoursewareFactory::coursewareSwitched);
        QSignalSpy failed(factory, &KivoCoursewareFactory::openCoursewareFailed);
        CwfOutcome outcome;
        KivoLogCapture log;
        // An unknown document is turned down at once with false and no callback; the count of 1
        // checked further down includes only the later open of "d1".
        QVERIFY(!factory->open(QStringLiteral("absent"), 1, true, false, outcome.callback()));
        QVERIFY(log.contains(QStringLiteral("target: absent is NOT found in my document list, abort open")));

        // A document open already, or still waiting for its canvas, is switched to.
        QSignalSpy added(factory, &KivoCoursewareFactory::coursewareAdded);
        cwfFace()->injectModuleAdded(cwfModule(cwfDocument("d1"), "u2"), QStringLiteral("u2"));
        QVariantMap waiting = cwfDocument("d2");
        // Canvas "d2" is never delivered in this test, so this courseware stays in its waiting
        // state and does not show up in `added`.
        waiting.insert("whiteboard_metadata", QVariantMap{{"canvas_name", "d2"}});
        const quint64 pending = cwfFace()->injectModuleAdded(cwfModule(waiting, "u2"), QStringLiteral("u2"));
        cwfFace()->clearJournal();
        // Switching needs no request, so the callback has run and the signal is out before open()
        // returns.
        QVERIFY(factory->open(QStringLiteral("d1"), 2, false, true, outcome.callback()));
        QCOMPARE(outcome.calls, 1);
        QCOMPARE(outcome.error, 0);
        QCOMPARE(outcome.id, cwfModelOf(added)->id());
        QCOMPARE(switched.count(), 1);
        QCOMPARE(cwfModelOf(switched), cwfModelOf(added));
        // An empty callback is allowed. As it is not tied to `outcome`, the count there stays at
        // 1.
        QVERIFY(factory->open(QStringLiteral("d2"), 1, true, false, CoursewareCallback()));
        QCOMPARE(switched.count(), 2);
        QCOMPARE(cwfModelOf(switched, 1)->id(), QString::number(pending));
        // Zero create requests show that both calls reused the existing modules and did not share
        // the documents a second time.
        QCOMPARE(cwfFace()->callCount(KivoRoomOperations::ModuleCreate), 0);
        QVERIFY(failed.isEmpty());
        QCOMPARE(outcome.calls, 1);
    }

    void documentsOpenThroughTheirShare()
    {
        KivoCoursewareFactory *factory = cwfFactory();
        KivoCoreService *core = KivoCoreService::instance();
        QVERIFY(KivoTestStart::startAppMiscService());
        core->initDocumentService();
        KivoDocumentService *documents = core->documentService();
        QVERIFY(documents);
        const QByteArray listing = QJsonDocument(QJsonObject{{"file_list", QJsonArray{
            QJsonObject{{"file_info", QJsonObject{{"id", "pdf1"}, {"type", 8}, {"name", "Plan.pdf"}}},
                        {"kivodocs_file_id", "kpdf"}},
            QJsonObject{{"file_info", QJsonObject{{"id", "zip1"}, {"type", 128}, {"name", "Pack.zip"}}},
                        {"kivodocs_file_id", "kzip"}}}}}).toJson(QJsonDocument::Compact);
        // Scripted before initializePostEnter(), since the document service asks for the folder
        // listing from there on.
        KivoAppDCTesting::scriptNext(KivoAppDCReply::FileListFolder, KivoAppDCScript::payload(listing));
        documents->initializePostEnter();
        QTRY_VERIFY(documents->findDocument(QStringLiteral("pdf1")));
        const DocumentModel pdf = documents->findDocument(QStringLiteral("pdf1"));
        // Adds what the listing did not give, the page count and the page size. The test meets
        // both again later: 4 pages in the courseware and 1280x720 in the createCanvas call.
        pdf->fromMap({{"id", "pdf1"}, {"type", 8}, {"name", "Plan"}, {"doc_page_count", 4},
                      {"doc_aspect_ratio", QSize(1280, 720)}});
        QSignalSpy opened(factory, &KivoCoursewareFactory::coursewareOpened);
        QSignalSpy failed(factory, &KivoCoursewareFactory::openCoursewareFailed);
        QSignalSpy deleted(factory, &KivoCoursewareFactory::fileWasDeleted);

        // Refused shares end without the callback.
        CwfOutcome refused;
        // Error 60021 from the share is reported as a deleted file, while another error such as 5
        // below is reported as a failed opening. In both cases open() itself returned true,
        // because the share request had started.
        KivoAppDCTesting::scriptNext(KivoAppDCReply::FileShare, KivoAppDCScript::error(60021));
        QVERIFY(factory->open(QStringLiteral("pdf1"), 3, true, false, refused.callback()));
        QTRY_COMPARE(deleted.count(), 1);
        KivoAppDCTesting::scriptNext(KivoAppDCReply::FileShare, KivoAppDCScript::error(5));
        QVERIFY(factory->open(QStringLiteral("pdf1"), 3, true, false, refused.callback()));
        QTRY_COMPARE(failed.count(), 1);
        QCOMPARE(refused.calls, 0);

        // A document with its canvas, at page 3; a second open while the first is on its way fails.
        KivoWhiteboardTesting::setDeterministic(true);
        KivoAppDCTesting::scriptNext(KivoAppDCReply::FileShare, KivoAppDCScript::payload("tok1"));
        KivoAppDCTesting::scriptNext(KivoAppDCReply::FileShare, KivoAppDCScript::payload("tok2"));
        CwfOutcome first;
        CwfOutcome second;
        KivoLogCapture log;
        QVERIFY(factory->open(QStringLiteral("pdf1"), 3, true, true, first.callback()));
        QVERIFY(factory->open(QStringLiteral("pdf1"), 3, true, false, second.callback()));
        // The count runs on from the refused share above: 1 from there and 1 from the second open.
        QTRY_COMPARE(failed.count(), 2);
        KivoWhiteboardTesting::setDeterministic(false);
        // Delivers the held answers, which lets the first open go on from its canvas to the module
        // and its callback.
        KivoWhiteboardTesting::pump();
        QTRY_COMPARE(first.calls, 1);
        QCOMPARE(first.error, 0);
        QCOMPARE(second.calls, 0);
        QCOMPARE(opened.count(), 1);
        const CoursewareModel doc = cwfModelOf(opened);
        QCOMPARE(first.id, doc->id());
        QVERIFY(KivoWhiteboardTesting::journal().contains(QStringLiteral("createCanvas(pdf1, 1, 1280x720, 0)")));
        // The page asked for in open(), 3, is published as the module's first reserved value.
        QCOMPARE(doc->sharingModule()->reserved(), 3u);
        QCOMPARE(doc->scrollMode(), 2);
        QCOMPARE(doc->payloadType(), 2);
        QCOMPARE(doc->canvasName(), QStringLiteral("pdf1"));
        // "tok1" was scripted first, so the courseware carries the token of the first open and not
        // of the one that failed.
        QCOMPARE(doc->shareToken(), QStringLiteral("tok1"));
        // The module's content carries the share token: its log line shows it masked.
        QVERIFY(log.contains(R"(try create courseware sharing module, create seq: )"));
        QVERIFY(log.contains(R"("share_token":"***")"));
        // Searches the whole captured log, so the token must not appear in any other line either.
        QVERIFY(log.matching(QStringLiteral("tok1")).isEmpty());
        QCOMPARE(doc->pageCount(), 4u);
        QVERIFY(doc->hasDocument() && doc->hasWhiteboard());
        QVERIFY(pdf->isSharing());
        QCOMPARE(factory->documentCoursewareCount(), 1u);

        // Another kind of file, without canvas: page mode, no canvas made.
        KivoWhiteboardTesting::clearJournal();
        KivoAppDCTesting::scriptNext(KivoAppDCReply::FileShare, KivoAppDCScript::payload("tok3"));
        CwfOutcome zip;
        QVERIFY(factory->open(QStringLiteral("zip1"), 1, false, false, zip.callback()));
        QTRY_COMPARE(zip.calls, 1);
        const CoursewareModel pack = cwfModelOf(opened, 1);
        QCOMPARE(pack->scrollMode(), 1);
        QVERIFY(pack->hasDocument() && !pack->hasWhiteboard());
        QVERIFY(!pack->sharingModule()->content().contains(QStringLiteral("whiteboard_metadata")));
        QVERIFY(KivoWhiteboardTesting::journal().filter(QStringLiteral("createCanvas")).isEmpty());

        // Closing the document clears its sharing flag.
        CwfOutcome closing;
        QVERIFY(factory->close(doc->id(), closing.callback()));
        QTRY_COMPARE(closing.calls, 1);
        QVERIFY(!pdf->isSharing());
        core->uninitDocumentService();
    }

    void openersLearnWhoOpened()
    {
        KivoCoursewareFactory *factory = cwfFactory();
        cwfFace()->addMember(QStringLiteral("b"), QStringLiteral("B"));
        cwfFace()->addMember(QStringLiteral("i-rp-1"), QStringLiteral("Recorder"));
        cwfFace()->addMember(QStringLiteral("I-RP-2"), QStringLiteral("Capitals"));
        CwfOutcome opened;
        const CoursewareModel board = openBoard(3, opened);
        QVERIFY(board);
        // Four members are present, "me", "b", "i-rp-1" and "I-RP-2", but the opener waits for
        // three. The id starting with lower-case "i-rp-" is left out, and the comparison is
        // case-sensitive, so "I-RP-2" counts.
        QCOMPARE(board->openSyncTotalCount(), 3);
        QSignalSpy changed(board.data(), &KivoCoursewareModel::openSyncChanged);
        QSignalSpy finished(board.data(), &KivoCoursewareModel::openSyncFinished);
        KivoLogCapture log;

        const QString content = QStringLiteral("{\"cmd\":\"10001\",\"data\":{\"module_id\":\"%1\"}}").arg(board->id());
        // Another command number, missing data, missing module id, text that is not JSON, and JSON
        // that is not an object. None of them may change the count or even reach the log line for
        // received content.
        const QStringList ignored = {
            QStringLiteral("{\"cmd\":\"10002\",\"data\":{\"module_id\":\"%1\"}}").arg(board->id()),
            QStringLiteral("{\"cmd\":\"10001\"}"), QStringLiteral("{\"cmd\":\"10001\",\"data\":{}}"),
            QStringLiteral("not json"), QStringLiteral("[1]")};
        for (const QString &text : ignored)
            cwfFace()->injectCustomCommand(QStringLiteral("b"), QStringLiteral("B"), text);
        QVERIFY(changed.isEmpty());
        QVERIFY(log.matching(QStringLiteral("recv content")).isEmpty());

        cwfFace()->injectCustomCommand(QStringLiteral("b"), QStringLiteral("B"), content);
        // One of three has opened. takeFirst() also empties the spy, so the isEmpty() check below
        // sees only later changes.
        QCOMPARE(changed.takeFirst(), QVariantList({1, 3}));
        // A second report from "b", this time with the command as a number, raises no change: a
        // member is counted once.
        cwfFace()->injectCustomCommand(QStringLiteral("b"), QStringLiteral("B"),
                                       QStringLiteral("{\"cmd\":10001,\"data\":{\"module_id\":\"%1\"}}").arg(board->id()));
        QVERIFY(changed.isEmpty());
        // A well-formed report for a module that is not known here is logged but changes no count.
        cwfFace()->injectCustomCommand(QStringLiteral("b"), QStringLiteral("B"),
                                       QStringLiteral("{\"cmd\":\"10001\",\"data\":{\"module_id\":\"999\"}}"));
        QVERIFY(log.contains(QStringLiteral("recv content: {\"cmd\":\"10001\",\"data\":{\"module_id\":\"999\"}} from "
                                            "user id: b name: B")));

        // A member moved to the waiting room is no longer waited for.
        QVERIFY(cwfFace()->setMemberState(QStringLiteral("I-RP-2"), {{"wait_state", 1}}));
        QTRY_VERIFY(!changed.isEmpty());
        // The total falls from 3 to 2 while the opened count stays at 1, as "b" has already
        // reported.
        QCOMPARE(changed.last(), QVariantList({1, 2}));

        // A whiteboard is never reported; the opener records itself without a command.
        factory->markSyncOpenFinished(board);
        QVERIFY(log.contains(QStringLiteral("has NO document, no necessary for mark sync open")));
        factory->markSyncOpenFinished(CoursewareModel());
        QVERIFY(log.contains(QStringLiteral("model is null")));

        QSignalSpy added(factory, &KivoCoursewareFactory::coursewareAdded);
        cwfFace()->injectModuleAdded(cwfModule(cwfDocument("own"), "me"), QStringLiteral("me"));
        const CoursewareModel own = cwfModelOf(added);
        // The module was injected and not opened through the factory, so the count is started by
        // hand, for two members.
        own->startOpenSync({"me", "b"});
        cwfFace()->clearJournal();
        factory->markSyncOpenFinished(own);
        QCOMPARE(own->openSyncOpenedCount(), 1);
        // "me" created this module, so the report is entered directly in the model, 1 of 2, and
        // nothing is sent to the room.
        QCOMPARE(cwfFace()->callCount(KivoRoomOperations::CommandSend), 0);
        QVERIFY(finished.isEmpty());
    }

    void membersReportToTheOpener()
    {
        KivoCoursewareFactory *factory = cwfFactory();
        cwfFace()->addMember(QStringLiteral("u2"), QStringLiteral("U2"));
        QSignalSpy added(factory, &KivoCoursewareFactory::coursewareAdded);
        cwfFace()->injectModuleAdded(cwfModule(cwfDocument("d9"), "u2"), QStringLiteral("u2"));
        const CoursewareModel doc = cwfModelOf(added);
        const QString content = QStringLiteral("{\"cmd\":\"10001\",\"data\":{\"module_id\":\"%1\"}}").arg(doc->id());

        factory->markSyncOpenFinished(doc);
        QTRY_COMPARE(cwfFace()->callCount(KivoRoomOperations::CommandSend), 1);
        // The report goes to the creator "u2" alone, not to the whole room, and names the module
        // by its id.
        QCOMPARE(cwfFace()->lastCall(KivoRoomOperations::CommandSend).args,
                 QVariantList({QStringList{"u2"}, content}));

        // Failed sendings are repeated three times, no more.
        KivoLogCapture log;
        cwfFace()->clearJournal();
        // Each reply is held until pump(), so the sendings can be counted one by one and not all
        // at once.
        cwfFace()->setDeterministic(true);
        cwfFace()->replyError(KivoRoomOperations::CommandSend, 5);
        factory->markSyncOpenFinished(doc);
        for (int sent = 1; sent <= 4; ++sent) {
            QTRY_COMPARE(cwfFace()->callCount(KivoRoomOperations::CommandSend), sent);
            // Delivers exactly one reply, the error for the sending just counted, which triggers
            // the next attempt.
            QCOMPARE(cwfFace()->pump(), 1);
        }
        // Four sendings fail but only three lines are logged, with retry counts 0, 1 and 2, one
        // for each repetition. The fourth failure ends the chain, so no line with retry count 3
        // may appear.
        QCOMPARE(log.matching(QStringLiteral("[sendSyncOpenCommand] error: 5")).size(), 3);
        QVERIFY(log.contains(QStringLiteral("retry count: 2")));
        QVERIFY(!log.contains(QStringLiteral("[sendSyncOpenCommand] error: 5, retry count: 3")));
        cwfFace()->setDeterministic(false);
    }
};

// Supplies main() with a QApplication or its like and runs the private slots of the class as
// tests, in the order of their declaration.
QTEST_MAIN(TestKivoCoursewareFactory)
#include "tst_kivocoursewarefactory.moc"
