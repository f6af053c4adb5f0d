#pragma once
// What the settings reach of the meeting layer, which builds on them: the camera page's preview
// player, the own video of the current meeting, the sharing kind of a member's stream and tips
// on the meeting windows. The meeting layer fills the table when its library is loaded
// (room/kivomeetingcreators); an entry left empty answers as if no meeting ran (no preview
// player: an empty frame in its place).

#include <QSharedPointer>

#include <functional>

class KivoVideoSourceModel;
class QString;
class QWidget;

struct KivoSettingsMeetingHooks
{
    // A video player for the camera preview (additive composition), a child of parent.
    std::function<QWidget *(QWidget *parent)> previewPlayer;
    // Shows source in a player made by previewPlayer (null: nothing).
    std::function<void(QWidget *player, QSharedPointer<KivoVideoSourceModel> source)> attachPreview;
    // The display mode of such a player (1 fits the picture, 2 fills the frame).
    std::function<void(QWidget *player, int mode)> setPreviewDisplayMode;
    // Stops presenting the own video source of the current meeting, found by the user's id.
    std::function<void(const QString &userId)> stopUserVideo;
    // The sub-type of the sharing module a member's auxiliary stream shows (1 or 2; 0 for none).
    std::function<int(const QString &userId)> sharingKindOfUser;
    // A tip on every meeting window; false when no meeting window takes it.
    std::function<bool(const QString &text)> showTipOnMeetingWindows;
};

// The one table of the program.
KivoSettingsMeetingHooks &kivoSettingsMeetingHooks();
