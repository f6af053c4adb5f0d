#pragma once
// The top-level windows of an X11 desktop (window manager's client list) with their titles,
// and what a window shows.
// Works only on the xcb platform; libxcb is opened at run time, so that nothing changes
// where it is missing. Elsewhere (Wayland, offscreen) the list is empty.

#include <QImage>
#include <QList>
#include <QString>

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

private:
    void *m_connection = nullptr;
};
