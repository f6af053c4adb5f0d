/*
 * Turns a test's requests into calls on, or signals from, the stream manager, device manager and
 * media player it was given. Some requests act before they return; others are queued through
 * later() on this object's thread, and frames are posted to the media thread, so a test calls
 * settle() before it looks at the results of those. The queued functions hold guarded or weak
 * pointers and check them again when they run, because the target may be gone by then. The journal
 * functions only pass on to the interceptor, which the whole process shares.
 */
#include "platform/kivoroomengine/testing/kivoroomenginemediatesting.h"

#include "platform/kivoroomengine/kivodevicemanager.h"
#include "platform/kivoroomengine/kivodeviceoverrides.h"
#include "platform/kivoroomengine/testing/kivoroomengineinterceptortesting.h"
#include "platform/kivoroomengine/kivomediaplayer.h"
#include "platform/kivoroomengine/kivomediatypes.h"
#include "platform/kivoroomengine/kivomediathread.h"
#include "platform/kivoroomengine/kivoroomenginetypes.h"
#include "platform/kivoroomengine/kivostreammanager.h"
#include "platform/kivoroomengine/kivostreammodelqt.h"
#include "platform/kivoroomengine/kivothumbnaillist.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

// Takes no ownership: the three objects are kept as QPointer, which turns null when the object is
// destroyed. Each may also be null from the start; the methods that use it then do nothing or give
// an empty or false answer.
KivoRoomEngineMediaTesting::KivoRoomEngineMediaTesting(KivoStreamManager *streams, KivoDeviceManager *devices,
                                                       KivoMediaPlayer *player, QObject *parent)
    : QObject(parent)
    , m_streams(streams)
    , m_devices(devices)
    , m_player(player)
{
}

KivoRoomEngineMediaTesting::~KivoRoomEngineMediaTesting() = default;

KivoStreamManager *KivoRoomEngineMediaTesting::streamManager() const { return m_streams; }
KivoDeviceManager *KivoRoomEngineMediaTesting::deviceManager() const { return m_devices; }
KivoMediaPlayer *KivoRoomEngineMediaTesting::mediaPlayer() const { return m_player; }

// Null when the manager is gone or has no such stream for the member, so callers test the result
// before using it.
QSharedPointer<KivoStreamModelQt> KivoRoomEngineMediaTesting::stream(const QString &userId, bool mainStream) const
{
    return m_streams ? m_streams->queryUserStream(userId, mainStream) : QSharedPointer<KivoStreamModelQt>();
}

void KivoRoomEngineMediaTesting::settle()
{
    // Twice: what the GUI thread's events hand to the media thread comes back once more.
    for (int round = 0; round < 2; ++round) {
        // The order counts: sync() lets the media thread finish and post its results, and
        // processEvents() then delivers them. It delivers the events of the calling thread, so
        // this belongs on the GUI thread. A chain that changes threads more often than two rounds
        // cover needs another call.
        KivoMediaThread::sync();
        QCoreApplication::processEvents();
    }
}

// Queued even when called on this object's own thread, so the function never runs inside the call
// that asked for it, and functions run in the order they were handed in. With this object as the
// context, those still waiting are dropped when it is destroyed.
void KivoRoomEngineMediaTesting::later(std::function<void()> function)
{
    QMetaObject::invokeMethod(this, std::move(function), Qt::QueuedConnection);
}

QSharedPointer<KivoStreamModelQt> KivoRoomEngineMediaTesting::addStream(const QString &userId, const QString &userName,
                                                                        bool mainStream, bool testPicture)
{
    return m_streams ? m_streams->attachUserStream(userId, userName, mainStream, testPicture)
                     : QSharedPointer<KivoStreamModelQt>();
}

void KivoRoomEngineMediaTesting::removeStream(const QString &userId, bool mainStream)
{
    if (m_streams)
        m_streams->detachUserStream(userId, mainStream);
}

void KivoRoomEngineMediaTesting::announceStream(const QString &userId, bool mainStream)
{
    const auto s = stream(userId, mainStream);
    if (!s)
        return;
    QPointer<KivoStreamManager> manager(m_streams);
    // Only the id goes into the queued function, not the stream: the announcement does not keep
    // the stream alive, and it still goes out if the stream is removed before the event loop gets
    // there.
    const QString streamId = s->id();
    later([manager, streamId, userId] {
        if (!manager)
            return;
        emit manager->streamAdded(streamId, userId);
        emit manager->streamAttachToUser(userId);
    });
}

// RGB32 is opaque, so the colour's alpha has no effect. An empty size gives a null image, on which
// fill() does nothing.
QImage KivoRoomEngineMediaTesting::makeFrame(const QSize &size, const QColor &color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

bool KivoRoomEngineMediaTesting::pushFrame(const QString &userId, bool mainStream, const QImage &frame,
                                           int soundLevel, bool aboveThreshold)
{
    const auto s = stream(userId, mainStream);
    if (!s)
        return false;
    // A negative level, the default, means a frame without sound and leaves the stream's level as
    // it is; 0 is a real level and is set. It is set before this returns, so ahead of the frame,
    // which is only posted below.
    if (soundLevel >= 0)
        s->updateSoundLevel(soundLevel, aboveThreshold);
    // A weak pointer, so that a waiting frame does not keep a removed stream alive; such a frame
    // is dropped. The true returned below therefore means that the frame was posted, not that it
    // was delivered.
    QWeakPointer<KivoStreamModelQt> weak = s;
    KivoMediaThread::post([weak, frame] {
        if (const auto strong = weak.toStrongRef())
            strong->deliverFrame(frame);
    });
    return true;
}

// Acts on the stream directly instead of through later(). The result says only that the member has
// the stream, not that the level changed anything; the quality and stream state functions below
// answer in the same way.
bool KivoRoomEngineMediaTesting::pushSoundLevel(const QString &userId, bool mainStream, int level, bool aboveThreshold)
{
    const auto s = stream(userId, mainStream);
    if (s)
        s->updateSoundLevel(level, aboveThreshold);
    return bool(s);
}

bool KivoRoomEngineMediaTesting::pushQuality(const QString &userId, bool mainStream, int quality)
{
    const auto s = stream(userId, mainStream);
    if (s)
        s->setQuality(quality);
    return bool(s);
}

bool KivoRoomEngineMediaTesting::pushQualityDetails(const QString &userId, bool mainStream, const QVariantMap &details)
{
    const auto s = stream(userId, mainStream);
    if (!s)
        return false;
    // Automatic quality goes off first, as the engine's own statistics could otherwise replace the
    // details set next. Nothing in this class turns it on again for the stream.
    s->setAutomaticQuality(false);
    s->setQualityDetails(details);
    return true;
}

bool KivoRoomEngineMediaTesting::pushNetworkQuality(const QString &userId, bool mainStream, bool good)
{
    const auto s = stream(userId, mainStream);
    if (s)
        s->setNetworkQuality(good);
    return bool(s);
}

bool KivoRoomEngineMediaTesting::scriptPlayStates(const QString &userId, bool mainStream,
                                                  const QVector<QPair<int, int>> &steps)
{
    const auto s = stream(userId, mainStream);
    if (s)
        s->scriptPlayStates(steps);
    return bool(s);
}

// Looks the stream up now but changes its state from the event loop, unlike setStreamState(),
// which acts before it returns. True means that the change was queued; it is dropped if the stream
// goes away first.
bool KivoRoomEngineMediaTesting::setPlayState(const QString &userId, bool mainStream, int state, int error)
{
    const auto s = stream(userId, mainStream);
    if (!s)
        return false;
    QWeakPointer<KivoStreamModelQt> weak = s;
    later([weak, state, error] {
        if (const auto strong = weak.toStrongRef())
            strong->setPlayState(state, error);
    });
    return true;
}

bool KivoRoomEngineMediaTesting::setStreamState(const QString &userId, bool mainStream, int state)
{
    const auto s = stream(userId, mainStream);
    if (s)
        s->setStreamState(state);
    return bool(s);
}

void KivoRoomEngineMediaTesting::setMaxPlayStreamCount(int count)
{
    if (m_streams)
        m_streams->setMaxPlayStreamCount(count);
}

void KivoRoomEngineMediaTesting::pushSideInfo(const QString &streamId, int cmd, const QString &data)
{
    if (m_streams)
        m_streams->postMediaSideInfo(streamId, cmd, data);
}

void KivoRoomEngineMediaTesting::pushMediaSideInfo(const QString &streamId, quint64 moduleId, quint32 reserved)
{
    QJsonObject info;
    // Written as a string because a JSON number read as a double is exact only up to 2^53:
    // 9007199254740993 would come back as 9007199254740992. The 32-bit reserved value always fits.
    // Module 5 with reserved 7 gives {"module_id":"5","reserved":7}.
    info.insert(QStringLiteral("module_id"), QString::number(moduleId));
    info.insert(QStringLiteral("reserved"), double(reserved));
    pushSideInfo(streamId, kKivoSideInfoCmdModule, QString::fromUtf8(QJsonDocument(info).toJson(QJsonDocument::Compact)));
}

void KivoRoomEngineMediaTesting::plugDevice(const QString &kind, const QString &id, const QString &name)
{
    if (!m_devices)
        return;
    // The override has to be in place before refreshDevices(), as the refresh is what makes the
    // manager take it up. The same order holds for unplugging and hiding below.
    m_devices->overrides().extra[kind].insert(id, name);
    m_devices->refreshDevices();
}

// Removes only what plugDevice() added. The machine's own devices are not in this table;
// hideSystemDevices() takes those away, a whole kind at a time.
void KivoRoomEngineMediaTesting::unplugDevice(const QString &kind, const QString &id)
{
    if (!m_devices)
        return;
    m_devices->overrides().extra[kind].remove(id);
    m_devices->refreshDevices();
}

void KivoRoomEngineMediaTesting::hideSystemDevices(const QString &kind, bool hidden)
{
    if (!m_devices)
        return;
    // A set of kinds, not a count: hiding a kind twice is undone by a single call with false.
    QSet<QString> &kinds = m_devices->overrides().systemHidden;
    if (hidden)
        kinds.insert(kind);
    else
        kinds.remove(kind);
    m_devices->refreshDevices();
}

void KivoRoomEngineMediaTesting::setDefaultDevice(const QString &kind, const QString &id)
{
    if (!m_devices)
        return;
    // An empty id is stored like any other rather than removing the entry. Only for "camera" does
    // this function also tell the manager that the defaults changed; for other kinds it just
    // stores the id.
    m_devices->overrides().defaults.insert(kind, id);
    if (kind == QLatin1String("camera"))
        m_devices->defaultsChanged();
}

void KivoRoomEngineMediaTesting::setAudioDeviceListing(std::function<KivoAudioDeviceList()> listing)
{
    if (!m_devices)
        return;
    // A count of -1 says that changes cannot be learnt, which makes every poll call the listing;
    // otherwise a scripted list could change without a poll noticing. This replaces a count
    // function set earlier, so a test that wants both calls setSoundServerChanges() after this
    // one. An empty listing puts the usual count back too.
    if (listing)
        m_devices->setSoundServerChanges([] { return qint64(-1); });
    else
        m_devices->setSoundServerChanges({});
    m_devices->setAudioDeviceListing(std::move(listing));
}

void KivoRoomEngineMediaTesting::setSoundServerChanges(std::function<qint64()> changes)
{
    if (m_devices)
        m_devices->setSoundServerChanges(std::move(changes));
}

void KivoRoomEngineMediaTesting::setSoundFolders(const QStringList &folders, const QStringList &configuration)
{
    if (m_devices)
        m_devices->setSoundFolders(folders, configuration);
}

// Static, as the wait covers the listings of the whole process and not just those of this object's
// device manager.
bool KivoRoomEngineMediaTesting::waitForAudioListings(int timeoutMs)
{
    return KivoDeviceManager::waitForListings(timeoutMs);
}

void KivoRoomEngineMediaTesting::setCameraListing(std::function<QList<QPair<QString, QString>>()> listing)
{
    if (m_devices)
        m_devices->setCameraListing(std::move(listing));
}

void KivoRoomEngineMediaTesting::setPollingInterval(int ms)
{
    if (m_devices)
        m_devices->setPollingInterval(ms);
}

void KivoRoomEngineMediaTesting::setDeviceFolders(const QStringList &folders)
{
    if (m_devices)
        m_devices->setDeviceFolders(folders);
}

void KivoRoomEngineMediaTesting::deviceError(const QString &device, int code)
{
    if (m_devices)
        m_devices->reportDeviceError(device, code);
}

void KivoRoomEngineMediaTesting::resetDeviceErrors()
{
    if (m_devices)
        m_devices->flushDeviceErrorStates();
}

void KivoRoomEngineMediaTesting::setMicrophoneVolume(const QString &id, int volume)
{
    if (m_devices)
        m_devices->setMicrophoneVolume(id, volume);
}

void KivoRoomEngineMediaTesting::setSpeakerVolume(const QString &id, int volume)
{
    if (m_devices)
        m_devices->setSpeakerVolume(id, volume);
}

void KivoRoomEngineMediaTesting::mediaPlayState(int state)
{
    QPointer<KivoMediaPlayer> player(m_player);
    // Captures the guarded pointer rather than this object's member, and checks it when the event
    // loop gets here, as the player may be destroyed in between.
    later([player, state] {
        if (player)
            player->injectPlayState(state);
    });
}

void KivoRoomEngineMediaTesting::mediaDuration(qint64 total, qint64 current)
{
    QPointer<KivoMediaPlayer> player(m_player);
    later([player, total, current] {
        if (player)
            player->injectDuration(total, current);
    });
}

// Calls the player directly, unlike the play state and the duration: an error injected right after
// mediaPlayState() reaches the player before that state does.
void KivoRoomEngineMediaTesting::mediaError(int error)
{
    if (m_player)
        m_player->injectError(error);
}

void KivoRoomEngineMediaTesting::thumbnailStatus(int code, const QVariantMap &info)
{
    QPointer<KivoStreamManager> manager(m_streams);
    later([manager, code, info] {
        // Asked when the queued function runs, so a receiver that connects after the call but
        // before the event loop gets here still counts.
        if (manager && manager->isThumbnailStatusConnected())
            emit manager->thumbnailStatusChanged(code, info);
    });
}

// Returns the entry it built in any case, also when the manager is gone or addWindowSource()
// refuses the id, so a returned map does not prove that the window is in the list. Without an icon
// the key "icon_bits" is still there, holding an invalid QVariant.
QVariantMap KivoRoomEngineMediaTesting::addThumbnailWindow(int thumbnailId, const QString &title, quint64 handle,
                                                           const QImage &icon)
{
    QVariantMap entry{{QStringLiteral("thumbnail_id"), thumbnailId},
                      {QStringLiteral("handle"), qulonglong(handle)},
                      {QStringLiteral("window_title"), title},
                      {QStringLiteral("isScreen"), false},
                      {QStringLiteral("icon_bits"), icon.isNull() ? QVariant() : QVariant(KivoThumbnailList::pictureBits(icon))}};
    if (m_streams)
        addWindowSource(m_streams->thumbnailList(), entry);
    return entry;
}

void KivoRoomEngineMediaTesting::removeThumbnailWindow(int thumbnailId)
{
    if (m_streams)
        removeWindowSource(m_streams->thumbnailList(), thumbnailId);
}

void KivoRoomEngineMediaTesting::addWindowSource(KivoThumbnailList *list, const QVariantMap &entry)
{
    // An entry without the key reads as id 0. Ids below the first window id are ignored without a
    // notice.
    const int thumbnailId = entry.value(QStringLiteral("thumbnail_id")).toInt();
    if (thumbnailId < KivoThumbnailList::kFirstWindowId)
        return;
    // Keeps each id once among the window sources: adding one that is already there replaces it,
    // and while notifications are on the listener is told of the removal first and then of the
    // addition.
    removeWindowSource(list, thumbnailId);
    // The entry goes into both lists in the same form, because removal finds it in m_entries by
    // comparing the whole map.
    list->m_windowSources.append(entry);
    list->m_entries.append(entry);
    if (list->m_notifying)
        list->notifyLater(kKivoThumbnailSourceAdded, entry);
}

// Stops at the first match, which is enough as addWindowSource() lets an id in only once;
// returning at once also means the loop does not go on over a list it has just shortened. An
// unknown id changes nothing and sends no notice.
void KivoRoomEngineMediaTesting::removeWindowSource(KivoThumbnailList *list, int thumbnailId)
{
    for (int i = 0; i < list->m_windowSources.size(); ++i) {
        if (list->m_windowSources.at(i).value(QStringLiteral("thumbnail_id")).toInt() != thumbnailId)
            continue;
        const QVariantMap entry = list->m_windowSources.takeAt(i);
        // Compares whole maps, not ids: an entry whose copy in m_entries had been altered would
        // stay there.
        list->m_entries.removeAll(entry);
        if (list->m_notifying)
            list->notifyLater(kKivoThumbnailSourceRemoved, entry);
        return;
    }
}

// Only sends the signal, from the event loop and with copies of the arguments; it sets no capture
// state in the manager. The process window, capture error and composition functions below work the
// same way.
void KivoRoomEngineMediaTesting::captureWindowState(KivoScreenCaptureWindowStatus status, KivoWindowHandle handle,
                                                    const QRect &rect)
{
    QPointer<KivoStreamManager> manager(m_streams);
    later([manager, status, handle, rect] {
        if (manager)
            emit manager->screenCaptureWindowStateChanged(status, handle, rect);
    });
}

void KivoRoomEngineMediaTesting::processWindowChanged(KivoScreenCaptureWindowStatus status,
                                                      const QVariantMap &processParams)
{
    QPointer<KivoStreamManager> manager(m_streams);
    later([manager, status, processParams] {
        if (manager)
            emit manager->screenProcessWindowChanged(status, processParams);
    });
}

void KivoRoomEngineMediaTesting::captureError(int error)
{
    QPointer<KivoStreamManager> manager(m_streams);
    later([manager, error] {
        if (manager)
            emit manager->screenCaptureWindowError(error);
    });
}

void KivoRoomEngineMediaTesting::compositionChanged()
{
    QPointer<KivoStreamManager> manager(m_streams);
    later([manager] {
        if (manager)
            emit manager->dwmCompositionChanged();
    });
}

// The journal belongs to the interceptor and not to this object: its switch and its lines outlast
// this object, so a test that must start empty clears it first. Switching it off keeps the lines
// already there, and clearing it leaves the switch as it is.
void KivoRoomEngineMediaTesting::enableJournal(bool enable)
{
    KivoRoomEngineInterceptorTesting::installed().setMediaJournalEnabled(enable);
}

// A copy taken under the interceptor's lock, so calls the media thread reports later do not show
// up in it. Call settle() first when queued work is expected to have left lines.
QStringList KivoRoomEngineMediaTesting::journal() const
{
    return KivoRoomEngineInterceptorTesting::installed().mediaJournal();
}

QStringList KivoRoomEngineMediaTesting::journal(const QString &call) const
{
    return KivoRoomEngineInterceptorTesting::installed().mediaJournal(call);
}

void KivoRoomEngineMediaTesting::clearJournal()
{
    KivoRoomEngineInterceptorTesting::installed().clearMediaJournal();
}
