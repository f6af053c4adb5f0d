/*
 * Answers one request about one file per call: a PDF's page sizes or a drawn page area, a
 * workbook's sheet names, a picture's shown size, or areas of it as PNG files. The calls share no
 * state; each opens its file itself and returns an exit code. A reply buffer is filled only once
 * the reading has succeeded, so with another code it holds nothing new. render() draws through
 * KivoPopplerDocument, while pages() asks poppler directly.
 */
#include "platform/kivodocspdf/worker/kivodocsworkerreader.h"

#include "platform/kivodocspdf/kivopopplerdocument.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QXmlStreamReader>

#include <poppler-qt5.h>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The part of a workbook that names its sheets, read up to a limit (a bomb stays unread).
bool readEntry(QuaZip *zip, const QString &name, QByteArray *bytes)
{
    constexpr qint64 kMaxEntry = 64 << 20;
    if (!zip->setCurrentFile(name))
        return false;
    QuaZipFile entry(zip);
    if (!entry.open(QIODevice::ReadOnly))
        return false;
    *bytes = entry.read(kMaxEntry + 1);
    // One byte more than the limit is asked for, so an entry of exactly 67108864 bytes passes and
    // one that fills 67108865 is refused instead of being cut short.
    return bytes->size() <= kMaxEntry;
}

// A new file only its owner may read, never through a link or over another file.
bool writePng(const QImage &image, const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    QFile file;
    // On success the QFile owns the descriptor and closes it; on failure it is still ours to
    // close.
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    // Flushed here because a write that fails only when the file closes would go unnoticed.
    return image.save(&file, "PNG") && file.flush();
}

} // namespace

int KivoDocsWorkerReader::pages(const QString &pdfFile, int maxPages, QByteArray *reply)
{
    const std::unique_ptr<Poppler::Document> document(Poppler::Document::load(pdfFile));
    if (!document)
        return 2;
    QJsonObject read{{QStringLiteral("locked"), document->isLocked()}};
    // A locked document is answered with its flag alone.
    if (!document->isLocked()) {
        const int count = document->numPages();
        read.insert(QStringLiteral("count"), count);
        if (count <= maxPages) {
            QJsonArray sizes;
            for (int i = 0; i < count; ++i) {
                const std::unique_ptr<Poppler::Page> page(document->page(i));
                // A page that cannot be read still takes its place, so entry i stays page i.
                const QSizeF size = page ? page->pageSizeF() : QSizeF();
                sizes.append(QJsonArray{size.width(), size.height()});
            }
            read.insert(QStringLiteral("pages"), sizes);
        }
    }
    *reply = QJsonDocument(read).toJson(QJsonDocument::Compact);
    return 0;
}

int KivoDocsWorkerReader::render(const QString &pdfFile, int index, double dpi, const QRect &area, QByteArray *pixels)
{
    std::unique_ptr<KivoPopplerDocument> document(KivoPopplerDocument::open(pdfFile));
    if (!document || document->isLocked())
        return 2;
    if (index < 0 || index >= document->pageCount() || area.isEmpty())
        return 3;
    const QImage drawn = document->render(index, dpi, area);
    if (drawn.isNull())
        return 3;
    // Exactly the area asked for, whatever poppler rounded.
    QImage out(area.size(), QImage::Format_RGBA8888);
    // White shows where the drawing falls short: with 199 of 200 columns drawn, the last stays
    // white, and a 201st would be cut off.
    out.fill(Qt::white);
    {
        // The block ends the painter before the pixels of its image are read.
        QPainter painter(&out);
        painter.drawImage(0, 0, drawn);
    }
    pixels->clear();
    pixels->reserve(out.width() * 4 * out.height());
    // Row by row, so the reply has no padding between rows: 200 by 100 pixels give 80000 bytes.
    for (int y = 0; y < out.height(); ++y)
        pixels->append(reinterpret_cast<const char *>(out.constScanLine(y)), out.width() * 4);
    return 0;
}

int KivoDocsWorkerReader::sheets(const QString &workbook, QByteArray *reply)
{
    QuaZip zip(workbook);
    if (!zip.open(QuaZip::mdUnzip))
        return 2;
    QByteArray xml;
    QJsonArray names;
    if (readEntry(&zip, QStringLiteral("xl/workbook.xml"), &xml)) {
        QXmlStreamReader reader(xml);
        while (!reader.atEnd()) {
            if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("sheet")) {
                const QString state = reader.attributes().value(QStringLiteral("state")).toString();
                // A sheet without a state attribute counts as visible.
                if (state != QLatin1String("hidden") && state != QLatin1String("veryHidden"))
                    names.append(reader.attributes().value(QStringLiteral("name")).toString());
            }
        }
    } else if (readEntry(&zip, QStringLiteral("content.xml"), &xml)) {
        QXmlStreamReader reader(xml);
        // 0 outside a sheet. A sheet's start makes it 1, its row 2, its cell 3; a table inside
        // that cell is met at 3 and so adds no name.
        int depthInSheet = 0;
        while (!reader.atEnd()) {
            const QXmlStreamReader::TokenType token = reader.readNext();
            if (token == QXmlStreamReader::StartElement) {
                if (reader.qualifiedName() == QLatin1String("table:table") && depthInSheet == 0)
                    names.append(reader.attributes().value(QStringLiteral("table:name")).toString());
                if (reader.qualifiedName() == QLatin1String("table:table") || depthInSheet > 0)
                    ++depthInSheet;
            } else if (token == QXmlStreamReader::EndElement && depthInSheet > 0) {
                --depthInSheet;
            }
        }
    } else {
        return 2;
    }
    *reply = QJsonDocument(names).toJson(QJsonDocument::Compact);
    return 0;
}

int KivoDocsWorkerReader::picture(const QString &file, QByteArray *reply)
{
    QImageReader reader(file);
    // As it is shown: its orientation (EXIF) applied.
    reader.setAutoTransform(true);
    QSize size = reader.size();
    // size() is the stored size. Quarter turns both ways carry the Rotate90 bit, so a 4000 by 3000
    // picture turned by 90 or 270 degrees is told as 3000 by 4000.
    if (size.isValid() && (reader.transformation() & QImageIOHandler::TransformationRotate90))
        size.transpose();
    if (!size.isValid()) {
        // A format whose header does not tell its size: the picture itself does.
        size = reader.read().size();
    }
    // A failed read gives 0 by 0, which is valid yet empty.
    if (!size.isValid() || size.isEmpty())
        return 2;
    *reply = QJsonDocument(QJsonObject{{QStringLiteral("w"), size.width()}, {QStringLiteral("h"), size.height()}})
                 .toJson(QJsonDocument::Compact);
    return 0;
}

int KivoDocsWorkerReader::tiles(const QString &file, const QSize &size, const QVector<Tile> &tiles)
{
    QImageReader reader(file);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull() || image.size() != size)
        return 2;
    for (const Tile &tile : tiles) {
        // Areas are checked as their turn comes, so the files of earlier tiles are already written
        // when a later one ends in 3 or 4.
        if (tile.area.isEmpty() || !image.rect().contains(tile.area))
            return 3;
        if (!writePng(tile.area == image.rect() ? image : image.copy(tile.area), tile.file))
            return 4;
    }
    return 0;
}
