#pragma once
// What the services make and read of the settings layer, which builds on them: the app-misc
// service's render-refresh timer and settings controller, and the reads of the settings store
// that the services and the upgrade window make. The settings layer implements it
// (settings/kivosettingscreators) and registers its one object when its library is loaded;
// nothing registered (a test of the services alone): the parts are left out and the reads
// answer as if nothing were stored. GUI thread only.

#include <QtGlobal>

class KivoAppMiscService;
class KivoRenderHelper;
class KivoSettingsController;
class QString;

class IKivoSettingsParts
{
public:
    virtual ~IKivoSettingsParts() = default;

    // The render-refresh timer (no Qt parent); deleted through deleteRenderHelper.
    virtual KivoRenderHelper *createRenderHelper() = 0;
    virtual void deleteRenderHelper(KivoRenderHelper *helper) = 0;
    // The settings controller of owner; deleteSettingsController uninitialises and deletes it.
    virtual KivoSettingsController *createSettingsController(KivoAppMiscService *owner) = 0;
    virtual void deleteSettingsController(KivoSettingsController *controller) = 0;

    // Reads of the settings store; without a store: false, false, -1 and 0.
    virtual bool isLanguageChinese() const = 0;
    virtual bool isLanguageChineseVariant() const = 0;
    virtual int advertisementsId(const QString &bannerKey) const = 0;
    virtual quint64 advertisementsTimeStamp(const QString &closeGroup) const = 0;

    // The settings layer's parts; null while none are registered.
    static IKivoSettingsParts *registered();
    // Put in place by the settings layer (null takes them out again). The object lives as long
    // as the program.
    static void setRegistered(IKivoSettingsParts *parts);
};
