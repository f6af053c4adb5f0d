/*
 * Defines three groups of texts that the document service works with: keys of a document or folder
 * map, ids of folders that exist only in its own tree, and keys of the docs library's notices. The
 * groups do not mix, and similar texts in the first and last are distinct keys.
 */
#include "app/kivodocumentkeys.h"

// Document or folder.
const QString kKivoDocumentId = QString::fromLatin1("id");
const QString kKivoDocumentType = QString::fromLatin1("type");
const QString kKivoDocumentName = QString::fromLatin1("name");
const QString kKivoDocumentDocUrl = QString::fromLatin1("doc_url");
const QString kKivoDocumentDocAspectRatio = QString::fromLatin1("doc_aspect_ratio");
const QString kKivoDocumentDocPageCount = QString::fromLatin1("doc_page_count");
const QString kKivoDocumentCreatorId = QString::fromLatin1("creator_id");
const QString kKivoDocumentParentId = QString::fromLatin1("parent_id");
const QString kKivoDocumentSize = QString::fromLatin1("size");
const QString kKivoDocumentTimestamp = QString::fromLatin1("timestamp");
const QString kKivoDocumentDocFolder = QString::fromLatin1("doc_folder");
const QString kKivoDocumentDocCurrentPage = QString::fromLatin1("doc_current_page");
// Distinct from "file_docs_id" among the notices; a lookup with the wrong one finds nothing.
const QString kKivoDocumentKivodocsFileId = QString::fromLatin1("kivodocs_file_id");

// Folder ids made up by the document service.
const QString kKivoDocumentDiskRoot = QString::fromLatin1("disk_root");
// The three root texts are values to compare an id with, not keys, so each must differ from the
// others and from real ids.
const QString kKivoDocumentPersonalRoot = QString::fromLatin1("personal_root");
const QString kKivoDocumentFolderRoot = QString::fromLatin1("folder_root");

// Notices of the docs library.
const QString kKivoDocumentConvertStatus = QString::fromLatin1("convert_status");
const QString kKivoDocumentFileDocsId = QString::fromLatin1("file_docs_id");
const QString kKivoDocumentFileType = QString::fromLatin1("file_type");
const QString kKivoDocumentExpectedTime = QString::fromLatin1("expected_time");
const QString kKivoDocumentProcess = QString::fromLatin1("process");
const QString kKivoDocumentCacheExist = QString::fromLatin1("cache_exist");
const QString kKivoDocumentHash = QString::fromLatin1("hash");
// Notices say "file_name", "file_size" and "file_type" where a document map says "name", "size"
// and "type".
const QString kKivoDocumentFileName = QString::fromLatin1("file_name");
const QString kKivoDocumentFileSize = QString::fromLatin1("file_size");
const QString kKivoDocumentFileUrl = QString::fromLatin1("file_url");
const QString kKivoDocumentFileWidth = QString::fromLatin1("file_width");
const QString kKivoDocumentFileHeight = QString::fromLatin1("file_height");
