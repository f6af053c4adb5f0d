#pragma once
// A PDF file opened for reading: the sizes of its pages and images of them. The reader (on
// poppler) is a module of its own (libKivoDocsPdf.so, beside this library) loaded with the first
// PDF opened, so that programs start without poppler and the libraries it brings. Without the
// module no PDF opens, as with a damaged file.

#include <QImage>
#include <QRect>
#include <QSizeF>
#include <QString>

#include <memory>

class KivoPdfDocument
{
public:
    virtual ~KivoPdfDocument() = default;

    // Null when the file cannot be read as a PDF (or there is no reader). Safe from any thread.
    static std::shared_ptr<KivoPdfDocument> open(const QString &file);

    // A locked document needs a password; nothing of it can be read.
    virtual bool isLocked() const = 0;
    virtual int pageCount() const = 0;
    // In points; invalid when the page cannot be read.
    virtual QSizeF pageSize(int index) const = 0;
    // The area of the page drawn at dpi (in pixels of that drawing), antialiased; null when the
    // page cannot be read.
    virtual QImage render(int index, double dpi, const QRect &area) const = 0;
};

// The module's entry: opens a file; null when it is no readable PDF.
typedef KivoPdfDocument *(*KivoPdfDocumentOpen)(const QString &file);
#define KIVO_PDF_DOCUMENT_OPEN "kivo_pdf_document_open"
