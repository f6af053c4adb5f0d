#pragma once

#include <QEnableSharedFromThis>
#include <QJsonObject>
#include <QObject>
#include <QSharedPointer>
#include <QSize>
#include <QString>
#include <QVariantMap>

class KivoDocumentModelQtPrivate;

// One entry of the cloud disk: a converted document or a folder, with the state of its
// upload, conversion and local page cache. Always held through a DocumentModel.
class KivoDocumentModelQt : public QObject, public QEnableSharedFromThis<KivoDocumentModelQt>
{
    Q_OBJECT

public:
    // File types; single bits as the document library reports them.
    enum FileType {
        TypeNone = 0,
        TypePpt = 1,
        TypeDoc = 2,
        TypeXls = 4,
        TypePdf = 8,
        TypeImage = 16,
        TypeTxt = 32,
        TypeFolder = 0x10000000,
    };
    // Categories of fileCategory().
    enum FileCategory { CategoryDocument = 8, CategoryOther = 64, CategoryFolder = TypeFolder };
    // Transfer states.
    enum State {
        StateUploading = 1,
        StateConverted = 2,
        StateUploadFailed = 3,
        StateNotCached = 4,
        StateCaching = 5,
        StateCached = 6,
        StateCacheFailed = 7,
        StateConverting = 8,
        StateConvertFailed = 9,
        StateUnknown = 10,
    };
    // Reasons of the last failure.
    enum ErrorCode {
        ErrorNone = 0,
        ErrorConvert64 = 1,
        ErrorConvert32 = 2,
        ErrorEncrypted = 3,
        ErrorTextTooLong = 4,
        ErrorTooLarge = 5,
        ErrorTooManySheets = 6,
    };

    KivoDocumentModelQt();
    ~KivoDocumentModelQt() override;

    QString id() const;
    QString title() const;
    int type() const;
    quint64 size() const;
    qint64 timestamp() const;
    QString parentId() const;
    QString docsId() const;
    QString creatorId() const;
    int sharedFileType() const;
    QString localPath() const;
    QSize aspectRatio() const;
    uint pageCount() const;
    int state() const;
    int errorCode() const;
    bool isCached() const;
    float cacheProgress() const;
    float uploadProgress() const;
    uint uploadSeq() const;
    bool isReady() const;
    bool isSharing() const;

    bool isFolder() const;
    int fileCategory() const;
    QString fileSuffix() const;

    void setId(const QString &id);
    void setTitle(const QString &title);
    void setType(int type);
    void setParentId(const QString &parentId);
    void setSharedFileType(int sharedFileType);
    void setLocalPath(const QString &localPath);
    void setTimestamp(qint64 timestamp);
    void setPageCount(uint pageCount);
    void setCached(bool cached);
    void setCacheProgress(float progress);
    void setUploadProgress(float progress);
    void setState(int state);
    void setErrorCode(int errorCode);
    void setUploadSeq(uint seq);
    void setReady(bool ready);
    void setSharing(bool sharing);
    // Returns false and keeps the page when skipUnchanged is set and the page is the current one.
    bool setCurrentPage(uint page, bool skipUnchanged);
    // Type from a file-name suffix, any case ("PPTX" is a ppt); 0 when unknown.
    void setTypeFromSuffix(const QString &suffix);

    // Fills the entry from a cloud-disk record; a record of another entry changes nothing.
    void fromMap(const QVariantMap &map);
    // Description for log lines.
    QString toString() const;

private:
    KivoDocumentModelQtPrivate *d;
};

using DocumentModel = QSharedPointer<KivoDocumentModelQt>;

// Copies object[key] into map[key] when present: a number as a double, a string as its text,
// any other value as the empty text.
void copyJsonValue(QVariantMap &map, const QJsonObject &object, const QString &key);
