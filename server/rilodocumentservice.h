#pragma once
// The document store served per connection: a signed-in client sends the content of a file it
// uploads in parts, the server converts it in its own store (the document library's store and
// converter, under "<store folder>/kivodocs") for the session's member, and tells that
// connection the conversion states as they come; a client fetches a converted document's files
// in parts to draw its pages itself. Every call takes its member from the session bound to the
// connection, never from its arguments.
//
// Calls (arguments; answer):
//   kivo_docs_upload_begin  [name, size]        text: the upload's id; value1: the largest part
//   kivo_docs_upload_part   [upload, base64]    value1: the bytes received so far
//   kivo_docs_upload_end    [upload]            the conversion starts (states are pushed)
//   kivo_docs_upload_state  [upload]            value1: the last conversion state
//   kivo_docs_upload_cancel [upload]            drops an upload not yet converting
//   kivo_docs_fetch         [docs id, share token, copy]
//                           record: {"files":[{"name","size"}]}; value1: the largest part
//   kivo_docs_fetch_part    [docs id, file name, offset]   text: base64 of the next part
// Push: {"push":"docs_convert","upload":...,"status":n,"docs_id":...,"type":n,"name":...,
// "pages":n} to the uploading connection; when that connection is gone, to the member's
// connections on this server and (setRelay()) on the other servers that share its store, so the
// uploader hears of it wherever its client went.
//
// Servers that share a store share the document folder too (the config's [documents] folder):
// every name a server makes in it (uploads under way, documents) is a new random UUID, and a
// document is found only once its meta.json, written last, is complete, so servers writing one
// folder never clash and a document converted through one is fetched through any.
//
// Rights, the embedded library's rules: a document is fetched for loading by its uploader or
// with a cloud-disk share token that resolves to it; for copies (page cache, save-as, file
// information) by its uploader or a member whose cloud disk holds it. A fetch grants that
// connection the document's parts until it closes. Limits: an upload is at most the cloud disk's
// upload limit and exactly the size it announced; parts fit in a frame; a connection has at most
// kMaxUploads uploads under way; names are file names under the cloud disk's name rule
// (KivoLocalBackend::validFileName), not hidden. Errors are the library's codes.
//
// Quota (the server's config, documentQuotaBytes): a member's documents in the store, with its
// uploads under way at their announced size until their conversion ends, stay within it; an
// upload that would pass it is refused (KIVO_DOCS_ERR_IO). An upload that gets no part for
// uploadIdleSeconds is thrown away. An upload belongs to the member that began it.
//
// Conversions: kConversionThreads at once, one per member; the others wait, and the members
// take turns: a free thread goes to the waiting member whose last conversion began longest ago
// (one that had none here yet first, in the order they came), so that a member who queued many
// slow files holds up no one else's for longer than one of them. A
// conversion that runs longer than conversionSeconds is ended (failed). Conversions under way
// when their connection closes go on: the document is the member's.

#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QSet>
#include <QString>
#include <QThreadPool>
#include <QVariantList>

#include <atomic>
#include <memory>

class QTimer;
class QWebSocket;
class RiloPushRelay;
class RiloServer;
class RiloServerConnection;
struct KivoAppDCAnswer;

class RiloDocumentService : public QObject
{
    Q_OBJECT
public:
    // Serves the document calls of the server (those of kCallPrefix, routed here by the
    // server's RiloRequestRouter). maxFrameBytes: the server's frame limit (parts are cut to fit in it).
    RiloDocumentService(RiloServer *server, qint64 maxFrameBytes, QObject *parent = nullptr);
    ~RiloDocumentService() override;

    // Opens the document store in the store folder; false with *error when it cannot be used.
    bool open(const QString &storeFolder, QString *error);
    // Stops the conversions under way and waits for them.
    void close();
    // Conversion states of uploads whose connection is gone reach the member on the other
    // servers, and theirs reach the member's connections here (null: this server alone).
    void setRelay(RiloPushRelay *relay);
    static constexpr char kRelayConvert[] = "docs_convert";

    static constexpr char kCallPrefix[] = "kivo_docs_";
    // Serves one document call.
    void dispatch(RiloServerConnection *c, qint64 id, const QString &call, const QJsonArray &args);

    static constexpr qint64 kLargestPart = 256 * 1024;
    static constexpr int kMaxUploads = 4;
    static constexpr int kConversionThreads = 2;
    qint64 partBytes() const { return m_partBytes; }

private:
    struct Upload
    {
        QString name;
        qint64 size = 0;
        qint64 received = 0;
        QString file;
        quint32 member = 0;
        qint64 lastPartMs = 0; // on m_clock
        bool converting = false;
        int state = 0;
    };
    // An upload whose conversion waits or runs.
    struct Job
    {
        QPointer<QWebSocket> socket;
        QString uploadId;
        Upload upload;
    };
    struct Running
    {
        std::shared_ptr<std::atomic_bool> cancel;
        QTimer *deadline = nullptr;
    };

    KivoAppDCAnswer uploadBegin(RiloServerConnection *c, const QVariantList &args);
    KivoAppDCAnswer uploadPart(RiloServerConnection *c, const QVariantList &args);
    KivoAppDCAnswer uploadEnd(RiloServerConnection *c, const QVariantList &args);
    KivoAppDCAnswer uploadState(RiloServerConnection *c, const QVariantList &args);
    KivoAppDCAnswer uploadCancel(RiloServerConnection *c, const QVariantList &args);
    KivoAppDCAnswer fetch(RiloServerConnection *c, const QVariantList &args);
    KivoAppDCAnswer fetchPart(RiloServerConnection *c, const QVariantList &args);
    // The connection's upload of that id begun by its member; null when there is none.
    Upload *findUpload(RiloServerConnection *c, const QString &uploadId);
    // Throws away an upload not converting (its file and its share of the quota).
    void dropUpload(RiloServerConnection *c, const QString &uploadId);
    // Gives back what an upload held of its member's quota.
    void release(quint32 member, qint64 bytes);
    // Throws away the uploads that got no part for the idle time.
    void dropIdleUploads();
    // Starts the waiting conversions that may run now (one per member, the members in turn).
    void startConversions();
    // On a thread of the pool.
    void convert(quint64 job, const Job &what, const std::shared_ptr<std::atomic_bool> &cancel);
    void finished(quint64 job, const Job &what, int status, const QString &docsId, int pages, qint64 bytes);
    void report(const QPointer<QWebSocket> &socket, quint32 member, const QString &uploadId, int status,
                const QString &docsId, int type, const QString &name, int pages);
    // Pushes a conversion state to the member's connections on this server; how many.
    int tellMember(quint32 member, const QJsonObject &fields);
    void onConnectionClosed(RiloServerConnection *c);

    RiloServer *m_server;
    RiloPushRelay *m_relay = nullptr;
    qint64 m_partBytes;
    QString m_root;
    QThreadPool m_pool;
    QElapsedTimer m_clock;
    QTimer *m_idleSweep = nullptr;
    std::atomic_bool m_stopping{false};
    QHash<RiloServerConnection *, QHash<QString, Upload>> m_uploads;
    QHash<RiloServerConnection *, QSet<QString>> m_granted;
    // Per member: the bytes its documents take in the store, and those its uploads under way
    // announced.
    QHash<quint32, qint64> m_stored;
    QHash<quint32, qint64> m_reserved;
    // Conversions waiting per member, the members waiting in the order they came, when each
    // member's last conversion began (of the members with one waiting or running), the members
    // converting, and the conversions running.
    QHash<quint32, QQueue<Job>> m_waiting;
    QList<quint32> m_turns;
    QHash<quint32, quint64> m_lastTurn;
    QSet<quint32> m_converting;
    QHash<quint64, Running> m_running;
    quint64 m_lastJob = 0;
};
