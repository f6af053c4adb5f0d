#pragma once
// The seam of the data-collection library. Every call of a library function passes it, and it
// may answer a request in place of the embedded default (the local backend's handlers). The
// program runs on this base class, which passes everything through; the test face (a library
// of its own that only tests link) installs its own interceptor when a test first uses it. The
// code on both sides of the seam is the same in the program and in the tests.

#include "platform/kivoappdc/kivoappdcanswer.h"

// An answer the interceptor gives in place of the embedded default.
struct KivoAppDCScript
{
    enum class When {
        Library,      // on the library thread (after delayMs)
        BeforeReturn, // delivered and finished before the request call returns
        Never         // accepted, never answered
    };
    KivoAppDCAnswer answer;
    When when = When::Library;
    int delayMs = 0;
    bool refuse = false;     // the request returns 0
    int copies = 1;          // 2 or more: the same number answered several times
    KivoSeq answerSeq = 0;   // non-zero: answer with this number instead of the request's

    static KivoAppDCScript error(int code);
    static KivoAppDCScript payload(const QByteArray &text, int error = 0);
    static KivoAppDCScript with(const KivoAppDCAnswer &answer);
    static KivoAppDCScript refused();
    static KivoAppDCScript never();
    static KivoAppDCScript beforeReturn(const KivoAppDCAnswer &answer = KivoAppDCAnswer());
    KivoAppDCScript &delayed(int ms);
    KivoAppDCScript &duplicated(int times = 2);
};

// Values the embedded default makes itself, which an interceptor may fix.
enum class KivoAppDCValue {
    VerificationCode, // the text of the next verification code sent (QString)
    CodeCountdown     // the seconds a code request reports until the next may be sent (int)
};

class KivoAppDCInterceptor
{
public:
    virtual ~KivoAppDCInterceptor();

    // The interceptor in use: the embedded default until another is installed; installing null
    // goes back to it. The installed object must outlive its use.
    static KivoAppDCInterceptor *current();
    static void install(KivoAppDCInterceptor *interceptor);

    // The three are called from any thread, possibly with the library's lock held: they must not
    // call the library.
    // Every call of a library function, with its decoded arguments and its request number (0 for
    // refused requests and for calls that are no requests).
    virtual void called(const KivoAppDCCall &call);
    // A request of the kind, or the start-up answer (kind Init): true, with *script filled in,
    // when the interceptor answers it itself.
    virtual bool answer(KivoAppDCReply kind, KivoAppDCScript *script);
    // A value the embedded default would make: an invalid variant keeps its own.
    virtual QVariant value(KivoAppDCValue which);
};
