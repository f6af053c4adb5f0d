#pragma once
// Meeting controller of the video strip that floats on the desktop while the user shares the
// screen. Its main view is the frameless, draggable, always-on-top window that holds the strip;
// it feeds the strip with the room's video sources and steers stream pulling: the videos the
// strip shows are pulled with video, every other member's stream audio only, and a muted
// member whose video is not shown is not pulled at all.

#include "room/kivoroomcontroller.h"

#include <QSharedPointer>
#include <QStringList>

#include <functional>

class KivoDesktopVideoControllerPrivate;
class KivoDesktopVideoWindow;
class KivoStreamModelQt;

class KivoDesktopVideoController : public KivoRoomController
{
    Q_OBJECT

public:
    using PullVideoFunc = std::function<bool(QSharedPointer<KivoStreamModelQt> stream)>;

    explicit KivoDesktopVideoController(QObject *parent = nullptr);
    ~KivoDesktopVideoController() override;

    // Shows the strip at the top right of its screen and pulls only the shown videos.
    void showDesktopVideoWindow();
    // Pulls every video again and closes the strip (it is made anew on the next show).
    void hideDesktopVideoWindow();
    // For every member's main stream but the own one: video when pullVideo says so, else audio
    // only, and not at all for a muted member without video. Nothing while traffic is reduced.
    void setVideosOnlyPullAudio(PullVideoFunc pullVideo);
    // The strip, while the main view exists.
    KivoDesktopVideoWindow *desktopVideoWindow() const;

public slots:
    void onAdjustPullStreamStrategyRequest(QStringList idList);

protected slots:
    void onInitView() override;
    void viewDidInit() override;

private:
    void pullShownVideosOnly();

    friend class KivoDesktopVideoControllerPrivate;
    KivoDesktopVideoControllerPrivate *d;
};
