/*
 * Stores the state of one window and announces changes through two kinds of signals. Setters that
 * signal store the value first and then emit modelChanged, so a slot that reads the model back
 * sees the new state; a few setters store without any signal. Where a setter takes notify, it
 * follows up with a specific signal, but only if the value differs from the old one. userMoved and
 * userResized store what the user did and emit the drag signals without modelChanged.
 */
#include "platform/kivoutils/kivowindowmodel.h"

KIVO_UTILS_BEGIN_NAMESPACE

KivoWindowModel::KivoWindowModel(const QString &id)
    : QObject(nullptr)
    , m_id(id)
{
}

KivoWindowModel::~KivoWindowModel() = default;

QString KivoWindowModel::id() const { return m_id; }
QString KivoWindowModel::subType() const { return m_subType; }
void KivoWindowModel::setSubType(const QString &subType) { m_subType = subType; }
QString KivoWindowModel::title() const { return m_title; }
void KivoWindowModel::setTitle(const QString &title) { m_title = title; emit modelChanged(); }
QVariant KivoWindowModel::userData() const { return m_userData; }
void KivoWindowModel::setUserData(const QVariant &data) { m_userData = data; }
QPoint KivoWindowModel::pos() const { return m_pos; }
QSize KivoWindowModel::size() const { return m_size; }
QRect KivoWindowModel::geometry() const { return QRect(m_pos, m_size); }
int KivoWindowModel::windowState() const { return m_state; }
int KivoWindowModel::zOrder() const { return m_z; }
bool KivoWindowModel::isVisible() const { return m_visible; }
bool KivoWindowModel::isEnabled() const { return m_enabled; }
bool KivoWindowModel::isAnimationEnabled() const { return m_animation; }
void KivoWindowModel::setAnimationEnabled(bool enabled) { m_animation = enabled; }
QPoint KivoWindowModel::restoredPos() const { return m_restoredPos; }
void KivoWindowModel::setRestoredPos(const QPoint &pos) { m_restoredPos = pos; }
QSize KivoWindowModel::restoredSize() const { return m_restoredSize; }
void KivoWindowModel::setRestoredSize(const QSize &size) { m_restoredSize = size; }
QSize KivoWindowModel::minimumSize() const { return m_minimumSize; }
void KivoWindowModel::setMinimumSize(const QSize &size) { m_minimumSize = size; emit modelChanged(); }
QRect KivoWindowModel::boundingRect() const { return m_boundingRect; }
void KivoWindowModel::setBoundingRect(const QRect &rect) { m_boundingRect = rect; emit modelChanged(); }
bool KivoWindowModel::isResizable() const { return m_resizable; }
void KivoWindowModel::setResizable(bool resizable) { m_resizable = resizable; emit modelChanged(); }
bool KivoWindowModel::isMovable() const { return m_movable; }
void KivoWindowModel::setMovable(bool movable) { m_movable = movable; emit modelChanged(); }

// modelChanged goes out even when pos equals the stored position; only dragMoved is filtered. That
// filter is why its last argument can be a constant false here.
void KivoWindowModel::setPos(const QPoint &pos, bool notify)
{
    const QPoint old = m_pos;
    m_pos = pos;
    emit modelChanged();
    if (notify && old != pos)
        emit dragMoved(pos, old, false);
}

void KivoWindowModel::setSize(const QSize &size, bool notify)
{
    const QSize old = m_size;
    m_size = size;
    emit modelChanged();
    if (notify && old != size)
        emit dragResized(size);
}

// Going from 0 to 2 with notify set emits modelChanged and then windowStateChanged(2, 0).
void KivoWindowModel::setWindowState(int state, bool notify)
{
    const int old = m_state;
    m_state = state;
    emit modelChanged();
    if (notify && old != state)
        emit windowStateChanged(state, old);
}

void KivoWindowModel::setZOrder(int z, bool notify)
{
    const int old = m_z;
    m_z = z;
    emit modelChanged();
    if (notify && old != z)
        emit zOrderChanged(z, old);
}

void KivoWindowModel::setVisible(bool visible, bool notify)
{
    const bool old = m_visible;
    m_visible = visible;
    emit modelChanged();
    if (notify && old != visible)
        emit visibleChanged(visible);
}

void KivoWindowModel::setEnabled(bool enabled, bool notify)
{
    const bool old = m_enabled;
    m_enabled = enabled;
    emit modelChanged();
    if (notify && old != enabled)
        emit enableChanged(enabled);
}

// Replaces the earlier function; an empty one lifts the restriction.
void KivoWindowModel::registerActivedFunc(const ActivedFunc &func)
{
    m_activedFunc = func;
}

bool KivoWindowModel::canActivate() const
{
    // With no function registered, activation is allowed. The short circuit also keeps an empty
    // std::function from being called, which would throw.
    return !m_activedFunc || m_activedFunc();
}

// Leaves the stored state alone, visibility included, so the actual closing is up to the slots
// connected to closed.
void KivoWindowModel::requestClose()
{
    emit closed();
}

// Emits even when nothing moved: equal positions set the third argument to true. oldPos is passed
// on as given, not compared with the stored position.
void KivoWindowModel::userMoved(const QPoint &newPos, const QPoint &oldPos)
{
    m_pos = newPos;
    emit dragMoved(newPos, oldPos, newPos == oldPos);
}

// Unlike setSize, this emits dragResized without comparing, so a repeated size is reported again.
void KivoWindowModel::userResized(const QSize &size)
{
    m_size = size;
    emit dragResized(size);
}

KIVO_UTILS_END_NAMESPACE
