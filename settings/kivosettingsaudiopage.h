#pragma once
// Settings page for microphone and speaker choice, volumes, level meters and gain control. For now the page has its id and title only; its widgets come
// with the page's own work.

#include "settings/kivosettingspage.h"

class QAction;

class KivoSettingsAudioPage : public KivoSettingsPage
{
    Q_OBJECT

public:
    explicit KivoSettingsAudioPage(QWidget *parent);
    ~KivoSettingsAudioPage() override;

    void retranslate() override;

    void attachMicrophoneTestAction(QAction *action);
    void attachSpeakerTestAction(QAction *action);
    void setMicrophoneVolumeRange(int minimum, int maximum, int step);
    void setSpeakerVolumeRange(int minimum, int maximum, int step);
    void updateTestButtonTexts();

signals:
    void microphoneVolumeChangedRequested(int volume);
    void speakerVolumeChangedRequested(int volume);

public slots:
    void setMicrophoneDeviceVolume(int volume);
    void setMicrophoneCaptureVolumeWave(int volume);
    void enableMicrophoneAGC(bool enable);
    void attachAutoMutedEnterRoomAction(QAction *action);
    void setSpeakerDeviceVolume(int volume);
    void setSpeakerCaptureVolumeWave(int volume);
};
