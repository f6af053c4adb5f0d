// A Rilo client for the networked end-to-end tests: the program's own application object,
// services and windows (offscreen), with the HOME and deployment folder the test gives it
// (RILO_TEST_TMP), using the backend server named by RILO_DRIVER_SERVER (none: the embedded
// backend, whose demo account takes the password RILO_DRIVER_DEMO_PASSWORD). The test steers it over
// standard input, one command per line, and reads one answer line per command on standard
// output: "@ ok [value]" or "@ fail <why>". Every command waits on a condition with a bound.
//
//   start                         starts the program; answers once its home window is up
//   signin MAIL PASSWORD          signs in on the sign-in window's password page
//   schedule SUBJECT ID MAIL      schedules SUBJECT in an hour, inviting the member ID (MAIL)
//   schedule-waiting SUBJECT ID MAIL  the same, with a waiting room
//   listed SUBJECT                waits until the home screen's meeting list shows SUBJECT
//   row-join SUBJECT [0|1 [MS]]   the home list's row of SUBJECT: "ok STATUS SHOWN", its meeting
//                                 status ("-": the list shows no such row) and whether the list
//                                 paints its join button there (1) or not (0); waits until SHOWN
//                                 is the value given (at most MS milliseconds, when given);
//                                 "fail list not on screen" while the list is not shown
//   edit MEETING SUBJECT          asks to rename the meeting; answers the backend's code
//   share-org NAME                puts a file entry NAME on the organisation's cloud disk and
//                                 shares it; answers the share token's length
//   org-files                     the names on the organisation's cloud disk, "|"-separated
//   share-doc NAME                writes a small text file NAME, uploads it to the organisation's
//                                 cloud disk (converted by the server) and shares it; answers its
//                                 docs id
//   open NAME                     opens the cloud-disk file NAME as a meeting does (a share token,
//                                 the document, its first page image); answers the page count
//   load DOCS_ID                  loads a document without a share token; answers the code
//   network-lost                  waits until the home screen showed the network failure
//   back                          waits until the client heard of the connection's return
//                                 and its meeting list is answered again
//   signed-in                     answers whether the account service still has the account
//   media-ready                   waits until the meetings' media (GStreamer, the DTLS
//                                 certificate), made ready once the home window is on the
//                                 screen, is there
//   dtls-keys                     how many DTLS keys the program made so far ("ok N")
//   meet MEETING                  joins the meeting from the home screen; answers once in the
//                                 meeting's room
//   meet-clicking MEETING TOOL... joins as meet does and clicks the meeting window's tool bar
//                                 button of each TOOL (camera_device, microphone_device) once,
//                                 at the first turn of the event loop that shows it on the
//                                 screen (as the room is still prepared and the media starts);
//                                 answers "ok STATE..." with each own device's state once the
//                                 preparation ended and the clicks took effect (1 on; waits a
//                                 bounded time for that)
//   join-timed MEETING ID|-       puts MEETING into the home window's join box and clicks its
//                                 join button, then waits until a seat painted a frame of member
//                                 ID (-: of any other member); answers "ok CLICK ROOM MEDIA FRAME
//                                 PAINT CPU": the monotonic clock (ns) at the click, when the own
//                                 member was in the room, when the media session began to connect
//                                 (0 without one), when the member's first frame arrived and when a
//                                 seat had painted one of its frames; CPU the time (ns) the
//                                 program's thread ran from the click to that paint (with
//                                 RILO_DRIVER_JOIN_TRACE set, the join's log lines go to
//                                 stderr, each with its ms from the click)
//   members [IDS]                 the ids of the room's members, sorted, "|"-separated (waits
//                                 until they are IDS, when given)
//   say TEXT                      writes TEXT (no spaces) in the chat; answers the code
//   heard TEXT                    waits until another member's chat line TEXT arrived
//   mute ID, unmute ID            asks to switch member ID's microphone off (on); answers the code
//   waiting [STATE]               1 while the own member waits in the waiting room, else 0
//                                 (waits until it is STATE, when given)
//   admit ID, send-back ID        lets member ID in from the waiting room (sends it back);
//                                 answers the code
//   mic                           answers 1 when the own microphone is on, else 0
//   mic-of ID [STATE], camera-of ID [STATE]  member ID's microphone (camera) as this client
//                                 shows it (1 on, 0 off); waits until it is STATE, when given
//   muted-by-other                waits until another member switched the own microphone off
//   timed-mute ID 0|1             as mute (1) or unmute (0); answers "CODE NS", NS the monotonic
//                                 clock (CLOCK_MONOTONIC, nanoseconds) just before the request
//   watch-mic ID                  from now on writes "% mic ID STATE NS" on standard output each
//                                 time this client's room reports member ID's microphone switched
//                                 (STATE 1 on, 0 off; NS the monotonic clock at the report)
//   end                           ends the meeting for all as end-window does (the host's end
//                                 button: the room, then the meeting's record); a member without
//                                 that button sends the room's end request itself; answers the
//                                 room's code
//   leave                         leaves the meeting; answers "ok CODE in|out" (whether the
//                                 engine still has the room)
//   ended                         waits until the room reported the meeting's end
//   leave-window                  leaves as a person does: the meeting window's leave button and
//                                 the question's "confirm"; answers once the meeting window is
//                                 gone, the room let go and the home window shown
//   end-window                    ends the meeting for all as its host does: the title bar's end
//                                 button and the question's "end for everybody"; answers as
//                                 leave-window does
//   end-notice NAME               waits until the meeting window closed on its own, the room was
//                                 let go and a message box said that NAME ended the meeting (the
//                                 box is confirmed with its button, as every message box the
//                                 program shows: see boxes)
//   boxes                         the texts of the message boxes shown so far, "|"-separated
//   dialogs                       the texts of the dialogs on the screen now, "|"-separated
//   seats [IDS]                   the members with a seat in the meeting (a camera source),
//                                 sorted, "|"-separated (waits until they are IDS, when given)
//   seat-cells [IDS]              the same for the seats a player on the screen shows (any window, any scene)
//   capture 0|1                   starts (stops) capturing the screen into the own sharing stream
//                                 (published to the others while it exists); answers ok
//   sharing-stream-of ID [0|1]    1 while member ID's sharing stream exists at this client, else
//                                 0 (waits until it is the value given)
//   list-open                     opens the participants list with the meeting window's tool bar
//                                 button; answers once the list shows
//   list-row ID [MIC CAM]         member ID's microphone and camera icons in the open list as
//                                 the screen shows them, "MIC CAM" (1 on, 0 off; waits until
//                                 they are the values given)
//   own-mic 0|1, own-camera 0|1   switches the own microphone (camera) with the meeting window's
//                                 tool bar button when it is not so; answers the member's state
//                                 once the room has it ("ok 1" on)
//   room-lost                     waits until the room reported its connection broken for now
//   room-back                     waits until the room reported it reconnected
//   reconnecting                  waits until the meeting window shows (once more than when this
//                                 was last answered) that it is joining again after the
//                                 connection broke; answers "ok NS", NS the monotonic clock when
//                                 the room reported the break
//   reconnected                   the same for the meeting window saying the reconnection
//                                 succeeded; NS when the room reported it reconnected
//   grab FILE                     saves a picture of the meeting window as it shows now (PNG)
//   left ID                       waits (up to a minute) until member ID has left the room;
//                                 answers "ok NS", NS the monotonic clock when the room saw it go
//   whiteboard TITLE              opens a whiteboard module titled TITLE; answers its id
//   module ID                     waits until the room has the module ID (and from then on
//                                 counts its page turns heard)
//   page ID VALUE                 turns module ID to the page/scroll position VALUE (its
//                                 reserved value); answers the code
//   page-of ID [VALUE]            module ID's position and how many page turns were heard, as
//                                 "VALUE TURNS" (waits until it is VALUE, when given)
//   draw CANVAS ID                puts item ID (a short free-hand stroke) on the canvas; answers
//                                 the code
//   undo CANVAS ID                takes item ID off the canvas again; answers the code
//   items CANVAS                  the canvas's item ids in drawing order, "|"-separated
//   board CANVAS                  opens CANVAS in the whiteboard library, as an open whiteboard
//                                 shows it; answers its drawings' ids once it has read them
//   shown CANVAS [IDS]            the open canvas's drawings' ids in order, "|"-separated, as it
//                                 shows them without reading the room again (waits until they
//                                 are IDS, when given; "-" for none)
//   changes CANVAS                how many changes of the canvas's items by others the room
//                                 announced since the canvas was opened
//   seen ID [AFTER]               waits until member ID's camera stream brought the test picture
//                                 (frames showing its colour bars) and its sound; answers
//                                 "ok WIDTH HEIGHT" (with AFTER: ten frames more than AFTER)
//   frames ID                     how many frames member ID's camera stream brought so far
//   stills ID                     waits until member ID's camera stream brought no frame for a
//                                 second and reports no frame rate (the seat's "no video")
//   publish-as FEED NAME          asks, over the client's own signalling road, to join its media
//                                 room as a publisher under publisher id FEED calling itself NAME
//                                 (on a handle of its own); answers "ok CODE" with the error code
//                                 of the answer (0: joined)
//   sends-video 0|1               waits until the own camera's publisher reports no video going
//                                 out (some video going out)
//   camera 0|1                    switches the own camera off (on); answers the code
//   picture FILE                  saves the visible windows as PNG files FILE-1.png, ...;
//                                 answers how many
//   sharing 0|1                   asks the room to end (begin) sharing; answers the code
//   current ID|-                  makes module ID the room's current one (none); answers ok
//   layout-sync 0|1               stops (starts) synchronising the layout; answers the code
//   sharing-of [STATE]            the room's sharing as this client shows it, "SHARING|CURRENT|
//                                 SYNCING" (1/0, the current module's id or "-", 1/0); waits
//                                 until it is STATE, when given
//
// As the member uses its meeting window (clicks, drags and keys on the real widgets), and what
// that window shows:
//   share-board                   clicks the tool bar's share menu and its whiteboard entry;
//                                 answers "ok MODULE CANVAS" once the sharing scene shows the
//                                 new whiteboard with its canvas
//   pen-stroke [N]                takes the pen from the canvas tools and drags a stroke over
//                                 the N-th fifth (1-4) of the shown canvas (press, moves,
//                                 release); answers "ok ID #rrggbb" (its id and colour) once the
//                                 room keeps it
//   pen-down [N], pen-up          pen-stroke in two steps: the pen pressed and moved over the
//                                 canvas, then let go; pen-up answers "ok ID #rrggbb" for the
//                                 stroke the canvas took ("ok - -" for none), whatever the room
//                                 does with it
//   stroke-shown ID [0|1]         1 while the board of the last pen-up shows stroke ID, else 0
//                                 (waits until it is the value given)
//   role-of ID [ROLE]             member ID's role as this client's room has it (1 host, 2
//                                 attendee, 4 assistant; waits until it is ROLE, when given)
//   row-menu ID ENTRY             in the open participants list: the pointer over member ID's
//                                 row, the hover strip's more button, and the menu's entry
//                                 ENTRY ("assistant": the assistant switch) clicked
//   refusal-told                  waits until the meeting window told (once more than before)
//                                 that the room refused something the member did
//   upload-pdf NAME PAGES         writes a PDF NAME of PAGES pages, each filled with a colour of
//                                 its own (page-colour N), and uploads it to the own cloud disk;
//                                 answers once it is converted
//   share-file NAME               clicks the share menu's documents entry and, in the cloud-disk
//                                 window, the row of NAME; answers "ok MODULE" once the sharing
//                                 scene shows the document
//   turn-page                     clicks the page tool bar's next-page button; answers the
//                                 page it shows then
//   page-shown PAGE               waits until the page tool bar shows PAGE; answers "ok
//                                 PAGE/COUNT"
//   shows MODULE                  waits until the sharing scene shows courseware MODULE in front
//                                 (not its guide page; a whiteboard with its canvas, a document
//                                 loaded); answers what it shows otherwise
//   ink #rrggbb [LEAST]           "ok COUNT AREA": how many pixels of that colour a picture of
//                                 the meeting window shows over the current courseware's canvas
//                                 (of AREA there); waits until at least LEAST, when given
//   window-place [X Y | at X Y]   the meeting window's place, "ok X Y W H"; X Y moves it there
//                                 first (not maximised), "at X Y" waits until it stands there
//   turn-page-watch N, page-watch N  (turn-page-watch: clicks the page tool bar's next-page
//                                 button, then) waits until pictures of the window show the
//                                 document in page N's colour (page-colour N) over half of it;
//                                 answers "ok MS BLANK": the milliseconds it took, and 1 when a
//                                 picture in between showed the document mostly white
//   ink-box #rrggbb [LEAST]       where the meeting window shows ink of that colour over the current
//                                 courseware's canvas: "ok LEFT TOP RIGHT BOTTOM" in thousandths
//                                 of the canvas's shown size ("ok -": none), once at least LEAST
//                                 pixels of it show
//   page-colour N                 the colour page N of an upload-pdf document is filled with
//   doc-ink #rrggbb [PERCENT]     the same over the current courseware's document; waits until
//                                 at least PERCENT of its area, when given
//   share-screen, stop-screen     starts a screen share from the share menu (the picker's
//                                 start) / stops it with the desktop tool bar's stop button,
//                                 after confirming
//   screen-of ID 0|1              waits until the sharing scene shows (does not show) member
//                                 ID's shared screen
//   forced-destroys               "ok N M": how many module destructions this client pressed
//                                 for (N) and sent again (M) so far
//   quit                          ends the program as a person's quit does (the application's
//                                 event loop is left, the program uninitialises); answers "ok bye"
#include "program/kivodovanentry.h"
#include "app/kivouitexts.h"
#include "clouddisk/kivocoursewarediskcontroller.h"
#include "clouddisk/kivocoursewarelistmodel.h"
#include "clouddisk/kivomycoursewarelistcontroller.h"
#include "courseware/kivocoursewarecanvasview.h"
#include "courseware/kivocoursewarefactory.h"
#include "courseware/kivocoursewaremodel.h"
#include "courseware/kivocoursewarepagetoolbar.h"
#include "courseware/kivocoursewarepagetoolbarprivate.h"
#include "courseware/kivocoursewarewidget.h"
#include "courseware/kivodocsdocument.h"
#include "courseware/kivodocsview.h"
#include "platform/kivoutils/kivoeditabletoolbutton.h"
#include "platform/kivoutils/kivotipdialog.h"
#include "platform/kivoutils/kivotoolbar.h"
#include "platform/kivoutils/kivotoolelementlist.h"
#include "platform/kivoutils/kivowindow.h"
#include "room/kivoroomcontrollermanager.h"
#include "roomwindow/kivoroomsharingtoolpage.h"
#include "roomwindow/kivoroomtoptoolbar.h"
#include "roomwindow/kivoroomwindow.h"
#include "screenshare/kivocoursewarezoomability.h"
#include "screenshare/kivodesktoptoolbar.h"
#include "screenshare/kivosharethumbnailwindow.h"
#include "sharing/kivocurrentsharingmodulewidgetaio.h"
#include "sharing/kivosharingscene.h"
#include "sharing/kivosharingscenecontroller.h"
#include "sharing/kivosharingscenecontrollerprivate.h"
#include "chat/kivomemberlistmodel.h"
#include "chat/kivomemberlisthoverview.h"
#include "chat/kivomemberlistwidget.h"
#include "room/kivohovertableview.h"
#include "courseware/kivodocumentmodelqt.h"
#include "courseware/kivodocumentservice.h"
#include "home/kivoconferencehomewindow.h"
#include "home/kivoconferencescheduletablemodel.h"
#include "platform/kivoroomengine/kivocanvasitemmanager.h"
#include "platform/kivoroomengine/kivomediarelay.h"
#include "platform/kivoroomengine/kivomessageinterface.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivosharingmodulemanager.h"
#include "platform/kivoroomengine/kivostreammanager.h"
#include "platform/kivoroomengine/kivostreammodelqt.h"
#include "platform/kivoroomengine/kivosharingmodulemodelqt.h"
#include "platform/kivoroomengine/kivotextmessagemodel.h"
#include "platform/kivoroomengine/kivouserinterface.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivowhiteboard/kivowhiteboardcanvas.h"
#include "platform/kivowhiteboard/kivowhiteboardmanager.h"
#include "roomwindow/kivoroomwindowcontroller.h"
#include "services/kivoroomservice.h"
#include "signin/kivolistvieweditor.h"
#include "video/kivovideosourceplayer.h"
#include "video/kivovideosourcefactory.h"
#include "home/kivohomecontroller.h"
#include "home/kivohomewindow.h"
#include "platform/kivoutils/kivolineedit.h"
#include "platform/kivoutils/kivodialog.h"
#include "platform/kivoutils/kivomessagebox.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "services/kivoaccountmodel.h"
#include "services/kivoaccountservice.h"
#include "services/kivoconferenceservice.h"
#include "services/kivocoreservice.h"
#include "signin/kivohomeentrycontroller.h"
#include "signin/kivohomeentrywindow.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivopaintedtexts.h"
#include "tests/support/kivotestdriverclient.h"
#include "tests/support/kivoteststart.h"
#include "tests/support/kivotestpicturecheck.h"
#include "tests/support/kivotestshownicons.h"
#include "tests/support/kivotestwait.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QAction>
#include <QEventLoop>
#include <QFile>
#include <QGraphicsPathItem>
#include <QGraphicsProxyWidget>
#include <QGraphicsView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPdfWriter>
#include <QSortFilterProxyModel>
#include <QLineEdit>
#include <QMutex>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QSet>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include <time.h>

namespace {

// Bound of the waits for what the room, the server or the other members do; each ends as soon as
// it holds, so the bound is only reached on a fault (long, for two cores running a meeting).
const int kWaitMs = kivoTestWaitMs(30000);

KivoDovanEntry *entry()
{
    return static_cast<KivoDovanEntry *>(QCoreApplication::instance());
}

KivoCoreService *core()
{
    return KivoCoreService::instance();
}

template <class T>
T *visible(QWidget *window, const char *name)
{
    for (auto *candidate : window->findChildren<T *>(QString::fromLatin1(name)))
        if (candidate->isVisible())
            return candidate;
    return nullptr;
}

// Lines of standard input, read on a thread of their own. While it waits for the next line the
// program runs its own event loop (its events and the server's pushes are handled as they come),
// which a new line or the input's end leaves.
class Input
{
public:
    Input()
        : m_state(std::make_shared<State>())
    {
        std::thread([state = m_state] {
            std::string line;
            bool more = true;
            while (more) {
                more = bool(std::getline(std::cin, line));
                {
                    QMutexLocker lock(&state->mutex);
                    if (more)
                        state->lines.append(QString::fromStdString(line));
                    else
                        state->closed = true;
                }
                QMetaObject::invokeMethod(QCoreApplication::instance(), [state] {
                    if (state->loop)
                        state->loop->quit();
                }, Qt::QueuedConnection);
            }
        }).detach();
    }
    // The next line; empty when the input ended.
    QString next()
    {
        for (;;) {
            QEventLoop loop;
            m_state->loop = &loop;
            {
                QMutexLocker lock(&m_state->mutex);
                if (!m_state->lines.isEmpty() || m_state->closed) {
                    m_state->loop = nullptr;
                    return m_state->lines.isEmpty() ? QString() : m_state->lines.takeFirst();
                }
            }
            loop.exec();
            m_state->loop = nullptr;
        }
    }

private:
    struct State
    {
        QMutex mutex;
        QStringList lines;
        bool closed = false;
        QEventLoop *loop = nullptr; // only touched on the program's thread
    };
    std::shared_ptr<State> m_state;
};

const auto monotonicNs = &KivoTestDriverClient::monotonicNs;

// CPU time of the calling thread.
qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void answer(const QString &text)
{
    std::cout << "@ " << text.toStdString() << std::endl;
}

} // namespace

class RiloClientDriver : public QObject
{
    Q_OBJECT

private:
    KivoLogCapture m_log;
    QObject m_caller;
    std::unique_ptr<QSignalSpy> m_changes;
    bool m_documentsReady = false;
    std::unique_ptr<QSignalSpy> m_mutedByOther;
    std::unique_ptr<QSignalSpy> m_roomBroken;
    std::unique_ptr<QSignalSpy> m_roomBack;
    QHash<QString, int> m_canvasChanges; // announced changes of the open canvases
    QMetaObject::Connection m_canvasWatch;
    QMetaObject::Connection m_micWatch;
    QHash<QString, int> m_pageTurns; // page turns heard per module since `module`
    std::unique_ptr<QSignalSpy> m_ended;
    qint64 m_brokenNs = 0;  // when the room last reported its connection broken
    qint64 m_backNs = 0;    // when it last reported it reconnected
    QHash<QString, qint64> m_leftNs; // when each member was seen leaving
    // Per notice: the moment and the count last answered.
    QHash<QString, qint64> m_answeredNs;
    // The pen pressed by pen-down.
    struct Stroke
    {
        WhiteboardCanvas canvas;
        QPointer<QWidget> surface;
        QPoint to;
        int before = 0;
    };
    Stroke m_stroke;
    QSet<QString> m_strokesSeen; // the strokes penUp reported
    WhiteboardCanvas m_strokeCanvas;
    qint64 m_refusalToldAt = 0;
    QHash<QString, int> m_answeredCount;
    QList<QPointer<KivoMessageBox>> m_answeredBoxes;
    QStringList m_boxTexts; // the message boxes' texts, as they were shown
    bool m_started = false;  // the program was started (`start`)

    static KivoRoomEngine *engine()
    {
        KivoRoomService *rooms = core()->roomService();
        return rooms ? rooms->roomEngine() : nullptr;
    }

    static QSharedPointer<KivoRoomModelQt> room()
    {
        return engine() ? engine()->roomManager()->currentRoom() : QSharedPointer<KivoRoomModelQt>();
    }

    QString meet(const QString &meeting)
    {
        auto *home = KivoTestStart::homeWindow() ? KivoTestStart::homeWindow()->findChild<KivoConferenceHomeWindow *>() : nullptr;
        if (!home)
            return QStringLiteral("fail no home screen");
        // As the join box does with a meeting's number or id.
        emit home->attendConferenceRequested(meeting, QString(), true);
        return entered();
    }

    // Waits until the own member is in the room, and follows the room from then on.
    QString entered()
    {
        if (!QTest::qWaitFor([] { return room() && room()->self(); }, kWaitMs))
            return QStringLiteral("fail not in the room");
        m_mutedByOther = std::make_unique<QSignalSpy>(engine()->userInterface(), &KivoUserInterface::selfMuteStateChanged);
        m_roomBroken = std::make_unique<QSignalSpy>(engine()->roomManager(), &KivoRoomManager::disconnect);
        m_roomBack = std::make_unique<QSignalSpy>(engine()->roomManager(), &KivoRoomManager::reconnect);
        m_ended = std::make_unique<QSignalSpy>(engine()->roomManager(), &KivoRoomManager::conferenceEnd);
        connect(engine()->roomManager(), &KivoRoomManager::disconnect, this, [this] { m_brokenNs = monotonicNs(); });
        connect(engine()->roomManager(), &KivoRoomManager::reconnect, this, [this] { m_backNs = monotonicNs(); });
        connect(engine()->roomManager(), &KivoRoomManager::memberOffline, this,
                [this](const QString &, const QString &id) { m_leftNs.insert(id, monotonicNs()); });
        return QStringLiteral("ok");
    }

    QString joinTimed(const QString &meeting, const QString &member)
    {
        auto *home = KivoTestStart::homeWindow() ? KivoTestStart::homeWindow()->findChild<KivoConferenceHomeWindow *>() : nullptr;
        auto *box = home ? home->findChild<KivoListViewEditor *>(QStringLiteral("list_conference_history")) : nullptr;
        auto *join = home ? home->findChild<KivoToolButton *>(QStringLiteral("btn_attend_history")) : nullptr;
        // The home page, where the join box is.
        if (auto *page = home ? home->findChild<KivoToolButton *>(QStringLiteral("btn_home_page")) : nullptr)
            page->click();
        if (!box || !join || !QTest::qWaitFor([join] { return join->isVisible(); }, kWaitMs))
            return QStringLiteral("fail no join box on the home screen");
        // As typed (the box's list of earlier meetings stays closed).
        box->lineEdit()->setText(meeting);
        const auto selfId = [] { return room() && room()->self() ? room()->self()->id() : QString(); };
        const auto watched = [&](const QString &id) { return !id.isEmpty() && id != selfId() && (member == QLatin1String("-") || id == member); };
        // The member's first frame, seen on the thread that delivers it.
        const auto frameNs = std::make_shared<std::atomic<qint64>>(0);
        QSet<const KivoStreamModelQt *> hooked;
        qint64 roomNs = 0, mediaNs = 0, paintNs = 0;
        // A seat's paint of the member's frame, seen right after the paint.
        struct PaintWatch : QObject
        {
            std::function<void(KivoVideoSourcePlayer *)> painted;
            bool eventFilter(QObject *watchedObject, QEvent *event) override
            {
                if (event->type() == QEvent::Paint)
                    if (auto *player = qobject_cast<KivoVideoSourcePlayer *>(watchedObject->parent()))
                        QMetaObject::invokeMethod(this, [this, player = QPointer<KivoVideoSourcePlayer>(player)] {
                            if (player)
                                painted(player);
                        }, Qt::QueuedConnection);
                return false;
            }
        } paints;
        qint64 paintCpuNs = 0;
        paints.painted = [&](KivoVideoSourcePlayer *player) {
            if (!paintNs && player->drawnFrameCount() > 0 && player->source() && watched(player->source()->id())) {
                paintNs = monotonicNs();
                paintCpuNs = threadCpuNs();
            }
        };
        qApp->installEventFilter(&paints);
        // The moments the program's own log tells: the own member in the room, the media grant
        // taken (the media session made).
        const int logFrom = m_log.count();
        const auto look = [&] {
            if (!roomNs)
                roomNs = m_log.madeAtNs(QStringLiteral("[KivoRoomManager::finishEntry] entered room"), logFrom);
            if (!mediaNs)
                mediaNs = m_log.madeAtNs(QStringLiteral("[KivoJanusMedia::connectSession] media room"), logFrom);
            if (roomNs && !frameNs->load()) {
                for (const StreamModel &stream : engine()->streamManager()->streams()) {
                    if (!stream || !stream->isMainStream() || !watched(stream->userId()) || hooked.contains(stream.data()))
                        continue;
                    hooked.insert(stream.data());
                    connect(stream.data(), &KivoStreamModelQt::frameAvailable, stream.data(), [frameNs] {
                        qint64 none = 0;
                        frameNs->compare_exchange_strong(none, monotonicNs());
                    }, Qt::DirectConnection);
                    // One that came before it was watched counts from now.
                    qint64 none = 0;
                    if (stream->deliveredFrameCount() > 0)
                        frameNs->compare_exchange_strong(none, monotonicNs());
                }
            }
            return paintNs != 0 && frameNs->load() != 0;
        };
        // Looked at every millisecond, so that each moment is taken within about one.
        QTimer tick;
        tick.setInterval(1);
        QEventLoop loop;
        connect(&tick, &QTimer::timeout, &loop, [&] {
            if (look())
                loop.quit();
        });
        QTimer bound;
        bound.setSingleShot(true);
        connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
        const qint64 clickNs = monotonicNs();
        const qint64 clickCpuNs = threadCpuNs();
        QTest::mouseClick(join, Qt::LeftButton);
        tick.start();
        bound.start(3 * kWaitMs);
        loop.exec();
        qApp->removeEventFilter(&paints);
        // The join's own log with each line's time from the click, for a look at where it went.
        if (qEnvironmentVariableIsSet("RILO_DRIVER_JOIN_TRACE")) {
            for (const auto &line : m_log.timedLines(logFrom))
                std::cerr << QStringLiteral("%1 ").arg((line.first - clickNs) / 1e6, 8, 'f', 1).toStdString()
                          << line.second.toStdString() << '\n';
            std::cerr.flush();
        }
        if (!roomNs)
            return QStringLiteral("fail not in the room");
        if (!frameNs->load() || !paintNs)
            return QStringLiteral("fail no frame of %1 %2").arg(member, frameNs->load() ? QStringLiteral("painted") : QStringLiteral("arrived"));
        return QStringLiteral("ok %1 %2 %3 %4 %5 %6").arg(clickNs).arg(roomNs).arg(mediaNs).arg(frameNs->load()).arg(paintNs)
            .arg(paintCpuNs - clickCpuNs);
    }

    // Waits until the meeting window showed the notice `text` of that kind once more than when
    // this was last answered, and the moment `atNs` holds is a new one; answers that moment.
    QString noticeShown(const QString &kind, const QString &text, const qint64 &atNs)
    {
        const QString key = kind + QLatin1Char('/') + text;
        int count = 0;
        const auto shown = [&] {
            count = KivoUtilsTesting::noticeTexts(kind).count(text);
            return atNs > m_answeredNs.value(key) && count > m_answeredCount.value(key);
        };
        if (!QTest::qWaitFor(shown, kWaitMs * 3))
            return QStringLiteral("fail not shown: %1 (%2)").arg(text, KivoUtilsTesting::noticeTexts(kind).join(QLatin1Char('|')));
        m_answeredNs.insert(key, atNs);
        m_answeredCount.insert(key, count);
        return QStringLiteral("ok %1").arg(atNs);
    }

    static QString grab(const QString &file)
    {
        KivoRoomWindowController *meeting = KivoTestStart::meetingWindow();
        QWidget *view = meeting ? meeting->mainView(false) : nullptr;
        if (!view)
            return QStringLiteral("fail no meeting window");
        return view->window()->grab().save(file, "PNG") ? QStringLiteral("ok") : QStringLiteral("fail not saved");
    }

    QString left(const QString &member)
    {
        const auto gone = [&] { return room() && !room()->queryMember(member); };
        if (!QTest::qWaitFor(gone, kWaitMs * 3))
            return QStringLiteral("fail still in the room");
        return QStringLiteral("ok %1").arg(m_leftNs.value(member, monotonicNs()));
    }

    QString members(const QString &expected)
    {
        QStringList ids;
        const auto listed = [&] {
            ids.clear();
            const auto current = room();
            for (int i = 0; current && i < current->memberListCount(); ++i)
                ids << current->memberAt(i)->id();
            ids.sort();
            return ids.join(QLatin1Char('|')) == expected;
        };
        (void)QTest::qWaitFor(listed, expected.isEmpty() ? 0 : kWaitMs);
        return room() ? QStringLiteral("ok ") + ids.join(QLatin1Char('|')) : QStringLiteral("fail not in a room");
    }

    QString say(const QString &text)
    {
        int code = -100;
        if (!engine() || !room())
            return QStringLiteral("fail not in a room");
        engine()->messageInterface()->send(KivoMessageTypeText, KivoMessageCategoryUser, text,
                                           [&](uint, int error, bool, QString, qint64) { code = error; });
        if (!QTest::qWaitFor([&] { return code != -100; }, kWaitMs))
            return QStringLiteral("fail no answer");
        return QStringLiteral("ok %1").arg(code);
    }

    QString heard(const QString &text)
    {
        const auto arrived = [&] {
            const auto self = room() ? room()->self() : UserModel();
            for (const auto &m : engine()->messageInterface()->storedMessages()) {
                const auto line = m.dynamicCast<KivoTextMessageModel>();
                if (line && self && line->userId() != self->id() && line->text() == text)
                    return true;
            }
            return false;
        };
        return engine() && QTest::qWaitFor(arrived, kWaitMs) ? QStringLiteral("ok") : QStringLiteral("fail not heard");
    }

    QString mute(const QString &member, bool off)
    {
        int code = -100;
        if (!engine() || !engine()->userInterface()->setMemberMute(member, off, [&](int error, QString, QVariant) { code = error; }))
            return QStringLiteral("fail not sent");
        if (!QTest::qWaitFor([&] { return code != -100; }, kWaitMs))
            return QStringLiteral("fail no answer");
        return QStringLiteral("ok %1").arg(code);
    }

    // Waits for a room request's completion; its code.
    static QString answered(const std::function<bool(KivoRoomModelQt::Completion)> &request)
    {
        int code = -100;
        if (!room() || !request([&](int error, QString, QVariant) { code = error; }))
            return QStringLiteral("fail not sent");
        if (!QTest::qWaitFor([&] { return code != -100; }, kWaitMs))
            return QStringLiteral("fail no answer");
        return QStringLiteral("ok %1").arg(code);
    }

    QString sharingOf(const QString &expected)
    {
        QString shown;
        const auto state = [&] {
            const auto r = room();
            if (!r)
                return false;
            const QString current = r->currentSharingModuleId();
            shown = QStringLiteral("%1|%2|%3")
                        .arg(r->sharingState() != 0 ? 1 : 0)
                        .arg(current.isEmpty() ? QStringLiteral("-") : current)
                        .arg(r->remoteLayoutModeState().syncing ? 1 : 0);
            return shown == expected;
        };
        (void)QTest::qWaitFor(state, expected.isEmpty() ? 0 : kWaitMs);
        return QStringLiteral("ok ") + shown;
    }

    static StreamModel cameraStream(const QString &member)
    {
        return engine() ? engine()->streamManager()->queryUserStream(member, true) : StreamModel();
    }

    QString seen(const QString &member, quint64 after = 0)
    {
        const auto arrived = [member, after] {
            const StreamModel s = cameraStream(member);
            return s && s->deliveredFrameCount() >= after + 10 && KivoTestPictureCheck::showsBars(s->latestFrame())
                && s->soundLevel() >= 30;
        };
        (void)QTest::qWaitFor(arrived, 2 * kWaitMs);
        const StreamModel s = cameraStream(member);
        if (!s)
            return QStringLiteral("fail no stream of %1").arg(member);
        QString why;
        if (s->deliveredFrameCount() < after + 10)
            return QStringLiteral("fail %1 frames, no new ones after %2").arg(s->deliveredFrameCount()).arg(after);
        if (!KivoTestPictureCheck::showsBars(s->latestFrame(), &why) || s->soundLevel() < 30)
            return QStringLiteral("fail %1 frames, %2, level %3").arg(s->deliveredFrameCount()).arg(why).arg(s->soundLevel());
        return QStringLiteral("ok %1 %2").arg(s->latestFrame().width()).arg(s->latestFrame().height());
    }

    // A publisher's join under FEED over the client's own media relay, on a handle of its own.
    QString publishAs(qint64 feed, const QString &name)
    {
        auto *relay = engine() ? engine()->findChild<KivoMediaRelay *>() : nullptr;
        if (!relay)
            return QStringLiteral("fail no media relay");
        QList<QJsonObject> received;
        const QMetaObject::Connection listening =
            QObject::connect(relay, &KivoMediaRelay::received, relay, [&received](const QJsonObject &m) { received.append(m); });
        int next = 0;
        const auto call = [&](QJsonObject message) {
            const QString transaction = QStringLiteral("driver-%1").arg(++next);
            message.insert(QStringLiteral("transaction"), transaction);
            relay->send(message);
            QJsonObject answer;
            (void)QTest::qWaitFor([&] {
                for (const QJsonObject &m : qAsConst(received))
                    if (m.value(QStringLiteral("transaction")).toString() == transaction
                        && m.value(QStringLiteral("janus")).toString() != QLatin1String("ack")) {
                        answer = m;
                        return true;
                    }
                return false;
            }, kWaitMs);
            return answer;
        };
        const QJsonObject attached = call({{QStringLiteral("janus"), QStringLiteral("attach")},
                                           {QStringLiteral("plugin"), QStringLiteral("janus.plugin.videoroom")}});
        const qint64 handle = qint64(attached.value(QStringLiteral("data")).toObject().value(QStringLiteral("id")).toDouble());
        QString result;
        if (handle == 0) {
            result = QStringLiteral("fail no handle");
        } else {
            const QJsonObject joined = call({{QStringLiteral("janus"), QStringLiteral("message")},
                                             {QStringLiteral("handle_id"), handle},
                                             {QStringLiteral("body"), QJsonObject{{QStringLiteral("request"), QStringLiteral("join")},
                                                                                  {QStringLiteral("ptype"), QStringLiteral("publisher")},
                                                                                  {QStringLiteral("id"), feed},
                                                                                  {QStringLiteral("display"), name}}}});
            const QJsonObject data = joined.value(QStringLiteral("plugindata")).toObject().value(QStringLiteral("data")).toObject();
            const int code = joined.value(QStringLiteral("janus")).toString() == QLatin1String("error")
                ? joined.value(QStringLiteral("error")).toObject().value(QStringLiteral("code")).toInt()
                : data.value(QStringLiteral("error_code")).toInt();
            result = joined.isEmpty() ? QStringLiteral("fail no answer") : QStringLiteral("ok %1").arg(code);
            call({{QStringLiteral("janus"), QStringLiteral("detach")}, {QStringLiteral("handle_id"), handle}});
        }
        QObject::disconnect(listening);
        return result;
    }

    // Waits until the own camera's publisher reports video going out (or none).
    QString sendsVideo(bool expected)
    {
        const auto r = room();
        const StreamModel own = r && r->self() ? cameraStream(r->self()->id()) : StreamModel();
        if (!own)
            return QStringLiteral("fail no own stream");
        const auto kbits = [&] {
            return own->qualityDetails().value(KivoStreamModelQt::kStreamQualityVideoBitrate, -1).toDouble();
        };
        const bool reached = QTest::qWaitFor([&] { return expected ? kbits() > 0 : kbits() == 0.0; }, kWaitMs);
        return reached ? QStringLiteral("ok") : QStringLiteral("fail video going out at %1 kbit/s").arg(kbits());
    }

    QString stills(const QString &member)
    {
        const StreamModel s = cameraStream(member);
        if (!s)
            return QStringLiteral("fail no stream of %1").arg(member);
        quint64 count = s->deliveredFrameCount();
        QElapsedTimer still;
        still.start();
        const bool stopped = QTest::qWaitFor([&] {
            if (s->deliveredFrameCount() != count) {
                count = s->deliveredFrameCount();
                still.restart();
            }
            return still.elapsed() >= 1000;
        }, kWaitMs);
        if (!stopped)
            return QStringLiteral("fail frames keep coming");
        const auto noVideo = [&] {
            return s->qualityDetails().value(KivoStreamModelQt::kStreamQualityVideoFramerate, -1).toDouble() == 0.0;
        };
        return QTest::qWaitFor(noVideo, kWaitMs) ? QStringLiteral("ok") : QStringLiteral("fail frame rate still reported");
    }

    QString camera(bool on)
    {
        const auto self = room() ? room()->self() : UserModel();
        int code = -100;
        if (!self || !engine()->userInterface()->enableMemberVideo(self->id(), on, [&](int error, QString, QVariant) { code = error; }))
            return QStringLiteral("fail not sent");
        if (!QTest::qWaitFor([&] { return code != -100; }, kWaitMs))
            return QStringLiteral("fail no answer");
        return QStringLiteral("ok %1").arg(code);
    }

    // The visible windows as PNG files FILE-1.png, FILE-2.png, ...; answers how many.
    static QString picture(const QString &file)
    {
        int saved = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->grab().save(QStringLiteral("%1-%2.png").arg(file).arg(saved + 1), "PNG"))
                ++saved;
        return QStringLiteral("ok %1").arg(saved);
    }

    QString whiteboard(const QString &title)
    {
        if (!engine() || !room())
            return QStringLiteral("fail not in a room");
        const QVariantMap params{{kKivoSharingModuleType, kKivoSharingModuleTypeCourseware},
                                 {kKivoSharingModuleSubType, kKivoSharingModuleSubTypeCourseware},
                                 {kKivoSharingModuleTitle, title}};
        int code = -100;
        quint64 made = 0;
        engine()->sharingModuleManager()->create(params, 1, 0, [&](uint, int error, quint64 id, QVariant) {
            code = error;
            made = id;
        });
        if (!QTest::qWaitFor([&] { return code != -100; }, kWaitMs))
            return QStringLiteral("fail no answer");
        return code == 0 ? QStringLiteral("ok %1").arg(made) : QStringLiteral("fail code %1").arg(code);
    }

    QString module(const QString &id)
    {
        const auto present = [&] { return !engine()->sharingModuleManager()->queryModule(id.toULongLong()).isNull(); };
        if (!engine() || !QTest::qWaitFor(present, kWaitMs))
            return QStringLiteral("fail no module");
        // The page turns the module's views follow come as its reservedChanged.
        const SharingModuleModel m = engine()->sharingModuleManager()->queryModule(id.toULongLong());
        m_pageTurns[id] = 0;
        connect(m.data(), &KivoSharingModuleModelQt::reservedChanged, this,
                [this, id](SharingModuleModel, uint) { ++m_pageTurns[id]; });
        return QStringLiteral("ok");
    }

    QString page(const QString &id, uint value)
    {
        int code = -100;
        if (!engine() || !engine()->sharingModuleManager()->setReserved(id.toULongLong(), value,
                                                                        [&](uint, int error, quint64, QVariant) { code = error; }))
            return QStringLiteral("fail not sent");
        if (!QTest::qWaitFor([&] { return code != -100; }, kWaitMs))
            return QStringLiteral("fail no answer");
        return QStringLiteral("ok %1").arg(code);
    }

    QString pageOf(const QString &id, const QString &expected)
    {
        const SharingModuleModel m = engine() ? engine()->sharingModuleManager()->queryModule(id.toULongLong())
                                              : SharingModuleModel();
        if (!m)
            return QStringLiteral("fail no module");
        const auto at = [&] { return QString::number(m->reserved()) == expected; };
        if (!expected.isEmpty() && !QTest::qWaitFor(at, kWaitMs))
            return QStringLiteral("fail at %1").arg(m->reserved());
        return QStringLiteral("ok %1 %2").arg(m->reserved()).arg(m_pageTurns.value(id));
    }

    QString draw(const QString &canvas, const QString &item, bool put)
    {
        int code = -100;
        const auto done = [&](uint, int error) { code = error; };
        KivoCanvasItemManager *canvases = engine() ? engine()->canvasItemManager() : nullptr;
        if (!canvases)
            return QStringLiteral("fail not in a room");
        // Strokes of other ids lie lower, so that each can be told apart on the canvas.
        const int dy = int(qHash(item) % 8) * 80;
        const QVariantMap stroke{{QStringLiteral("id"), item},
                                 {QStringLiteral("type"), kKivoWhiteboardGraphicPath},
                                 {QStringLiteral("color"), QStringLiteral("#ff1060c0")},
                                 {QStringLiteral("size"), 3},
                                 {QStringLiteral("points"), QVariantList{10, 10 + dy, 120, 80 + dy, 200, 40 + dy}}};
        if (put)
            canvases->putItem(canvas, stroke, done);
        else
            canvases->removeItem(canvas, item, done);
        if (!QTest::qWaitFor([&] { return code != -100; }, kWaitMs))
            return QStringLiteral("fail no answer");
        return QStringLiteral("ok %1").arg(code);
    }

    QString items(const QString &canvas)
    {
        int code = -100;
        QStringList ids;
        if (!engine())
            return QStringLiteral("fail not in a room");
        engine()->canvasItemManager()->getItems(canvas, [&](uint, int error, QList<QVariantMap> list) {
            code = error;
            for (const QVariantMap &item : list)
                ids << item.value(QStringLiteral("id")).toString();
        });
        if (!QTest::qWaitFor([&] { return code != -100; }, kWaitMs))
            return QStringLiteral("fail no answer");
        return code == 0 ? QStringLiteral("ok ") + ids.join(QLatin1Char('|')) : QStringLiteral("fail code %1").arg(code);
    }

    // The ids of the open canvas's drawings, "|"-separated ("-" for none).
    static QString shownIds(const WhiteboardCanvas &canvas)
    {
        QStringList ids;
        for (QGraphicsItem *item : canvas->graphics())
            ids << KivoWhiteboardCanvas::graphicId(item);
        return ids.isEmpty() ? QStringLiteral("-") : ids.join(QLatin1Char('|'));
    }

    QString board(const QString &name)
    {
        if (!engine() || !room())
            return QStringLiteral("fail not in a room");
        int code = -100;
        KivoWhiteboardManager *boards = KivoWhiteboardManager::instance();
        if (!boards->createCanvas(name, 1, QSize(1280, 720), true, [&](int error, quint64, QString) { code = error; }))
            return QStringLiteral("fail not started");
        if (!QTest::qWaitFor([&] { return code != -100; }, kWaitMs) || code != 0)
            return QStringLiteral("fail code %1").arg(code);
        m_canvasChanges[name] = 0;
        disconnect(m_canvasWatch);
        m_canvasWatch = connect(engine()->canvasItemManager(), &KivoCanvasItemManager::itemsChanged, this,
                                [this](const QString &changed) {
                                    if (m_canvasChanges.contains(changed))
                                        ++m_canvasChanges[changed];
                                });
        // What the room kept shows once the canvas has read it.
        const QString kept = items(name);
        if (!kept.startsWith(QLatin1String("ok ")))
            return kept;
        const QString wanted = kept.mid(3).isEmpty() ? QStringLiteral("-") : kept.mid(3);
        const WhiteboardCanvas canvas = boards->queryCanvas(name);
        return canvas && QTest::qWaitFor([&] { return shownIds(canvas) == wanted; }, kWaitMs)
            ? QStringLiteral("ok ") + wanted : QStringLiteral("fail shows %1").arg(canvas ? shownIds(canvas) : QString());
    }

    QString shown(const QString &name, const QString &expected)
    {
        const WhiteboardCanvas canvas = KivoWhiteboardManager::instance()->queryCanvas(name);
        if (!canvas)
            return QStringLiteral("fail no open canvas");
        if (!expected.isEmpty() && !QTest::qWaitFor([&] { return shownIds(canvas) == expected; }, kWaitMs))
            return QStringLiteral("fail shows %1").arg(shownIds(canvas));
        return QStringLiteral("ok ") + shownIds(canvas);
    }

    QString end()
    {
        if (!room() || !room()->self())
            return QStringLiteral("fail not in a room");
        // The host ends it with its window's end button and the question's "end for everybody":
        // the room's end, then the meeting's record, then home. Answers the room's code.
        const int role = room()->self()->role();
        QWidget *view = meetingView();
        auto *button = view ? view->findChild<QAbstractButton *>(QStringLiteral("btn_endup_room")) : nullptr;
        if ((role == KivoUserRoleHost || role == KivoUserRoleAdministrator) && button && button->isVisible()
            && QTest::qWaitFor([button] { return button->isEnabled(); }, kWaitMs)) {
            const int from = m_log.count();
            const QString closed = closeMeeting("btn_endup_room", kText_after_the_end_of_title);
            if (!closed.startsWith(QLatin1String("ok")))
                return closed;
            static const QRegularExpression answered(QStringLiteral("setRoomControl callback err: (-?\\d+)"));
            for (const QString &line : m_log.lines().mid(from))
                if (const auto m = answered.match(line); m.hasMatch())
                    return QStringLiteral("ok ") + m.captured(1);
            return QStringLiteral("fail the room did not answer the end");
        }
        // A member without that button asks the room itself, as a client that goes round its
        // window could: the room answers whether it may.
        int code = -100;
        if (!room() || !engine()->roomManager()->setRoomControl(room()->id(), kKivoRoomControlEndFlag, true,
                                                                [&](int error) { code = error; }))
            return QStringLiteral("fail not sent");
        if (!QTest::qWaitFor([&] { return code != -100; }, kWaitMs))
            return QStringLiteral("fail no answer");
        return QStringLiteral("ok %1").arg(code);
    }

    // Leaves the meeting as its window's leave does; answers the code and whether the room is gone.
    QString leave()
    {
        if (!room())
            return QStringLiteral("fail not in a room");
        int code = -100;
        const QMetaObject::Connection left = connect(engine()->roomManager(), &KivoRoomManager::leaveResult, this,
                                                     [&](int error, const QString &) { code = error; });
        const bool sent = engine()->roomManager()->leave(QString(), false);
        const bool answered = sent && QTest::qWaitFor([&] { return code != -100; }, kWaitMs);
        disconnect(left);
        if (!answered)
            return sent ? QStringLiteral("fail no answer") : QStringLiteral("fail not sent");
        return QStringLiteral("ok %1 %2").arg(code).arg(room() ? QStringLiteral("in") : QStringLiteral("out"));
    }

    static QWidget *meetingView()
    {
        KivoRoomWindowController *meeting = KivoTestStart::meetingWindow();
        return meeting ? meeting->mainView(false) : nullptr;
    }

    // Back home: no meeting window, the room let go (its engine gone), the home window shown.
    static bool atHome()
    {
        return !meetingView() && !engine() && KivoTestStart::homeWindow() && KivoTestStart::homeWindow()->isVisible();
    }

    // Leaves the meeting (or ends it for all) through the meeting window: the button, then the
    // question's button of that caption.
    QString closeMeeting(const char *buttonName, const QString &caption)
    {
        QWidget *view = meetingView();
        auto *button = view ? view->findChild<QAbstractButton *>(QString::fromLatin1(buttonName)) : nullptr;
        if (!button || !button->isVisible() || !button->isEnabled())
            return QStringLiteral("fail no usable %1").arg(QString::fromLatin1(buttonName));
        QTest::mouseClick(button, Qt::LeftButton);
        // The question that offers that button (other notices of the meeting may be open too).
        KivoToolButton *answer = nullptr;
        const auto asked = [&] {
            for (KivoDialog *dialog : view->findChildren<KivoDialog *>())
                if (dialog->isVisible() && dialog->button(caption))
                    answer = dialog->button(caption);
            return answer != nullptr;
        };
        if (!QTest::qWaitFor(asked, kWaitMs))
            return QStringLiteral("fail no question with %1").arg(caption);
        QTest::mouseClick(answer, Qt::LeftButton);
        return QTest::qWaitFor(atHome, kWaitMs) ? QStringLiteral("ok") : QStringLiteral("fail still in the meeting");
    }

    // A person reads each message box the program shows and confirms it with its button.
    void answerMessageBoxes()
    {
        auto *watch = new QTimer(this);
        watch->setInterval(100);
        connect(watch, &QTimer::timeout, this, [this] {
            for (KivoMessageBox *box : KivoMessageBox::instances()) {
                if (!box->isVisible() || !box->confirmButton() || m_answeredBoxes.contains(box))
                    continue;
                m_answeredBoxes.append(box);
                m_boxTexts.append(box->text());
                QTest::mouseClick(box->confirmButton(), Qt::LeftButton);
            }
        });
        watch->start();
    }

    // Waits until the program is home and has said that `ender` ended the meeting.
    QString endNotice(const QString &ender)
    {
        const QString told = kText_has_end_the_conference_p.arg(ender);
        if (!QTest::qWaitFor([&] { return atHome() && m_boxTexts.contains(told); }, kWaitMs))
            return QStringLiteral("fail %1, boxes: %2")
                .arg(atHome() ? QStringLiteral("at home") : QStringLiteral("not at home"), m_boxTexts.join(QLatin1Char('|')));
        return QStringLiteral("ok");
    }

    static QStringList dialogsShown()
    {
        QStringList texts;
        for (KivoDialog *dialog : KivoDialog::instances())
            if (dialog->isVisible())
                texts.append(dialog->text());
        return texts;
    }

    QString capture(bool on)
    {
        KivoStreamManager *streams = engine() ? engine()->streamManager() : nullptr;
        const auto self = room() ? room()->self() : UserModel();
        if (!streams || !self)
            return QStringLiteral("fail not in a room");
        if (on) {
            const QList<QScreen *> screens = QGuiApplication::screens();
            if (screens.isEmpty() || !streams->setScreenCaptureScreen(screens.first()->name().toUtf8().constData()))
                return QStringLiteral("fail no screen");
            // The sharing stream exists from now on, whatever the capture brings.
            streams->startScreenCapture(5);
        } else {
            streams->stopScreenCapture();
            streams->detachUserStream(self->id(), false);
        }
        return QStringLiteral("ok");
    }

    QString sharingStreamOf(const QString &member, const QString &expected)
    {
        const auto state = [&] {
            KivoStreamManager *streams = engine() ? engine()->streamManager() : nullptr;
            return streams && streams->queryUserStream(member, false) ? QStringLiteral("1") : QStringLiteral("0");
        };
        (void)QTest::qWaitFor([&] { return state() == expected; }, expected.isEmpty() ? 0 : 2 * kWaitMs);
        return QStringLiteral("ok ") + state();
    }

    static KivoRoomWindow *roomWindow()
    {
        KivoRoomWindowController *meeting = KivoTestStart::meetingWindow();
        return meeting ? meeting->roomWindow() : nullptr;
    }

    // The meeting window's tool bar button, waited for as a person waits for the window to show
    // (it may come a moment after the room, once the media's first signalling went out).
    KivoToolButton *toolButton(const QString &tool)
    {
        KivoToolButton *button = nullptr;
        (void)QTest::qWaitFor([&] { return windowPrepared() && (button = shownToolButton(tool)) != nullptr; }, kWaitMs);
        return button;
    }

    // Each entry's window tells when it is ready ("prepare succeed" after the room's preparation).
    bool windowPrepared() const
    {
        return m_log.matching(QStringLiteral("[KivoRoomWindowController::viewDidLoad] prepare succeed")).size()
            >= m_log.matching(QStringLiteral("[KivoRoomControllerManager::onRoomLoginSucceed] load for enter")).size();
    }

    static bool ownDeviceOn(const QString &tool)
    {
        const auto self = room() ? room()->self() : UserModel();
        return self && (tool == QLatin1String("camera_device") ? self->isVideoEnabled() : !self->isMuted());
    }

    // The tool bar's button as a person can click it: on the screen, laid out.
    static KivoToolButton *shownToolButton(const QString &tool)
    {
        KivoToolButton *button = room() && room()->self() && roomWindow() ? roomWindow()->centralToolButton(tool) : nullptr;
        return button && button->isVisible() && button->isEnabled() && !button->rect().isEmpty() ? button : nullptr;
    }

    // Joins and clicks each tool's button at the first turn of the event loop that shows it.
    QString meetClicking(const QString &meeting, const QStringList &tools)
    {
        auto *home = KivoTestStart::homeWindow() ? KivoTestStart::homeWindow()->findChild<KivoConferenceHomeWindow *>() : nullptr;
        if (!home)
            return QStringLiteral("fail no home screen");
        QStringList pending = tools;
        QStringList late; // clicked only once the room was prepared
        QHash<QString, bool> before; // each device's state at its click
        QEventLoop loop;
        QTimer turn;
        turn.setInterval(0);
        QObject::connect(&turn, &QTimer::timeout, &loop, [&] {
            for (auto it = pending.begin(); it != pending.end();) {
                KivoToolButton *button = shownToolButton(*it);
                if (!button) {
                    ++it;
                    continue;
                }
                if (windowPrepared())
                    late.append(*it);
                before.insert(*it, ownDeviceOn(*it));
                QTest::mouseClick(button, Qt::LeftButton);
                it = pending.erase(it);
            }
            if (pending.isEmpty())
                loop.quit();
        });
        QTimer::singleShot(kWaitMs, &loop, &QEventLoop::quit);
        turn.start();
        emit home->attendConferenceRequested(meeting, QString(), true);
        loop.exec();
        turn.stop();
        if (!pending.isEmpty())
            return QStringLiteral("fail no %1 button").arg(pending.first());
        if (!late.isEmpty())
            std::cerr << "meet-clicking: clicked once the room was prepared: " << late.join(QLatin1Char(' ')).toStdString() << std::endl;
        const QString joined = entered();
        if (joined != QLatin1String("ok"))
            return joined;
        // Once the room is prepared and each click took effect (or the wait is over).
        (void)QTest::qWaitFor([&] {
            bool all = windowPrepared();
            for (const QString &tool : tools)
                all = all && ownDeviceOn(tool) != before.value(tool);
            return all;
        }, kWaitMs);
        QString states;
        for (const QString &tool : tools)
            states += ownDeviceOn(tool) ? QStringLiteral(" 1") : QStringLiteral(" 0");
        return (windowPrepared() ? QStringLiteral("ok") : QStringLiteral("fail not prepared")) + states;
    }

    // The participants list's table while it shows.
    static QTableView *participantsTable()
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            for (KivoMemberListWidget *list : top->findChildren<KivoMemberListWidget *>())
                if (list->isVisible() && list->tableView() && list->tableView()->isVisible())
                    return list->tableView();
        return nullptr;
    }

    QString listOpen()
    {
        KivoToolButton *button = toolButton(QStringLiteral("member"));
        if (!button)
            return QStringLiteral("fail no participants button");
        if (!participantsTable())
            QTest::mouseClick(button, Qt::LeftButton);
        return QTest::qWaitFor([] { return participantsTable() != nullptr; }, kWaitMs) ? QStringLiteral("ok")
                                                                                       : QStringLiteral("fail no list shown");
    }

    QString listRow(const QString &member, const QString &expected)
    {
        QString shown = QStringLiteral("none");
        QString held; // what the list's model holds for the row
        const auto state = [&] {
            QTableView *table = participantsTable();
            auto *model = table ? qobject_cast<KivoMemberListModel *>(table->model()) : nullptr;
            for (int row = 0; model && row < model->rowCount(); ++row) {
                const QModelIndex index = model->index(row, 0);
                const UserModel m = model->memberAt(index);
                if (!m || m->id() != member)
                    continue;
                // What was last put on the screen, not the row painted anew.
                shown = KivoTestShownIcons::memberRow(table, index);
                const QVariantMap data = index.data(KivoMemberListModel::MemberDataRole).toMap();
                held = QStringLiteral("%1 %2").arg(data.value(QStringLiteral("microphone")).toBool() ? 1 : 0)
                           .arg(data.value(QStringLiteral("camera")).toBool() ? 1 : 0);
                return shown == expected;
            }
            return false;
        };
        if (!QTest::qWaitFor(state, expected.isEmpty() ? 0 : kWaitMs) && !expected.isEmpty())
            std::cerr << "list-row " << member.toStdString() << ": the screen shows " << shown.toStdString()
                      << ", the list holds " << held.toStdString() << std::endl;
        return participantsTable() ? QStringLiteral("ok ") + shown : QStringLiteral("fail no list shown");
    }

    // Switches the own microphone or camera with the tool bar's button, as a person does.
    QString ownDevice(const QString &tool, bool on)
    {
        const auto self = room() ? room()->self() : UserModel();
        KivoToolButton *button = toolButton(tool);
        if (!self || !button)
            return QStringLiteral("fail no %1 button").arg(tool);
        const bool camera = tool == QLatin1String("camera_device");
        const auto isOn = [&] { return camera ? self->isVideoEnabled() : !self->isMuted(); };
        if (isOn() != on)
            QTest::mouseClick(button, Qt::LeftButton);
        const bool reached = QTest::qWaitFor([&] { return isOn() == on; }, kWaitMs);
        return QStringLiteral("%1 %2").arg(reached ? QStringLiteral("ok") : QStringLiteral("fail")).arg(isOn() ? 1 : 0);
    }

    // The members with a seat (a camera source of the seat order), and those whose seat a player
    // on the screen shows.
    static QStringList seatIds(bool shown)
    {
        QStringList ids;
        KivoRoomService *service = KivoCoreService::instance()->roomService();
        KivoVideoSourceFactory *factory = service ? service->videoSourceFactory() : nullptr;
        if (!shown) {
            for (const auto &source : factory ? factory->videoSources() : videoSourceVector())
                if (source)
                    ids.append(source->id());
        } else if (meetingView()) {
            // Every player of a member's camera source on the screen, in whichever window and scene.
            const QStringList cameras = seatIds(false);
            for (QWidget *top : QApplication::topLevelWidgets())
                for (KivoVideoSourcePlayer *player : top->findChildren<KivoVideoSourcePlayer *>())
                    if (player->isVisible() && player->source() && cameras.contains(player->source()->id()))
                        ids.append(player->source()->id());
        }
        ids.sort();
        ids.removeDuplicates();
        return ids;
    }

    QString seats(bool shown, const QString &expected)
    {
        const auto state = [shown] { return seatIds(shown).join(QLatin1Char('|')); };
        (void)QTest::qWaitFor([&] { return state() == expected; }, expected.isEmpty() ? 0 : kWaitMs);
        return QStringLiteral("ok ") + state();
    }

    QString deviceOf(const QString &member, bool camera, const QString &expected)
    {
        QString shown;
        const auto state = [&] {
            const UserModel m = room() ? room()->queryMember(member) : UserModel();
            const bool on = m && (camera ? m->isVideoEnabled() : !m->isMuted());
            shown = m ? (on ? QStringLiteral("1") : QStringLiteral("0")) : QStringLiteral("none");
            return shown == expected;
        };
        (void)QTest::qWaitFor(state, expected.isEmpty() ? 0 : kWaitMs);
        return QStringLiteral("ok ") + shown;
    }

    QString watchMic(const QString &member)
    {
        const UserModel m = room() ? room()->queryMember(member) : UserModel();
        if (!m)
            return QStringLiteral("fail no member %1").arg(member);
        QObject::disconnect(m_micWatch);
        m_micWatch = connect(m.data(), &KivoUserModelQt::muteStateChanged, this,
                             [member](QSharedPointer<KivoUserModelQt>, bool muted) {
                                 const qint64 at = monotonicNs();
                                 std::cout << "% mic " << member.toStdString() << ' ' << (muted ? 0 : 1) << ' ' << at << std::endl;
                             });
        return QStringLiteral("ok");
    }

    QString mutedByOther()
    {
        const auto muted = [this] {
            for (const QList<QVariant> &call : qAsConst(*m_mutedByOther))
                if (call.value(0).toBool())
                    return room() && room()->self()->isMuted();
            return false;
        };
        return m_mutedByOther && QTest::qWaitFor(muted, kWaitMs) ? QStringLiteral("ok") : QStringLiteral("fail not muted");
    }

    QString start()
    {
        KivoUtilsTesting::clearNotices();
        answerMessageBoxes();
        entry()->initialize(true);
        m_started = true;
        if (!QTest::qWaitFor([this] { return m_log.contains("[KivoDovanEntry::onAppDCInitFinished] error code:0"); }, kWaitMs))
            return QStringLiteral("fail the library did not start");
        if (!QTest::qWaitFor([] { return KivoTestStart::homeWindow() && KivoTestStart::homeWindow()->isVisible(); }, kWaitMs))
            return QStringLiteral("fail no home window");
        return QStringLiteral("ok");
    }

    QString signIn(const QString &mail, const QString &password)
    {
        auto *entryController = entry()->currentHomeController()->findChild<KivoHomeEntryController *>();
        if (!entryController)
            return QStringLiteral("fail no sign-in window");
        entryController->showLoginPage();
        QWidget *window = KivoTestStart::homeWindow()->findChild<KivoHomeEntryWindow *>();
        if (auto *byMail = visible<KivoToolButton>(window, "btn_phone_or_mail_login"))
            byMail->click();
        KivoLineEdit *name = visible<KivoLineEdit>(window, "edit_user_name");
        KivoLineEdit *secret = visible<KivoLineEdit>(window, "edit_user_password");
        if (!name || !secret)
            return QStringLiteral("fail no password page");
        name->lineEdit()->clear();
        QTest::keyClicks(name->lineEdit(), mail);
        QTest::keyClicks(secret->lineEdit(), password);
        QTest::keyClick(secret->lineEdit(), Qt::Key_Return);
        if (!QTest::qWaitFor([] { return KivoTestStart::homeWindow()->currentIndex() == 1; }, kWaitMs))
            return QStringLiteral("fail still on the sign-in window");
        // The meeting page's list.
        auto *home = KivoTestStart::homeWindow()->findChild<KivoConferenceHomeWindow *>();
        if (!home)
            return QStringLiteral("fail no home screen");
        home->findChild<KivoToolButton *>("btn_conference_page")->defaultAction()->trigger();
        return QStringLiteral("ok");
    }

    QString waiting(const QString &expected)
    {
        const auto state = [] {
            const auto self = room() ? room()->self() : UserModel();
            return self && self->waitState() != 0 ? QStringLiteral("1") : QStringLiteral("0");
        };
        (void)QTest::qWaitFor([&] { return state() == expected; }, expected.isEmpty() ? 0 : kWaitMs);
        return room() ? QStringLiteral("ok ") + state() : QStringLiteral("fail not in a room");
    }

    QString admit(const QString &member, bool in)
    {
        const UserModel user = room() ? room()->queryMember(member) : UserModel();
        int code = -100;
        if (!user || !user->setWaitStateToRemote(in ? 0 : 1, [&](int error, QString, uint) { code = error; }))
            return QStringLiteral("fail not sent");
        if (!QTest::qWaitFor([&] { return code != -100; }, kWaitMs))
            return QStringLiteral("fail no answer");
        return QStringLiteral("ok %1").arg(code);
    }

    QString schedule(const QString &subject, int inviteeId, const QString &inviteeMail, bool waitingRoom = false)
    {
        using namespace ConferenceService;
        KivoAccountService *account = core()->accountService();
        KivoConferenceAttendee invitee;
        invitee.id = inviteeId;
        invitee.email = inviteeMail;
        invitee.isUser = true;
        KivoConferenceSettings settings;
        settings.enableWait = waitingRoom;
        const KivoConferenceModel model = KivoConferenceService::buildConferenceModel(
            subject, QDateTime::currentDateTime().addSecs(3600), 30, QString(), KivoConferenceRecurrence(), {invitee},
            settings, KivoConferenceRoom(), account->currentAccount());
        int created = -100;
        QString id;
        if (!core()->conferenceService()->createConference(model, &m_caller, [&](int error, QString made, QDateTime) {
                created = error;
                id = made;
            }))
            return QStringLiteral("fail not sent");
        if (!QTest::qWaitFor([&] { return created != -100; }, kWaitMs))
            return QStringLiteral("fail no answer");
        return created == 0 ? QStringLiteral("ok ") + id : QStringLiteral("fail code %1").arg(created);
    }

    QString listed(const QString &subject)
    {
        auto *home = KivoTestStart::homeWindow() ? KivoTestStart::homeWindow()->findChild<KivoConferenceHomeWindow *>() : nullptr;
        auto *table = home ? home->findChild<QTableView *>("table_day_schedule") : nullptr;
        if (!table)
            return QStringLiteral("fail no meeting list");
        QAbstractItemModel *day = table->model();
        const auto shown = [day, &subject] {
            for (int row = 0; row < day->rowCount(); ++row)
                for (int column = 0; column < day->columnCount(); ++column)
                    if (day->index(row, column).data().toString().contains(subject))
                        return true;
            return false;
        };
        return QTest::qWaitFor(shown, kWaitMs) ? QStringLiteral("ok") : QStringLiteral("fail not listed");
    }

    // The home list's row of SUBJECT: its meeting status and whether the list paints its join
    // button ("ok STATUS 1|0"); waits until the button is shown (1) or not (0), when given. A list
    // that is not on the screen shows nothing: that is no answer about the row.
    QString rowJoin(const QString &subject, const QString &expected, int withinMs)
    {
        auto *home = KivoTestStart::homeWindow() ? KivoTestStart::homeWindow()->findChild<KivoConferenceHomeWindow *>() : nullptr;
        auto *table = home ? home->findChild<QTableView *>("table_day_schedule") : nullptr;
        if (!table)
            return QStringLiteral("fail no meeting list");
        bool onScreen = false;
        QString status;
        QString button;
        const auto state = [&] {
            onScreen = table->isVisible();
            if (!onScreen)
                return false;
            QAbstractItemModel *day = table->model();
            int row = -1;
            for (int r = 0; r < day->rowCount() && row < 0; ++r)
                for (int column = 0; column < day->columnCount(); ++column)
                    if (day->index(r, column).data().toString().contains(subject))
                        row = r;
            // A meeting the list no longer holds shows no button.
            status = QStringLiteral("-");
            button = QStringLiteral("0");
            if (row < 0)
                return button == expected;
            // The list may hold more meetings than it shows (earlier ones, the next days' and the
            // repeats): the row is brought into view as one scrolls to it by hand.
            table->scrollTo(day->index(row, KivoConferenceScheduleTableModel::JoinColumn));
            status = QString::number(day->index(row, KivoConferenceScheduleTableModel::JoinColumn)
                                         .data(KivoConferenceScheduleTableModel::StatusRole).toInt());
            // What the screen shows: the join button's text painted in the row's join cell.
            const QRect cell = table->visualRect(day->index(row, KivoConferenceScheduleTableModel::JoinColumn));
            const QRect inWindow(table->viewport()->mapTo(table->window(), cell.topLeft()), cell.size());
            bool painted = false;
            for (const KivoPaintedTexts::Item &item : KivoPaintedTexts::of(table->window()))
                if (item.text == kText_conference_detail_join && inWindow.intersects(item.ink))
                    painted = true;
            button = painted ? QStringLiteral("1") : QStringLiteral("0");
            return button == expected;
        };
        (void)QTest::qWaitFor(state, expected.isEmpty() ? 0 : withinMs > 0 ? kivoTestWaitMs(withinMs) : kWaitMs);
        if (!onScreen)
            return QStringLiteral("fail list not on screen");
        return QStringLiteral("ok %1 %2").arg(status, button);
    }

    QString edit(const QString &meetingId, const QString &subject)
    {
        using namespace ConferenceService;
        KivoConferenceAttendee self;
        self.id = static_cast<qint32>(core()->accountService()->currentAccount()->m_id);
        self.isUser = true;
        const KivoConferenceModel model = KivoConferenceService::buildUpdatedConferenceModel(
            meetingId, subject, QDateTime::currentDateTime().addSecs(7200), 30, QString(), KivoConferenceRecurrence(),
            self, {}, KivoConferenceSettings(), KivoConferenceRoom(), QString(), 0);
        int code = -100;
        if (!core()->conferenceService()->updateConference(model, &m_caller,
                                                           [&](int error, QString, QDateTime) { code = error; }))
            return QStringLiteral("fail not sent");
        if (!QTest::qWaitFor([&] { return code != -100; }, kWaitMs))
            return QStringLiteral("fail no answer");
        return QStringLiteral("ok %1").arg(code);
    }

    QString shareOrg(const QString &name)
    {
        KivoDocumentService *documents = core()->documentService();
        const QVariantMap info{{QStringLiteral("kivodocs_file_id"), QString()},
                               {QStringLiteral("name"), name},
                               {QStringLiteral("type"), 32},
                               {QStringLiteral("size"), 12},
                               {QStringLiteral("parent_id"), QString()}};
        int created = -100;
        if (!documents->createSharedFileOnDisk(documents->spaceType(true), 0, info, &m_caller,
                                               [&](int error, const DocumentModel &, const QVariantMap &) { created = error; }))
            return QStringLiteral("fail not sent");
        if (!QTest::qWaitFor([&] { return created != -100; }, kWaitMs) || created != 0)
            return QStringLiteral("fail created %1").arg(created);
        // Its id, as the listing of the disk gives it.
        QString fileId;
        QString docsId;
        if (!orgEntry(name, &fileId, &docsId))
            return QStringLiteral("fail not listed");
        QString token;
        const QString refused = shareToken(fileId, &token);
        if (!refused.isEmpty())
            return refused;
        // The token lets its holder read the file: only its length is told.
        return QStringLiteral("ok %1").arg(token.size());
    }

    QString orgFiles()
    {
        int listedCode = -100;
        QStringList names;
        if (!core()->documentService()->getListSharedFilesOnDisk(
                QString(), true, &m_caller, [&](int error, const QVector<DocumentModel> &models) {
                    listedCode = error;
                    for (const DocumentModel &m : models)
                        names << m->title();
                }))
            return QStringLiteral("fail not sent");
        if (!QTest::qWaitFor([&] { return listedCode != -100; }, kWaitMs))
            return QStringLiteral("fail no answer");
        return listedCode == 0 ? QStringLiteral("ok ") + names.join(QLatin1Char('|')) : QStringLiteral("fail code %1").arg(listedCode);
    }

    // The organisation's cloud-disk entry of a name: its id and docs id.
    bool orgEntry(const QString &name, QString *fileId, QString *docsId)
    {
        int listedCode = -100;
        if (!core()->documentService()->getListSharedFilesOnDisk(
                QString(), true, &m_caller, [&](int error, const QVector<DocumentModel> &models) {
                    listedCode = error;
                    for (const DocumentModel &m : models)
                        if (m->title() == name) {
                            *fileId = m->id();
                            *docsId = m->docsId();
                        }
                }))
            return false;
        return QTest::qWaitFor([&] { return listedCode != -100; }, kWaitMs) && listedCode == 0 && !fileId->isEmpty();
    }

    // The docs id and a fresh share token of the organisation's document NAME; empty, or why not.
    QString sharedDocument(const QString &name, QString *docsId, QString *token)
    {
        QString fileId;
        if (!orgEntry(name, &fileId, docsId) || docsId->isEmpty())
            return QStringLiteral("fail not listed");
        return shareToken(fileId, token);
    }

    QString shareToken(const QString &fileId, QString *token)
    {
        KivoDocumentService *documents = core()->documentService();
        int shared = -100;
        if (!documents->shareSharedfile(documents->spaceType(true), fileId, 3600, 0, &m_caller,
                                        [&](int error, const QString &accessToken) {
                                            shared = error;
                                            *token = accessToken;
                                        }))
            return QStringLiteral("fail share not sent");
        if (!QTest::qWaitFor([&] { return shared != -100; }, kWaitMs) || shared != 0)
            return QStringLiteral("fail shared %1").arg(shared);
        return QString();
    }

    // The document service as a meeting sets it up (the library, the cloud disk's spaces).
    bool documentsReady()
    {
        if (m_documentsReady)
            return true;
        KivoDocumentService *documents = core()->documentService();
        QSignalSpy finished(documents, &KivoDocumentService::initializeFinished);
        documents->initializePostEnter();
        m_documentsReady = QTest::qWaitFor([&] { return !finished.isEmpty(); }, kWaitMs)
                           && finished.first().first().toBool();
        return m_documentsReady;
    }

    QString shareDoc(const QString &name)
    {
        if (!documentsReady())
            return QStringLiteral("fail the document service did not start");
        const QString path = qEnvironmentVariable("RILO_TEST_TMP") + QLatin1Char('/') + name;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write("The plan for the network road.\nSecond line.\n") <= 0)
            return QStringLiteral("fail cannot write %1").arg(path);
        file.close();
        const QString failed = upload(path, true);
        if (!failed.isEmpty())
            return failed;
        QString docsId;
        QString token;
        const QString refused = sharedDocument(name, &docsId, &token);
        return refused.isEmpty() ? QStringLiteral("ok ") + docsId : refused;
    }

    // Uploads the file to the organisation's cloud disk (or the own one) and waits for the
    // upload's answer; empty, or why not.
    QString upload(const QString &path, bool organisation)
    {
        int created = -100;
        if (!core()->documentService()->upload(path, QString(), organisation, &m_caller,
                                               [&](int error, const DocumentModel &, const QVariantMap &) { created = error; },
                                               true))
            return QStringLiteral("fail upload not started");
        if (!QTest::qWaitFor([&] { return created != -100; }, kWaitMs * 3) || created != 0)
            return QStringLiteral("fail uploaded %1").arg(created);
        return QString();
    }

    // Loads the document and waits for its first page image; the load's code, or -1 for no image.
    int loadDocument(const QString &docsId, const QString &token)
    {
        KivoDocumentService *documents = core()->documentService();
        int loaded = -100;
        if (!documents->loadDocsFile(docsId, &m_caller, [&](int error, const QVariantMap &) { loaded = error; }, token))
            return -2;
        if (!QTest::qWaitFor([&] { return loaded != -100; }, kWaitMs) || loaded != 0)
            return loaded;
        // Page images come on the library's thread.
        auto seen = std::make_shared<std::atomic_bool>(false);
        QObject receiver;
        const auto mark = [seen, docsId](const QString &id) {
            if (id == docsId)
                seen->store(true);
        };
        connect(documents, &KivoDocumentService::docsFilePageImageAvailable, &receiver,
                [mark](const QString &id, uint, uint, uint, unsigned char *) { mark(id); }, Qt::DirectConnection);
        connect(documents, &KivoDocumentService::docsFilePageImaegPathAvailable, &receiver,
                [mark](const QString &id, uint, uint, uint, const QString &, bool) { mark(id); }, Qt::DirectConnection);
        KivoDocsPageRequest request{1, 1.0};
        if (!documents->getDocsFilePageImage(docsId, request))
            return -3;
        return QTest::qWaitFor([&] { return seen->load(); }, kWaitMs * 3) ? 0 : -1;
    }

    QString open(const QString &name)
    {
        if (!documentsReady())
            return QStringLiteral("fail the document service did not start");
        QString docsId;
        QString token;
        const QString refused = sharedDocument(name, &docsId, &token);
        if (!refused.isEmpty())
            return refused;
        const int code = loadDocument(docsId, token);
        return code == 0 ? QStringLiteral("ok") : QStringLiteral("fail code %1").arg(code);
    }

    QString networkLost()
    {
        const auto told = [] {
            return KivoUtilsTesting::noticeTexts().contains(kText_network_failure);
        };
        if (!QTest::qWaitFor(told, kWaitMs))
            return QStringLiteral("fail no network failure shown");
        KivoUtilsTesting::clearNotices();
        // From now on: the meeting-change notice that tells of the return.
        m_changes = std::make_unique<QSignalSpy>(core()->conferenceService(), &KivoConferenceService::conferenceChanged);
        return QStringLiteral("ok");
    }

    QString back()
    {
        if (!m_changes)
            return QStringLiteral("fail the loss was not seen");
        int asked = 0;
        int code = -100;
        const auto answered = [&] {
            if (code == 0)
                return true;
            // One schedule query per notice: the one after the return is answered.
            if (m_changes->count() > asked && code != -1) {
                asked = m_changes->count();
                code = -1;
                const QDateTime now = QDateTime::currentDateTime();
                if (!core()->conferenceService()->querySchedule(now, now.addDays(1), 1, 0, true, &m_caller,
                                                                [&](int error, QVector<ConferenceService::KivoConferenceModel>) {
                                                                    code = error;
                                                                }))
                    code = -2;
            }
            return false;
        };
        if (!QTest::qWaitFor(answered, kWaitMs))
            return QStringLiteral("fail not back (%1)").arg(code);
        m_changes.reset();
        return QStringLiteral("ok");
    }

    // --- the meeting window as its member uses it ------------------------------------------

    static KivoRoomWindow *meetingFrame()
    {
        KivoRoomWindowController *window = KivoTestStart::meetingWindow();
        return window ? window->roomWindow() : nullptr;
    }

    static QString sceneName()
    {
        KivoRoomWindowController *window = KivoTestStart::meetingWindow();
        return window && window->currentScene() ? window->currentScene()->sceneName() : QStringLiteral("none");
    }

    static KivoSharingSceneController *sharingScene()
    {
        KivoRoomWindowController *window = KivoTestStart::meetingWindow();
        return window ? qobject_cast<KivoSharingSceneController *>(window->currentScene()) : nullptr;
    }

    static KivoCurrentSharingModuleWidgetAIO *coursewareWidgets()
    {
        KivoSharingSceneController *scene = sharingScene();
        return scene ? scene->d_func()->widgetSet : nullptr;
    }

    static KivoCoursewareWidget *currentCourseware()
    {
        KivoCurrentSharingModuleWidgetAIO *widgets = coursewareWidgets();
        return widgets ? widgets->currentCoursewareWidget() : nullptr;
    }

    static KivoCoursewarePageToolBarPrivate *pageBar()
    {
        KivoRoomWindow *frame = meetingFrame();
        KivoRoomSharingToolPage *page = frame && frame->topToolbar() ? frame->topToolbar()->sharingToolPage() : nullptr;
        KivoCoursewarePageToolBar *bar = page ? page->pageToolBar() : nullptr;
        return bar ? bar->d_func() : nullptr;
    }

    // Opens the share menu of the meeting window's tool bar and clicks its entry `element`.
    static bool clickShareEntry(const QString &element)
    {
        KivoRoomWindow *frame = meetingFrame();
        KivoToolBar *tools = frame ? frame->centralToolbar() : nullptr;
        KivoToolButton *share = tools ? tools->toToolButton(QStringLiteral("room_share")) : nullptr;
        if (!share || !QTest::qWaitFor([&] { return share->isVisible() && share->isEnabled(); }, kWaitMs))
            return false;
        share->click();
        QMenu *menu = tools->toolMenu(QStringLiteral("room_share"));
        if (!menu || !QTest::qWaitFor([&] { return menu->isVisible(); }, kWaitMs))
            return false;
        QAction *entry = tools->toolElements()->action(element).data();
        if (!entry || !menu->actions().contains(entry) || !entry->isVisible()) {
            menu->hide();
            return false;
        }
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(entry).center());
        return true;
    }

    // The courseware's canvas is in its view, ready to show and take drawing.
    static bool canvasShown(KivoCoursewareWidget *widget)
    {
        const CoursewareModel model = widget ? widget->courseware() : CoursewareModel();
        KivoCoursewareCanvasView *view = widget ? widget->canvasView() : nullptr;
        return model && model->canvas() && view && view->scene() == model->canvas().data() && view->isVisible()
            && view->isReady();
    }

    // What the sharing area shows, in a few words.
    static QString sharingShown()
    {
        KivoSharingSceneController *controller = sharingScene();
        if (!controller)
            return QStringLiteral("the %1 scene").arg(sceneName());
        auto *scene = qobject_cast<KivoSharingScene *>(controller->scene());
        if (scene && scene->isGuidePageVisible()) {
            QStringList texts;
            for (QGraphicsItem *item : scene->items()) {
                auto *proxy = qgraphicsitem_cast<QGraphicsProxyWidget *>(item);
                for (QLabel *label : proxy && proxy->isVisible() && proxy->widget() ? proxy->widget()->findChildren<QLabel *>()
                                                                                     : QList<QLabel *>())
                    if (label->isVisible() && !label->text().isEmpty())
                        texts << label->text();
            }
            return QStringLiteral("the guide page: ") + texts.join(QStringLiteral(" / "));
        }
        KivoCoursewareWidget *current = currentCourseware();
        if (!current || !current->courseware())
            return QStringLiteral("no courseware");
        const CoursewareModel model = current->courseware();
        QString shown = QStringLiteral("courseware %1").arg(model->id());
        if (model->hasWhiteboard() && !canvasShown(current))
            shown += QStringLiteral(", its canvas not shown");
        if (model->hasDocument() && !(current->docsDocument() && current->docsDocument()->status() == KivoDocsDocument::Ready))
            shown += QStringLiteral(", its document not loaded");
        if (KivoCoursewarePageToolBarPrivate *bar = pageBar())
            shown += QStringLiteral(", page %1").arg(pagesShown(bar));
        return shown;
    }

    // The coursewares open in the meeting, by id.
    static QSet<QString> openCoursewares()
    {
        QSet<QString> ids;
        KivoCoursewareFactory *factory = core()->roomService() ? core()->roomService()->coursewareFactory() : nullptr;
        for (const CoursewareModel &model : factory ? factory->coursewares() : QVector<CoursewareModel>())
            ids.insert(model->id());
        return ids;
    }

    QString shareBoard()
    {
        const QSet<QString> before = openCoursewares();
        if (!clickShareEntry(QStringLiteral("room_share__canvas")))
            return QStringLiteral("fail no whiteboard entry in the share menu");
        KivoCoursewareWidget *board = nullptr;
        const bool shown = QTest::qWaitFor([&] {
            board = currentCourseware();
            return board && board->courseware() && !before.contains(board->courseware()->id())
                && board->courseware()->hasWhiteboard() && !board->courseware()->hasDocument() && canvasShown(board);
        }, kWaitMs);
        if (!shown)
            return QStringLiteral("fail shows %1").arg(sharingShown());
        return QStringLiteral("ok %1 %2").arg(board->courseware()->id(), board->courseware()->canvasName());
    }

    // Takes the pen from the canvas tools and presses it on the N-th fifth of the shown canvas,
    // moving to its right end; the stroke ends with penUp().
    QString penDown(int band)
    {
        KivoCoursewareWidget *board = currentCourseware();
        KivoCoursewarePageToolBarPrivate *bar = pageBar();
        if (!board || !canvasShown(board) || !bar)
            return QStringLiteral("fail shows %1").arg(sharingShown());
        // The canvas tools, and the pen among them.
        if (!QTest::qWaitFor([&] { return bar->canvasToolButton->isVisible() && bar->canvasToolButton->isEnabled(); }, kWaitMs))
            return QStringLiteral("fail no canvas tools button");
        if (!bar->canvasToolButton->isChecked())
            bar->canvasToolButton->click();
        QAbstractButton *pen = nullptr;
        if (!QTest::qWaitFor([&] { return (pen = KivoTestStart::sceneButton(sharingScene()->scene(), "path")); }, kWaitMs))
            return QStringLiteral("fail no pen among the canvas tools");
        pen->click();
        KivoWhiteboardManager *boards = KivoWhiteboardManager::instance();
        if (!QTest::qWaitFor([&] {
                return boards->isOperateEnabled() && boards->operationMode() == kKivoWhiteboardModeDraw
                    && boards->currentGraphic() == kKivoWhiteboardGraphicPath;
            }, kWaitMs))
            return QStringLiteral("fail the pen is not in hand");
        m_stroke.canvas = board->courseware()->canvas();
        m_stroke.before = m_stroke.canvas->graphics().size();
        m_stroke.surface = board->canvasView()->viewport();
        QWidget *surface = m_stroke.surface;
        // Stroke N runs across the N-th fifth of the shown canvas, from left to right.
        const int row = surface->height() * qBound(1, band, 4) / 5;
        const QPoint from(surface->width() / 5, row - surface->height() / 20);
        m_stroke.to = QPoint(surface->width() * 4 / 5, row + surface->height() / 20);
        QTest::mousePress(surface, Qt::LeftButton, Qt::NoModifier, from);
        for (int step = 1; step <= 8; ++step) {
            const QPoint at = from + (m_stroke.to - from) * step / 8;
            QMouseEvent move(QEvent::MouseMove, at, surface->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(surface, &move);
        }
        return QStringLiteral("ok");
    }

    // Lets the pen go; answers "ok ID #rrggbb" for the stroke it drew (whatever the room does with
    // it), "ok - -" when the canvas took none.
    QString penUp()
    {
        if (!m_stroke.surface || !m_stroke.canvas)
            return QStringLiteral("fail no pen pressed");
        // The canvas may have ended the stroke itself (its tools taken away while drawing).
        QTest::mouseRelease(m_stroke.surface, Qt::LeftButton, Qt::NoModifier, m_stroke.to);
        const WhiteboardCanvas canvas = m_stroke.canvas;
        m_stroke = Stroke();
        QGraphicsItem *stroke = nullptr;
        for (QGraphicsItem *item : canvas->graphics())
            if (dynamic_cast<QGraphicsPathItem *>(item) && !m_strokesSeen.contains(KivoWhiteboardCanvas::graphicId(item)))
                stroke = item;
        if (!stroke)
            return QStringLiteral("ok - -");
        const QString id = KivoWhiteboardCanvas::graphicId(stroke);
        m_strokesSeen.insert(id);
        m_strokeCanvas = canvas;
        return QStringLiteral("ok %1 %2").arg(id, static_cast<QGraphicsPathItem *>(stroke)->pen().color().name());
    }

    QString penStroke(int band)
    {
        const QString down = penDown(band);
        if (!down.startsWith(QLatin1String("ok")))
            return down;
        const WhiteboardCanvas canvas = m_stroke.canvas;
        const int before = m_stroke.before;
        const QString up = penUp();
        if (canvas->graphics().size() != before + 1 || up == QLatin1String("ok - -"))
            return QStringLiteral("fail no stroke drawn");
        const QString id = up.section(QLatin1Char(' '), 1, 1);
        // The room keeps it.
        const auto kept = [&] {
            for (const QVariantMap &item : engine()->canvasItemManager()->storedItems(canvas->name()))
                if (item.value(QStringLiteral("id")).toString() == id)
                    return true;
            return false;
        };
        if (!QTest::qWaitFor(kept, kWaitMs))
            return QStringLiteral("fail the room does not keep stroke %1").arg(id);
        return up;
    }

    // Whether the current board shows the stroke ID (the last one penUp drew), waiting until it
    // is STATE (1 shown, 0 not).
    QString strokeShown(const QString &id, const QString &expected)
    {
        const WhiteboardCanvas canvas = m_strokeCanvas ? m_strokeCanvas : (currentCourseware() && currentCourseware()->courseware()
                                                                               ? currentCourseware()->courseware()->canvas()
                                                                               : WhiteboardCanvas());
        if (!canvas)
            return QStringLiteral("fail no board");
        const auto state = [&] {
            for (QGraphicsItem *item : canvas->graphics())
                if (KivoWhiteboardCanvas::graphicId(item) == id)
                    return QStringLiteral("1");
            return QStringLiteral("0");
        };
        (void)QTest::qWaitFor([&] { return state() == expected; }, expected.isEmpty() ? 0 : kWaitMs);
        return QStringLiteral("ok ") + state();
    }

    // Member ID's role as this client's room has it (waits until it is ROLE, when given) and the
    // suffix the participants list shows after the name, when it shows.
    QString roleOf(const QString &member, const QString &expected)
    {
        const auto state = [&] {
            const UserModel m = room() ? room()->queryMember(member) : UserModel();
            return m ? QString::number(m->role()) : QStringLiteral("none");
        };
        (void)QTest::qWaitFor([&] { return state() == expected; }, expected.isEmpty() ? 0 : kWaitMs);
        return QStringLiteral("ok ") + state();
    }

    // Opens the row menu of member ID in the shown participants list as a person does (the
    // pointer over the row, the hover strip's more button) and clicks its entry ENTRY
    // ("assistant": the assistant switch).
    QString rowMenu(const QString &member, const QString &entry)
    {
        QTableView *table = participantsTable();
        auto *model = table ? qobject_cast<KivoMemberListModel *>(table->model()) : nullptr;
        KivoMemberListWidget *list = nullptr;
        for (QWidget *w = table; w && !list; w = w->parentWidget())
            list = qobject_cast<KivoMemberListWidget *>(w);
        if (!model || !list)
            return QStringLiteral("fail no list shown");
        int row = -1;
        for (int r = 0; model && r < model->rowCount(); ++r)
            if (const UserModel m = model->memberAt(model->index(r, 0)); m && m->id() == member)
                row = r;
        if (row < 0)
            return QStringLiteral("fail no row of %1").arg(member);
        const QPoint over = table->visualRect(model->index(row, 0)).center();
        QMouseEvent move(QEvent::MouseMove, over, table->viewport()->mapToGlobal(over), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(table->viewport(), &move);
        if (!list->hoverView()->isVisible())
            list->onHoverItemChanged(row, 0);
        if (!QTest::qWaitFor([&] { return list->hoverView()->isVisible() && list->hoverView()->moreButton()->isVisible(); },
                             kWaitMs))
            return QStringLiteral("fail no hover strip over the row of %1").arg(member);
        QTest::mouseClick(list->hoverView()->moreButton(), Qt::LeftButton);
        const QStringList texts = entry == QLatin1String("assistant")
                                      ? QStringList{kText_member_list_set_assis_host_p, kText_member_list_unset_assis_host_p}
                                      : QStringList{entry};
        QMenu *menu = nullptr;
        QAction *action = nullptr;
        const auto found = [&] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                auto *candidate = qobject_cast<QMenu *>(top);
                if (!candidate || !candidate->isVisible())
                    continue;
                for (QAction *a : candidate->actions())
                    if (texts.contains(a->text())) {
                        menu = candidate;
                        action = a;
                        return true;
                    }
            }
            return false;
        };
        if (!QTest::qWaitFor(found, kWaitMs))
            return QStringLiteral("fail no %1 entry in the row menu").arg(entry);
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
        return QTest::qWaitFor([&] { return !menu->isVisible(); }, kWaitMs) ? QStringLiteral("ok") : QStringLiteral("fail the menu stays");
    }

    // Waits until the meeting window told (once more than when this was last answered) that the
    // room refused something the member did.
    QString refusalTold()
    {
        return noticeShown(QStringLiteral("text_hud"), kText_meeting_action_refused, m_refusalToldAt = m_refusalToldAt + 1);
    }

    // Where the widget shows in its top-level window (through the sharing scene, where it is
    // shown there).
    static QRect placeInWindow(QWidget *inner, QWidget *window)
    {
        QWidget *root = inner;
        while (root && !root->graphicsProxyWidget())
            root = root->parentWidget();
        KivoRoomWindow *frame = meetingFrame();
        if (!root || !frame || !frame->roomView())
            return QRect(inner->mapTo(window, QPoint(0, 0)), inner->size());
        const QRectF inRoot(inner->mapTo(root, QPoint(0, 0)), inner->size());
        const QRectF inScene = root->graphicsProxyWidget()->mapRectToScene(inRoot);
        QGraphicsView *view = frame->roomView();
        const QRect inView = view->mapFromScene(inScene).boundingRect() & view->viewport()->rect();
        return QRect(view->viewport()->mapTo(window, inView.topLeft()), inView.size());
    }

    // Pixels of (nearly) that colour in a picture of the meeting window over the widget, and the
    // pixels the widget covers there: "ok COUNT AREA". With a least share (in per cent of the
    // area) or a least count, waits until the picture shows that much.
    static QString ink(const std::function<QWidget *()> &over, const QString &colourName, int least, bool percent)
    {
        const QColor colour(colourName);
        KivoRoomWindowController *meeting = KivoTestStart::meetingWindow();
        QWidget *view = meeting ? meeting->mainView(false) : nullptr;
        if (!over() || !view || !colour.isValid())
            return QStringLiteral("fail nothing to look at");
        int count = 0;
        int area = 0;
        const auto look = [&] {
            QWidget *widget = over();
            if (!widget)
                return false;
            QWidget *window = view->window();
            const QImage picture = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QRect place = placeInWindow(widget, window) & picture.rect();
            count = 0;
            area = place.width() * place.height();
            for (int y = place.top(); y <= place.bottom(); ++y) {
                const QRgb *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
                for (int x = place.left(); x <= place.right(); ++x)
                    if (qAbs(qRed(line[x]) - colour.red()) <= 40 && qAbs(qGreen(line[x]) - colour.green()) <= 40
                        && qAbs(qBlue(line[x]) - colour.blue()) <= 40)
                        ++count;
            }
            return area > 0 && (percent ? qint64(count) * 100 >= qint64(least) * area : count >= least);
        };
        (void)QTest::qWaitFor(look, least > 0 ? kWaitMs : 0);
        return QStringLiteral("ok %1 %2").arg(count).arg(area);
    }

    // Where a picture of the meeting window shows ink of (nearly) that colour over the current
    // courseware's canvas: "ok LEFT TOP RIGHT BOTTOM" in thousandths of the canvas's shown width
    // and height ("ok -" for none), once at least LEAST pixels of it show.
    static QString inkBox(const QString &colourName, int least)
    {
        const QColor colour(colourName);
        KivoRoomWindowController *meeting = KivoTestStart::meetingWindow();
        QWidget *view = meeting ? meeting->mainView(false) : nullptr;
        if (!view || !colour.isValid() || !currentCourseware())
            return QStringLiteral("fail nothing to look at");
        QRect box;
        QRect place;
        int count = 0;
        const auto look = [&] {
            QWidget *widget = currentCourseware() ? currentCourseware()->canvasView() : nullptr;
            if (!widget)
                return false;
            QWidget *window = view->window();
            const QImage picture = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
            place = placeInWindow(widget, window) & picture.rect();
            box = QRect();
            count = 0;
            for (int y = place.top(); y <= place.bottom(); ++y) {
                const QRgb *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
                for (int x = place.left(); x <= place.right(); ++x)
                    if (qAbs(qRed(line[x]) - colour.red()) <= 40 && qAbs(qGreen(line[x]) - colour.green()) <= 40
                        && qAbs(qBlue(line[x]) - colour.blue()) <= 40) {
                        box |= QRect(x, y, 1, 1);
                        ++count;
                    }
            }
            return count >= qMax(1, least);
        };
        if (!QTest::qWaitFor(look, kWaitMs) || place.isEmpty())
            return QStringLiteral("ok -");
        const auto per = [](int at, int from, int size) { return size > 0 ? (at - from) * 1000 / size : 0; };
        return QStringLiteral("ok %1 %2 %3 %4")
            .arg(per(box.left(), place.left(), place.width()))
            .arg(per(box.top(), place.top(), place.height()))
            .arg(per(box.right() + 1, place.left(), place.width()))
            .arg(per(box.bottom() + 1, place.top(), place.height()));
    }

    // Waits until pictures of the meeting window show the current document in page N's colour
    // over at least half of it, looking at each picture meanwhile; with click, clicks the page
    // tool bar's next-page button first. Answers "ok MS BLANK": the milliseconds from the call (the
    // click) until then, and 1 when a picture in between showed the document mostly white.
    QString pageWatch(int page, bool click)
    {
        KivoRoomWindowController *meeting = KivoTestStart::meetingWindow();
        QWidget *view = meeting ? meeting->mainView(false) : nullptr;
        if (!view || !currentCourseware() || !currentCourseware()->docsView())
            return QStringLiteral("fail no document shown");
        const QColor colour = pageColour(page);
        QElapsedTimer clock;
        if (click) {
            KivoCoursewarePageToolBarPrivate *bar = pageBar();
            if (!bar || !QTest::qWaitFor([&] { return bar->nextButton->isVisible() && bar->nextButton->isEnabled(); }, kWaitMs))
                return QStringLiteral("fail no next-page button to click");
            clock.start();
            bar->nextButton->click();
        } else {
            clock.start();
        }
        bool blank = false;
        const auto near = [](QRgb pixel, const QColor &c) {
            return qAbs(qRed(pixel) - c.red()) <= 40 && qAbs(qGreen(pixel) - c.green()) <= 40 && qAbs(qBlue(pixel) - c.blue()) <= 40;
        };
        const auto look = [&] {
            QWidget *widget = currentCourseware() ? currentCourseware()->docsView() : nullptr;
            if (!widget)
                return false;
            QWidget *window = view->window();
            const QImage picture = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QRect place = placeInWindow(widget, window) & picture.rect();
            qint64 coloured = 0;
            qint64 white = 0;
            for (int y = place.top(); y <= place.bottom(); ++y) {
                const QRgb *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
                for (int x = place.left(); x <= place.right(); ++x) {
                    coloured += near(line[x], colour) ? 1 : 0;
                    white += near(line[x], Qt::white) ? 1 : 0;
                }
            }
            const qint64 area = qint64(place.width()) * place.height();
            blank = blank || (area > 0 && white * 2 >= area);
            return area > 0 && coloured * 2 >= area;
        };
        if (!QTest::qWaitFor(look, kWaitMs))
            return QStringLiteral("fail page %1 not shown").arg(page);
        return QStringLiteral("ok %1 %2").arg(clock.elapsed()).arg(blank ? 1 : 0);
    }

    // The meeting window's place on the desktop, "ok X Y W H"; with X Y moves it there first (not
    // maximised); with "at X Y" waits until it stands there.
    QString windowPlace(const QStringList &words)
    {
        KivoRoomWindowController *meeting = KivoTestStart::meetingWindow();
        QWidget *view = meeting ? meeting->mainView(false) : nullptr;
        if (!view)
            return QStringLiteral("fail no meeting window");
        const bool wait = words.value(1) == QLatin1String("at");
        const QPoint wanted(words.value(wait ? 2 : 1).toInt(), words.value(wait ? 3 : 2).toInt());
        if (words.size() == 3) {
            view->showNormal();
            view->move(wanted);
        }
        if (words.size() >= 3)
            (void)QTest::qWaitFor([&] { return view->isVisible() && view->pos() == wanted; }, kWaitMs);
        const QRect g = view->geometry();
        return QStringLiteral("ok %1 %2 %3 %4").arg(view->pos().x()).arg(view->pos().y()).arg(g.width()).arg(g.height());
    }

    static QColor pageColour(int page)
    {
        static const QColor colours[] = {QColor(0x20, 0x60, 0xc0), QColor(0x20, 0xa0, 0x40), QColor(0xc0, 0x80, 0x20)};
        return colours[(page - 1 + 3) % 3];
    }

    QString uploadPdf(const QString &name, int pages)
    {
        if (!documentsReady())
            return QStringLiteral("fail the document service did not start");
        const QString path = qEnvironmentVariable("RILO_TEST_TMP") + QLatin1Char('/') + name;
        {
            QPdfWriter pdf(path);
            QPainter painter(&pdf);
            for (int page = 1; page <= pages; ++page) {
                if (page > 1)
                    pdf.newPage();
                painter.fillRect(QRect(QPoint(0, 0), QSize(pdf.width(), pdf.height())), pageColour(page));
            }
        }
        const QString failed = upload(path, false);
        return failed.isEmpty() ? QStringLiteral("ok") : failed;
    }

    QString shareFile(const QString &name)
    {
        const QSet<QString> before = openCoursewares();
        KivoRoomControllerManager *controllers = core()->roomService()->roomControllerManager();
        KivoMyCoursewareListController *mine =
            controllers ? controllers->controller<KivoMyCoursewareListController>(QStringLiteral("myList"), false) : nullptr;
        if (!mine || !mine->model())
            return QStringLiteral("fail no cloud-disk list");
        // The window reads the disk anew when it shows: its list is the one read then.
        QSignalSpy read(mine->model(), &QAbstractItemModel::modelReset);
        if (!clickShareEntry(QStringLiteral("room_share__coursewares_disk")))
            return QStringLiteral("fail no documents entry in the share menu");
        if (!QTest::qWaitFor([&] { return mine->mainView(false) && mine->mainView(false)->isVisible(); }, kWaitMs))
            return QStringLiteral("fail no cloud-disk window");
        // The row of the converted document in the own disk's list, clicked on its title.
        QTableView *table = nullptr;
        QPersistentModelIndex row;
        const auto listed = [&] {
            for (QTableView *each : mine->mainView(false)->findChildren<QTableView *>()) {
                auto *proxy = qobject_cast<QSortFilterProxyModel *>(each->model());
                if (!each->isVisible() || !proxy)
                    continue;
                for (int r = 0; r < proxy->rowCount(); ++r) {
                    const QModelIndex at = proxy->index(r, KivoCoursewareListModel::TitleColumn);
                    const DocumentModel document = mine->model()->documentAt(proxy->mapToSource(at));
                    if (!read.isEmpty() && document && document->title() == name && document->isReady()
                        && !document->id().isEmpty()) {
                        table = each;
                        row = at;
                        return true;
                    }
                }
            }
            return false;
        };
        if (!QTest::qWaitFor(listed, kWaitMs)) {
            QStringList rows;
            for (int r = 0; r < mine->model()->rowCount(); ++r)
                if (const DocumentModel d = mine->model()->documentAt(mine->model()->index(r, 0)))
                    rows << QStringLiteral("%1 (%2)").arg(d->title()).arg(d->isReady() ? QStringLiteral("ready") : QStringLiteral("not ready"));
            return QStringLiteral("fail %1 is not listed ready on the cloud disk: %2").arg(name, rows.join(QStringLiteral(", ")));
        }
        if (!row.isValid())
            return QStringLiteral("fail the row of %1 went").arg(name);
        table->scrollTo(row);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, table->visualRect(row).center());
        KivoCoursewareWidget *current = nullptr;
        const bool shown = QTest::qWaitFor([&] {
            current = currentCourseware();
            return current && current->courseware() && !before.contains(current->courseware()->id())
                && current->courseware()->hasDocument() && current->docsDocument()
                && current->docsDocument()->status() == KivoDocsDocument::Ready;
        }, kWaitMs * 3 / 2);
        if (!shown)
            return QStringLiteral("fail shows %1").arg(sharingShown());
        // The cloud-disk window steps aside once the document is shared.
        KivoCoursewareDiskController *disk = controllers->controller<KivoCoursewareDiskController>(false);
        if (!disk || !QTest::qWaitFor([&] { return !disk->mainView(false) || !disk->mainView(false)->isVisible(); }, kWaitMs))
            return QStringLiteral("fail the cloud-disk window stays open");
        return QStringLiteral("ok %1").arg(current->courseware()->id());
    }

    QString turnPage()
    {
        KivoCoursewarePageToolBarPrivate *bar = pageBar();
        if (!bar || !QTest::qWaitFor([&] { return bar->nextButton->isVisible() && bar->nextButton->isEnabled(); }, kWaitMs))
            return QStringLiteral("fail no next-page button to click");
        const QString before = bar->currentPageEditor->text();
        bar->nextButton->click();
        if (!QTest::qWaitFor([&] { return bar->currentPageEditor->text() != before; }, kWaitMs))
            return QStringLiteral("fail still on page %1").arg(before);
        return QStringLiteral("ok ") + bar->currentPageEditor->text();
    }

    // "PAGE/COUNT" as the page tool bar shows it: in its page field and count to a member who
    // may turn pages, as a text to one who may not.
    static QString pagesShown(KivoCoursewarePageToolBarPrivate *bar)
    {
        if (bar->pageLabel->isVisible())
            return bar->pageLabel->text();
        if (bar->currentPageEditor->isVisible())
            return QStringLiteral("%1/%2").arg(bar->currentPageEditor->text(), bar->pageCountButton->text());
        return QStringLiteral("nothing");
    }

    QString pageShown(const QString &page)
    {
        KivoCoursewarePageToolBarPrivate *bar = nullptr;
        const bool shown = QTest::qWaitFor([&] {
            bar = pageBar();
            return bar && pagesShown(bar).startsWith(page + QLatin1Char('/'));
        }, kWaitMs);
        if (!bar)
            return QStringLiteral("fail no page tool bar");
        return shown ? QStringLiteral("ok ") + pagesShown(bar) : QStringLiteral("fail shows page %1").arg(pagesShown(bar));
    }

    QString shows(const QString &module)
    {
        const auto inFront = [&] {
            KivoCoursewareWidget *current = currentCourseware();
            KivoSharingSceneController *controller = sharingScene();
            auto *scene = controller ? qobject_cast<KivoSharingScene *>(controller->scene()) : nullptr;
            if (!current || !current->courseware() || current->courseware()->id() != module || !scene
                || scene->isGuidePageVisible())
                return false;
            QWidget *frame = coursewareWidgets()->zoomWrapper(current);
            QGraphicsProxyWidget *item = frame && frame->graphicsProxyWidget() ? frame->graphicsProxyWidget()
                                                                                : current->graphicsProxyWidget();
            if (!item || !item->isVisible())
                return false;
            const CoursewareModel model = current->courseware();
            return (!model->hasWhiteboard() || canvasShown(current))
                && (!model->hasDocument()
                    || (current->docsDocument() && current->docsDocument()->status() == KivoDocsDocument::Ready));
        };
        return QTest::qWaitFor(inFront, kWaitMs * 2) ? QStringLiteral("ok") : QStringLiteral("fail shows %1").arg(sharingShown());
    }

    template <typename T>
    static T *topLevel()
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *found = qobject_cast<T *>(top); found && found->isVisible())
                return found;
        return nullptr;
    }

    QString shareScreen()
    {
        if (!clickShareEntry(QStringLiteral("room_share__screen_share")))
            return QStringLiteral("fail no screen entry in the share menu");
        KivoShareThumbnailWindow *picker = nullptr;
        if (!QTest::qWaitFor([&] { return (picker = topLevel<KivoShareThumbnailWindow>()); }, kWaitMs))
            return QStringLiteral("fail no screen picker");
        QAbstractButton *start = picker->findChild<QAbstractButton *>(QStringLiteral("share_button"));
        if (!start || !QTest::qWaitFor([&] { return start->isVisible() && start->isEnabled(); }, kWaitMs))
            return QStringLiteral("fail no start button");
        start->click();
        return QTest::qWaitFor([] { return topLevel<KivoDesktopToolBar>() != nullptr; }, kWaitMs)
            ? QStringLiteral("ok") : QStringLiteral("fail not sharing");
    }

    QString stopScreen()
    {
        KivoDesktopToolBar *bar = topLevel<KivoDesktopToolBar>();
        QAbstractButton *stop = bar ? bar->findChild<QAbstractButton *>(QStringLiteral("stopScreenShare")) : nullptr;
        if (!stop || !stop->isVisible())
            return QStringLiteral("fail no stop button");
        QTest::mouseClick(stop, Qt::LeftButton, Qt::NoModifier, stop->rect().center());
        KivoTipDialog *ask = nullptr;
        if (!QTest::qWaitFor([&] { return (ask = topLevel<KivoTipDialog>()); }, kWaitMs) || !ask->clickButton(kText_confirm))
            return QStringLiteral("fail not asked to confirm");
        return QTest::qWaitFor([] { return !topLevel<KivoDesktopToolBar>(); }, kWaitMs) ? QStringLiteral("ok")
                                                                                        : QStringLiteral("fail still sharing");
    }

    QString screenOf(const QString &member, bool expected)
    {
        const auto shown = [&] {
            KivoSharingSceneController *controller = sharingScene();
            auto *scene = controller ? qobject_cast<KivoSharingScene *>(controller->scene()) : nullptr;
            KivoWindow *window = scene ? scene->findVideoWindow(member, KivoSharingScene::DesktopWindow) : nullptr;
            return window && window->isVisible();
        };
        return QTest::qWaitFor([&] { return shown() == expected; }, kWaitMs)
            ? QStringLiteral("ok") : QStringLiteral("fail shows %1").arg(sharingShown());
    }

    QString forcedDestroys() const
    {
        return QStringLiteral("ok %1 %2")
            .arg(m_log.matching(QStringLiteral("to force pending list")).size())
            .arg(m_log.matching(QStringLiteral("] try destroy: ")).size());
    }

    // Ends the started program as a person's quit (or SIGTERM) ends it: the application's own
    // event loop runs and is told to quit; leaving it, the application says it is about to quit,
    // on which the entry uninitialises (the meeting with its media, then the services), and the
    // objects whose deletion waited are deleted. The application object goes afterwards, as in
    // the program. Answers "ok bye", or why the end was not clean.
    QString quitProgram()
    {
        if (!m_started)
            return QStringLiteral("ok bye");
        // What the driver held of the meeting goes first: nothing of it outlives the program's
        // own end, as nothing does in the program.
        m_stroke = Stroke();
        m_strokeCanvas.clear();
        for (auto *spy : {&m_changes, &m_mutedByOther, &m_roomBroken, &m_roomBack, &m_ended})
            spy->reset();
        const int from = m_log.count();
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        const int code = QApplication::exec();
        if (code != 0)
            return QStringLiteral("fail the event loop ended with %1").arg(code);
        if (!m_log.madeAtNs(QStringLiteral("[KivoDovanEntry::uninitialize] entry"), from))
            return QStringLiteral("fail the program did not uninitialise");
        return QStringLiteral("ok bye");
    }

private slots:
    void road()
    {
        Input input;
        for (;;) {
            const QString line = input.next();
            const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            const QString command = words.value(0);
            if (command.isEmpty() || command == QLatin1String("quit"))
                break;
            QString result;
            if (command == QLatin1String("start"))
                result = start();
            else if (command == QLatin1String("signin") && words.size() == 3)
                result = signIn(words.at(1), words.at(2));
            else if (command == QLatin1String("schedule") && words.size() == 4)
                result = schedule(words.at(1), words.at(2).toInt(), words.at(3));
            else if (command == QLatin1String("schedule-waiting") && words.size() == 4)
                result = schedule(words.at(1), words.at(2).toInt(), words.at(3), true);
            else if (command == QLatin1String("waiting"))
                result = waiting(words.value(1));
            else if ((command == QLatin1String("admit") || command == QLatin1String("send-back")) && words.size() == 2)
                result = admit(words.at(1), command == QLatin1String("admit"));
            else if (command == QLatin1String("listed") && words.size() == 2)
                result = listed(words.at(1));
            else if (command == QLatin1String("row-join") && words.size() >= 2 && words.size() <= 4)
                result = rowJoin(words.at(1), words.value(2), words.value(3).toInt());
            else if (command == QLatin1String("edit") && words.size() == 3)
                result = edit(words.at(1), words.at(2));
            else if (command == QLatin1String("share-org") && words.size() == 2)
                result = shareOrg(words.at(1));
            else if (command == QLatin1String("share-doc") && words.size() == 2)
                result = shareDoc(words.at(1));
            else if (command == QLatin1String("open") && words.size() == 2)
                result = open(words.at(1));
            else if (command == QLatin1String("load") && words.size() == 2)
                result = documentsReady() ? QStringLiteral("ok %1").arg(loadDocument(words.at(1), QString()))
                                      : QStringLiteral("fail the document service did not start");
            else if (command == QLatin1String("org-files"))
                result = orgFiles();
            else if (command == QLatin1String("network-lost"))
                result = networkLost();
            else if (command == QLatin1String("back"))
                result = back();
            else if (command == QLatin1String("meet") && words.size() == 2)
                result = meet(words.at(1));
            else if (command == QLatin1String("meet-clicking") && words.size() >= 3)
                result = meetClicking(words.at(1), words.mid(2));
            else if (command == QLatin1String("join-timed") && words.size() == 3)
                result = joinTimed(words.at(1), words.at(2));
            else if (command == QLatin1String("members"))
                result = members(words.value(1));
            else if (command == QLatin1String("say") && words.size() == 2)
                result = say(words.at(1));
            else if (command == QLatin1String("heard") && words.size() == 2)
                result = heard(words.at(1));
            else if ((command == QLatin1String("mute") || command == QLatin1String("unmute")) && words.size() == 2)
                result = mute(words.at(1), command == QLatin1String("mute"));
            else if (command == QLatin1String("mic"))
                result = room() ? QStringLiteral("ok %1").arg(room()->self()->isMuted() ? 0 : 1) : QStringLiteral("fail not in a room");
            else if ((command == QLatin1String("mic-of") || command == QLatin1String("camera-of")) && words.size() >= 2)
                result = deviceOf(words.at(1), command == QLatin1String("camera-of"), words.value(2));
            else if (command == QLatin1String("timed-mute") && words.size() == 3) {
                const qint64 at = monotonicNs();
                result = mute(words.at(1), words.at(2) == QLatin1String("1"));
                if (result.startsWith(QLatin1String("ok ")))
                    result += QStringLiteral(" %1").arg(at);
            } else if (command == QLatin1String("watch-mic") && words.size() == 2)
                result = watchMic(words.at(1));
            else if (command == QLatin1String("muted-by-other"))
                result = mutedByOther();
            else if (command == QLatin1String("end"))
                result = end();
            else if (command == QLatin1String("leave"))
                result = leave();
            else if (command == QLatin1String("leave-window"))
                result = closeMeeting("quit_room_btn", kText_confirm);
            else if (command == QLatin1String("end-window"))
                result = closeMeeting("btn_endup_room", kText_after_the_end_of_title);
            else if (command == QLatin1String("end-notice") && words.size() >= 2)
                result = endNotice(words.mid(1).join(QLatin1Char(' ')));
            else if (command == QLatin1String("boxes"))
                result = QStringLiteral("ok ") + m_boxTexts.join(QLatin1Char('|'));
            else if (command == QLatin1String("seats") || command == QLatin1String("seat-cells"))
                result = seats(command == QLatin1String("seat-cells"), words.value(1));
            else if (command == QLatin1String("dialogs"))
                result = QStringLiteral("ok ") + dialogsShown().join(QLatin1Char('|'));
            else if (command == QLatin1String("capture") && words.size() == 2)
                result = capture(words.at(1) == QLatin1String("1"));
            else if (command == QLatin1String("sharing-stream-of") && words.size() >= 2)
                result = sharingStreamOf(words.at(1), words.value(2));
            else if (command == QLatin1String("list-open"))
                result = listOpen();
            else if (command == QLatin1String("list-row") && (words.size() == 2 || words.size() == 4))
                result = listRow(words.at(1), words.size() == 4 ? words.at(2) + QLatin1Char(' ') + words.at(3) : QString());
            else if ((command == QLatin1String("own-mic") || command == QLatin1String("own-camera")) && words.size() == 2)
                result = ownDevice(command == QLatin1String("own-mic") ? QStringLiteral("microphone_device")
                                                                       : QStringLiteral("camera_device"),
                                   words.at(1) == QLatin1String("1"));
            else if (command == QLatin1String("ended"))
                result = m_ended && QTest::qWaitFor([this] { return !m_ended->isEmpty(); }, kWaitMs) ? QStringLiteral("ok")
                                                                                                  : QStringLiteral("fail no end");
            else if (command == QLatin1String("room-lost"))
                result = m_roomBroken && QTest::qWaitFor([this] { return !m_roomBroken->isEmpty() && m_roomBroken->first().value(1).toBool(); }, kWaitMs)
                    ? QStringLiteral("ok") : QStringLiteral("fail no temporary disconnect");
            else if (command == QLatin1String("room-back"))
                result = m_roomBack && QTest::qWaitFor([this] { return !m_roomBack->isEmpty(); }, kWaitMs) && room()
                    ? QStringLiteral("ok") : QStringLiteral("fail not back in the room");
            else if (command == QLatin1String("reconnecting"))
                result = noticeShown(QStringLiteral("progress_hud"), kText_joining_conference_network_reconnect, m_brokenNs);
            else if (command == QLatin1String("reconnected"))
                result = noticeShown(QStringLiteral("text_hud"), kText_network_reconnect_succeeded, m_backNs);
            else if (command == QLatin1String("grab") && words.size() == 2)
                result = grab(words.at(1));
            else if (command == QLatin1String("left") && words.size() == 2)
                result = left(words.at(1));
            else if (command == QLatin1String("whiteboard") && words.size() == 2)
                result = whiteboard(words.at(1));
            else if (command == QLatin1String("module") && words.size() == 2)
                result = module(words.at(1));
            else if ((command == QLatin1String("draw") || command == QLatin1String("undo")) && words.size() == 3)
                result = draw(words.at(1), words.at(2), command == QLatin1String("draw"));
            else if (command == QLatin1String("items") && words.size() == 2)
                result = items(words.at(1));
            else if (command == QLatin1String("page") && words.size() == 3)
                result = page(words.at(1), words.at(2).toUInt());
            else if (command == QLatin1String("page-of") && (words.size() == 2 || words.size() == 3))
                result = pageOf(words.at(1), words.value(2));
            else if (command == QLatin1String("board") && words.size() == 2)
                result = board(words.at(1));
            else if (command == QLatin1String("shown") && (words.size() == 2 || words.size() == 3))
                result = shown(words.at(1), words.value(2));
            else if (command == QLatin1String("changes") && words.size() == 2)
                result = QStringLiteral("ok %1").arg(m_canvasChanges.value(words.at(1)));
            else if (command == QLatin1String("seen") && (words.size() == 2 || words.size() == 3))
                result = seen(words.at(1), words.value(2).toULongLong());
            else if (command == QLatin1String("sharing") && words.size() == 2)
                result = answered([on = words.at(1) == QLatin1String("1")](KivoRoomModelQt::Completion done) {
                    return room()->setSharingState(on, done);
                });
            else if (command == QLatin1String("current") && words.size() == 2)
                result = room() && room()->setCurrentSharingModuleId(words.at(1) == QLatin1String("-") ? QString() : words.at(1), true)
                    ? QStringLiteral("ok") : QStringLiteral("fail not in a room");
            else if (command == QLatin1String("layout-sync") && words.size() == 2)
                result = answered([on = words.at(1) == QLatin1String("1")](KivoRoomModelQt::Completion done) {
                    const auto r = room();
                    return r->synchronizeLayout(on, 1, QString(), r->self()->id(), QPointer<QObject>(r.data()), done);
                });
            else if (command == QLatin1String("sharing-of") && words.size() <= 2)
                result = sharingOf(words.value(1));
            else if (command == QLatin1String("frames") && words.size() == 2)
                result = cameraStream(words.at(1)) ? QStringLiteral("ok %1").arg(cameraStream(words.at(1))->deliveredFrameCount())
                                                   : QStringLiteral("fail no stream of %1").arg(words.at(1));
            else if (command == QLatin1String("stills") && words.size() == 2)
                result = stills(words.at(1));
            else if (command == QLatin1String("publish-as") && words.size() == 3)
                result = publishAs(words.at(1).toLongLong(), words.at(2));
            else if (command == QLatin1String("sends-video") && words.size() == 2)
                result = sendsVideo(words.at(1) == QLatin1String("1"));
            else if (command == QLatin1String("picture") && words.size() == 2)
                result = picture(words.at(1));
            else if (command == QLatin1String("camera") && words.size() == 2)
                result = camera(words.at(1) == QLatin1String("1"));
            else if (command == QLatin1String("share-board"))
                result = shareBoard();
            else if (command == QLatin1String("pen-stroke") && words.size() <= 2)
                result = penStroke(words.value(1, QStringLiteral("1")).toInt());
            else if (command == QLatin1String("pen-down") && words.size() <= 2)
                result = penDown(words.value(1, QStringLiteral("1")).toInt());
            else if (command == QLatin1String("pen-up"))
                result = penUp();
            else if (command == QLatin1String("stroke-shown") && (words.size() == 2 || words.size() == 3))
                result = strokeShown(words.at(1), words.value(2));
            else if (command == QLatin1String("role-of") && (words.size() == 2 || words.size() == 3))
                result = roleOf(words.at(1), words.value(2));
            else if (command == QLatin1String("row-menu") && words.size() == 3)
                result = rowMenu(words.at(1), words.at(2));
            else if (command == QLatin1String("refusal-told"))
                result = refusalTold();
            else if (command == QLatin1String("upload-pdf") && words.size() == 3)
                result = uploadPdf(words.at(1), words.at(2).toInt());
            else if (command == QLatin1String("share-file") && words.size() == 2)
                result = shareFile(words.at(1));
            else if (command == QLatin1String("turn-page"))
                result = turnPage();
            else if (command == QLatin1String("page-shown") && words.size() == 2)
                result = pageShown(words.at(1));
            else if (command == QLatin1String("shows") && words.size() == 2)
                result = shows(words.at(1));
            else if (command == QLatin1String("ink") && (words.size() == 2 || words.size() == 3))
                result = ink([]() -> QWidget * { return currentCourseware() ? currentCourseware()->canvasView() : nullptr; },
                             words.at(1), words.value(2).toInt(), false);
            else if (command == QLatin1String("window-place") && (words.size() == 1 || words.size() == 3 || words.size() == 4))
                result = windowPlace(words);
            else if (command == QLatin1String("turn-page-watch") && words.size() == 2)
                result = pageWatch(words.at(1).toInt(), true);
            else if (command == QLatin1String("page-watch") && words.size() == 2)
                result = pageWatch(words.at(1).toInt(), false);
            else if (command == QLatin1String("ink-box") && (words.size() == 2 || words.size() == 3))
                result = inkBox(words.at(1), words.value(2).toInt());
            else if (command == QLatin1String("doc-ink") && (words.size() == 2 || words.size() == 3))
                result = ink([]() -> QWidget * { return currentCourseware() ? currentCourseware()->docsView() : nullptr; },
                             words.at(1), words.value(2).toInt(), true);
            else if (command == QLatin1String("page-colour") && words.size() == 2)
                result = QStringLiteral("ok ") + pageColour(words.at(1).toInt()).name();
            else if (command == QLatin1String("share-screen"))
                result = shareScreen();
            else if (command == QLatin1String("stop-screen"))
                result = stopScreen();
            else if (command == QLatin1String("screen-of") && words.size() == 3)
                result = screenOf(words.at(1), words.at(2) == QLatin1String("1"));
            else if (command == QLatin1String("forced-destroys"))
                result = forcedDestroys();
            else if (command == QLatin1String("media-ready"))
                result = m_log.contains(QStringLiteral("DTLS certificate made"))
                    || QTest::qWaitFor([this] { return m_log.contains(QStringLiteral("DTLS certificate made")); }, kWaitMs)
                    ? QStringLiteral("ok") : QStringLiteral("fail the meetings' media was not made ready");
            else if (command == QLatin1String("dtls-keys"))
                result = QStringLiteral("ok %1").arg(m_log.matching(QStringLiteral("DTLS certificate made")).size());
            else if (command == QLatin1String("signed-in"))
                result = QStringLiteral("ok %1").arg(core()->accountService()->isLogined() ? 1 : 0);
            else
                result = QStringLiteral("fail unknown command %1").arg(command);
            // What the program logged, for the test's own log folder.
            if (result.startsWith(QLatin1String("fail"))) {
                for (const QString &l : m_log.lines())
                    std::cerr << l.toStdString() << '\n';
                std::cerr.flush();
            }
            answer(result);
        }
        const QString ended = quitProgram();
        answer(ended);
        // The test's quit takes only a clean end.
        QVERIFY2(ended.startsWith(QLatin1String("ok")), qPrintable(ended));
    }
};

int main(int argc, char *argv[])
{
    RiloClientDriver driver;
    const QByteArray server = qgetenv("RILO_DRIVER_SERVER");
    const QByteArray profile = qgetenv("RILO_DRIVER_PROFILE");
    // Without a server: the local demo account's password for the embedded backend.
    const QByteArray demoPassword = qgetenv("RILO_DRIVER_DEMO_PASSWORD");
    // The test's options are not the driver's: Qt Test sees the program name only.
    (void)argc;
    int testArgc = 1;
    return KivoTestStart::execOnProgram(&driver, QStringLiteral("{rilo-driver-%1}").arg(QString::fromUtf8(profile)),
                                        demoPassword, testArgc, argv, QByteArray(), {},
                                        QByteArray("appdc_server_url=") + server + "\n");
}

#include "riloclientdriver.moc"
