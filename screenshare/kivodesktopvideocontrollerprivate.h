#pragma once
// Inner part of the desktop video controller: the strip it made and the feeding of the room's
// video sources into it.

#include "video/kivovideosourcemodel.h"

#include <QObject>
#include <QPointer>

class KivoDesktopVideoController;
class KivoDesktopVideoWindow;

class KivoDesktopVideoControllerPrivate : public QObject
{
    Q_OBJECT

public:
    explicit KivoDesktopVideoControllerPrivate(KivoDesktopVideoController *controller);
    ~KivoDesktopVideoControllerPrivate() override;

    QPointer<KivoDesktopVideoWindow> window;
    KivoDesktopVideoController *q = nullptr;

public slots:
    void updateVideoSources(videoSourceVector totalSeats, videoSourceVector lineSeats, videoSourceVector stageSeats);
};
