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
// "pages":n} to the uploading connection only.
//
// Rights, the embedded library's rules: a document is fetched for loading by its uploader or
// with a cloud-disk share token that resolves to it; for copies (page cache, save-as, file
// information) by its uploader or a member whose cloud disk holds it. A fetch grants that
// connection the document's parts until it closes. Limits: an upload is at most the cloud disk's
// upload limit and exactly the size it announced; parts fit in a frame; a connection has at most
// kMaxUploads uploads under way; names are file names only. Errors are the library's codes.

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QThreadPool>
#include <QVariantList>

#include <atomic>

class QWebSocket;
class RiloServer;
class RiloServerConnection;
struct KivoAppDCAnswer;

class RiloDocumentService : public QObject
{
    Q_OBJECT
public:
    // Serves the document calls of the server; the other calls go on to its dispatcher.
    // maxFrameBytes: the server's frame limit (parts are cut to fit in it).
    RiloDocumentService(RiloServer *server, qint64 maxFrameBytes, QObject *parent = nullptr);
    ~RiloDocumentService() override;

    // Opens the document store in the store folder; false with *error when it cannot be used.
    bool open(const QString &storeFolder, QString *error);
    // Stops the conversions under way and waits for them.
    void close();

    static constexpr qint64 kLargestPart = 256 * 1024;
    static constexpr int kMaxUploads = 4;
    qint64 partBytes() const { return m_partBytes; }

private:
    struct Upload
    {
        QString name;
        qint64 size = 0;
        qint64 received = 0;
        QString file;
        bool converting = false;
        int state = 0;
    };

    void dispatch(RiloServerConnection *c, qint64 id, const QString &call, const QJsonArray &args);
    KivoAppDCAnswer uploadBegin(RiloServerConnection *c, const QVariantList &args);
    KivoAppDCAnswer uploadPart(RiloServerConnection *c, const QVariantList &args);
    KivoAppDCAnswer uploadEnd(RiloServerConnection *c, const QVariantList &args);
    KivoAppDCAnswer uploadState(RiloServerConnection *c, const QVariantList &args);
    KivoAppDCAnswer uploadCancel(RiloServerConnection *c, const QVariantList &args);
    KivoAppDCAnswer fetch(RiloServerConnection *c, const QVariantList &args);
    KivoAppDCAnswer fetchPart(RiloServerConnection *c, const QVariantList &args);
    void convert(const QPointer<QWebSocket> &socket, const QString &uploadId, const Upload &upload, quint32 member);
    void report(const QPointer<QWebSocket> &socket, const QString &uploadId, int status, const QString &docsId,
                int type, const QString &name, int pages);
    void onConnectionClosed(RiloServerConnection *c);

    RiloServer *m_server;
    qint64 m_partBytes;
    QString m_root;
    QThreadPool m_pool;
    std::atomic_bool m_stopping{false};
    QHash<RiloServerConnection *, QHash<QString, Upload>> m_uploads;
    QHash<RiloServerConnection *, QSet<QString>> m_granted;
};
