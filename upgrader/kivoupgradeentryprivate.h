#pragma once
// Option names of the upgrade program and its data-collection callbacks.

#include <QString>

class KivoUpgradeEntry;

class KivoUpgradeEntryPrivate
{
public:
    explicit KivoUpgradeEntryPrivate(KivoUpgradeEntry *owner);

    // Registers the initialisation and preference callbacks; false when a function is missing.
    bool regAppDCCallbacks();

    static void initCallback(int error, void *context);
    static void preferenceCallback(unsigned int seq, int error, void *context);

    const QString appNameOption = QStringLiteral("app_name");
    const QString sdkVersionOption = QStringLiteral("sdk_version");
    const QString engineVersionOption = QStringLiteral("engine_version");
    const QString websiteOption = QStringLiteral("offcial_website");
    const QString responseJsonOption = QStringLiteral("response_json");
    const QString appDirPathOption = QStringLiteral("app_dir_path");
    const QString processShouldKillOption = QStringLiteral("process_should_kill");
    KivoUpgradeEntry *owner;
};
