#pragma once
// A numbered state of the login state machine (1 idle, 2 logging in, 3 logged in); reports
// its number when it is entered.

#include <QState>

class KivoLoginState : public QState
{
    Q_OBJECT

public:
    KivoLoginState(int number, QState *parent);
    ~KivoLoginState() override;

    int number() const;

signals:
    void sigStateChanged(int currentState);

protected:
    void onEntry(QEvent *event) override;

private:
    int m_number = 0;
};
