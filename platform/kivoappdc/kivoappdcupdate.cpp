// Upgrade check: answers from a local update feed, "<library folder>/update-feed.json".
// No feed means no update: the reply names the running version as the target and the
// product's download page as its package, like a backend answering "up to date".
#include "platform/kivoappdc/kivoappdcexport.h"
#include "platform/oscompat/kivodeployment.h"
#include "platform/oscompat/kivojsonreader.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QMutexLocker>

namespace {

// Starts from the feed's own object and fills in only the fields it lacks, so a feed may carry
// just a few keys. With an empty library folder, or a feed that is not a JSON object, the reply is
// built from defaults alone.
QByteArray updateReply(int kind)
{
    KivoAppDCState &state = KivoAppDCState::instance();
    const quint32 version = state.versionNumber();
    QJsonObject reply;
    bool haveFeed = false;
    const QString folder = state.folder();
    if (!folder.isEmpty()) {
        QFile feed(QDir(folder).filePath(QStringLiteral("update-feed.json")));
        if (feed.open(QIODevice::ReadOnly)) {
            // Set as soon as the file opens, before parsing: a malformed feed still counts as a
            // feed, so the download page is not put in as "dl_file" for it.
            haveFeed = true;
            QJsonParseError error;
            // At most 4 MiB are read; whatever lies beyond is cut off before parsing.
            const QJsonDocument doc = KivoJsonReader::read(feed.read(4 * 1024 * 1024), &error);
            if (error.error == QJsonParseError::NoError && doc.isObject())
                reply = doc.object();
            else
                KIVO_APPDC_WARN("update feed is not a JSON object: %s", error.errorString().toUtf8().constData());
        }
    }
    // A feed can bring its own "ret", for instance to answer with an error code; success is
    // assumed only without one.
    if (!reply.contains(QStringLiteral("ret"))) {
        QJsonObject ret;
        ret.insert(QStringLiteral("code"), 0);
        ret.insert(QStringLiteral("message"), QStringLiteral("ok"));
        reply.insert(QStringLiteral("ret"), ret);
    }
    if (!haveFeed) {
        const QString website = kivoDeploymentText(QStringLiteral("official_website"));
        if (!website.isEmpty())
            reply.insert(QStringLiteral("dl_file"), website + QStringLiteral("/download"));
    }
    // Inserted without a contains() test, unlike the fields below, so the running version replaces
    // whatever the feed says. Without a "target_version" both numbers are equal, which reads as up
    // to date.
    reply.insert(QStringLiteral("local_version"), static_cast<qint64>(version));
    if (!reply.contains(QStringLiteral("target_version")))
        reply.insert(QStringLiteral("target_version"), static_cast<qint64>(version));
    if (!reply.contains(QStringLiteral("app_name")))
        reply.insert(QStringLiteral("app_name"), state.name());
    if (!reply.contains(QStringLiteral("platform")))
        reply.insert(QStringLiteral("platform"), 1);
    if (!reply.contains(QStringLiteral("source")))
        reply.insert(QStringLiteral("source"), kind);
    if (!reply.contains(QStringLiteral("file_list")))
        reply.insert(QStringLiteral("file_list"), QJsonArray());
    return kivoAppDCCompact(reply);
}

} // namespace

extern "C" {

KivoSeq kivo_appdc_update_check(int kind)
{
    return KivoAppDCEngine::instance().request(__func__, {kind}, KivoAppDCReply::UpdateCheck, [kind] {
        // The kind is tested inside the work handed to the engine, so 3, say, becomes an error
        // result there.
        if (kind != 1 && kind != 2)
            return KivoAppDCResult::error(KIVO_APPDC_ERR_BAD_ARGUMENT);
        return KivoAppDCResult::text(updateReply(kind));
    });
}

KIVO_APPDC_DEFINE_REG(kivo_appdc_update_reg_check_callback, KivoAppDCTextCallback, KivoAppDCReply::UpdateCheck)

} // extern "C"
