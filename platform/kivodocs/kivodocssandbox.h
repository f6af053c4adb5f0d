#pragma once
// Where the document library meets untrusted files: every PDF and picture is read, and every
// office file converted, by a child process under CPU, memory, time and file-size limits,
// confined (no network, no new privileges, a system call filter, a temporary folder of its own:
// KivoLimitedProcess), never inside the client or the server. A child over its budget is killed
// with its whole process group; the caller gets a failure and the reason is logged. Each child
// runs in a sandbox besides (KivoLimitedProcess::runSandboxed): a user, mount and process
// namespace of its own that shows it only the system and its own folder, which is bounded as a
// whole, with a bound on its processes; as root it runs as nobody. The file a child reads is
// copied into its folder by the caller, so it needs no right to the store, and only what it
// makes comes back. Without bubblewrap, or where the system refuses the namespaces, no document
// is read or converted.
//
//  - PDFs: the worker program beside the libraries (KivoDocsWorker) tells the page sizes and
//    draws page areas.
//  - Pictures: the worker tells their size and cuts them into the tiles the store keeps.
//  - Office files (Word, PowerPoint, Excel and their OpenDocument kin): LibreOffice
//    ("soffice --headless --convert-to pdf") with a private, throw-away profile in which macros
//    are off, and a temporary folder of its own; spreadsheets become one page per sheet.
//
// Safe from any thread; a run blocks the calling thread (the library's helper threads).

#include <QImage>
#include <QRect>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVector>

#include "platform/oscompat/kivolimitedprocess.h"

#include <atomic>

// One tile of a picture: the area it shows and the new file it goes into.
struct KivoDocsPictureTile
{
    QRect area;
    QString file;
};

struct KivoDocsPdfInfo
{
    bool locked = false;
    int count = 0;
    QVector<QSizeF> pages; // in points; empty when count is over the asked maximum
};

class KivoDocsSandbox
{
public:
    // Budgets. Reading: one page-size listing or one page image; converting: one office file.
    static KivoProcessLimits readLimits();
    static KivoProcessLimits convertLimits();

    // The office converter: the one the test face set, else "soffice" on the search path, else
    // LibreOffice's Debian place. Empty when there is none.
    static QString converterProgram();
    static QString workerProgram();

    // The page sizes of a PDF: a KIVO_DOCS_CONVERT_* state (DONE on success).
    static int readPdf(const QString &pdfFile, int maxPages, KivoDocsPdfInfo *info, const std::atomic_bool *cancelled);
    // An area of a page drawn at dpi; null on any failure (logged).
    static QImage renderPdf(const QString &pdfFile, int pageIndex, double dpi, const QRect &area,
                            const std::atomic_bool *cancelled);
    // The size of a picture as it is shown (its orientation applied): a KIVO_DOCS_CONVERT_*
    // state (DAMAGED when it is no picture).
    static int pictureSize(const QString &file, QSize *size, const std::atomic_bool *cancelled);
    // Writes the tiles of a picture of that size, each a new owner-only PNG file: a state.
    static int pictureTiles(const QString &file, const QSize &size, const QVector<KivoDocsPictureTile> &tiles,
                            const std::atomic_bool *cancelled);
    // The visible sheets of an xlsx or ods workbook, in order; false when they cannot be read.
    static bool sheetNames(const QString &workbook, QStringList *names, const std::atomic_bool *cancelled);
    // Converts an office file into a PDF file (spreadsheets: one page per sheet) inside
    // workFolder (an empty owner-only folder the caller removes afterwards): a KIVO_DOCS_CONVERT_*
    // state; on DONE *pdfFile is the result inside workFolder.
    static int convertOffice(const QString &input, int type, const QString &workFolder, QString *pdfFile,
                             const std::atomic_bool *cancelled);

private:
    // ---- seam of the test face (KivoDocsTesting) ----
    static void setReadLimits(const KivoProcessLimits &limits);
    static void setConvertLimits(const KivoProcessLimits &limits);
    // "" goes back to the search.
    static void setConverterProgram(const QString &program);
    static void setConverterShown(const QStringList &readOnly, const QStringList &writable);
    static void setWorkerProgram(const QString &program);
    friend class KivoDocsTesting;
};
