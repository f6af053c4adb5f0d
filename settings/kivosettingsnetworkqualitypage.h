#pragma once
// Settings page for the own stream's network quality. For now the page has its id and title only; its widgets come
// with the page's own work.

#include "settings/kivosettingspage.h"

#include <QVariantMap>

class KivoSettingsNetworkQualityPage : public KivoSettingsPage
{
    Q_OBJECT

public:
    explicit KivoSettingsNetworkQualityPage(QWidget *parent);
    ~KivoSettingsNetworkQualityPage() override;

    void retranslate() override;

public slots:
    void setDetail(QVariantMap detail);

private:
    QVariantMap m_detail;
};
