#pragma once
// Folders and names of the programs on this platform.

#include <QString>

// base on Linux; a received "X.exe" becomes "X".
QString kivoExecutableName(const QString &base);
// Parent of the writable application-data location + "/RiloVideoConference"; created on demand,
// owner-only (0700).
QString kivoUserDataFolder();
// Owner-only folders and files of this user. A missing folder is created with mode 0700, and so
// are its missing parents (a link to a folder is taken where it leads); a missing file is
// created empty with mode 0600, never through a link. Code that then writes the file with
// QFile, or QSettings and QSaveFile (which keep the mode of the file they replace), writes an
// owner-only file from its creation on. An existing one of this user gets its
// mode back to 0700/0600. False when it cannot be made or is not this user's; for a file,
// *error (when given) then holds why as an errno value (ENOSPC on a full disk, EPERM for a file
// of another user or one that is not a regular file).
bool kivoMakePrivateFolder(const QString &folder);
bool kivoMakePrivateFile(const QString &file, int *error = nullptr);
// Only repairs: an existing file of this user gets mode 0600; a missing one stays missing.
void kivoRepairPrivateFile(const QString &file);
// <per-user data folder>/tmp with mode 0700: the root of the upgrade hand-over's working folders.
QString kivoUpgradeTempRoot();
// <upgrade temp root>/RiloVideoConferenceUpgradeAppClone: the installer's working copy of itself.
// The client empties and re-creates it before the hand-over; the installer works in it.
QString kivoUpgradeCloneFolder();
// The value of the installer's "--response_json=" option for an upgrade-check reply that is
// already percent-encoded (letters, digits and "-._~" kept, upper-case escapes). The kernel
// limits one argument to 128 KiB: a longer one goes into the owner-only file
// "<upgrade temp root>/upgrade-reply.json" (the reply's bytes) and the value is that file's
// absolute path, which starts with "/" (an encoded reply never does). Empty when the file
// cannot be written.
QString kivoUpgradeReplyArgument(const QString &percentEncodedReply);
// The installer's side: the reply's bytes from either form of the value. A path is accepted
// only for a regular file of this user directly in the upgrade temp root. False when the value
// names a file that cannot be read.
bool kivoReadUpgradeReplyArgument(const QString &value, QByteArray *reply);
// Joins an outside relative name below root. Empty when the name is unsafe: empty, ".", "..",
// absolute or drive-letter components, control characters, or a result outside the
// canonical root. Every existing component is checked with lstat: a link must lead to a place
// inside the root, and a dangling link is refused.
QString kivoSafeChild(const QString &root, const QString &relative);
// True when path is a real directory owned by this user (not a link), checked with lstat.
bool kivoIsOwnRealDirectory(const QString &path);
// True when this user may write the folder and everything below it (access(W_OK) on each
// entry; links are checked themselves, not followed). False for a missing folder.
bool kivoIsFolderTreeWritable(const QString &folder);
