/*
 * Holds the process-wide interceptor pointer and the small factories that build scripted answers.
 * Readers get the pointer through current(), which is never null, because install() swaps a null
 * for the embedded object, whose hooks leave the library's own behaviour in place. The factories
 * start from a default script and set just the fields they stand for, so delayed() and
 * duplicated() can be chained on the result.
 */
#include "platform/kivoappdc/kivoappdcinterceptor.h"

#include <atomic>

namespace {
// The embedded default: passes every call through.
KivoAppDCInterceptor g_embedded;
std::atomic<KivoAppDCInterceptor *> g_current{&g_embedded};
} // namespace

KivoAppDCScript KivoAppDCScript::error(int code)
{
    KivoAppDCScript s;
    s.answer.error = code;
    return s;
}

KivoAppDCScript KivoAppDCScript::payload(const QByteArray &text, int error)
{
    KivoAppDCScript s;
    s.answer.text = text;
    s.answer.error = error;
    return s;
}

KivoAppDCScript KivoAppDCScript::with(const KivoAppDCAnswer &answer)
{
    KivoAppDCScript s;
    s.answer = answer;
    return s;
}

KivoAppDCScript KivoAppDCScript::refused()
{
    KivoAppDCScript s;
    s.refuse = true;
    return s;
}

KivoAppDCScript KivoAppDCScript::never()
{
    KivoAppDCScript s;
    s.when = When::Never;
    return s;
}

KivoAppDCScript KivoAppDCScript::beforeReturn(const KivoAppDCAnswer &answer)
{
    KivoAppDCScript s;
    s.answer = answer;
    s.when = When::BeforeReturn;
    return s;
}

KivoAppDCScript &KivoAppDCScript::delayed(int ms)
{
    delayMs = ms;
    return *this;
}

KivoAppDCScript &KivoAppDCScript::duplicated(int times)
{
    copies = times;
    return *this;
}

KivoAppDCInterceptor::~KivoAppDCInterceptor() = default;

KivoAppDCInterceptor *KivoAppDCInterceptor::current()
{
    return g_current.load(std::memory_order_acquire);
}

void KivoAppDCInterceptor::install(KivoAppDCInterceptor *interceptor)
{
    // The release store pairs with the acquire load in current(): a thread that sees the new
    // pointer also sees what was written to the object before it was installed.
    g_current.store(interceptor ? interceptor : &g_embedded, std::memory_order_release);
}

void KivoAppDCInterceptor::called(const KivoAppDCCall &)
{
}

bool KivoAppDCInterceptor::answer(KivoAppDCReply, KivoAppDCScript *)
{
    return false;
}

QVariant KivoAppDCInterceptor::value(KivoAppDCValue)
{
    return QVariant();
}
