#pragma once
// The order of a join's work on the GUI thread: the media's first signalling (the own publisher
// in the media room, the members' feeds asked for and answered) goes before the meeting window
// is built, so that the network's and GStreamer's waits run while the window is made instead of
// after it. The remote room tells when the media of a join starts (mediaJoining()) and when that
// first signalling is done, failed or gave up (mediaSettled()); the program builds its meeting
// window through whenWindowMayBuild(), which runs it on a later turn of the event loop once the
// media settled, or after the bound, and at once when no media join is under way (the embedded
// room, a server without media, a grant that comes after the room). One pace per process, used
// on the GUI thread only.

#include <QObject>
#include <QPointer>

#include <functional>

class QTimer;

class KivoJoinPace : public QObject
{
    Q_OBJECT
public:
    static KivoJoinPace *instance();

    // The media of the room being joined begins to connect; its settling is awaited.
    void mediaJoining();
    // Its first signalling is done (or it failed, ended, or there is nothing to receive).
    void mediaSettled();
    bool isMediaJoining() const { return m_joining; }

    // Runs `then` (with `context` alive) once the media no longer goes first: at once when no
    // media join is under way, else queued after mediaSettled(), at the latest after boundMs.
    // A second call before the first ran replaces it.
    void whenWindowMayBuild(QObject *context, std::function<void()> then, int boundMs);

private:
    explicit KivoJoinPace(QObject *parent = nullptr);
    // Runs the waiting `then`: on a later turn of the event loop when queued, else now.
    void release(bool queued);

    bool m_joining = false;
    QPointer<QObject> m_context;
    std::function<void()> m_then;
    QTimer *m_bound;
};
