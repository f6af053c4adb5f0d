#pragma once
// Inner part of the desktop video controller: the strip it made and the feeding of the room's
// video sources into it.

#include "settings/video/kivovideosourcemodel.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

class KivoDesktopVideoController;
class KivoDesktopVideoWindow;

class KivoDesktopVideoControllerPrivate : public QObject
{
    Q_OBJECT

public:
    explicit KivoDesktopVideoControllerPrivate(KivoDesktopVideoController *controller);
    ~KivoDesktopVideoControllerPrivate() override;

    QPointer<KivoDesktopVideoWindow> window;
    // Members whose stream the pull policy stopped (muted and not shown); their streams play
    // again once the policy pulls their video.
    QSet<QString> stoppedStreams;
    KivoDesktopVideoController *q = nullptr;

public slots:
    void updateVideoSources(videoSourceVector totalSeats, videoSourceVector lineSeats, videoSourceVector stageSeats);
};
