#pragma once
// The device lists of the settings model (KivoSettingsModel), a part of its private object:
// the cameras, microphones and speakers the device manager in use reports, each list led by
// the default-device entry; the list models of the settings pages follow them, including hot
// plug; the current device of each kind (its choice stored in the ini file), and the current
// microphone and speaker volumes and switches. The log lines carry the names of the settings
// model's operations. GUI thread only.

#include "settings/deviceentry.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

class KivoDeviceManager;
class KivoDeviceStringListModel;
class KivoSettingsModel;
class KivoSettingsModelPrivate;

class KivoSettingsDeviceLists : public QObject
{
    Q_OBJECT

public:
    enum class DeviceKind { Camera, Microphone, Speaker };

    KivoSettingsDeviceLists(KivoSettingsModel *model, KivoSettingsModelPrivate *owner);

    // Each list starts with the default-device entry.
    QVector<DeviceEntry> &entriesOf(DeviceKind kind);
    KivoDeviceStringListModel *listModelOf(DeviceKind kind);
    QString &currentIdOf(DeviceKind kind);
    // Present devices in list order, led by the default-device entry when two or more exist.
    static QVector<DeviceEntry> availableOf(const QVector<DeviceEntry> &entries);
    // Rewrites the model's rows when they differ from the names; true when it did.
    static bool refreshListModel(KivoDeviceStringListModel *model, const QVector<DeviceEntry> &available);
    static void updateEntry(QVector<DeviceEntry> &entries, const QString &id, const QString &name, int state);
    // Rebuilds the three lists from the device manager in use.
    void updateDeviceList();
    // Listens to hot plug and volume changes of the device manager in use (or stops).
    void connectDeviceSignals(bool connect);
    // The manager is going away: when it is the one listened to, nothing is connected any more.
    void forgetDeviceManager(KivoDeviceManager *devices);
    // The shared steps of making a device current, choosing one from a page and following hot
    // plug and volume notifications (function: the name the log lines carry).
    bool setCurrentDevice(DeviceKind kind, const QString &id, const char *function);
    void chooseDevice(DeviceKind kind, int index, const char *function);
    void onDeviceStateChanged(DeviceKind kind, const QString &id, const QString &name, int state, const char *function);
    void onDeviceVolumeChanged(DeviceKind kind, const QString &id, uint volume, bool muted, const char *function);
    bool setDeviceVolume(DeviceKind kind, int volume);
    // Applies a microphone or speaker to the device manager and reads its volume.
    void applyAudioDevice(DeviceKind kind, const QString &id);
    // Mutes the speaker while the speaker is switched off, unmutes it while on.
    void followSpeakerEnableState(const QString &id);
    // The three lists back to their default-device entry alone.
    void resetDeviceEntries();

    bool deviceSignalsConnected = false;
    // The device manager whose signals are connected.
    QPointer<KivoDeviceManager> connectedDeviceManager;
    QVector<DeviceEntry> cameraEntries;
    QVector<DeviceEntry> microphoneEntries;
    QVector<DeviceEntry> speakerEntries;
    QString currentCameraId;
    QString currentMicrophoneId;
    QString currentSpeakerId;
    int microphoneVolume = -1;
    int speakerVolume = -1;

private slots:
    void onCameraStateChanged_fromext(QString id, QString name, int state);
    void onMicrophoneStateChanged_fromext(QString id, QString name, int state);
    void onSpeakerStateChanged_fromext(QString id, QString name, int state);
    void onMicrophoneVolumeChanged_fromext(QString id, uint volume, bool muted);
    void onSpeakerVolumeChanged_fromext(QString id, uint volume, bool muted);

private:
    KivoSettingsModel *q = nullptr;
    KivoSettingsModelPrivate *w = nullptr;
};
