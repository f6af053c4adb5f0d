#pragma once
// Shown in place of the meeting while the own entry waits in the waiting room: a title, a line
// of explanation and a button to leave. It only reports the button; the meeting window decides
// when it is shown.

#include <QFrame>
#include <QString>

class KivoToolButton;
class QLabel;

class KivoRoomWaitingView : public QFrame
{
    Q_OBJECT

public:
    explicit KivoRoomWaitingView(QWidget *parent);
    ~KivoRoomWaitingView() override;

    Q_INVOKABLE void showTextHUD(QString message);

signals:
    void leaveRoomRequest();

private:
    QLabel *m_title = nullptr;
    QLabel *m_description = nullptr;
    KivoToolButton *m_leaveButton = nullptr;
};
