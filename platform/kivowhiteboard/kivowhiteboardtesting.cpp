/*
 * Scripts how the library's initialisation ends and records its calls: the static methods go
 * through face(), whose one KivoWhiteboardFace holds both the script and the journal, so what one
 * test sets stays for the next until reset().
 */
#include "platform/kivowhiteboard/kivowhiteboardtesting.h"

#include "platform/kivowhiteboard/kivowhiteboardinterceptor.h"

namespace {

// The test face's side of the library's seam.
class KivoWhiteboardFace : public KivoWhiteboardInterceptor
{
public:
    void called(const QString &call) override { journal.append(call); }
    KivoWhiteboardInit initializing(const KivoWhiteboardInit &) override { return init; }

    QStringList journal;
    KivoWhiteboardInit init;
};

KivoWhiteboardFace *face()
{
    // Not deleted here, so the pointer given to install() stays valid until the process ends.
    static KivoWhiteboardFace *installed = nullptr;
    if (!installed) {
        installed = new KivoWhiteboardFace();
        KivoWhiteboardInterceptor::install(installed);
    }
    return installed;
}

} // namespace

void KivoWhiteboardTesting::reset()
{
    face()->journal.clear();
    // A fresh value also undoes setInitNever(), which setInitResult() leaves as it is.
    face()->init = KivoWhiteboardInit();
}

void KivoWhiteboardTesting::setInitResult(int error, int delayMs)
{
    face()->init.error = error;
    face()->init.delayMs = delayMs;
}

void KivoWhiteboardTesting::setInitNever(bool never)
{
    face()->init.never = never;
}

QStringList KivoWhiteboardTesting::journal()
{
    return face()->journal;
}

void KivoWhiteboardTesting::clearJournal()
{
    face()->journal.clear();
}
