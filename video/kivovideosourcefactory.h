#pragma once
// Factory of the video sources of one meeting (own camera, members' streams, shared video).
//
// Least form for now: no source and no video-sharing window factory exist yet; the room
// service creates it, asks it to register the own video parameters and tears it down, and
// seats read its (empty) ordered list.

#include "video/kivovideosourcemodel.h"

#include <QObject>

class KivoVideoSourceFactory : public QObject
{
    Q_OBJECT

public:
    explicit KivoVideoSourceFactory(QObject *parent);
    ~KivoVideoSourceFactory() override;

    // Ends the video-sharing window factory when it exists.
    void uninitialize();

    // Every source in seat order.
    videoSourceVector videoSources() const;

public slots:
    void onNeededRegisterSelfVideoParams();

signals:
    // The seat order changed: all sources, the line seats and the stage seats.
    void refreshRequest(videoSourceVector totalSeats, videoSourceVector lineSeats, videoSourceVector stageSeats);

private:
    videoSourceVector m_videoSources;
};
