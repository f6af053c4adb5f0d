/*
 * Holds the record of one shared file or folder: its identity, type, page data and its upload and
 * cache state. fromMap() fills it from a key and value map, and copyJsonValue() can carry single
 * JSON values into such a map. Type codes drive the category and suffix queries. Setters simply
 * overwrite the private data, without signals, range checks or locking, so telling others about a
 * change is up to the caller.
 */
#include "courseware/kivodocumentmodelqt.h"

#include "courseware/kivodocumentmodelqtprivate.h"
#include "platform/oscompat/kivomask.h"

#include <QJsonValue>

// Starts without a QObject parent, so its creator has to delete it or give it one.
KivoDocumentModelQt::KivoDocumentModelQt()
    : QObject(nullptr)
    , d(new KivoDocumentModelQtPrivate)
{
}

KivoDocumentModelQt::~KivoDocumentModelQt()
{
    // The private object belongs to this one alone. It is deleted here, where the private header
    // makes its type complete.
    delete d;
}

QString KivoDocumentModelQt::id() const { return d->id; }
QString KivoDocumentModelQt::title() const { return d->title; }
int KivoDocumentModelQt::type() const { return d->type; }
quint64 KivoDocumentModelQt::size() const { return d->size; }
qint64 KivoDocumentModelQt::timestamp() const { return d->uploadTimestamp; }
QString KivoDocumentModelQt::parentId() const { return d->parentId; }
QString KivoDocumentModelQt::docsId() const { return d->docsId; }
QString KivoDocumentModelQt::creatorId() const { return d->creatorId; }
int KivoDocumentModelQt::sharedFileType() const { return d->sharedFileType; }
QString KivoDocumentModelQt::localPath() const { return d->localPath; }
QSize KivoDocumentModelQt::aspectRatio() const { return d->aspectRatio; }
uint KivoDocumentModelQt::pageCount() const { return d->pageCount; }
int KivoDocumentModelQt::state() const { return d->state; }
int KivoDocumentModelQt::errorCode() const { return d->errorCode; }
bool KivoDocumentModelQt::isCached() const { return d->cached; }
float KivoDocumentModelQt::cacheProgress() const { return d->cacheProgress; }
float KivoDocumentModelQt::uploadProgress() const { return d->uploadProgress; }
uint KivoDocumentModelQt::uploadSeq() const { return d->uploadSeq; }
bool KivoDocumentModelQt::isReady() const { return d->ready; }
bool KivoDocumentModelQt::isSharing() const { return d->sharing; }

bool KivoDocumentModelQt::isFolder() const
{
    return d->type == TypeFolder;
}

// Sorts type codes into three groups. A code not listed, such as TypeNone after an unknown suffix,
// ends up in CategoryOther.
int KivoDocumentModelQt::fileCategory() const
{
    switch (d->type) {
    case TypePpt:
    case TypeDoc:
    case TypeXls:
    case TypePdf:
    case TypeImage:
    case TypeTxt:
        return CategoryDocument;
    case TypeFolder:
        return CategoryFolder;
    default:
        return CategoryOther;
    }
}

// Gives one fixed suffix per type, not the one the file came with: "pptx" is stored as TypePpt and
// returns "ppt", and "png" returns "jpg". Folders and unlisted types give an empty string.
QString KivoDocumentModelQt::fileSuffix() const
{
    switch (d->type) {
    case TypePpt:
        return QStringLiteral("ppt");
    case TypeDoc:
        return QStringLiteral("doc");
    case TypeXls:
        return QStringLiteral("xls");
    case TypePdf:
        return QStringLiteral("pdf");
    case TypeImage:
        return QStringLiteral("jpg");
    case TypeTxt:
        return QStringLiteral("txt");
    default:
        return QString();
    }
}

void KivoDocumentModelQt::setId(const QString &id) { d->id = id; }
void KivoDocumentModelQt::setTitle(const QString &title) { d->title = title; }
void KivoDocumentModelQt::setType(int type) { d->type = type; }
void KivoDocumentModelQt::setParentId(const QString &parentId) { d->parentId = parentId; }
void KivoDocumentModelQt::setSharedFileType(int sharedFileType) { d->sharedFileType = sharedFileType; }
void KivoDocumentModelQt::setLocalPath(const QString &localPath) { d->localPath = localPath; }
// Stored as given, without the division by 1000 that fromMap() applies, so the caller must pass
// the already divided unit.
void KivoDocumentModelQt::setTimestamp(qint64 timestamp) { d->uploadTimestamp = timestamp; }
void KivoDocumentModelQt::setPageCount(uint pageCount) { d->pageCount = pageCount; }
void KivoDocumentModelQt::setCached(bool cached) { d->cached = cached; }
void KivoDocumentModelQt::setCacheProgress(float progress) { d->cacheProgress = progress; }
void KivoDocumentModelQt::setUploadProgress(float progress) { d->uploadProgress = progress; }
void KivoDocumentModelQt::setState(int state) { d->state = state; }
void KivoDocumentModelQt::setErrorCode(int errorCode) { d->errorCode = errorCode; }
void KivoDocumentModelQt::setUploadSeq(uint seq) { d->uploadSeq = seq; }
void KivoDocumentModelQt::setReady(bool ready) { d->ready = ready; }
void KivoDocumentModelQt::setSharing(bool sharing) { d->sharing = sharing; }

// Returns whether the page was stored, which is not the same as whether it changed: on page 3,
// setting 3 returns false with skipUnchanged and true without it. The page is not compared with
// the page count.
bool KivoDocumentModelQt::setCurrentPage(uint page, bool skipUnchanged)
{
    if (skipUnchanged && page == d->currentPage)
        return false;
    d->currentPage = page;
    return true;
}

// Letter case does not matter, but the suffix must come without its dot: "PDF" gives TypePdf,
// while ".pdf" gives TypeNone. An unknown suffix overwrites an earlier type as well.
void KivoDocumentModelQt::setTypeFromSuffix(const QString &suffix)
{
    const QString s = suffix.toLower();
    if (s == QLatin1String("ppt") || s == QLatin1String("pptx"))
        d->type = TypePpt;
    else if (s == QLatin1String("xls") || s == QLatin1String("xlsx"))
        d->type = TypeXls;
    else if (s == QLatin1String("doc") || s == QLatin1String("docx"))
        d->type = TypeDoc;
    else if (s == QLatin1String("pdf"))
        d->type = TypePdf;
    else if (s == QLatin1String("jpg") || s == QLatin1String("jpeg") || s == QLatin1String("png")
             || s == QLatin1String("bmp"))
        d->type = TypeImage;
    else if (s == QLatin1String("txt"))
        d->type = TypeTxt;
    else
        d->type = TypeNone;
}

// Takes over a record from a map in two groups: basic fields that are always written, and optional
// ones that keep their old value when the key is absent.
void KivoDocumentModelQt::fromMap(const QVariantMap &map)
{
    const QString id = map.value(QStringLiteral("id")).toString();
    // An object that has an id accepts maps with that same id only; another id, or none, leaves it
    // entirely unchanged. An object without an id adopts the one in the map.
    if (!d->id.isEmpty() && d->id != id)
        return;
    d->id = id;

    // These five fields are written without asking whether the key exists. A missing key resets
    // the field to 0, an empty text or an invalid size, so a partial map should still carry them.
    d->type = map.value(QStringLiteral("type")).toInt();
    d->title = map.value(QStringLiteral("name")).toString();
    d->url = map.value(QStringLiteral("doc_url")).toString();
    d->aspectRatio = map.value(QStringLiteral("doc_aspect_ratio")).toSize();
    d->pageCount = map.value(QStringLiteral("doc_page_count")).toUInt();

    // Tests for the key, not for a useful value: a key that is present with an empty value does
    // overwrite the field.
    auto present = [&map](const char *key) { return map.contains(QLatin1String(key)); };
    if (present("creator_id"))
        d->creatorId = map.value(QStringLiteral("creator_id")).toString();
    if (present("parent_id"))
        d->parentId = map.value(QStringLiteral("parent_id")).toString();
    if (present("size"))
        d->size = map.value(QStringLiteral("size")).toULongLong();
    // Whole-number division drops the remainder, so 1999 becomes 1.
    if (present("timestamp"))
        d->uploadTimestamp = qint64(map.value(QStringLiteral("timestamp")).toULongLong() / 1000u);
    if (present("doc_folder"))
        d->folder = map.value(QStringLiteral("doc_folder")).toString();
    if (present("doc_current_page"))
        setCurrentPage(map.value(QStringLiteral("doc_current_page")).toUInt(), true);
    if (present("kivodocs_file_id"))
        d->docsId = map.value(QStringLiteral("kivodocs_file_id")).toString();
}

// Builds one line of text from two templates with the title between them. Each arg() call belongs
// to its own literal, so the numbering restarts at %1 in the second. The title is joined on with
// +, so a percent sign in it is not read as a placeholder.
QString KivoDocumentModelQt::toString() const
{
    // The address can carry a signature or token: it is masked like every logged URL.
    return QStringLiteral("{ [KivoDocumentModel] id: %1, url: %2, aspectRatio: (%3, %4), pageCount: %5, "
                          "currentPage: %6, uploadTimestamp: %7, fileSize: %8, originalFileType: %9")
               .arg(d->id, kivoMaskUrl(d->url), QString::number(d->aspectRatio.width()),
                    QString::number(d->aspectRatio.height()), QString::number(d->pageCount),
                    QString::number(d->currentPage), QString::number(d->uploadTimestamp),
                    QString::number(d->size), QString::number(d->type))
        + QStringLiteral("title:") + d->title
        + QStringLiteral("parent id:%1, folder:%2, docsId: %3, sharedFileType:%4 }")
              .arg(d->parentId, d->folder, d->docsId, QString::number(d->sharedFileType));
}

// Copies one value under the same key and replaces what the map held there. An absent key leaves
// the map as it was, whereas a key holding null counts as present. Numbers go in as double, so
// whole numbers beyond 2^53 can lose their last digits: 9007199254740993 becomes 9007199254740992.
void copyJsonValue(QVariantMap &map, const QJsonObject &object, const QString &key)
{
    const auto it = object.constFind(key);
    if (it == object.constEnd())
        return;
    const QJsonValue value = it.value();
    // Only strings keep a text: true, false, null, arrays and objects give the empty text.
    if (value.isDouble())
        map.insert(key, value.toDouble());
    else
        map.insert(key, value.toString());
}
