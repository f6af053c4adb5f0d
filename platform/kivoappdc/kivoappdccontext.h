#pragma once
// Who a backend request is served for: the signed-in member and the per-client state the
// request handlers keep between requests (the attendee selection of the meeting form, the
// meeting the client is in ...). The handlers read it through current(), never through state
// of their own.
//
// The embedded default serves one client, the program itself: its context is the process-wide
// one. A server serves many: it makes one context per connection and runs each request inside
// a Scope of that connection's context, on whatever thread; the scope holds for the thread
// until it ends. Work a request queues (its handler, later answers, tasks) keeps the context
// it was made in. A context with an outlet gets its answers and notices there instead of
// through the registered callbacks (a server sends them to its client).

#include "platform/kivoappdc/kivoappdcanswer.h"

#include <QByteArray>
#include <QString>

#include <functional>

#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

class KivoAppDCContext : public std::enable_shared_from_this<KivoAppDCContext>
{
public:
    KivoAppDCContext(const KivoAppDCContext &) = delete;
    KivoAppDCContext &operator=(const KivoAppDCContext &) = delete;

    // A context of its own (one per client of a server).
    static std::shared_ptr<KivoAppDCContext> make();
    // The context of the request this thread serves: the scope's, else the process-wide one.
    static KivoAppDCContext *current();
    static std::shared_ptr<KivoAppDCContext> currentShared();
    // The process-wide context of the embedded default.
    static KivoAppDCContext *embedded();

    class Scope
    {
    public:
        explicit Scope(KivoAppDCContext *context);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        KivoAppDCContext *m_previous;
    };

    // The signed-in member, 0 when none.
    quint32 memberId() const;
    void setMemberId(quint32 id);
    // True for the embedded default: a sign-in ends every other stored session and keeps its
    // token in the library folder for the automatic sign-in. A server's context keeps the token
    // of its own session (sessionToken) and leaves other sessions alone.
    bool isEmbedded() const { return this == embedded(); }
    QByteArray sessionToken() const;
    void setSessionToken(const QByteArray &token);
    // The device the client runs on (a server's client names its own).
    QByteArray deviceId() const;
    void setDeviceId(const QByteArray &id);
    // The network address a server's client comes from ("127.0.0.1", "[2001:db8::]/64": an IPv6
    // one by its /64 network); empty for the embedded default. What strangers may try is counted per address too (KivoAppDCAttempts).
    QString peerAddress() const;
    void setPeerAddress(const QString &address);

    // Answers and notices (seq 0) of this context's work, on the library's thread; none: the
    // registered callbacks get them.
    using Outlet = std::function<void(KivoAppDCReply kind, KivoSeq seq, const KivoAppDCAnswer &answer)>;
    void setOutlet(Outlet outlet);
    Outlet outlet() const;

    // The number the next request made in this context carries, in place of one the library
    // picks (a server answers with its client's own numbers); 0: the library picks.
    void setRequestNumber(KivoSeq seq);
    KivoSeq takeRequestNumber();

    // State a handler file keeps per client, made on first use: one object per type.
    template <class T>
    T &part()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::shared_ptr<void> &p = m_parts[std::type_index(typeid(T))];
        if (!p)
            p = std::make_shared<T>();
        return *static_cast<T *>(p.get());
    }
    // Back to nobody signed in, every part dropped.
    void reset();

private:
    KivoAppDCContext() = default;

    mutable std::mutex m_mutex;
    Outlet m_outlet;
    KivoSeq m_requestNumber = 0;
    quint32 m_memberId = 0;
    QByteArray m_sessionToken;
    QByteArray m_deviceId;
    QString m_peerAddress;
    std::unordered_map<std::type_index, std::shared_ptr<void>> m_parts;
};
