// KivoDocsWorker: reads one PDF for the document library in a process of its own, so that a
// hostile file costs only this process (the library runs it under CPU, memory and time limits).
// The reading itself is KivoDocsWorkerReader's; this program reads its arguments and writes the
// replies.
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
#include "platform/kivodocspdf/worker/kivodocsworkerreader.h"

#include <QByteArray>
#include <QString>

#include <cstdio>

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

// The reply of a call that succeeded written out: the call's code, or 4 when it cannot be.
int written(int code, const QByteArray &reply)
{
    if (code != 0)
        return code;
    return writeAll(reply.constData(), size_t(reply.size())) ? 0 : 4;
}

} // namespace

int main(int argc, char **argv)
{
    const QString command = argc > 1 ? QString::fromLatin1(argv[1]) : QString();
    if (command == QLatin1String("--version")) {
        printf("KivoDocsWorker %s\n", RILO_VERSION);
        return 0;
    }
    QByteArray reply;
    if (command == QLatin1String("pages") && argc == 4)
        return written(KivoDocsWorkerReader::pages(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt(), &reply), reply);
    if (command == QLatin1String("render") && argc == 9) {
        const QRect area(QByteArray(argv[5]).toInt(), QByteArray(argv[6]).toInt(), QByteArray(argv[7]).toInt(),
                         QByteArray(argv[8]).toInt());
        return written(KivoDocsWorkerReader::render(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt(),
                                                    QByteArray(argv[4]).toDouble(), area, &reply),
                       reply);
    }
    if (command == QLatin1String("sheets") && argc == 3)
        return written(KivoDocsWorkerReader::sheets(QString::fromLocal8Bit(argv[2]), &reply), reply);
    if (command == QLatin1String("picture") && argc == 3)
        return written(KivoDocsWorkerReader::picture(QString::fromLocal8Bit(argv[2]), &reply), reply);
    if (command == QLatin1String("tiles") && argc >= 10 && (argc - 5) % 5 == 0) {
        QVector<KivoDocsWorkerReader::Tile> tiles;
        for (int i = 5; i + 5 <= argc; i += 5) {
            tiles.append({QString::fromLocal8Bit(argv[i]),
                          QRect(QByteArray(argv[i + 1]).toInt(), QByteArray(argv[i + 2]).toInt(),
                                QByteArray(argv[i + 3]).toInt(), QByteArray(argv[i + 4]).toInt())});
        }
        return KivoDocsWorkerReader::tiles(QString::fromLocal8Bit(argv[2]),
                                           QSize(QByteArray(argv[3]).toInt(), QByteArray(argv[4]).toInt()), tiles);
    }
    const bool help = command == QLatin1String("--help") || command == QLatin1String("-h");
    fprintf(help ? stdout : stderr, "usage: KivoDocsWorker pages <pdf> <max pages> | render <pdf> <page> <dpi> <x> <y> <w> <h> | sheets <file>"
                    " | picture <image> | tiles <image> <w> <h> (<file> <x> <y> <w> <h>)...\n"
                    "(the document library's worker: started by the Rilo client and rilo-server)\n");
    return help ? 0 : 1;
}
