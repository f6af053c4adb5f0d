#pragma once
// The places where outside bytes enter the upgrade installer, as functions of one byte buffer
// (the installer's code never shares a program with the client's, so its entries are a library
// of their own; see kivofuzzentries.h for how entries are used).
//
//   installer  first byte picks what the installer reads (the upgrade-check reply and the folders
//              its file list names; the percent-encoded list of programs to end; the reply as
//              handed over on its command line); the rest is that text.
//   zipentries an incremental package unpacked by the installer: lines of entries (the first
//              character the kind: "f" a file, "d" a folder, "x" an executable file, "l" a link;
//              the rest its name), or a zip archive itself (input starting with "PK"). Nothing
//              is written outside the unpacking folder, an unsafe name or a link refuses the
//              whole package, and every file written is one of the package's, writable only by
//              its owner.

#include <QStringList>

#include <cstddef>
#include <cstdint>

class KivoFuzzInstallerEntries
{
public:
    using Entry = int (*)(const uint8_t *data, size_t size);

    static QStringList targets();
    // The entry of a target; null for an unknown name.
    static Entry entry(const QString &target);

    static int installer(const uint8_t *data, size_t size);
    static int zipEntries(const uint8_t *data, size_t size);

    KivoFuzzInstallerEntries() = delete;
};
