// Screen capture into the own sharing stream and the share-target thumbnails, on the
// offscreen screen.

#include "platform/kivoroomengine/testing/kivoroomenginemediatesting.h"
#include "platform/kivoroomengine/kivoscreencapture.h"
#include "platform/kivoroomengine/kivostreammanager.h"
#include "platform/kivoroomengine/kivostreammodelqt.h"
#include "platform/kivoroomengine/kivothumbnaillist.h"
#include "platform/oscompat/kivotimescale.h"

#include <QScreen>
#include <QtTest>

namespace {
// The picture of an image notification (code 5).
QImage pictureOf(const QVariantMap &info)
{
    // The picture is a nested map of width, height and raw bytes. A missing key reads as an empty
    // map, 0 or an empty array, so info without a picture needs no special case: it ends in the
    // null image below.
    const QVariantMap bits = info.value(QStringLiteral("image_bits")).toMap();
    const int width = bits.value(QStringLiteral("width")).toInt();
    const int height = bits.value(QStringLiteral("height")).toInt();
    const QByteArray data = bits.value(QStringLiteral("bits")).toByteArray();
    // Four bytes per pixel with no row padding: a 16 x 16 picture must carry exactly 1024 bytes.
    // Without this check QImage could read past the end of a short buffer. The signs are tested
    // first because two negative sizes would multiply to a positive one.
    if (width <= 0 || height <= 0 || data.size() != width * height * 4)
        return QImage();
    // This QImage constructor only wraps the bytes it is given. data dies with this function, so
    // copy() has to give the result its own pixels.
    return QImage(reinterpret_cast<const uchar *>(data.constData()), width, height, QImage::Format_ARGB32).copy();
}
} // namespace

// Each test slot creates its own KivoStreamManager, so sources, registrations and captures do not
// carry over from one test to the next. The tests call the manager as a client would and watch its
// signals with spies. Where an event has to come from the other side, such as a new window source
// or a capture error, KivoRoomEngineMediaTesting injects it into that same manager.
class TestKivoScreenCapture : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this slot once before the others, so the time scale is set before the first
    // manager exists.
    void initTestCase()
    {
        kivoSetTimeScale(0.01);
    }

    // The list is expected in the order of QGuiApplication::screens(): the same index picks the
    // entry and the screen whose name it must carry.
    void listsOneEntryPerScreenWithPicture()
    {
        KivoStreamManager manager;
        const QVariantList entries = manager.enumThumbnailWindowList();
        const auto screens = QGuiApplication::screens();
        QCOMPARE(entries.size(), screens.size());
        for (int i = 0; i < entries.size(); ++i) {
            const QVariantMap entry = entries.at(i).toMap();
            QVERIFY(entry.value(QStringLiteral("isScreen")).toBool());
            QVERIFY(entry.value(QStringLiteral("thumbnail_id")).toInt() < 10);
            // The picker reads the screen number and system name from the title.
            const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("\\D+(\\d+)----(.*)"))
                                                      .match(entry.value(QStringLiteral("window_title")).toString());
            // A title such as "Display 2----HDMI-1" gives "2" and "HDMI-1". At least one non-digit
            // must stand before the number, and the last group takes the whole rest, so single
            // dashes in a screen name survive.
            QVERIFY(match.hasMatch());
            // The number in the title counts from 1, the list index from 0.
            QCOMPARE(match.captured(1).toInt(), i + 1);
            QCOMPARE(match.captured(2), screens.at(i)->name());
            const QVariantMap icon = entry.value(QStringLiteral("icon_bits")).toMap();
            const int width = icon.value(QStringLiteral("width")).toInt();
            const int height = icon.value(QStringLiteral("height")).toInt();
            QVERIFY(width > 0 && height > 0);
            // The same unpadded layout of four bytes per pixel that pictureOf() insists on.
            QCOMPARE(icon.value(QStringLiteral("bits")).toByteArray().size(), width * height * 4);
        }
    }

    void thumbnailRegistrationRules()
    {
        KivoStreamManager manager;
        manager.enumThumbnailWindowList();
        // Screens (ids below 10) and unknown sources are never live thumbnails.
        QVERIFY(!manager.registerThumbnailWindow(1, 1, QRectF(0, 0, 10, 10), QRectF(0, 0, 100, 100)));
        QVERIFY(!manager.registerThumbnailWindow(1, 12345, QRectF(), QRectF()));
        QVERIFY(!manager.updateThumbnailRect(12345, QRectF(), QRectF()));
        // Source 1 was refused above, so there is no registration to take back, and the call says
        // so by returning false.
        QVERIFY(!manager.unRegisterThumbnailWindow(1));
        // The refused calls must not leave a half-made entry behind either.
        QVERIFY(manager.registeredThumbnails().isEmpty());
    }

    void windowSourcesCanBeLiveThumbnails()
    {
        KivoStreamManager manager;
        KivoRoomEngineMediaTesting testing(&manager, nullptr, nullptr);
        // The spy exists before notifications are switched on, so it also sees the first pictures
        // that follow the switch.
        QSignalSpy status(&manager, &KivoStreamManager::thumbnailStatusChanged);
        testing.addThumbnailWindow(12, QStringLiteral("Editor"), 0x4400012,
                                   KivoRoomEngineMediaTesting::makeFrame({16, 16}, Qt::green));
        const QVariantList entries = manager.enumThumbnailWindowList();
        // The injected window adds one entry to the screens and stands behind them, which is why
        // last() finds it.
        QCOMPARE(entries.size(), QGuiApplication::screens().size() + 1);
        const QVariantMap window = entries.last().toMap();
        QCOMPARE(window.value(QStringLiteral("isScreen")).toBool(), false);
        QCOMPARE(window.value(QStringLiteral("handle")).toULongLong(), 0x4400012ULL);
        QCOMPARE(window.value(QStringLiteral("icon_bits")).toMap().value(QStringLiteral("width")).toInt(), 16);

        QVERIFY(manager.registerThumbnailWindow(77, 12, QRectF(0, 0, 160, 90), QRectF(0, 0, 400, 300)));
        // An update replaces the destination of the existing registration: x goes from 0 to 10 and
        // the entry stays under source id 12.
        QVERIFY(manager.updateThumbnailRect(12, QRectF(10, 0, 160, 90), QRectF(0, 0, 400, 300)));
        QCOMPARE(manager.registeredThumbnails().value(12).value(QStringLiteral("destination")).toRectF(),
                 QRectF(10, 0, 160, 90));
        QVERIFY(manager.unRegisterThumbnailWindow(12));
        // The first call removed the entry, so a second one for the same id fails.
        QVERIFY(!manager.unRegisterThumbnailWindow(12));

        // While notifications are on, new and gone sources are announced after the call.
        manager.connectThumbnailStatusChange();
        // The screens' own pictures have to be in before the spy is cleared. A late one would
        // otherwise be taken for the announcement of source 13.
        QTRY_COMPARE(status.count(), QGuiApplication::screens().size()); // screen pictures
        status.clear();
        testing.addThumbnailWindow(13, QStringLiteral("Slides"), 0x4400013);
        // Nothing may arrive inside the call itself. The caller can finish its own work before its
        // slot runs.
        QCOMPARE(status.count(), 0);
        QVERIFY(status.wait(30000));
        // The first argument is the code, 1 for a source that appeared, and the second is the map
        // that describes it.
        QCOMPARE(status.last().at(0).toInt(), 1);
        QCOMPARE(status.last().at(1).toMap().value(QStringLiteral("thumbnail_id")).toInt(), 13);
        QVERIFY(manager.registerThumbnailWindow(77, 13, QRectF(0, 0, 160, 90), QRectF(0, 0, 400, 300)));
        // Its picture follows the registration: a placeholder, as no window has that handle.
        QVERIFY(status.wait(30000));
        QCOMPARE(status.last().at(0).toInt(), 5);
        const QVariantMap placeholder = status.last().at(1).toMap();
        QCOMPARE(placeholder.value(QStringLiteral("thumbnail_id")).toInt(), 13);
        QCOMPARE(pictureOf(placeholder), KivoThumbnailList::placeholderPicture());
        // Source 13 is still registered when it goes away. Its registration outlives it, so the
        // unregister at the end of this test still succeeds.
        testing.removeThumbnailWindow(13);
        QVERIFY(status.wait(30000));
        QCOMPARE(status.last().at(0).toInt(), 2);
        // The client unregisters the thumbnail of a source that went away.
        QVERIFY(manager.unRegisterThumbnailWindow(13));
    }

    void windowThumbnailsShowTheWindow()
    {
        KivoStreamManager manager;
        KivoRoomEngineMediaTesting testing(&manager, nullptr, nullptr);
        QWidget window;
        window.setGeometry(40, 40, 300, 200);
        window.setStyleSheet(QStringLiteral("background: red"));
        window.show();
        // The window must really be on the screen before its handle is used as a source, or there
        // would be no red content to grab.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        testing.addThumbnailWindow(20, QStringLiteral("Editor"), window.winId());
        manager.enumThumbnailWindowList();
        QSignalSpy status(&manager, &KivoStreamManager::thumbnailStatusChanged);
        // Goes through all recorded signals and lets later pictures of source 20 overwrite earlier
        // ones, so the newest wins. If there is none, the argument is left as it was. Callers
        // therefore reset it to a null image before waiting for a new picture, or the old one
        // would satisfy the wait at once.
        const auto pictureOfWindow = [&status](QImage &picture) {
            for (const QList<QVariant> &signal : qAsConst(status)) {
                const QVariantMap info = signal.at(1).toMap();
                if (signal.at(0).toInt() == 5 && info.value(QStringLiteral("thumbnail_id")).toInt() == 20)
                    picture = pictureOf(info);
            }
            return !picture.isNull();
        };

        // Registered while notifications are on: the window's picture follows, fitted to the
        // picker's picture area with the window's shape.
        manager.connectThumbnailStatusChange();
        QVERIFY(manager.registerThumbnailWindow(77, 20, QRectF(0, 0, 176, 99), QRectF(0, 0, 720, 401)));
        QImage picture;
        QTRY_VERIFY(pictureOfWindow(picture));
        // The 300 x 200 window is fitted into 176 x 99. Full width would need a height of 117, so
        // the height is the limit: 99 * 300 / 200 = 148.5, cut to 148.
        QCOMPARE(picture.size(), QSize(148, 99));
        // The middle of the picture, well away from edges that scaling could blend.
        QCOMPARE(picture.pixelColor(74, 50), QColor(Qt::red));

        // What the window shows is followed; a picture that did not change is not sent again.
        status.clear();
        window.setStyleSheet(QStringLiteral("background: blue"));
        window.repaint();
        picture = QImage();
        // A picture grabbed before the repaint can still come in red, so the wait goes on until
        // the newest one is blue.
        QTRY_VERIFY(pictureOfWindow(picture) && picture.pixelColor(74, 50) == QColor(Qt::blue));
        // More than one picture may have been needed to reach blue, so the later check compares
        // with this count and not with a fixed number.
        const int sent = status.count();
        // The thumbnail list's timer drives the repeated looks at the window. It is found by type
        // among the list's children, so a second QTimer there would make this lookup ambiguous.
        auto *looks = manager.findChild<KivoThumbnailList *>()->findChild<QTimer *>();
        QVERIFY(looks);
        QSignalSpy looked(looks, &QTimer::timeout);
        // Three timeouts show that looking went on. Without them an unchanged count could just
        // mean that nothing had run yet.
        QTRY_VERIFY(looked.count() >= 3);
        QCOMPARE(status.count(), sent);

        // A window that cannot be captured (hidden) shows the placeholder.
        status.clear();
        window.hide();
        picture = QImage();
        QTRY_VERIFY(pictureOfWindow(picture) && picture == KivoThumbnailList::placeholderPicture());

        // Off: no more pictures.
        manager.disconnectThumbnailStatusChange();
        status.clear();
        // The last picture sent was the placeholder, so showing the blue window again is a real
        // change. It would produce a picture if the window were still followed.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        KivoRoomEngineMediaTesting::settle();
        // Switching off must also stop the timer, not merely hold back the signals.
        QVERIFY(!looks->isActive());
        QCOMPARE(status.count(), 0);
    }

    void statusNotificationsOnlyWhileConnected()
    {
        KivoStreamManager manager;
        KivoRoomEngineMediaTesting testing(&manager, nullptr, nullptr);
        QSignalSpy status(&manager, &KivoStreamManager::thumbnailStatusChanged);
        // Sent while notifications are off.
        testing.thumbnailStatus(1, {{QStringLiteral("thumbnail_id"), 11}});
        KivoRoomEngineMediaTesting::settle();
        QCOMPARE(status.count(), 0);

        manager.connectThumbnailStatusChange();
        // Once on, each screen's picture follows (code 5 with "image_bits").
        QTRY_COMPARE(status.count(), QGuiApplication::screens().size());
        // The first signal is a screen picture, so the code 1 from before the switch was dropped
        // and not kept for later delivery.
        QCOMPARE(status.first().at(0).toInt(), 5);
        QVERIFY(!status.first().at(1).toMap().value(QStringLiteral("image_bits")).toMap().isEmpty());
        status.clear();
        testing.thumbnailStatus(2, {{QStringLiteral("thumbnail_id"), 11}});
        QVERIFY(status.wait(30000));
        QCOMPARE(status.first().at(0).toInt(), 2);
        manager.disconnectThumbnailStatusChange();
        testing.thumbnailStatus(3, {});
        KivoRoomEngineMediaTesting::settle();
        // The one signal is the code 2 from before the disconnect; the code 3 added nothing.
        QCOMPARE(status.count(), 1);
    }

    void regionCaptureGivesFramesOfTheRegion()
    {
        KivoStreamManager manager;
        KivoRoomEngineMediaTesting testing(&manager, nullptr, nullptr);
        // The journal records calls on the manager as text. Clearing it first means the checks at
        // the end see this test's calls alone.
        testing.enableJournal(true);
        testing.clearJournal();
        manager.setLocalUser(QStringLiteral("me"), QStringLiteral("Alice"));

        // Something to see on the screen.
        QWidget widget;
        widget.setGeometry(0, 0, 400, 300);
        widget.setStyleSheet(QStringLiteral("background: red"));
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));

        // The region covers x 10 to 209 and y 20 to 119, wholly inside the red 400 x 300 widget,
        // so any pixel of a correct frame is red.
        const QRect region(10, 20, 200, 100);
        manager.setScreenCaptureBlackBar(true);
        manager.setScreenCaptureFps(10);
        manager.setScreenCaptureRect(region);
        // Set before the start, so that not even the first grabbed frame can slip out.
        manager.setCaptureReady(false);
        QVERIFY(manager.startScreenCapture(20));
        // With false the query gives the user's sharing stream, as the kind check below confirms.
        // It can be found under "me" because the local user was set first.
        const auto aux = manager.queryUserStream(QStringLiteral("me"), false);
        QVERIFY(aux);
        QCOMPARE(aux->kind(), KivoStreamModelQt::Kind::OwnAux);
        QSignalSpy frames(aux.data(), &KivoStreamModelQt::frameAvailable);
        QTRY_COMPARE(aux->playState(), 2);
        // Not ready: the screen is grabbed, but nothing goes out.
        QSignalSpy grabbed(manager.findChild<KivoScreenCapture *>(), &KivoScreenCapture::frameReady);
        // Two grabs prove that capturing is running, so the zero below is due to the missing
        // readiness and not to a capture that never began.
        QTRY_VERIFY_WITH_TIMEOUT(grabbed.count() >= 2, 3000);
        KivoRoomEngineMediaTesting::settle();
        QCOMPARE(frames.count(), 0);

        manager.setCaptureReady(true);
        QTRY_VERIFY_WITH_TIMEOUT(frames.count() >= 2, 3000);
        const QImage frame = frames.last().at(0).value<QImage>();
        QCOMPARE(frame.size(), region.size());
        QCOMPARE(frame.pixelColor(5, 5), QColor(Qt::red));

        // The region follows a move.
        manager.setScreenCaptureRect(QRect(0, 0, 120, 60));
        frames.clear();
        QTRY_VERIFY_WITH_TIMEOUT(frames.count() >= 1, 3000);
        // A frame of the old 200 x 100 region may still arrive after the move, so the test waits
        // for the newest frame to reach the new size instead of checking the first one.
        QTRY_COMPARE_WITH_TIMEOUT(aux->latestFrame().size(), QSize(120, 60), 3000);

        manager.setCaptureReady(false);
        manager.stopScreenCapture();
        manager.clearAllExcludedWindow();
        QVERIFY(!manager.isScreenCapturing());
        QTRY_COMPARE(aux->playState(), 0);

        const QStringList journal = testing.journal();
        QVERIFY(journal.contains(QStringLiteral("setScreenCaptureRect(10,20 200x100)")));
        QVERIFY(journal.contains(QStringLiteral("startScreenCapture(20)")));
        // isScreenCapturing() was called after this entry, so the query leaves no trace in the
        // journal.
        QCOMPARE(journal.last(), QStringLiteral("clearAllExcludedWindow()"));
        testing.enableJournal(false);
    }

    void theSharingStreamIsStartedOnce()
    {
        KivoStreamManager manager;
        manager.setLocalUser(QStringLiteral("me"), QStringLiteral("Alice"));
        // The UTF-8 bytes are a temporary that lives until the end of this statement, so the
        // pointer is good for the duration of the call only.
        QVERIFY(manager.setScreenCaptureScreen(QGuiApplication::primaryScreen()->name().toUtf8().constData()));
        QVERIFY(manager.startScreenCapture(10));
        const auto aux = manager.queryUserStream(QStringLiteral("me"), false);
        QVERIFY(aux);
        QSignalSpy states(aux.data(), &KivoStreamModelQt::playStateChanged);
        // The meeting plays the member's sharing stream as soon as it sees the share, while the
        // start of the capture is still under way, and again once it plays: one start.
        aux->enablePlay(true);
        QTRY_COMPARE(aux->playState(), 2);
        aux->enablePlay(true);
        KivoRoomEngineMediaTesting::settle();
        // The spy was attached after startScreenCapture() and still sees both steps, 1 and then 2.
        // The second enablePlay(true) found the stream playing and added no change.
        QCOMPARE(states.count(), 2);
        QCOMPARE(states.at(0).at(0).toInt(), 1);
        QCOMPARE(states.at(1).at(0).toInt(), 2);

        // Stopped and started in the same turn (a restart after a device change): the stop's 0
        // goes through, then the start.
        states.clear();
        aux->enablePlay(false);
        aux->enablePlay(true);
        KivoRoomEngineMediaTesting::settle();
        QTRY_COMPARE(aux->playState(), 2);
        // Collapsing the pair into nothing would leave a listener unaware of the restart, so all
        // three changes, 0, 1 and 2, must be seen.
        QCOMPARE(states.count(), 3);
        QCOMPARE(states.at(0).at(0).toInt(), 0);
        QCOMPARE(states.at(1).at(0).toInt(), 1);
        QCOMPARE(states.at(2).at(0).toInt(), 2);

        // Started and stopped in the same turn (a seat scrolled in and out): nothing starts.
        aux->enablePlay(false);
        // The stream has to be at rest before the spy is cleared, or the 0 of this stop would
        // count against the next check.
        QTRY_COMPARE(aux->playState(), 0);
        states.clear();
        aux->enablePlay(true);
        aux->enablePlay(false);
        KivoRoomEngineMediaTesting::settle();
        QCOMPARE(states.count(), 0);
        QCOMPARE(aux->playState(), 0);

        // Stopped while a start is under way, then started again: it ends playing.
        manager.stopScreenCapture();
        QVERIFY(manager.startScreenCapture(10));
        aux->enablePlay(false);
        aux->enablePlay(true);
        KivoRoomEngineMediaTesting::settle();
        // Only the final state is fixed here. How many changes lead to it is left open, because
        // the stop meets a start that is still under way.
        QTRY_COMPARE(aux->playState(), 2);
        manager.stopScreenCapture();
        QTRY_COMPARE(aux->playState(), 0);
    }

    void encodeResolutionScalesWithBlackBars()
    {
        KivoStreamManager manager;
        manager.setLocalUser(QStringLiteral("me"), QStringLiteral("Alice"));
        QVERIFY(manager.setScreenCaptureScreen(QGuiApplication::primaryScreen()->name().toUtf8().constData()));
        // The target is kept as text, with a prefix that tells a screen from other kinds of
        // target.
        QCOMPARE(manager.screenCaptureTarget(), QStringLiteral("screen:") + QGuiApplication::primaryScreen()->name());
        manager.setScreenCaptureBlackBar(true);
        QVERIFY(manager.startScreenCapture(20));
        const auto aux = manager.queryUserStream(QStringLiteral("me"), false);
        aux->setStreamParams({{kKivoStreamEncodeResolution, QSize(320, 320)}});
        // Parameters are first set and then committed as a separate step.
        aux->commitStreamParams(true);
        manager.setCaptureReady(true);
        // Frames from before the new size took effect may come first, so the newest frame is
        // polled until it measures 320 x 320.
        QTRY_COMPARE_WITH_TIMEOUT(aux->latestFrame().size(), QSize(320, 320), 3000);
        manager.stopScreenCapture();
    }

    void windowTargetsAndStates()
    {
        KivoStreamManager manager;
        QSignalSpy states(&manager, &KivoStreamManager::screenCaptureWindowStateChanged);
        manager.setLocalUser(QStringLiteral("me"), QStringLiteral("Alice"));
        QVERIFY(!manager.setScreenCaptureWindow(0xdead)); // not a window we can capture here

        // Created on the heap because the test destroys it while it is being captured.
        auto *widget = new QWidget;
        widget->setGeometry(50, 50, 200, 150);
        widget->show();
        QVERIFY(QTest::qWaitForWindowExposed(widget));
        const auto handle = KivoWindowHandle(widget->winId());
        QRect rect;
        QVERIFY(manager.windowRect(handle, rect));
        // The widget spans x 50 to 249 and y 50 to 199. Testing for a point inside it leaves room
        // for a window frame around that area.
        QVERIFY(rect.contains(QPoint(100, 100)));
        QVERIFY(manager.showSourceThumbnailWindow(handle, 1));
        QVERIFY(manager.setScreenCaptureWindow(handle));
        manager.setScreenCaptureWindowMode(4);
        QVERIFY(manager.startScreenCapture(30));

        widget->move(80, 60);
        // last() must not be called on an empty spy, so the first state change is awaited before
        // it is read.
        QTRY_VERIFY_WITH_TIMEOUT(!states.isEmpty(), 2000);
        QCOMPARE(states.last().at(0).value<KivoScreenCaptureWindowStatus>(), KivoScreenCaptureWindowMoved);
        QCOMPARE(states.last().at(1).value<KivoWindowHandle>(), handle);

        widget->hide();
        // Further move notices may still come in, so the newest state is polled until it is the
        // hidden one.
        QTRY_COMPARE_WITH_TIMEOUT(states.last().at(0).value<KivoScreenCaptureWindowStatus>(),
                                  KivoScreenCaptureWindowHidden, 2000);
        delete widget;
        QTRY_COMPARE_WITH_TIMEOUT(states.last().at(0).value<KivoScreenCaptureWindowStatus>(),
                                  KivoScreenCaptureWindowDestroyed, 2000);
        // The target is already gone here, so this also covers stopping a capture whose window was
        // destroyed.
        manager.stopScreenCapture();
    }

    void exclusionListsAreKept()
    {
        KivoStreamManager manager;
        manager.setExcludedWindow(WId(11), true);
        manager.setExcludedWindow(WId(12), true);
        manager.setCoverExcludedWindow(WId(11), true);
        // Window 12 leaves the list while 11 stays, so removal works on a single id.
        manager.setExcludedWindow(WId(12), false);
        QCOMPARE(manager.excludedWindows(), QList<WId>{WId(11)});
        // The cover list is kept separately: 12 was never in it, and one clear call empties both
        // lists.
        QCOMPARE(manager.coverExcludedWindows(), QList<WId>{WId(11)});
        manager.clearAllExcludedWindow();
        QVERIFY(manager.excludedWindows().isEmpty());
        QVERIFY(manager.coverExcludedWindows().isEmpty());
    }

    void injectedCaptureNotices()
    {
        KivoStreamManager manager;
        KivoRoomEngineMediaTesting testing(&manager, nullptr, nullptr);
        QSignalSpy errors(&manager, &KivoStreamManager::screenCaptureWindowError);
        QSignalSpy process(&manager, &KivoStreamManager::screenProcessWindowChanged);
        QSignalSpy dwm(&manager, &KivoStreamManager::dwmCompositionChanged);
        testing.captureError(5);
        testing.processWindowChanged(KivoScreenCaptureWindowStatus2, {{QStringLiteral("process_path"), QStringLiteral("/usr/bin/x")},
                                                                      {QStringLiteral("handle"), 7ULL},
                                                                      {QStringLiteral("window_title"), QStringLiteral("Slides")}});
        testing.compositionChanged();
        // Like the thumbnail notices, these arrive after the injecting calls have returned.
        QCOMPARE(errors.count() + process.count() + dwm.count(), 0);
        // The composition notice was injected last, so the test waits for it alone and relies on
        // the other two having been delivered before it.
        QVERIFY(dwm.wait(30000));
        QCOMPARE(errors.first().at(0).toInt(), 5);
        QCOMPARE(process.first().at(1).toMap().value(QStringLiteral("window_title")).toString(), QStringLiteral("Slides"));
    }
};

// The tests create widgets, which need the full application object that this macro sets up. The
// moc file is included below because the Q_OBJECT class is defined in this source file and not in
// a header.
QTEST_MAIN(TestKivoScreenCapture)
#include "tst_kivoscreencapture.moc"
