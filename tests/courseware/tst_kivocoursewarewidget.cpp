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
#include "platform/kivodocs/kivodocstesting.h"
#include "platform/kivoroomengine/kivosharingmodulemodelqt.h"
#include "platform/kivoutils/kivofloatscrollbar.h"
#include "platform/kivoutils/kivoutilstesting.h"
#include "platform/kivowhiteboard/kivowhiteboardmanager.h"
#include "platform/kivowhiteboard/kivowhiteboardtesting.h"
#include "services/kivocoreservice.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivoteststart.h"

#include <QJsonDocument>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString cwWidgetJson(const QVariantMap &map)
{
    return QString::fromUtf8(QJsonDocument::fromVariant(map).toJson(QJsonDocument::Compact));
}

// A courseware module as the room hands it over.
SharingModuleModel cwWidgetModule(const QVariantMap &content, int scrollMode, const QString &payload, uint reserved = 0,
                                  quint64 id = 42)
{
    QVariantMap style{{"scroll_mode", scrollMode}};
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
    module->setParseContentParamsFunc(&KivoCoursewareFactoryPrivate::parseContentToMap);
    module->setParseExtraInfoParamsFunc(&KivoCoursewareFactoryPrivate::parseExtraInfoToMap);
    return module;
}

QVariantMap cwWidgetBoard(const QString &canvas, uint pages = 5)
{
    return {{"whiteboard_metadata", QVariantMap{{"canvas_name", canvas}, {"page_count", pages}}}};
}

CoursewareModel cwWidgetModel(const SharingModuleModel &module)
{
    CoursewareModel model(new KivoCoursewareModel(true));
    model->attachSharingModule(module);
    return model;
}

} // namespace

class TestKivoCoursewareWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        KivoCoursewareModel::registerMetaType();
        QVERIFY(KivoTestStart::useDeployment(m_dir.path(), "[deployment]\n"));
        KivoDocsTesting::reset();
        KivoDocsTesting::setDeterministic(true);
        QVERIFY(KivoTestStart::startAppMiscService());
        KivoCoreService::instance()->initDocumentService();
        QVERIFY(KivoCoreService::instance()->documentService());
        KivoWhiteboardTesting::reset();
        QVERIFY(KivoWhiteboardTesting::injectCanvas(QStringLiteral("board_1"), QSize(6400, 720), true));
    }

    void cleanupTestCase()
    {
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
        QCOMPARE(widget.canvasView()->scene(), static_cast<QGraphicsScene *>(model->canvas().data()));

        KivoLogCapture log;
        QPointer<KivoCoursewareCanvasView> view = widget.canvasView();
        widget.attachCourseware(model);
        QVERIFY(log.contains(QStringLiteral("dumplicate courseware model, ignore")));
        QCOMPARE(widget.canvasView(), view.data());

        widget.attachCourseware(CoursewareModel());
        QVERIFY(log.contains(QStringLiteral("null courseware model, detach current, ignore")));
        QVERIFY(!widget.courseware());
        QVERIFY(!widget.canvasView());
        QTRY_VERIFY(!view);
    }

private:
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestKivoCoursewareWidget)
#include "tst_kivocoursewarewidget.moc"
