// End to end on the program's own application object and the embedded platform layers (local
// backend, local room with simulated members, no test faces): a signed-in user gets a quick-join
// launch URL for a scheduled meeting, joins it from the home screen and sees the real meeting
// window with the own video seat and the simulated members' seats; an offscreen screenshot of
// the window shows more than a blank frame. Then the user leaves and the window goes.
//
// The launch URL is delivered as the desktop delivers one to the running program (a file-open
// event); acting on a quick-join URL by itself is not built yet, so the join goes on from the
// home screen with the number the URL carried.

#include "program/kivodovanentry.h"
#include "app/kivoprotocolparser.h"
#include "app/kivouitexts.h"
#include "home/kivoaccountcontrollermanager.h"
#include "home/kivoconferencehomecontroller.h"
#include "home/kivohomecontroller.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivoutils/kivonoticeoverlay.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/kivotoolbar.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "room/kivoroomcontrollermanager.h"
#include "services/roomlogin/kivoroomloginhandler.h"
#include "roomwindow/kivoroomwindow.h"
#include "roomwindow/kivoroomwindowcontroller.h"
#include "services/kivoaccountservice.h"
#include "services/kivoappmiscservice.h"
#include "services/kivoconferenceservice.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "signin/kivolistvieweditor.h"
#include "signin/kivoquickjoinpage.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivoteststart.h"
#include "video/kivoroomscenecontroller.h"
#include "video/kivoroomvideoseatcell.h"
#include "video/kivoroomvideoseatcontroller.h"
#include "video/kivoroomvideoseatpage.h"
#include "settings/video/kivovideosourcemodel.h"
#include "video/kivovideosourceplayersurface.h"

#include <QAbstractButton>
#include <QFileOpenEvent>
#include <QGraphicsProxyWidget>
#include <QGraphicsView>
#include <QLineEdit>
#include <QSet>
#include <QtTest>

using namespace ConferenceService;

namespace {

const char *const kDemoPassword = "e2e-pass-1";
constexpr int kSimulatedMembers = 3;

KivoCoreService *core()
{
    return KivoCoreService::instance();
}

KivoRoomControllerManager *controllers()
{
    KivoRoomService *room = core()->roomService();
    return room ? room->roomControllerManager() : nullptr;
}

KivoRoomWindowController *primaryWindow()
{
    KivoRoomControllerManager *manager = controllers();
    return manager ? manager->controller<KivoRoomWindowController>(QStringLiteral("0"), false) : nullptr;
}

// Distinct colours in the image, counted up to limit.
int distinctColours(const QImage &image, int limit)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            colours.insert(image.pixel(x, y));
            if (colours.size() >= limit)
                return limit;
        }
    }
    return colours.size();
}

// A visible button below the widget with that text (a dialog's button), or null.
QAbstractButton *buttonWithText(QWidget *widget, const QString &text)
{
    for (QAbstractButton *button : widget->findChildren<QAbstractButton *>()) {
        if (button->isVisible() && button->text() == text)
            return button;
    }
    return nullptr;
}

// The shape a button's icon is drawn with in the button's present state (which pixels are
// painted, whatever their colour): a state shown only by colour keeps its shape.
QImage iconShape(const KivoToolButton *button)
{
    const QIcon::Mode mode = !button->isEnabled() ? QIcon::Disabled
                             : button->isChecked() ? QIcon::Selected
                                                   : QIcon::Normal;
    return KivoThemer::instance()->truncateIcon(button->iconName(), mode, QSize(24, 24)).toImage().createAlphaMask();
}

// The seat's microphone button, or the mute mark of its name plate (wave), or null.
KivoToolButton *seatMicButton(KivoRoomVideoSeatCell *cell, bool wave)
{
    KivoVideoSourcePlayerSurface *surface = cell->surface();
    if (!surface)
        return nullptr;
    if (!wave)
        return surface->micButton();
    for (QGraphicsItem *item : surface->items()) {
        auto *proxy = qgraphicsitem_cast<QGraphicsProxyWidget *>(item);
        for (KivoToolButton *button : proxy && proxy->widget() ? proxy->widget()->findChildren<KivoToolButton *>()
                                                               : QList<KivoToolButton *>()) {
            if (button->objectName().endsWith(QLatin1String("mic_wave_button")))
                return button;
        }
    }
    return nullptr;
}

} // namespace

class TestKivoMeetingWindowE2e : public QObject
{
    Q_OBJECT

private:
    KivoLogCapture m_log;
    QString m_number;

private slots:
    void initTestCase()
    {
        entry()->initialize(true);
        QTRY_VERIFY_WITH_TIMEOUT(m_log.contains("[AppEntry][KivoDovanEntry::onAppDCInitFinished] error code:0"), 10000);
        QString id;
        QVERIFY(KivoTestStart::signInAndSchedule(kDemoPassword, QStringLiteral("Window check"), 300, 30, &id, &m_number));
    }

    static KivoQuickJoinPage *findQuickJoinPage()
    {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *page = top->findChild<KivoQuickJoinPage *>();
            if (page && page->isVisible())
                return page;
        }
        return nullptr;
    }

    void quickJoinShowsTheMeetingWindow()
    {
        // The launch URL reaches the running program.
        QFileOpenEvent open(QUrl(QStringLiteral("rilo://quickjoin?rn=") + m_number));
        QCoreApplication::sendEvent(entry(), &open);
        KivoProtocolParser *parser = core()->appMiscService()->protocolParser();
        QCOMPARE(parser->type(), 1);
        QCOMPARE(parser->roomNumber(), m_number);

        // Nobody is signed in: the quick-join page opens with the number; the guest joins.
        QVERIFY(entry()->currentHomeController());
        KivoQuickJoinPage *page = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(page = findQuickJoinPage(), 15000);
        QLineEdit *number = page->findChild<KivoListViewEditor *>("list_conference_history")->lineEdit();
        QTRY_COMPARE_WITH_TIMEOUT(number->text().remove(' '), m_number, 15000);
        QLineEdit *name = nullptr;
        for (QLineEdit *edit : page->findChildren<QLineEdit *>())
            if (edit != number && edit->isVisible())
                name = edit;
        QVERIFY(name);
        name->clear();
        QTest::keyClicks(name, "Guest Window");
        QTest::keyClick(name, Qt::Key_Return);

        // The meeting window comes up and the room gets prepared.
        QTRY_VERIFY_WITH_TIMEOUT(primaryWindow() && primaryWindow()->isLoaded(3), 15000);
        KivoRoomWindowController *window = primaryWindow();
        QWidget *view = window->mainView(false);
        QCOMPARE(core()->appMiscService()->primaryRoomWindow(), view);
        QTRY_VERIFY_WITH_TIMEOUT(view->isVisible(), 5000);
        KivoRoomWindow *frame = window->roomWindow();
        QVERIFY(frame && frame->contentWidget()->isEnabled());
        QCOMPARE(window->currentScene()->sceneName(), QString("purevideo"));
        QCOMPARE(frame->roomView()->scene(), window->currentScene()->scene());

        // The own seat and the simulated members' seats, in the room view.
        KivoRoomVideoSeatController *seats = controllers()->controller<KivoRoomVideoSeatController>(false);
        QVERIFY(seats && seats->seatPage());
        QVERIFY(frame->roomView()->viewport()->isAncestorOf(seats->seatPage()));
        KivoRoomManager *rooms = core()->roomService()->roomEngine()->roomManager();
        const QString selfId = rooms->currentUser()->id();
        QTRY_COMPARE_WITH_TIMEOUT(int(rooms->currentRoom()->memberCount()), 1 + kSimulatedMembers, 10000);
        // Every member with a camera source has a seat: the own one and the simulated members
        // whose camera is on ("sim-3" joins with the camera off).
        const QStringList expected{selfId, "sim-1", "sim-2"};
        auto seatIds = [seats]() {
            QStringList ids;
            for (KivoRoomVideoSeatCell *cell : seats->seatPage()->cells())
                ids.append(cell->source() ? cell->source()->id() : QString());
            return ids;
        };
        QTRY_COMPARE_WITH_TIMEOUT(seatIds(), expected, 10000);
        for (KivoRoomVideoSeatCell *cell : seats->seatPage()->cells())
            QVERIFY(cell->isVisible());

        // Muted and unmuted microphones, cameras on and off, look different in shape, not only
        // in colour: the own switches of the tool bar, and the seats of a muted member ("sim-1")
        // and an unmuted one ("sim-2").
        KivoToolButton *microphone = frame->centralToolbar()->toToolButton(QStringLiteral("microphone_device"));
        KivoToolButton *camera = frame->centralToolbar()->toToolButton(QStringLiteral("camera_device"));
        QVERIFY(microphone && camera && microphone->defaultAction() && camera->defaultAction());
        for (KivoToolButton *button : {microphone, camera}) {
            const bool before = button->isChecked();
            const QImage shape = iconShape(button);
            button->defaultAction()->setChecked(!before);
            QCOMPARE(button->isChecked(), !before);
            QVERIFY2(iconShape(button) != shape, qPrintable(button->iconName()));
            button->defaultAction()->setChecked(before);
            QCOMPARE(iconShape(button), shape);
        }
        KivoRoomVideoSeatCell *mutedSeat = nullptr;
        KivoRoomVideoSeatCell *speakingSeat = nullptr;
        for (KivoRoomVideoSeatCell *cell : seats->seatPage()->cells()) {
            if (cell->source() && cell->source()->id() == "sim-1")
                mutedSeat = cell;
            if (cell->source() && cell->source()->id() == "sim-2")
                speakingSeat = cell;
        }
        QVERIFY(mutedSeat && speakingSeat);
        QVERIFY(rooms->currentRoom()->queryMember("sim-1")->isMuted());
        QVERIFY(!rooms->currentRoom()->queryMember("sim-2")->isMuted());
        for (const bool wave : {false, true}) {
            KivoToolButton *muted = seatMicButton(mutedSeat, wave);
            KivoToolButton *speaking = seatMicButton(speakingSeat, wave);
            QVERIFY(muted && speaking);
            // The plate's glyph follows its placement, which moves whenever a seat's video starts
            // or stops showing frames: the two are compared at one moment in the same placement.
            const auto mutedLooksMuted = [muted, speaking]() {
                return muted->iconName() == speaking->iconName() && muted->isChecked() && !speaking->isChecked()
                       && iconShape(muted) != iconShape(speaking);
            };
            QTRY_VERIFY2_WITH_TIMEOUT(mutedLooksMuted(),
                                      qPrintable(QStringLiteral("%1 %2 %3 %4")
                                                     .arg(muted->iconName(), speaking->iconName())
                                                     .arg(muted->isChecked())
                                                     .arg(speaking->isChecked())),
                                      10000);
        }

        // The window comes up with a usable size of its own (a window without width is never mapped).
        QVERIFY(view->isVisible());
        QVERIFY(view->width() >= 640 && view->height() >= 400);

        // The screenshot is more than a blank frame (taken once the joining notice has faded).
        view->resize(1024, 700);
        QTRY_VERIFY_WITH_TIMEOUT(view->findChildren<KivoNoticeOverlay *>().isEmpty(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(distinctColours(view->grab().toImage(), 64) >= 64, 10000);
        const QImage shot = view->grab().toImage();
        const QString folder = QString::fromLocal8Bit(qgetenv("RILO_TEST_TMP"));
        if (!folder.isEmpty())
            shot.save(folder + "/meeting-window.png");
        if (!qEnvironmentVariableIsEmpty("RILO_E2E_SHOT"))
            shot.save(qEnvironmentVariable("RILO_E2E_SHOT"));
        const QRect area = frame->roomView()->geometry().translated(frame->roomView()->parentWidget()->mapTo(view, QPoint()));
        QVERIFY(distinctColours(shot.copy(area), 16) >= 16);

        // The leave button of the top tool bar asks first; confirmed, the meeting window closes
        // and the room is left.
        QPointer<QWidget> gone = view;
        auto *leave = frame->findChild<QAbstractButton *>("quit_room_btn");
        QVERIFY(leave);
        leave->click();
        QAbstractButton *confirm = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((confirm = buttonWithText(view, kText_confirm)), 10000);
        QVERIFY(gone);
        confirm->click();
        QTRY_VERIFY_WITH_TIMEOUT(!gone, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!core()->roomService(), 10000);
        QVERIFY(!core()->appMiscService()->primaryRoomWindow());
        // The frame found every part it places; the room entered and prepared without a failure.
        QVERIFY(!m_log.contains("[ERROR][RoomWindow][KivoRoomWindow::"));
        QVERIFY(!m_log.contains("[ERROR][RoomWindow][KivoRoomWindowController::viewDidLoad]"));
    }

private:
    static KivoDovanEntry *entry() { return static_cast<KivoDovanEntry *>(QCoreApplication::instance()); }
};

int main(int argc, char *argv[])
{
    TestKivoMeetingWindowE2e test;
    return KivoTestStart::execOnProgram(&test, QStringLiteral("{rilo-test-meeting-window}"), kDemoPassword, argc, argv,
                                        QByteArray(), {},
                                        "room_simulated_members=" + QByteArray::number(kSimulatedMembers) + "\n");
}

#include "tst_kivomeetingwindowe2e.moc"
