#pragma once
// The remote face of the document library: while the data-collection library talks to a backend
// server (KivoAppDCRemote), the documents live in the server's store. An upload sends the file's
// content to the server in parts over that connection and reports the conversion states the
// server pushes; loading a document or copying it first fetches its files from the server, which
// checks the rights of the connection's session, into the local store (a copy that only serves
// what the server granted; one that is complete already is not fetched again). See
// RiloDocumentService for the calls. Blocking: runs on the library's worker and helper threads.

#include "platform/kivodocs/kivodocs.h"

#include <QString>

#include <atomic>
#include <functional>

class KivoDocsRemote
{
public:
    // Largest document fetched (all its files together).
    static constexpr qint64 kMaxFetchBytes = 1024LL * 1024 * 1024;
    // A conversion without a word from the server this long is asked about.
    static constexpr int kStateAskMs = 10000;

    // Whether documents go through a backend server.
    static bool active();

    // Sends the file to the server and reports every conversion state (with the docs id and
    // page count of the last one, DONE) until the last; returns the last one (FAILED when the
    // content could not be sent or the server went away). *error: the upload's error, when the
    // content did not arrive.
    using Report = std::function<void(int status, const QString &docsId, int pages)>;
    static int upload(const QString &file, const QString &name, const Report &report, const std::atomic_bool *cancelled,
                      KivoDocsErrorCode *error);

    // Fetches the document's files into the store (root: the library's store root) for loading
    // with the share token, or for a copy; KIVO_DOCS_OK once the local store holds it.
    static KivoDocsErrorCode fetch(const QString &root, const QString &docsId, const QString &token, bool copy);
    // Only whether the server lets this session have the document (nothing is fetched).
    static KivoDocsErrorCode check(const QString &docsId, const QString &token, bool copy);
};
