/*
 * Keeps one process-wide pointer to the object that shows files and opens folders, with a built-in
 * instance behind it whenever nothing else is installed.
 */
#include "platform/oscompat/kivodesktopinterceptor.h"

#include "platform/oscompat/kivodesktopbus.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

namespace {
constexpr int kFileManagerTimeoutMs = 2000;

KivoDesktopInterceptor g_embedded;
KivoDesktopInterceptor *g_current = &g_embedded;
} // namespace

KivoDesktopInterceptor::~KivoDesktopInterceptor() = default;

KivoDesktopInterceptor *KivoDesktopInterceptor::current()
{
    return g_current;
}

void KivoDesktopInterceptor::install(KivoDesktopInterceptor *interceptor)
{
    // Ownership stays with the caller; the replaced pointer is dropped, so save current() first to
    // restore it.
    g_current = interceptor ? interceptor : &g_embedded;
}

bool KivoDesktopInterceptor::showFileInFolder(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return false;
    if (kivoDesktopBusShowItems({QUrl::fromLocalFile(info.absoluteFilePath()).toString()}, kFileManagerTimeoutMs))
        return true;
    // Virtual, so an override of openFolder() also gets this fallback; /a/b.txt passes /a.
    return openFolder(info.absolutePath());
}

bool KivoDesktopInterceptor::openFolder(const QString &dir)
{
    if (!QFileInfo(dir).isDir())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(dir));
}
