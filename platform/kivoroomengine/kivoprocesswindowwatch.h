#pragma once
// Follows the windows of the program whose window is being shared: a window that program opens
// later (a presentation opening its slide show, a player going full screen in a window of its
// own) is reported once, so that the share can move to it.

#include "platform/kivoroomengine/kivox11windowlist.h"

#include <QList>
#include <QSet>
#include <QVariantMap>

class KivoProcessWindowWatch
{
public:
    // Starts following the program that owns `shared` in the desktop's window list; nothing is
    // followed when the window or its program is not known.
    void start(quint32 shared, const QList<KivoX11Window> &windows);
    void stop();
    bool isActive() const;
    quint32 pid() const;

    // The windows of that program that are new since the last look, in list order.
    QList<KivoX11Window> update(const QList<KivoX11Window> &windows);

    // What the stream manager reports of a new window: "process_path", "handle", "window_title".
    static QVariantMap describe(const KivoX11Window &window);
    // The executable of a process of this user ("" when it cannot be read).
    static QString processPath(quint32 pid);

private:
    quint32 m_pid = 0;
    QSet<quint32> m_known;
};
