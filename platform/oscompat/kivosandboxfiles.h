#pragma once
// The files a sandboxed run (KivoLimitedProcess::runSandboxed) takes in and gives back, through
// a descriptor of the sandbox's folder (a file system of its own that only the sandbox mounts).
//  - copyIn() copies a folder's tree (folders and regular files; links are left out) into it,
//    owner-only, every copy made as the sandbox's user when that is another one (giveAway: the
//    calling thread's file-system ids are the sandbox's while it creates them);
//  - copyFileIn() copies one regular file (a link is refused) into it under a plain name, the
//    same way;
//  - copyOut() copies one regular file of it out, after the run: no component of its path may be
//    a link (the program made them and could point them anywhere), and the copy is owner-only.
// Both run in the caller's thread and hold no lock.

#include <QString>

#include <sys/types.h>

class KivoSandboxFiles
{
public:
    // The sandbox's user and group.
    static bool copyIn(const QString &folder, int folderFd, uid_t ownerUid, gid_t ownerGid, bool giveAway);
    // name: one component, no folder.
    static bool copyFileIn(const QString &file, int folderFd, const QString &name, uid_t ownerUid, gid_t ownerGid,
                           bool giveAway);
    // relative: a path inside the sandbox's folder ("out/input.pdf"); false when it is missing, no
    // regular file, or behind a link.
    static bool copyOut(int folderFd, const QString &relative, const QString &destination);
};
