/*
 * Holds window models in a list and finds them by id with a linear search. Adding a window puts it
 * above the others but does not make it active; activating sets its z-order and records its id.
 * Signals go out after the list or the active id has changed, so a slot sees the new state.
 */
#include "platform/kivoutils/kivowindowmanager.h"

KivoWindowManager::KivoWindowManager(int resizeMode, QObject *parent)
    : QObject(parent)
    , m_resizeMode(resizeMode)
{
}

KivoWindowManager::~KivoWindowManager() = default;

int KivoWindowManager::resizeMode() const
{
    return m_resizeMode;
}

WindowModel KivoWindowManager::addWindow(const QString &id, const QPoint &pos, const QSize &size, bool notify)
{
    if (WindowModel existing = queryWindowModel(id))
        return existing;
    WindowModel model = WindowModel::create(id);
    model->setPos(pos);
    model->setSize(size);
    int top = 0;
    for (const WindowModel &m : qAsConst(m_models))
        top = qMax(top, m->zOrder());
    // The first window gets 0; one added beside z-orders 0, 1 and 5 gets 6.
    model->setZOrder(m_models.isEmpty() ? 0 : top + 1);
    m_models.append(model);
    if (notify)
        emit windowAdded(model);
    return model;
}

WindowModel KivoWindowManager::queryWindowModel(const QString &id) const
{
    for (const WindowModel &m : m_models) {
        if (m->id() == id)
            return m;
    }
    return WindowModel();
}

WindowModel KivoWindowManager::removeWindow(const QString &id, bool notify)
{
    for (int i = 0; i < m_models.size(); ++i) {
        if (m_models.at(i)->id() == id) {
            WindowModel m = m_models.takeAt(i);
            // No other window becomes active in its place, and activeWindowChanged is not sent.
            if (m_active == id)
                m_active.clear();
            if (notify)
                emit windowRemoved(m);
            return m;
        }
    }
    return WindowModel();
}

void KivoWindowManager::removeAllWindows(bool notify)
{
    // The loop walks a copy, so a slot may add windows without disturbing it.
    const QList<WindowModel> models = m_models;
    m_models.clear();
    m_active.clear();
    if (notify) {
        for (const WindowModel &m : models)
            emit windowRemoved(m);
    }
}

QList<WindowModel> KivoWindowManager::windowModels() const
{
    return m_models;
}

bool KivoWindowManager::setActiveWindow(const QString &id, int z)
{
    WindowModel model = queryWindowModel(id);
    if (!model)
        return false;
    if (z < 0) {
        int top = 0;
        for (const WindowModel &m : qAsConst(m_models)) {
            // The window's own value is left out, or repeated activation would push it ever
            // higher: with others at 0 and 1 it gets 2 each time.
            if (m != model)
                top = qMax(top, m->zOrder());
        }
        z = top + 1;
    }
    model->setZOrder(z);
    if (m_active != id) {
        m_active = id;
        emit activeWindowChanged(id);
    }
    return true;
}

QString KivoWindowManager::activeWindowId() const
{
    return m_active;
}
