#pragma once
// SIGTERM and SIGINT of rilo-server as a Qt signal on the main thread: the handler only writes
// one byte into a socket pair that a QSocketNotifier reads.

#include <QObject>

class QSocketNotifier;

class RiloServerSignals : public QObject
{
    Q_OBJECT
public:
    explicit RiloServerSignals(QObject *parent = nullptr);
    ~RiloServerSignals() override;

signals:
    void terminateRequested(int signalNumber);

private:
    void onReadable();
    QSocketNotifier *m_notifier = nullptr;
};
