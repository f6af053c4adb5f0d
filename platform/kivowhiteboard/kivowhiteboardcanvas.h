#pragma once
// One drawing canvas of the whiteboard library: a graphics scene that a view shows. The member
// draws on it with the manager's operation mode, shape, colours and sizes (free paths,
// rectangles, ellipses, text), erases shapes and undoes the last drawing step.

#include <QGraphicsScene>
#include <QList>
#include <QSharedPointer>
#include <QSize>
#include <QString>

class KivoWhiteboardManager;
class QGraphicsItem;
class QGraphicsSceneMouseEvent;

class KivoWhiteboardCanvas : public QGraphicsScene
{
    Q_OBJECT

public:
    KivoWhiteboardCanvas(quint64 id, const QString &name, const QSize &aspectRatio, bool blank,
                         KivoWhiteboardManager *manager);
    ~KivoWhiteboardCanvas() override;

    quint64 id() const;
    QString name() const;
    // The canvas size given at creation (its aspect).
    QSize aspectRatio() const;
    bool isBlank() const;

    void setContentDirection(Qt::Orientation direction);
    Qt::Orientation contentDirection() const;
    void ignoreContentDirection(bool ignore);
    bool isContentDirectionIgnored() const;
    void setViewSize(const QSize &size);
    QSize viewSize() const;

    // A text item is being edited.
    bool isDrawingText() const;
    // Removes every drawing, or the last drawing step.
    void clearGraphics();
    void undo();
    // The drawings, oldest first.
    QList<QGraphicsItem *> graphics() const;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    bool mayDraw() const;
    void updateShape(const QPointF &to);

    quint64 m_id;
    QString m_name;
    QSize m_aspectRatio;
    bool m_blank;
    KivoWhiteboardManager *m_manager;
    Qt::Orientation m_direction = Qt::Vertical;
    bool m_directionIgnored = false;
    QSize m_viewSize;
    QList<QGraphicsItem *> m_graphics;
    QGraphicsItem *m_drawing = nullptr;
    uint m_drawingGraphic = 0;
    QPointF m_start;
};

using WhiteboardCanvas = QSharedPointer<KivoWhiteboardCanvas>;
