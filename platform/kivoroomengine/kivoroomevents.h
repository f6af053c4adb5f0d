#pragma once
// The one way the room's events change the engine's models, for both faces: the embedded room
// applies the events its room core tells, the remote room those rilo-server pushes (member ids as
// the engine's; the remote room checks first that an event is about its room and keeps its
// transport's own state). Events of the room's words (RiloRoomProtocol::Event):
// "member_joined" adds the member, "member_left" takes it away; "member_state" changes a
// member's microphone, camera, permissions, role or waiting state (the own member's changes by
// itself too: they take effect here, not with the answer; a change of the own member by another
// member announced as such; the own member let in from the waiting room or sent back to it tells
// the room manager); "controls" switches the room controls (the own member's announced as its own
// switch, KivoRoomModelQt::applyControls); "chat" from another member is delivered (the own line stored); "command" reaches the
// custom commands; the sharing events (modules added, removed, changed, the current module, the
// sharing state, the layout, a canvas operation) reach the sharing-module and canvas managers and
// the room (a canvas operation of the own member, which its answer brings, keeps the drawing
// without announcing it; the own member's module made, changed or removed comes as the event the
// others get, from the sharing-module manager once the room answered, and so do its sharing
// state, current module and layout, from the room model: not announced as another member's); "kicked" removes the own member, "ended" ends the meeting (by another member: the
// room's end flag set by that member first, as the meeting windows expect). "snapshot" is the
// face's own (it brings the whole room).

#include <QJsonObject>
#include <QList>
#include <QSharedPointer>
#include <QVariant>

class KivoCanvasItemManager;
class KivoCustomCommandInterface;
class KivoMessageInterface;
class KivoMessageModelQt;
class KivoRoomManager;
class KivoSharingModuleManager;

class KivoRoomEvents
{
public:
    // The engine's parts the events change (they outlive this applier).
    struct Parts
    {
        KivoRoomManager *rooms = nullptr;
        KivoMessageInterface *chat = nullptr;
        KivoCustomCommandInterface *commands = nullptr;
        KivoSharingModuleManager *modules = nullptr;
        KivoCanvasItemManager *canvases = nullptr;
    };
    explicit KivoRoomEvents(const Parts &parts);

    void apply(const QJsonObject &event) const;
    void apply(const QList<QJsonObject> &events) const;

    // A member record of the room ({"id", "name", "role", "muted", ...}) as the room manager
    // applies it: its state without the id.
    static QVariantMap memberState(const QJsonObject &member);
    // A chat line of the room ({"id", "time", "from", "name", "text"}) as the chat keeps it.
    static QSharedPointer<KivoMessageModelQt> messageFrom(const QJsonObject &line);
    // The module properties the members change.
    static const QStringList &moduleProperties();

private:
    void applyState(const QString &userId, const QVariantMap &state, const QString &by) const;
    void applySharing(const QJsonObject &event) const;

    Parts m_parts;
};
