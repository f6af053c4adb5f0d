#pragma once
// The settings layer's parts as the services make and read them (services/ikivosettingsparts.h):
// the render-refresh timer and the settings controller of the app-misc service and the reads of
// the settings store that the lower layers make. Registered by itself when the settings library
// is loaded; the program calls install() at start as well.

#include "services/ikivosettingsparts.h"

class KivoSettingsCreators : public IKivoSettingsParts
{
public:
    // Registers the one object of the layer. Idempotent.
    static void install();

    KivoRenderHelper *createRenderHelper() override;
    void deleteRenderHelper(KivoRenderHelper *helper) override;
    KivoSettingsController *createSettingsController(KivoAppMiscService *owner) override;
    void deleteSettingsController(KivoSettingsController *controller) override;

    bool isLanguageChinese() const override;
    bool isLanguageChineseVariant() const override;
    int advertisementsId(const QString &bannerKey) const override;
    quint64 advertisementsTimeStamp(const QString &closeGroup) const override;
};
