/*
 * Keeps at most one member visible by watching the members' show events. A member shown from
 * outside reaches showWidget through eventFilter, just as a direct call does, and the others are
 * hidden. Members are held as guarded pointers, so a destroyed widget simply drops out of
 * widgets().
 */
#include "platform/kivoutils/kivoexclusivewidgetgroup.h"

#include <QEvent>
#include <QWidget>

KivoExclusiveWidgetGroup::KivoExclusiveWidgetGroup(QObject *parent)
    : QObject(parent)
{
}

KivoExclusiveWidgetGroup::~KivoExclusiveWidgetGroup() = default;

void KivoExclusiveWidgetGroup::addWidget(QWidget *widget)
{
    if (!widget || widgets().contains(widget))
        return;
    m_widgets.append(widget);
    widget->installEventFilter(this);
    if (widget->isVisible())
        showWidget(widget);
}

void KivoExclusiveWidgetGroup::removeWidget(QWidget *widget)
{
    // Entries of destroyed widgets are cleared as well; running backwards keeps removeAt from
    // shifting entries not yet checked.
    for (int i = m_widgets.size() - 1; i >= 0; --i) {
        if (m_widgets.at(i) == widget || !m_widgets.at(i))
            m_widgets.removeAt(i);
    }
    if (widget)
        widget->removeEventFilter(this);
}

QList<QWidget *> KivoExclusiveWidgetGroup::widgets() const
{
    QList<QWidget *> out;
    for (const QPointer<QWidget> &w : m_widgets) {
        if (w)
            out.append(w);
    }
    return out;
}

QWidget *KivoExclusiveWidgetGroup::currentWidget() const
{
    // isVisible needs the ancestors shown too, so the result is null while the window is hidden.
    for (const QPointer<QWidget> &w : m_widgets) {
        if (w && w->isVisible())
            return w;
    }
    return nullptr;
}

void KivoExclusiveWidgetGroup::showWidget(QWidget *widget)
{
    // The flag keeps the show event raised by show() below from starting a second switch.
    m_switching = true;
    for (const QPointer<QWidget> &w : qAsConst(m_widgets)) {
        // isHidden reads the widget's own state, so switching also works before the parent is
        // shown.
        if (w && w != widget && !w->isHidden())
            w->hide();
    }
    if (widget && widget->isHidden())
        widget->show();
    m_switching = false;
    emit currentChanged(widget);
}

void KivoExclusiveWidgetGroup::hideAll()
{
    showWidget(nullptr);
}

bool KivoExclusiveWidgetGroup::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && !m_switching) {
        if (auto *w = qobject_cast<QWidget *>(watched))
            showWidget(w);
    }
    return QObject::eventFilter(watched, event);
}
