#pragma once
// Settings page for the devices signed in to the account. For now the page has its id and title only; its widgets come
// with the page's own work.

#include "settings/kivosettingspage.h"

#include <QAbstractItemModel>
#include <QPointer>

class KivoSettingsSecurityPage : public KivoSettingsPage
{
    Q_OBJECT

public:
    explicit KivoSettingsSecurityPage(QWidget *parent);
    ~KivoSettingsSecurityPage() override;

    void retranslate() override;
    void setSecurityInfoModel(QAbstractItemModel *model);

private:
    QPointer<QAbstractItemModel> m_securityInfoModel;
};
