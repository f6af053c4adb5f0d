#pragma once
// Factory of the video sources of one meeting (own camera, members' streams, shared video).
//
// Least form for now: no source and no video-sharing window factory exist yet; the room
// service creates it, asks it to register the own video parameters and tears it down; the
// post-enter initialisation only asks the room for its video-sharing modules.

#include "video/kivovideosourcemodel.h"

#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>

class KivoVideoSourceFactory : public QObject
{
    Q_OBJECT

public:
    explicit KivoVideoSourceFactory(QObject *parent);
    ~KivoVideoSourceFactory() override;

    // Ends the video-sharing window factory when it exists.
    void uninitialize();
    // Prepares the room's video sharing after entering; initializeFinished follows once.
    void initializePostEnter();
    // A copy of the sorted list of all video sources.
    QList<QSharedPointer<KivoVideoSourceModel>> videoSources() const;
    // The source with that id among all video sources, or null.
    QSharedPointer<KivoVideoSourceModel> queryVideoSource(const QString &id) const;
    // Whether the current screen-sharing source belongs to the own user.
    bool isSelfScreenSharing() const;

signals:
    void initializeFinished(bool succeed);
    // The seat order changed: all sources, the line seats and the stage seats.
    void refreshRequest(videoSourceVector totalSeats, videoSourceVector lineSeats, videoSourceVector stageSeats);

public slots:
    void onNeededRegisterSelfVideoParams();
};
