#include "platform/oscompat/kivowindowing.h"

#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivomask.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QWidget>
#include <QWindow>

void kivoBringToFront(QWidget *window)
{
    if (!window)
        return;
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
    if (QWindow *handle = window->windowHandle())
        handle->requestActivate();
}

void kivoSetTopmost(QWidget *window, bool topmost)
{
    if (!window)
        return;
    const bool has = window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    if (has == topmost)
        return;
    const bool visible = window->isVisible();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, topmost);
    if (visible)
        window->show();
}

bool kivoOpenExternalUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        KIVO_LOG_WARN("OSCompat", "[WARN][%s][%s] refuse to open url: %s", qUtf8Printable(kivoMaskUrl(url)));
        return false;
    }
    return QDesktopServices::openUrl(url);
}

bool showFileInFolder(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(info.absoluteFilePath()).toString()} << QString();
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 2000);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    return openFolder(info.absolutePath());
}

bool openFolder(const QString &dir)
{
    if (!QFileInfo(dir).isDir())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(dir));
}

bool openPrivacySettings(int kind)
{
    Q_UNUSED(kind)
    return false;
}
