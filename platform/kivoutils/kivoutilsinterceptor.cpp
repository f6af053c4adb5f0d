/*
 * Keeps the one pointer through which the widget library reaches its interceptor, and the base
 * answers behind it. The answer hooks return false without writing their output pointer, so the
 * caller carries on by itself. The remaining hooks allow every resource, name no file, and pass
 * radius and composition through.
 */
#include "platform/kivoutils/kivoutilsinterceptor.h"

KIVO_UTILS_BEGIN_NAMESPACE

namespace {
KivoUtilsInterceptor g_embedded;
// Never null, since install() turns null into the embedded object. Not owned: install null before
// destroying an installed object.
KivoUtilsInterceptor *g_current = &g_embedded;
} // namespace

KivoUtilsInterceptor::~KivoUtilsInterceptor() = default;

KivoUtilsInterceptor *KivoUtilsInterceptor::current()
{
    return g_current;
}

void KivoUtilsInterceptor::install(KivoUtilsInterceptor *interceptor)
{
    g_current = interceptor ? interceptor : &g_embedded;
}

void KivoUtilsInterceptor::noticeShown(const KivoNoticeRecord &)
{
}

bool KivoUtilsInterceptor::answerMessageBox(const KivoNoticeRecord &, int *)
{
    return false;
}

bool KivoUtilsInterceptor::answerFolderDialog(QWidget *, const QString &, const QString &, QString *)
{
    return false;
}

bool KivoUtilsInterceptor::answerFilesDialog(QWidget *, const QString &, const QString &, const QString &, bool,
                                             QStringList *)
{
    return false;
}

bool KivoUtilsInterceptor::resourceAvailable(KivoUtilsResource, const QString &)
{
    return true;
}

QString KivoUtilsInterceptor::resourceFile(KivoUtilsResource, const QString &)
{
    return QString();
}

int KivoUtilsInterceptor::blurRadius(int radius)
{
    return radius;
}

bool KivoUtilsInterceptor::compositionEnabled(bool detected)
{
    return detected;
}

QLocale KivoUtilsInterceptor::systemLocale()
{
    return QLocale::system();
}

KIVO_UTILS_END_NAMESPACE
