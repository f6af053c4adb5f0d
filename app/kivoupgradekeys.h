/*
 * Lets code refer to upgrade reply fields through shared constants instead of repeated string
 * literals. The extern declarations only announce the objects; their text is set in the .cpp file,
 * so changing a spelling there needs no edit here. A new key needs both a declaration here and a
 * definition there, or linking fails where it is used.
 */
#pragma once
// Keys of the upgrade-check reply, and of each element of its "file_list".

#include <QString>

// Reply.
extern const QString kKivoUpgradeRet;
extern const QString kKivoUpgradeCode;
extern const QString kKivoUpgradeMessage;
extern const QString kKivoUpgradeUpdateType;
extern const QString kKivoUpgradeAppid;
extern const QString kKivoUpgradeAppName;
extern const QString kKivoUpgradeDlFile;
extern const QString kKivoUpgradeTargetFileUrl;
extern const QString kKivoUpgradeUpdPkgHash;
extern const QString kKivoUpgradeTargetFileHash;
extern const QString kKivoUpgradeReleaseNotes;
extern const QString kKivoUpgradeRemindType;
extern const QString kKivoUpgradeShowRedDot;
extern const QString kKivoUpgradeDescription;
extern const QString kKivoUpgradeAppWebsite;
extern const QString kKivoUpgradeForceUpdate;
extern const QString kKivoUpgradeSource;
extern const QString kKivoUpgradeLocalVersion;
extern const QString kKivoUpgradeTargetVersion;
extern const QString kKivoUpgradePlatform;
extern const QString kKivoUpgradeFileList;

// Elements of "file_list".
extern const QString kKivoUpgradeFileFlag;
extern const QString kKivoUpgradeFileHash;
extern const QString kKivoUpgradeFileName;
extern const QString kKivoUpgradeFileSize;
extern const QString kKivoUpgradeInstallFolder;
