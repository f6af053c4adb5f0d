#pragma once
// Reads back, from what an X server shows, the moments a stamped test picture carries (two
// rows of KivoTestPictureSource::kStampColumns black or white blocks, the low 16 bits of the
// monotonic clock in ms and their inverse below): locate() grabs the whole screen until it
// finds the widest such picture shown, upright or mirrored; from start() to stop() a thread of
// its own, over a connection of its own, reads the two rows there about once a millisecond and
// keeps, for every moment seen for the first time, how long ago it was (ms). The first moment
// seen is left out: it may have been on the screen for a while already. When nothing could be
// read there for a second (the seats moved), it looks for the picture again.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

struct xcb_connection_t;

class KivoScreenStampReader
{
public:
    // The X display's name (e.g. ":75").
    explicit KivoScreenStampReader(const QByteArray &display);
    ~KivoScreenStampReader();

    // Grabs the screen until a stamped picture shows, up to timeoutMs: false with why.
    bool locate(int timeoutMs, QString *why);
    // Where the picture was found, for the report ("WxH at X,Y" of the stamp's rows).
    QString place() const;

    void start();
    void stop();
    std::vector<double> delaysMs() const;
    // Grabs that showed no valid stamp (a picture being painted over, a frame mid-update).
    int unreadable() const { return m_unreadable; }
    // How often the picture was looked for again while reading.
    int relocated() const { return m_relocated; }

private:
    struct Place
    {
        int left = 0;
        int width = 0;
        int upper = 0; // a row through the middle of the stamp's upper row of blocks
        int lower = 0; // the same row in the lower one
        bool mirrored = false;
    };
    // The stamp in two grabbed rows of the place's width, or -1.
    static int decode(const Place &place, const quint8 *upper, const quint8 *lower);
    // One grab of the whole screen: true when it shows a stamped picture (then read there).
    bool find(xcb_connection_t *connection);
    void run();

    QByteArray m_display;
    xcb_connection_t *m_connection = nullptr;
    Place m_place;
    std::thread m_thread;
    std::atomic<bool> m_running{false};
    std::atomic<int> m_unreadable{0};
    std::atomic<int> m_relocated{0};
    mutable std::mutex m_lock;
    std::vector<double> m_delays;
};
