/*
 * Runs the reading and converting of documents in child processes with limits and a sandbox, so
 * that the parsers work outside this process. PDFs, pictures and workbooks go through runWorker(),
 * which prepares a temporary folder and passes a command; the reply comes back as JSON or raw
 * pixels, and tiles as files. Office files go to LibreOffice in a work folder that the caller
 * provides. Limits, program paths and shown folders are shared settings, copied out under a mutex
 * that is released before a process starts. The status results separate a damaged file from a run
 * that failed.
 */
#include "platform/kivodocs/kivodocssandbox.h"

#include "platform/kivodocs/kivodocs.h"
#include "platform/oscompat/kivojsonreader.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivomoduleentry.h"
#include "platform/oscompat/kivopaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

namespace {

const char *const kSandboxModule = "KivoDocs";
// Tried when no soffice is found on the search path.
const char kDebianSoffice[] = "/usr/lib/libreoffice/program/soffice";

// The limits are filled in by position, so their order must follow the fields of
// KivoProcessLimits.
struct SandboxSettings
{
    QMutex mutex;
    // Both in a sandbox, with a bound on each file they write (a picture's tiles, a converted
    // PDF) and on their folder: the reader's holds the file it reads besides, which is not
    // counted.
    KivoProcessLimits read{20000, 15, 2LL << 30, (256LL << 20) + 4096, 512LL << 20, true, 1LL << 30, 64};
    // The converter's folder (input, profile, temporary files and the PDF together) and its
    // processes and threads are bounded too.
    KivoProcessLimits convert{120000, 90, 6LL << 30, 1 << 20, 1LL << 30, true, 1LL << 30, 64};
    // Empty, here and for the worker, means no program was set and the default is looked up at
    // each call.
    QString converter;
    QString worker;
    // Applied to the worker's sandbox as well as the converter's.
    QStringList shown;
    QStringList shownWritable;
};

// Built on first use, which C++ makes thread-safe for a local static; the fields themselves still
// need the mutex.
SandboxSettings &settings()
{
    static SandboxSettings s;
    return s;
}

// With /work as the current folder, "-o.png" becomes "/work/-o.png".
QString fileArgument(const QString &path)
{
    // Arguments that are files are absolute, so none of them can be read as an option.
    return QFileInfo(path).absoluteFilePath();
}

// The profile's settings: no macros at all, no links to other documents updated.
const char kProfileSettings[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
    "<item oor:path=\"/org.openoffice.Office.Common/Security/Scripting\"><prop oor:name=\"DisableMacrosExecution\" "
    "oor:op=\"fuse\"><value>true</value></prop></item>\n"
    "<item oor:path=\"/org.openoffice.Office.Common/Security/Scripting\"><prop oor:name=\"MacroSecurityLevel\" "
    "oor:op=\"fuse\"><value>3</value></prop></item>\n"
    "<item oor:path=\"/org.openoffice.Office.Common/Security/Scripting\"><prop oor:name=\"BlockUntrustedRefererLinks\" "
    "oor:op=\"fuse\"><value>true</value></prop></item>\n"
    "<item oor:path=\"/org.openoffice.Office.Calc/Content/Update\"><prop oor:name=\"Link\" "
    "oor:op=\"fuse\"><value>2</value></prop></item>\n"
    "<item oor:path=\"/org.openoffice.Office.Writer/Content/Update\"><prop oor:name=\"Link\" "
    "oor:op=\"fuse\"><value>2</value></prop></item>\n"
    "</oor:items>\n";

// Succeeds only if all bytes were written and flushed; write() may just fill a buffer, so flush()
// is what reveals a full disk.
bool writePrivate(const QString &path, const QByteArray &bytes)
{
    if (!kivoMakePrivateFile(path))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() && file.flush();
}

} // namespace

// Returns a copy. A run keeps the limits it started with, and a later setReadLimits() affects the
// runs after it.
KivoProcessLimits KivoDocsSandbox::readLimits()
{
    QMutexLocker lock(&settings().mutex);
    return settings().read;
}

KivoProcessLimits KivoDocsSandbox::convertLimits()
{
    QMutexLocker lock(&settings().mutex);
    return settings().convert;
}

void KivoDocsSandbox::setReadLimits(const KivoProcessLimits &limits)
{
    QMutexLocker lock(&settings().mutex);
    settings().read = limits;
}

void KivoDocsSandbox::setConvertLimits(const KivoProcessLimits &limits)
{
    QMutexLocker lock(&settings().mutex);
    settings().convert = limits;
}

// Looks in three places in order: the program that was set, the search path, then the Debian
// location. An empty result means there is no converter. A program that was set is returned
// unchecked; convertOffice() tests whether it can be executed.
QString KivoDocsSandbox::converterProgram()
{
    {
        QMutexLocker lock(&settings().mutex);
        if (!settings().converter.isEmpty())
            return settings().converter;
    }
    const QString found = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    // Resolves links to the real file: where /usr/bin/soffice is a link into LibreOffice's program
    // folder, the path in that folder is returned.
    if (!found.isEmpty())
        return QFileInfo(found).canonicalFilePath();
    return QFileInfo(QString::fromLatin1(kDebianSoffice)).isExecutable() ? QString::fromLatin1(kDebianSoffice)
                                                                          : QString();
}

// An empty string goes back to the search.
void KivoDocsSandbox::setConverterProgram(const QString &program)
{
    QMutexLocker lock(&settings().mutex);
    settings().converter = program;
}

// Replaces both lists as a whole, under one lock, so a run cannot see the new one beside the old
// one.
void KivoDocsSandbox::setConverterShown(const QStringList &readOnly, const QStringList &writable)
{
    QMutexLocker lock(&settings().mutex);
    settings().shown = readOnly;
    settings().shownWritable = writable;
}

QString KivoDocsSandbox::workerProgram()
{
    {
        QMutexLocker lock(&settings().mutex);
        if (!settings().worker.isEmpty())
            return settings().worker;
    }
    return kivoModuleFile(QStringLiteral("KivoDocsWorker"));
}

void KivoDocsSandbox::setWorkerProgram(const QString &program)
{
    QMutexLocker lock(&settings().mutex);
    settings().worker = program;
}

namespace {

// One call of the worker in a sandbox of its own: it reads a copy of the file, made in its folder
// with this process's rights (so that it needs none to the store), and writes what it makes
// there under plain names, which come back to their places: (name, path). The arguments are
// the call's, the file's place among them given as {file}, and its folder's as {folder}.
KivoLimitedProcess::Result runWorker(const QString &file, const QStringList &arguments, KivoProcessLimits limits,
                                     const QList<QPair<QString, QString>> &made, const std::atomic_bool *cancelled)
{
    // The folder and all that is left in it is deleted when this function returns, so whatever
    // should survive must be listed in made.
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/kivo-reader-XXXXXX"));
    if (!folder.isValid()) {
        KIVO_LOG_ERROR(kSandboxModule, "[ERROR][%s][%s] no folder for the document worker in %s",
                       qUtf8Printable(QDir::tempPath()));
        return KivoLimitedProcess::Result();
    }
    // Keeps the suffix, in lower case, and drops the rest of the name: "Report.PDF" becomes
    // "input.pdf", and a file without a suffix becomes "input".
    const QFileInfo info(file);
    const QString inside = info.suffix().isEmpty() ? QStringLiteral("input")
                                                   : QStringLiteral("input.") + info.suffix().toLower();
    const QString path = folder.path() + QLatin1Char('/') + inside;
    QStringList call;
    // "{file}" is replaced only as a whole argument, "{folder}/" only at the start of one. mid(8)
    // cuts off "{folder}" and keeps the slash, so "{folder}/tile-0.png" becomes the temporary
    // folder's path followed by "/tile-0.png".
    for (const QString &a : arguments) {
        if (a == QLatin1String("{file}"))
            call << path;
        else if (a.startsWith(QLatin1String("{folder}/")))
            call << folder.path() + a.mid(8);
        else
            call << a;
    }
    KivoSandbox sandbox;
    sandbox.folder = folder.path();
    // Pairs the file's real place with its name inside the folder; that name must match the path
    // put into the arguments above.
    sandbox.inputs = {{info.absoluteFilePath(), inside}};
    sandbox.resultFiles = made;
    {
        QMutexLocker lock(&settings().mutex);
        sandbox.shown = settings().shown;
        sandbox.shownWritable = settings().shownWritable;
    }
    // The copy of the input lies in the bounded folder too, so the bound grows by its size: a file
    // of 10 MB adds 10 MB. limits was passed by value, so the shared settings are not touched.
    limits.folderBytes += info.size();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without these variables the worker is not pointed to the user's display, session or message
    // bus.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "SESSION_MANAGER", "DBUS_SESSION_BUS_ADDRESS", "XAUTHORITY"})
        environment.remove(QLatin1String(name));
    // Anything written to the home folder lands in the temporary folder, is counted there and goes
    // away with it.
    environment.insert(QStringLiteral("HOME"), folder.path());
    return KivoLimitedProcess::runSandboxed(KivoDocsSandbox::workerProgram(), call, limits, sandbox, environment,
                                            cancelled);
}

} // namespace

// Has the worker report the page sizes of a PDF. *info is filled in only on DONE; on other results
// it keeps what it held.
int KivoDocsSandbox::readPdf(const QString &pdfFile, int maxPages, KivoDocsPdfInfo *info,
                             const std::atomic_bool *cancelled)
{
    const KivoProcessLimits limits = readLimits();
    const KivoLimitedProcess::Result run =
        runWorker(pdfFile, {QStringLiteral("pages"), QStringLiteral("{file}"), QString::number(maxPages)}, limits, {},
                  cancelled);
    // Exit code 2 is the worker's word for a file it cannot read. It is tested before the general
    // failure, which would otherwise report the file's fault as a failed run.
    if (run.end == KivoLimitedProcess::End::Exited && run.exitCode == 2)
        return KIVO_DOCS_CONVERT_DAMAGED;
    if (!run.succeeded()) {
        KIVO_LOG_ERROR(kSandboxModule, "[ERROR][%s][%s] reading a PDF failed after %lld ms: %s",
                       static_cast<long long>(run.elapsedMs), qUtf8Printable(run.describe(limits)));
        return KIVO_DOCS_CONVERT_FAILED;
    }
    // Missing fields read as false, 0 or an empty list.
    const QJsonObject reply = KivoJsonReader::read(run.output).object();
    info->locked = reply.value(QStringLiteral("locked")).toBool();
    info->count = reply.value(QStringLiteral("count")).toInt();
    info->pages.clear();
    for (const QJsonValue &v : reply.value(QStringLiteral("pages")).toArray()) {
        // A page is a pair of width and height: [595, 842] becomes QSizeF(595, 842).
        const QJsonArray size = v.toArray();
        info->pages.append(QSizeF(size.at(0).toDouble(), size.at(1).toDouble()));
    }
    return KIVO_DOCS_CONVERT_DONE;
}

// Draws one area of a page and returns it as an image; a null image stands for every failure, an
// empty area and a cancel included.
QImage KivoDocsSandbox::renderPdf(const QString &pdfFile, int pageIndex, double dpi, const QRect &area,
                                  const std::atomic_bool *cancelled)
{
    KivoProcessLimits limits = readLimits();
    // Computed in 64 bits, as 30000 x 30000 pixels at four bytes are 3600000000, more than an int
    // holds. An area that could not fit the output limit is refused before a process is started.
    const qint64 bytes = qint64(area.width()) * area.height() * 4;
    if (area.isEmpty() || bytes > limits.outputBytes)
        return QImage();
    const KivoLimitedProcess::Result run = runWorker(
        pdfFile,
        {QStringLiteral("render"), QStringLiteral("{file}"), QString::number(pageIndex), QString::number(dpi, 'g', 10),
         QString::number(area.x()), QString::number(area.y()), QString::number(area.width()),
         QString::number(area.height())},
        limits, {}, cancelled);
    // The output has to be exactly the area's size, since the row copies below read that many
    // bytes without a further check.
    if (!run.succeeded() || run.output.size() != bytes) {
        // A cancel was asked for, so it is not logged as an error.
        if (run.end != KivoLimitedProcess::End::Cancelled)
            KIVO_LOG_ERROR(kSandboxModule,
                           "[ERROR][%s][%s] drawing page %d of a PDF failed after %lld ms: %s, %lld of %lld bytes",
                           pageIndex, static_cast<long long>(run.elapsedMs), qUtf8Printable(run.describe(limits)),
                           static_cast<long long>(run.output.size()), static_cast<long long>(bytes));
        return QImage();
    }
    QImage image(area.size(), QImage::Format_RGBA8888);
    if (image.isNull())
        return QImage();
    // Copies row by row, because the target's rows are placed by QImage while the worker's are
    // packed: at a width of 100, row 2 starts at byte 800.
    for (int y = 0; y < image.height(); ++y)
        memcpy(image.scanLine(y), run.output.constData() + qint64(y) * area.width() * 4, size_t(area.width()) * 4);
    return image;
}

// Asks the worker for a picture's width and height without bringing any pixels into this process.
int KivoDocsSandbox::pictureSize(const QString &file, QSize *size, const std::atomic_bool *cancelled)
{
    KivoProcessLimits limits = readLimits();
    // The reply is two numbers in JSON, so far less output is allowed than for pixels.
    limits.outputBytes = 4096;
    const KivoLimitedProcess::Result run =
        runWorker(file, {QStringLiteral("picture"), QStringLiteral("{file}")}, limits, {}, cancelled);
    if (run.end == KivoLimitedProcess::End::Exited && run.exitCode == 2)
        return KIVO_DOCS_CONVERT_DAMAGED;
    if (!run.succeeded()) {
        KIVO_LOG_ERROR(kSandboxModule, "[ERROR][%s][%s] reading a picture failed after %lld ms: %s",
                       static_cast<long long>(run.elapsedMs), qUtf8Printable(run.describe(limits)));
        return KIVO_DOCS_CONVERT_FAILED;
    }
    const QJsonObject reply = KivoJsonReader::read(run.output).object();
    *size = QSize(reply.value(QStringLiteral("w")).toInt(), reply.value(QStringLiteral("h")).toInt());
    // A missing or unreadable number becomes 0 and makes the size empty, which counts as a damaged
    // picture. *size has been overwritten by then.
    return size->isValid() && !size->isEmpty() ? KIVO_DOCS_CONVERT_DONE : KIVO_DOCS_CONVERT_DAMAGED;
}

// Cuts a picture into PNG tiles in a single run of the worker, so the picture is decoded for all
// tiles together. Each tile goes to the path given in its file field.
int KivoDocsSandbox::pictureTiles(const QString &file, const QSize &size, const QVector<KivoDocsPictureTile> &tiles,
                                  const std::atomic_bool *cancelled)
{
    // Decoding a large picture and writing its tiles takes longer than reading a page.
    KivoProcessLimits limits = readLimits();
    // Changes this call's copy; the limits of other reads stay as they are.
    limits.wallMs *= 3;
    limits.outputBytes = 4096;
    // The tiles are made in the worker's folder and come back to their places in the store.
    QStringList arguments{QStringLiteral("tiles"), QStringLiteral("{file}"), QString::number(size.width()),
                          QString::number(size.height())};
    QList<QPair<QString, QString>> made;
    for (const KivoDocsPictureTile &t : tiles) {
        // Numbered by position, so two tiles cannot collide in the folder: the first is
        // tile-0.png, the next tile-1.png. The real target stays out of the worker's arguments and
        // is known only to this side.
        const QString name = QStringLiteral("tile-%1.png").arg(made.size());
        made.append({name, fileArgument(t.file)});
        // Five arguments for each tile: its path, x, y, width and height. A tile of 512 x 512 at
        // the origin adds "{folder}/tile-0.png", 0, 0, 512, 512.
        arguments << QStringLiteral("{folder}/") + name << QString::number(t.area.x()) << QString::number(t.area.y())
                  << QString::number(t.area.width()) << QString::number(t.area.height());
    }
    KivoLimitedProcess::Result run = runWorker(file, arguments, limits, made, cancelled);
    if (run.succeeded()) {
        // Success needs every tile at its target, not just a good exit code.
        for (const auto &tile : made) {
            if (!QFileInfo(tile.second).isFile()) {
                // A tile the worker said it made that did not come back.
                run.end = KivoLimitedProcess::End::Exited;
                // Must differ from 2, or the missing tile would be reported below as a damaged
                // picture.
                run.exitCode = 4;
                break;
            }
        }
    }
    if (run.end == KivoLimitedProcess::End::Exited && run.exitCode == 2)
        return KIVO_DOCS_CONVERT_DAMAGED;
    if (!run.succeeded()) {
        if (run.end != KivoLimitedProcess::End::Cancelled)
            KIVO_LOG_ERROR(kSandboxModule, "[ERROR][%s][%s] cutting a picture of %dx%d into %d tiles failed after %lld ms: %s",
                           size.width(), size.height(), int(tiles.size()), static_cast<long long>(run.elapsedMs),
                           qUtf8Printable(run.describe(limits)));
        return KIVO_DOCS_CONVERT_FAILED;
    }
    return KIVO_DOCS_CONVERT_DONE;
}

// Reads the sheet names in the order of the worker's list. On failure it returns false, leaves
// *names alone and logs nothing, so the caller has to act on the result.
bool KivoDocsSandbox::sheetNames(const QString &workbook, QStringList *names, const std::atomic_bool *cancelled)
{
    KivoProcessLimits limits = readLimits();
    // Allows 1 MiB, as a workbook can have many sheets with long names.
    limits.outputBytes = 1 << 20;
    const KivoLimitedProcess::Result run =
        runWorker(workbook, {QStringLiteral("sheets"), QStringLiteral("{file}")}, limits, {}, cancelled);
    if (!run.succeeded())
        return false;
    names->clear();
    for (const QJsonValue &v : KivoJsonReader::read(run.output).array())
        names->append(v.toString());
    return true;
}

// Turns an office file into a PDF with LibreOffice. workFolder belongs to the caller and should be
// fresh for each conversion, because QFile::copy() does not overwrite an input left from an
// earlier one.
int KivoDocsSandbox::convertOffice(const QString &input, int type, const QString &workFolder, QString *pdfFile,
                                   const std::atomic_bool *cancelled)
{
    const QString program = converterProgram();
    if (program.isEmpty() || !QFileInfo(program).isExecutable()) {
        KIVO_LOG_ERROR(kSandboxModule,
                       "[ERROR][%s][%s] no office converter: LibreOffice (soffice) is not installed%s%s",
                       program.isEmpty() ? "" : ", missing: ", qUtf8Printable(program));
        return KIVO_DOCS_CONVERT_FAILED;
    }
    // The converter sees only its own folder (besides the system): a copy of the file under a
    // plain name, a fresh profile (macros off) and its temporary and home folders, all thrown
    // away by the caller; only the PDF comes back from it.
    const QString suffix = QFileInfo(input).suffix().toLower();
    // The fixed base name decides the name of the result: LibreOffice replaces the suffix, so
    // input.docx comes out as input.pdf.
    const QString source = workFolder + QStringLiteral("/input.") + suffix;
    const QString profile = workFolder + QStringLiteral("/profile");
    const QString temp = workFolder + QStringLiteral("/tmp");
    const QString out = workFolder + QStringLiteral("/out");
    // The order matters: the profile folder comes before its user folder, and that before the
    // settings file in it. LibreOffice reads registrymodifications.xcu at its start, so it must be
    // there before the run. The first step that fails skips the rest.
    if (!kivoMakePrivateFolder(profile) || !kivoMakePrivateFolder(profile + QStringLiteral("/user"))
        || !kivoMakePrivateFolder(temp) || !kivoMakePrivateFolder(out)
        || !writePrivate(profile + QStringLiteral("/user/registrymodifications.xcu"), QByteArray(kProfileSettings))
        || !QFile::copy(input, source)) {
        KIVO_LOG_ERROR(kSandboxModule, "[ERROR][%s][%s] the converter's folder cannot be made: %s",
                       qUtf8Printable(workFolder));
        return KIVO_DOCS_CONVERT_FAILED;
    }
    // Types other than XLS use the plain PDF export with its normal page breaks.
    QString filter = QStringLiteral("pdf");
    if (type == KIVO_DOCS_TYPE_XLS) {
        // One page per sheet.
        filter = QStringLiteral(
            "pdf:calc_pdf_Export:{\"SinglePageSheets\":{\"type\":\"boolean\",\"value\":\"true\"}}");
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Home and temporary files both go into the work folder, where they count against its bound
    // and disappear with it.
    environment.insert(QStringLiteral("HOME"), temp);
    environment.insert(QStringLiteral("TMPDIR"), temp);
    // Selects LibreOffice's backend that draws in memory and needs no display.
    environment.insert(QStringLiteral("SAL_USE_VCLPLUGIN"), QStringLiteral("svp"));
    // LibreOffice's thread pool follows this, not the machine's cores, so that it keeps within
    // the bound on its processes.
    environment.insert(QStringLiteral("MAX_CONCURRENCY"), QStringLiteral("4"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("SESSION_MANAGER"));
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    // A profile of its own also keeps this run apart from a LibreOffice already open, which would
    // otherwise take over the request. The option expects a URL, so the path is encoded and a
    // space becomes %20.
    const QStringList arguments{QStringLiteral("--headless"),
                                QStringLiteral("--invisible"),
                                QStringLiteral("--nologo"),
                                QStringLiteral("--nodefault"),
                                QStringLiteral("--norestore"),
                                QStringLiteral("--nolockcheck"),
                                QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(QUrl::FullyEncoded),
                                QStringLiteral("--convert-to"),
                                filter,
                                QStringLiteral("--outdir"),
                                out,
                                source};
    const KivoProcessLimits limits = convertLimits();
    KivoSandbox sandbox;
    sandbox.folder = workFolder;
    // Given relative to the work folder; it has to name the same file as result below.
    sandbox.results = QStringList{QStringLiteral("out/input.pdf")};
    {
        QMutexLocker lock(&settings().mutex);
        sandbox.shown = settings().shown;
        sandbox.shownWritable = settings().shownWritable;
    }
    const KivoLimitedProcess::Result run =
        KivoLimitedProcess::runSandboxed(program, arguments, limits, sandbox, environment, cancelled);
    const QString result = out + QStringLiteral("/input.pdf");
    // Comes before the error check, so a cancel is not logged as a failed conversion.
    if (run.end == KivoLimitedProcess::End::Cancelled)
        return KIVO_DOCS_CONVERT_FAILED;
    // LibreOffice can exit normally without having written anything, so the PDF itself is checked:
    // it must exist and not be empty.
    if (!run.succeeded() || !QFileInfo(result).isFile() || QFileInfo(result).size() == 0) {
        KIVO_LOG_ERROR(kSandboxModule, "[ERROR][%s][%s] converting a .%s file failed after %lld ms: %s%s",
                       qUtf8Printable(suffix), static_cast<long long>(run.elapsedMs),
                       qUtf8Printable(run.describe(limits)),
                       run.succeeded() ? ", no PDF written (a damaged or unreadable file)" : "");
        // The converter ran and made nothing of the file: it cannot be read as its kind.
        return run.succeeded() ? KIVO_DOCS_CONVERT_DAMAGED : KIVO_DOCS_CONVERT_FAILED;
    }
    KIVO_LOG(kSandboxModule, "[%s][%s] converted a .%s file in %lld ms", qUtf8Printable(suffix),
             static_cast<long long>(run.elapsedMs));
    *pdfFile = result;
    // *pdfFile is set on this path alone. The PDF still lies in the work folder, so the caller
    // must use or move it before removing that folder.
    return KIVO_DOCS_CONVERT_DONE;
}
