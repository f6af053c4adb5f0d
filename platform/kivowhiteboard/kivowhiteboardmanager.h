#pragma once
// The whiteboard manager of the whiteboard library: one per process, created on first use.
//
// initialize() answers initializeFinished as the library's seam says (success by default).
// Canvases are kept by name: createCanvas and destroyCanvas answer once, later, on the GUI
// thread, through their reply (error 0 = success; destroying a canvas that no longer exists
// answers kKivoWhiteboardErrorCanvasGone). The drawing settings (operation mode, shape, colours,
// sizes, whether the member may draw) apply to every canvas.
//
// The drawings are kept in the room (attachRoom: the room engine's canvas item manager of the
// meeting): every finished shape, text edit, erasure and undo goes to the room under the canvas
// name, and a canvas made under a name the room knows (a whiteboard opened again, a document's
// annotations, the same canvas after entering the meeting again) shows the room's drawing.
// While a canvas is open it follows the room: when the room announces that another member
// changed the canvas's drawings (KivoCanvasItemManager::itemsChanged), the canvas shows them
// at once (KivoWhiteboardCanvas::followRoomGraphics).
// The canvases are the room's as well: a canvas the room's modules show (another member's
// whiteboard or document, KivoCanvasItemManager::roomCanvases) exists here too, with the
// room's drawing, from the moment its module is in the room until the last module showing it
// goes (then canvasRemoved follows); the member's own canvases are made and destroyed by its
// own requests.

#include "platform/kivowhiteboard/kivowhiteboardcanvas.h"

#include <QColor>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QString>

#include <functional>

class KivoCanvasItemManager;

// Error codes of canvas requests.
constexpr int kKivoWhiteboardErrorCanvasGone = 120001101; // the canvas no longer exists
constexpr int kKivoWhiteboardErrorInvalidParam = 120001102; // no usable size or mode

// Operation modes and shape types.
constexpr uint kKivoWhiteboardModeSelect = 1;
constexpr uint kKivoWhiteboardModeDraw = 2;
constexpr uint kKivoWhiteboardModeErase = 3;
constexpr uint kKivoWhiteboardGraphicNone = 0;
constexpr uint kKivoWhiteboardGraphicPath = 1;
constexpr uint kKivoWhiteboardGraphicText = 2;
constexpr uint kKivoWhiteboardGraphicRect = 8;
constexpr uint kKivoWhiteboardGraphicEllipse = 16;

class KivoWhiteboardManager : public QObject
{
    Q_OBJECT

public:
    using CanvasReply = std::function<void(int error, quint64 id, QString name)>;

    static KivoWhiteboardManager *instance();

    // Prepares the boards of the entered room; initializeFinished(error) follows once, after
    // the call has returned (0 = success).
    void initialize();
    // Drops the drawn graphics of every board (the room connection was lost).
    void clearGraphics();
    // Closes every board of the meeting (the canvases go, without canvasRemoved); keepCache
    // keeps the boards' local data.
    void uninitialize(bool keepCache);

    // Starts creating the canvas `name` (mode 1; blank: a whiteboard, else a document's canvas);
    // false when not started (empty name). A canvas of that name that exists already is
    // answered with its id.
    bool createCanvas(const QString &name, uint mode, const QSize &size, bool blank, CanvasReply reply);
    // Starts destroying the canvas `name`; canvasRemoved(0, name) follows a success.
    bool destroyCanvas(const QString &name, CanvasReply reply);
    // Null while no canvas of that name exists.
    WhiteboardCanvas queryCanvas(const QString &name) const;
    QStringList canvasNames() const;

    void setOperationMode(uint mode);
    uint operationMode() const;
    void setCurrentGraphic(uint graphic);
    uint currentGraphic() const;
    void setGraphicColor(uint graphic, const QColor &color);
    QColor graphicColor(uint graphic) const;
    void setGraphicSize(uint graphic, uint size);
    uint graphicSize(uint graphic) const;
    void enableOperate(bool enable);
    bool isOperateEnabled() const;

    // The room that keeps the drawings (null: none; drawings live in the canvases only).
    void attachRoom(KivoCanvasItemManager *room);
    KivoCanvasItemManager *room() const;

    // --- library side --------------------------------------------------------------------------
    // A canvas removed by another member (canvasRemoved follows).
    bool removeRemoteCanvas(const QString &name);

signals:
    void initializeFinished(int error_code);
    // A canvas was removed by any member (error 0).
    void canvasRemoved(int error, QString name);

private:
    friend class KivoWhiteboardTesting;
    KivoWhiteboardManager();
    // ---- seam of the test face ----
    // A canvas created by another member.
    WhiteboardCanvas addRemoteCanvas(const QString &name, const QSize &size, bool blank);
    WhiteboardCanvas insertCanvas(const QString &name, const QSize &size, bool blank);
    // Makes the canvases the room shows and this library lacks, and takes away those it made
    // for the room that the room no longer shows.
    void followRoomCanvases();

    QMap<QString, WhiteboardCanvas> m_canvases;
    quint64 m_nextId = 1;
    uint m_operationMode = kKivoWhiteboardModeSelect;
    uint m_currentGraphic = kKivoWhiteboardGraphicNone;
    QMap<uint, QColor> m_colors;
    QMap<uint, uint> m_sizes;
    bool m_operateEnabled = true;
    QPointer<KivoCanvasItemManager> m_room;
    QSet<QString> m_roomCanvases; // canvases made because the room showed them
};
