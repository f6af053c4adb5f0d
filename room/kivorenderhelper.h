#pragma once
// Paces the painting of video: views and graphics scenes register once, and one timer asks the
// live ones to repaint at a fixed rate (15 per second). A widget is repainted only while it is
// visible and carries the dynamic property "render_enable" set to true; a video player only when
// its source has a frame it has not painted yet (the meeting layer, which owns the players, takes
// their repaint through IKivoSettingsMeetingHooks::renderTick). Entries are held weakly and
// dropped on the tick after their object is destroyed. GUI thread only.

#include <QObject>
#include <QPointer>
#include <QVector>

class QGraphicsScene;
class QTimer;
class QWidget;

class KivoRenderHelper : public QObject
{
    Q_OBJECT

public:
    // The parent is not used: the helper has no Qt parent and its owner deletes it.
    explicit KivoRenderHelper(QObject *parent);
    ~KivoRenderHelper() override;

    // Registers a widget or a scene once; anything else only starts the timer.
    void addWidget(QObject *object);

    bool isTicking() const;

protected slots:
    // One repaint pass: scenes first, then widgets.
    void renderTimeout();

private:
    int m_frameRate = 15;
    QVector<QPointer<QWidget>> m_widgets;
    QVector<QPointer<QGraphicsScene>> m_scenes;
    QTimer *m_timer = nullptr;
};
