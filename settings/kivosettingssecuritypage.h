#pragma once
// Settings page "security": the devices signed in to the account.

#include "settings/kivosettingspage.h"

#include <QAbstractItemModel>
#include <QPointer>

class QLabel;
class KivoSecurityDeviceTable;

class KivoSettingsSecurityPage : public KivoSettingsPage
{
    Q_OBJECT

public:
    explicit KivoSettingsSecurityPage(QWidget *parent);
    ~KivoSettingsSecurityPage() override;

    void setupUi() override;
    void retranslate() override;
    // Puts the signed-in devices model on the table (rows 50 high, column 325 wide).
    void setSecurityInfoModel(QAbstractItemModel *model);
    KivoSecurityDeviceTable *deviceTable() const;

private:
    void updateRowHeights();

    QPointer<QAbstractItemModel> m_securityInfoModel;
    QPointer<QLabel> m_title;
    QPointer<QLabel> m_tip;
    QPointer<KivoSecurityDeviceTable> m_table;
};
