#pragma once
// The in-room controller of the meeting chat ("chat_simplified_view"). It owns the message
// model, the history strip (the central widget of its main window), the input bar that the
// meeting window places, the floating chat window used while the user shares the screen and
// the action that shows or hides the chat view. It sends through the room engine's message
// interface and follows every send result, resends failed messages, pages the history, adds
// the members' join and leave notices and applies the host's chat permission to the input bars.
// GUI thread only.

#include "room/kivoroomcontroller.h"

#include <QHash>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QVector>

class QTimer;

class KivoChatEditToolBar;
class KivoChatHistoryListModel;
class KivoChatHistoryView;
class KivoMessageModelQt;
class KivoShareChatWindow;
class QAction;
class QScreen;

class KivoChatController : public KivoRoomController
{
    Q_OBJECT

public:
    explicit KivoChatController(QObject *parent = nullptr);
    ~KivoChatController() override;

    // The input bar; built when missing and create is set, else null when missing.
    KivoChatEditToolBar *toolbar(bool create);
    bool historyViewHasFocus() const;
    bool inputEditHasFocus() const;
    // Moves the history view into the floating chat window and shows it on the screen (the
    // primary one when null), or hides the window and gives the view back to the main window.
    void showShareChatWindow(bool show, QScreen *screen = nullptr);
    // Null before the first showShareChatWindow.
    KivoShareChatWindow *shareChatWindow() const;

    // Readers for the meeting window and tests.
    KivoChatHistoryView *historyView() const;
    KivoChatHistoryListModel *model() const;
    QAction *chatViewAction() const;

signals:
    void updateChatViewRequested();

protected slots:
    void onMoreMessages(qulonglong minId, qulonglong maxId);
    void onReceiveMessages(bool history, QVector<QSharedPointer<KivoMessageModelQt>> messages);
    void onSendMessageRequested(KivoChatEditToolBar *toolbar, QString content);
    void onInputOutOfLimitCount(KivoChatEditToolBar *toolbar);
    void onResendMessageRequested(QSharedPointer<KivoMessageModelQt> message);
    void onRequireMoreMessage();
    void onMemberOnline(QString roomId, QString id, QString name, int role);
    void onMemberOffline(QString roomId, QString id, QString name, int role);
    void onAllowControlChatChanged(bool allowed, bool fromRemote);
    void onChatControlClicked(bool clicked);
    void onCurrentUserRoleChanged(int role);

protected:
    void onInitView() override;
    void loadView(int reason, int errorCode) override;
    void viewDidLoad(int reason, int errorCode) override;
    void viewWillUninit() override;
    void handleReconnect(int errorCode) override;

private:
    using Message = QSharedPointer<KivoMessageModelQt>;

    void addMemberNotice(const QString &userId, const QString &userName, const QString &text);
    // Applies the current room's chat permission; nothing without a room.
    void applyCurrentChatPermission();
    void requestHistory(qint64 id, uint count, bool flag);
    // The id of a successful send result: the big id, or the numeric id also given to the model.
    void storeSentId(const Message &message, bool isBigId, const QString &id);
    // Lines laid over the meeting fold away a few seconds after the last one came (not while
    // the pointer is on them or the user types); a new line unfolds them again unless the user
    // folded them, or the meeting shows shared content there (the input bar marks it unread).
    void restartLinesShown();
    void foldLines();
    void unfoldLinesFor(const QVector<Message> &messages);
    void setLinesShown(bool shown);
    bool overSharedContent();
    void hideCameraMenu();
    // A tool tip above the widget for 2 s; nothing without a widget.
    static void showChatTip(QWidget *widget, const QString &text);

    QPointer<KivoChatEditToolBar> m_toolbar;
    QPointer<KivoChatHistoryView> m_historyView;
    QPointer<KivoChatHistoryListModel> m_model;
    QPointer<KivoShareChatWindow> m_shareChatWindow;
    QPointer<QAction> m_chatViewAction;
    QTimer *m_linesTimer = nullptr;
    bool m_linesFolded = false;  // folded by the timer, not by the user
    bool m_settingLines = false; // the controller itself changes the chat view action
    int m_floatingX = 0;
    int m_floatingY = 0;
    QHash<uint, Message> m_pendingSends;
};
