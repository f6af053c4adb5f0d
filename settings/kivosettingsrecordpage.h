#pragma once
// Settings page of local recording: the recorded area, the file format, the folder that receives
// the recordings (chosen through a folder dialog and checked for writing) and whether that folder
// opens when a recording ends.

#include "settings/kivosettingspage.h"

class KivoToolButton;
class QAbstractItemModel;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

class KivoSettingsRecordPage : public KivoSettingsPage
{
    Q_OBJECT

public:
    explicit KivoSettingsRecordPage(QWidget *parent);
    ~KivoSettingsRecordPage() override;

    void setupUi() override;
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

private slots:
    void onChangePathClicked();
    void onOpenPathClicked();

private:
    QLabel *m_areaLabel = nullptr;
    QComboBox *m_areaCombo = nullptr;
    QLabel *m_formatLabel = nullptr;
    QComboBox *m_formatCombo = nullptr;
    QLabel *m_pathLabel = nullptr;
    QLineEdit *m_pathEdit = nullptr;
    KivoToolButton *m_openButton = nullptr;
    KivoToolButton *m_changeButton = nullptr;
    QCheckBox *m_openFolderCheck = nullptr;
};
