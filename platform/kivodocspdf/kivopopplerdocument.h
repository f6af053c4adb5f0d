#pragma once
// A PDF document read with poppler.

#include "platform/kivodocs/kivopdfdocument.h"

#include <memory>

namespace Poppler {
class Document;
}

class KivoPopplerDocument : public KivoPdfDocument
{
public:
    // Null when the file is no readable PDF.
    static KivoPopplerDocument *open(const QString &file);
    ~KivoPopplerDocument() override;

    bool isLocked() const override;
    int pageCount() const override;
    QSizeF pageSize(int index) const override;
    QImage render(int index, double dpi, const QRect &area) const override;

private:
    explicit KivoPopplerDocument(std::unique_ptr<Poppler::Document> document);

    std::unique_ptr<Poppler::Document> m_document;
};
