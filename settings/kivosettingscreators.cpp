#include "settings/kivosettingscreators.h"

#include "room/kivorenderhelper.h"
#include "services/kivoappmiscservice.h"
#include "services/kivoservicecreators.h"
#include "settings/kivosettingscontroller.h"
#include "settings/kivosettingsmodel.h"

void KivoSettingsCreators::install()
{
    // Filled on a copy and put in place in one piece: the services never see some entries only.
    if (kivoServiceCreators().hasSettingsEntries())
        return;
    KivoServiceCreators creators = kivoServiceCreators();

    creators.renderHelper = [] { return new KivoRenderHelper(nullptr); };
    creators.deleteRenderHelper = [](KivoRenderHelper *helper) { delete helper; };
    creators.settingsController = [](KivoAppMiscService *owner) { return new KivoSettingsController(owner); };
    creators.deleteSettingsController = [](KivoSettingsController *controller) {
        controller->uninitialize();
        delete controller;
    };

    creators.languageChinese = [] {
        const KivoSettingsModel *settings = kivoSettingsModel();
        return settings && settings->isLanguageChinese();
    };
    creators.languageChineseVariant = [] {
        const KivoSettingsModel *settings = kivoSettingsModel();
        return settings && settings->isLanguageChineseVariant();
    };
    creators.advertisementsId = [](const QString &bannerKey) {
        const KivoSettingsModel *settings = kivoSettingsModel();
        return settings ? settings->advertisementsId(bannerKey) : -1;
    };
    creators.advertisementsTimeStamp = [](const QString &closeGroup) -> quint64 {
        const KivoSettingsModel *settings = kivoSettingsModel();
        return settings ? settings->advertisementsTimeStamp(closeGroup) : 0;
    };
    kivoServiceCreators() = creators;
}

// The settings layer's parts are there as soon as its library is.
namespace {
const struct KivoSettingsCreatorsAtLoad
{
    KivoSettingsCreatorsAtLoad() { KivoSettingsCreators::install(); }
} kivoSettingsCreatorsAtLoad;
} // namespace
