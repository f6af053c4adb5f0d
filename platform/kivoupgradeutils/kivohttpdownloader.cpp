#include "platform/kivoupgradeutils/kivohttpdownloader.h"

#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivomask.h"
#include "platform/oscompat/kivopaths.h"
#include "platform/oscompat/kivotimescale.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <cerrno>

namespace Kivo {
namespace Upgrade {

namespace {
constexpr const char *kModule = "Upgrade";
}

KivoHttpDownloader::KivoHttpDownloader(QObject *parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this))
    , m_idle(new QTimer(this))
{
    m_idle->setSingleShot(true);
    connect(m_idle, &QTimer::timeout, this, &KivoHttpDownloader::onIdle);
}

KivoHttpDownloader::~KivoHttpDownloader()
{
    stop();
}

void KivoHttpDownloader::setFileMode(const QString &folder)
{
    m_folder = folder;
}

QString KivoHttpDownloader::fileNameOf(const QUrl &url)
{
    return QFileInfo(url.path()).fileName();
}

void KivoHttpDownloader::download(const QUrl &url)
{
    stop();
    m_lastPercent = -1;
    KIVO_LOG(kModule, "[%s][%s] url:%s, folder:%s", qPrintable(kivoMaskUrl(url)), qPrintable(m_folder));
    // The name comes from outside: it stays one name inside the folder.
    const QString path = m_folder.isEmpty() ? QString() : kivoSafeChild(m_folder, fileNameOf(url));
    m_file = std::make_unique<QFile>(path);
    if (path.isEmpty() || !kivoMakePrivateFile(path) || !m_file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        KIVO_LOG(kModule, "[%s][%s] fail to open file:%s", qPrintable(path));
        m_file.reset();
        QMetaObject::invokeMethod(this, &KivoHttpDownloader::writeFileError, Qt::QueuedConnection);
        return;
    }

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    m_reply = m_manager->get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, &KivoHttpDownloader::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &KivoHttpDownloader::onFinished);
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        m_idle->start(kivoScaledMs(kIdleTimeoutMs));
        emit progress_bytes(received, total);
        const int percent = total > 0 ? int(received * 100 / total) : 0;
        if (percent != m_lastPercent) {
            m_lastPercent = percent;
            emit progress(percent);
        }
    });
    m_idle->start(kivoScaledMs(kIdleTimeoutMs));
}

void KivoHttpDownloader::pause()
{
    stop();
}

void KivoHttpDownloader::stop()
{
    m_idle->stop();
    if (m_reply) {
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    if (m_file) {
        m_file->close();
        m_file.reset();
    }
}

bool KivoHttpDownloader::writeAvailable()
{
    const QByteArray data = m_reply->readAll();
    if (data.isEmpty() || m_file->write(data) == data.size())
        return true;
    const bool full = errno == ENOSPC || errno == EDQUOT;
    KIVO_LOG(kModule, "[%s][%s] fail to write file:%s, %s", qPrintable(m_file->fileName()),
             qPrintable(m_file->errorString()));
    stop();
    if (full)
        emit diskIsFull();
    else
        emit writeFileError();
    return false;
}

void KivoHttpDownloader::onReadyRead()
{
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An error page is not the package.
    if (status >= 400)
        return;
    writeAvailable();
}

void KivoHttpDownloader::onFinished()
{
    m_idle->stop();
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = m_reply->error();
    if (status >= 400 || error != QNetworkReply::NoError) {
        const int code = status >= 400 ? status : int(error);
        KIVO_LOG(kModule, "[%s][%s] download failed, code:%d, %s", code, qPrintable(m_reply->errorString()));
        stop();
        emit downloadError(code);
        return;
    }
    if (!writeAvailable())
        return;
    if (!m_file->flush()) {
        const bool full = errno == ENOSPC || errno == EDQUOT;
        stop();
        if (full)
            emit diskIsFull();
        else
            emit writeFileError();
        return;
    }
    KIVO_LOG(kModule, "[%s][%s] download finished, %lld bytes", static_cast<long long>(m_file->size()));
    stop();
    emit downloadComplete();
}

void KivoHttpDownloader::onIdle()
{
    KIVO_LOG(kModule, "[%s][%s] no data for %d ms", kivoScaledMs(kIdleTimeoutMs));
    stop();
    emit downloadTimeout();
}

} // namespace Upgrade
} // namespace Kivo
