/*
 * Looks up the PDF module's entry function once per process and opens each file through it,
 * handing the returned object to a shared pointer that deletes it.
 */
#include "platform/kivodocs/kivopdfdocument.h"

#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivomoduleentry.h"

namespace {
const char *const kPdfModule = "KivoDocs";

KivoPdfDocumentOpen readerEntry()
{
    // Documents are converted and drawn on worker threads: the first of them loads the module once.
    static const KivoPdfDocumentOpen entry = []() -> KivoPdfDocumentOpen {
        QString error;
        auto open = reinterpret_cast<KivoPdfDocumentOpen>(
            kivoModuleEntry(QStringLiteral("libKivoDocsPdf.so"), KIVO_PDF_DOCUMENT_OPEN, &error));
        if (!open)
            KIVO_LOG_ERROR(kPdfModule, "[ERROR][%s][%s] no PDF reader: %s", error.toUtf8().constData());
        // A failed lookup is kept too: the null entry stays for the life of the process, and
        // open() then returns null without trying again.
        return open;
    }();
    return entry;
}
} // namespace

std::shared_ptr<KivoPdfDocument> KivoPdfDocument::open(const QString &file)
{
    const KivoPdfDocumentOpen entry = readerEntry();
    return std::shared_ptr<KivoPdfDocument>(entry ? entry(file) : nullptr);
}
