/*
 * Keeps a list of made-up screens with the index of the primary one and answers the source's
 * queries from them. The mutators update the list and the index first and emit afterwards, so a
 * slot that asks back sees the new state. The index is -1 exactly while the list is empty.
 */
#include "tests/support/kivofakescreens.h"

#include "platform/oscompat/kivoscreens.h"

KivoFakeScreens::KivoFakeScreens(const QList<KivoScreenInfo> &screens)
    : m_screens(screens)
    , m_primary(screens.isEmpty() ? -1 : 0)
{
    KivoScreens::installSource(this);
}

KivoFakeScreens::~KivoFakeScreens()
{
    // A source installed after this one stays in place when this one goes.
    if (KivoScreens::source() == this)
        KivoScreens::installSource(nullptr);
}

KivoScreenInfo KivoFakeScreens::screen(const QString &name, const QRect &geometry, qreal ratio)
{
    KivoScreenInfo info;
    info.name = name;
    info.geometry = geometry;
    // A 1920x1080 screen gets 1920x1040 available.
    info.availableGeometry = geometry.adjusted(0, 0, 0, -40);
    info.devicePixelRatio = ratio;
    return info;
}

QList<KivoScreenInfo> KivoFakeScreens::screens() const
{
    return m_screens;
}

int KivoFakeScreens::primaryIndex() const
{
    return m_primary;
}

QPoint KivoFakeScreens::cursorPosition() const
{
    return m_cursor;
}

// When names repeat, the first match wins; addScreen() does not check for duplicates.
int KivoFakeScreens::indexOf(const QString &name) const
{
    for (int i = 0; i < m_screens.size(); ++i) {
        if (m_screens.at(i).name == name)
            return i;
    }
    return -1;
}

void KivoFakeScreens::addScreen(const KivoScreenInfo &screen)
{
    m_screens.append(screen);
    if (m_primary < 0)
        m_primary = 0;
    emit screenAdded(screen);
}

bool KivoFakeScreens::removeScreen(const QString &name)
{
    const int index = indexOf(name);
    if (index < 0)
        return false;
    const KivoScreenInfo removed = m_screens.takeAt(index);
    const bool wasPrimary = index == m_primary;
    // Keeps the index on the same screen: with primary 2, removing screen 0 makes it 1, while
    // removing screen 3 leaves it at 2.
    if (m_screens.isEmpty())
        m_primary = -1;
    else if (wasPrimary)
        m_primary = 0;
    else if (index < m_primary)
        --m_primary;
    // The new primary is announced before the removal; when the last screen goes, only the removal
    // is.
    if (wasPrimary && m_primary >= 0)
        emit primaryScreenChanged(m_screens.at(m_primary));
    emit screenRemoved(removed);
    return true;
}

bool KivoFakeScreens::changeScreen(const KivoScreenInfo &screen)
{
    const int index = indexOf(screen.name);
    if (index < 0)
        return false;
    m_screens[index] = screen;
    emit screenChanged(screen);
    return true;
}

bool KivoFakeScreens::setPrimary(const QString &name)
{
    const int index = indexOf(name);
    if (index < 0)
        return false;
    if (index != m_primary) {
        m_primary = index;
        emit primaryScreenChanged(m_screens.at(index));
    }
    return true;
}

void KivoFakeScreens::setCursorPosition(const QPoint &pos)
{
    m_cursor = pos;
}
