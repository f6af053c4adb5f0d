#pragma once
// Settings page for recording area, format, folder and open-folder choice. For now the page has its id and title only; its widgets come
// with the page's own work.

#include "settings/kivosettingspage.h"

class QAbstractItemModel;

class KivoSettingsRecordPage : public KivoSettingsPage
{
    Q_OBJECT

public:
    explicit KivoSettingsRecordPage(QWidget *parent);
    ~KivoSettingsRecordPage() override;

    void retranslate() override;

    void setAreaModel(QAbstractItemModel *model);
    void setFormatModel(QAbstractItemModel *model);
    void setAreaIndex(int index);
    void setFormatIndex(int index);
    void setSavedPath(const QString &path);
    void setOpenFolderEnabled(bool enabled);

signals:
    void areaIndexChanged(int index);
    void formatIndexChanged(int index);
    void savedPathChanged(QString path);
    void openFolderEnableChanged(bool enabled);
};
