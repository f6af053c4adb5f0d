#pragma once
// Settings page of the microphone and the speaker: for each a device choice, a test button with a
// level meter and a volume slider with its value; for the microphone also automatic gain control
// and muting when joining a meeting.

#include "settings/kivosettingspage.h"

#include <QPointer>

class KivoDeviceStringListModel;
class KivoToolButton;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QSlider;

class KivoSettingsAudioPage : public KivoSettingsPage
{
    Q_OBJECT

public:
    explicit KivoSettingsAudioPage(QWidget *parent);
    ~KivoSettingsAudioPage() override;

    void setupUi() override;
    void retranslate() override;

    // Bind a combo to a device list model (both directions, one connection each).
    void setMicrophoneListModel(KivoDeviceStringListModel *model);
    void setSpeakerListModel(KivoDeviceStringListModel *model);
    // The test buttons show and drive the checked state of the actions.
    void attachMicrophoneTestAction(QAction *action);
    void attachSpeakerTestAction(QAction *action);
    void setMicrophoneVolumeRange(int minimum, int maximum, int step);
    void setSpeakerVolumeRange(int minimum, int maximum, int step);
    // Sets both test buttons' texts from their actions' checked states.
    void updateTestButtonTexts();

signals:
    void microphoneVolumeChangedRequested(int volume);
    void speakerVolumeChangedRequested(int volume);

public slots:
    void enableMicrophoneVolumeSlider(bool enabled);
    void setMicrophoneIndex(int index);
    void setMicrophoneDeviceVolume(int volume);
    // A level of 0..100 shown as 0..16 segments.
    void setMicrophoneCaptureVolumeWave(int volume);
    void enableMicrophoneAGC(bool enable);
    void attachAutoMutedEnterRoomAction(QAction *action);
    void setSpeakerListIndex(int index);
    void setSpeakerDeviceVolume(int volume);
    void setSpeakerCaptureVolumeWave(int volume);

private slots:
    void onMicrophoneAGCClicked(bool checked);

private:
    struct DeviceRow
    {
        QComboBox *combo = nullptr;
        KivoToolButton *testButton = nullptr;
        QProgressBar *levelBar = nullptr;
        QSlider *volumeSlider = nullptr;
        QLabel *volumeValue = nullptr;
        QPointer<QAction> testAction;
        QString missingText;                    // said where the machine has no such device
        QList<QMetaObject::Connection> modelWatch;
    };

    QWidget *createLevelMeter(QWidget *parent, DeviceRow &row);
    void createDeviceWidgets(QWidget *parent, DeviceRow &row, const QString &name);
    void attachTestAction(DeviceRow &row, QAction *action, const QString &idleText);
    static void showTestText(KivoToolButton *button, const QString &text);
    void watchDeviceList(DeviceRow &row);
    // Without a device of its kind the combo says so and the test cannot start (its tip says why).
    static void showDevicePresence(DeviceRow &row);
    static void setVolume(DeviceRow &row, int volume);
    static void setLevel(DeviceRow &row, int volume);

    QLabel *m_microphoneLabel = nullptr;
    DeviceRow m_microphone;
    QLabel *m_microphoneVolumeLabel = nullptr;
    QCheckBox *m_agcCheck = nullptr;
    QCheckBox *m_autoMutedCheck = nullptr;
    QLabel *m_speakerLabel = nullptr;
    DeviceRow m_speaker;
    QLabel *m_speakerVolumeLabel = nullptr;
    QPointer<QAction> m_autoMutedAction;
};
