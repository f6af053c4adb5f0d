#pragma once
// The small frameless chat window that floats above the desktop while the user shares the
// screen: a title row with the chat title and a close button, a container for the one chat
// history view (the chat controller moves it in and out) and an input bar of its own. The
// close button only hides the window and takes the history view out of the container.

#include "platform/kivoutils/kivowindow.h"

#include <QPointer>

class KivoChatEditToolBar;
class QLabel;
class QVBoxLayout;

class KivoShareChatWindow : public KivoWindow
{
    Q_OBJECT

public:
    // flags: the widget library's window flags.
    explicit KivoShareChatWindow(QWidget *parent = nullptr, Flags flags = 0);
    ~KivoShareChatWindow() override;

    // With a widget: adds it to the history container and remembers it. With null: takes the
    // remembered widget out of the container (it stays remembered, is neither hidden nor deleted).
    void setHistoryView(QWidget *view);
    QWidget *historyView() const;
    KivoChatEditToolBar *toolbar() const;

    void retranslateUi() override;

protected:
    void changeEvent(QEvent *event) override;

private:
    void onCloseClicked();

    QPointer<KivoChatEditToolBar> m_toolbar;
    QPointer<QWidget> m_historyView;
    QVBoxLayout *m_mainLayout = nullptr;
    QWidget *m_historyContainer = nullptr;
    QLabel *m_titleLabel = nullptr;
};
