/*
 * Loads the media library at run time and reaches it through exported functions looked up by name.
 * prepare() loads it on a pool thread, and create() shares the same factory, waiting if that load
 * is still running. The outcome is kept for the life of the process, so after a failed load
 * create() keeps returning null without trying again. feedsFrom() stands apart and only turns JSON
 * into publisher ids.
 */
#include "platform/kivoroomengine/kivoremotemedia.h"

#include "platform/kivoappdc/kivoappdcwire.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivomoduleentry.h"

#include <QtConcurrent>

namespace {
const char kModule[] = "RoomEngine";
const QString kMediaLibrary = QStringLiteral("libKivoRoomMedia.so");

// The media library's factory, loaded once by the first thread that asks (any other waits for it).
KivoRemoteMedia::Factory mediaFactory()
{
    // A missing library is told once.
    static const KivoRemoteMedia::Factory factory = KivoRemoteMedia::loadFactory(kMediaLibrary);
    return factory;
}

// A publisher id as the server sends it: a whole number a double holds exactly, else none (0).
qint64 feedId(const QJsonValue &value)
{
    return KivoAppDCWire::isExactWhole(value) ? qint64(value.toDouble()) : 0;
}
} // namespace

KivoRemoteMedia::Factory KivoRemoteMedia::loadFactory(const QString &fileName)
{
    QString error;
    // The cast checks nothing: the exported function must have exactly the signature of Factory.
    if (const auto factory = reinterpret_cast<Factory>(kivoModuleEntry(fileName, KIVO_REMOTE_MEDIA_CREATE, &error))) {
        KIVO_LOG(kModule, "[%s][%s] meeting media loaded");
        return factory;
    }
    KIVO_LOG_ERROR(kModule, "[ERROR][%s][%s] meetings go on without media (no video, no sound): %s",
                   qUtf8Printable(error));
    return nullptr;
}

void KivoRemoteMedia::prepare()
{
    // The static's initialiser runs once, so later calls queue no second task.
    static const bool started = [] {
        QtConcurrent::run([] {
            // Loading comes first, so a library that failed to load is not asked for its start
            // function.
            if (!mediaFactory())
                return;
            QString error;
            if (const auto start = reinterpret_cast<void (*)()>(kivoModuleEntry(kMediaLibrary, KIVO_REMOTE_MEDIA_PREPARE, &error)))
                start();
        });
        return true;
    }();
    Q_UNUSED(started)
}

KivoRemoteMedia *KivoRemoteMedia::create(KivoStreamManager *streams, const QString &microphone, QObject *parent)
{
    const Factory factory = mediaFactory();
    return factory ? factory(streams, microphone, parent) : nullptr;
}

QHash<QString, KivoRemoteMedia::Feeds> KivoRemoteMedia::feedsFrom(const QJsonObject &members)
{
    QHash<QString, Feeds> feeds;
    for (auto it = members.constBegin(); it != members.constEnd(); ++it) {
        // A value that is not an object reads as an empty one, so that member still gets an entry,
        // with both ids 0.
        const QJsonObject ids = it.value().toObject();
        Feeds f;
        f.camera = feedId(ids.value(QStringLiteral("camera")));
        f.sharing = feedId(ids.value(QStringLiteral("sharing")));
        feeds.insert(it.key(), f);
    }
    return feeds;
}
