#pragma once
// One video seat: a button-shaped widget holding a player (object name "video_player") that
// paints one video source, with the seat overlay as the player's scene. It turns the overlay's
// see-him-only and set-as-speaker requests into room calls and reports bad network quality of
// its source. GUI thread only.

#include "settings/video/kivovideosourcemodel.h"

#include <QPushButton>

class KivoVideoSourcePlayer;
class KivoVideoSourcePlayerSurface;

class KivoRoomVideoSeatCell : public QPushButton
{
    Q_OBJECT

public:
    KivoRoomVideoSeatCell(const int &surfaceStyle, QWidget *parent);
    ~KivoRoomVideoSeatCell() override;

    void attachSource(QSharedPointer<KivoVideoSourceModel> source);
    void detachSource();
    QSharedPointer<KivoVideoSourceModel> source() const;
    KivoVideoSourcePlayer *player() const;
    // The overlay, or null when the player's scene is not a seat overlay.
    KivoVideoSourcePlayerSurface *surface() const;
    void setSurfaceStyle(int style);

signals:
    void selfNetworkQualityBad();
    void networkQualityToastRequest();

public slots:
    void onSourceNetworkQualityChanged(bool good);

private:
    void onSetSpeechRequest(const QString &id);
    void onSeeHimRequest(bool confirm);

    KivoVideoSourcePlayer *m_player = nullptr;
};
