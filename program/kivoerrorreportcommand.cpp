/*
 * Turns the state of the running client into the argument list for the crash reporter. Reading and
 * formatting are kept apart: collect() does the service lookups and fills a plain struct, and
 * arguments() builds the list from that struct alone. collect() sets general defaults first and
 * overwrites them as more specific sources turn up, so the order of its blocks decides which value
 * wins.
 */
#include "program/kivoerrorreportcommand.h"

#include "platform/kivoappdc/kivoappdc.h"
#include "platform/kivoroomengine/kivoroomengine.h"
#include "platform/kivoroomengine/kivoroommanager.h"
#include "platform/kivoroomengine/kivoroommodelqt.h"
#include "platform/oscompat/kivopaths.h"
#include "platform/oscompat/kivoprogramfiles.h"
#include "services/kivoaccountmodel.h"
#include "services/kivoaccountservice.h"
#include "services/kivoappmiscservice.h"
#include "services/kivocoreservice.h"
#include "services/kivopreference.h"
#include "services/kivoroomservice.h"
#include "settings/kivosettingsmodel.h"

#include <QCoreApplication>
#include <QDir>
#include <QTranslator>

namespace {
constexpr int kProductId = 10000;
const char *const kQtVersionText = "5.14.1";
const char *const kReportTitle = "DovanErrorReport";
} // namespace

QString KivoErrorReportCommand::reporterPath()
{
    return kivoHelperProgram(kivoExecutableName(QStringLiteral("KivoErrorReport")));
}

// A "lang" property on the installed translator settles the answer, even when it is not Chinese;
// the settings are asked only when there is no translator or no such property. The match is exact:
// "zh_CN" and "zh" count, while "zh_TW" gives false.
bool KivoErrorReportCommand::interfaceLanguageIsChinese()
{
    KivoAppMiscService *misc = KivoCoreService::instance()->appMiscService();
    const QTranslator *translator = misc ? misc->translator() : nullptr;
    if (translator && !translator->property("lang").isNull()) {
        const QString code = translator->property("lang").toString();
        return code == QLatin1String("zh_CN") || code == QLatin1String("zh");
    }
    const KivoSettingsModel *settings = kivoSettingsModel();
    return settings && settings->isLanguageChinese();
}

KivoErrorReportCommand::Values KivoErrorReportCommand::collect(const QString &dumpPath)
{
    Values v;
    v.appPath = QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
    v.dumpPath = dumpPath;
    v.languageChinese = interfaceLanguageIsChinese();
    v.threshold = kivo_appdc_get_threshold();
    // Both stay "0" unless a later block finds something better, so the reporter still gets a
    // number without a meeting or an account.
    v.conferenceNumber = QStringLiteral("0");
    v.userId = QStringLiteral("0");

    KivoCoreService *core = KivoCoreService::instance();
    KivoAppMiscService *misc = core->appMiscService();
    // Without the misc service the log folder still resolves through the platform's user data
    // folder.
    const QString dataFolder = misc ? misc->appDataFolder() : kivoUserDataFolder();
    v.logFolder = QDir::toNativeSeparators(dataFolder + QDir::separator() + QStringLiteral("logs"));
    if (misc) {
        v.appVersion = misc->appVersion();
        v.deviceId = misc->deviceGuid();
        v.appSign = misc->appSign();
        v.uploadFileName = misc->uploadFileName();
        v.zipPath = misc->getUploadZipPath();
        if (KivoPreference *preference = misc->preference())
            v.userId = preference->defaultUserId();
    }

    v.appId = QString::number(AccountService::KivoAccountModel::defaultAppId());
    if (KivoAccountService *accounts = core->accountService()) {
        // The shared pointer keeps the account alive while its fields are copied. This block must
        // stay after the preference and default application id, which it overrides.
        if (const QSharedPointer<AccountService::KivoAccountModel> account = accounts->currentAccount()) {
            v.userId = QString::number(account->m_id);
            v.account = account->m_cellphone;
            v.appId = QString::number(account->m_appId);
        }
    }

    if (KivoRoomService *roomService = core->roomService()) {
        KivoRoomEngine *engine = roomService->roomEngine();
        KivoRoomManager *manager = engine ? engine->roomManager() : nullptr;
        if (manager) {
            if (const QSharedPointer<KivoRoomModelQt> room = manager->currentRoom()) {
                // A room without a number yet leaves the "0" in place.
                if (!room->number().isEmpty())
                    v.conferenceNumber = room->number();
            }
        }
    }
    return v;
}

QStringList KivoErrorReportCommand::arguments(const Values &v)
{
    // The two-argument arg() fills both places in one pass, so a "%1" inside a folder name is not
    // substituted again. Folder "/d/logs" and dump "/d/7.dmp" give "/d/logs|/d/7.dmp".
    const QString uploadPath =
        QDir::toNativeSeparators(QStringLiteral("%1|%2").arg(v.logFolder, v.dumpPath));
    // Positions matter: counting from 0, "--appsign=" is entry 10, which kAppSignIndex must match.
    // Adding or removing an entry above it means changing that constant too, or the signature is
    // no longer the one kept out of the log. The language is sent as 0 for Chinese and 1
    // otherwise.
    return {
        QStringLiteral("--productid=%1").arg(kProductId),
        QStringLiteral("--apppath=%1").arg(v.appPath),
        QStringLiteral("--appversion=%1").arg(v.appVersion),
        QStringLiteral("--userid=%1").arg(v.userId),
        QStringLiteral("--account=%1").arg(v.account),
        QStringLiteral("--removepath="),
        QStringLiteral("--uploadpath=%1").arg(uploadPath),
        QStringLiteral("--show=1"),
        QStringLiteral("--appid=%1").arg(v.appId),
        QStringLiteral("--deviceid=%1").arg(v.deviceId),
        QStringLiteral("--appsign=%1").arg(v.appSign),
        QStringLiteral("--language=%1").arg(v.languageChinese ? 0 : 1),
        QStringLiteral("--uploadfilename=%1").arg(v.uploadFileName),
        QStringLiteral("--threshold=%1").arg(v.threshold),
        QStringLiteral("--title=%1").arg(QLatin1String(kReportTitle)),
        QStringLiteral("--zippath=%1").arg(v.zipPath),
        QStringLiteral("--contokenid=%1").arg(v.conferenceNumber),
        QStringLiteral("--qtversion=%1").arg(QLatin1String(kQtVersionText)),
    };
}
