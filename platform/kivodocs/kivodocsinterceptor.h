#pragma once
// The seam of the document library. Every call of a library function passes it, and it may
// answer an operation in place of the embedded default (the local store and converter). The
// program runs on this base class, which passes everything through; the test face (a library
// of its own that only tests link) installs its own interceptor when a test first uses it.

#include "platform/kivodocs/kivodocs.h"

#include <QString>
#include <QVariantList>

// One call of a library function.
struct KivoDocsCall
{
    QString function;   // "kivo_docs_upload"
    QVariantList args;  // decoded: texts as QString, numbers as qint64 / double
    KivoDocsSeq seq = 0; // number returned (0 for refused operations and for set-up calls)
};

// How the interceptor answers an operation in place of the embedded default.
struct KivoDocsScript
{
    enum class Answer {
        Default, // the embedded default does the work (convertStatus may still be set)
        Refuse,  // the call returns 0
        Error,   // accepted; its final notification carries `error` and nothing else comes
        Never    // accepted, never answered
    };
    Answer answer = Answer::Default;
    KivoDocsErrorCode error = KIVO_DOCS_OK;
    int delayMs = 0;       // before the first notification (scaled)
    int convertStatus = 0; // uploads: the conversion ends with this state instead of its own

    static KivoDocsScript refused();
    static KivoDocsScript failing(KivoDocsErrorCode error);
    static KivoDocsScript never();
    static KivoDocsScript converting(int status);
    KivoDocsScript &delayed(int ms);
};

class KivoDocsInterceptor
{
public:
    virtual ~KivoDocsInterceptor();

    // The interceptor in use: the embedded default until another is installed; installing null
    // goes back to it. The installed object must outlive its use.
    static KivoDocsInterceptor *current();
    static void install(KivoDocsInterceptor *interceptor);

    // Both are called from any thread; they must not call the library.
    // Every call of a library function, with its number once known.
    virtual void called(const KivoDocsCall &call);
    // An operation about to start (function name as in the call): true with *script filled in
    // when the interceptor decides how it is answered.
    virtual bool answer(const QString &function, KivoDocsScript *script);
};
