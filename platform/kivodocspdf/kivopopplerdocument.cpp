#include "platform/kivodocspdf/kivopopplerdocument.h"

#include <poppler-qt5.h>

#include <atomic>
#include <vector>

namespace {
// The module is loaded after the library that holds its documents, so at exit poppler's own
// globals go before that library's: a document closed after them would crash. Documents still
// open once the process has begun to exit are kept instead (reachable, not leaked).
std::atomic<bool> g_popplerExiting{false};

struct KivoPopplerExitMark
{
    ~KivoPopplerExitMark() { g_popplerExiting = true; }
};
KivoPopplerExitMark g_popplerExitMark;

void keepAtExit(std::unique_ptr<Poppler::Document> document)
{
    static auto *const kept = new std::vector<std::unique_ptr<Poppler::Document>>;
    kept->push_back(std::move(document));
}
} // namespace

KivoPopplerDocument *KivoPopplerDocument::open(const QString &file)
{
    std::unique_ptr<Poppler::Document> document(Poppler::Document::load(file));
    if (!document)
        return nullptr;
    if (!document->isLocked()) {
        document->setRenderHint(Poppler::Document::Antialiasing, true);
        document->setRenderHint(Poppler::Document::TextAntialiasing, true);
    }
    return new KivoPopplerDocument(std::move(document));
}

KivoPopplerDocument::KivoPopplerDocument(std::unique_ptr<Poppler::Document> document)
    : m_document(std::move(document))
{
}

KivoPopplerDocument::~KivoPopplerDocument()
{
    if (g_popplerExiting)
        keepAtExit(std::move(m_document));
}

bool KivoPopplerDocument::isLocked() const
{
    return m_document->isLocked();
}

int KivoPopplerDocument::pageCount() const
{
    return m_document->numPages();
}

QSizeF KivoPopplerDocument::pageSize(int index) const
{
    const std::unique_ptr<Poppler::Page> page(m_document->page(index));
    return page ? page->pageSizeF() : QSizeF();
}

QImage KivoPopplerDocument::render(int index, double dpi, const QRect &area) const
{
    const std::unique_ptr<Poppler::Page> page(m_document->page(index));
    if (!page)
        return QImage();
    return page->renderToImage(dpi, dpi, area.x(), area.y(), area.width(), area.height());
}

extern "C" Q_DECL_EXPORT KivoPdfDocument *kivo_pdf_document_open(const QString &file)
{
    return KivoPopplerDocument::open(file);
}
