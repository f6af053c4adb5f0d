#pragma once
// The state of one managed window (a sharing module's window): id, sub type, title, user data,
// geometry, state, z-order, visibility and activation. Setters change the state silently
// unless asked to notify; the window bound to the model (KivoWindow::setWindowModel) emits the
// signals when the user changes it.

#include "platform/kivoutils/kivoutilsnamespace.h"

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSharedPointer>
#include <QSize>
#include <QVariant>
#include <functional>

KIVO_UTILS_BEGIN_NAMESPACE

class KivoWindowModel : public QObject
{
    Q_OBJECT
public:
    using ActivedFunc = std::function<bool()>;

    explicit KivoWindowModel(const QString &id);
    ~KivoWindowModel() override;

    QString id() const;
    QString subType() const;
    void setSubType(const QString &subType);
    QString title() const;
    void setTitle(const QString &title);
    QVariant userData() const;
    void setUserData(const QVariant &data);

    QPoint pos() const;
    void setPos(const QPoint &pos, bool notify = false);
    QSize size() const;
    void setSize(const QSize &size, bool notify = false);
    QRect geometry() const;
    // Qt::WindowState values (0 normal, 1 minimised, 2 maximised, 4 full screen).
    int windowState() const;
    void setWindowState(int state, bool notify = false);
    int zOrder() const;
    void setZOrder(int z, bool notify = false);
    bool isVisible() const;
    void setVisible(bool visible, bool notify = false);
    bool isEnabled() const;
    void setEnabled(bool enabled, bool notify = false);
    void setEnable(bool enabled, bool notify = false) { setEnabled(enabled, notify); }
    bool isAnimationEnabled() const;
    void setAnimationEnabled(bool enabled);
    QPoint restoredPos() const;
    void setRestoredPos(const QPoint &pos);
    QSize restoredSize() const;
    void setRestoredSize(const QSize &size);
    QSize minimumSize() const;
    void setMinimumSize(const QSize &size);
    QRect boundingRect() const;
    void setBoundingRect(const QRect &rect);
    bool isResizable() const;
    void setResizable(bool resizable);
    bool isMovable() const;
    void setMovable(bool movable);

    // Asked before the window is activated by the user; false keeps it where it is.
    void registerActivedFunc(const ActivedFunc &func);
    bool canActivate() const;

    // The user asked to close the window.
    void requestClose();
    // The user moved or resized the window.
    void userMoved(const QPoint &newPos, const QPoint &oldPos);
    void userResized(const QSize &size);

signals:
    void closed();
    // unchanged: the move ended where it began (nothing to report).
    void dragMoved(const QPoint &newPos, const QPoint &oldPos, bool unchanged);
    void dragResized(const QSize &size);
    void zOrderChanged(int newZ, int oldZ);
    void visibleChanged(bool visible);
    void enableChanged(bool enabled);
    void windowStateChanged(int newState, int oldState);
    // Any change of the stored state (for bound windows).
    void modelChanged();

private:
    QString m_id;
    QString m_subType;
    QString m_title;
    QVariant m_userData;
    QPoint m_pos;
    QSize m_size;
    int m_state = 0;
    int m_z = 0;
    bool m_visible = true;
    bool m_enabled = true;
    bool m_animation = false;
    QPoint m_restoredPos;
    QSize m_restoredSize;
    QSize m_minimumSize;
    QRect m_boundingRect;
    bool m_resizable = true;
    bool m_movable = true;
    ActivedFunc m_activedFunc;
};

using WindowModel = QSharedPointer<KivoWindowModel>;

KIVO_UTILS_END_NAMESPACE
