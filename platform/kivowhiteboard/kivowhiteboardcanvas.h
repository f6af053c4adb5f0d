#pragma once
// One drawing canvas of the whiteboard library: a graphics scene that a view shows. The member
// draws on it with the manager's operation mode, shape, colours and sizes (free paths,
// rectangles, ellipses, text), erases shapes and undoes the last drawing step of the member's
// own: undo never takes away another member's drawing.
//
// Every drawing has an id and goes to the room that keeps the drawings (the manager's room): a
// shape when it is finished, a text when the member pauses writing it (kTextPauseMs) or turns to
// something else; an erased or undone drawing is taken out of the room too. fetchRoomGraphics
// (at creation) and loadGraphics bring in what the room keeps for the canvas's name, in the
// room's order, ahead of drawings the room does not know yet (loadGraphics asks the room only
// when the canvas is not in step with it already: it follows the room once it has read it); so
// undo goes on across closing, reopening and entering the meeting again (a drawing carries the
// id of the member who drew it). An erasure or undo the room refuses shows the drawing again
// where it stood; a drawing the room refuses to keep goes from the canvas again, so the member's
// board never shows what the others do not see. Drawings from the room are outside input: an item whose type, numbers or sizes
// make no sense is left out.
//
// followRoomGraphics keeps an open canvas in step with the others (the manager calls it when the
// room announces a change of the canvas's items): it shows the room's drawings in the room's
// order, adds and redraws those another member drew or changed, and takes away those another
// member erased, undid or cleared. The member's own drawings the
// room has not confirmed yet stay as they stand (the shape being drawn, the text being written,
// a drawing or an erasure on its way), so nothing the member is doing is lost or undone; the
// member's drawings that never reached the room (their put failed on the way, the connection
// down) go to the room again then, unless it has them, so every board ends with the room's
// drawing. Apart from those it sends nothing to the room.

#include <QGraphicsScene>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QSharedPointer>
#include <QSize>
#include <QString>
#include <QVariantMap>

class KivoWhiteboardManager;
class QGraphicsItem;
class QGraphicsSceneMouseEvent;
class QGraphicsTextItem;
class QTimer;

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
    // Removes every drawing from the canvas and from the room, so that they stay gone when the
    // canvas is made again or follows the room (a refusal of the room shows the room's again).
    void clearGraphics();
    // Removes every drawing from the canvas only (the room keeps them: loadGraphics shows them
    // again).
    void dropGraphics();
    // Removes the member's own last drawing, from the room too (nothing when the member has none).
    void undo();
    // The drawings, oldest first.
    QList<QGraphicsItem *> graphics() const;

    // The aspect the canvas content follows (the shown document's size).
    void setAspectRatio(const QSize &aspectRatio);
    // Ends the shape being drawn where it stands.
    void abortDrawing();
    bool isDrawing() const;
    // A selection being made is dropped: selectWillAbort, onSelectAbort (clears the selection),
    // selectDidAbort.
    void selectWillAbort();
    void onSelectAbort();
    void selectDidAbort();
    // Gives every view of the canvas the cursor of the current operation mode.
    void refreshCursor();
    // Asks the room for the canvas's drawings and adds those not shown yet (nothing without a
    // room).
    void fetchRoomGraphics();
    // The room's drawings for the canvas changed by another member's doing (see above); the
    // answer of a read of the room is shown the same way.
    void followRoomGraphics(const QList<QVariantMap> &items);
    // How long a text being written waits for more before it goes to the room.
    static constexpr int kTextPauseMs = 400;
    // A drawing as the room keeps it, and back (null for an item that makes no sense).
    static QVariantMap graphicToMap(const QGraphicsItem *item);
    static QGraphicsItem *graphicFromMap(const QVariantMap &map);
    // The id of a drawing of this canvas (empty for other items).
    static QString graphicId(const QGraphicsItem *item);

    // Loads the canvas's drawings from the library's store and lets the canvas load on its own
    // again; enableLoad(false) keeps it from loading on its own until then (its document is
    // still being loaded).
    void loadGraphics();
    void enableLoad(bool enable);
    bool isLoadEnabled() const;
    // How many loads ran.
    int loadCount() const;
    // While the room waits, nothing may be drawn.
    void onWaitStateChanged(bool waiting);
    bool isWaiting() const;
    // The canvas no longer counts as following the room (another room was attached, the room
    // waited): the next load reads the room again.
    void forgetRoomStep();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    bool mayDraw() const;
    // A new drawing of the member: gets its id and is kept in the canvas (not yet in the room).
    void adoptGraphic(QGraphicsItem *item);
    // The drawing goes to the room, or is taken out of it.
    void publishGraphic(QGraphicsItem *item);
    // `at`: where the drawing stood among the drawings, to show it there again when the room
    // refuses to take it out.
    void unpublishGraphic(QGraphicsItem *item, int at);
    // A drawing already taken out of the drawings goes from the canvas and from the room.
    void withdrawGraphic(QGraphicsItem *item, int at);
    void restoreGraphic(const QVariantMap &map, int at);
    // The room refused to keep the member's drawing: it goes from the canvas as well (unless a
    // later request about it is still on its way).
    void dropRefusedGraphic(const QString &id);
    // The member drew it (here, or with the same member id before).
    bool isOwn(const QGraphicsItem *item) const;
    // A text edit goes to the room after the pause, or at once (flushText) when the member turns
    // to something else.
    void publishTextSoon(QGraphicsTextItem *text);
    void flushText();
    // Whether the room's form of a drawing differs from the one shown.
    bool differsFromRoom(const QGraphicsItem *item, const QVariantMap &map) const;
    // The member's id in the room (empty outside one).
    QString selfId() const;
    // A drawing from the room put on the canvas (null, and logged, when it makes no sense).
    QGraphicsItem *addRoomGraphic(const QVariantMap &map);
    // The drawings become `ordered`, stacked in that order.
    void restack(const QList<QGraphicsItem *> &ordered);
    // The own request about drawing `id` went out, or was answered.
    void requestSent(const QString &id);
    void requestAnswered(const QString &id, bool kept);
    // A drawing the member is working on (the shape being drawn, the text being edited).
    bool isInHand(QGraphicsItem *item) const;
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
    bool m_loadEnabled = true;
    int m_loadCount = 0;
    bool m_waiting = false;
    // Drawings with own requests not answered yet (by id, how many).
    QHash<QString, int> m_inFlight;
    // Drawings the room is known to keep (fetched, followed, or an own put it confirmed).
    QSet<QString> m_roomKnown;
    // Drawings the member drew on this canvas.
    QSet<QString> m_own;
    // The member's drawings whose put never reached the room (the connection was down): they go
    // again when the canvas next follows the room (it came back), unless the room has them.
    QSet<QString> m_unsent;
    // The room's form of the drawings shown, as last compared: a change the room announces is
    // compared with it, not with each drawing written out again.
    QHash<QString, QVariantMap> m_roomForms;
    // The text whose edits wait for the pause, and the pause.
    QPointer<QGraphicsTextItem> m_pendingText;
    QTimer *m_textTimer = nullptr;
    // The room was read and the canvas follows it since.
    bool m_inStep = false;
    // The id of the room it read then.
    QString m_stepRoomId;
};

using WhiteboardCanvas = QSharedPointer<KivoWhiteboardCanvas>;
