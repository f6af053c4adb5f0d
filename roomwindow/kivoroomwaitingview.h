#pragma once
// The screen the meeting window shows while the own entry waits in the waiting room: a title,
// an explanatory line and a button to leave. Whether it is shown is the window's business; the
// view only reports the button.

#include <QFrame>

class QLabel;
class KivoToolButton;

class KivoRoomWaitingView : public QFrame
{
    Q_OBJECT

public:
    explicit KivoRoomWaitingView(QWidget *parent = nullptr);
    ~KivoRoomWaitingView() override;

    // The widget library's text notice on this view (also reachable by name).
    Q_INVOKABLE void showTextHUD(QString message);

signals:
    void leaveRoomRequest();

private:
    QLabel *m_title = nullptr;
    QLabel *m_description = nullptr;
    KivoToolButton *m_leave = nullptr;
};
