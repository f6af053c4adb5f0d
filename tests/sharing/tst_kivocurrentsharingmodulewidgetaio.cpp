// The courseware widget set of the sharing scene in a meeting on the room engine's test face:
// following the list of current sharing modules it creates one zoomable widget per courseware,
// shows the current one over the effective rectangle and hides the others, drops the widgets
// of closed coursewares, shows a shared media file instead, keeps the stacking base, allows
// zooming after the first rendering and forwards the controller's operations.

#include "app/kivouitexts.h"
#include "courseware/kivocoursewarefactoryprivate.h"
#include "courseware/kivocoursewaremodel.h"
#include "courseware/kivocoursewarewidget.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivosharingmodulemodelqt.h"
#include "platform/kivoutils/kivowindow.h"
#include "platform/kivowhiteboard/testing/kivowhiteboardtesting.h"
#include "screenshare/kivocoursewarezoomability.h"
#include "sharing/kivocurrentsharingmodulelistmodel.h"
#include "sharing/kivocurrentsharingmodulewidgetaio.h"
#include "sharing/kivosharingscene.h"
#include "sharing/kivosharingsceneprivate.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivotestroom.h"
#include "settings/video/kivovideosourcemodel.h"

#include <QGraphicsProxyWidget>
#include <QJsonDocument>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Modules carry content and extra info as JSON text, so the nested maps are written out compactly
// here; an empty map, as the media and screen modules pass for their content, becomes "{}".
QString waioJson(const QVariantMap &map)
{
    return QString::fromUtf8(QJsonDocument::fromVariant(map).toJson(QJsonDocument::Compact));
}

// Puts id, type, sub type and title in as plain values, but the content as JSON text and the
// sharing map one level down, under "sharing_params" in the extra info. The created time is a
// fixed base plus the id, so modules with different ids also differ in time: id 12 is one unit
// later than id 11.
SharingModuleModel waioModule(quint64 id, uint type, uint subType, const QString &title, const QVariantMap &content,
                              const QVariantMap &sharing)
{
    SharingModuleModel module(new KivoSharingModuleModelQt({{kKivoSharingModuleId, id},
                                                            {kKivoSharingModuleType, type},
                                                            {kKivoSharingModuleSubType, subType},
                                                            {kKivoSharingModuleTitle, title},
                                                            {kKivoSharingModuleContent, waioJson(content)},
                                                            {kKivoSharingModuleExtraInfo,
                                                             waioJson({{"sharing_params", sharing}})},
                                                            {kKivoSharingModuleReserved, 0u},
                                                            {kKivoSharingModuleCreatedTime, quint64(1700000000000 + id)}}));
    // The two parse functions turn the JSON texts back into maps. They are set before the module
    // is returned, hence before addCourseware attaches it to a courseware model. Modules of type
    // 1001, the screen shares and media files here, go without them.
    if (type == 1002) {
        module->setParseContentParamsFunc(&KivoCoursewareFactoryPrivate::parseContentToMap);
        module->setParseExtraInfoParamsFunc(&KivoCoursewareFactoryPrivate::parseExtraInfoToMap);
    }
    return module;
}

// A video source cut down to an id and a name made from it: "u7" is called "Name u7". The id ties
// a media window to its module, because the tests give the window's source and the module the same
// creator id.
class WaioSource : public KivoVideoSourceModel
{
public:
    explicit WaioSource(const QString &id)
        : KivoVideoSourceModel(nullptr, true)
    {
        setSourceInfo(id, QStringLiteral("Name ") + id, QString());
    }
};

// A sharing scene with a widget set that follows a list model; coursewares are converted from
// their modules by id, as the courseware factory does.
struct WaioSetup
{
    // The scene is initialised and sized before the widget set is built on it. Both callbacks are
    // registered before a test attaches a list, since attaching can already create widgets. They
    // capture this, so a WaioSetup must stay where it was constructed and must not be copied or
    // moved.
    WaioSetup()
    {
        scene.initScene();
        scene.setSceneRect(0, 0, 1280, 800);
        aio.reset(new KivoCurrentSharingModuleWidgetAIO(&scene));
        aio->registerRefreshCondition([this] { return refreshAllowed; });
        // Returns a null courseware for a null module and, through QMap::value, for an id that
        // addCourseware did not register. Screen shares and media files take that second way, so a
        // conversion result of null is a normal case for the widget set.
        aio->registerCoursewareConverter([this](SharingModuleModel module) {
            return module ? coursewares.value(module->idString()) : CoursewareModel();
        });
    }

    // A whiteboard-only courseware (blank board) or a document courseware of the file type.
    CoursewareModel addCourseware(quint64 id, bool document, int fileType = 8)
    {
        // The key decides the kind of courseware: "file_metadata" makes a document that has to be
        // rendered before it may zoom, "whiteboard_metadata" alone makes a blank board that may
        // zoom at once. The file type counts for documents only.
        QVariantMap content;
        if (document) {
            content.insert("file_metadata", QVariantMap{{"file_id", "f" + QString::number(id)},
                                                        {"file_type", fileType},
                                                        {"page_count", 3}});
        } else {
            content.insert("whiteboard_metadata",
                           QVariantMap{{"canvas_name", "Canvas_" + QString::number(id) + "_me"}, {"page_count", 5}});
        }
        const QVariantMap sharing{{"creator_id", "me"},
                                  {"creator_name", "Me"},
                                  {"creator_role", 1},
                                  {"default_style", QVariantMap{{"scroll_mode", 2}}}};
        const SharingModuleModel module =
            waioModule(id, 1002, 10, QStringLiteral("Doc ") + QString::number(id), content, sharing);
        CoursewareModel courseware(new KivoCoursewareModel(true));
        courseware->attachSharingModule(module);
        coursewares.insert(module->idString(), courseware);
        // The courseware is in the map before the list learns of the module, so a conversion
        // started from here on finds it. The other order would leave a moment in which the id
        // converts to null.
        list.appendSharingModule(module);
        return courseware;
    }

    // The module goes into the list but not into the coursewares map, so the converter answers
    // null for it and the widget set has to treat it as something other than a courseware. The
    // creator id serves as the creator's name too.
    SharingModuleModel addMediaFile(quint64 id, const QString &creator)
    {
        const SharingModuleModel module =
            waioModule(id, 1001, 2, QStringLiteral("Film"), {}, {{"creator_id", creator}, {"creator_name", creator}});
        list.appendSharingModule(module);
        return module;
    }

    // The source id equals the creator id given to addMediaFile; without that match the window
    // could not be found for the module.
    KivoWindow *mediaWindow(const QString &creator)
    {
        return scene.createStageVideoWindow(QSharedPointer<WaioSource>::create(creator), false, 50,
                                            KivoSharingScene::MediaWindow, 0, false);
    }

    // The room and the list name the module as current; the list asks its views to refresh.
    void makeCurrent(quint64 id)
    {
        // Room and list must both name the module before refresh runs, because a view may ask
        // either of them while it refreshes. Tests that set only the list's id do so on purpose,
        // to leave the room on the earlier module.
        const QString text = QString::number(id);
        KivoTestRoom::engine()->roomManager()->currentRoom()->applyCurrentSharingModule(text, "me", "Me");
        list.setCurrentSharingModuleId(text);
        list.refresh();
    }

    KivoCoursewareWidget *widgetOf(const CoursewareModel &courseware) const
    {
        return aio->findCoursewareWidget(courseware->id());
    }

    // Null when the courseware has no zoom frame. That makes isShown and isHidden both false, so a
    // passing isHidden also proves that the widget still exists and was merely hidden, not
    // dropped.
    QGraphicsProxyWidget *proxyOf(const CoursewareModel &courseware) const
    {
        KivoCoursewareZoomAbility *zoom = aio->zoomWrapper(widgetOf(courseware));
        return zoom ? zoom->graphicsProxyWidget() : nullptr;
    }

    // The default of 121 is the initial base order of 120 plus one, the place of the item in
    // front. A test that moves the base has to pass its own z or compare the proxy directly.
    bool isShown(const CoursewareModel &courseware, int z = 121) const
    {
        QGraphicsProxyWidget *proxy = proxyOf(courseware);
        return proxy && proxy->isVisible() && proxy->isEnabled() && int(proxy->zValue()) == z;
    }

    // A hidden frame must be invisible, disabled and at the back. The -1 holds for the initial
    // base of 120; setBaseZOrder shifts hidden frames as well, as baseZOrderMovesEveryItem shows.
    bool isHidden(const CoursewareModel &courseware, int z = -1) const
    {
        QGraphicsProxyWidget *proxy = proxyOf(courseware);
        return proxy && !proxy->isVisible() && !proxy->isEnabled() && int(proxy->zValue()) == z;
    }

    // Members are destroyed in reverse order, so the widget set goes before the list and the scene
    // it holds pointers to. Keep aio declared after both; the opposite order of destruction is
    // tested separately in sceneGoesAwayFirst.
    KivoSharingScene scene;
    KivoCurrentSharingModuleListModel list;
    std::unique_ptr<KivoCurrentSharingModuleWidgetAIO> aio;
    QMap<QString, CoursewareModel> coursewares;
    // Read through the captured this on each call of the refresh condition, so a test can switch
    // it at any time without registering a new condition.
    bool refreshAllowed = true;
};

} // namespace

// Each test runs in a freshly entered room with its own WaioSetup. The usual path is: add modules,
// attach the list, call makeCurrent, then look at the frames through isShown and isHidden. Changes
// to the list reach the widgets through refresh.
class TestKivoCurrentSharingModuleWidgetAIO : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        initUiTexts();
        // Coursewares travel as signal arguments that QSignalSpy stores as QVariant, and through a
        // slot call by name; both need the type known to Qt's meta system before the first test.
        KivoCoursewareModel::registerMetaType();
        KivoVideoSourceModel::registerMetaTypes();
    }

    void init()
    {
        // The whiteboard state of the previous test is cleared before the room is entered. If
        // entering fails, QtTest skips the test function, so the tests may rely on a current room.
        KivoWhiteboardTesting::reset();
        QVERIFY(KivoTestRoom::enter(QStringLiteral("me"), QStringLiteral("Me"), 1));
    }

    void cleanup()
    {
        KivoTestRoom::leave();
    }

    void showsTheCurrentCoursewareAndHidesTheOthers()
    {
        WaioSetup setup;
        const CoursewareModel first = setup.addCourseware(11, false);
        const CoursewareModel second = setup.addCourseware(12, false);
        const QRect area(10, 20, 640, 360);
        setup.aio->setEffectiveGeometry(QSize(1280, 800), area);
        QSignalSpy loaded(setup.aio.get(), &KivoCurrentSharingModuleWidgetAIO::coursewareLoadFinished);
        QSignalSpy sceneScale(&setup.scene, &KivoSharingScene::coursewareScaleValueChangedFromWidget);

        // The list is not attached yet, so the first widget is built by attachListModel itself.
        // Two coursewares are listed but one widget results: a courseware gets its widget when it
        // first becomes current, not when it joins the list.
        setup.makeCurrent(11);
        setup.aio->attachListModel(&setup.list);
        QCOMPARE(setup.aio->widgets().size(), 1);
        KivoCoursewareWidget *firstWidget = setup.widgetOf(first);
        QVERIFY(firstWidget);
        QCOMPARE(firstWidget->courseware(), first);
        QVERIFY(setup.isShown(first));
        QCOMPARE(setup.aio->zoomWrapper(firstWidget)->geometry(), area);
        QCOMPARE(setup.aio->zoomWrapper(firstWidget)->minimumSize(), QSize(128, 79));
        QVERIFY(setup.aio->zoomWrapper(firstWidget)->isScrollMode());
        QCOMPARE(setup.aio->currentCoursewareWidget(), firstWidget);
        // A newly created widget is not announced by coursewareLoadFinished; that signal reports a
        // return to an existing widget, which is why the count stays 0 for both first showings and
        // becomes 1 below. The scene, however, is told the scale on the first showing already.
        QCOMPARE(loaded.count(), 0);
        QCOMPARE(sceneScale.count(), 1);

        setup.makeCurrent(12);
        QCOMPARE(setup.aio->widgets().size(), 2);
        QVERIFY(setup.isShown(second));
        QVERIFY(setup.isHidden(first));
        QVERIFY(!setup.aio->zoomWrapper(firstWidget)->isZoomEnabled());
        QCOMPARE(loaded.count(), 0);

        // Back to the first: its widget is reused and reported as loaded again.
        setup.makeCurrent(11);
        QCOMPARE(setup.aio->widgets().size(), 2);
        QCOMPARE(setup.widgetOf(first), firstWidget);
        QVERIFY(setup.isShown(first));
        QVERIFY(setup.isHidden(second));
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(loaded.at(0).at(0).value<CoursewareModel>(), first);
        QCOMPARE(setup.aio->currentCoursewareWidget(), firstWidget);

        // A new effective rectangle resizes the frames.
        const QRect wider(0, 0, 960, 540);
        setup.aio->setEffectiveGeometry(QSize(1280, 800), wider);
        QCOMPARE(setup.aio->zoomWrapper(firstWidget)->geometry(), wider);
        // The hidden frame is resized along with the shown one, so it has the right size at once
        // when its courseware becomes current again.
        QCOMPARE(setup.aio->zoomWrapper(setup.widgetOf(second))->geometry(), wider);
    }

    void closedCoursewareLosesItsWidget()
    {
        WaioSetup setup;
        const CoursewareModel first = setup.addCourseware(21, false);
        const CoursewareModel second = setup.addCourseware(22, false);
        setup.aio->attachListModel(&setup.list);
        setup.makeCurrent(21);
        setup.makeCurrent(22);
        // Held in a QPointer because the frame outlives its widget entry for a while: after the
        // refresh the widget is gone from the list at once, whereas the frame is deleted later,
        // from the event loop that QTRY_VERIFY runs.
        QPointer<KivoCoursewareZoomAbility> firstZoom = setup.aio->zoomWrapper(setup.widgetOf(first));
        QVERIFY(firstZoom);

        KivoLogCapture log;
        // Marking the courseware closed does not go through the module list, where its module
        // stays. The refresh finds the mark and drops the widget although this courseware is in
        // the background, and the current one stays in front.
        first->setDelayClosed(true);
        setup.list.refresh();
        QCOMPARE(setup.aio->widgets().size(), 1);
        QVERIFY(!setup.aio->findCoursewareWidget(first->id()));
        QVERIFY(log.contains(QStringLiteral("erase delay closed model: ") + first->toString()));
        QTRY_VERIFY(!firstZoom);
        QVERIFY(setup.isShown(second));

        // Reopened, the courseware gets a new widget.
        first->setDelayClosed(false);
        setup.makeCurrent(21);
        QCOMPARE(setup.aio->widgets().size(), 2);
        QVERIFY(setup.isShown(first));
    }

    void otherCurrentModulesLeaveTheCoursewares()
    {
        WaioSetup setup;
        const CoursewareModel board = setup.addCourseware(31, false);
        setup.aio->attachListModel(&setup.list);
        setup.makeCurrent(31);
        QVERIFY(setup.isShown(board));

        // A screen share: nothing changes.
        const SharingModuleModel screen = waioModule(32, 1001, 1, QStringLiteral("Screen"), {}, {{"creator_id", "u2"}});
        setup.list.appendSharingModule(screen);
        // The list moves on to 32 while the room still names 31. The converter knows no courseware
        // for 32, and a screen share has its own display, so the board's frame must be neither
        // hidden nor dropped.
        setup.list.setCurrentSharingModuleId(QStringLiteral("32"));
        setup.list.refresh();
        QVERIFY(setup.isShown(board));
        QCOMPARE(setup.aio->widgets().size(), 1);

        // The refresh condition says no: nothing either.
        setup.refreshAllowed = false;
        setup.makeCurrent(31);
        QVERIFY(setup.isShown(board));

        // No module at all: the conversion fails with "null".
        setup.refreshAllowed = true;
        // Declared after setup, so it is destroyed first and while still attached. The widget set
        // has to let go of it by itself, as attachingAndDetachingTheList checks in detail.
        KivoCurrentSharingModuleListModel empty;
        KivoLogCapture log;
        setup.aio->attachListModel(&empty);
        QVERIFY(log.contains(QStringLiteral("conver sharing module -> courseware failed, module id: null, title: null")));
        QVERIFY(setup.aio->widgets().isEmpty());
    }

    void zoomWaitsForTheFirstRendering()
    {
        WaioSetup setup;
        const CoursewareModel document = setup.addCourseware(41, true);
        const CoursewareModel board = setup.addCourseware(42, false);
        setup.aio->attachListModel(&setup.list);
        setup.makeCurrent(42);
        // A blank whiteboard may zoom at once.
        QVERIFY(setup.aio->zoomWrapper(setup.widgetOf(board))->isZoomEnabled());

        setup.makeCurrent(41);
        KivoCoursewareWidget *widget = setup.widgetOf(document);
        KivoCoursewareZoomAbility *zoom = setup.aio->zoomWrapper(widget);
        QVERIFY(!zoom->isZoomEnabled());
        QVERIFY(!setup.aio->isCoursewareRenderReady(document->id()));
        // The return value tells whether the key was used. Before the rendering it is refused even
        // though the key itself is a valid zoom key and the document is current.
        QVERIFY(!setup.aio->handleZoomHotKey(QStringLiteral("Ctrl++")));

        QSignalSpy rendered(setup.aio.get(), &KivoCurrentSharingModuleWidgetAIO::coursewareRenderFinished);
        // Emitted by hand in place of a real rendering. One signal does three things: it enables
        // zoom, marks the courseware ready by id and is passed on as coursewareRenderFinished.
        emit widget->coursewareRenderReady(document);
        QVERIFY(zoom->isZoomEnabled());
        QVERIFY(setup.aio->isCoursewareRenderReady(document->id()));
        QCOMPARE(rendered.count(), 1);

        KivoLogCapture log;
        // A repeated signal is still passed on, so the count reaches 2, but the log stays without
        // the line that a direct call of onCoursewareRenderReady writes further down.
        emit widget->coursewareRenderReady(document);
        QCOMPARE(rendered.count(), 2);
        QVERIFY(!log.contains(QStringLiteral("courseware is render ready before")));
        setup.aio->setZoomEnabled(true);
        QVERIFY(zoom->isZoomEnabled());
        setup.aio->setZoomEnabled(false);
        QVERIFY(!zoom->isZoomEnabled());
        // Calls the slot by name for a courseware that is ready already. It may log but must not
        // switch zoom on again, or it would undo the setZoomEnabled(false) just before.
        QMetaObject::invokeMethod(setup.aio.get(), "onCoursewareRenderReady", Q_ARG(QSharedPointer<KivoCoursewareModel>, document));
        QVERIFY(log.contains(QStringLiteral("courseware is render ready before, id: ") + document->id()));
        QVERIFY(!zoom->isZoomEnabled());
    }

    void blankBoardZoomsAgainAfterAScreenShare()
    {
        WaioSetup setup;
        const CoursewareModel board = setup.addCourseware(43, false);
        setup.aio->attachListModel(&setup.list);
        setup.makeCurrent(43);
        KivoCoursewareZoomAbility *zoom = setup.aio->zoomWrapper(setup.widgetOf(board));
        QVERIFY(zoom->isZoomEnabled());
        // A screen share starts and ends over the board: zoom goes off and comes back.
        setup.aio->setZoomEnabled(false);
        QVERIFY(!zoom->isZoomEnabled());
        setup.aio->setZoomEnabled(true);
        QVERIFY(zoom->isZoomEnabled());
        QVERIFY(setup.aio->handleZoomHotKey(QStringLiteral("Ctrl++")));
        // One step up from 1.0 gives 1.25, so switching zoom off and on left the scale as it was
        // and the key works on the frame again.
        QCOMPARE(zoom->scale(), 1.25);
    }

    void forwardsZoomAndEndRequestsOfTheCurrentCourseware()
    {
        WaioSetup setup;
        const CoursewareModel board = setup.addCourseware(51, false);
        setup.aio->attachListModel(&setup.list);
        setup.makeCurrent(51);
        KivoCoursewareWidget *widget = setup.widgetOf(board);
        QSignalSpy scales(setup.aio.get(), &KivoCurrentSharingModuleWidgetAIO::coursewareScaleValueChanged);
        // The spy starts after makeCurrent, so the scale report of the first showing is not in it.
        // The count of 1 below comes from notifyCurrentScale alone; had the two zoom steps
        // reported to the scene as well, it would be 3.
        QSignalSpy sceneScale(&setup.scene, &KivoSharingScene::coursewareScaleValueChangedFromWidget);

        QVERIFY(!setup.aio->isCurrentCoursewareZoomed());
        QVERIFY(setup.aio->handleZoomHotKey(QStringLiteral("Ctrl++")));
        QVERIFY(!setup.aio->handleZoomHotKey(QStringLiteral("Ctrl+1")));
        QVERIFY(setup.aio->isCurrentCoursewareZoomed());
        QVERIFY(setup.aio->jumpToScale(2.0));
        QCOMPARE(setup.aio->zoomWrapper(widget)->scale(), 2.0);
        // Two changes are counted, the step to 1.25 and the jump to 2.0. The refused "Ctrl+1" adds
        // none.
        QCOMPARE(scales.count(), 2);
        QCOMPARE(scales.last().at(0).toDouble(), 2.0);

        setup.aio->notifyCurrentScale();
        QCOMPARE(sceneScale.count(), 1);
        QCOMPARE(sceneScale.last().at(0).toDouble(), 2.0);

        // The widget's restore request returns its frame to 1.0.
        emit widget->zoomRestoreRequested();
        QVERIFY(!setup.aio->isCurrentCoursewareZoomed());

        QSignalSpy ended(setup.aio.get(), &KivoCurrentSharingModuleWidgetAIO::coursewareEndSharingRequested);
        emit widget->closeRequested(board);
        // The request to end sharing is delivered from the event loop, so nothing has arrived
        // right after the emit. The widget has thus returned from its own signal before a receiver
        // can act on the courseware and remove that widget.
        QCOMPARE(ended.count(), 0);
        QTRY_COMPARE(ended.count(), 1);
        QCOMPARE(ended.at(0).at(0).value<CoursewareModel>(), board);

        // A screen share in front: no current courseware widget, nothing to jump.
        const SharingModuleModel screen = waioModule(52, 1001, 1, QStringLiteral("Screen"), {}, {{"creator_id", "u2"}});
        setup.list.appendSharingModule(screen);
        setup.list.setCurrentSharingModuleId(QStringLiteral("52"));
        KivoTestRoom::engine()->roomManager()->currentRoom()->applyCurrentSharingModule("52", "u2", "U2");
        QVERIFY(!setup.aio->currentCoursewareWidget());
        QVERIFY(!setup.aio->jumpToScale(1.5));
        QVERIFY(!setup.aio->handleZoomHotKey(QStringLiteral("Ctrl++")));
    }

    void baseZOrderMovesEveryItem()
    {
        WaioSetup setup;
        const CoursewareModel first = setup.addCourseware(61, false);
        const CoursewareModel second = setup.addCourseware(62, false);
        setup.aio->attachListModel(&setup.list);
        setup.makeCurrent(61);
        setup.makeCurrent(62);

        KivoLogCapture log;
        setup.aio->setBaseZOrder(130);
        // The shown frame goes to base plus one, 131. The hidden one is shifted by the difference
        // between the bases: -1 + (130 - 120) = 9.
        QCOMPARE(int(setup.proxyOf(second)->zValue()), 131);
        QCOMPARE(int(setup.proxyOf(first)->zValue()), 9);
        QCOMPARE(log.matching(QStringLiteral("value: 130, widgets count: 2")).size(), 1);
        // The same base again must change nothing. The log line is still counted once and the
        // front frame stays at 131.
        setup.aio->setBaseZOrder(130);
        QCOMPARE(log.matching(QStringLiteral("value: 130")).size(), 1);
        QCOMPARE(int(setup.proxyOf(second)->zValue()), 131);

        // Shown later, a courseware goes above the new base.
        setup.makeCurrent(61);
        // On being shown the order is computed afresh from the base, 130 + 1, and not added to the
        // 9 the frame had while hidden.
        QCOMPARE(int(setup.proxyOf(first)->zValue()), 131);
    }

    void mediaFileIsShownInsteadOfTheCoursewares()
    {
        WaioSetup setup;
        const CoursewareModel board = setup.addCourseware(71, false);
        const SharingModuleModel mine = setup.addMediaFile(72, QStringLiteral("u7"));
        setup.addMediaFile(73, QStringLiteral("u8"));
        KivoWindow *mineWindow = setup.mediaWindow(QStringLiteral("u7"));
        KivoWindow *otherWindow = setup.mediaWindow(QStringLiteral("u8"));
        QVERIFY(mineWindow && otherWindow);
        const QRect area(0, 0, 1024, 576);
        setup.aio->setEffectiveGeometry(QSize(1280, 800), area);
        setup.aio->attachListModel(&setup.list);
        setup.makeCurrent(71);
        QVERIFY(setup.isShown(board));
        // Every media file stays below a shown courseware.
        QVERIFY(!otherWindow->graphicsProxyWidget()->isVisible());
        QCOMPARE(int(mineWindow->graphicsProxyWidget()->zValue()), -1);

        // Only the list changes its current id here, the room keeps naming 71. The media window of
        // creator "u7" takes the place of the courseware: effective rectangle, z 121, visible and
        // enabled, while the window of "u8" remains hidden at -1.
        setup.list.setCurrentSharingModuleId(mine->idString());
        setup.list.refresh();
        QVERIFY(setup.isHidden(board));
        QGraphicsProxyWidget *shown = mineWindow->graphicsProxyWidget();
        QVERIFY(shown->isVisible());
        QVERIFY(shown->isEnabled());
        QCOMPARE(int(shown->zValue()), 121);
        QCOMPARE(shown->geometry(), QRectF(area));
        QGraphicsProxyWidget *hidden = otherWindow->graphicsProxyWidget();
        QVERIFY(!hidden->isVisible());
        QVERIFY(!otherWindow->isEnabled());
        QCOMPARE(int(hidden->zValue()), -1);
    }

    void presentationTurnsVerticalSwipeOff()
    {
        WaioSetup setup;
        // The two documents differ only in their file type, 8 and 1. Making the second one current
        // turns the scene's vertical swipe off; the flag is read from the scene's private data.
        setup.addCourseware(81, true, 8);
        setup.addCourseware(82, true, 1);
        setup.makeCurrent(81);
        setup.aio->attachListModel(&setup.list);
        QVERIFY(setup.scene.d_func()->verticalSwipe);
        setup.makeCurrent(82);
        QVERIFY(!setup.scene.d_func()->verticalSwipe);
    }

    void attachingAndDetachingTheList()
    {
        WaioSetup setup;
        setup.addCourseware(91, false);
        setup.makeCurrent(91);
        KivoLogCapture log;
        setup.aio->attachListModel(&setup.list);
        QCOMPARE(setup.aio->widgets().size(), 1);
        // Attaching the list that is attached already is ignored, so its size is logged once and
        // the widget is not built anew.
        setup.aio->attachListModel(&setup.list);
        QCOMPARE(log.matching(QStringLiteral("list model size: 1")).size(), 1);

        // Null detaches: every widget goes.
        QPointer<KivoCoursewareZoomAbility> zoom = setup.aio->zoomWrapper(setup.aio->widgets().first());
        setup.aio->attachListModel(nullptr);
        QVERIFY(log.contains(QStringLiteral("attach a null list model, regard as detach")));
        QVERIFY(setup.aio->widgets().isEmpty());
        QTRY_VERIFY(!zoom);

        // A list that is destroyed while attached detaches itself.
        auto *list = new KivoCurrentSharingModuleListModel;
        // The second list shares the module object of the first, and the converter finds it under
        // the same id "91", so attaching builds a widget again. The list is on the heap so that it
        // can be deleted while attached.
        list->appendSharingModule(setup.list.moduleAt(0));
        list->setCurrentSharingModuleId(QStringLiteral("91"));
        setup.aio->attachListModel(list);
        QCOMPARE(setup.aio->widgets().size(), 1);
        zoom = setup.aio->zoomWrapper(setup.aio->widgets().first());
        delete list;
        QVERIFY(log.contains(QStringLiteral("[destroyed] lis model")));
        QVERIFY(setup.aio->widgets().isEmpty());
        QTRY_VERIFY(!zoom);
        // Refreshing the old list reaches nothing any more.
        setup.list.refresh();
        QVERIFY(setup.aio->widgets().isEmpty());
    }

    void sceneGoesAwayFirst()
    {
        // The scene is held by pointer so that it can be destroyed before the widget set, the
        // reverse of the order in WaioSetup.
        auto scene = std::make_unique<KivoSharingScene>();
        scene->initScene();
        scene->setSceneRect(0, 0, 1280, 720);
        KivoCurrentSharingModuleWidgetAIO aio(scene.get());
        // Until a test sets them, the effective rectangle is the scene's own and the base order is
        // 120, from which the 121 of isShown follows.
        QCOMPARE(aio.effectiveGeometry(), QRect(0, 0, 1280, 720));
        QCOMPARE(aio.baseZOrder(), 120);
        KivoCurrentSharingModuleListModel list;
        // Lends its module and courseware and, through makeCurrent, makes the room name 95. Its
        // own widget set has no list attached, so it builds nothing that could mix with the one
        // under test.
        WaioSetup helper;
        const CoursewareModel board = helper.addCourseware(95, false);
        aio.registerRefreshCondition([] { return true; });
        aio.registerCoursewareConverter([board](SharingModuleModel) { return board; });
        list.appendSharingModule(helper.list.moduleAt(0));
        helper.makeCurrent(95);
        list.setCurrentSharingModuleId(QStringLiteral("95"));
        aio.attachListModel(&list);
        QCOMPARE(aio.widgets().size(), 1);

        scene.reset();
        QVERIFY(aio.widgets().isEmpty());
        // With the scene gone the frames are gone too. A refresh of the list, which is still
        // alive, must not try to build a new widget for the current courseware.
        list.refresh();
        QVERIFY(aio.widgets().isEmpty());
    }
};

QTEST_MAIN(TestKivoCurrentSharingModuleWidgetAIO)
#include "tst_kivocurrentsharingmodulewidgetaio.moc"
