#pragma once
// The list model of one device kind (cameras, microphones or speakers) shown by the settings
// pages and menus: one row per available device name. Besides the rows it only carries the
// signals between the pages and the settings model: pages emit the _fromUI/_fromui ones, the
// settings model and the device tests the _toui ones.

#include <QStringListModel>

class KivoDeviceStringListModel : public QStringListModel
{
    Q_OBJECT

public:
    using QStringListModel::QStringListModel;

signals:
    void selectedIndexChanged_fromUI(int index);
    void updateIndex_toUI(int index);
    void enableMicrophoneAGC_fromui(bool checked);
    void microphoneAGCEnableStateChanged_toui(bool checked);
    void currentMicrophoneVolumeChanged_toui(int volume);
    void microphoneVolumeWave_toui(int volume);
    void cameraFlipEnableChanged_toui(bool enabled);
    void cameraFillModeChanged_toui(bool enabled);
    void cameraSharpnessChanged_toui(int index);
    void currentSpeakerVolumeChanged_toui(int volume);
    void speakerVolumeWave_toui(int volume);
};
