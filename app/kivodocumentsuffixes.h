#pragma once
// File suffixes that the document lists accept for upload and sharing.

#include <QString>
#include <QStringList>

// "ppt", "pptx", "xls", "xlsx", "doc", "docx", "pdf", "jpg", "jpeg", "png", "bmp", "txt".
extern const QStringList kKivoDocumentSuffixes;

// Whether a file's suffix (after the last dot, in lower case) is one of the list; a file
// without a suffix is not.
bool kivoIsSupportedDocumentFile(const QString &filePath);
