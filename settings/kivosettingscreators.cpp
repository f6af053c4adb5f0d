/*
 * Backs the IKivoSettingsParts interface with this layer's own classes, so code that holds just
 * the interface can make and free the render helper and the settings controller and read a few
 * settings. A static object at the end of the file runs install() while the library loads, and
 * install() registers one shared object. The reads fetch kivoSettingsModel() anew on each call and
 * give a fixed answer (false, -1 or 0) while it returns null.
 */
#include "settings/kivosettingscreators.h"

#include "settings/room/kivorenderhelper.h"
#include "services/kivoappmiscservice.h"
#include "settings/kivosettingscontroller.h"
#include "settings/kivosettingsmodel.h"

void KivoSettingsCreators::install()
{
    // Never deleted: the services may reach it while they are taken down at exit.
    static KivoSettingsCreators *const parts = new KivoSettingsCreators;
    IKivoSettingsParts::setRegistered(parts);
}

KivoRenderHelper *KivoSettingsCreators::createRenderHelper()
{
    return new KivoRenderHelper(nullptr);
}

void KivoSettingsCreators::deleteRenderHelper(KivoRenderHelper *helper)
{
    delete helper;
}

KivoSettingsController *KivoSettingsCreators::createSettingsController(KivoAppMiscService *owner)
{
    return new KivoSettingsController(owner);
}

void KivoSettingsCreators::deleteSettingsController(KivoSettingsController *controller)
{
    // Must come before the delete: it detaches the controller and releases its window and
    // container while the object is still whole.
    controller->uninitialize();
    delete controller;
}

bool KivoSettingsCreators::isLanguageChinese() const
{
    const KivoSettingsModel *settings = kivoSettingsModel();
    return settings && settings->isLanguageChinese();
}

bool KivoSettingsCreators::isLanguageChineseVariant() const
{
    const KivoSettingsModel *settings = kivoSettingsModel();
    return settings && settings->isLanguageChineseVariant();
}

int KivoSettingsCreators::advertisementsId(const QString &bannerKey) const
{
    const KivoSettingsModel *settings = kivoSettingsModel();
    return settings ? settings->advertisementsId(bannerKey) : -1;
}

quint64 KivoSettingsCreators::advertisementsTimeStamp(const QString &closeGroup) const
{
    const KivoSettingsModel *settings = kivoSettingsModel();
    return settings ? settings->advertisementsTimeStamp(closeGroup) : 0;
}

// The settings layer's parts are there as soon as its library is.
namespace {
const struct KivoSettingsCreatorsAtLoad
{
    KivoSettingsCreatorsAtLoad() { KivoSettingsCreators::install(); }
} kivoSettingsCreatorsAtLoad;
} // namespace
