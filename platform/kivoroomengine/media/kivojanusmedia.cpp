#include "platform/kivoroomengine/media/kivojanusmedia.h"

#include "platform/kivoroomengine/media/kivojanussession.h"
#include "platform/kivoroomengine/kivomediathread.h"
#include "platform/kivoroomengine/kivostreammanager.h"
#include "platform/kivoroomengine/kivostreammodelqt.h"
#include "platform/oscompat/kivojsonreader.h"
#include "platform/oscompat/kivolog.h"

#include <QJsonArray>
#include <QMutex>
#include <QTimer>

namespace {
const char kModule[] = "RoomEngine";
const QString kRequest = QStringLiteral("request");
// Audio levels come every 100 ms while sound arrives.
constexpr qint64 kSilentMs = 500;
// VideoRoom's answer to a publisher joining with an id that a participant has.
constexpr int kIdInUse = 436;
// A received feed's first decoded frame comes up to about 3 s after it started (it waits for a
// key frame): no "no video" before that.
constexpr qint64 kFirstFrameMs = 3000;

const QString kAuxSuffix = QStringLiteral("|aux");

QJsonObject jsepOf(const QString &type, const QString &sdp)
{
    return {{QStringLiteral("type"), type}, {QStringLiteral("sdp"), sdp}};
}

// A feed's owner: the member id, with "|aux" for its sharing stream.
QString memberOf(const QString &display)
{
    return display.endsWith(kAuxSuffix) ? display.chopped(kAuxSuffix.size()) : display;
}

bool isMainFeed(const QString &display)
{
    return !display.endsWith(kAuxSuffix);
}

// The stream reports no frame rate and bit rate: its seat shows the member's "no video" state.
void showNoVideo(const QSharedPointer<KivoStreamModelQt> &stream)
{
    if (!stream)
        return;
    QVariantMap quality = stream->qualityDetails();
    quality.insert(KivoStreamModelQt::kStreamQualityVideoFramerate, 0.0);
    quality.insert(KivoStreamModelQt::kStreamQualityVideoBitrate, 0.0);
    stream->setAutomaticQuality(false);
    stream->setQualityDetails(quality);
}

// Nothing comes of the stream for now: no video, and silence.
void showNothing(const QSharedPointer<KivoStreamModelQt> &stream)
{
    showNoVideo(stream);
    if (stream)
        stream->updateSoundLevel(0);
}
} // namespace

// What the own stream's frames reach: the publisher while it may send video (under lock, which
// the GUI thread takes to change them), and the latest frame not pushed yet (under frameLock).
struct KivoJanusOwnFrames
{
    QMutex lock;
    KivoWebRtcPeer *peer = nullptr;
    bool video = true;
    QMutex frameLock;
    QImage latest;
    bool queued = false; // a push of the latest frame is queued on the media thread
};

KivoJanusMedia::KivoJanusMedia(KivoStreamManager *streams, const Settings &settings, QObject *parent)
    : KivoRemoteMedia(parent)
    , m_streams(streams)
    , m_settings(settings)
    , m_watch(new QTimer(this))
    , m_rejoin(new QTimer(this))
{
    m_rejoin->setSingleShot(true);
    connect(m_rejoin, &QTimer::timeout, this, &KivoJanusMedia::connectSession);
    m_clock.start();
    for (Outgoing &out : m_out) {
        out.own = std::make_shared<KivoJanusOwnFrames>();
        out.retryMs = m_settings.rejoinFirstMs;
    }
    m_watch->setInterval(qMax(100, qMin(m_settings.stallMs, m_settings.statsMs) / 4));
    connect(m_watch, &QTimer::timeout, this, &KivoJanusMedia::checkStreams);
    if (m_streams) {
        connect(m_streams, &KivoStreamManager::streamAdded, this, [this](const QString &, const QString &userId) {
            if (userId == m_grant.memberId)
                onOwnStreamsChanged();
            else
                updateSubscriptions();
        });
        connect(m_streams, &KivoStreamManager::streamRemoved, this, [this](const QString &, const QString &userId) {
            if (userId == m_grant.memberId)
                onOwnStreamsChanged();
            else
                updateSubscriptions();
        });
    }
}

KivoJanusMedia::~KivoJanusMedia()
{
    leave();
}

bool KivoJanusMedia::available(QString *why)
{
    return KivoWebRtcPeer::available(why);
}

void KivoJanusMedia::join(const Grant &grant)
{
    stop();
    m_settled = false;
    m_grant = grant;
    m_taken.clear();
    m_ownSharingIn = false;
    QString why;
    if (grant.feeds.camera == 0 || grant.feeds.sharing == 0)
        why = QStringLiteral("the media grant names no publisher ids");
    // GStreamer still starting (on a thread of its own): the join goes on once it has, and
    // nothing waits for it here.
    if (why.isEmpty() && KivoWebRtcPeer::whenPrepared(this, [this, serial = m_sessionSerial] {
            if (serial == m_sessionSerial)
                join(m_grant);
        }))
        return;
    if (!why.isEmpty() || !available(&why)) {
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] no media: %s", qUtf8Printable(why));
        QTimer::singleShot(0, this, [this, why] { emit ended(why); });
        settle();
        return;
    }
    m_rejoinMs = m_settings.rejoinFirstMs;
    setMemberFeeds(grant.members);
    connectSession();
}

void KivoJanusMedia::setMemberFeeds(const QHash<QString, Feeds> &members)
{
    m_grant.members = members;
    m_owners.clear();
    for (auto it = members.cbegin(); it != members.cend(); ++it) {
        if (it.key().isEmpty() || it.key() == m_grant.memberId)
            continue;
        if (it->camera)
            m_owners.insert(it->camera, it.key());
        if (it->sharing)
            m_owners.insert(it->sharing, it.key() + kAuxSuffix);
    }
    matchFeeds();
}

void KivoJanusMedia::connectSession()
{
    KIVO_LOG(kModule, "[%s][%s] media room %lld at %s", static_cast<long long>(m_grant.room),
             qUtf8Printable(m_grant.url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery)));
    ++m_sessionSerial;
    m_session = new KivoJanusSession(this);
    connect(m_session, &KivoJanusSession::ready, this, &KivoJanusMedia::onSessionReady);
    connect(m_session, &KivoJanusSession::closed, this, [this](const QString &why) { end(why); });
    connect(m_session, &KivoJanusSession::handleEvent, this, &KivoJanusMedia::onHandleEvent);
    if (m_grant.relay)
        m_session->open(m_grant.relay.data(), m_grant.url.host());
    else
        m_session->open(m_grant.url, m_grant.apiSecret);
    m_watch->start();
    wireOwnStream(0);
}

void KivoJanusMedia::leave()
{
    stop();
    settle();
}

void KivoJanusMedia::settle()
{
    if (m_settled)
        return;
    m_settled = true;
    emit settled();
}

void KivoJanusMedia::settleLater()
{
    QTimer::singleShot(0, this, [this, serial = m_sessionSerial] {
        if (serial == m_sessionSerial)
            checkSettled();
    });
}

void KivoJanusMedia::checkSettled()
{
    if (m_settled || !isJoined() || m_privateId == 0)
        return;
    for (const Subscription &s : qAsConst(m_subscriptions))
        if (!s.answered || !s.gathered)
            return;
    KIVO_LOG(kModule, "[%s][%s] media signalled: %d feed(s) on their way", int(m_subscriptions.size()));
    settle();
}

void KivoJanusMedia::stop()
{
    ++m_sessionSerial;
    m_rejoin->stop();
    m_watch->stop();
    for (const qint64 feed : m_subscriptions.keys())
        unsubscribe(feed);
    stopSharing();
    Outgoing &main = m_out[0];
    stopPeer(main);
    main.handle = 0;
    if (m_session) {
        m_session->disconnect(this);
        delete m_session;
        m_session = nullptr;
    }
    const bool hadFeeds = !m_feeds.isEmpty();
    for (const QString &display : qAsConst(m_feeds))
        if (!isMainFeed(display) && m_streams)
            m_streams->detachUserStream(memberOf(display), false);
    m_feeds.clear();
    m_announced.clear();
    m_named.clear();
    m_ignored.clear();
    m_resubscribe.clear();
    for (const Watched &watched : qAsConst(m_watched))
        disconnect(watched.playState);
    m_watched.clear();
    m_playing.clear();
    m_stopped.clear();
    m_privateId = 0;
    m_published = false;
    if (hadFeeds)
        emit feedsChanged();
}

bool KivoJanusMedia::isJoined() const { return m_session && m_session->isReady(); }

void KivoJanusMedia::setSending(bool video, bool audio)
{
    {
        QMutexLocker lock(&m_out[0].own->lock);
        m_out[0].own->video = video;
    }
    m_sendAudio = audio;
    if (m_out[0].peer)
        m_out[0].peer->setAudioSending(audio);
}

bool KivoJanusMedia::isPublishing() const { return m_published; }

QStringList KivoJanusMedia::feedMembers() const
{
    QStringList members = m_feeds.values();
    members.sort();
    return members;
}

QStringList KivoJanusMedia::receivedMembers() const
{
    QStringList members;
    for (const Subscription &s : m_subscriptions)
        members.append(s.memberId);
    members.sort();
    return members;
}

KivoWebRtcPeer::Settings KivoJanusMedia::peerSettings() const
{
    KivoWebRtcPeer::Settings peer = m_settings.peer;
    if (peer.localAddresses.isEmpty() && m_session && !m_session->localAddress().isEmpty())
        peer.localAddresses = QStringList{m_session->localAddress()};
    return peer;
}

void KivoJanusMedia::wireOwnStream(int which)
{
    Outgoing &out = m_out[which];
    if (!m_streams || m_grant.memberId.isEmpty() || out.frames)
        return;
    const auto own = m_streams->queryUserStream(m_grant.memberId, which == 0);
    if (!own)
        return;
    // The camera is asked for no more than its publisher sends (and the own views show).
    if (which == 0)
        own->setSentSize(peerSettings().sentVideoSize());
    // Frames come on the capture's thread at its pace: the latest one waits, and one push at a
    // time is queued on the media thread, which hands it to the publisher under the lock the GUI
    // thread takes to change it; frames that came in the meantime are superseded, not queued.
    // A frame that comes with its picture at the sent size goes out as that picture (the
    // publisher then samples nothing down).
    const auto target = out.own;
    out.frames = connect(own.data(), &KivoStreamModelQt::frameAvailable, own.data(),
                         [target](const QImage &frame, int, bool) {
                             const QImage sent = KivoStreamModelQt::deliveredSentRendition();
                             {
                                 QMutexLocker frames(&target->frameLock);
                                 target->latest = sent.isNull() ? frame : sent;
                                 if (target->queued)
                                     return;
                                 target->queued = true;
                             }
                             KivoMediaThread::post([target] {
                                 QImage latest;
                                 {
                                     QMutexLocker frames(&target->frameLock);
                                     latest.swap(target->latest);
                                     target->queued = false;
                                 }
                                 QMutexLocker lock(&target->lock);
                                 if (target->peer && target->video)
                                     target->peer->pushVideoFrame(latest);
                             });
                         }, Qt::DirectConnection);
}

void KivoJanusMedia::onOwnStreamsChanged()
{
    wireOwnStream(0);
    if (m_streams && m_streams->queryUserStream(m_grant.memberId, false))
        startSharing();
    else
        stopSharing();
}

void KivoJanusMedia::startSharing()
{
    if (!m_settings.publish || !isJoined() || m_privateId == 0 || m_out[1].handle)
        return;
    m_out[1].handle = -1; // attaching
    m_session->attach([this](const KivoJanusSession::Answer &a) {
        const qint64 handle = KivoJsonReader::wholeNumber(a.data.value(QStringLiteral("id")));
        if (!a.ok || m_out[1].handle != -1) {
            // Failed, or the sharing ended meanwhile.
            if (a.ok)
                m_session->detach(handle);
            if (m_out[1].handle == -1)
                m_out[1].handle = 0;
            return;
        }
        m_out[1].handle = handle;
        const QJsonObject body{{kRequest, QStringLiteral("join")}, {QStringLiteral("ptype"), QStringLiteral("publisher")},
                               {QStringLiteral("room"), m_grant.room}, {QStringLiteral("display"), m_grant.memberId + kAuxSuffix},
                               {QStringLiteral("id"), m_grant.feeds.sharing}, {QStringLiteral("token"), m_grant.token}};
        m_session->message(handle, body, {}, [this, handle](const KivoJanusSession::Answer &joined) {
            if (m_out[1].handle != handle)
                return;
            if (!joined.ok && joined.code == kIdInUse) {
                // Someone took the own sharing id: told; the sharing starts again with the
                // next grant (new ids) or the next change of the own streams.
                reportTaken(m_grant.feeds.sharing);
                stopSharing();
                return;
            }
            if (!joined.ok) {
                refuseLater(joined.code, joined.error);
                return;
            }
            // In the room under the sharing id until Janus says it left.
            m_ownSharingIn = true;
            wireOwnStream(1);
            startPublisher(1);
        });
    });
}

bool KivoJanusMedia::stopPeer(Outgoing &out)
{
    disconnect(out.frames);
    {
        // A frame being pushed is finished before the publisher goes; one still waiting is not
        // sent by the next.
        QMutexLocker lock(&out.own->lock);
        out.own->peer = nullptr;
        QMutexLocker frames(&out.own->frameLock);
        out.own->latest = QImage();
    }
    if (!out.peer)
        return false;
    out.peer->stop();
    delete out.peer;
    out.peer = nullptr;
    return true;
}

void KivoJanusMedia::stopSharing()
{
    Outgoing &aux = m_out[1];
    if (stopPeer(aux))
        KIVO_LOG(kModule, "[%s][%s] own sharing stream no longer published");
    if (aux.handle > 0 && m_session)
        m_session->detach(aux.handle);
    aux.handle = 0;
}

void KivoJanusMedia::reportTaken(qint64 feed)
{
    if (m_taken.contains(feed))
        return;
    m_taken.insert(feed);
    KIVO_LOG_WARN(kModule, "[WARN][%s][%s] own publisher id %lld is held by another participant of the media room",
                  static_cast<long long>(feed));
    QTimer::singleShot(0, this, [this, feed, serial = m_sessionSerial] {
        if (serial == m_sessionSerial)
            emit idTaken(feed);
    });
}

void KivoJanusMedia::onSessionReady()
{
    m_session->attach([this](const KivoJanusSession::Answer &a) {
        if (!a.ok) {
            refuseLater(a.code, a.error);
            return;
        }
        m_out[0].handle = KivoJsonReader::wholeNumber(a.data.value(QStringLiteral("id")));
        const QJsonObject body{{kRequest, QStringLiteral("join")}, {QStringLiteral("ptype"), QStringLiteral("publisher")},
                               {QStringLiteral("room"), m_grant.room}, {QStringLiteral("display"), m_grant.memberId},
                               {QStringLiteral("id"), m_grant.feeds.camera}, {QStringLiteral("token"), m_grant.token}};
        m_session->message(m_out[0].handle, body, {}, [this](const KivoJanusSession::Answer &joined) {
            if (!joined.ok && joined.code == kIdInUse) {
                // Another participant holds the id: the own one of a session that was lost (there
                // until Janus sees that session go), or someone who took it. Told (the server
                // puts the holder out and gives new ids), and tried again after the back-off.
                reportTaken(m_grant.feeds.camera);
                end(QStringLiteral("the own publisher id is in use in the media room"));
                return;
            }
            if (!joined.ok) {
                KIVO_LOG_WARN(kModule, "[WARN][%s][%s] media room refused the member: %d", joined.code);
                refuseLater(joined.code, joined.error);
                return;
            }
            m_privateId = KivoJsonReader::wholeNumber(joined.data.value(QStringLiteral("private_id")));
            m_rejoinMs = m_settings.rejoinFirstMs; // back in the room
            QTimer::singleShot(0, this, [this, serial = m_sessionSerial] {
                if (serial == m_sessionSerial)
                    emit inRoom();
            });
            takePublishers(joined.data.value(QStringLiteral("publishers")).toArray());
            checkSettled();
            if (m_settings.publish) {
                startPublisher(0);
                onOwnStreamsChanged();
            }
        });
    });
}

void KivoJanusMedia::startPublisher(int which)
{
    Outgoing &out = m_out[which];
    const bool main = which == 0;
    KivoWebRtcPeer::Settings settings = peerSettings();
    if (!main) {
        // The sharing stream: video only, at its own encoded size.
        const auto aux = m_streams->queryUserStream(m_grant.memberId, false);
        const QSize size = aux ? aux->streamParams().value(kKivoStreamEncodeResolution).toSize() : QSize();
        settings.audio = false;
        settings.videoSize = size.isValid() ? size : QSize(1280, 720);
        settings.bitrate = KivoStreamManager::calcMatchedMediaBitrate(settings.videoSize);
    }
    auto *peer = new KivoWebRtcPeer(KivoWebRtcPeer::Role::Publisher, settings, this);
    out.peer = peer;
    const qint64 handle = out.handle;
    if (main)
        peer->setAudioSending(m_sendAudio);
    connect(peer, &KivoWebRtcPeer::localDescription, this, [this, peer, handle, main, which](const QString &type, const QString &sdp) {
        QJsonObject body{{kRequest, QStringLiteral("publish")}, {QStringLiteral("videocodec"), QStringLiteral("vp8")}};
        if (main)
            body.insert(QStringLiteral("audiocodec"), QStringLiteral("opus"));
        QPointer<KivoWebRtcPeer> guard(peer);
        m_session->message(handle, body, jsepOf(type, sdp), [this, guard, which](const KivoJanusSession::Answer &a) {
            if (!guard || m_out[which].peer != guard)
                return;
            if (!a.ok || a.jsep.isEmpty()) {
                refuseLater(a.code, a.error);
                republishLater(which, QStringLiteral("publishing refused: %1 %2").arg(a.code).arg(a.error));
                return;
            }
            guard->setRemoteDescription(QStringLiteral("answer"), a.jsep.value(QStringLiteral("sdp")).toString());
        });
    });
    connect(peer, &KivoWebRtcPeer::localCandidate, this, [this, handle](int mline, const QString &candidate) {
        m_session->trickle(handle, mline, candidate);
    });
    connect(peer, &KivoWebRtcPeer::connected, this, [this, main, which] {
        KIVO_LOG(kModule, "[%s][%s] own %s published", main ? "camera and microphone" : "sharing stream");
        m_out[which].retryMs = m_settings.rejoinFirstMs;
        if (!main)
            return;
        m_published = true;
        emit published();
    });
    connect(peer, &KivoWebRtcPeer::failed, this, [this, which](const QString &why) {
        republishLater(which, QStringLiteral("publishing: ") + why);
    });
    connect(peer, &KivoWebRtcPeer::statsReady, this, [this, main](const QVariantMap &quality) {
        if (const auto own = m_streams ? m_streams->queryUserStream(m_grant.memberId, main) : nullptr) {
            own->setAutomaticQuality(false);
            own->setQualityDetails(quality);
            own->setNetworkQuality(quality.value(KivoStreamModelQt::kStreamQualityLevel).toInt() <= 1);
        }
    });
    if (peer->start()) {
        QMutexLocker lock(&out.own->lock);
        out.own->peer = peer;
    }
}

void KivoJanusMedia::republishLater(int which, const QString &why)
{
    Outgoing &out = m_out[which];
    if (!out.peer || out.handle <= 0 || !m_session)
        return;
    KIVO_LOG_WARN(kModule, "[WARN][%s][%s] own %s: %s; published again in %d ms", which == 0 ? "camera and microphone" : "sharing stream",
                  qUtf8Printable(why), out.retryMs);
    {
        QMutexLocker lock(&out.own->lock);
        out.own->peer = nullptr;
    }
    // The failing peer may be the one whose signal brought us here.
    out.peer->disconnect(this);
    out.peer->stop();
    out.peer->deleteLater();
    out.peer = nullptr;
    if (which == 0)
        m_published = false;
    const int wait = qMax(1, out.retryMs);
    out.retryMs = qMin(wait * 2, qMax(m_settings.rejoinFirstMs, m_settings.rejoinMaxMs));
    // The participant stays in the room (its private id with it): what it published is taken
    // back and published anew.
    QTimer::singleShot(wait, this, [this, which, handle = out.handle, serial = m_sessionSerial] {
        if (serial != m_sessionSerial || m_out[which].handle != handle || m_out[which].peer || !m_session)
            return;
        m_session->message(handle, {{kRequest, QStringLiteral("unpublish")}}, {},
                           [this, which, handle, serial](const KivoJanusSession::Answer &) {
                               // Not published any more is as good.
                               if (serial == m_sessionSerial && m_out[which].handle == handle && !m_out[which].peer)
                                   startPublisher(which);
                           });
    });
}

void KivoJanusMedia::refuseLater(int code, const QString &why)
{
    settle();
    // Not from inside a session's answer: a slot may well leave, and the session go with it.
    QTimer::singleShot(0, this, [this, code, why] { emit refused(code, why); });
}

void KivoJanusMedia::takePublishers(const QJsonArray &publishers)
{
    // Straight at Janus only the id of a publisher counts: its display is whatever it chose to
    // call itself. Through the relay the server names every publisher (its member id, "|aux"
    // after it for the sharing stream): that name tells whose feed it is.
    for (const QJsonValue &v : publishers) {
        const qint64 feed = KivoJsonReader::wholeNumber(v.toObject().value(QStringLiteral("id")));
        const QString display = v.toObject().value(QStringLiteral("display")).toString();
        if (feed && m_grant.relay && !display.isEmpty() && memberOf(display) != m_grant.memberId)
            m_named.insert(feed, display);
        // The own ids published by another: the camera id (the own participant holds it), or
        // the sharing id while the own sharing stream is not published and Janus said that
        // its own participant under that id left (its news of the end may come late).
        const bool ownSharingOut = m_out[1].handle == 0 && !m_ownSharingIn;
        if (feed && (feed == m_grant.feeds.camera || (feed == m_grant.feeds.sharing && ownSharingOut)))
            reportTaken(feed);
        else if (feed)
            m_announced.insert(feed);
    }
    matchFeeds();
}

void KivoJanusMedia::matchFeeds()
{
    bool changed = false;
    for (const qint64 feed : m_feeds.keys()) {
        if (m_feeds.value(feed) == ownerOf(feed))
            continue;
        // The member is gone, or its ids changed: its feed goes.
        unsubscribe(feed);
        const QString owner = m_feeds.take(feed);
        if (!isMainFeed(owner) && m_streams)
            m_streams->detachUserStream(memberOf(owner), false);
        changed = true;
    }
    for (const qint64 feed : qAsConst(m_announced)) {
        const QString owner = ownerOf(feed);
        if (owner.isEmpty()) {
            if (!m_ignored.contains(feed)) {
                m_ignored.insert(feed);
                KIVO_LOG_WARN(kModule, "[WARN][%s][%s] feed %lld is no member's: ignored", static_cast<long long>(feed));
            }
            continue;
        }
        if (m_feeds.contains(feed))
            continue;
        m_feeds.insert(feed, owner);
        KIVO_LOG(kModule, "[%s][%s] member %s publishes %s", qUtf8Printable(memberOf(owner)),
                 isMainFeed(owner) ? "camera and microphone" : "a sharing stream");
        // A member's sharing stream exists while it is published.
        if (!isMainFeed(owner) && m_streams)
            m_streams->attachUserStream(memberOf(owner), memberOf(owner), false);
        changed = true;
    }
    if (changed)
        emit feedsChanged();
    updateSubscriptions();
}

QString KivoJanusMedia::ownerOf(qint64 feed) const
{
    const QString named = m_owners.value(feed);
    return named.isEmpty() ? m_named.value(feed) : named;
}

void KivoJanusMedia::dropFeed(qint64 feed)
{
    m_announced.remove(feed);
    m_named.remove(feed);
    unsubscribe(feed);
    const QString display = m_feeds.take(feed);
    if (display.isEmpty())
        return;
    if (!isMainFeed(display) && m_streams)
        m_streams->detachUserStream(memberOf(display), false);
    emit feedsChanged();
}

void KivoJanusMedia::onHandleEvent(qint64 handle, const QString &kind, const QJsonObject &data, const QJsonObject &jsep)
{
    Q_UNUSED(jsep)
    if (kind == QLatin1String("trickle")) {
        for (Subscription &s : m_subscriptions)
            if (s.handle == handle && s.peer)
                s.peer->addRemoteCandidate(data.value(QStringLiteral("sdpMLineIndex")).toInt(),
                                           data.value(QStringLiteral("candidate")).toString());
        for (const Outgoing &out : m_out)
            if (handle == out.handle && out.peer)
                out.peer->addRemoteCandidate(data.value(QStringLiteral("sdpMLineIndex")).toInt(),
                                             data.value(QStringLiteral("candidate")).toString());
        return;
    }
    if (kind == QLatin1String("hangup")) {
        const QString why = QStringLiteral("Janus hung up: ") + data.value(QStringLiteral("reason")).toString();
        for (auto it = m_subscriptions.begin(); it != m_subscriptions.end(); ++it)
            if (it->handle == handle) {
                const qint64 feed = it.key();
                QTimer::singleShot(0, this, [this, feed, why] { resubscribeLater(feed, why); });
                break;
            }
        for (int which = 0; which < 2; ++which)
            if (handle == m_out[which].handle)
                QTimer::singleShot(0, this, [this, which, why] { republishLater(which, why); });
        return;
    }
    if (kind != QLatin1String("event") || handle != m_out[0].handle)
        return;
    if (data.value(QStringLiteral("leaving")) == QJsonValue(QStringLiteral("ok"))) {
        // The own publisher was put out of the room: in again after the back-off.
        end(QStringLiteral("put out of the media room (%1)").arg(data.value(QStringLiteral("reason")).toString()));
        return;
    }
    if (data.contains(QStringLiteral("publishers")))
        takePublishers(data.value(QStringLiteral("publishers")).toArray());
    for (const QString &key : {QStringLiteral("unpublished"), QStringLiteral("leaving")}) {
        const QJsonValue v = data.value(key);
        if (!v.isDouble())
            continue;
        const qint64 feed = KivoJsonReader::wholeNumber(v);
        if (feed == m_grant.feeds.sharing)
            m_ownSharingIn = false;
        dropFeed(feed);
    }
}

QSharedPointer<KivoStreamModelQt> KivoJanusMedia::feedStream(const QString &display) const
{
    return m_streams ? m_streams->queryUserStream(memberOf(display), isMainFeed(display)) : nullptr;
}

bool KivoJanusMedia::pulled(const QString &display) const
{
    const auto stream = feedStream(display);
    return stream && !m_stopped.contains(display) && (stream->isVideoActive() || stream->isAudioActive());
}

void KivoJanusMedia::updateSubscriptions()
{
    if (!isJoined() || !m_out[0].handle || m_privateId == 0)
        return;
    for (auto it = m_feeds.begin(); it != m_feeds.end(); ++it) {
        // The stream's pull changes decide whether the feed is received.
        if (const auto stream = feedStream(it.value())) {
            Watched &watched = m_watched[it.value()];
            if (watched.stream != stream.data()) {
                // One follower per stream: a stream made anew for the member replaces the one before.
                disconnect(watched.playState);
                watched.stream = stream.data();
                // A stream that played and was stopped (the seats stop hidden streams) is not
                // pulled until it plays again.
                const QString member = it.value();
                watched.playState = connect(stream.data(), &KivoStreamModelQt::playStateChanged, this, [this, member](int state) {
                    if (state == 0 && m_playing.contains(member))
                        m_stopped.insert(member);
                    if (state != 0) {
                        m_playing.insert(member);
                        m_stopped.remove(member);
                    } else {
                        m_playing.remove(member);
                    }
                });
            }
            connect(stream.data(), &KivoStreamModelQt::playStateChanged, this, &KivoJanusMedia::updateSubscriptions, Qt::UniqueConnection);
            connect(stream.data(), &KivoStreamModelQt::videoActiveChanged, this, &KivoJanusMedia::updateSubscriptions, Qt::UniqueConnection);
            connect(stream.data(), &KivoStreamModelQt::audioActiveChanged, this, &KivoJanusMedia::updateSubscriptions, Qt::UniqueConnection);
        }
        const bool want = pulled(it.value());
        const auto existing = m_subscriptions.find(it.key());
        if (want && existing != m_subscriptions.end())
            followVideoPull(*existing);
        if (want && !m_subscriptions.contains(it.key()) && m_resubscribe.value(it.key()).dueMs <= m_clock.elapsed())
            subscribe(it.key());
        else if (!want && m_subscriptions.contains(it.key()))
            unsubscribe(it.key());
    }
    for (const qint64 feed : m_subscriptions.keys())
        if (!m_feeds.contains(feed))
            unsubscribe(feed);
}

void KivoJanusMedia::subscribe(qint64 feed)
{
    const QString member = m_feeds.value(feed);
    const auto stream = feedStream(member);
    if (!stream)
        return;
    KIVO_LOG(kModule, "[%s][%s] receiving member %s", qUtf8Printable(member));
    Subscription s;
    s.feed = feed;
    s.memberId = member;
    s.stream = stream;
    // No frame yet: the stall clock runs from the subscription with the time a first key frame
    // takes on top.
    s.lastFrameMs = std::make_shared<std::atomic<qint64>>(m_clock.elapsed() + kFirstFrameMs);
    s.lastLevelMs = std::make_shared<std::atomic<qint64>>(m_clock.elapsed());
    m_subscriptions.insert(feed, s);
    m_session->attach([this, feed](const KivoJanusSession::Answer &a) {
        auto it = m_subscriptions.find(feed);
        if (it == m_subscriptions.end()) {
            if (a.ok)
                m_session->detach(KivoJsonReader::wholeNumber(a.data.value(QStringLiteral("id"))));
            return;
        }
        if (!a.ok) {
            m_subscriptions.erase(it);
            return;
        }
        it->handle = KivoJsonReader::wholeNumber(a.data.value(QStringLiteral("id")));
        const qint64 handle = it->handle;
        const QJsonObject body{{kRequest, QStringLiteral("join")}, {QStringLiteral("ptype"), QStringLiteral("subscriber")},
                               {QStringLiteral("room"), m_grant.room}, {QStringLiteral("token"), m_grant.token},
                               {QStringLiteral("private_id"), m_privateId},
                               {QStringLiteral("streams"), QJsonArray{QJsonObject{{QStringLiteral("feed"), feed}}}}};
        m_session->message(handle, body, {}, [this, feed, handle](const KivoJanusSession::Answer &offered) {
            auto it = m_subscriptions.find(feed);
            if (it == m_subscriptions.end() || it->handle != handle)
                return;
            if (!offered.ok || offered.jsep.isEmpty()) {
                refuseLater(offered.code, offered.error);
                resubscribeLater(feed, QStringLiteral("refused: %1 %2").arg(offered.code).arg(offered.error));
                return;
            }
            for (const QJsonValue &v : offered.data.value(QStringLiteral("streams")).toArray())
                if (v.toObject().value(QStringLiteral("type")).toString() == QLatin1String("video"))
                    it->videoMid = v.toObject().value(QStringLiteral("mid")).toString();
            auto *peer = new KivoWebRtcPeer(KivoWebRtcPeer::Role::Subscriber, peerSettings(), this);
            it->peer = peer;
            const auto stream = it->stream.toStrongRef();
            const auto lastFrame = it->lastFrameMs;
            const QElapsedTimer clock = m_clock;
            const auto firstFrame = std::make_shared<std::atomic<bool>>(true);
            peer->setFrameSink([stream, lastFrame, clock, firstFrame, member = it->memberId](const QImage &frame,
                                                                                              const QSize &decoded) {
                lastFrame->store(clock.elapsed());
                if (firstFrame->exchange(false))
                    KIVO_LOG(kModule, "[%s][%s] first frame of %s: %dx%d", qUtf8Printable(member), decoded.width(), decoded.height());
                if (stream)
                    stream->deliverFrame(frame, decoded);
            });
            // The picture comes at the size the member's views show it at, and follows them.
            if (stream) {
                // Where its views show only a part of it, only that part.
                KivoStreamModelQt *shown = stream.data();
                peer->setFrameSize(shown->shownSize(), shown->shownPartUnturned());
                connect(shown, &KivoStreamModelQt::shownSizeChanged, peer, [peer, shown](const QSize &size) {
                    peer->setFrameSize(size, shown->shownPartUnturned());
                });
            }
            const auto lastLevel = it->lastLevelMs;
            peer->setLevelSink([stream, lastLevel, clock](int level) {
                lastLevel->store(clock.elapsed());
                if (stream)
                    stream->updateSoundLevel(level);
            });
            connect(peer, &KivoWebRtcPeer::localDescription, this, [this, handle, feed](const QString &type, const QString &sdp) {
                const auto answered = m_subscriptions.find(feed);
                if (answered != m_subscriptions.end() && answered->handle == handle && !answered->answered) {
                    answered->answered = true;
                    settleLater();
                }
                m_session->message(handle, {{kRequest, QStringLiteral("start")}}, jsepOf(type, sdp),
                                   [this, handle, feed](const KivoJanusSession::Answer &started) {
                                       const auto it = m_subscriptions.constFind(feed);
                                       if (!started.ok && it != m_subscriptions.constEnd() && it->handle == handle)
                                           resubscribeLater(feed, QStringLiteral("start refused: %1 %2").arg(started.code).arg(started.error));
                                   });
            });
            connect(peer, &KivoWebRtcPeer::localCandidate, this, [this, handle, feed](int mline, const QString &candidate) {
                m_session->trickle(handle, mline, candidate);
                // With the answer and its candidates out, the rest of its way (ICE, DTLS, the first
                // frame) no longer needs this thread: a busy thread no longer holds Janus's checks up.
                const auto gathered = m_subscriptions.find(feed);
                if (candidate.isEmpty() && gathered != m_subscriptions.end() && gathered->handle == handle && !gathered->gathered) {
                    gathered->gathered = true;
                    settleLater();
                }
            });
            const QString member = it->memberId;
            connect(peer, &KivoWebRtcPeer::connected, this, [this, member, feed] {
                KIVO_LOG(kModule, "[%s][%s] member %s connected", qUtf8Printable(member));
                m_resubscribe.remove(feed); // back to the first wait after the next failure
                const auto it = m_subscriptions.find(feed);
                if (it != m_subscriptions.end())
                    followVideoPull(*it);
                emit receiving(memberOf(member), isMainFeed(member));
            });
            connect(peer, &KivoWebRtcPeer::failed, this, [this, feed](const QString &why) {
                QTimer::singleShot(0, this, [this, feed, why] { resubscribeLater(feed, why); });
            });
            connect(peer, &KivoWebRtcPeer::statsReady, this, [this, feed](QVariantMap quality) {
                const auto it = m_subscriptions.constFind(feed);
                const auto stream = it == m_subscriptions.constEnd() ? nullptr : it->stream.toStrongRef();
                if (!stream)
                    return;
                if (it->stalled || quality.value(KivoStreamModelQt::kStreamQualityVideoFramerate).toDouble() <= 0) {
                    quality.insert(KivoStreamModelQt::kStreamQualityAudioBitrate, quality.value(KivoStreamModelQt::kStreamQualityVideoBitrate));
                    quality.insert(KivoStreamModelQt::kStreamQualityVideoBitrate, 0.0);
                    quality.insert(KivoStreamModelQt::kStreamQualityVideoFramerate, 0.0);
                }
                const QSize size = stream->videoSize();
                quality.insert(KivoStreamModelQt::kStreamQualityVideoWidth, size.width());
                quality.insert(KivoStreamModelQt::kStreamQualityVideoHeight, size.height());
                stream->setAutomaticQuality(false);
                stream->setQualityDetails(quality);
                stream->setNetworkQuality(quality.value(KivoStreamModelQt::kStreamQualityLevel).toInt() <= 1);
            });
            if (peer->start())
                peer->setRemoteDescription(QStringLiteral("offer"), offered.jsep.value(QStringLiteral("sdp")).toString());
        });
    });
}

void KivoJanusMedia::followVideoPull(Subscription &s)
{
    const auto stream = s.stream.toStrongRef();
    if (!stream || !s.peer || s.handle <= 0 || s.videoMid.isEmpty() || stream->isVideoActive() == s.videoSent)
        return;
    s.videoSent = stream->isVideoActive();
    KIVO_LOG(kModule, "[%s][%s] video of %s %s", qUtf8Printable(s.memberId), s.videoSent ? "received again" : "paused");
    const QJsonObject body{{kRequest, QStringLiteral("configure")},
                           {QStringLiteral("streams"), QJsonArray{QJsonObject{{QStringLiteral("mid"), s.videoMid},
                                                                              {QStringLiteral("send"), s.videoSent}}}}};
    m_session->message(s.handle, body, {}, [this, feed = s.feed, handle = s.handle, sent = s.videoSent](const KivoJanusSession::Answer &a) {
        const auto it = m_subscriptions.find(feed);
        if (a.ok || it == m_subscriptions.end() || it->handle != handle || it->videoSent != sent)
            return;
        // Janus did not take it: asked again at the next look at the pulls.
        KIVO_LOG_WARN(kModule, "[WARN][%s][%s] video of %s not %s: %d %s", qUtf8Printable(it->memberId),
                      sent ? "resumed" : "paused", a.code, qUtf8Printable(a.error));
        it->videoSent = !sent;
    });
}

void KivoJanusMedia::resubscribeLater(qint64 feed, const QString &why)
{
    const auto it = m_subscriptions.constFind(feed);
    if (it == m_subscriptions.constEnd())
        return;
    Retry &retry = m_resubscribe[feed];
    retry.waitMs = retry.waitMs ? qMin(retry.waitMs * 2, qMax(m_settings.rejoinFirstMs, m_settings.rejoinMaxMs))
                                : qMax(1, m_settings.rejoinFirstMs);
    retry.dueMs = m_clock.elapsed() + retry.waitMs;
    KIVO_LOG_WARN(kModule, "[WARN][%s][%s] receiving %s: %s; again in %d ms", qUtf8Printable(it->memberId), qUtf8Printable(why),
                  retry.waitMs);
    // No frozen frame while it waits.
    showNothing(it->stream.toStrongRef());
    unsubscribe(feed);
}

void KivoJanusMedia::unsubscribe(qint64 feed)
{
    const auto it = m_subscriptions.find(feed);
    if (it == m_subscriptions.end())
        return;
    Subscription s = it.value();
    m_subscriptions.erase(it);
    KIVO_LOG(kModule, "[%s][%s] no longer receiving member %s", qUtf8Printable(s.memberId));
    if (s.peer) {
        s.peer->stop();
        delete s.peer;
    }
    // Only once its peer stopped (its streaming threads deliver frames and levels no more): the
    // seat shows "no video" and silence, not the last frame rate and level.
    const auto stream = s.stream.toStrongRef();
    showNoVideo(stream);
    if (stream)
        stream->updateSoundLevel(0);
    if (m_session && s.handle)
        m_session->detach(s.handle);
}

void KivoJanusMedia::checkStreams()
{
    const qint64 now = m_clock.elapsed();
    for (auto it = m_resubscribe.cbegin(); it != m_resubscribe.cend(); ++it)
        if (it->dueMs > 0 && it->dueMs <= now && !m_subscriptions.contains(it.key())) {
            updateSubscriptions();
            break;
        }
    for (Subscription &s : m_subscriptions) {
        if (!s.peer)
            continue;
        const bool stalled = now - s.lastFrameMs->load() > m_settings.stallMs;
        if (stalled && !s.stalled)
            showNoVideo(s.stream.toStrongRef()); // no frames for a while
        s.stalled = stalled;
        // No sound for a while (the member's microphone off): its level falls to silence.
        const auto stream = s.stream.toStrongRef();
        if (stream && now - s.lastLevelMs->load() > kSilentMs && stream->soundLevel() != 0)
            stream->updateSoundLevel(0);
    }
    if (now - m_lastStatsMs >= m_settings.statsMs) {
        m_lastStatsMs = now;
        collectStats();
    }
}

void KivoJanusMedia::collectStats()
{
    for (const Outgoing &out : m_out)
        if (out.peer)
            out.peer->requestStats();
    for (const Subscription &s : qAsConst(m_subscriptions))
        if (s.peer)
            s.peer->requestStats();
}

void KivoJanusMedia::end(const QString &why)
{
    KIVO_LOG(kModule, "[%s][%s] media ended: %s", qUtf8Printable(why));
    settle();
    QTimer::singleShot(0, this, [this, why, serial = m_sessionSerial] {
        if (serial != m_sessionSerial)
            return; // left or joined anew meanwhile
        // While the media is away the others' seats show "no video", not a frozen frame, and
        // their sound falls silent (a feed waiting to be received again included).
        for (const QString &display : qAsConst(m_feeds))
            showNothing(feedStream(display));
        leave();
        emit ended(why);
        rejoinLater();
    });
}

void KivoJanusMedia::rejoinLater()
{
    if (m_grant.room == 0 || (m_grant.token.isEmpty() && !m_grant.relay) || !available())
        return;
    KIVO_LOG(kModule, "[%s][%s] joining media room %lld again in %d ms", static_cast<long long>(m_grant.room), m_rejoinMs);
    m_rejoin->start(m_rejoinMs);
    m_rejoinMs = qMin(m_rejoinMs * 2, qMax(m_settings.rejoinFirstMs, m_settings.rejoinMaxMs));
}

// What the remote room calls as soon as it knows that meetings may have media: GStreamer
// starts meanwhile, off its thread.
extern "C" Q_DECL_EXPORT void kivo_remote_media_prepare()
{
    KivoWebRtcPeer::prepare();
}

// The factory the remote room loads this library for.
extern "C" Q_DECL_EXPORT KivoRemoteMedia *kivo_remote_media_create(KivoStreamManager *streams, const QString &microphone,
                                                                   QObject *parent)
{
    KivoJanusMedia::Settings settings;
    settings.peer.microphone = microphone;
    return new KivoJanusMedia(streams, settings, parent);
}
