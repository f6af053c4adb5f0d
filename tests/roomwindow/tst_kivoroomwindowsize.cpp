// The meeting window's size on screens of different sizes, its two-part title (elided title,
// whole number), copying the number from the title, the one-time full-screen hint, the member
// list and chat floating side by side, and the touch gestures of the window.
#include "program/kivodovanentry.h"
#include "app/kivouitexts.h"
#include "chat/kivochatcontroller.h"
#include "chat/kivomemberlistcontroller.h"
#include "chat/kivomemberlisthoverview.h"
#include "chat/kivosharechatwindow.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/testing/kivoroomenginetesting.h"
#include "platform/kivoutils/kivoswipegesturerecognizer.h"
#include "platform/kivoutils/kivotitlebar.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "platform/kivoutils/kivowindow.h"
#include "room/kivoroomcontrollermanager.h"
#include "room/kivoroomcontrollerprivate.h"
#include "roomwindow/kivoroomwindow.h"
#include "roomwindow/kivoroomwindowcontroller.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "tests/support/kivocolourcontrast.h"
#include "tests/support/kivofakescreens.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivotestroom.h"
#include "tests/support/kivoteststart.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {
KivoRoomControllerManager *controllers()
{
    return KivoCoreService::instance()->roomService()->roomControllerManager();
}

// Makes the whole screen 40 pixels taller than the area left for windows, as with a bar along the
// bottom edge: an area of 1920x1040 belongs to a screen of 1920x1080. Sizes taken from the wrong
// rectangle therefore show up in the tests.
KivoScreenInfo screenWithArea(const QSize &available)
{
    KivoScreenInfo info = KivoFakeScreens::screen("one", QRect(QPoint(0, 0), available + QSize(0, 40)));
    info.availableGeometry = QRect(QPoint(0, 0), available);
    return info;
}

// Null when the main view is not a KivoWindow. It needs a view that already exists, because it
// asks with mainView(false).
KivoTitleBar *titleBar(KivoRoomWindowController *window)
{
    auto *view = qobject_cast<KivoWindow *>(window->mainView(false));
    return view ? view->titleBar() : nullptr;
}

} // namespace

// Each test replaces the screens with one of known size, enters a room through enter() and works
// on the window it returns. Pixel values expected below rest on that screen and on the default
// window of 1280x840.
class TestKivoRoomWindowSize : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // A member because installTranslator() keeps only a pointer; the translator has to live as
    // long as texts are looked up.
    QTranslator m_english;
    // Created before the room is entered and released after it is left, so a window does not see
    // the screens change while it is being built or taken down.
    std::unique_ptr<KivoFakeScreens> m_screens;

    // Sets the title and number before entering, so they are there when the window loads, then
    // runs load phases 1 to 3 in order. Returns null if the room cannot be entered, which the
    // tests check first.
    KivoRoomWindowController *enter(const QString &title)
    {
        KivoRoomEngineTesting::instance()->setRoomFacts({{"number", "123456789"}, {"title", title}});
        if (!KivoTestRoom::enter("me", "Me", 1))
            return nullptr;
        auto *window = controllers()->controller<KivoRoomWindowController>(QStringLiteral("0"), true);
        window->mainView(true);
        for (int phase = 1; phase <= 3; ++phase)
            window->privateController()->load(1, 0, phase);
        return window;
    }

private slots:
    void initTestCase()
    {
        KivoRoomEngine::registerMetaType();
        // The translator is installed before initUiTexts(), since a translation lookup uses the
        // translators installed at the time of the call.
        QVERIFY(m_english.load(QStringLiteral(":locale/dovan_en"), QString(), QString(), QString()));
        QCoreApplication::installTranslator(&m_english);
        initUiTexts();
        QVERIFY(KivoTestStart::useDeployment(m_dir.path(), "[deployment]\n"));
        // The program's platform hooks, for the swipe recogniser.
        KivoDovanEntry::connectPlatformLibraries();
        QVERIFY(KivoTestStart::startAppMiscService());
    }

    void init()
    {
        KivoUtilsTesting::reset();
        // Gives room for the default size, so a test starts from a window of 1280x840.
        m_screens.reset(new KivoFakeScreens({screenWithArea(QSize(1920, 1040))}));
    }

    void cleanup()
    {
        KivoTestRoom::leave();
        m_screens.reset();
    }

    void sizeFitsTheScreen_data()
    {
        QTest::addColumn<QSize>("available");
        QTest::addColumn<QSize>("size");
        // The expected sizes keep 10 pixels free and the ratio of 1280 to 840, with fractions
        // dropped. For 1366x728 the height is 718 and the width 1280 * 718 / 840 = 1094. For
        // 1000x900 the width is 990 and the height 840 * 990 / 1280 = 649.
        QTest::newRow("room for the default") << QSize(1920, 1040) << QSize(1280, 840);
        QTest::newRow("too low") << QSize(1366, 728) << QSize(1094, 718);
        QTest::newRow("too narrow") << QSize(1000, 900) << QSize(990, 649);
        // Both limits apply here. Width 1090 gives a height of 715, which is more than the 690
        // available, so the height becomes 690 and the width shrinks again to 1051.
        QTest::newRow("too narrow, then too low") << QSize(1100, 700) << QSize(1051, 690);
    }

    void sizeFitsTheScreen()
    {
        QFETCH(QSize, available);
        QFETCH(QSize, size);
        KivoRoomWindowController *window = enter("Review");
        QVERIFY(window);
        QWidget *view = window->mainView(false);
        QCOMPARE(view->size(), QSize(1280, 840));
        // The size follows the screen at the next relayout and after a mouse release.
        m_screens->changeScreen(screenWithArea(available));
        // Changing the screen is followed by an explicit relayout here, while the way back below
        // is driven by the mouse release alone.
        window->relayout();
        QCOMPARE(view->size(), size);
        // Equal minimum and maximum mean that the user cannot resize the window; both limits have
        // to move along with each new size.
        QCOMPARE(view->minimumSize(), view->maximumSize());
        m_screens->changeScreen(screenWithArea(QSize(1920, 1040)));
        // sendEvent() delivers at once and does not take ownership, so the event can live on the
        // stack. The window must grow back to its default, not just shrink.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &release);
        QCOMPARE(view->size(), QSize(1280, 840));
    }

    void titleKeepsTheNumberWhole_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("elided");
        QTest::newRow("short title") << "Review" << false;
        // The repeated text has 380 characters, far more than fits into four fifths of the
        // window's 1280 pixels, which is 1024.
        QTest::newRow("title wider than four fifths") << QString("Quarterly planning ").repeated(20) << true;
    }

    void titleKeepsTheNumberWhole()
    {
        QFETCH(QString, title);
        QFETCH(bool, elided);
        KivoRoomWindowController *window = enter(title);
        QVERIFY(window);
        KivoTitleBar *bar = titleBar(window);
        QVERIFY(bar);
        QCOMPARE(bar->objectName(), QString("main_view_titlebar"));
        QCOMPARE(bar->height(), 24);
        QCOMPARE(bar->property("window_flag").toString(), QString("main_window"));
        // The light title and the title bar's buttons stand out against the bar.
        bar->ensurePolished();
        // The palette is read after ensurePolished(), because a style may set the colours only
        // when the widget is polished.
        const QColor background = bar->palette().color(QPalette::Window);
        QVERIFY2(KivoColourContrast::ratio(QColor("#edf1fa"), background) >= 4.5, qPrintable(background.name()));
        QVERIFY2(KivoColourContrast::ratio(QColor("#b3b6ba"), background) >= 3.0, qPrintable(background.name()));
        QWidget *end = bar->findChild<QWidget *>("btn_endup_room");
        QVERIFY(end);
        end->ensurePolished();
        QVERIFY(KivoColourContrast::ratio(end->palette().color(QPalette::ButtonText), background) >= 4.5);
        // The placeholder is filled in by hand to get the number as the title shows it. The check
        // that follows makes sure the placeholder was really there; without it the later
        // comparison could pass on a text that lacks the number.
        const QString number = QString(kText_conference_id_placeholder_p).replace("%1", "123456789");
        QVERIFY(number.contains("123456789"));
        const QString shown = bar->title();
        QVERIFY2(shown.endsWith("(" + number + ")"), qPrintable(shown));
        // Removes the number and its two brackets from the end; what remains is the title as
        // shown, shortened or not.
        const QString titlePart = shown.left(shown.size() - number.size() - 2);
        QCOMPARE(titlePart != title, elided);
        const QFontMetrics metrics(bar->font());
        // The title gets four fifths of the window width less the width of the number: with 1280
        // pixels, 1024 minus the number. The number itself is never shortened.
        QVERIFY(metrics.horizontalAdvance(titlePart) <=
                window->mainView(false)->width() * 4 / 5 - metrics.horizontalAdvance(number));

        // Clicking the title copies the number only inside its text.
        QGuiApplication::clipboard()->setText("before");
        // Earlier notices are dropped so that the checks below see just those caused by the
        // clicks.
        KivoUtilsTesting::clearNotices();
        // The argument tells whether the click hit the title text. With false, neither the
        // clipboard nor the notices may change.
        emit bar->titleClicked(false);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("before"));
        QVERIFY(KivoUtilsTesting::noticeTexts("text_hud").isEmpty());
        emit bar->titleClicked(true);
        // Only the bare digits are copied, without the surrounding words the title shows.
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("123456789"));
        QCOMPARE(KivoUtilsTesting::noticeTexts("text_hud"), QStringList{kText_copy_succeeded});
    }

    void fullScreenHintOnce()
    {
        KivoRoomWindowController *window = enter("Review");
        QVERIFY(window);
        QAction *fullScreen = titleBar(window)->maxOrFullScreenAction();
        QVERIFY(fullScreen);
        // Taken before the first trigger, as full screen may change the height and the hint's
        // expected place is worked out from this one.
        const int height = window->mainView(false)->height();
        fullScreen->trigger();
        fullScreen->trigger();
        fullScreen->trigger();
        // Three uses of the action go in, out and in again, and still leave a single hint.
        const QList<KivoNoticeRecord> hints = KivoUtilsTesting::notices("state_hud");
        QCOMPARE(hints.size(), 1);
        QCOMPARE(hints.first().text, kText_press_esc_key_exit_full_screen);
        // The offset lies 40 pixels short of half the height: 840 / 2 - 40 = 380 for the default
        // window.
        QCOMPARE(hints.first().offset, QPoint(0, height / 2 - 40));
    }

    void floatingPanelsStandSideBySide_data()
    {
        QTest::addColumn<bool>("chatFirst");
        QTest::newRow("chat first") << true;
        QTest::newRow("member list first") << false;
    }

    void floatingPanelsStandSideBySide()
    {
        QFETCH(bool, chatFirst);
        KivoRoomWindowController *window = enter("Review");
        QVERIFY(window);
        QScreen *screen = QGuiApplication::primaryScreen();
        const QRect g = screen->geometry();
        auto *chat = controllers()->controller<KivoChatController>(true);
        chat->mainView(true);
        QWidget *members = nullptr;
        // The two orders check that the place depends on which panel is opened first, not on which
        // kind of panel it is.
        if (chatFirst) {
            chat->showShareChatWindow(true, screen);
            members = window->showMemberListWindow(true, screen);
        } else {
            members = window->showMemberListWindow(true, screen);
            chat->showShareChatWindow(true, screen);
        }
        QVERIFY(members && chat->shareChatWindow());
        QWidget *first = chatFirst ? static_cast<QWidget *>(chat->shareChatWindow()) : members;
        QWidget *second = chatFirst ? members : static_cast<QWidget *>(chat->shareChatWindow());
        QCOMPARE(first->pos(), QPoint(g.x() + 32, g.y() + 178));
        // The offset of 48 is the first panel's left margin of 32 plus a gap of 16, so the second
        // panel starts 16 pixels right of the first one's edge.
        QCOMPARE(second->pos(), QPoint(g.x() + first->width() + 48, g.y() + 178));
        QVERIFY(members->isVisible() && !members->parentWidget());
        QVERIFY(members->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // Qt::Tool consists of several bits, some shared with other window types. Comparing the
        // masked value with the whole constant proves that all of them are set, which a test for
        // non-zero would not.
        QCOMPARE(members->windowFlags() & Qt::Tool, Qt::Tool);
        QWidget *popup = controllers()->controller<KivoMemberListController>(false)->popupWidget();
        // The mask removes hints such as frameless or stay-on-top and leaves the window type
        // alone. While the list floats, its popup widget has to be a real popup.
        QCOMPARE(popup->windowFlags() & Qt::WindowType_Mask, Qt::Popup);

        // Hiding needs no screen and hands back the same widget, so the list is kept and not built
        // again. Its popup widget then goes back to being a frameless window.
        QCOMPARE(window->showMemberListWindow(false, nullptr), members);
        QVERIFY(members->isHidden());
        QCOMPARE(popup->windowFlags() & Qt::WindowType_Mask, Qt::Window);
        QVERIFY(popup->windowFlags().testFlag(Qt::FramelessWindowHint));
        chat->showShareChatWindow(false, nullptr);
    }

    void gesturesShareOneSwipeType()
    {
        KivoRoomWindowController *window = enter("Review");
        QVERIFY(window);
        KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService();
        const Qt::GestureType swipe = misc->swipeGestureType();
        // Zero would mean that no custom gesture type has been registered.
        QVERIFY(swipe != Qt::GestureType(0));
        // Pinching makes the swipe recogniser ignore swipes until the pinch ends.
        emit window->roomWindow()->pinchGestureStateChanged(false);
        // The signal's argument is false while the pinch goes on and true when it has ended, so
        // ignoring starts with false and stops with true.
        QVERIFY(misc->swipeGestureRecognizer()->isIgnoring());
        emit window->roomWindow()->pinchGestureStateChanged(true);
        QVERIFY(!misc->swipeGestureRecognizer()->isIgnoring());

        // Tearing the window down releases the swipe type once (view end, then window gone) and
        // leaves the recogniser registered for the next window.
        KivoLogCapture log;
        // The two teardown phases run in this order, and the room window is gone after the second.
        // Both could release the gesture, hence the check for exactly one log line.
        window->privateController()->uninitialize(1);
        window->privateController()->uninitialize(2);
        QVERIFY(!window->roomWindow());
        QCOMPARE(log.matching("ungrab custom swipe gesture").size(), 1);
        // The type belongs to the service and not to the window. If teardown unregistered it, the
        // next window could not grab the same gesture.
        QCOMPARE(misc->swipeGestureType(), swipe);
        auto *next = controllers()->controller<KivoRoomWindowController>(QStringLiteral("1"), true);
        // The view is made before the log is cleared and the phases are loaded after, so the count
        // covers loading alone: one of the three phases registers the gestures, the others must
        // not repeat it.
        next->mainView(true);
        log.clear();
        for (int phase = 1; phase <= 3; ++phase)
            next->privateController()->load(1, 0, phase);
        QCOMPARE(log.matching("[RoomWindow][KivoRoomWindowControllerPrivate::registerGesture] entry").size(), 1);
        QCOMPARE(misc->swipeGestureType(), swipe);
    }
};

// The moc file is included after this line because the Q_OBJECT class is declared in this source
// file.
QTEST_MAIN(TestKivoRoomWindowSize)
#include "tst_kivoroomwindowsize.moc"
