#pragma once
// Writes a plain ZIP archive (entries stored without compression) of the files of a folder.

#include <QString>

class KivoAppDCZipWriter
{
public:
    // Files directly in folder (no sub-folders), names as entries. False on any I/O error.
    static bool zipFolder(const QString &folder, const QString &zipFile);
};
