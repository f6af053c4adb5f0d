#pragma once
// A transition of the login state machine: fires on a command event of its command number and
// tells the delegate what happened before the target state is entered.

#include <QAbstractTransition>

class IKivoLoginDelegate;

class KivoLoginTransition : public QAbstractTransition
{
    Q_OBJECT

public:
    KivoLoginTransition(int command, IKivoLoginDelegate *delegate);
    ~KivoLoginTransition() override;

protected:
    bool eventTest(QEvent *event) override;
    void onTransition(QEvent *event) override;

private:
    int m_command = 0;
    IKivoLoginDelegate *m_delegate = nullptr;
};
