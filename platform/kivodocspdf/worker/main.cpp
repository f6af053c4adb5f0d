// KivoDocsWorker: reads one PDF for the document library in a process of its own, so that a
// hostile file costs only this process (the library runs it under CPU, memory and time limits).
//
//   KivoDocsWorker pages <pdf> <max pages>
//       standard output: {"locked":bool,"count":n,"pages":[[w,h],...]}, sizes in points,
//       the pages only when n <= max pages; exit 2 when it is no PDF.
//   KivoDocsWorker render <pdf> <page index> <dpi> <x> <y> <width> <height>
//       standard output: the area as RGBA pixels, 8 bits a channel, rows of width * 4 bytes;
//       exit 2 when it is no PDF, 3 when the page cannot be drawn.
//   KivoDocsWorker sheets <xlsx or ods file>
//       standard output: ["sheet name", ...], the visible sheets in order; exit 2 when the file
//       is no such workbook.
//   KivoDocsWorker picture <image>
//       standard output: {"w":n,"h":n}, the size of the picture as it is shown (its orientation
//       applied), from its header where it tells it; exit 2 when it is no picture.
//   KivoDocsWorker tiles <image> <width> <height> (<tile file> <x> <y> <width> <height>)...
//       decodes the picture (orientation applied) and writes each area of it as a new
//       owner-only PNG file; exit 2 when it is no picture or not of that size, 3 when an area
//       is not inside it, 4 when a file cannot be written.
#include "platform/kivodocspdf/kivopopplerdocument.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QString>
#include <QXmlStreamReader>

#include <poppler-qt5.h>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <cstdio>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {

bool writeAll(const char *data, size_t size)
{
    while (size > 0) {
        const size_t n = fwrite(data, 1, size, stdout);
        if (n == 0)
            return false;
        data += n;
        size -= n;
    }
    return fflush(stdout) == 0;
}

int pages(const QString &file, int maxPages)
{
    const std::unique_ptr<Poppler::Document> document(Poppler::Document::load(file));
    if (!document)
        return 2;
    QJsonObject reply{{QStringLiteral("locked"), document->isLocked()}};
    if (!document->isLocked()) {
        const int count = document->numPages();
        reply.insert(QStringLiteral("count"), count);
        if (count <= maxPages) {
            QJsonArray sizes;
            for (int i = 0; i < count; ++i) {
                const std::unique_ptr<Poppler::Page> page(document->page(i));
                const QSizeF size = page ? page->pageSizeF() : QSizeF();
                sizes.append(QJsonArray{size.width(), size.height()});
            }
            reply.insert(QStringLiteral("pages"), sizes);
        }
    }
    const QByteArray bytes = QJsonDocument(reply).toJson(QJsonDocument::Compact);
    return writeAll(bytes.constData(), size_t(bytes.size())) ? 0 : 4;
}

int render(const QString &file, int index, double dpi, const QRect &area)
{
    std::unique_ptr<KivoPopplerDocument> document(KivoPopplerDocument::open(file));
    if (!document || document->isLocked())
        return 2;
    if (index < 0 || index >= document->pageCount() || area.isEmpty())
        return 3;
    const QImage drawn = document->render(index, dpi, area);
    if (drawn.isNull())
        return 3;
    // Exactly the area asked for, whatever poppler rounded.
    QImage out(area.size(), QImage::Format_RGBA8888);
    out.fill(Qt::white);
    {
        QPainter painter(&out);
        painter.drawImage(0, 0, drawn);
    }
    for (int y = 0; y < out.height(); ++y) {
        if (!writeAll(reinterpret_cast<const char *>(out.constScanLine(y)), size_t(out.width()) * 4))
            return 4;
    }
    return 0;
}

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
    return bytes->size() <= kMaxEntry;
}

int sheets(const QString &file)
{
    QuaZip zip(file);
    if (!zip.open(QuaZip::mdUnzip))
        return 2;
    QByteArray xml;
    QJsonArray names;
    if (readEntry(&zip, QStringLiteral("xl/workbook.xml"), &xml)) {
        QXmlStreamReader reader(xml);
        while (!reader.atEnd()) {
            if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("sheet")) {
                const QString state = reader.attributes().value(QStringLiteral("state")).toString();
                if (state != QLatin1String("hidden") && state != QLatin1String("veryHidden"))
                    names.append(reader.attributes().value(QStringLiteral("name")).toString());
            }
        }
    } else if (readEntry(&zip, QStringLiteral("content.xml"), &xml)) {
        QXmlStreamReader reader(xml);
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
    const QByteArray bytes = QJsonDocument(names).toJson(QJsonDocument::Compact);
    return writeAll(bytes.constData(), size_t(bytes.size())) ? 0 : 4;
}

int picture(const QString &file)
{
    QImageReader reader(file);
    // As it is shown: its orientation (EXIF) applied.
    reader.setAutoTransform(true);
    QSize size = reader.size();
    if (size.isValid() && (reader.transformation() & QImageIOHandler::TransformationRotate90))
        size.transpose();
    if (!size.isValid()) {
        // A format whose header does not tell its size: the picture itself does.
        size = reader.read().size();
    }
    if (!size.isValid() || size.isEmpty())
        return 2;
    const QByteArray bytes = QJsonDocument(QJsonObject{{QStringLiteral("w"), size.width()}, {QStringLiteral("h"), size.height()}})
                                 .toJson(QJsonDocument::Compact);
    return writeAll(bytes.constData(), size_t(bytes.size())) ? 0 : 4;
}

// A new file only its owner may read, never through a link or over another file.
bool writePng(const QImage &image, const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    QFile file;
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return image.save(&file, "PNG") && file.flush();
}

int tiles(const QString &file, const QSize &size, char **areas, int count)
{
    QImageReader reader(file);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull() || image.size() != size)
        return 2;
    for (int i = 0; i + 5 <= count; i += 5) {
        const QRect area(QByteArray(areas[i + 1]).toInt(), QByteArray(areas[i + 2]).toInt(), QByteArray(areas[i + 3]).toInt(),
                         QByteArray(areas[i + 4]).toInt());
        if (area.isEmpty() || !image.rect().contains(area))
            return 3;
        if (!writePng(area == image.rect() ? image : image.copy(area), QString::fromLocal8Bit(areas[i])))
            return 4;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const QString command = argc > 1 ? QString::fromLatin1(argv[1]) : QString();
    if (command == QLatin1String("--version")) {
        printf("KivoDocsWorker %s\n", RILO_VERSION);
        return 0;
    }
    if (command == QLatin1String("pages") && argc == 4)
        return pages(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    if (command == QLatin1String("render") && argc == 9) {
        return render(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt(), QByteArray(argv[4]).toDouble(),
                      QRect(QByteArray(argv[5]).toInt(), QByteArray(argv[6]).toInt(), QByteArray(argv[7]).toInt(),
                            QByteArray(argv[8]).toInt()));
    }
    if (command == QLatin1String("sheets") && argc == 3)
        return sheets(QString::fromLocal8Bit(argv[2]));
    if (command == QLatin1String("picture") && argc == 3)
        return picture(QString::fromLocal8Bit(argv[2]));
    if (command == QLatin1String("tiles") && argc >= 10 && (argc - 5) % 5 == 0)
        return tiles(QString::fromLocal8Bit(argv[2]), QSize(QByteArray(argv[3]).toInt(), QByteArray(argv[4]).toInt()),
                     argv + 5, argc - 5);
    const bool help = command == QLatin1String("--help") || command == QLatin1String("-h");
    fprintf(help ? stdout : stderr, "usage: KivoDocsWorker pages <pdf> <max pages> | render <pdf> <page> <dpi> <x> <y> <w> <h> | sheets <file>"
                    " | picture <image> | tiles <image> <w> <h> (<file> <x> <y> <w> <h>)...\n"
                    "(the document library's worker: started by the Rilo client and rilo-server)\n");
    return help ? 0 : 1;
}
