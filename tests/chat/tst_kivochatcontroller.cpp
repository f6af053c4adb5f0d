// The chat controller in a meeting on the local room (room engine test face): sending with its
// limits and results, resending, history paging, member notices, the chat permission and the
// floating chat window.
#include "app/kivoiconnames.h"
#include "app/kivoprotocolparser.h"
#include "app/kivouitexts.h"
#include "chat/kivochatcontroller.h"
#include "chat/kivochatedit.h"
#include "chat/kivochatedittoolbar.h"
#include "chat/kivochathistorylistmodel.h"
#include "chat/kivochathistoryview.h"
#include "chat/kivosharechatwindow.h"
#include "platform/kivoroomengine/kivomessagebuilder.h"
#include "platform/kivoroomengine/kivomessageinterface.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/testing/kivoroomenginetesting.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivotextmessagemodel.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivowindow.h"
#include "platform/oscompat/kivotimescale.h"
#include "room/kivoroomcontrollermanager.h"
#include "services/roomlogin/kivoroomloginhandler.h"
#include "roomwindow/kivoroomwindowanimation.h"
#include "roomwindow/kivoroomwindowcontroller.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivoroomservice.h"
#include "tests/support/kivomodelprobeset.h"
#include "tests/support/kivologcapture.h"
#include "tests/support/kivotestroom.h"
#include "tests/support/kivoteststart.h"

#include <QAbstractItemModelTester>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolTip>
#include <QtTest>

static void useRoomFeatures(bool on)
{
    if (on)
        Q_INIT_RESOURCE(kivoroomfeatures);
    else
        Q_CLEANUP_RESOURCE(kivoroomfeatures);
}

namespace {

using Message = QSharedPointer<KivoMessageModelQt>;

const QString kSelfId = QStringLiteral("8");
const auto kSend = KivoRoomOperations::ChatSend;
const auto kHistory = KivoRoomOperations::ChatGetHistory;
const QString kTrack = QStringLiteral("[Analytics][KivoAnalytics::trackEvent] track event: ");

KivoCoreService *core()
{
    return KivoCoreService::instance();
}

KivoRoomEngineTesting *face()
{
    return KivoRoomEngineTesting::active();
}

KivoRoomControllerManager *manager()
{
    return core()->roomService()->roomControllerManager();
}

QString roomToken()
{
    return KivoTestRoom::token(kSelfId, QStringLiteral("Otto"));
}

QString textOf(const Message &message)
{
    return message.staticCast<KivoTextMessageModel>()->text();
}

QVector<Message> messagesOf(KivoChatHistoryListModel *model)
{
    QVector<Message> out;
    for (int row = 0; row < model->rowCount(); ++row)
        out << model->data(model->index(row), Qt::UserRole).value<Message>();
    return out;
}

Message messageWithText(KivoChatHistoryListModel *model, const QString &text)
{
    for (const Message &m : messagesOf(model)) {
        if (textOf(m) == text)
            return m;
    }
    return {};
}

QVariantList historyArgs(qint64 id, uint count, bool flag)
{
    return {id, count, flag};
}

} // namespace

class TestKivoChatController : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    KivoChatController *m_chat = nullptr;
    // The chat history's model while the controller fills it.
    KivoModelProbeSet m_probes;

    // Enters the local room and waits for its preparation, then makes the chat controller and
    // its views (the controller catches up on the enter and prepared loads).
    bool enterWithChat()
    {
        QSignalSpy ended(manager(), &KivoRoomControllerManager::endPrepareRoom);
        KivoTestRoom::answerDocumentListings();
        if (!core()->roomService()->loginHandler()->login(roomToken()) || !ended.wait(30000))
            return false;
        return makeChat();
    }

    bool makeChat()
    {
        m_chat = manager()->controller<KivoChatController>(true);
        if (!m_chat || !m_chat->mainView(true) || !m_chat->model() || !m_chat->historyView() || !m_chat->toolbar(false))
            return false;
        m_probes.attach(m_chat->model());
        return true;
    }

    KivoChatEditToolBar *bar() const
    {
        return m_chat->toolbar(false);
    }

    void send(const QString &text, KivoChatEditToolBar *from = nullptr)
    {
        KivoChatEditToolBar *target = from ? from : bar();
        emit target->sendMessageRequested(target, text);
    }

private slots:
    void initTestCase()
    {
        kivoSetTimeScale(0.05);
        KivoRoomEngine::registerMetaType();
        QVERIFY(KivoTestStart::useDeployment(m_dir.path(), "[deployment]\n"));
        QVERIFY(KivoTestStart::startAppMiscService());
        core()->initAnalytics();
        initUiTexts();
    }

    void init()
    {
        useRoomFeatures(false);
        KivoRoomEngineTesting::instance();
        core()->appMiscService()->protocolParser()->setAttendType(8);
        core()->initRoomService();
        QSignalSpy canLogin(core()->roomService()->loginHandler(), &KivoRoomLoginHandler::canLogin);
        QVERIFY(canLogin.wait(30000));
        QToolTip::hideText();
    }

    void cleanup()
    {
        const bool kept = m_probes.check();
        const QString failures = m_probes.failures().join(QLatin1Char('\n'));
        m_probes.clear();
        m_chat = nullptr;
        core()->uninitRoomService();
        core()->uninitDocumentService();
        KivoRoomEngineTesting::destroy();
        useRoomFeatures(true);
        QVERIFY2(kept, qPrintable(failures));
    }

    // 50 characters go out and show as sending; 51 only show the tip. Both are tracked.
    void sendLimitAndAnalytics()
    {
        QVERIFY(enterWithChat());
        QAbstractItemModelTester tester(m_chat->model());
        KivoLogCapture log;
        face()->clearJournal();
        face()->replyNever(kSend);

        bar()->chatEdit()->setPlainText(QStringLiteral("draft"));
        send(QString());
        QCOMPARE(face()->callCount(kSend), 0);
        QVERIFY(log.matching(kTrack + "Meetingroom_Chat").isEmpty());

        const QString fifty(50, QChar('a'));
        send(fifty);
        QCOMPARE(face()->lastCall(kSend).args, (QVariantList{1, 1, fifty}));
        QCOMPARE(bar()->chatEdit()->toPlainText(), QString());
        const Message sent = messageWithText(m_chat->model(), fifty);
        QVERIFY(sent);
        QCOMPARE(sent->status(), int(eMessageSending));
        QCOMPARE(sent->category(), int(KivoMessageCategoryUser));
        QCOMPARE(sent->userId(), kSelfId);
        QCOMPARE(sent->userName(), QStringLiteral("Otto"));

        bar()->chatEdit()->setPlainText(QStringLiteral("kept"));
        send(QString(51, QChar('b')));
        QCOMPARE(face()->callCount(kSend), 1);
        QCOMPARE(QToolTip::text(), kText_send_message_too_long);
        QCOMPARE(bar()->chatEdit()->toPlainText(), QStringLiteral("kept"));
        QCOMPARE(m_chat->model()->rowCount(), 1);

        const QStringList lengths = log.matching(kTrack + "Meetingroom_Chat, pro: chat_length");
        QCOMPARE(lengths.size(), 2);
        QVERIFY(lengths[0].endsWith("is number, value: 50"));
        QVERIFY(lengths[1].endsWith("is number, value: 51"));
        QCOMPARE(log.matching(kTrack + "Meetingroom_Chat, pro: role, value: attendee").size(), 2);
    }

    // A refused send adds nothing, keeps the input and says why.
    void refusedSend_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tip");
        QTest::newRow("short") << QStringLiteral("hello") << kText_send_message_later;
        QTest::newRow("longer than the bar allows") << QString(200, QChar(0x4e2d)) << kText_send_message_too_long;
    }

    void refusedSend()
    {
        QFETCH(QString, text);
        QFETCH(QString, tip);
        QVERIFY(enterWithChat());
        face()->refuse(kSend);
        bar()->chatEdit()->setPlainText(QStringLiteral("kept"));
        send(text);
        QCOMPARE(QToolTip::text(), tip);
        QCOMPARE(m_chat->model()->rowCount(), 0);
        QCOMPARE(bar()->chatEdit()->toPlainText(), QStringLiteral("kept"));
    }

    // Results are matched by sequence number, also when they come in the other order; a
    // successful first result changes no status signal; a big id is kept as such.
    void resultsMatchTheirMessages()
    {
        QVERIFY(enterWithChat());
        QSignalSpy statusChanged(m_chat->model(), &KivoChatHistoryListModel::messageStatusChanged);
        KivoLogCapture log;
        // "first" is answered 3 s (real) later: "second" comes back long before, also under load.
        face()->scriptOnce(kSend, KivoScriptedReply{KivoScriptedReply::Default, 0, QVariant(), 60000});
        face()->scriptOnce(kSend, KivoScriptedReply{KivoScriptedReply::Default, 0, QVariant(), 0});
        send(QStringLiteral("first"));
        send(QStringLiteral("second"));
        const Message first = messageWithText(m_chat->model(), QStringLiteral("first"));
        const Message second = messageWithText(m_chat->model(), QStringLiteral("second"));
        QTRY_COMPARE(second->status(), int(eMessageSent));
        QCOMPARE(first->status(), int(eMessageSending));
        QTRY_COMPARE_WITH_TIMEOUT(first->status(), int(eMessageSent), 30000);
        // The engine stored "second" first: each message carries the id the engine gave it.
        const auto stored = core()->roomService()->roomEngine()->messageInterface()->storedMessages();
        QCOMPARE(textOf(stored.at(stored.size() - 2)), QStringLiteral("second"));
        QCOMPARE(second->id(), stored.at(stored.size() - 2)->id());
        QCOMPARE(first->id(), stored.last()->id());
        QCOMPARE(m_chat->model()->tailId(), qint64(first->id()));
        QCOMPARE(statusChanged.count(), 0);
        QCOMPARE(log.matching(kTrack + "Meetingroom_Chat_Result, pro: error_code, value: 0").size(), 2);

        face()->scriptOnce(kSend, KivoScriptedReply{KivoScriptedReply::Value, 0,
                                                    QVariantMap{{"big_id", "18446744073709551616001"}}, -1});
        send(QStringLiteral("big"));
        const Message big = messageWithText(m_chat->model(), QStringLiteral("big"));
        QTRY_COMPARE(big->status(), int(eMessageSent));
        QCOMPARE(big->bigId(), QStringLiteral("18446744073709551616001"));
        QCOMPARE(big->id(), quint64(0));
        QCOMPARE(m_chat->model()->tailId(), qint64(first->id()));
        QCOMPARE(statusChanged.count(), 0);
    }

    // A failed send offers the resend; a resend reports each step; a refused resend goes back
    // to failed with a tip instead of spinning for ever.
    void failedSendAndResend()
    {
        QVERIFY(enterWithChat());
        QSignalSpy statusChanged(m_chat->model(), &KivoChatHistoryListModel::messageStatusChanged);
        KivoLogCapture log;
        face()->replyError(kSend, 7);
        send(QStringLiteral("lost"));
        const Message lost = messageWithText(m_chat->model(), QStringLiteral("lost"));
        QVERIFY(statusChanged.wait(30000));
        QCOMPARE(lost->status(), int(eMessageSendFailed));
        QCOMPARE(statusChanged.last().first().value<Message>(), lost);
        QVERIFY(log.contains(kTrack + "Meetingroom_Chat_Result, pro: error_code, value: 7"));

        face()->clearScript(kSend);
        statusChanged.clear();
        emit m_chat->model()->resendChatMessageRequested(lost);
        QCOMPARE(lost->status(), int(eMessageResending));
        QCOMPARE(statusChanged.count(), 1);
        QVERIFY(log.contains(QStringLiteral("[Chat][KivoChatController::onResendMessageRequested] resend message, seq: ")));
        QTRY_COMPARE(statusChanged.count(), 2);
        QCOMPARE(lost->status(), int(eMessageSent));
        QVERIFY(lost->id() > 0);
        QCOMPARE(m_chat->model()->tailId(), qint64(lost->id()));
        QCOMPARE(log.matching(kTrack + "Meetingroom_Chat_Result").size(), 1);

        lost->setStatus(eMessageSendFailed);
        face()->refuse(kSend);
        statusChanged.clear();
        emit m_chat->model()->resendChatMessageRequested(lost);
        QCOMPARE(lost->status(), int(eMessageSendFailed));
        QCOMPARE(statusChanged.count(), 1);
        QCOMPARE(QToolTip::text(), kText_send_message_later);
    }

    // History: the latest page first, older pages only while the model may hold more, the
    // engine's notice only once something is loaded, and a catch-up after a reconnection.
    void historyPaging()
    {
        QSignalSpy ended(manager(), &KivoRoomControllerManager::endPrepareRoom);
        KivoTestRoom::answerDocumentListings();
        QVERIFY(core()->roomService()->loginHandler()->login(roomToken()));
        QVERIFY(ended.wait(30000));
        // Nothing stored yet: the first page is empty and the notice asks for nothing.
        QVERIFY(makeChat());
        QCOMPARE(face()->calls(kHistory).size(), 1);
        QCOMPARE(face()->lastCall(kHistory).args, historyArgs(0, 50, false));
        QSignalSpy received(core()->roomService()->roomEngine()->messageInterface(), &KivoMessageInterface::receive);
        QVERIFY(received.wait(30000));
        face()->injectMoreMessages(5, 10);
        QCoreApplication::processEvents();
        QCOMPARE(face()->calls(kHistory).size(), 1);
        emit m_chat->model()->requireMoreMessage();
        QCOMPARE(face()->calls(kHistory).size(), 1);

        // A new member of the chat (a fresh controller) on a room holding 60 messages.
        QStringList texts;
        for (int i = 1; i <= 60; ++i)
            texts << QString::number(i);
        face()->seedHistory(QStringLiteral("7"), QStringLiteral("Jon"), texts);
        manager()->removeController(m_chat);
        delete m_chat;
        face()->clearJournal();
        QVERIFY(makeChat());
        QVERIFY(received.wait(30000));
        QCOMPARE(m_chat->model()->rowCount(), 50);
        QCOMPARE(m_chat->model()->headId(), qint64(11));
        QCOMPARE(m_chat->model()->tailId(), qint64(60));

        emit m_chat->model()->requireMoreMessage();
        QCOMPARE(face()->lastCall(kHistory).args, historyArgs(11, 20, false));
        QVERIFY(received.wait(30000));
        QCOMPARE(m_chat->model()->headId(), qint64(1));
        const int calls = face()->calls(kHistory).size();
        emit m_chat->model()->requireMoreMessage();
        QCOMPARE(face()->calls(kHistory).size(), calls);

        // The engine's notice: below the head or all ones asks nothing; otherwise from maxId.
        face()->injectMoreMessages(~qulonglong(0), 80);
        face()->injectMoreMessages(0, 80);
        face()->injectMoreMessages(61, 70);
        QTRY_COMPARE(face()->calls(kHistory).size(), calls + 1);
        QCOMPARE(face()->lastCall(kHistory).args, historyArgs(70, 50, true));

        // Reconnected: catch up from the tail.
        face()->injectDisconnect(1, true);
        face()->injectReconnect(0);
        QTRY_COMPARE(face()->lastCall(kHistory).args, historyArgs(60, 50, true));
    }

    // Join and leave notices follow the room configuration; recording members get none.
    void memberNotices_data()
    {
        QTest::addColumn<bool>("showInOut");
        QTest::newRow("shown") << true;
        QTest::newRow("not shown") << false;
    }

    void memberNotices()
    {
        QFETCH(bool, showInOut);
        face()->setRoomConfig(QStringLiteral("show_people_in_out"), showInOut);
        QVERIFY(enterWithChat());
        face()->addMember(QStringLiteral("7"), QStringLiteral("Jon"));
        face()->addMember(QStringLiteral("i-rp-x"), QStringLiteral("Recorder"));
        QCOMPARE(face()->injectChat(QStringLiteral("7"), QStringLiteral("hi all")), 0);
        face()->removeMember(QStringLiteral("7"));
        face()->removeMember(QStringLiteral("i-rp-x"));
        QTRY_VERIFY(messageWithText(m_chat->model(), QStringLiteral("hi all")));

        QStringList notices;
        for (const Message &m : messagesOf(m_chat->model())) {
            if (m->category() == KivoMessageCategoryLocalNotice) {
                notices << m->userId() + ": " + textOf(m);
                QCOMPARE(m->status(), int(eMessageSent));
                QCOMPARE(m->userName(), QString());
            }
        }
        const QStringList expected = showInOut
            ? QStringList{kSelfId + ": " + kText_I + " " + kText_join_conference_msg,
                          "7: Jon " + kText_join_conference_msg, "7: Jon " + kText_leave_conference}
            : QStringList();
        QCOMPARE(notices, expected);
    }

    // The host's chat switch: a host keeps the input while chatting is forbidden and loses it
    // when demoted; the floating window's bar follows; the chat icon asks the room.
    void chatPermission()
    {
        face()->setSelfRole(KivoUserRoleHost);
        face()->setRoomSwitch(QStringLiteral("allow_control_chat"), false);
        QVERIFY(enterWithChat());
        QVERIFY(bar()->chatEdit()->isEnabled());
        m_chat->showShareChatWindow(false);
        KivoChatEditToolBar *floating = m_chat->shareChatWindow()->toolbar();
        QVERIFY(floating->chatEdit()->isEnabled());

        // The chat icon turns the switch through the room's shared action.
        face()->clearJournal();
        emit bar()->chatControlClicked(true);
        QCOMPARE(face()->lastCall(KivoRoomOperations::RoomAllowControlChat).args.value(1), QVariant(true));
        QTRY_VERIFY(core()->roomService()->roomEngine()->roomManager()->currentRoom()->isAllowControlChat());
        face()->injectAllowControlChat(false);

        QVERIFY(face()->changeRole(kSelfId, KivoUserRoleAttendee));
        QVERIFY(!bar()->chatEdit()->isEnabled());
        QVERIFY(!floating->chatEdit()->isEnabled());

        face()->injectAllowControlChat(true);
        QTRY_VERIFY(bar()->chatEdit()->isEnabled());
        QVERIFY(floating->chatEdit()->isEnabled());
    }

    // Over the video the chat strip and the message box stay see-through: the video shows
    // between the bubbles (the meeting window's white frame rule does not reach the strip), and
    // the box's shade stays the same however often parts of it are painted.
    void translucentOverVideo()
    {
        QVERIFY(enterWithChat());
        send(QStringLiteral("hello chat"));
        // The meeting window with its style sheet, holding the room's video view: a graphics
        // view that paints its own (here red) background.
        QWidget meeting;
        meeting.setStyleSheet(KivoThemer::instance()->queryStyleSheet(QStringLiteral("main_window")));
        QVERIFY(meeting.styleSheet().contains(QStringLiteral("QFrame#container")));
        QGraphicsScene scene;
        auto *video = new QGraphicsView(&scene, &meeting);
        video->setBackgroundBrush(QColor(Qt::red));
        video->viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
        video->setFrameShape(QFrame::NoFrame);
        video->setGeometry(0, 0, 600, 400);
        meeting.resize(600, 400);
        QWidget *strip = m_chat->mainView(false);
        strip->setParent(video);
        strip->setFixedHeight(120);
        strip->move(0, 0);
        strip->show();
        KivoChatEditToolBar *box = bar();
        box->setParent(video);
        box->move(0, 300);
        box->show();
        // The meeting window fades the box in and out.
        KivoRoomWindowAnimation fader(&meeting);
        fader.addFadeView(box);
        meeting.show();
        QVERIFY(QTest::qWaitForWindowExposed(&meeting));

        // What the window shows (its backing store), not a fresh rendering of the widgets.
        const auto shown = [&meeting]() { return meeting.screen()->grabWindow(meeting.winId()).toImage(); };
        QImage shot = shown();
        QCOMPARE(shot.pixelColor(strip->geometry().bottomRight() - QPoint(4, 4)), QColor(Qt::red));
        // The box's shade: black at 60 % over the video.
        auto *container = box->findChild<QWidget *>(QStringLiteral("chat_edit_container"));
        QVERIFY(container);
        const QPoint inBox = container->mapTo(&meeting, QPoint(container->width() - 4, container->height() / 2));
        const QColor first = shot.pixelColor(inBox);
        QVERIFY2(qAbs(first.red() - 102) <= 2 && first.green() == 0, qPrintable(first.name()));
        // The edit's blinking cursor repaints a part of the box again and again.
        QWidget *edit = box->chatEdit()->viewport();
        for (int i = 0; i < 5; ++i) {
            edit->update();
            QCoreApplication::processEvents();
        }
        QCOMPARE(shown().pixelColor(inBox), first);
    }

    // Lines laid over the meeting fold away a few seconds after the last one; a new line from
    // another member unfolds them, unless the user folded them with the input bar's arrow.
    void linesOverTheMeetingFoldAway()
    {
        QVERIFY(enterWithChat());
        QWidget meeting;
        meeting.resize(600, 400);
        QWidget *strip = m_chat->mainView(false);
        strip->setParent(&meeting);
        strip->move(0, 0);
        strip->show();
        meeting.show();
        QVERIFY(QTest::qWaitForWindowExposed(&meeting));
        QAction *lines = m_chat->chatViewAction();
        // Ada says them in the room.
        QVERIFY(face()->addMember(QStringLiteral("41"), QStringLiteral("Ada")));
        const auto arrive = [](const QString &text) { QCOMPARE(face()->injectChat(QStringLiteral("41"), text), 0); };

        arrive(QStringLiteral("first"));
        QTRY_VERIFY(messageWithText(m_chat->model(), QStringLiteral("first")));
        QVERIFY(strip->isVisible());
        QTRY_VERIFY(!strip->isVisible());
        QVERIFY(!lines->data().toBool());

        // A new line brings them back, and they go again.
        arrive(QStringLiteral("second"));
        QTRY_VERIFY(strip->isVisible());
        QTRY_VERIFY(!strip->isVisible());

        // Folded by themselves, the input bar's arrow (pointing up now) brings them back at once.
        KivoToolButton *arrow = nullptr;
        for (auto *button : bar()->findChildren<KivoToolButton *>()) {
            if (button->defaultAction() == lines)
                arrow = button;
        }
        QVERIFY(arrow);
        QCOMPARE(arrow->iconName(), kKivoIconGeneralUpArrow);
        QTest::mouseClick(arrow, Qt::LeftButton);
        QVERIFY(strip->isVisible());
        QCOMPARE(arrow->iconName(), kKivoIconGeneralDownArrow);
        QTRY_VERIFY(!strip->isVisible());

        // Folded by the user: new lines stay folded.
        arrive(QStringLiteral("third"));
        QTRY_VERIFY(strip->isVisible());
        lines->trigger();
        QVERIFY(!strip->isVisible());
        arrive(QStringLiteral("fourth"));
        QTRY_VERIFY(messageWithText(m_chat->model(), QStringLiteral("fourth")));
        QCoreApplication::processEvents();
        QVERIFY(!strip->isVisible());
    }

    // The floating chat window: made hidden by a first hide, shown beside the screen edge with
    // the view, closed by its button, and the view back in the main window afterwards.
    void floatingWindow()
    {
        QVERIFY(enterWithChat());
        KivoChatHistoryView *view = m_chat->historyView();
        auto *main = qobject_cast<KivoWindow *>(m_chat->mainView(false));
        QVERIFY(main);
        QCOMPARE(m_chat->shareChatWindow(), nullptr);

        m_chat->showShareChatWindow(false);
        KivoShareChatWindow *window = m_chat->shareChatWindow();
        QVERIFY(window);
        QVERIFY(!window->isVisible());
        QCOMPARE(main->centralWidget(), view);
        QCOMPARE(view->maxHeight(), 230);

        QScreen *screen = QGuiApplication::primaryScreen();
        m_chat->showShareChatWindow(true, screen);
        QVERIFY(window->isVisible());
        QCOMPARE(main->centralWidget(), nullptr);
        QCOMPARE(view->window(), static_cast<QWidget *>(window));
        QVERIFY(view->isVisible());
        QVERIFY(view->isHeightLocked());
        QCOMPARE(view->size(), QSize(340, 328));
        QCOMPARE(window->pos(), screen->geometry().topLeft() + QPoint(32, 178));
        QVERIFY(window->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY((window->windowFlags() & Qt::Tool) == Qt::Tool);
        QVERIFY(manager()->controller<KivoRoomWindowController>(QStringLiteral("0"), false));

        // Sending from the floating window's bar goes the same way and clears both bars.
        bar()->chatEdit()->setPlainText(QStringLiteral("typed"));
        send(QStringLiteral("from the window"), window->toolbar());
        QVERIFY(messageWithText(m_chat->model(), QStringLiteral("from the window")));
        QCOMPARE(bar()->chatEdit()->toPlainText(), QString());

        // The close button hides the window and leaves the view outside any layout.
        auto *close = window->findChild<KivoToolButton *>(QStringLiteral("close_button"));
        QVERIFY(close);
        close->click();
        QVERIFY(!window->isVisible());
        QCOMPARE(window->findChild<QWidget *>(QStringLiteral("hitoryview_container"))->layout()->indexOf(view), -1);

        // Shown again where it stood; hidden: the view goes home with its strip size.
        window->move(window->pos() + QPoint(5, 5));
        m_chat->showShareChatWindow(true, screen);
        QCOMPARE(window->pos(), screen->geometry().topLeft() + QPoint(37, 183));
        m_chat->showShareChatWindow(false);
        QVERIFY(!window->isVisible());
        QCOMPARE(main->centralWidget(), view);
        QVERIFY(!view->isHeightLocked());
        QCOMPARE(view->maxHeight(), 230);
        QCOMPARE(view->width(), 330);

        // The chat-view action shows and hides the strip.
        main->show();
        m_chat->chatViewAction()->setData(false);
        QVERIFY(!main->isVisible());
        m_chat->chatViewAction()->setData(true);
        QVERIFY(main->isVisible());
    }

    // Leaving the meeting ends the chat objects.
    void teardown()
    {
        QVERIFY(enterWithChat());
        m_chat->showShareChatWindow(true);
        QPointer<KivoChatHistoryView> view = m_chat->historyView();
        QPointer<KivoShareChatWindow> window = m_chat->shareChatWindow();
        QPointer<KivoChatEditToolBar> toolbar = bar();
        manager()->removeController(m_chat);
        QVERIFY(!view && !window && !toolbar);
        QCOMPARE(m_chat->model(), nullptr);
        QCOMPARE(m_chat->toolbar(false), nullptr);
        delete m_chat;
    }
};

QTEST_MAIN(TestKivoChatController)
#include "tst_kivochatcontroller.moc"
