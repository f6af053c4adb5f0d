/*
 * Runs the share picker's controller against a simulated desktop and checks what it lists, what it
 * registers with the stream manager and what it asks to share. Fake screens supply the screen
 * entries, and the media test object adds, removes and reports windows as the engine would. The
 * news passes through the stream manager to the controller, which updates its entries and the
 * picker window. Services and the engine are set up once for the class, while the screens are made
 * anew for each test. A test therefore has to arrange screens, windows and settings before it
 * shows the picker, and cleanup() clears the windows and the picker afterwards.
 */
#include "app/kivouitexts.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/testing/kivoroomenginemediatesting.h"
#include "platform/kivoroomengine/testing/kivoroomenginetesting.h"
#include "platform/kivoroomengine/kivostreammanager.h"
#include "platform/kivoroomengine/kivothumbnaillist.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "room/kivoroomcontrollermanager.h"
#include "screenshare/kivoscreenidentyfywindow.h"
#include "screenshare/kivosharethumbnailcontroller.h"
#include "screenshare/kivosharethumbnailwindow.h"
#include "screenshare/kivothumbnailviewitem.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "settings/kivosettingscontroller.h"
#include "settings/kivosettingsmodel.h"
#include "tests/support/kivofakescreens.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivoteststart.h"

#include <QtTest>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTemporaryDir>

#include <memory>

namespace {

// Walks from the core service to the stream manager without null checks, so it may be called only
// between initRoomService() and uninitRoomService().
KivoStreamManager *pickerStreams()
{
    return KivoCoreService::instance()->roomService()->roomEngine()->streamManager();
}

KivoShareThumbnailController *pickerController()
{
    return KivoCoreService::instance()->roomService()->roomControllerManager()->controller<KivoShareThumbnailController>(true);
}

// Falls back to the Qt application name when the service has none, so there is a title for
// listDesktop() to give to the program's own window.
QString pickerOwnName()
{
    const QString name = KivoCoreService::instance()->appMiscService()->appName();
    return name.isEmpty() ? QCoreApplication::applicationName() : name;
}

// Keeps the order of the entries, so one comparison checks both which sources are listed and where
// they stand. An entry without an id would read as 0, the id of the region entry.
QList<qlonglong> pickerIds(const QVector<QVariantMap> &entries)
{
    QList<qlonglong> ids;
    for (const QVariantMap &entry : entries)
        ids.append(entry.value(QStringLiteral("thumbnail_id")).toLongLong());
    return ids;
}

// Looks the item up by its object name, such as "thumbnailitem20". The result is null both when no
// picker is open and when the id has no item, which lets tests wait for an item to come or go.
KivoThumbnailViewItem *pickerItem(int id)
{
    KivoShareThumbnailWindow *window = pickerController()->thumbnailWindow();
    return window ? window->findChild<KivoThumbnailViewItem *>(QStringLiteral("thumbnailitem%1").arg(id)) : nullptr;
}

// Collects the number windows from all top-level widgets, hidden ones included. Qt promises no
// order for that list, so a caller that cares about position has to sort.
QList<KivoScreenIdentyfyWindow *> pickerNumbers()
{
    QList<KivoScreenIdentyfyWindow *> numbers;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *number = qobject_cast<KivoScreenIdentyfyWindow *>(widget))
            numbers.append(number);
    }
    return numbers;
}

// The size of 8 x 6 matters: followsTheSources() recognises the icon by it when no still image is
// given.
QImage pickerColour(QRgb rgb)
{
    QImage image(8, 6, QImage::Format_ARGB32);
    image.fill(rgb);
    return image;
}

} // namespace

class TestKivoShareThumbnailController : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Works on the room service's stream manager, so it is made after the service starts and
    // released before the service stops.
    std::unique_ptr<KivoRoomEngineMediaTesting> m_media;
    std::unique_ptr<KivoFakeScreens> m_screens;
    // Lends its window handle to listDesktop(). The service is given the bare pointer, so that
    // pointer is cleared before this widget is destroyed.
    std::unique_ptr<QWidget> m_home;

    // One screen "DP-1"; windows: an editor (handle above 32 bits), the program itself (by
    // name) and the home window (by handle).
    void listDesktop(bool withWindows = true)
    {
        // The low 32 bits of this handle are 0x2001. The tests rely on the difference: sharing
        // reports the short value, while preselection needs the full one.
        m_media->addThumbnailWindow(20, QStringLiteral("Editor"), Q_UINT64_C(0x100002001), pickerColour(0xff00ff00));
        if (!withWindows) {
            // Adding the window and taking it away again leaves the desktop with no window to
            // list.
            m_media->removeThumbnailWindow(20);
            return;
        }
        // The title is in upper case, so the entry is left out only if the comparison with the
        // program's name ignores case.
        m_media->addThumbnailWindow(21, pickerOwnName().toUpper(), 0x2002);
        m_media->addThumbnailWindow(22, QStringLiteral("Home"), m_home->winId());
    }

    void showPicker()
    {
        pickerController()->showThumbNailWindow(QGuiApplication::primaryScreen());
        QVERIFY(pickerController()->thumbnailWindow());
        QVERIFY(pickerController()->thumbnailWindow()->isVisible());
    }

private slots:
    // The order follows the dependencies: deployment and misc service first, then the engine, then
    // the room service, through which pickerStreams() finds the manager that m_media needs.
    void initTestCase()
    {
        KivoRoomEngine::registerMetaType();
        QVERIFY(KivoTestStart::useDeployment(m_dir.path(), "[deployment]\n"));
        QVERIFY(KivoTestStart::startAppMiscService());
        KivoRoomEngineTesting::instance();
        KivoCoreService::instance()->initRoomService();
        m_media = std::make_unique<KivoRoomEngineMediaTesting>(pickerStreams(), nullptr, nullptr);
        m_home = std::make_unique<QWidget>();
        KivoCoreService::instance()->appMiscService()->setHomeWindow(m_home.get());
    }

    // Qt Test calls this before each test function and each data row, so a test that replaces the
    // screens does not affect the next one.
    void init()
    {
        m_screens = std::make_unique<KivoFakeScreens>(
            QList<KivoScreenInfo>{KivoFakeScreens::screen(QStringLiteral("DP-1"), QRect(0, 0, 800, 600))});
    }

    // Runs after each test, also when the test has already closed its picker; closing then returns
    // false and does no harm.
    void cleanup()
    {
        pickerController()->closeThumbnailWindow();
        // The window goes away through the event loop, so its end is awaited before the sources
        // and screens beneath it are removed.
        QTRY_VERIFY(!pickerController()->thumbnailWindow());
        // The range 20 to 39 covers the window ids the tests use, whichever of them a test has
        // added.
        for (int id = 20; id < 40; ++id)
            m_media->removeThumbnailWindow(id);
        pickerStreams()->clearAllExcludedWindow();
        m_screens.reset();
    }

    // Takes things down in the reverse order of initTestCase(): the home window pointer and
    // m_media have to go while the services still exist.
    void cleanupTestCase()
    {
        KivoCoreService::instance()->appMiscService()->setHomeWindow(nullptr);
        m_media.reset();
        KivoCoreService::instance()->uninitRoomService();
        KivoRoomEngineTesting::destroy();
    }

    void listsTheDesktop()
    {
        listDesktop();
        KivoSettingsModel *settings = KivoCoreService::instance()->appMiscService()->settingsController()->model();
        // Set before the picker is shown, because the check box is expected to hold the setting
        // from the start.
        settings->setSystemSoundOnShareScreen(true);
        // Capture starts before the picker is shown, since the registration message is written
        // during that call.
        KivoLogCapture log;
        showPicker();
        KivoShareThumbnailController *controller = pickerController();
        KivoShareThumbnailWindow *window = controller->thumbnailWindow();

        // Our own windows are left out; the region entry stands before the first window.
        QCOMPARE(pickerIds(controller->thumbnailEntries()), (QList<qlonglong>{1, 0, 20}));
        QCOMPARE(pickerItem(0)->nameLabel()->text(), kText_thumbnail_regionshare);
        QVERIFY(!pickerItem(0)->pictureLabel()->pixmap(Qt::ReturnByValue).isNull());
        QCOMPARE(pickerItem(1)->nameLabel()->text(), kText_screen + QStringLiteral(" 1"));
        QVERIFY(window->isShareSystemSoundChecked());
        // Switched off again for the later tests, which expect share_computer_voice to be false.
        settings->setSystemSoundOnShareScreen(false);

        // Only windows become live thumbnails, drawn into the picker.
        KivoStreamManager *streams = pickerStreams();
        QVERIFY(streams->isThumbnailStatusConnected());
        // Of the three entries 1, 0 and 20, just the window is registered; the screen and the
        // region have no live thumbnail.
        QCOMPARE(streams->registeredThumbnails().keys(), QList<int>{20});
        const QVariantMap live = streams->registeredThumbnails().value(20);
        // The picker's handle is stored as an unsigned 32-bit number, so the expected value is
        // narrowed in the same way.
        QCOMPARE(live.value(QStringLiteral("window")).toUInt(), static_cast<unsigned int>(window->winId()));
        QCOMPARE(live.value(QStringLiteral("visible_area")).toRectF(), window->visibleListRect());
        QVERIFY(log.contains(QStringLiteral("[Thumbnail][KivoShareThumbnailController::showThumbNailWindow] [win7]registerThumbnailWindow success id: 20")));

        // Kept out of the capture, centred on the given screen.
        QVERIFY(streams->excludedWindows().contains(window->winId()));
        QVERIFY(streams->coverExcludedWindows().contains(window->winId()));
        QCOMPARE(window->geometry(), QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window->size(),
                                                         QGuiApplication::primaryScreen()->geometry()));
        // One screen: no numbers.
        QVERIFY(pickerNumbers().isEmpty());

        // Item moves reach the engine.
        QTRY_COMPARE(streams->registeredThumbnails().value(20).value(QStringLiteral("destination")).toRectF(),
                     window->thumbnailRect(pickerItem(20), 0));
    }

    // With no window to stand before, the region entry comes last, after the screen.
    void oneScreenNothingElse()
    {
        listDesktop(false);
        showPicker();
        QCOMPARE(pickerIds(pickerController()->thumbnailEntries()), (QList<qlonglong>{1, 0}));
        QVERIFY(pickerStreams()->registeredThumbnails().isEmpty());
    }

    // One row for each kind of choice: type 1 is a screen, 2 the region and 3 a window. The
    // expected map is complete, so an extra or missing parameter fails the row.
    void sharesTheChoice_data()
    {
        QTest::addColumn<QString>("screenName");
        QTest::addColumn<qlonglong>("id");
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariantMap>("expected");
        QTest::newRow("screen") << QStringLiteral("DP-1") << qlonglong(1) << 1
                                << QVariantMap{{"id", qlonglong(1)}, {"screenName", "DP-1"}, {"share_computer_voice", false}};
        // The screen name is read from what follows the last "----" of the entry's title, so
        // "DP----7" comes back as "7".
        QTest::newRow("screen name with the separator") << QStringLiteral("DP----7") << qlonglong(1) << 1
                                << QVariantMap{{"id", qlonglong(1)}, {"screenName", "7"}, {"share_computer_voice", false}};
        QTest::newRow("region") << QStringLiteral("DP-1") << qlonglong(0) << 2
                                << QVariantMap{{"id", qlonglong(0)}, {"share_computer_voice", false}};
        // The handle 0x100002001 is passed on as an unsigned 32-bit value, which leaves 0x2001.
        QTest::newRow("window") << QStringLiteral("DP-1") << qlonglong(20) << 3
                                << QVariantMap{{"id", qlonglong(20)}, {"window_title", "Editor"}, {"handle", 0x2001u},
                                               {"share_computer_voice", false}};
    }

    void sharesTheChoice()
    {
        QFETCH(QString, screenName);
        QFETCH(qlonglong, id);
        QFETCH(int, type);
        QFETCH(QVariantMap, expected);
        // Replaces the screen made by init(), as the row decides its name. This has to happen
        // before the picker is shown and reads the screens.
        m_screens = std::make_unique<KivoFakeScreens>(
            QList<KivoScreenInfo>{KivoFakeScreens::screen(screenName, QRect(0, 0, 800, 600))});
        listDesktop();
        showPicker();
        QSignalSpy started(pickerController(), &KivoShareThumbnailController::shareScreenStart);
        pickerController()->requestScreenShare(id);
        // The signal is emitted within requestScreenShare(), so it can be counted without waiting.
        QCOMPARE(started.count(), 1);
        QCOMPARE(started.at(0).at(0).toInt(), type);
        const QVariantMap params = started.at(0).at(1).toMap();
        QCOMPARE(params, expected);
        // Variants holding equal numbers of different types can compare equal, so the map
        // comparison alone does not settle the types. In rows without a handle both sides are
        // invalid variants and match.
        QCOMPARE(params.value(QStringLiteral("handle")).userType(), expected.value(QStringLiteral("handle")).userType());
        QCOMPARE(params.value(QStringLiteral("id")).userType(), int(QMetaType::LongLong));
    }

    void sharesFromTheWindow()
    {
        listDesktop();
        showPicker();
        KivoShareThumbnailWindow *window = pickerController()->thumbnailWindow();
        QSignalSpy started(pickerController(), &KivoShareThumbnailController::shareScreenStart);
        // Nothing has been picked yet, so the button shares the default, screen 1, and the type is
        // 1.
        window->findChild<KivoToolButton *>(QStringLiteral("share_button"))->click();
        QCOMPARE(started.count(), 1);
        QCOMPARE(started.at(0).at(0).toInt(), 1);
        // A double click shares window 20 directly, without the share button, which gives type 3.
        QTest::mouseDClick(pickerItem(20)->button(), Qt::LeftButton);
        QCOMPARE(started.count(), 2);
        QCOMPARE(started.at(1).at(0).toInt(), 3);

        KivoLogCapture log;
        // The window reports -1 when no item is selected. The controller finds no entry for it,
        // logs that and emits no signal.
        pickerController()->requestScreenShare(-1);
        QCOMPARE(started.count(), 2);
        QVERIFY(log.contains(QStringLiteral("getWindoInfoByThumbnailId return null, id: -1")));

        QSignalSpy cancelled(pickerController(), &KivoShareThumbnailController::cancelRequest);
        window->findChild<KivoToolButton *>(QStringLiteral("close_button"))->click();
        QCOMPARE(cancelled.count(), 1);
        QTRY_VERIFY(!pickerController()->thumbnailWindow());
    }

    void followsTheSources()
    {
        listDesktop();
        showPicker();
        KivoShareThumbnailController *controller = pickerController();
        KivoShareThumbnailWindow *window = controller->thumbnailWindow();
        KivoStreamManager *streams = pickerStreams();

        // A new window appears in the list and is drawn at its item.
        m_media->addThumbnailWindow(30, QStringLiteral("Mail"), 0x3003);
        // News of a source arrives through the event loop, so the item is awaited. The entries and
        // rectangles can be compared directly afterwards.
        QTRY_VERIFY(pickerItem(30));
        QCOMPARE(pickerIds(controller->thumbnailEntries()), (QList<qlonglong>{1, 0, 20, 30}));
        QCOMPARE(streams->registeredThumbnails().value(30).value(QStringLiteral("destination")).toRectF(),
                 window->itemRects().value(30));
        // The picker's own window and news while hidden are ignored.
        QSignalSpy news(streams, &KivoStreamManager::thumbnailStatusChanged);
        // This entry carries the picker's own handle, so it has to be left out although its id is
        // new.
        m_media->thumbnailStatus(1, {{"thumbnail_id", 31}, {"handle", qulonglong(window->winId())}, {"window_title", "Self"}});
        window->hide();
        m_media->addThumbnailWindow(32, QStringLiteral("Hidden"), 0x3005);
        // Counts just the news of new sources, whose first argument is 1. Both the picker's own
        // window and the hidden one must have been delivered before their absence from the list
        // proves anything.
        const auto newSources = [&news] {
            return std::count_if(news.cbegin(), news.cend(), [](const QList<QVariant> &n) { return n.at(0).toInt() == 1; });
        };
        QTRY_COMPARE(newSources(), 2);
        window->show();
        m_media->thumbnailStatus(4, {{"thumbnail_id", 20}, {"window_title", "Editor - notes.txt"}});
        // Waiting for the new title also shows that the controller follows the news again once the
        // window is visible.
        QTRY_COMPARE(pickerItem(20)->nameLabel()->text(), QStringLiteral("Editor - notes.txt"));
        QVERIFY(!pickerItem(31) && !pickerItem(32));
        QCOMPARE(pickerIds(controller->thumbnailEntries()), (QList<qlonglong>{1, 0, 20, 30}));

        // Pictures: the still image, else the entry's icon, else nothing.
        QVariantMap still{{"width", 2}, {"height", -2}, {"bits", QByteArray(16, char(0x7f))}};
        // 2 x 2 pixels of 4 bytes make up the 16 bytes. The negative height still gives a picture
        // 2 pixels high.
        m_media->thumbnailStatus(5, {{"thumbnail_id", 1}, {"image_bits", still}});
        QTRY_COMPARE(pickerItem(1)->pictureLabel()->pixmap(Qt::ReturnByValue).size(), QSize(2, 2));
        // Without image_bits the picture falls back to the entry's icon, here the 8 x 6 image from
        // pickerColour().
        m_media->thumbnailStatus(5, {{"thumbnail_id", 20}});
        QTRY_COMPARE(pickerItem(20)->pictureLabel()->pixmap(Qt::ReturnByValue).size(), QSize(8, 6));
        // (The engine shows a window it cannot capture, as the made-up "Mail", with a placeholder.)
        QTRY_VERIFY(!pickerItem(30)->pictureLabel()->pixmap(Qt::ReturnByValue).isNull());
        const auto pictureOf30 = [this] {
            return pickerItem(30)->pictureLabel()->pixmap(Qt::ReturnByValue).toImage().convertToFormat(QImage::Format_ARGB32);
        };
        const QImage placeholder = pictureOf30();
        QCOMPARE(placeholder, KivoThumbnailList::placeholderPicture());
        // Window 30 was added without an icon, so neither piece of news offers a picture and the
        // one already shown has to stay.
        m_media->thumbnailStatus(5, {{"thumbnail_id", 30}});
        m_media->thumbnailStatus(9, {{"thumbnail_id", 30}});
        QSignalSpy status(streams, &KivoStreamManager::thumbnailStatusChanged);
        // The spy is made after the two calls, so the wait succeeds because the news is delivered
        // later, from the event loop.
        QVERIFY(status.wait());
        QCOMPARE(pictureOf30(), placeholder);

        // The selected window goes away: nothing is selected, sharing asks for nothing.
        pickerItem(20)->button()->click();
        // Window 20 has just been selected, so removing it takes the selection along instead of
        // passing it to a neighbour.
        m_media->removeThumbnailWindow(20);
        QTRY_VERIFY(!pickerItem(20));
        QVERIFY(!streams->registeredThumbnails().contains(20));
        QCOMPARE(pickerIds(controller->thumbnailEntries()), (QList<qlonglong>{1, 0, 30}));
        QSignalSpy started(controller, &KivoShareThumbnailController::shareScreenStart);
        window->findChild<KivoToolButton *>(QStringLiteral("share_button"))->click();
        QCOMPARE(started.count(), 0);

        // A failed unregistration leaves the item but forgets the entry.
        KivoLogCapture log;
        // Status 3 for screen 1 drops its entry from the controller, while the window keeps the
        // item on view.
        m_media->thumbnailStatus(3, {{"thumbnail_id", 1}});
        QTRY_VERIFY(log.contains(QStringLiteral("[WARN][Thumbnail][KivoShareThumbnailController::onThumbnailStatusChanged] unRegisterThumbnailWindow failed srcHandle: 1")));
        QVERIFY(pickerItem(1));
        QCOMPARE(pickerIds(controller->thumbnailEntries()), (QList<qlonglong>{0, 30}));
    }

    void preselectsTheCurrentTarget()
    {
        listDesktop();
        showPicker();
        KivoShareThumbnailController *controller = pickerController();
        QSignalSpy started(controller, &KivoShareThumbnailController::shareScreenStart);
        KivoToolButton *share = controller->thumbnailWindow()->findChild<KivoToolButton *>(QStringLiteral("share_button"));
        // Reads the selection from outside by sharing it and returning the id of the latest
        // request. Each call needs that click to emit a signal, because takeLast() must not be
        // used on an empty list.
        const auto chosen = [&]() {
            share->click();
            return started.takeLast().at(1).toMap().value(QStringLiteral("id")).toLongLong();
        };
        // A window target is matched by its full 64-bit handle, which belongs to window 20.
        controller->selectTarget({{"shareType", 3}, {"handle", Q_UINT64_C(0x100002001)}});
        QCOMPARE(chosen(), 20);
        controller->selectTarget({{"shareType", 1}, {"screenName", "DP-1"}});
        QCOMPARE(chosen(), 1);
        // The short form 0x2001 matches no entry, so the selection moves from screen 1 to the
        // region, id 0.
        controller->selectTarget({{"shareType", 3}, {"handle", 0x2001}});
        QCOMPARE(chosen(), 0);
        controller->selectTarget({{"shareType", 2}});
        QCOMPARE(chosen(), 0);
    }

    void closingEndsEverything()
    {
        listDesktop();
        showPicker();
        KivoShareThumbnailController *controller = pickerController();
        KivoStreamManager *streams = pickerStreams();
        // Kept in advance, because the window no longer exists when the list of excluded windows
        // is checked.
        const WId picker = controller->thumbnailWindow()->winId();
        KivoLogCapture log;
        QVERIFY(controller->closeThumbnailWindow());
        QTRY_VERIFY(!controller->thumbnailWindow());
        QVERIFY(!streams->isThumbnailStatusConnected());
        QVERIFY(streams->registeredThumbnails().isEmpty());
        QVERIFY(controller->thumbnailEntries().isEmpty());
        QVERIFY(!streams->excludedWindows().contains(picker));
        // Screens and the region were never registered.
        QCOMPARE(log.matching(QStringLiteral("unRegisterThumbnailWindow failed srcHandle")).size(), 2);
        // Closing when no picker is open reports false, which cleanup() relies on.
        QVERIFY(!controller->closeThumbnailWindow());

        // Showing again lists the desktop anew.
        m_media->addThumbnailWindow(33, QStringLiteral("Terminal"), 0x3333);
        showPicker();
        // Window 20 is still on the desktop and is listed again next to the new window 33; closing
        // the picker forgets entries, not sources.
        QCOMPARE(pickerIds(controller->thumbnailEntries()), (QList<qlonglong>{1, 0, 20, 33}));
    }

    void numbersTheScreens()
    {
        m_screens = std::make_unique<KivoFakeScreens>(
            QList<KivoScreenInfo>{KivoFakeScreens::screen(QStringLiteral("DP-1"), QRect(0, 0, 800, 600)),
                                  KivoFakeScreens::screen(QStringLiteral("HDMI-1"), QRect(800, 100, 1024, 768))});
        listDesktop();
        showPicker();
        KivoShareThumbnailController *controller = pickerController();
        // With two screens the list has no region entry, unlike the lists made with one screen.
        QCOMPARE(pickerIds(controller->thumbnailEntries()), (QList<qlonglong>{1, 2, 20}));
        QList<KivoScreenIdentyfyWindow *> numbers = pickerNumbers();
        QCOMPARE(numbers.size(), 2);
        // Sorted from left to right, so that index 0 is the number on DP-1 and index 1 the one on
        // HDMI-1.
        std::sort(numbers.begin(), numbers.end(), [](QWidget *a, QWidget *b) { return a->x() < b->x(); });
        QCOMPARE(numbers.at(0)->numberLabel()->text(), QStringLiteral("1"));
        QCOMPARE(numbers.at(0)->geometry(), QRect(30, 30, 120, 120));
        QCOMPARE(numbers.at(1)->numberLabel()->text(), QStringLiteral("2"));
        // The number stands 30 pixels in from the corner of its screen: 800 + 30 and 100 + 30.
        QCOMPARE(numbers.at(1)->pos(), QPoint(830, 130));
        QVERIFY(pickerStreams()->excludedWindows().contains(numbers.at(1)->winId()));

        // The guarded pointer turns null when the number window is destroyed, so the test tells
        // destruction from mere hiding.
        QPointer<QWidget> first = numbers.at(0);
        controller->closeThumbnailWindow();
        QTRY_VERIFY(!first);
        QTRY_VERIFY(pickerNumbers().isEmpty());
    }
};

QTEST_MAIN(TestKivoShareThumbnailController)
#include "tst_kivosharethumbnailcontroller.moc"
