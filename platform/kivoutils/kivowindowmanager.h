#pragma once
// Keeps the models of managed windows (sharing windows) by id, in a fixed order, with the
// active window on top.

#include "platform/kivoutils/kivowindowmodel.h"

#include <QList>
#include <QObject>

class KivoWindowManager : public QObject
{
    Q_OBJECT
public:
    explicit KivoWindowManager(int resizeMode = 2, QObject *parent = nullptr);
    ~KivoWindowManager() override;

    int resizeMode() const;
    // The model of the id, made when there is none yet (an existing one is returned unchanged).
    WindowModel addWindow(const QString &id, const QPoint &pos, const QSize &size, bool notify = false);
    WindowModel queryWindowModel(const QString &id) const;
    // The removed model, or null when there was none.
    WindowModel removeWindow(const QString &id, bool notify = false);
    void removeAllWindows(bool notify = false);
    // In the order windows were added.
    QList<WindowModel> windowModels() const;
    // Puts a window on top: its z-order becomes z (or one above the highest when z < 0).
    // False when there is no window of that id.
    bool setActiveWindow(const QString &id, int z = -1);
    QString activeWindowId() const;

signals:
    void windowAdded(const WindowModel &model);
    void windowRemoved(const WindowModel &model);
    void activeWindowChanged(const QString &id);

private:
    int m_resizeMode;
    QList<WindowModel> m_models;
    QString m_active;
};
