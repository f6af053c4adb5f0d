#pragma once
// The installers' seam to the file system for every change they make to the installed folder:
// copying a file into a new file, renaming over a file and removing one. The programs run on
// this base class (the real file system); a test installs a subclass that fails chosen calls
// (a full disk, a file that cannot be replaced) where it cannot make the failure for real.
// Called from the installers' pool tasks: install a replacement before an installation starts
// and keep it until it has ended.

#include <QString>

class KivoUpgradeFileSystem
{
public:
    virtual ~KivoUpgradeFileSystem();

    // The one in use: the real file system until another is installed; installing null goes
    // back to it.
    static KivoUpgradeFileSystem *current();
    static void install(KivoUpgradeFileSystem *fileSystem);

    // Copies the regular file source into the new file target (never through or over an
    // existing entry), with source's read, write and execute bits, and writes it through to the disk. On
    // failure no part of target is left and the result is false.
    virtual bool copyFile(const QString &source, const QString &target);
    // Renames from to to in one step, replacing a file or link at to (a link is replaced, not
    // followed).
    virtual bool rename(const QString &from, const QString &to);
    // Removes the file or link at path (not a folder).
    virtual bool remove(const QString &path);
    // Makes a link at path holding target.
    virtual bool makeLink(const QString &target, const QString &path);
};
