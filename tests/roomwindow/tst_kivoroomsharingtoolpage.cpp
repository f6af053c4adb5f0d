// The sharing tool page of the top tool bar: the title stack that follows the sharing tool
// controller, the caption by permissions, the sharer's title, the module list of the room and
// the controller binding.
#include "app/kivouitexts.h"
#include "courseware/kivocoursewarepagetoolbar.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/testing/kivoroomenginetesting.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/oscompat/kivotimescale.h"
#include "room/kivoroomcontrollermanager.h"
#include "roomwindow/kivoroomsharingtoolpage.h"
#include "roomwindow/kivoscreesharetitle.h"
#include "screenshare/kivozoomvaluesmodel.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "sharing/kivocurrentsharingmodulecontroller.h"
#include "sharing/kivocurrentsharingmodulelistmodel.h"
#include "sharing/kivosharingtoolcontroller.h"
#include "tests/support/kivologcapture.h"
#include "settings/video/kivoobrinsourcemodel.h"

#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QTranslator>
#include <QtTest>

namespace {

// Reaches the stack through the layout of the title stack widget, so the tests can check the real
// order of the entries as well as the index the page reports. It relies on that layout being a
// QStackedLayout, since the cast gives null for any other class.
QStackedLayout *stackOf(KivoRoomSharingToolPage &page)
{
    return qobject_cast<QStackedLayout *>(page.titleStackWidget()->layout());
}

// Every source made here carries the same "u2", so two sources differ only in the name, which is
// the part the title shows. A default-constructed VideoSourceModel() serves as the null source in
// the tests.
VideoSourceModel sourceNamed(const QString &name)
{
    return VideoSourceModel(new KivoObrinSourceModel(QStringLiteral("u2"), name, nullptr, false, false));
}

} // namespace

class TestKivoRoomSharingToolPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        kivoSetTimeScale(0.05);
        KivoRoomEngine::registerMetaType();
        KivoVideoSourceModel::registerMetaTypes();
        // The captions compared below are English, so the translation has to load and be installed
        // before initUiTexts(). If this check fails, Qt Test runs none of the test functions.
        QVERIFY(m_translator.load(QStringLiteral(":locale/dovan_en")));
        QCoreApplication::installTranslator(&m_translator);
        initUiTexts();
    }

    // Runs after every test function and every data row, so none inherits a room from the one
    // before. The service goes first and the engine last, the reverse of the order in which the
    // tests set them up. Tests that never made a room pass through here too.
    void cleanup()
    {
        KivoCoreService::instance()->uninitRoomService();
        KivoRoomEngineTesting::destroy();
    }

    void withoutRoomTheTitleStandsAlone()
    {
        // The capture has to exist before the page, because the expected error is logged while the
        // page is being constructed.
        KivoLogCapture log;
        QWidget bar;
        KivoRoomSharingToolPage page(&bar);
        QVERIFY(log.contains("[ERROR][Sharing Toolbar][KivoRoomSharingToolPage::setupSharingListView] "
                             "current sharing controller is nullptr"));
        QCOMPARE(stackOf(page)->count(), 1);
        QCOMPARE(stackOf(page)->widget(0), page.screenShareTitle());
        QCOMPARE(page.titleStackIndex(), 0);
        QCOMPARE(page.height(), 32);
        QLabel *caption = page.captionLabel();
        QCOMPARE(caption->text(), QStringLiteral("Sharing:"));
        // The caption is 8 pixels narrower than its text, and caption and title share 210 pixels.
        // With a text 58 wide the caption gets 50 and the title may use up to 160.
        QCOMPARE(caption->width(), QFontMetrics(caption->font()).horizontalAdvance(caption->text()) - 8);
        QCOMPARE(page.screenShareTitle()->maxTextWidth(), 210 - caption->width());
        QCOMPARE(page.separator()->size(), QSize(1, 14));
        QCOMPARE(page.screenShareTitle()->objectName(), QStringLiteral("screen_share_title"));

        log.clear();
        // A negative index is dropped without a log line. Index 1 is accepted and logged although
        // the stack holds one widget, so titleStackIndex() is the index last requested and not the
        // position in the stack.
        page.onTitleStackChangeRequest(-1);
        QCOMPARE(page.titleStackIndex(), 0);
        QVERIFY(log.lines().isEmpty());
        page.onTitleStackChangeRequest(1);
        QVERIFY(log.contains("[Sharing Toolbar][KivoRoomSharingToolPage::onTitleStackChangeRequest] index:1"));
        QCOMPARE(page.titleStackIndex(), 1);
    }

    void theRoomsModuleListComesFirst()
    {
        // The engine comes first, then the room service, then the page: the page looks for the
        // module list while it is constructed, and the case without a room above shows what it
        // does when there is none.
        KivoRoomEngineTesting::instance();
        KivoCoreService::instance()->initRoomService();
        KivoRoomControllerManager *manager = KivoCoreService::instance()->roomService()->roomControllerManager();
        QWidget bar;
        KivoRoomSharingToolPage page(&bar);
        auto *modules = manager->controller<KivoCurrentSharingModuleController>(false);
        QVERIFY(modules);
        QCOMPARE(stackOf(page)->count(), 2);
        // The entry must be the very widget the controller hands out, so the page shows the
        // controller's list and does not build one of its own. The title moves from position 0 to
        // 1.
        QCOMPARE(stackOf(page)->widget(0), modules->mainView(false));
        QCOMPARE(stackOf(page)->widget(1), page.screenShareTitle());

        // A list the controller asks a width for; a media module hides the page tool bar.
        bar.show();
        emit modules->customSizeChanged(true, 180);
        QCOMPARE(page.titleStackWidget()->width(), 180);
        QVERIFY(page.separator()->isHidden());
        QVERIFY(page.pageToolBar()->isHidden());
        // The container is the stack plus the caption: with a caption 50 wide, the requested 180
        // gives 230.
        QCOMPARE(page.titleContainer()->width(), 180 + page.captionLabel()->width());
        emit modules->customSizeChanged(false, 150);
        QVERIFY(!page.separator()->isHidden());
        QVERIFY(!page.pageToolBar()->isHidden());

        // Going back to the list asks the list for a refresh.
        QSignalSpy refresh(modules->listModel(), &KivoCurrentSharingModuleListModel::refreshRequest);
        page.onTitleStackChangeRequest(0);
        QCOMPARE(refresh.count(), 1);
        QCOMPARE(stackOf(page)->currentIndex(), 0);
    }

    // The page is constructed while no room exists, so its stack starts with the title alone. The
    // list is made afterwards, and showing the page is what puts it in front of the title.
    void showingInsertsAListMadeLater()
    {
        QWidget bar;
        KivoRoomSharingToolPage page(&bar);
        QCOMPARE(stackOf(page)->count(), 1);
        KivoRoomEngineTesting::instance();
        KivoCoreService::instance()->initRoomService();
        KivoRoomControllerManager *manager = KivoCoreService::instance()->roomService()->roomControllerManager();
        auto *modules = manager->controller<KivoCurrentSharingModuleController>(true);
        QWidget *list = modules->mainView(true);
        KivoSharingToolController tools(nullptr);
        page.attachToolController(&tools);
        // A widget counts as visible only when its ancestors are shown too, so the bar is shown
        // before the visibility checks on the list and the page.
        bar.show();
        page.setVisible(true);
        QCOMPARE(stackOf(page)->count(), 2);
        QCOMPARE(stackOf(page)->widget(0), list);
        QCOMPARE(stackOf(page)->currentIndex(), 0);
        QVERIFY(list->isVisible());
        QVERIFY(page.isVisible());

        // With a screen shared the title is shown when the page shows again.
        page.setVisible(false);
        // The state changes while the page is hidden and has to be in force at the next showing.
        // The count of 2 afterwards proves that showing again does not insert the list a second
        // time.
        tools.onScreenSharingStateChanged(true, false);
        page.setVisible(true);
        QCOMPARE(stackOf(page)->count(), 2);
        QCOMPARE(stackOf(page)->currentIndex(), 1);
        QCOMPARE(page.titleStackIndex(), 1);
    }

    void captionFollowsPermissionsAndTitle()
    {
        KivoRoomEngineTesting::instance();
        KivoCoreService::instance()->initRoomService();
        QWidget bar;
        KivoRoomSharingToolPage page(&bar);
        bar.show();
        page.onTitleStackChangeRequest(0);
        QVERIFY(page.captionLabel()->isVisible());
        // Permission value 4 hides the caption over the list, and repeating the request for index
        // 0 must not bring it back.
        page.onSelfPermissionsChanged(UserModel(), 4);
        QVERIFY(page.captionLabel()->isHidden());
        QCOMPARE(page.captionLabel()->property("custom_visible").toBool(), false);
        QCOMPARE(page.permissions(), 4u);
        page.onTitleStackChangeRequest(0);
        QVERIFY(page.captionLabel()->isHidden());
        // A hidden caption takes no room, so the container shrinks to the width of the stack.
        QCOMPARE(page.titleContainer()->width(), page.titleStackWidget()->width());
        // Always shown over the sharer's title.
        page.onTitleStackChangeRequest(1);
        QCOMPARE(stackOf(page)->currentWidget(), page.screenShareTitle());
        QVERIFY(page.captionLabel()->isVisible());
        QCOMPARE(page.captionLabel()->property("custom_visible").toBool(), true);
        page.onSelfPermissionsChanged(UserModel(), 4);
        QVERIFY(page.captionLabel()->isVisible());
        QCOMPARE(page.screenShareTitle()->label()->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
        // The value returns to 0 while the title is in front. The caption is then checked over the
        // list, where the value 4 had hidden it, to show that the hiding is not permanent.
        page.onSelfPermissionsChanged(UserModel(), 0);
        page.onTitleStackChangeRequest(0);
        QVERIFY(page.captionLabel()->isVisible());
    }

    void sharerTitle_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("elided");
        QTest::newRow("short") << QStringLiteral("Hanna") << false;
        QTest::newRow("long") << QStringLiteral("Maximiliane Alexandrowna Konstantinopolous-Wittgenstein") << true;
    }

    void sharerTitle()
    {
        QFETCH(QString, name);
        QFETCH(bool, elided);
        KivoLogCapture log;
        QWidget bar;
        KivoRoomSharingToolPage page(&bar);
        bar.show();
        KivoSharingToolController tools(nullptr);
        page.attachToolController(&tools);
        // The source is set before the state changes, so the title has to fetch the name from the
        // controller when sharing starts. The signal for a later source is tested further down.
        tools.setScreenSharingSource(sourceNamed(name));
        tools.onScreenSharingStateChanged(true, true);
        QCOMPARE(page.titleStackIndex(), 1);
        QCOMPARE(stackOf(page)->currentIndex(), 0); // the title is alone in the stack here
        KivoScreeShareTitle *title = page.screenShareTitle();
        QLabel *label = title->label();
        const QString full = QStringLiteral("%1 is sharing the screen").arg(name);
        const QFontMetrics metrics(label->font());
        const int room = 210 - page.captionLabel()->width();
        // The text may differ from the full sentence exactly when that sentence is wider than the
        // room left beside the caption. This holds for whatever font the test machine uses.
        QCOMPARE(label->text() != full, metrics.horizontalAdvance(full) > room);
        QVERIFY(metrics.horizontalAdvance(label->text()) <= room);
        // The sentence still ends in "screen", so the shortening falls before the closing words
        // and the reader can tell what the title is about.
        if (elided) {
            QVERIFY(label->text().contains(QChar(0x2026)));
            QVERIFY(label->text().endsWith(QStringLiteral("screen")));
        }
        QVERIFY(title->isVisible());
        QCOMPARE(title->width(), label->width());
        QCOMPARE(page.titleStackWidget()->width(), title->width());
        QCOMPARE(page.pageToolBar()->titleStackIndex(), 1);

        // A source reported later renames the title; a null one is ignored.
        tools.setScreenSharingSource(VideoSourceModel());
        // The signal is emitted by hand, so the page must take the name from the signal's
        // argument: the controller's own source has just been set to null.
        emit tools.screenSharingSourceChanged(sourceNamed(QStringLiteral("Olli")));
        const QString olli = label->text();
        QVERIFY(olli.startsWith(QStringLiteral("Olli is")));
        QVERIFY(log.contains("[Sharing Toolbar][KivoRoomSharingToolPage::onScreenSharingSourceChanged] source:Olli"));
        emit tools.screenSharingSourceChanged(VideoSourceModel());
        QVERIFY(log.contains("[ERROR][Sharing Toolbar][KivoRoomSharingToolPage::onScreenSharingSourceChanged] "
                             "source is null"));
        QCOMPARE(label->text(), olli);
    }

    // The title shows only while it is both active and named. Each condition is taken away once
    // while the other holds: first the name is emptied, then, with "Hanna" back, the title is made
    // inactive.
    void emptyNameHidesTheTitle()
    {
        QWidget host;
        KivoScreeShareTitle title(&host);
        host.show();
        title.setActive(true);
        title.setTitle(QStringLiteral("Hanna"));
        QVERIFY(title.isVisible());
        title.setTitle(QString());
        QVERIFY(!title.isVisible());
        title.setTitle(QStringLiteral("Hanna"));
        title.setActive(false);
        QVERIFY(!title.isVisible());
    }

    void controllerBinding()
    {
        QWidget bar;
        KivoRoomSharingToolPage page(&bar);
        bar.show();
        // Lives on the heap so that it can be deleted in the middle of the test, after the page
        // has moved on to another controller.
        auto *first = new KivoSharingToolController(nullptr);
        first->onMultiScreenModeChanged(true);
        page.attachToolController(first);
        QCOMPARE(page.pageToolBar()->paginationModel(), first->paginationModel());
        QCOMPARE(first->zoomValuesModel()->rowCount(), 9);
        QCOMPARE(first->getCurrentZoomValue(), 1.0);
        first->coursewareScaleValueChangedFromWidget(1.5);
        QCOMPARE(first->getCurrentZoomValue(), 1.5);

        QSignalSpy zoomed(first, &KivoSharingToolController::zoomValueChangedManually);
        QSignalSpy canvas(first, &KivoSharingToolController::canvasToolButtonClicked);
        emit page.pageToolBar()->zoomValueChanged(2.0);
        emit page.pageToolBar()->canvasToolButtonClicked(true);
        QCOMPARE(zoomed.count(), 1);
        QCOMPARE(canvas.count(), 1);

        // The same controller again changes nothing.
        page.attachToolController(first);
        // One more emission must raise the count from 1 to 2. Had the second attach doubled the
        // connections, it would read 3.
        emit page.pageToolBar()->zoomValueChanged(2.0);
        QCOMPARE(zoomed.count(), 2);

        // Null detaches every connection.
        page.attachToolController(nullptr);
        emit page.pageToolBar()->zoomValueChanged(2.0);
        emit page.pageToolBar()->canvasToolButtonClicked(true);
        QCOMPARE(zoomed.count(), 2);
        QCOMPARE(canvas.count(), 1);
        // The detached controller still changes its own state, but the page's title index has to
        // stay at 0.
        first->onScreenSharingStateChanged(true, false);
        QCOMPARE(page.titleStackIndex(), 0);

        // A second controller takes over; the post-load notice re-applies the title.
        KivoSharingToolController second(nullptr);
        page.attachToolController(&second);
        second.onScreenSharingStateChanged(true, false);
        QCOMPARE(page.titleStackIndex(), 1);
        page.onTitleStackChangeRequest(0);
        emit second.postLoad(3, 0);
        QCOMPARE(page.titleStackIndex(), 1);
        delete first;

        // Once the page is gone the registered zoom query answers 1.0.
        second.coursewareScaleValueChangedFromWidget(2.5);
        // The page still exists here, so the query returns the 2.5 just set. The case without a
        // page is zoomQueryOutlivesThePage().
        QCOMPARE(second.getCurrentZoomValue(), 2.5);
    }

    // The bar owns the page and deletes it at the end of the inner block, while the controller
    // lives on. Asking for the zoom value afterwards must not reach the deleted page, and gives
    // 1.0.
    void zoomQueryOutlivesThePage()
    {
        KivoSharingToolController tools(nullptr);
        {
            QWidget bar;
            auto *page = new KivoRoomSharingToolPage(&bar);
            page->attachToolController(&tools);
        }
        QCOMPARE(tools.getCurrentZoomValue(), 1.0);
    }

private:
    // A member, because QCoreApplication keeps only a pointer to an installed translator: it has
    // to live as long as the tests do.
    QTranslator m_translator;
};

QTEST_MAIN(TestKivoRoomSharingToolPage)
#include "tst_kivoroomsharingtoolpage.moc"
