#pragma once
// Folders and names of the programs on this platform.

#include <QString>

// base on Linux; a received "X.exe" becomes "X".
QString kivoExecutableName(const QString &base);
// Parent of the writable application-data location + "/RiloVideoConference"; created on demand.
QString kivoUserDataFolder();
// <per-user data folder>/tmp with mode 0700: the root of the upgrade hand-over's working folders.
QString kivoUpgradeTempRoot();
// <upgrade temp root>/RiloVideoConferenceUpgradeAppClone: the installer's working copy of itself.
// The client empties and re-creates it before the hand-over; the installer works in it.
QString kivoUpgradeCloneFolder();
// Joins an outside relative name below root. Empty when the name is unsafe: empty, ".", "..",
// absolute or drive-letter components, control characters, or a result outside the
// canonical root (links are not followed out of it).
QString kivoSafeChild(const QString &root, const QString &relative);
// True when path is a real directory owned by this user (not a link), checked with lstat.
bool kivoIsOwnRealDirectory(const QString &path);
