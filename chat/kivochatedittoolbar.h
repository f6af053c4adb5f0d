#pragma once
// The chat input bar: the chat edit in a frame with a chat icon (clicking it asks to switch the
// room's chat permission), a badge that shows whether chatting is allowed, an arrow button that
// shows or hides the chat view, a "new" tag for unread messages and a send button (shown only
// in the compact layout of the floating chat window). It reports the edit's events as its own,
// with itself as the first argument.

#include "platform/kivoutils/kivowidget.h"

#include <QPointer>
#include <QTextDocumentFragment>

class KivoChatEdit;
class KivoToolButton;
class QAction;
class QFrame;
class QHBoxLayout;

class KivoChatEditToolBar : public KivoWidget
{
    Q_OBJECT

public:
    explicit KivoChatEditToolBar(QWidget *parent = nullptr);
    ~KivoChatEditToolBar() override;

    void setMaxChars(int chars);
    void setMaxBytes(int bytes);
    KivoChatEdit *chatEdit() const;
    // Empties the edit (a draft kept while chatting is forbidden goes too).
    void clearInput();
    // The room's chat permission: the edit takes input when privileged or allowed. While it
    // does not, it shows the host's tip as placeholder and keeps what was typed out of sight
    // until chatting is allowed again.
    void setChatPermission(bool privileged, bool allowed);
    // The action that shows or hides the chat view (its bool data: shown); the arrow button
    // triggers it and flips. Null does nothing.
    void setChatViewAction(QAction *action);
    // The floating chat window's layout: no chat icon, badge, separator or arrow; a send button.
    void useCompactLayout();

    void retranslateUi() override;

public slots:
    void showNewMessageTag(bool show);

signals:
    void sendMessageRequested(KivoChatEditToolBar *toolbar, QString content);
    void inputOutOfLimitLength(KivoChatEditToolBar *toolbar);
    void editFocusChanged(bool focus);
    void chatControlClicked(bool clicked);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QHBoxLayout *m_innerLayout = nullptr;
    QFrame *m_container = nullptr;
    KivoToolButton *m_chatIcon = nullptr;
    KivoToolButton *m_permissionBadge = nullptr;
    QFrame *m_separator = nullptr;
    KivoChatEdit *m_edit = nullptr;
    KivoToolButton *m_arrowButton = nullptr;
    KivoToolButton *m_newTag = nullptr;
    KivoToolButton *m_sendButton = nullptr;

    // While chatting is forbidden: what was typed before, restored when it is allowed again.
    bool m_inputBlocked = false;
    QTextDocumentFragment m_draft;
    QMetaObject::Connection m_chatViewConnection;
};
