#pragma once
// Keys of the document service: a cloud document or folder as a variant map, the ids of the
// folders it makes up for its tree, and the maps of the docs library's notices. "timestamp"
// arrives in milliseconds and is kept in seconds.

#include <QString>

// Document or folder.
extern const QString kKivoDocumentId;
extern const QString kKivoDocumentType;
extern const QString kKivoDocumentName;
extern const QString kKivoDocumentDocUrl;
extern const QString kKivoDocumentDocAspectRatio;
extern const QString kKivoDocumentDocPageCount;
extern const QString kKivoDocumentCreatorId;
extern const QString kKivoDocumentParentId;
extern const QString kKivoDocumentSize;
extern const QString kKivoDocumentTimestamp;
extern const QString kKivoDocumentDocFolder;
extern const QString kKivoDocumentDocCurrentPage;
extern const QString kKivoDocumentKivodocsFileId;

// Folder ids made up by the document service.
extern const QString kKivoDocumentDiskRoot;
extern const QString kKivoDocumentPersonalRoot;
extern const QString kKivoDocumentFolderRoot;

// Notices of the docs library.
extern const QString kKivoDocumentConvertStatus;
extern const QString kKivoDocumentFileDocsId;
extern const QString kKivoDocumentFileType;
extern const QString kKivoDocumentExpectedTime;
extern const QString kKivoDocumentProcess;
extern const QString kKivoDocumentCacheExist;
extern const QString kKivoDocumentHash;
extern const QString kKivoDocumentFileName;
extern const QString kKivoDocumentFileSize;
extern const QString kKivoDocumentFileUrl;
extern const QString kKivoDocumentFileWidth;
extern const QString kKivoDocumentFileHeight;
