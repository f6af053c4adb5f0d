/*
 * Holds the one interceptor pointer of the process, which starts at a static default object.
 */
#include "platform/kivoqrencode/kivoqrencodeinterceptor.h"

namespace {
KivoQREncodeInterceptor g_embedded;
KivoQREncodeInterceptor *g_current = &g_embedded;
} // namespace

KivoQREncodeInterceptor::~KivoQREncodeInterceptor() = default;

KivoQREncodeInterceptor *KivoQREncodeInterceptor::current()
{
    return g_current;
}

void KivoQREncodeInterceptor::install(KivoQREncodeInterceptor *interceptor)
{
    // Only the pointer is kept: the interceptor replaced here is not deleted, and stays its
    // owner's.
    g_current = interceptor ? interceptor : &g_embedded;
}

QImage KivoQREncodeInterceptor::made(const QString &, const QSize &, const QColor &, const QImage &image)
{
    return image;
}
