#pragma once
// What the document worker program (KivoDocsWorker) does with one untrusted file, as calls that
// hand back the bytes the program writes to its standard output: the program is these calls
// and their arguments' reading, nothing more (the fuzz target "docworker" calls them too).
//
// Each returns the program's exit code: 0 done, 2 the file is no such document, 3 what was
// asked lies outside it, 4 a file cannot be written. The replies' forms are the program's
// (see worker/main.cpp).

#include <QByteArray>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVector>

class KivoDocsWorkerReader
{
public:
    // One area of a picture and the new owner-only PNG file it goes into.
    struct Tile
    {
        QString file;
        QRect area;
    };

    // {"locked":bool,"count":n,"pages":[[w,h],...]}, sizes in points ([-1,-1] for a page that
    // cannot be read, which the store refuses), the pages only when n <= maxPages.
    static int pages(const QString &pdfFile, int maxPages, QByteArray *reply);
    // The area of a page drawn at dpi as RGBA pixels, rows of area.width() * 4 bytes.
    static int render(const QString &pdfFile, int index, double dpi, const QRect &area, QByteArray *pixels);
    // ["sheet name", ...]: the visible sheets of an xlsx or ods workbook, in order.
    static int sheets(const QString &workbook, QByteArray *reply);
    // {"w":n,"h":n}: the size of a picture as it is shown (its orientation applied).
    static int picture(const QString &file, QByteArray *reply);
    // Decodes the picture (orientation applied), which must be of that size, and writes each
    // tile's area of it.
    static int tiles(const QString &file, const QSize &size, const QVector<Tile> &tiles);

    KivoDocsWorkerReader() = delete;
};
