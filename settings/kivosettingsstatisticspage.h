#pragma once
// Settings page for processor and memory use and the stream statistics table. For now the page has its id and title only; its widgets come
// with the page's own work.

#include "settings/kivosettingspage.h"

#include <QAbstractItemModel>
#include <QPointer>

class KivoSettingsStatisticsPage : public KivoSettingsPage
{
    Q_OBJECT

public:
    explicit KivoSettingsStatisticsPage(QWidget *parent);
    ~KivoSettingsStatisticsPage() override;

    void retranslate() override;
    void setAppName(const QString &name);
    void setStreamInfoModel(QAbstractItemModel *model);

private:
    QString m_appName;
    QPointer<QAbstractItemModel> m_streamInfoModel;
};
