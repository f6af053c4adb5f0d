#include "platform/kivowhiteboard/kivowhiteboardinterceptor.h"

namespace {
KivoWhiteboardInterceptor g_embedded;
KivoWhiteboardInterceptor *g_current = &g_embedded;
} // namespace

KivoWhiteboardInterceptor::~KivoWhiteboardInterceptor() = default;

KivoWhiteboardInterceptor *KivoWhiteboardInterceptor::current()
{
    return g_current;
}

void KivoWhiteboardInterceptor::install(KivoWhiteboardInterceptor *interceptor)
{
    g_current = interceptor ? interceptor : &g_embedded;
}

void KivoWhiteboardInterceptor::called(const QString &)
{
}

KivoWhiteboardInit KivoWhiteboardInterceptor::initializing(const KivoWhiteboardInit &init)
{
    return init;
}
