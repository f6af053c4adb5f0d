/*
 * Spells the field names of an upgrade-check reply, first those of the reply itself, then those of
 * the elements inside its "file_list". The text has to match the reply's spelling exactly,
 * underscores and lower case included, while the constant's name is free to change. Nothing here
 * checks that a field is present or what type it has; that is left to the code that reads the
 * reply.
 */
#include "app/kivoupgradekeys.h"

// Reply.
const QString kKivoUpgradeRet = QString::fromLatin1("ret");
const QString kKivoUpgradeCode = QString::fromLatin1("code");
const QString kKivoUpgradeMessage = QString::fromLatin1("message");
const QString kKivoUpgradeUpdateType = QString::fromLatin1("update_type");
const QString kKivoUpgradeAppid = QString::fromLatin1("appid");
const QString kKivoUpgradeAppName = QString::fromLatin1("app_name");
const QString kKivoUpgradeDlFile = QString::fromLatin1("dl_file");
const QString kKivoUpgradeTargetFileUrl = QString::fromLatin1("target_file_url");
const QString kKivoUpgradeUpdPkgHash = QString::fromLatin1("upd_pkg_hash");
// A separate field from "upd_pkg_hash"; "file_hash" further down belongs to a list element, not to
// the reply.
const QString kKivoUpgradeTargetFileHash = QString::fromLatin1("target_file_hash");
const QString kKivoUpgradeReleaseNotes = QString::fromLatin1("release_notes");
const QString kKivoUpgradeRemindType = QString::fromLatin1("remind_type");
const QString kKivoUpgradeShowRedDot = QString::fromLatin1("show_red_dot");
const QString kKivoUpgradeDescription = QString::fromLatin1("description");
const QString kKivoUpgradeAppWebsite = QString::fromLatin1("app_website");
const QString kKivoUpgradeForceUpdate = QString::fromLatin1("force_update");
const QString kKivoUpgradeSource = QString::fromLatin1("source");
const QString kKivoUpgradeLocalVersion = QString::fromLatin1("local_version");
const QString kKivoUpgradeTargetVersion = QString::fromLatin1("target_version");
const QString kKivoUpgradePlatform = QString::fromLatin1("platform");
// Its elements are read with the five names below.
const QString kKivoUpgradeFileList = QString::fromLatin1("file_list");

// Elements of "file_list".
const QString kKivoUpgradeFileFlag = QString::fromLatin1("file_flag");
const QString kKivoUpgradeFileHash = QString::fromLatin1("file_hash");
const QString kKivoUpgradeFileName = QString::fromLatin1("file_name");
const QString kKivoUpgradeFileSize = QString::fromLatin1("file_size");
const QString kKivoUpgradeInstallFolder = QString::fromLatin1("install_folder");
