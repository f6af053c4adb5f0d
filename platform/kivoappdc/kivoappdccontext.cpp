/*
 * Tells the running thread which client it serves and keeps that client's state behind a mutex. A
 * thread-local pointer names the context; a Scope swaps it and puts the former one back, so scopes
 * nest, and a thread without one falls to the process-wide context. The getters here copy under
 * the lock, so callers hold no reference into the object.
 */
#include "platform/kivoappdc/kivoappdccontext.h"

namespace {
thread_local KivoAppDCContext *t_context = nullptr;
} // namespace

std::shared_ptr<KivoAppDCContext> KivoAppDCContext::make()
{
    // std::make_shared cannot reach the private constructor, hence new. A shared_ptr must own the
    // object, or shared_from_this() would throw.
    return std::shared_ptr<KivoAppDCContext>(new KivoAppDCContext);
}

KivoAppDCContext *KivoAppDCContext::embedded()
{
    // Never destroyed: the library's worker thread may outlive static destruction.
    static std::shared_ptr<KivoAppDCContext> *context = new std::shared_ptr<KivoAppDCContext>(make());
    return context->get();
}

std::shared_ptr<KivoAppDCContext> KivoAppDCContext::currentShared()
{
    return current()->shared_from_this();
}

void KivoAppDCContext::setOutlet(Outlet outlet)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_outlet = std::move(outlet);
}

KivoAppDCContext::Outlet KivoAppDCContext::outlet() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Returned by copy, so the caller can run the function after m_mutex is released.
    return m_outlet;
}

KivoAppDCContext *KivoAppDCContext::current()
{
    return t_context ? t_context : embedded();
}

KivoAppDCContext::Scope::Scope(KivoAppDCContext *context)
    : m_previous(t_context)
{
    // A null context is allowed: current() then gives the embedded one until the scope ends.
    t_context = context;
}

KivoAppDCContext::Scope::~Scope()
{
    t_context = m_previous;
}

quint32 KivoAppDCContext::memberId() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_memberId;
}

void KivoAppDCContext::setMemberId(quint32 id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_memberId = id;
}

QByteArray KivoAppDCContext::sessionToken() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sessionToken;
}

void KivoAppDCContext::setSessionToken(const QByteArray &token)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sessionToken = token;
}

QByteArray KivoAppDCContext::deviceId() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_deviceId;
}

void KivoAppDCContext::setDeviceId(const QByteArray &id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_deviceId = id;
}

QString KivoAppDCContext::peerAddress() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_peerAddress;
}

void KivoAppDCContext::setPeerAddress(const QString &address)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_peerAddress = address;
}

void KivoAppDCContext::reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Device id, peer address, outlet and request number stay as they are.
    m_memberId = 0;
    m_sessionToken.clear();
    m_parts.clear();
}

void KivoAppDCContext::setRequestNumber(KivoSeq seq)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requestNumber = seq;
}

KivoSeq KivoAppDCContext::takeRequestNumber()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Read and zeroed under one lock, so a number serves once: after 7 is set, the first take
    // gives 7 and the next gives 0.
    const KivoSeq seq = m_requestNumber;
    m_requestNumber = 0;
    return seq;
}
