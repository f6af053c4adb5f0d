#pragma once
// A transparent widget that reports enter, leave and mouse buttons through callbacks, or
// hands every pointer event (mouse, wheel, hover, enter, leave, touch, context menu) to one
// handler.

#include <QEvent>
#include <QWidget>
#include <functional>

class KivoMouseArea : public QWidget
{
    Q_OBJECT
public:
    using Callback = std::function<void()>;
    using MouseCallback = std::function<void(QMouseEvent *event)>;
    using EventHandler = std::function<bool(QEvent *event)>;

    explicit KivoMouseArea(QWidget *parent = nullptr);
    ~KivoMouseArea() override;

    void setEnterCallback(const Callback &callback);
    void setLeaveCallback(const Callback &callback);
    void setPressCallback(const MouseCallback &callback);
    void setReleaseCallback(const MouseCallback &callback);
    // Sees every pointer event first; true consumes it. Events about the widget itself or its
    // window (resize, show, a modal window blocking it ...) stay here: a handler that forwards
    // to an ancestor would otherwise get them back through the ancestor's children.
    void setEventHandler(const EventHandler &handler);
    bool isHovered() const;

signals:
    void entered();
    void left();
    void clicked();

protected:
    bool event(QEvent *event) override;

private:
    static bool isPointerEvent(QEvent::Type type);

    Callback m_enter;
    Callback m_leave;
    MouseCallback m_press;
    MouseCallback m_release;
    EventHandler m_handler;
    bool m_hovered = false;
    bool m_pressed = false;
};
