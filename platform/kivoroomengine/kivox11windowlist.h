#pragma once
// The top-level windows of an X11 desktop (window manager's client list) with their titles,
// and what a window shows.
// Works only on the xcb platform; libxcb is opened at run time, so that nothing changes
// where it is missing. Elsewhere (Wayland, offscreen) the list is empty.
//
// Changes of windows (kept connection only): where the display has the DAMAGE extension (and
// libxcb-damage is there), the windows being followed (follow()) count as changed from the start
// of following, and then only once what they show changed, or they were mapped, unmapped, resized
// or destroyed, since they were last read with image(). Without it every window counts as changed
// at every look.

#include <QHash>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>
#include <cstdint>

struct KivoX11Window
{
    quint32 handle = 0;
    QString title;
    quint32 pid = 0; // of the program that owns it (_NET_WM_PID); 0 when unknown
};

class KivoX11WindowList
{
public:
    static bool isAvailable();
    // One look through a connection of its own.
    static QList<KivoX11Window> windows();
    static QImage windowImage(quint32 handle);

    // A connection to the display, kept while the object lives (for looking again and again);
    // not open where the platform is no X11. list and image may be called from any thread.
    KivoX11WindowList();
    ~KivoX11WindowList();
    KivoX11WindowList(const KivoX11WindowList &) = delete;
    KivoX11WindowList &operator=(const KivoX11WindowList &) = delete;
    bool isOpen() const;
    QList<KivoX11Window> list() const;
    // The contents of a window shown on the screen (also where others cover it, when a
    // compositing manager keeps them); null when it is minimised or withdrawn, or cannot be read.
    QImage image(quint32 handle) const;

    // True when the changes of windows can be followed on this connection.
    bool followsChanges() const;
    // Follows the changes of these windows from now on, and no longer those of others.
    void follow(const QSet<quint32> &handles);
    // Whether the window changed since image() last read it; true for a window not followed or
    // where changes cannot be followed.
    bool hasChanged(quint32 handle) const;

private:
    // Takes the display's events waiting on the connection: marks the followed windows they
    // tell of as changed. Called with m_lock held.
    void takeEvents() const;

    void *m_connection = nullptr;
    uint8_t m_damageEvent = 0; // first event code of the DAMAGE extension; 0 without it
    mutable QMutex m_lock;
    struct Followed
    {
        quint32 damage = 0;
        bool changed = true;
    };
    mutable QHash<quint32, Followed> m_followed;
};
