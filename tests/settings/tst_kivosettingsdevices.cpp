// The settings model's device lists: available lists, choosing and restoring a device, hot plug
// of cameras and speakers, volume notices and the hot-plug connection per device manager.
#include "app/kivosettingskeys.h"
#include "app/kivouitexts.h"
#include "platform/kivoroomengine/kivodevicemanager.h"
#include "platform/kivoroomengine/testing/kivoroomenginemediatesting.h"
#include "settings/kivodevicestringlistmodel.h"
#include "settings/kivosettingsmodel.h"
#include "settings/kivosettingsmodelprivate.h"
#include "tests/support/kivomodelprobe.h"
#include "tests/support/kivologcapture.h"

#include <QAction>
#include <QDir>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Raised in init() for each test, so every test gets a profile name of its own and does not read a
// device stored by an earlier one.
int g_profile = 0;

// Keeps the order of the entries, so comparing the result checks the order of the list as well as
// its contents.
QStringList idsOf(const QVector<DeviceEntry> &entries)
{
    QStringList ids;
    for (const DeviceEntry &entry : entries)
        ids.append(entry.id);
    return ids;
}

QString storedDevice(KivoSettingsModel *model, const QString &group)
{
    return model->privateModel()->store.value(group, kKivoSettingsDefaultDevice, QStringLiteral("<none>")).toString();
}

} // namespace

// Each test gets a new model with its own device manager and a test face built on that manager.
// Devices plugged through the face come out as the manager's signals, and after
// connectDeviceSignals(true) these reach the model's lists. Most tests plug first, build the
// lists, connect, and only then try hot plug.
class TestKivoSettingsDevices : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<KivoSettingsModel> m_model;
    std::unique_ptr<KivoRoomEngineMediaTesting> m_face;

    KivoSettingsModelPrivate *priv() { return m_model->privateModel(); }
    // Asked from the model on each call and not kept, because connectionBelongsToTheManager()
    // replaces the manager in mid-test.
    KivoDeviceManager *devices() { return m_model->deviceManager(); }

    // Plugs or unplugs a device and waits for the manager's notice of it.
    bool plug(const QString &kind, const QString &id, const QString &name, bool present)
    {
        // The spies must exist before the device is plugged, since the notice may arrive during
        // that very call.
        QSignalSpy cameras(devices(), &KivoDeviceManager::cameraStateChanged);
        QSignalSpy microphones(devices(), &KivoDeviceManager::microphoneStateChanged);
        QSignalSpy speakers(devices(), &KivoDeviceManager::speakerStateChanged);
        if (present)
            m_face->plugDevice(kind, id, name);
        else
            m_face->unplugDevice(kind, id);
        auto seen = [&] { return cameras.count() + microphones.count() + speakers.count() > 0; };
        // The notice may already be in, in which case there is no wait; otherwise the event loop
        // runs for up to 2000 ms. False means that no notice of any of the three kinds came.
        return seen() || QTest::qWaitFor(seen, 2000);
    }

private slots:
    void initTestCase()
    {
        // setPath() only affects QSettings objects created later, so it has to be called before
        // the first model opens its store.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                           QDir(qEnvironmentVariable("HOME")).filePath(".settings"));
        initUiTexts();
    }

    void init()
    {
        m_model = std::make_unique<KivoSettingsModel>(QStringLiteral("RiloDevices%1").arg(++g_profile), QVariantMap());
        // The manager has to be set up before the face below, which is given devices() in its
        // constructor.
        priv()->initVirtualDeviceManager();
        m_face = std::make_unique<KivoRoomEngineMediaTesting>(nullptr, devices(), nullptr);
    }

    void cleanup()
    {
        // The face was built on the model's manager, so it goes first, while that manager still
        // exists.
        m_face.reset();
        m_model.reset();
    }

    void listsStartWithTheDefaultEntry()
    {
        // Before the lists are built each holds its default-device entry, so hot plug can come first.
        QCOMPARE(priv()->devices->cameraEntries.size(), 1);
        QCOMPARE(priv()->devices->cameraEntries.first().name, kText_default_device);
        QVERIFY(priv()->devices->cameraEntries.first().id.isEmpty());

        // Works on a copy, so the entries added here do not get into the model's own list.
        QVector<DeviceEntry> entries{priv()->devices->cameraEntries};
        KivoSettingsDeviceLists::updateEntry(entries, "a", "A", 0);
        // With a single real device the default-device entry is left out, giving just "a". From
        // two devices on it is listed first, with its empty id, as the next check shows.
        QCOMPARE(idsOf(KivoSettingsDeviceLists::availableOf(entries)), QStringList{"a"});
        KivoSettingsDeviceLists::updateEntry(entries, "b", "B", 0);
        QCOMPARE(idsOf(KivoSettingsDeviceLists::availableOf(entries)), (QStringList{"", "a", "b"}));
        // The known id under another name is a new entry; the old one keeps its state.
        KivoSettingsDeviceLists::updateEntry(entries, "a", "A2", 0);
        KivoSettingsDeviceLists::updateEntry(entries, "a", "A", 1);
        // Entries are matched by id and name together. "a" as "A2" was appended behind the default
        // entry, "a" as "A" and "b", so its index is 3. State 1 then takes only the old "A" out of
        // the available list, and the remaining "a" is the one called "A2", now behind "b".
        QCOMPARE(entries.last().index, 3);
        QCOMPARE(idsOf(KivoSettingsDeviceLists::availableOf(entries)), (QStringList{"", "b", "a"}));
        QVERIFY(KivoSettingsDeviceLists::availableOf({}).isEmpty());
    }

    // When the camera in use disappears, the model has to fall back to the first entry still
    // available, announce that once and store it.
    void unpluggingTheCurrentCamera()
    {
        QVERIFY(plug("camera", "cam-a", "Camera A", true));
        QVERIFY(plug("camera", "cam-b", "Camera B", true));
        KivoModelProbe tester(m_model->cameraListModel());
        priv()->devices->updateDeviceList();
        priv()->devices->connectDeviceSignals(true);
        // The default entry and the two plugged cameras make at least three.
        QVERIFY(m_model->availableCameras().size() >= 3);
        QCOMPARE(m_model->availableCameras().first().id, QString());
        QVERIFY(m_model->setCurrentCamera("cam-a"));
        QCOMPARE(storedDevice(m_model.get(), kKivoSettingsCamera), QString("cam-a"));
        QVERIFY(!m_model->setCurrentCamera("cam-a")); // the same device again is no change

        QSignalSpy changed(m_model.get(), &KivoSettingsModel::currentCameraChanged);
        QVERIFY(plug("camera", "cam-a", "Camera A", false));
        // Read from the list and not written as a fixed id, because the first entry depends on
        // what is left: the default entry is dropped when only one camera remains.
        const QString first = m_model->availableCameras().first().id;
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toString(), first);
        QCOMPARE(m_model->currentCameraId(), first);
        QCOMPARE(storedDevice(m_model.get(), kKivoSettingsCamera), first);
        QVERIFY(!m_model->cameraListModel()->stringList().contains("Camera A"));
    }

    void unpluggingAnotherCameraFollowsTheDefault()
    {
        QVERIFY(plug("camera", "cam-a", "Camera A", true));
        QVERIFY(plug("camera", "cam-b", "Camera B", true));
        QVERIFY(plug("camera", "cam-c", "Camera C", true));
        priv()->devices->updateDeviceList();
        priv()->devices->connectDeviceSignals(true);
        // Choosing the empty id makes the default-device entry current, so the camera unplugged
        // below is not the one in use.
        QVERIFY(m_model->setCurrentCamera(QString()));
        QSignalSpy changed(m_model.get(), &KivoSettingsModel::currentCameraChanged);
        QSignalSpy index(m_model->cameraListModel(), &KivoDeviceStringListModel::updateIndex_toUI);
        KivoLogCapture log;
        QVERIFY(plug("camera", "cam-b", "Camera B", false));
        QCOMPARE(changed.count(), 0);
        // The choice stays the same, but the rows of the list have changed, so the page is told
        // its index again: 0, the place of the default entry.
        QCOMPARE(index.count(), 1);
        QCOMPARE(index.first().first().toInt(), 0);
        QVERIFY(log.contains("selected item not changed, force to set camera"));
        QCOMPARE(m_model->currentCameraId(), QString());
    }

    void presentDefaultSpeakerEmptiesTheChoice()
    {
        QVERIFY(plug("speaker", "spk-a", "Speaker A", true));
        priv()->devices->updateDeviceList();
        priv()->devices->connectDeviceSignals(true);
        // The result is not checked, because building a list with one speaker may have made it
        // current already and the call would then report no change. The id is compared instead.
        m_model->setCurrentSpeaker("spk-a");
        QCOMPARE(m_model->currentSpeakerId(), QString("spk-a"));
        // The system default arrives: the default-device entry is current from now on.
        m_face->setDefaultDevice("speaker", "spk-default");
        KivoLogCapture log;
        // The new speaker's id equals the system default set just before, and it is this match
        // that moves the choice away from spk-a.
        QVERIFY(plug("speaker", "spk-default", "Headset", true));
        QVERIFY(log.contains("[Settings][KivoSettingsModelPrivate::onSpeakerStateChanged_fromext] the new device == "
                             "default device"));
        // The field is empty because the default entry is chosen, while currentSpeakerId() below
        // resolves that to the id of the real device, spk-default.
        QVERIFY(priv()->devices->currentSpeakerId.isEmpty());
        QCOMPARE(m_model->currentSpeakerId(), QString("spk-default"));
        QVERIFY(log.contains("selected item not changed, force to set speaker"));
        // Another speaker arriving leaves the choice alone.
        QVERIFY(plug("speaker", "spk-b", "Speaker B", true));
        QVERIFY(priv()->devices->currentSpeakerId.isEmpty());
    }

    // Each row gives a device kind, an id and the two log lines expected when it becomes current:
    // one for storing the id, one for telling the listeners.
    void makingADeviceCurrentIsLogged_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("notified");
        QTest::newRow("camera") << "camera" << "cam-x"
                                << "[Settings][KivoSettingsModel::setCurrentCamera] set default camera id cam-x"
                                << "[Settings][KivoSettingsModel::setCurrentCamera] emit camera select changed, cam-x";
        QTest::newRow("microphone")
            << "microphone" << "mic-x"
            << "[Settings][KivoSettingsModel::setCurrentMicrophone] set default mic id mic-x"
            << "[Settings][KivoSettingsModel::setCurrentMicrophone] emit mic select changed and set notify";
        QTest::newRow("speaker")
            << "speaker" << "spk-x"
            << "[Settings][KivoSettingsModel::setCurrentSpeaker] set default speaker id spk-x"
            << "[Settings][KivoSettingsModel::setCurrentSpeaker] emit speaker select changed and set notify";
    }

    void makingADeviceCurrentIsLogged()
    {
        QFETCH(QString, kind);
        QFETCH(QString, id);
        QFETCH(QString, stored);
        QFETCH(QString, notified);
        QVERIFY(plug(kind, id, "Device X", true));
        priv()->devices->updateDeviceList();
        // Picks the setter that belongs to the row's kind. All three return true only if the
        // current device really changed.
        auto choose = [&](const QString &device) {
            return kind == "camera"       ? m_model->setCurrentCamera(device)
                   : kind == "microphone" ? m_model->setCurrentMicrophone(device)
                                          : m_model->setCurrentSpeaker(device);
        };
        // The list may have made the device current already: start from the default entry.
        QVERIFY(choose(QString()));
        // Capturing starts after the switch to the default entry, so the lines found below come
        // from choosing the row's device.
        KivoLogCapture log;
        QVERIFY(choose(id));
        QVERIFY2(log.contains(stored), qPrintable(stored));
        QVERIFY2(log.contains(notified), qPrintable(notified));
    }

    void restoreTheStoredChoice()
    {
        QVERIFY(plug("microphone", "mic-a", "Mic A", true));
        QVERIFY(plug("microphone", "mic-b", "Mic B", true));
        priv()->devices->updateDeviceList();
        const QVector<DeviceEntry> available = m_model->availableMicrophones();
        const int position = idsOf(available).indexOf("mic-b");
        // The position has to differ from 0, or the restored choice could not be told from the
        // fallback to the first row.
        QVERIFY(position > 0);

        // Stored and present: its position is chosen.
        priv()->store.setValue(kKivoSettingsMicrophone, kKivoSettingsDefaultDevice, "mic-b");
        QSignalSpy index(m_model->microphoneListModel(), &KivoDeviceStringListModel::updateIndex_toUI);
        KivoLogCapture log;
        // Passing -10 is no row but asks for the stored device: its id is looked up in the
        // available list and the position found is sent to the page.
        m_model->setCurrentMicrophone_fromui(-10);
        QCOMPARE(index.first().first().toInt(), position);
        QVERIFY(log.contains(QString("default mic exists, id: mic-b, index: %1").arg(position)));
        QCOMPARE(m_model->currentMicrophoneId(), QString("mic-b"));

        // Stored but gone: position 0.
        priv()->store.setValue(kKivoSettingsMicrophone, kKivoSettingsDefaultDevice, "mic-gone");
        // Both are emptied so that first() and contains() below speak of the second attempt only.
        index.clear();
        log.clear();
        m_model->setCurrentMicrophone_fromui(-10);
        QCOMPARE(index.first().first().toInt(), 0);
        QVERIFY(log.contains("[Settings][KivoSettingsModel::setCurrentMicrophone_fromui] default mic NOT exists, "
                             "use system default"));
        QCOMPARE(priv()->devices->currentMicrophoneId, available.first().id);

        // A page's choice by position.
        QSignalSpy changed(m_model.get(), &KivoSettingsModel::currentMicrophoneChanged);
        // Sent from the list model just as a page does after a user's choice, so the connection
        // from that signal to the model is tested too.
        emit m_model->microphoneListModel()->selectedIndexChanged_fromUI(position);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(m_model->currentMicrophoneId(), QString("mic-b"));
        // The size is one past the last valid row, the nearest index that has to be ignored.
        m_model->setCurrentMicrophone_fromui(available.size()); // outside the list: nothing
        QCOMPARE(changed.count(), 1);
    }

    // The manager's volume signal is emitted directly, so no real audio device has to change. The
    // enable action carries the state: the volume as its data, and muted as unchecked.
    void volumeNotices()
    {
        QVERIFY(plug("microphone", "mic-a", "Mic A", true));
        priv()->devices->updateDeviceList();
        priv()->devices->connectDeviceSignals(true);
        m_model->setCurrentMicrophone("mic-a");
        QCOMPARE(m_model->currentMicrophoneId(), QString("mic-a"));
        QAction *action = m_model->microphoneEnableAction();
        QSignalSpy volumes(m_model.get(), &KivoSettingsModel::currentMicrophoneVolumeChanged);
        QSignalSpy repaint(action, &QAction::changed);

        emit devices()->microphoneVolumeChanged("mic-a", 37, false);
        QCOMPARE(volumes.count(), 1);
        QCOMPARE(volumes.last(), (QVariantList{"mic-a", 37}));
        QCOMPARE(m_model->currentMicrophoneVolume(), 37);
        QCOMPARE(action->data().toInt(), 37);

        // The same volume muted: the action follows, no volume signal.
        emit devices()->microphoneVolumeChanged("mic-a", 37, true);
        QCOMPARE(volumes.count(), 1);
        QVERIFY(!action->isChecked());
        // One change for the new volume and at least one for the new check mark, as QAction emits
        // changed() for both.
        QVERIFY(repaint.count() >= 2);
        // Another device only reaches the lists.
        emit devices()->microphoneVolumeChanged("mic-other", 10, false);
        QCOMPARE(volumes.count(), 1);
    }

    void connectionBelongsToTheManager()
    {
        // Connected without building the lists first. Hot plug works all the same, because the
        // lists hold their default entry from the start.
        priv()->devices->connectDeviceSignals(true);
        QVERIFY(priv()->devices->deviceSignalsConnected);
        // The own manager goes and a new one comes: connecting again reaches the new one.
        priv()->unitVirtualDeviceManager();
        // The flag goes down together with the manager it spoke of, so that the next call connects
        // again and does not take the new manager for an already connected one.
        QVERIFY(!priv()->devices->deviceSignalsConnected);
        priv()->initVirtualDeviceManager();
        // The earlier face was built on the former manager; devices plugged through it would not
        // be noticed by the new one.
        m_face = std::make_unique<KivoRoomEngineMediaTesting>(nullptr, devices(), nullptr);
        priv()->devices->connectDeviceSignals(true);
        QVERIFY(priv()->devices->deviceSignalsConnected);
        QVERIFY(plug("camera", "cam-n", "Camera N", true));
        QVERIFY(m_model->cameraListModel()->stringList().contains("Camera N"));

        priv()->devices->connectDeviceSignals(false);
        // plug() still succeeds, because its spies listen to the manager directly. Only the way
        // from the manager to the lists is cut, so "Camera M" does not appear.
        QVERIFY(plug("camera", "cam-m", "Camera M", true));
        QVERIFY(!m_model->cameraListModel()->stringList().contains("Camera M"));

        // Without any manager only the log says so.
        priv()->unitVirtualDeviceManager();
        KivoLogCapture log;
        // With a null manager the call has to return without connecting anything, leaving just the
        // log line checked below.
        priv()->devices->connectDeviceSignals(true);
        QVERIFY(log.contains("device manager is null"));
    }
};

QTEST_MAIN(TestKivoSettingsDevices)
#include "tst_kivosettingsdevices.moc"
