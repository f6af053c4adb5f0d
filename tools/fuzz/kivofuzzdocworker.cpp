/*
 * Feeds arbitrary bytes to the document worker's reading functions and checks the shape of what
 * they answer. read() stores the input as an upload file, and its first byte picks one of four
 * checks: page listing, page drawing, sheet listing or picture tiling. Each check calls
 * KivoDocsWorkerReader directly, accepts a refusal of the file as a proper outcome and holds a
 * successful answer to its rules. The checks share one temporary folder, which read() must empty
 * before it writes the upload.
 */
#include "tools/fuzz/kivofuzzdocworker.h"

#include "platform/kivodocs/kivodocsstore.h"
#include "platform/kivodocspdf/worker/kivodocsworkerreader.h"
#include "platform/oscompat/kivojsonreader.h"
#include "tools/fuzz/kivofuzzrule.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

namespace {

// 4,194,304 pixels: a picture of 2048 by 2048 is just within it.
constexpr qint64 kMaxTiledPixels = 4 << 20;

// A folder of the process's own, emptied before each input.
const QDir &folder()
{
    // Made on the first call and kept, so every later call names the same folder.
    static QTemporaryDir *dir = new QTemporaryDir;
    static const QDir made(dir->path());
    return made;
}

QString hexOf(const QByteArray &bytes)
{
    // At most 256 bytes, that is 512 hex digits, go into a message.
    return QString::fromLatin1(bytes.left(256).toHex());
}

void checkPages(const QString &file, int maxPages, const QByteArray &bytes)
{
    QByteArray reply;
    const int code = KivoDocsWorkerReader::pages(file, maxPages, &reply);
    // Code 2 says that the file is no PDF, the usual outcome for fuzzed bytes.
    if (code == 2)
        return;
    if (code != 0)
        KivoFuzzRule::broken("page listing failed another way than no PDF", hexOf(bytes));
    QJsonParseError error{};
    const QJsonObject object = KivoJsonReader::read(reply, &error).object();
    if (error.error != QJsonParseError::NoError || !object.value(QStringLiteral("locked")).isBool())
        KivoFuzzRule::broken("page listing unreadable", QString::fromUtf8(reply));
    // A locked document need not carry a count or pages, so nothing further is asked of it.
    if (object.value(QStringLiteral("locked")).toBool())
        return;
    const QJsonValue count = object.value(QStringLiteral("count"));
    // A count arrives as a JSON double, so it is checked to be whole and not negative before
    // toInt() is relied on.
    if (!count.isDouble() || count.toDouble() < 0 || count.toDouble() != std::floor(count.toDouble()))
        KivoFuzzRule::broken("page count not a count", QString::fromUtf8(reply));
    const bool listed = object.contains(QStringLiteral("pages"));
    // The page list must be there exactly when the count fits the maximum. With a maximum of 2, a
    // count of 3 must come without it and a count of 2 with it; a count of 0 needs an empty list.
    if (listed != (count.toInt() <= maxPages))
        KivoFuzzRule::broken("pages listed against the maximum", QString::fromUtf8(reply));
    const QJsonArray pages = object.value(QStringLiteral("pages")).toArray();
    if (listed && pages.size() != count.toInt())
        KivoFuzzRule::broken("pages listed other than counted", QString::fromUtf8(reply));
    for (const QJsonValue &page : pages) {
        const QJsonArray size = page.toArray();
        if (size == QJsonArray{-1, -1})
            continue; // a page poppler cannot make: the store refuses the document
        // Each size must be a pair of finite numbers; a side of zero still passes.
        if (size.size() != 2 || !size.at(0).isDouble() || !size.at(1).isDouble() || !std::isfinite(size.at(0).toDouble())
            || !std::isfinite(size.at(1).toDouble()) || size.at(0).toDouble() < 0 || size.at(1).toDouble() < 0)
            KivoFuzzRule::broken("page size not two numbers above zero", QString::fromUtf8(reply));
    }
}

void checkRender(const QString &file, int index, const QByteArray &bytes)
{
    // The area moves with the index: page 0 is drawn from (0, 0), page 1 from (3, 2), so an offset
    // is tried as well.
    const QRect area(index * 3, index * 2, 24, 16);
    QByteArray pixels;
    const int code = KivoDocsWorkerReader::render(file, index, 18.0, area, &pixels);
    // Refusals 2 and 3 are both accepted; any other code but 0 breaks the rule.
    if (code != 0 && code != 2 && code != 3)
        KivoFuzzRule::broken("page drawing failed in an unknown way", hexOf(bytes));
    // Four bytes a pixel without row padding: 24 x 16 x 4 = 1536 bytes.
    if (code == 0 && pixels.size() != area.width() * area.height() * 4)
        KivoFuzzRule::broken("page drawn to other pixels than the area", hexOf(bytes));
}

void checkSheets(const QString &file, const QByteArray &bytes)
{
    QByteArray reply;
    const int code = KivoDocsWorkerReader::sheets(file, &reply);
    if (code == 2)
        return;
    if (code != 0)
        KivoFuzzRule::broken("sheet listing failed another way than no workbook", hexOf(bytes));
    QJsonParseError error{};
    const QJsonDocument document = KivoJsonReader::read(reply, &error);
    // The answer must be an array, though an empty one passes.
    if (error.error != QJsonParseError::NoError || !document.isArray())
        KivoFuzzRule::broken("sheet listing unreadable", QString::fromUtf8(reply));
    for (const QJsonValue &name : document.array()) {
        if (!name.isString())
            KivoFuzzRule::broken("sheet name not a text", QString::fromUtf8(reply));
    }
}

void checkPicture(const QString &file, const QByteArray &bytes)
{
    QByteArray reply;
    const int code = KivoDocsWorkerReader::picture(file, &reply);
    if (code == 2)
        return;
    if (code != 0)
        KivoFuzzRule::broken("picture size failed another way than no picture", hexOf(bytes));
    const QJsonObject object = KivoJsonReader::read(reply).object();
    // A missing or non-numeric side becomes 0 and is caught by the next test.
    const QSize size(object.value(QStringLiteral("w")).toInt(), object.value(QStringLiteral("h")).toInt());
    if (size.width() <= 0 || size.height() <= 0)
        KivoFuzzRule::broken("picture of no size", QString::fromUtf8(reply));
    // Cut only as the store cuts: a picture with a side or an area past its bounds is refused
    // before (one 1,638,400 pixels wide has no tile the PNG writer takes); larger ones cost the
    // fuzzer more time than they are worth.
    if (size.width() > KivoDocsStore::kMaxImageSide || size.height() > KivoDocsStore::kMaxImageSide
        || qint64(size.width()) * size.height() > std::min(kMaxTiledPixels, KivoDocsStore::kMaxImagePixels))
        return;
    // The whole picture, its first pixel and its lower right quarter (the store's tiles are
    // areas of the size told, as these).
    const QRect whole(QPoint(0, 0), size);
    // The quarter takes what the halving leaves: a 5 by 3 picture gives 3 by 2 from (2, 1). Even a
    // picture of one pixel therefore has no empty area.
    const QVector<QRect> areas = {whole, QRect(0, 0, 1, 1),
                                  QRect(size.width() / 2, size.height() / 2, size.width() - size.width() / 2,
                                        size.height() - size.height() / 2)};
    QVector<KivoDocsWorkerReader::Tile> tiles;
    for (int i = 0; i < areas.size(); ++i)
        tiles.append({folder().filePath(QStringLiteral("tile%1.png").arg(i)), areas.at(i)});
    const int cut = KivoDocsWorkerReader::tiles(file, size, tiles);
    // Still allowed after a size was told: cutting has to read the picture itself and may refuse
    // it then.
    if (cut == 2)
        return;
    if (cut != 0)
        KivoFuzzRule::broken(cut == 3 ? "a tile inside the picture's size refused" : "a tile could not be written",
                             hexOf(bytes));
    for (const KivoDocsWorkerReader::Tile &tile : qAsConst(tiles)) {
        const QImage written(tile.file, "PNG");
        // A tile that is missing or unreadable loads as a null image of size 0 by 0, so this
        // comparison catches it too.
        if (written.size() != tile.area.size())
            KivoFuzzRule::broken("tile written other than its area", hexOf(bytes));
    }
}

} // namespace

int KivoFuzzDocWorker::read(const uint8_t *data, size_t size)
{
    // The first byte selects the check, so an empty input has nothing to run.
    if (size == 0)
        return 0;
    const QDir &dir = folder();
    // A tile left from the previous input could otherwise be read back as if this one had written
    // it.
    for (const QString &name : dir.entryList(QDir::Files))
        QFile::remove(dir.filePath(name));
    const QString file = dir.filePath(QStringLiteral("upload"));
    const QByteArray bytes = KivoFuzzRule::bytes(data + 1, size - 1);
    {
        // The block closes the file, so all its bytes are on disk before the worker opens it by
        // name.
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            KivoFuzzRule::broken("the upload cannot be written", file);
    }
    // The remainder picks the check and the quotient its parameter. A first byte of 8 lists pages
    // with a maximum of 2; 5 draws page 1, and 9 draws page 0.
    switch (data[0] % 4) {
    case 0:
        checkPages(file, (data[0] / 4) % 4, bytes);
        break;
    case 1:
        checkRender(file, (data[0] / 4) % 2, bytes);
        break;
    case 2:
        checkSheets(file, bytes);
        break;
    default:
        checkPicture(file, bytes);
        break;
    }
    return 0;
}
