#pragma once
// The local preview stream: the own camera picture (or the test picture) and the
// microphone level, without sending anything to the room. It starts stopped with video
// and audio off; switching its video on (setVideoActive(true)) also starts it, so that
// a preview switched off and on again shows the picture.

#include "platform/kivoroomengine/kivostreammodelqt.h"

class KivoLocalStreamModel : public KivoStreamModelQt
{
    Q_OBJECT
public:
    KivoLocalStreamModel(const QString &userId, const QString &userName, QObject *parent = nullptr);
    ~KivoLocalStreamModel() override;

    void setVideoActive(bool active) override;

    // Silences the preview's sound (the level still moves).
    void muteSound(bool mute);
    bool isSoundMuted() const;

private:
    bool m_soundMuted = false;
};
