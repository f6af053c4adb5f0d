#pragma once
// What the settings layer reaches of the meeting layer, which builds on it: the camera page's
// preview player, the own video of the current meeting, the sharing kind of a member's stream,
// tips on the meeting windows and the repaint of the meeting's video players by the render
// helper. The meeting layer implements it (room/kivomeetingsettingshooks) and registers its one
// object when its library is loaded; nothing registered: the settings act as if no meeting ran
// (no preview player: an empty frame in its place). GUI thread only.

#include <QSharedPointer>
#include <QVector>

class KivoVideoSourceModel;
class QString;
class QWidget;

class IKivoSettingsMeetingHooks
{
public:
    virtual ~IKivoSettingsMeetingHooks() = default;

    // A video player for the camera preview (additive composition), a child of parent.
    virtual QWidget *createPreviewPlayer(QWidget *parent) = 0;
    // Shows source in a player made by createPreviewPlayer (null: nothing).
    virtual void attachPreview(QWidget *player, QSharedPointer<KivoVideoSourceModel> source) = 0;
    // The display mode of such a player (1 fits the picture, 2 fills the frame).
    virtual void setPreviewDisplayMode(QWidget *player, int mode) = 0;
    // Stops presenting the own video source of the current meeting, found by the user's id.
    virtual void stopUserVideo(const QString &userId) = 0;
    // The sub-type of the sharing module a member's auxiliary stream shows (1 or 2; 0 for none).
    virtual int sharingKindOfUser(const QString &userId) = 0;
    // A tip on every meeting window; false when no meeting window takes it.
    virtual bool showTipOnMeetingWindows(const QString &text) = 0;
    // Takes the repaint of the widgets that are the meeting layer's video players out of
    // `widgets` (the others stay for the caller): a player repaints only when its source has a
    // frame it has not painted yet, and the players of one pass are brought up to date first and
    // repainted together, so that what their overlays changed is painted with their frames.
    virtual void renderTick(QVector<QWidget *> &widgets) = 0;

    // The meeting layer's hooks; null while none are registered.
    static IKivoSettingsMeetingHooks *registered();
    // Put in place by the meeting layer (null takes them out again). The object lives as long as
    // the program.
    static void setRegistered(IKivoSettingsMeetingHooks *hooks);
};
