/*
 * Carries the chat of a meeting room between the input bars, the message interface, one model and
 * one history view. Typed text is sent first and then added to the model as a pending entry, while
 * received and paged messages enter the same model through onReceiveMessages. onInitView builds
 * the parts, loadView connects the message flow, viewDidLoad asks for the first page and
 * viewWillUninit takes the parts down in the reverse spirit, detaching before deleting. The data
 * of the chat view action holds whether the lines are shown, and its changed signal drives both
 * visibility and the fold timer. Send results arrive later through callbacks, which must cope with
 * a controller or message that is already gone.
 */
#include "chat/kivochatcontroller.h"

#include "app/kivoroomconfigkeys.h"
#include "app/kivouitexts.h"
#include "chat/kivochatedit.h"
#include "chat/kivochatedittoolbar.h"
#include "chat/kivochathistorylistmodel.h"
#include "chat/kivochathistoryview.h"
#include "chat/kivosharechatwindow.h"
#include "platform/kivoroomengine/kivomessagebuilder.h"
#include "platform/kivoroomengine/kivomessageinterface.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/kivoroomengine/kivotextmessagemodel.h"
#include "platform/kivoroomengine/kivousermodelqt.h"
#include "platform/kivoutils/kivowindow.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivotimescale.h"
#include "room/kivoroomcontrollermanager.h"
#include "roomwindow/kivoroomwindow.h"
#include "roomwindow/kivoroomwindowcontroller.h"
#include "services/kivoanalytics.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivopreference.h"
#include "services/kivoroomservice.h"
#include "video/kivocameramenucontroller.h"
#include "video/kivoroomscenecontroller.h"

#include <QAction>
#include <QDateTime>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>

namespace {

const char *const kModule = "Chat";
// Applied twice: the input bar gets it as its limit, and onSendMessageRequested checks it again
// before sending.
constexpr int kMaxChars = 50;
// Given to the input bar as a limit; in onSendMessageRequested it only decides which tip explains
// a refused send.
constexpr int kMaxBytes = 511;
constexpr int kHistoryPage = 50;
// How long lines laid over the meeting stay after the last one came.
constexpr int kLinesShownMs = 8000;
// Page size when the model asks for older messages; the first load and the catch-up requests use
// kHistoryPage.
constexpr int kOlderPage = 20;
// These values select the branches of loadView and viewDidLoad. Entering connects the signals and
// loads the first page, entering again only catches up from the last known id, and prepared adds
// the own join notice and applies the chat permission.
constexpr int kReasonEntered = 1;
constexpr int kReasonEnteredAgain = 2;
constexpr int kReasonPrepared = 3;

KivoRoomService *roomService()
{
    return KivoCoreService::instance()->roomService();
}

// Every link of the chain may be null, and the result is then null too, so callers need a single
// check and simply do nothing without a room engine.
KivoRoomManager *roomManager()
{
    KivoRoomService *service = roomService();
    KivoRoomEngine *engine = service ? service->roomEngine() : nullptr;
    return engine ? engine->roomManager() : nullptr;
}

KivoMessageInterface *messageInterface()
{
    KivoRoomService *service = roomService();
    KivoRoomEngine *engine = service ? service->roomEngine() : nullptr;
    return engine ? engine->messageInterface() : nullptr;
}

QSharedPointer<KivoRoomModelQt> currentRoom()
{
    KivoRoomManager *manager = roomManager();
    return manager ? manager->currentRoom() : QSharedPointer<KivoRoomModelQt>();
}

QSharedPointer<KivoUserModelQt> currentUser()
{
    KivoRoomManager *manager = roomManager();
    return manager ? manager->currentUser() : QSharedPointer<KivoUserModelQt>();
}

KivoRoomControllerManager *controllerManager()
{
    KivoRoomService *service = roomService();
    return service ? service->roomControllerManager() : nullptr;
}

KivoPreference *preference()
{
    KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService();
    return misc ? misc->preference() : nullptr;
}

// The fallback serves twice: as the default handed to the preference lookup and as the answer when
// there are no preferences at all.
bool roomConfigFlag(const QString &key, bool fallback)
{
    KivoPreference *pref = preference();
    return pref ? pref->getRoomConfig(key, fallback).toBool() : fallback;
}

void trackEvent(const QString &event, const QVector<KivoAnalyticsProperty> &properties)
{
    if (KivoAnalytics *analytics = KivoCoreService::instance()->analytics())
        analytics->trackEvent(event, properties);
}

void trackEventWithText(const QString &event, const QString &key, const QString &value)
{
    if (KivoAnalytics *analytics = KivoCoreService::instance()->analytics())
        analytics->trackEventWithText(event, key, value);
}

QString selfRoleName()
{
    KivoAnalytics *analytics = KivoCoreService::instance()->analytics();
    return analytics ? analytics->selfRoleName() : QStringLiteral("attendee");
}

// Two sequence numbers count as refused. Zero is also what the senders here fill in when there is
// no message interface, so a missing engine and a refused send take the same path.
bool isRefused(uint seq)
{
    return seq == 0 || seq == 0xFFFFFFFFu;
}

KivoWindow *asWindow(QWidget *widget)
{
    return qobject_cast<KivoWindow *>(widget);
}

} // namespace

KivoChatController::KivoChatController(QObject *parent)
    : KivoRoomController(QStringLiteral("chat_simplified_view"), parent)
{
    KIVO_LOG(kModule, "[%s][%s] [new controller] chat");
}

// The model, the action and the timer are children of this controller and go with it; only the
// windows need deleting by hand.
KivoChatController::~KivoChatController()
{
    KIVO_LOG(kModule, "[%s][%s] [delete controller] chat");
    // What goes down with this controller must not call back into it.
    for (QObject *object : {static_cast<QObject *>(m_model.data()), static_cast<QObject *>(m_toolbar.data()),
                            static_cast<QObject *>(m_historyView.data()), static_cast<QObject *>(m_chatViewAction.data())}) {
        if (object)
            disconnect(object, nullptr, this, nullptr);
    }
    // Windows without a parent are not deleted with the controller.
    if (m_toolbar && !m_toolbar->parent())
        delete m_toolbar.data();
    // Deleting this window also deletes a history view that is its child. The weak pointer then
    // reads null, so the check that follows cannot delete the view twice.
    delete m_shareChatWindow.data();
    if (m_historyView && !m_historyView->parent())
        delete m_historyView.data();
}

// Builds the bar together with the chat view action, because the bar is handed that action. The
// controller keeps only a weak pointer, so a bar destroyed elsewhere reads as missing and can be
// built again.
KivoChatEditToolBar *KivoChatController::toolbar(bool create)
{
    if (m_toolbar || !create)
        return m_toolbar.data();

    // Has no parent at first. Until something adopts it, the destructor or viewWillUninit has to
    // delete it.
    auto *bar = new KivoChatEditToolBar(nullptr);
    bar->setFixedSize(244, 66);
    bar->setAttribute(Qt::WA_TranslucentBackground);
    bar->setMaxChars(kMaxChars);
    bar->setMaxBytes(kMaxBytes);
    m_toolbar = bar;
    // The weak pointers forget destroyed objects by themselves.
    connect(bar, &QObject::destroyed, this, []() { KIVO_LOG(kModule, "[%s][%s] [destroyed] tool bar"); });
    connect(bar, &KivoChatEditToolBar::editFocusChanged, this, [this](bool) { hideCameraMenu(); });
    connect(bar, &KivoChatEditToolBar::chatControlClicked, this, &KivoChatController::onChatControlClicked);

    auto *action = new QAction(this);
    action->setCheckable(false);
    // The shown state lives in the data, not in a checked flag. It is set before the handlers are
    // connected, so this first value triggers neither of them.
    action->setData(true);
    m_chatViewAction = action;
    connect(action, &QAction::changed, this, [this, action]() {
        const bool shown = action->data().toBool();
        if (QWidget *view = mainView(false)) {
            view->setVisible(shown);
            view->adjustSize();
        }
        if (shown && m_historyView) {
            // The unread state is read before it is cleared below. Only a view with unread lines
            // jumps to the end; otherwise the reader's scroll position is kept.
            if (m_historyView->hasUnread())
                m_historyView->verticalScrollBar()->setValue(m_historyView->verticalScrollBar()->maximum());
            m_historyView->clearUnread();
        }
        // The lines folding or unfolding by themselves leave an open camera menu alone.
        if (!m_settingLines)
            hideCameraMenu();
    });
    connect(action, &QAction::changed, this, [this, action]() {
        // Changes made by setLinesShown stop here. Without this check the timer's own fold would
        // pass for the user's choice, and new messages would no longer unfold the lines.
        if (m_settingLines)
            return;
        // The user's own choice: shown lines fold again after a while, hidden ones stay hidden.
        m_linesFolded = false;
        if (action->data().toBool())
            restartLinesShown();
        else if (m_linesTimer)
            m_linesTimer->stop();
    });
    bar->setChatViewAction(action);
    // The lines start out shown, so the countdown has to start here as well; otherwise they would
    // stay up until something else started it.
    restartLinesShown();
    return bar;
}

// Starting a running timer begins its countdown anew, so a burst of messages leads to one fold.
// Leaving the scaling aside, messages at 0 ms and 5000 ms fold the lines at 13000 ms, not at 8000
// ms.
void KivoChatController::restartLinesShown()
{
    if (!m_linesTimer) {
        m_linesTimer = new QTimer(this);
        m_linesTimer->setSingleShot(true);
        connect(m_linesTimer, &QTimer::timeout, this, &KivoChatController::foldLines);
    }
    m_linesTimer->start(kivoScaledMs(kLinesShownMs));
}

// Changes the action on behalf of the controller. The changed signal is delivered inside setData,
// so m_settingLines needs to be true only around that call for both handlers to see it.
void KivoChatController::setLinesShown(bool shown)
{
    if (!m_chatViewAction || m_chatViewAction->data().toBool() == shown)
        return;
    m_settingLines = true;
    m_chatViewAction->setData(shown);
    m_settingLines = false;
    if (m_toolbar)
        m_toolbar->retranslateUi();
}

// Runs on the timer's timeout. When the floating window is visible it returns without a restart;
// the action still says shown, so the next message starts the countdown again through
// unfoldLinesFor.
void KivoChatController::foldLines()
{
    if (!m_chatViewAction || !m_chatViewAction->data().toBool())
        return;
    // In the floating chat window the lines are a window of their own, not laid over anything.
    if (m_shareChatWindow && m_shareChatWindow->isVisible())
        return;
    QWidget *view = mainView(false);
    // A reader or writer gets another full period instead of a fold, and the same test is made
    // again at the end of it.
    if ((view && view->underMouse()) || inputEditHasFocus()) {
        restartLinesShown();
        return;
    }
    setLinesShown(false);
    // Set after setLinesShown, because a change of the action seen outside its guard clears this
    // flag.
    m_linesFolded = true;
}

// Looks for the room window that contains the chat view and answers from that window's current
// scene. The first match decides; with no match, as when the view sits in no room window, the
// answer is false.
bool KivoChatController::overSharedContent()
{
    QWidget *view = mainView(false);
    KivoRoomControllerManager *manager = controllerManager();
    if (!view || !manager)
        return false;
    for (KivoRoomController *each : manager->controllers()) {
        auto *window = qobject_cast<KivoRoomWindowController *>(each);
        KivoRoomWindow *frame = window ? window->roomWindow() : nullptr;
        if (!frame || !frame->isAncestorOf(view))
            continue;
        KivoRoomSceneController *scene = window->currentScene();
        return scene && scene->sceneName() == QLatin1String("sharing");
    }
    return false;
}

// Lines already shown just get a new countdown. Folded lines open only if the timer folded them.
// Over shared content they stay folded and m_linesFolded stays true, so the first message after
// the sharing ends can still open them.
void KivoChatController::unfoldLinesFor(const QVector<Message> &messages)
{
    if (messages.isEmpty() || !m_chatViewAction)
        return;
    if (m_chatViewAction->data().toBool()) {
        restartLinesShown();
        return;
    }
    if (!m_linesFolded || overSharedContent())
        return;
    m_linesFolded = false;
    setLinesShown(true);
    restartLinesShown();
}

bool KivoChatController::historyViewHasFocus() const
{
    return m_historyView && m_historyView->hasFocus();
}

// Looks at the bar of the meeting window only, not at the one inside the floating chat window.
bool KivoChatController::inputEditHasFocus() const
{
    return m_toolbar && m_toolbar->chatEdit() && m_toolbar->chatEdit()->hasFocus();
}

KivoShareChatWindow *KivoChatController::shareChatWindow() const
{
    return m_shareChatWindow.data();
}

KivoChatHistoryView *KivoChatController::historyView() const
{
    return m_historyView.data();
}

KivoChatHistoryListModel *KivoChatController::model() const
{
    return m_model.data();
}

// The action is made along with the input bar, so this is null until toolbar(true) has run and
// again after viewWillUninit.
QAction *KivoChatController::chatViewAction() const
{
    return m_chatViewAction.data();
}

// Builds the model, the view and the bar and joins them. The signals that carry messages are left
// to loadView, which connects them once the room is entered.
void KivoChatController::onInitView()
{
    KivoRoomController::onInitView();
    KivoWindow *window = asWindow(mainView(false));

    auto *model = new KivoChatHistoryListModel(this);
    m_model = model;
    // Takes a dying model out of the view. The captured pointer is only compared, never
    // dereferenced, since the object behind it is already being destroyed.
    connect(model, &QObject::destroyed, this, [this, model](QObject *sender) {
        if (m_historyView && sender == model)
            m_historyView->setModel(nullptr);
    });

    auto *view = new KivoChatHistoryView(QStringLiteral("chat_simplified_view"), window);
    // Starts with no height and grows with its content: the view reports the height it needs
    // through heightUpdateRequested, with 230 set as its maximum. showShareChatWindow must restore
    // these same numbers when it gives the view back.
    view->setFixedSize(330, 0);
    view->setMaxHeight(230);
    view->setModel(model);
    view->setShowDots(false);
    view->setShowTimeSeparators(false);
    view->setDisplayMode(2);
    // The alpha is 0.6 * 255 = 153, so the meeting shows through the black bubbles.
    view->setBubbleColor(QColor(0, 0, 0, qRound(0.6 * 255)));
    view->setBubbleSpacing(4);
    view->setBubbleVisible(true);
    view->setAttribute(Qt::WA_TranslucentBackground);
    // The copy setting is applied only when there is a current room; without one the view keeps
    // its own default.
    if (currentRoom())
        view->setCopyAndPaste(roomConfigFlag(kKivoRoomConfigEnableCopyImText, true));
    m_historyView = view;
    connect(view, &QObject::destroyed, this, []() { KIVO_LOG(kModule, "[%s][%s] [destroyed] chat history view"); });
    // The main window takes over the height the view asks for before the signal goes out, so a
    // listener that lays out the meeting window finds the new size.
    connect(view, &KivoChatHistoryView::heightUpdateRequested, this, [this](int height) {
        if (QWidget *main = mainView(false))
            main->setFixedHeight(height);
        emit updateChatViewRequested();
    });

    if (window) {
        window->setupCentralWidget(view, true);
        window->setAttribute(Qt::WA_TranslucentBackground);
        window->setFixedSize(330, 0);
        window->setMovable(false);
        window->adjustSize();
    }

    // The bar may exist already if it was asked for earlier; it is then reused, and only the
    // unread mark is connected here.
    KivoChatEditToolBar *bar = toolbar(true);
    connect(view, &KivoChatHistoryView::hasUnreadMessage, bar, &KivoChatEditToolBar::showNewMessageTag);

    if (const auto room = currentRoom()) {
        // Disconnecting first keeps a single connection per signal if this runs again for the same
        // room; a second one would apply each change twice.
        disconnect(room.data(), &KivoRoomModelQt::allowControlChat, this, &KivoChatController::onAllowControlChatChanged);
        connect(room.data(), &KivoRoomModelQt::allowControlChat, this, &KivoChatController::onAllowControlChatChanged);
        disconnect(room.data(), &KivoRoomModelQt::currentUserRoleChanged, this,
                   &KivoChatController::onCurrentUserRoleChanged);
        connect(room.data(), &KivoRoomModelQt::currentUserRoleChanged, this,
                &KivoChatController::onCurrentUserRoleChanged);
    }
}

// A failed entry connects nothing. The connections to this controller's slots are unique, so
// entering more than once does not make a handler run twice for one signal.
void KivoChatController::loadView(int reason, int errorCode)
{
    if (errorCode != 0)
        return;
    if (reason == kReasonEntered) {
        if (m_model) {
            // The own id is given to the model before the receive signal is connected, so messages
            // arriving through it find the id already set.
            if (const auto self = currentUser())
                m_model->setSelfUserId(self->id());
        }
        if (KivoMessageInterface *messages = messageInterface()) {
            // Queued, so onMoreMessages runs later from the event loop and its history request
            // does not re-enter the message interface from within its own signal.
            connect(messages, &KivoMessageInterface::moreMessages, this, &KivoChatController::onMoreMessages,
                    Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
            connect(messages, &KivoMessageInterface::receive, this, &KivoChatController::onReceiveMessages,
                    Qt::UniqueConnection);
        }
        if (m_toolbar) {
            connect(m_toolbar.data(), &KivoChatEditToolBar::sendMessageRequested, this,
                    &KivoChatController::onSendMessageRequested, Qt::UniqueConnection);
            connect(m_toolbar.data(), &KivoChatEditToolBar::inputOutOfLimitLength, this,
                    &KivoChatController::onInputOutOfLimitCount, Qt::UniqueConnection);
        }
        if (m_model) {
            connect(m_model.data(), &KivoChatHistoryListModel::requireMoreMessage, this,
                    &KivoChatController::onRequireMoreMessage, Qt::UniqueConnection);
            connect(m_model.data(), &KivoChatHistoryListModel::resendChatMessageRequested, this,
                    &KivoChatController::onResendMessageRequested, Qt::UniqueConnection);
        }
        // Join and leave notices are off unless the room configuration turns them on. The prepared
        // branch below tests the same key for the own notice.
        if (roomConfigFlag(kKivoRoomConfigShowPeopleInOut, false)) {
            if (KivoRoomManager *manager = roomManager()) {
                connect(manager, &KivoRoomManager::memberOnline, this, &KivoChatController::onMemberOnline,
                        Qt::UniqueConnection);
                connect(manager, &KivoRoomManager::memberOffline, this, &KivoChatController::onMemberOffline,
                        Qt::UniqueConnection);
            }
        }
    } else if (reason == kReasonEnteredAgain) {
        if (roomService() && m_model) {
            // The model still holds the messages from before, so only what follows its last id is
            // asked for.
            const qint64 tail = m_model->tailId();
            KIVO_LOG(kModule, "[%s][%s] re-enter room, then get %d history from id = %llu also", kHistoryPage,
                     static_cast<unsigned long long>(tail));
            requestHistory(tail, kHistoryPage, true);
        }
    } else if (reason == kReasonPrepared) {
        if (preference() && roomConfigFlag(kKivoRoomConfigShowPeopleInOut, false)) {
            // The own entry gets its notice here, worded with the text for the user instead of a
            // name.
            if (const auto self = currentUser())
                addMemberNotice(self->id(), self->name(), QStringLiteral("%1 %2").arg(kText_I, kText_join_conference_msg));
        }
    }
}

void KivoChatController::viewDidLoad(int reason, int errorCode)
{
    if (errorCode != 0)
        return;
    if (reason == kReasonEntered) {
        KIVO_LOG(kModule, "[%s][%s] first time to get history for %d records", kHistoryPage);
        // Id 0 asks for a first page with no starting message. The reply comes through the receive
        // signal, so loadView must have connected it by then.
        requestHistory(0, kHistoryPage, false);
    } else if (reason == kReasonPrepared) {
        applyCurrentChatPermission();
    }
}

// Catches up from the last id the model knows, then applies the chat permission again rather than
// waiting for the next change signal. The error code is not looked at.
void KivoChatController::handleReconnect(int)
{
    if (roomService() && m_model) {
        const qint64 tail = m_model->tailId();
        KIVO_LOG(kModule, "[%s][%s] try get history for %d records from tailid: %llu", kHistoryPage,
                 static_cast<unsigned long long>(tail));
        requestHistory(tail, kHistoryPage, true);
    }
    applyCurrentChatPermission();
}

// Order matters: signals are cut and the view is released by its windows and its model before
// anything is deleted, so no deletion calls back into this controller. Sends still waiting stay in
// m_pendingSends, and their callbacks check for the model before using it.
void KivoChatController::viewWillUninit()
{
    KIVO_LOG(kModule, "[%s][%s] entry");
    if (const auto room = currentRoom()) {
        disconnect(room.data(), &KivoRoomModelQt::allowControlChat, this, &KivoChatController::onAllowControlChatChanged);
        disconnect(room.data(), &KivoRoomModelQt::currentUserRoleChanged, this,
                   &KivoChatController::onCurrentUserRoleChanged);
    }
    if (KivoWindow *window = asWindow(mainView(false)))
        window->setupCentralWidget(nullptr, false);

    if (m_chatViewAction)
        disconnect(m_chatViewAction.data(), nullptr, this, nullptr);
    if (m_model)
        disconnect(m_model.data(), nullptr, this, nullptr);
    if (m_toolbar)
        disconnect(m_toolbar.data(), nullptr, this, nullptr);
    if (m_historyView) {
        // The view lets go of the model before the model is deleted below; the destroyed handler
        // that would do this has just been disconnected.
        m_historyView->setModel(nullptr);
        disconnect(m_historyView.data(), nullptr, this, nullptr);
    }
    if (m_shareChatWindow) {
        m_shareChatWindow->setHistoryView(nullptr);
        disconnect(m_shareChatWindow.data(), nullptr, this, nullptr);
        if (KivoChatEditToolBar *bar = m_shareChatWindow->toolbar())
            disconnect(bar, nullptr, this, nullptr);
    }

    // Deleting through a null weak pointer does nothing, so parts that were never built or are
    // already gone need no check. The fold timer may still fire afterwards; foldLines then finds
    // no action and returns.
    delete m_chatViewAction.data();
    delete m_model.data();
    delete m_toolbar.data();
    delete m_historyView.data();
    delete m_shareChatWindow.data();
    m_chatViewAction = nullptr;
    m_model = nullptr;
    m_toolbar = nullptr;
    m_historyView = nullptr;
    m_shareChatWindow = nullptr;
}

// Requests that continue from the model's tail or a reported maximum id pass true as the flag; the
// first page and older pages pass false. Without a message interface the request is dropped.
void KivoChatController::requestHistory(qint64 id, uint count, bool flag)
{
    if (KivoMessageInterface *messages = messageInterface())
        messages->getHistory(id, count, flag);
}

void KivoChatController::onMoreMessages(qulonglong minId, qulonglong maxId)
{
    if (!m_model)
        return;
    const qint64 head = m_model->headId();
    KIVO_LOG(kModule, "[%s][%s] minId=%llu, maxId=%llu, headId=%llu", static_cast<unsigned long long>(minId),
             static_cast<unsigned long long>(maxId), static_cast<unsigned long long>(head));
    // A head of -1 or a minId with all bits set gives no usable range. With a head of 120, a range
    // of 121 to 150 leads to a request for 50 records from id 150, while one starting at 100 is
    // ignored, as onRequireMoreMessage pages back from the head.
    if (head == -1 || minId == ~qulonglong(0) || minId < qulonglong(head))
        return;
    KIVO_LOG(kModule, "[%s][%s] get %d records of history from id: %llu", kHistoryPage,
             static_cast<unsigned long long>(maxId));
    requestHistory(qint64(maxId), kHistoryPage, true);
}

// The model gets the messages first, so lines that unfold already contain them. History never
// unfolds the lines, since paging back is no sign of a new message.
void KivoChatController::onReceiveMessages(bool history, QVector<QSharedPointer<KivoMessageModelQt>> messages)
{
    if (m_model)
        m_model->addChatMessages(history, messages);
    if (!history)
        unfoldLinesFor(messages);
}

// Sends first and adds the message to the model only once a sequence number has been given. A
// refused text therefore leaves no entry in the history and stays in the input bar for another
// try.
void KivoChatController::onSendMessageRequested(KivoChatEditToolBar *bar, QString content)
{
    if (content.isEmpty())
        return;
    int bytes = 0;
    int characters = 0;
    KivoChatEdit::measureSentText(content, bytes, characters);
    // Tracked before the length check, so texts that turn out too long are counted as well.
    trackEvent(QStringLiteral("Meetingroom_Chat"),
               {KivoAnalyticsProperty{QStringLiteral("role"), QStringLiteral("string"), selfRoleName()},
                KivoAnalyticsProperty{QStringLiteral("chat_length"), QStringLiteral("number"), characters}});
    if (characters > kMaxChars) {
        showChatTip(bar, kText_send_message_too_long);
        return;
    }

    KivoMessageInterface *messages = messageInterface();
    // The result may come after the controller is gone, so the callback holds only a weak pointer.
    // The result is tracked even then; the message is touched only while the controller lives.
    QPointer<KivoChatController> guard(this);
    const uint seq = messages ? messages->send(1, 1, content,
                                               [guard](uint seq, int error, bool isBigId, QString id, qint64) {
        trackEventWithText(QStringLiteral("Meetingroom_Chat_Result"), QStringLiteral("error_code"),
                           QString::number(error));
        if (!guard)
            return;
        // Taking the entry also removes it, so the map holds only sends without an answer. An
        // unknown sequence number yields a null message and is ignored.
        const Message message = guard->m_pendingSends.take(seq);
        if (!message)
            return;
        message->setStatus(error != 0 ? eMessageSendFailed : eMessageSent);
        if (error != 0) {
            if (guard->m_model)
                emit guard->m_model->messageStatusChanged(message);
            return;
        }
        guard->storeSentId(message, isBigId, id);
    })
                                        : 0u;
    if (isRefused(seq)) {
        // The byte count picks the explanation: a refused text of 511 bytes or more is called too
        // long, while one of 120 bytes gets the advice to try later.
        showChatTip(bar, bytes >= kMaxBytes ? kText_send_message_too_long : kText_send_message_later);
        return;
    }

    // Both bars are cleared, whichever one the text came from.
    if (m_toolbar)
        m_toolbar->clearInput();
    if (m_shareChatWindow && m_shareChatWindow->toolbar())
        m_shareChatWindow->toolbar()->clearInput();

    const Message message = KivoMessageBuilder::create(KivoMessageTypeText);
    // The map and the model share one message object, so the status set by the callback is also
    // the status of the entry in the history.
    m_pendingSends.insert(seq, message);
    message->setCategory(KivoMessageCategoryUser);
    message->setTime(QDateTime::currentMSecsSinceEpoch());
    if (const auto self = currentUser()) {
        message->setUserId(self->id());
        message->setUserName(self->name());
    }
    message->setStatus(eMessageSending);
    message.staticCast<KivoTextMessageModel>()->setText(content);
    if (m_model)
        m_model->addChatMessages(false, {message});
}

// A big id stays text and is kept on the message alone. A numeric one such as "12345" is parsed
// and also reported to the model; text that is no number would parse as 0.
void KivoChatController::storeSentId(const Message &message, bool isBigId, const QString &id)
{
    if (isBigId) {
        message->setBigId(id);
        return;
    }
    const quint64 value = id.toULongLong();
    message->setId(value);
    if (m_model)
        m_model->onMessageIdUpdate(qint64(value));
}

void KivoChatController::onInputOutOfLimitCount(KivoChatEditToolBar *bar)
{
    showChatTip(bar, kText_send_message_too_long);
}

// Sends the text of an existing entry again instead of adding a new one, so the message keeps its
// place in the history. Only text messages are handled.
void KivoChatController::onResendMessageRequested(QSharedPointer<KivoMessageModelQt> message)
{
    if (!message || message->type() != KivoMessageTypeText)
        return;
    KivoMessageInterface *messages = messageInterface();
    const QString text = message.staticCast<KivoTextMessageModel>()->text();
    // Set before the send, so that a result delivered during the call is not overwritten by the
    // resending state.
    message->setStatus(eMessageResending);
    // Held weakly, unlike a first send in m_pendingSends: a message that was dropped meanwhile is
    // not kept alive just for its result.
    QWeakPointer<KivoMessageModelQt> weak = message;
    QPointer<KivoChatController> guard(this);
    const uint seq = messages ? messages->send(1, 1, text,
                                               [guard, weak](uint, int error, bool isBigId, QString id, qint64) {
        const Message held = weak.toStrongRef();
        if (!held)
            return;
        // The status is updated even if the controller is gone; the id and the signal to the model
        // need it and come after the guard.
        held->setStatus(error != 0 ? eMessageSendFailed : eMessageSent);
        if (!guard)
            return;
        if (error == 0)
            guard->storeSentId(held, isBigId, id);
        if (guard->m_model)
            emit guard->m_model->messageStatusChanged(held);
    })
                                        : 0u;
    KIVO_LOG(kModule, "[%s][%s] resend message, seq: %u, content: %s", seq, text.toUtf8().constData());
    // Nothing answers a refused resend: the message goes back to failed and can be resent.
    const bool refused = isRefused(seq);
    if (refused)
        message->setStatus(eMessageSendFailed);
    // One signal covers both outcomes, since by now the status is either resending or already back
    // to failed.
    if (m_model)
        emit m_model->messageStatusChanged(message);
    if (refused) {
        // The tip belongs above the bar the user is looking at: the floating one while its window
        // is visible, else the one in the meeting window.
        QWidget *anchor = m_shareChatWindow && m_shareChatWindow->isVisible() ? m_shareChatWindow->toolbar()
                                                                              : m_toolbar.data();
        showChatTip(anchor, kText_send_message_later);
    }
}

// Pages back from the oldest id in the model and stops once the model reports no more history.
void KivoChatController::onRequireMoreMessage()
{
    if (!m_model || !m_model->hasMoreHistory())
        return;
    requestHistory(m_model->headId(), kOlderPage, false);
}

void KivoChatController::onMemberOnline(QString, QString id, QString name, int)
{
    // Both texts go into one arg call, which replaces the markers in a single pass, so a name that
    // contains "%2" is shown as it is.
    addMemberNotice(id, QString(), QStringLiteral("%1 %2").arg(name, kText_join_conference_msg));
}

void KivoChatController::onMemberOffline(QString, QString id, QString name, int)
{
    addMemberNotice(id, QString(), QStringLiteral("%1 %2").arg(name, kText_leave_conference));
}

// Builds a notice that exists only in the local model. Users whose id starts with "i-rp-" get
// none. The name is already part of the text, so the name field is left empty.
void KivoChatController::addMemberNotice(const QString &userId, const QString &, const QString &text)
{
    if (!m_model || userId.startsWith(QLatin1String("i-rp-")))
        return;
    const Message message = KivoMessageBuilder::create(KivoMessageTypeText);
    message->setCategory(KivoMessageCategoryLocalNotice);
    message->setTime(QDateTime::currentMSecsSinceEpoch());
    message->setUserId(userId);
    message->setUserName(QString());
    message->setId(0);
    // No send result will come for a notice, so it starts in its final state.
    message->setStatus(eMessageSent);
    message.staticCast<KivoTextMessageModel>()->setText(text);
    m_model->addChatMessages(false, {message});
}

// Both input bars get the same pair of values, so they agree while the chat moves between windows.
// With chat disallowed, a host yields true and false, other members false and false; without a
// current user the role counts as 0.
void KivoChatController::onAllowControlChatChanged(bool allowed, bool)
{
    const auto self = currentUser();
    const int role = self ? self->role() : 0;
    KIVO_LOG(kModule, "[%s][%s] allowed:%s, self role:%d", allowed ? "true" : "false", role);
    const bool privileged = role == KivoUserRoleHost || role == KivoUserRoleAdministrator
        || role == KivoUserRoleAssistant;
    if (m_toolbar)
        m_toolbar->setChatPermission(privileged, allowed);
    if (m_shareChatWindow && m_shareChatWindow->toolbar())
        m_shareChatWindow->toolbar()->setChatPermission(privileged, allowed);
}

void KivoChatController::applyCurrentChatPermission()
{
    if (const auto room = currentRoom())
        onAllowControlChatChanged(room->isAllowControlChat(), false);
}

// The own role decides the first half of the permission, so it is applied again even though the
// room's setting has not changed.
void KivoChatController::onCurrentUserRoleChanged(int)
{
    applyCurrentChatPermission();
}

void KivoChatController::onChatControlClicked(bool clicked)
{
    const auto room = currentRoom();
    if (!room)
        return;
    // The click is passed on as the toggled signal of the room's action, without changing that
    // action here. The bars are updated when the room reports the change through allowControlChat.
    if (const QSharedPointer<QAction> action = room->action(kKivoRoomControlEnableTalk))
        emit action->toggled(clicked);
}

void KivoChatController::hideCameraMenu()
{
    KivoRoomControllerManager *manager = controllerManager();
    KivoCameraMenuController *menu = manager ? manager->controller<KivoCameraMenuController>(true) : nullptr;
    if (menu && menu->mainView(false))
        menu->hideMainView();
}

// There is a single history view, so it must leave one window before the other takes it, and its
// size limits change with it. Without a view, as before onInitView, nothing happens.
void KivoChatController::showShareChatWindow(bool show, QScreen *screen)
{
    KivoChatHistoryView *view = m_historyView.data();
    if (!view)
        return;
    KivoWindow *main = asWindow(mainView(false));

    if (show) {
        if (main)
            main->setupCentralWidget(nullptr, false);
        // The floating window shows the view at one fixed size, so its height is locked there
        // instead of following the content; the hide branch unlocks it.
        view->setHeightLocked(true);
        view->setFixedSize(340, 328);
        view->setMaxHeight(328);
        if (m_shareChatWindow)
            m_shareChatWindow->setHistoryView(view);
    }

    if (!m_shareChatWindow) {
        auto *window = new KivoShareChatWindow(nullptr, 2);
        m_shareChatWindow = window;
        if (KivoChatEditToolBar *bar = window->toolbar()) {
            connect(bar, &KivoChatEditToolBar::sendMessageRequested, this, &KivoChatController::onSendMessageRequested);
            connect(bar, &KivoChatEditToolBar::inputOutOfLimitLength, this,
                    &KivoChatController::onInputOutOfLimitCount);
        }
        // Permission changes from before this window existed reached only the other bar, so the
        // new bar has to be given the current state. m_shareChatWindow must be set by then.
        applyCurrentChatPermission();
    }
    KivoShareChatWindow *window = m_shareChatWindow.data();

    if (!show) {
        window->setHistoryView(nullptr);
        window->hide();
        view->setHeightLocked(false);
        // The same size and maximum as in onInitView, so the strip can follow its content again
        // inside the main window.
        view->setFixedSize(330, 0);
        view->setMaxHeight(230);
        if (main)
            main->setupCentralWidget(view, true);
        return;
    }

    // Both coordinates at zero mean the window has not been placed yet. Once a position is stored,
    // later calls leave the window where it is, and the screen argument no longer has an effect.
    if (m_floatingX == 0 && m_floatingY == 0) {
        QScreen *target = screen ? screen : QGuiApplication::primaryScreen();
        KivoRoomControllerManager *manager = controllerManager();
        KivoRoomWindowController *windowController =
            manager ? manager->controller<KivoRoomWindowController>(QStringLiteral("0"), true) : nullptr;
        if (windowController && target) {
            const QPoint place = windowController->floatingWindowPosition(target);
            window->move(place);
            m_floatingX = place.x();
            m_floatingY = place.y();
        }
    }

    // Changing window flags hides a widget that is visible, so show must come after both changes.
    window->setWindowFlags(window->windowFlags() | Qt::WindowStaysOnTopHint);
    window->setWindowFlags(window->windowFlags() | Qt::Tool);
    window->setHistoryView(view);
    if (main)
        main->setupCentralWidget(nullptr, false);
    window->show();
    window->raise();
}

void KivoChatController::showChatTip(QWidget *widget, const QString &text)
{
    if (!widget)
        return;
    const QFontMetrics metrics(QToolTip::font());
    const int w = metrics.horizontalAdvance(text) + 10;
    const int h = metrics.height() + 14;
    // Nearly centres the tip, 10 pixels left of the middle. For a text 100 pixels wide, w is 110,
    // and over a bar of 244 the offset is 134 * 0.5 - 10 = 57. A tip at least as wide as the
    // widget starts at its left edge.
    const int offset = widget->width() > w ? int((widget->width() - w) * 0.5 - 10) : 0;
    const QPoint at = widget->mapToGlobal(QPoint(0, 0)) + QPoint(offset, -h);
    QToolTip::showText(at, text, widget, widget->rect(), 2000);
}
