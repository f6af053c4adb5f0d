/*
 * Plain storage for the document entry, with defaults set in place and no locking of its own.
 */
#pragma once

#include <QObject>
#include <QSize>
#include <QString>

// Data of one cloud-disk entry; owned by its KivoDocumentModelQt, never parented.
class KivoDocumentModelQtPrivate : public QObject
{
public:
    KivoDocumentModelQtPrivate() = default;

    int type = 0;
    uint uploadSeq = 0;
    quint64 size = 0;
    qint64 uploadTimestamp = 0;
    QString folder;
    QString creatorId;
    QString docsId;
    QString id;
    QString parentId;
    int sharedFileType = 0;
    QString title;
    QString url;
    QString localPath;
    QSize aspectRatio;
    uint pageCount = 0;
    uint currentPage = 0;
    bool cached = false;
    float cacheProgress = 0.0f;
    bool ready = false;
    bool sharing = false;
    float uploadProgress = 0.0f;
    // Equals StateUnknown in the public enum, so a new entry counts as neither uploading nor
    // cached until a state is set.
    int state = 10;
    int errorCode = 0;
};
