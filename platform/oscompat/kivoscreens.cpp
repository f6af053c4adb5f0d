/*
 * Answers screen questions from the current source and passes that source's changes on as its own
 * signals. Queries reach it through source(), which prefers an installed source and otherwise
 * makes the system one on demand. attach() connects the forwarding, and installSource() moves it
 * from one source to another.
 */
#include "platform/oscompat/kivoscreens.h"

#include "platform/oscompat/kivosystemscreensource.h"

KivoScreens::KivoScreens()
{
    qRegisterMetaType<KivoScreenInfo>();
}

KivoScreens *KivoScreens::instance()
{
    // Never deleted, so it stays valid while static objects are destroyed at exit.
    static KivoScreens *screens = new KivoScreens();
    return screens;
}

void KivoScreens::attach(KivoScreenSource *source)
{
    connect(source, &KivoScreenSource::screenAdded, this, [this](const KivoScreenInfo &screen) {
        emit screenAdded(screen);
        // The count is read back from the current source, so a source must update its list before
        // it emits.
        emit screenCountChanged(count());
    });
    connect(source, &KivoScreenSource::screenRemoved, this, [this](const KivoScreenInfo &screen) {
        emit screenRemoved(screen);
        emit screenCountChanged(count());
    });
    connect(source, &KivoScreenSource::screenChanged, this, &KivoScreens::screenChanged);
    connect(source, &KivoScreenSource::primaryScreenChanged, this, &KivoScreens::primaryScreenChanged);
}

void KivoScreens::installSource(KivoScreenSource *source)
{
    KivoScreens *self = instance();
    KivoScreenSource *previous = KivoScreens::source();
    if (previous == source)
        return;
    // Without this the replaced source would go on being forwarded. When nullptr arrives while the
    // system source is in use, it also keeps the attach below from doubling the connections.
    disconnect(previous, nullptr, self, nullptr);
    self->m_installed = source;
    if (source)
        self->attach(source);
    else if (self->m_system)
        self->attach(self->m_system);
}

KivoScreenSource *KivoScreens::source()
{
    KivoScreens *self = instance();
    if (self->m_installed)
        return self->m_installed.data();
    if (!self->m_system) {
        // Made on first use, once an application object exists to ask.
        self->m_system = new KivoSystemScreenSource(self);
        self->attach(self->m_system);
    }
    return self->m_system;
}

QList<KivoScreenInfo> KivoScreens::screens()
{
    return source()->screens();
}

int KivoScreens::count()
{
    return screens().size();
}

KivoScreenInfo KivoScreens::primaryScreen()
{
    KivoScreenSource *from = source();
    const QList<KivoScreenInfo> all = from->screens();
    const int index = from->primaryIndex();
    // An index of -1, or one past the list, gives the null info.
    return index >= 0 && index < all.size() ? all.at(index) : KivoScreenInfo();
}

KivoScreenInfo KivoScreens::screenAt(const QPoint &globalPos)
{
    for (const KivoScreenInfo &screen : screens()) {
        // A screen 1920 wide at x 0 holds 0 to 1919; 1920 belongs to its neighbour. Where
        // geometries overlap, the first in the list wins.
        if (screen.geometry.contains(globalPos))
            return screen;
    }
    return KivoScreenInfo();
}

KivoScreenInfo KivoScreens::screenUnderCursor()
{
    const KivoScreenInfo screen = screenAt(cursorPosition());
    return screen.isNull() ? primaryScreen() : screen;
}

KivoScreenInfo KivoScreens::screenOf(const QRect &globalRect)
{
    const KivoScreenInfo screen = screenAt(globalRect.center());
    return screen.isNull() ? primaryScreen() : screen;
}

QPoint KivoScreens::cursorPosition()
{
    return source()->cursorPosition();
}
