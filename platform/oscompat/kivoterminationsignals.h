#pragma once
// SIGTERM and SIGINT as a Qt signal on the thread that made the watch, so that a program asked
// to end leaves its event loop and ends the normal way (settings written, lock files removed)
// instead of being cut off wherever it was. The handler only writes one byte into a socket pair
// that a QSocketNotifier reads; everything else happens in the event loop.
//
// One watch per process: the handlers belong to the process, a second watch made while one
// exists installs nothing and never emits. Deleting the watch restores the default handling.

#include <QObject>

class QSocketNotifier;

class KivoTerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit KivoTerminationSignals(QObject *parent = nullptr);
    ~KivoTerminationSignals() override;

    // False when the handlers could not be installed (another watch exists, or no socket pair).
    bool isWatching() const { return m_notifier != nullptr; }

signals:
    void terminateRequested(int signalNumber);

private:
    void onReadable();
    QSocketNotifier *m_notifier = nullptr;
};
