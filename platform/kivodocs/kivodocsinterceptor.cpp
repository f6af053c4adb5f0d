/*
 * Keeps one process-wide pointer to the interceptor in use, which calls on different threads read
 * through current(), and builds the ready-made scripts an interceptor can answer with.
 */
#include "platform/kivodocs/kivodocsinterceptor.h"

#include <atomic>

namespace {
// The embedded default: passes every call through.
KivoDocsInterceptor g_embeddedDocs;
std::atomic<KivoDocsInterceptor *> g_currentDocs{&g_embeddedDocs};
} // namespace

KivoDocsScript KivoDocsScript::refused()
{
    KivoDocsScript s;
    s.answer = Answer::Refuse;
    return s;
}

KivoDocsScript KivoDocsScript::failing(KivoDocsErrorCode error)
{
    KivoDocsScript s;
    s.answer = Answer::Error;
    s.error = error;
    return s;
}

KivoDocsScript KivoDocsScript::never()
{
    KivoDocsScript s;
    s.answer = Answer::Never;
    return s;
}

KivoDocsScript KivoDocsScript::converting(int status)
{
    KivoDocsScript s;
    s.convertStatus = status;
    return s;
}

KivoDocsScript &KivoDocsScript::delayed(int ms)
{
    // Returns the script itself for chaining: never().delayed(50) is a script with answer Never
    // and delayMs 50.
    delayMs = ms;
    return *this;
}

KivoDocsInterceptor::~KivoDocsInterceptor() = default;

KivoDocsInterceptor *KivoDocsInterceptor::current()
{
    return g_currentDocs.load(std::memory_order_acquire);
}

void KivoDocsInterceptor::install(KivoDocsInterceptor *interceptor)
{
    // Null selects the embedded object, so current() has no null to return; release pairs with its
    // acquire, so a reader sees the interceptor fully built.
    g_currentDocs.store(interceptor ? interceptor : &g_embeddedDocs, std::memory_order_release);
}

void KivoDocsInterceptor::called(const KivoDocsCall &)
{
}

bool KivoDocsInterceptor::answer(const QString &, KivoDocsScript *)
{
    return false;
}
