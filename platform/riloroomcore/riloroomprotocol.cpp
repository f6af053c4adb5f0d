/*
 * Translates the room's enums to their wire texts and back. Three tables, for intents, events and
 * controls, are built on first use and looked up in both directions, so writing and reading cannot
 * drift apart. A text no table holds reads as Unknown rather than failing, so callers have to test
 * for it. The sorting of intents into sharing and media works on the enum values alone.
 */
#include "platform/riloroomcore/riloroomprotocol.h"

#include <QHash>
#include <QMap>

namespace {

// One list of pairs fills both directions. QMap needs only an ordering of its keys, which an enum
// class has by itself.
template <typename E>
struct Names
{
    QMap<E, QString> text;
    QHash<QString, E> value;

    // Texts must differ within one table: insert() overwrites, so of two values with the same text
    // only the later one could be read back.
    Names(std::initializer_list<std::pair<E, const char *>> pairs)
    {
        for (const auto &p : pairs) {
            const QString t = QString::fromLatin1(p.second);
            text.insert(p.first, t);
            value.insert(t, p.first);
        }
    }
};

using Intent = RiloRoomProtocol::Intent;
using Event = RiloRoomProtocol::Event;
using Control = RiloRoomProtocol::Control;

// Built on the first call and only read afterwards. A new intent needs its row here; without one
// its name is a null string and its text reads as Unknown.
const Names<Intent> &intents()
{
    static const Names<Intent> names{
        {Intent::Join, "room_join"},
        {Intent::Leave, "room_leave"},
        {Intent::End, "room_end"},
        {Intent::Mute, "room_mute"},
        {Intent::Video, "room_video"},
        {Intent::Permissions, "room_permissions"},
        {Intent::Control, "room_control"},
        {Intent::Kick, "room_kick"},
        {Intent::Admit, "room_admit"},
        {Intent::Assistant, "room_assistant"},
        {Intent::Chat, "room_chat"},
        {Intent::ChatHistory, "room_chat_history"},
        {Intent::Command, "room_command"},
        {Intent::ModuleCreate, "room_module_create"},
        {Intent::ModuleDestroy, "room_module_destroy"},
        {Intent::ModuleSet, "room_module_set"},
        {Intent::ModuleCurrent, "room_module_current"},
        {Intent::Sharing, "room_sharing"},
        {Intent::Layout, "room_layout"},
        {Intent::CanvasPut, "room_canvas_put"},
        {Intent::CanvasRemove, "room_canvas_remove"},
        {Intent::CanvasClear, "room_canvas_clear"},
        {Intent::CanvasGet, "room_canvas_get"},
        {Intent::MediaTaken, "room_media_taken"},
        {Intent::MediaPublishing, "room_media_publishing"},
        {Intent::MediaSignal, "room_media_signal"},
    };
    return names;
}

const Names<Event> &events()
{
    static const Names<Event> names{
        {Event::MemberJoined, "member_joined"},
        {Event::MemberLeft, "member_left"},
        {Event::Kicked, "kicked"},
        {Event::MemberState, "member_state"},
        {Event::Controls, "controls"},
        {Event::Chat, "chat"},
        {Event::Command, "command"},
        {Event::Ended, "ended"},
        {Event::Snapshot, "snapshot"},
        {Event::ModuleAdded, "module_added"},
        {Event::ModuleRemoved, "module_removed"},
        {Event::ModuleChanged, "module_changed"},
        {Event::CurrentModule, "current_module"},
        {Event::Sharing, "sharing"},
        {Event::Layout, "layout"},
        {Event::Canvas, "canvas"},
    };
    return names;
}

// SupportWait has a row although it is not switchable, so controlOf("support_wait") succeeds;
// whoever switches controls must also consult switchableControls().
const Names<Control> &controls()
{
    static const Names<Control> names{
        {Control::Locked, "locked"},
        {Control::MuteAll, "mute_all"},
        {Control::CloseAllCamera, "close_all_camera"},
        {Control::AllowControlCamera, "allow_control_camera"},
        {Control::AllowControlMicrophone, "allow_control_microphone"},
        {Control::AllowControlChat, "allow_control_chat"},
        {Control::SupportWait, "support_wait"},
    };
    return names;
}

} // namespace

// value() gives a null string for a value without a row, such as Unknown, and adds nothing to the
// table.
QString RiloRoomProtocol::name(Intent intent) { return intents().text.value(intent); }
QString RiloRoomProtocol::name(Event event) { return events().text.value(event); }
QString RiloRoomProtocol::name(Control control) { return controls().text.value(control); }

RiloRoomProtocol::Intent RiloRoomProtocol::intentOf(const QString &name)
{
    return intents().value.value(name, Intent::Unknown);
}

RiloRoomProtocol::Event RiloRoomProtocol::eventOf(const QString &name)
{
    return events().value.value(name, Event::Unknown);
}

RiloRoomProtocol::Control RiloRoomProtocol::controlOf(const QString &name)
{
    return controls().value.value(name, Control::Unknown);
}

// A missing "event", or one that is no text, becomes an empty string and so Event::Unknown.
RiloRoomProtocol::Event RiloRoomProtocol::eventOf(const QJsonObject &body)
{
    return eventOf(body.value(QLatin1String("event")).toString());
}

const QStringList &RiloRoomProtocol::switchableControls()
{
    static const QStringList keys{name(Control::Locked),
                                  name(Control::MuteAll),
                                  name(Control::CloseAllCamera),
                                  name(Control::AllowControlCamera),
                                  name(Control::AllowControlMicrophone),
                                  name(Control::AllowControlChat)};
    return keys;
}

// RiloRoomSharing::apply() refuses whatever is not listed here, so a new sharing intent must be
// added to the cases as well as to the name table.
bool RiloRoomProtocol::isSharing(Intent intent)
{
    switch (intent) {
    case Intent::ModuleCreate:
    case Intent::ModuleDestroy:
    case Intent::ModuleSet:
    case Intent::ModuleCurrent:
    case Intent::Sharing:
    case Intent::Layout:
    case Intent::CanvasPut:
    case Intent::CanvasRemove:
    case Intent::CanvasClear:
    case Intent::CanvasGet:
        return true;
    default:
        return false;
    }
}

bool RiloRoomProtocol::isMedia(Intent intent)
{
    return intent == Intent::MediaTaken || intent == Intent::MediaPublishing || intent == Intent::MediaSignal;
}

QJsonObject RiloRoomIntent::toJson() const
{
    return QJsonObject{{QStringLiteral("call"), RiloRoomProtocol::name(call)}, {QStringLiteral("args"), args}};
}

// Never fails: a missing or unfamiliar "call" leaves Intent::Unknown, and "args" that is no object
// becomes an empty one. The caller decides what to do with them.
RiloRoomIntent RiloRoomIntent::fromJson(const QJsonObject &json)
{
    RiloRoomIntent intent;
    intent.call = RiloRoomProtocol::intentOf(json.value(QLatin1String("call")).toString());
    intent.args = json.value(QLatin1String("args")).toObject();
    return intent;
}
