// Device lists, hot plug, volumes and mute in memory, volume observation and device errors.

#include "platform/kivoroomengine/kivodevicemanager.h"
#include "platform/kivoroomengine/testing/kivoroomenginemediatesting.h"
#include "platform/oscompat/kivotimescale.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QSemaphore>
#include <QtConcurrent>
#include <QtTest>

#include <functional>
#include <memory>

// A listing of the sound devices that waits for the test's go-ahead and counts its calls and
// the calls that overlapped another one.
struct GatedListing
{
    QSemaphore gate;
    QAtomicInt running;
    QAtomicInt calls;
    QAtomicInt overlaps;
    QAtomicInt stalled; // calls that waited in vain
    QAtomicInt returned;

    KivoAudioDeviceList operator()()
    {
        if (running.fetchAndAddOrdered(1) > 0)
            overlaps.ref();
        calls.ref();
        // Long enough that only a gate never opened counts, not a busy machine's slow test.
        if (!gate.tryAcquire(1, 30000))
            stalled.ref();
        running.deref();
        returned.ref();
        KivoAudioDeviceList list;
        list.microphones = QStringList{QStringLiteral("usb-mic")};
        list.speakers = QStringList{QStringLiteral("usb-out")};
        list.defaultMicrophone = QStringLiteral("usb-mic");
        list.defaultSpeaker = QStringLiteral("usb-out");
        return list;
    }
};

// Cameras listed from a list the test changes, the listings counted.
struct ScriptedCameras
{
    int listings = 0;
    QList<QPair<QString, QString>> plugged{{QStringLiteral("video0"), QStringLiteral("Built-in")}};

    void install(KivoRoomEngineMediaTesting &testing)
    {
        testing.setCameraListing([this] {
            ++listings;
            return plugged;
        });
    }
};

class TestKivoDeviceManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        kivoSetTimeScale(0.01);
    }

    void listsOfferACameraAndASpeakerButNoStandInMicrophone()
    {
        KivoDeviceManager devices;
        const auto cameras = devices.cameraList();
        QCOMPARE(cameras.value(KivoDeviceManager::kTestPatternCameraId), QStringLiteral("Test pattern"));
        QVERIFY(!devices.speakerList().isEmpty());
        QVERIFY(devices.speakerList().contains(devices.defaultSpeaker()));
        const auto microphones = devices.microphoneList();
        QVERIFY(microphones.isEmpty() ? devices.defaultMicrophone().isEmpty()
                                      : microphones.contains(devices.defaultMicrophone()));
        QVERIFY(cameras.contains(devices.currentCamera()));
        // No camera (or one that works) is not an error.
        QCOMPARE(devices.queryLastDeviceErrorState(QStringLiteral("camera")), 0);
        QCOMPARE(devices.queryLastDeviceErrorState(QStringLiteral("microphone")), 0);

        // A machine whose sound system lists nothing: a virtual speaker plays into nowhere, but
        // no microphone is made up (nothing could be heard from it).
        KivoRoomEngineMediaTesting testing(nullptr, &devices, nullptr);
        testing.setAudioDeviceListing([] { return KivoAudioDeviceList(); });
        QTRY_COMPARE(devices.speakerList().keys(), QStringList{KivoDeviceManager::kVirtualSpeakerId});
        QVERIFY(devices.microphoneList().isEmpty());
        QVERIFY(devices.defaultMicrophone().isEmpty());
    }

    void hotPlugIsAnnounced()
    {
        KivoDeviceManager devices;
        KivoRoomEngineMediaTesting testing(nullptr, &devices, nullptr);
        QSignalSpy cameras(&devices, &KivoDeviceManager::cameraStateChanged);
        QSignalSpy microphones(&devices, &KivoDeviceManager::microphoneStateChanged);
        QSignalSpy speakers(&devices, &KivoDeviceManager::speakerStateChanged);

        testing.plugDevice(QStringLiteral("camera"), QStringLiteral("usb-cam"), QStringLiteral("USB Camera"));
        QCOMPARE(cameras.count(), 0);
        QVERIFY(cameras.wait(30000));
        QCOMPARE(cameras.first(), (QList<QVariant>{QStringLiteral("usb-cam"), QStringLiteral("USB Camera"), 0}));
        QVERIFY(devices.cameraList().contains(QStringLiteral("usb-cam")));

        testing.plugDevice(QStringLiteral("microphone"), QStringLiteral("headset-in"), QStringLiteral("Headset"));
        testing.plugDevice(QStringLiteral("speaker"), QStringLiteral("headset-out"), QStringLiteral("Headset"));
        QTRY_COMPARE(microphones.count(), 1);
        QTRY_COMPARE(speakers.count(), 1);

        testing.unplugDevice(QStringLiteral("camera"), QStringLiteral("usb-cam"));
        QTRY_COMPARE(cameras.count(), 2);
        QCOMPARE(cameras.last(), (QList<QVariant>{QStringLiteral("usb-cam"), QStringLiteral("USB Camera"), 1}));
        QVERIFY(!devices.cameraList().contains(QStringLiteral("usb-cam")));

        // Polling finds nothing new: no further announcements.
        devices.refreshDevices();
        QCoreApplication::processEvents();
        QCOMPARE(cameras.count(), 2);
    }

    void camerasAreListedOncePerPoll()
    {
        KivoDeviceManager devices;
        KivoRoomEngineMediaTesting testing(nullptr, &devices, nullptr);
        testing.setPollingInterval(3600 * 1000); // polls only when the test asks
        ScriptedCameras scripted;
        int &listings = scripted.listings;
        QList<QPair<QString, QString>> &plugged = scripted.plugged;
        scripted.install(testing);
        QCOMPARE(listings, 1);
        KivoRoomEngineMediaTesting::settle(); // the change from the machine's cameras is announced
        QSignalSpy cameras(&devices, &KivoDeviceManager::cameraStateChanged);

        // Asking for the default camera, the current one or the list does not list the devices.
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(devices.defaultCamera(), QStringLiteral("video0"));
            QCOMPARE(devices.currentCamera(), QStringLiteral("video0"));
            QVERIFY(devices.cameraList().contains(QStringLiteral("video0")));
        }
        devices.setCurrentCamera(QString());
        QCOMPARE(listings, 1);

        // A camera plugged in before the first is seen at the next poll, and only then.
        plugged.prepend({QStringLiteral("video1"), QStringLiteral("USB Camera")});
        QCOMPARE(devices.defaultCamera(), QStringLiteral("video0"));
        devices.refreshDevices();
        QCOMPARE(listings, 2);
        QCOMPARE(devices.defaultCamera(), QStringLiteral("video1"));
        QVERIFY(cameras.wait(30000));
        QCOMPARE(cameras.count(), 1);
        QCOMPARE(cameras.first(), (QList<QVariant>{QStringLiteral("video1"), QStringLiteral("USB Camera"), 0}));

        // Without cameras the default is the test pattern.
        plugged.clear();
        devices.refreshDevices();
        QCOMPARE(devices.defaultCamera(), KivoDeviceManager::kTestPatternCameraId);
        QCOMPARE(devices.cameraList().keys(), QStringList{KivoDeviceManager::kTestPatternCameraId});
        testing.setCameraListing({});
    }

    void soundDevicesAreListedOffTheGuiThreadOneListingAtATime()
    {
        auto listing = QSharedPointer<GatedListing>::create();
        // A check that fails leaves no listing hanging for the next test.
        const auto open = qScopeGuard([listing] { listing->gate.release(1000000); });
        {
            KivoDeviceManager devices;
            KivoRoomEngineMediaTesting testing(nullptr, &devices, nullptr);
            QSignalSpy microphones(&devices, &KivoDeviceManager::microphoneStateChanged);
            QSignalSpy speakers(&devices, &KivoDeviceManager::speakerStateChanged);
            testing.setAudioDeviceListing([listing] { return (*listing)(); });
            testing.setPollingInterval(2);

            // While a listing hangs, the GUI thread goes on and polls start no second one.
            QTRY_COMPARE(listing->calls.loadAcquire(), 1);
            int ticks = 0;
            QTimer timer;
            connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
            timer.start(1);
            QTRY_VERIFY(ticks >= 30);
            QCOMPARE(listing->calls.loadAcquire(), 1);
            QCOMPARE(microphones.count(), 0);
            QVERIFY(!devices.microphoneList().contains(QStringLiteral("usb-mic")));

            // Its result is applied and announced on the GUI thread, also when a refresh comes
            // after the job ended and before the GUI thread heard of it.
            listing->gate.release();
            QVERIFY(KivoRoomEngineMediaTesting::waitForAudioListings(30000));
            QCOMPARE(listing->returned.loadAcquire(), 1);
            devices.refreshDevices();
            QTRY_VERIFY(devices.microphoneList().contains(QStringLiteral("usb-mic")));
            QCOMPARE(devices.defaultMicrophone(), QStringLiteral("usb-mic"));
            QCOMPARE(devices.speakerList().keys(), QStringList{QStringLiteral("usb-out")});
            QTRY_VERIFY(microphones.count() > 0);
            QTRY_VERIFY(speakers.count() > 0);
            QVERIFY(microphones.contains(QList<QVariant>{QStringLiteral("usb-mic"), QStringLiteral("usb-mic"), 0}));

            // Later listings find the same devices: nothing more is announced.
            const int announced = microphones.count() + speakers.count();
            listing->gate.release(1000);
            const int calls = listing->calls.loadAcquire();
            QTRY_VERIFY(listing->calls.loadAcquire() >= calls + 5);
            QCoreApplication::processEvents();
            QCOMPARE(microphones.count() + speakers.count(), announced);
            QCOMPARE(listing->overlaps.loadAcquire(), 0);
            QCOMPARE(listing->stalled.loadAcquire(), 0);
        }
        // A listing still running when the manager went away ends on its own.
        QTRY_COMPARE(listing->running.loadAcquire(), 0);
    }

    // Several managers never list at the same time; one made while a listing hangs is made at
    // once; one destroyed while its listing hangs leaves the others listing.
    void managersListOneAtATimeInTheProcess()
    {
        auto listing = QSharedPointer<GatedListing>::create();
        // A check that fails leaves no listing hanging for the next test.
        const auto open = qScopeGuard([listing] { listing->gate.release(1000000); });
        KivoDeviceManager first;
        KivoRoomEngineMediaTesting firstTesting(nullptr, &first, nullptr);
        firstTesting.setAudioDeviceListing([listing] { return (*listing)(); });
        firstTesting.setPollingInterval(2);
        QTRY_COMPARE(listing->calls.loadAcquire(), 1);

        auto second = std::make_unique<KivoDeviceManager>();
        QVERIFY(!second->microphoneList().isEmpty());
        KivoDeviceManager third;
        KivoRoomEngineMediaTesting thirdTesting(nullptr, &third, nullptr);
        {
            KivoRoomEngineMediaTesting testing(nullptr, second.get(), nullptr);
            testing.setAudioDeviceListing([listing] { return (*listing)(); });
            thirdTesting.setAudioDeviceListing([listing] { return (*listing)(); });
            testing.setPollingInterval(2);
        }
        thirdTesting.setPollingInterval(2);
        // Their listings wait for the one that hangs; the second manager goes meanwhile.
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
        timer.start(1);
        QTRY_VERIFY(ticks >= 30);
        second.reset();
        QCOMPARE(listing->calls.loadAcquire(), 1);

        listing->gate.release(1000);
        QTRY_VERIFY(third.microphoneList().contains(QStringLiteral("usb-mic")));
        QTRY_VERIFY(first.microphoneList().contains(QStringLiteral("usb-mic")));
        const int calls = listing->calls.loadAcquire();
        QTRY_VERIFY(listing->calls.loadAcquire() >= calls + 6);
        QCOMPARE(listing->overlaps.loadAcquire(), 0);
        QCOMPARE(listing->stalled.loadAcquire(), 0);
        firstTesting.setPollingInterval(100000);
        thirdTesting.setPollingInterval(100000);
        QTRY_COMPARE(listing->running.loadAcquire(), 0);
    }

    // Listings that hang (a sound backend that does not answer) take no thread of the shared
    // pool: the process's other background work goes on, also on a two-core machine, where
    // that pool has two threads.
    void hangingListingsLeaveTheSharedPoolFree()
    {
        auto listing = QSharedPointer<GatedListing>::create();
        QThreadPool *shared = QThreadPool::globalInstance();
        const int threads = shared->maxThreadCount();
        // A check that fails leaves no listing hanging for the next test.
        const auto open = qScopeGuard([listing, shared, threads] {
            listing->gate.release(1000000);
            shared->setMaxThreadCount(threads);
        });
        shared->setMaxThreadCount(2);
        KivoDeviceManager first;
        KivoDeviceManager second;
        KivoRoomEngineMediaTesting firstTesting(nullptr, &first, nullptr);
        KivoRoomEngineMediaTesting secondTesting(nullptr, &second, nullptr);
        firstTesting.setAudioDeviceListing([listing] { return (*listing)(); });
        secondTesting.setAudioDeviceListing([listing] { return (*listing)(); });
        firstTesting.setPollingInterval(2);
        secondTesting.setPollingInterval(2);
        QTRY_COMPARE(listing->calls.loadAcquire(), 1);
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
        timer.start(1);
        QTRY_VERIFY(ticks >= 30); // both managers have asked for their listings meanwhile

        auto done = QSharedPointer<QAtomicInt>::create(0);
        for (int i = 0; i < 4; ++i)
            QtConcurrent::run([done] { done->ref(); });
        QTRY_COMPARE(done->loadAcquire(), 4);
        QCOMPARE(listing->calls.loadAcquire(), 1);

        listing->gate.release(1000);
        QTRY_VERIFY(first.microphoneList().contains(QStringLiteral("usb-mic")));
        QTRY_VERIFY(second.microphoneList().contains(QStringLiteral("usb-mic")));
        QCOMPARE(listing->overlaps.loadAcquire(), 0);
        firstTesting.setPollingInterval(100000);
        secondTesting.setPollingInterval(100000);
        QVERIFY(KivoRoomEngineMediaTesting::waitForAudioListings(30000));
    }

    void volumesAndMuteInMemory()
    {
        KivoDeviceManager devices;
        const QString mic = devices.defaultMicrophone();
        const QString speaker = devices.defaultSpeaker();
        QSignalSpy micVolume(&devices, &KivoDeviceManager::microphoneVolumeChanged);
        QSignalSpy speakerVolume(&devices, &KivoDeviceManager::speakerVolumeChanged);

        QVERIFY(devices.microphoneVolume(mic) >= 0);
        QVERIFY(devices.microphoneVolume(QStringLiteral("no-such-device")) < 0);
        QVERIFY(devices.speakerVolume(QStringLiteral("no-such-device")) < 0);

        // Not observed: stored, not announced.
        devices.setMicrophoneVolume(mic, 30);
        QCOMPARE(devices.microphoneVolume(mic), 30);
        QCoreApplication::processEvents();
        QCOMPARE(micVolume.count(), 0);

        devices.startMicrophoneVolumeObserve(mic);
        devices.setMicrophoneVolume(mic, 130); // clamped
        QCOMPARE(devices.microphoneVolume(mic), 100);
        QVERIFY(micVolume.wait(30000));
        QCOMPARE(micVolume.first(), (QList<QVariant>{mic, 100u, false}));
        devices.stopMicrophoneVolumeObserve(mic);
        devices.setMicrophoneVolume(mic, 10);
        QCoreApplication::processEvents();
        QCOMPARE(micVolume.count(), 1);

        devices.startSpeakerVolumeObserve(speaker);
        devices.setSpeakerMute(speaker, true);
        QVERIFY(devices.isSpeakerMuted(speaker));
        QVERIFY(speakerVolume.wait(30000));
        QCOMPARE(speakerVolume.first().at(2).toBool(), true);
        devices.setSpeakerVolume(speaker, 55);
        QTRY_COMPARE(speakerVolume.count(), 2);
        QCOMPARE(speakerVolume.last(), (QList<QVariant>{speaker, 55u, true}));

        devices.enableMicrophone(false, false);
        devices.enableSpeaker(false);
        QVERIFY(!devices.isMicrophoneEnabled());
        QVERIFY(!devices.isSpeakerEnabled());
    }

    void theChosenCameraUnpluggedAndBack()
    {
        KivoDeviceManager devices;
        KivoRoomEngineMediaTesting testing(nullptr, &devices, nullptr);
        testing.setPollingInterval(3600 * 1000); // polls only when the test asks
        QList<QPair<QString, QString>> plugged{{QStringLiteral("video0"), QStringLiteral("Built-in")},
                                               {QStringLiteral("video1"), QStringLiteral("USB Camera")}};
        testing.setCameraListing([&] { return plugged; });
        KivoRoomEngineMediaTesting::settle();

        // A default the system names is taken only while it is listed.
        testing.setDefaultDevice(QStringLiteral("camera"), QStringLiteral("video2"));
        QCOMPARE(devices.defaultCamera(), QStringLiteral("video0"));
        testing.setDefaultDevice(QStringLiteral("camera"), QStringLiteral("video1"));
        QCOMPARE(devices.defaultCamera(), QStringLiteral("video1"));
        testing.setDefaultDevice(QStringLiteral("camera"), QString());

        devices.setCurrentCamera(QStringLiteral("video1"));
        KivoRoomEngineMediaTesting::settle();
        QSignalSpy current(&devices, &KivoDeviceManager::currentCameraChanged);

        // Unplugged: the default camera takes over.
        plugged.removeLast();
        devices.refreshDevices();
        QCOMPARE(devices.currentCamera(), QStringLiteral("video0"));
        QVERIFY(current.wait(30000));
        QCOMPARE(current.last().at(0).toString(), QStringLiteral("video0"));

        // Back: the chosen one again.
        plugged.append({QStringLiteral("video1"), QStringLiteral("USB Camera")});
        devices.refreshDevices();
        QCOMPARE(devices.currentCamera(), QStringLiteral("video1"));
        QVERIFY(current.wait(30000));
        QCOMPARE(current.last().at(0).toString(), QStringLiteral("video1"));
        QCOMPARE(current.count(), 2);
        testing.setCameraListing({});
    }

    // Polls list the cameras again only after the device folder changed, however often they
    // come; a camera whose node comes is seen and announced at the next poll, as before.
    void camerasAreListedAgainOnlyAfterTheDeviceFolderChanged()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString dev = root.filePath(QStringLiteral("dev"));
        QVERIFY(QDir().mkpath(dev));
        KivoDeviceManager devices;
        KivoRoomEngineMediaTesting testing(nullptr, &devices, nullptr);
        testing.setPollingInterval(3600 * 1000);
        testing.setDeviceFolders({dev});
        // Each poll lists the sound devices: their count tells how many polls went by.
        QAtomicInt polls;
        testing.setAudioDeviceListing([&polls] {
            polls.ref();
            return KivoAudioDeviceList();
        });
        ScriptedCameras scripted;
        int &listings = scripted.listings;
        QList<QPair<QString, QString>> &plugged = scripted.plugged;
        scripted.install(testing);
        QCOMPARE(listings, 1);
        KivoRoomEngineMediaTesting::settle();
        QSignalSpy cameras(&devices, &KivoDeviceManager::cameraStateChanged);
        const auto pollsGoBy = [&polls](int count) {
            const int from = polls.loadAcquire();
            return QTest::qWaitFor([&] { return polls.loadAcquire() >= from + count; }, 30000);
        };
        testing.setPollingInterval(2);

        // Nothing changed in the folder: no poll lists the cameras.
        QVERIFY(pollsGoBy(10));
        QCOMPARE(listings, 1);

        // What changes the folder, and the camera it brings: listed (and announced) at the next
        // poll, then not again.
        struct Step
        {
            const char *what;
            std::function<bool()> change;
        };
        const QString node = QDir(dev).filePath(QStringLiteral("video1"));
        const QVector<Step> steps{
            {"a node made", [&] { QFile file(node); return file.open(QIODevice::WriteOnly); }},
            {"its permissions changed",
             [&] { return QFile::setPermissions(node, QFileDevice::ReadOwner | QFileDevice::WriteOwner); }},
            {"a node removed", [&] { return QFile::remove(node); }},
            {"the folder removed", [&] { return QDir(dev).removeRecursively(); }},
            {"the folder made again", [&] { return QDir().mkpath(dev); }},
            {"a node made in the folder made again",
             [&] { QFile file(node); return file.open(QIODevice::WriteOnly); }},
        };
        for (const Step &step : steps) {
            plugged.append({QString::fromLatin1(step.what), QStringLiteral("Camera")});
            const int before = listings;
            const int announced = cameras.count();
            QVERIFY2(step.change(), step.what);
            QTRY_VERIFY2_WITH_TIMEOUT(listings > before, step.what, 30000);
            QTRY_VERIFY2_WITH_TIMEOUT(cameras.count() > announced, step.what, 30000);
            QCOMPARE(cameras.last().at(0).toString(), QString::fromLatin1(step.what));
            QVERIFY(devices.cameraList().contains(QString::fromLatin1(step.what)));
            // The change's reports are in: later polls list nothing.
            QVERIFY(pollsGoBy(3));
            const int settled = listings;
            QVERIFY(pollsGoBy(10));
            QVERIFY2(listings == settled, step.what);
        }

        // An explicit refresh lists them at once.
        const int before = listings;
        devices.refreshDevices();
        QCOMPARE(listings, before + 1);
        testing.setPollingInterval(3600 * 1000);
        QVERIFY(KivoRoomEngineMediaTesting::waitForAudioListings(30000));
        testing.setCameraListing({});
        testing.setAudioDeviceListing({});
    }

    // Polls list the sound devices again only after something that could have changed them: a
    // node of the sound cards' folder, the sound system's configuration (a file changed in place,
    // one made in its folders, the user's file made), or a change the sound server told of (then
    // also at the poll after); a device that came so is announced at the next poll. Where the
    // server's changes cannot be learnt every poll lists, as before.
    void soundDevicesAreListedAgainOnlyAfterAChange()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QDir dir(root.path());
        const QString snd = dir.filePath(QStringLiteral("snd"));
        const QString confd = dir.filePath(QStringLiteral("conf.d"));
        const QString system = dir.filePath(QStringLiteral("asound.conf"));
        const QString user = dir.filePath(QStringLiteral("asoundrc"));
        QVERIFY(QDir().mkpath(snd));
        QVERIFY(QDir().mkpath(confd));
        const auto append = [](const QString &path) {
            QFile file(path);
            return file.open(QIODevice::Append) && file.write("pcm.x { }\n") > 0;
        };
        QVERIFY(append(system));
        QVERIFY(append(QDir(confd).filePath(QStringLiteral("50-card.conf"))));

        // The microphone the machine has, set by the test, read by the listing's thread.
        struct Machine
        {
            QMutex lock;
            QString microphone = QStringLiteral("built-in");
            QAtomicInt listings;
        };
        auto machine = QSharedPointer<Machine>::create();
        KivoDeviceManager devices;
        KivoRoomEngineMediaTesting testing(nullptr, &devices, nullptr);
        testing.setPollingInterval(3600 * 1000);
        testing.setAudioDeviceListing([machine] {
            machine->listings.ref();
            QMutexLocker lock(&machine->lock);
            KivoAudioDeviceList list;
            list.microphones = QStringList{machine->microphone};
            list.speakers = QStringList{QStringLiteral("built-in-out")};
            return list;
        });
        // The server's count is asked at every poll: the questions tell how many polls went by.
        qint64 server = 7;
        int polls = 0;
        testing.setSoundServerChanges([&server, &polls] {
            ++polls;
            return server;
        });
        testing.setSoundFolders({snd}, {system, confd, user});
        devices.refreshDevices();
        QVERIFY(KivoRoomEngineMediaTesting::waitForAudioListings(30000));
        KivoRoomEngineMediaTesting::settle();
        QSignalSpy microphones(&devices, &KivoDeviceManager::microphoneStateChanged);
        const auto pollsGoBy = [&polls](int count) {
            const int from = polls;
            return QTest::qWaitFor([&] { return polls >= from + count; }, 30000);
        };
        testing.setPollingInterval(2);

        QVERIFY(pollsGoBy(10));
        QCOMPARE(machine->listings.loadAcquire(), 1);

        struct Step
        {
            const char *what;
            std::function<bool()> change;
            int listings; // how many the change brings; 0: at least one
        };
        const QString node = QDir(snd).filePath(QStringLiteral("pcmC1D0c"));
        const QString made = QDir(confd).filePath(QStringLiteral("60-bluetooth.conf"));
        const QVector<Step> steps{
            {"a node made", [&] { QFile file(node); return file.open(QIODevice::WriteOnly); }, 0},
            {"its permissions changed",
             [&] { return QFile::setPermissions(node, QFileDevice::ReadOwner | QFileDevice::WriteOwner); }, 0},
            {"a node removed", [&] { return QFile::remove(node); }, 0},
            {"the system's file changed in place", [&] { return append(system); }, 0},
            {"a file of the folder changed in place",
             [&] { return append(QDir(confd).filePath(QStringLiteral("50-card.conf"))); }, 0},
            {"a file made in the folder", [&] { return append(made); }, 0},
            {"the made file changed in place", [&] { return append(made); }, 0},
            {"the user's file made", [&] { return append(user); }, 0},
            {"the user's file changed in place", [&] { return append(user); }, 0},
            {"the user's file written anew under its name",
             [&] {
                 QSaveFile file(user);
                 return file.open(QIODevice::WriteOnly) && file.write("pcm.y { }\n") > 0 && file.commit();
             },
             0},
            {"the file written anew changed in place", [&] { return append(user); }, 0},
            {"a change the server told of", [&] { ++server; return true; }, 2},
        };
        for (const Step &step : steps) {
            {
                QMutexLocker lock(&machine->lock);
                machine->microphone = QString::fromLatin1(step.what);
            }
            const int before = machine->listings.loadAcquire();
            const int announced = microphones.count();
            QVERIFY2(step.change(), step.what);
            QTRY_VERIFY2_WITH_TIMEOUT(machine->listings.loadAcquire() > before, step.what, 30000);
            QTRY_VERIFY2_WITH_TIMEOUT(microphones.count() > announced, step.what, 30000);
            QVERIFY2(microphones.contains({QString::fromLatin1(step.what), QString::fromLatin1(step.what),
                                           KivoDeviceManager::kDevicePresent}),
                     step.what);
            QVERIFY(devices.microphoneList().contains(QString::fromLatin1(step.what)));
            // The change's reports are in: later polls list nothing.
            QVERIFY(pollsGoBy(3));
            const int settled = machine->listings.loadAcquire();
            QVERIFY(pollsGoBy(10));
            QVERIFY2(machine->listings.loadAcquire() == settled, step.what);
            if (step.listings > 0)
                QVERIFY2(settled - before == step.listings, step.what);
        }

        // The server's changes cannot be learnt: every poll lists.
        server = -1;
        const int before = machine->listings.loadAcquire();
        QVERIFY(pollsGoBy(20));
        QVERIFY(machine->listings.loadAcquire() >= before + 3);
        testing.setPollingInterval(3600 * 1000);
        QVERIFY(KivoRoomEngineMediaTesting::waitForAudioListings(30000));
        testing.setSoundServerChanges({});
        testing.setSoundFolders({}, {});
        testing.setAudioDeviceListing({});
    }

    void currentDevicesAndDefaults()
    {
        KivoDeviceManager devices;
        QSignalSpy camera(&devices, &KivoDeviceManager::currentCameraChanged);
        devices.setCurrentCamera(KivoDeviceManager::kTestPatternCameraId);
        QCOMPARE(devices.currentCamera(), KivoDeviceManager::kTestPatternCameraId);
        QVERIFY(camera.wait(30000));
        devices.setCurrentMicrophone(QString()); // empty = system default
        QCOMPARE(devices.currentMicrophone(), devices.defaultMicrophone());
        devices.setCurrentSpeaker(QString());
        QCOMPARE(devices.currentSpeaker(), devices.defaultSpeaker());
    }

    void errorsAndReset()
    {
        KivoDeviceManager devices;
        KivoRoomEngineMediaTesting testing(nullptr, &devices, nullptr);
        QSignalSpy errors(&devices, &KivoDeviceManager::deviceError);
        QSignalSpy resets(&devices, &KivoDeviceManager::deviceErrorStateReset);

        testing.deviceError(QStringLiteral("camera"), -3);
        testing.deviceError(QStringLiteral("microphone"), -6);
        QCOMPARE(devices.queryLastDeviceErrorState(QStringLiteral("camera")), -3);
        QCOMPARE(errors.count(), 0);
        QTRY_COMPARE(errors.count(), 2);
        QCOMPARE(errors.first(), (QList<QVariant>{QStringLiteral("camera"), -3}));

        // Client code emits the signal too.
        emit devices.deviceError(QStringLiteral("speaker"), -1);
        QCOMPARE(errors.count(), 3);

        testing.resetDeviceErrors();
        QCOMPARE(devices.queryLastDeviceErrorState(QStringLiteral("camera")), 0);
        QTRY_COMPARE(resets.count(), 2);
        QStringList names{resets.at(0).at(0).toString(), resets.at(1).at(0).toString()};
        names.sort();
        QCOMPARE(names, (QStringList{QStringLiteral("camera"), QStringLiteral("microphone")}));
    }
};

QTEST_MAIN(TestKivoDeviceManager)
#include "tst_kivodevicemanager.moc"
