#include "platform/oscompat/kivowindowing.h"

#include "platform/oscompat/kivodesktopinterceptor.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivomask.h"

#include <QDesktopServices>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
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

bool kivoSetWindowIconPng(QWidget *window, const QString &file)
{
    if (!window)
        return false;
    QImageReader reader(file, "png");
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    if (image.isNull())
        return false;
    window->setWindowIcon(QIcon(QPixmap::fromImage(image)));
    return true;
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
    return KivoDesktopInterceptor::current()->showFileInFolder(path);
}

bool openFolder(const QString &dir)
{
    return KivoDesktopInterceptor::current()->openFolder(dir);
}

bool openPrivacySettings(int kind)
{
    Q_UNUSED(kind)
    return false;
}
