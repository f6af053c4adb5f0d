#pragma once
// The general page of the settings window: screen mode with automatic detection, the hot-key
// list, the file cache, start at log-on, log upload, and a language row shown only while no
// meeting runs. It reports the user's choices as signals and takes values through setters; it
// never reads or writes the settings store itself.

#include "settings/kivosettingspage.h"

#include <QPointer>

class QAbstractItemModel;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QStringListModel;
class KivoToolButton;

class KivoAccessibilityPage : public KivoSettingsPage
{
    Q_OBJECT

public:
    explicit KivoAccessibilityPage(QWidget *parent);
    ~KivoAccessibilityPage() override;

    void setupUi() override;
    void retranslate() override;

    // Only before setupUi: false builds no screen-mode row.
    void setScreenModeVisible(bool visible);
    // A new model arrives silently; another index on the model shown reports modeChanged.
    void setScreenModeModel(QAbstractItemModel *model, int index);
    void setAutoDetected(bool autoDetected);
    void showLanguageRow(bool show);
    void setLanguageModel(QStringListModel *model);
    void setCurrentLanguageIndex(int index);
    void setAutoRunName(const QString &name);

signals:
    void modeChanged(int index);
    void autoDetectedChanged(bool isAutoDetected);
    void cacheClearRequest();
    void hotkeyWindowShowRequested();
    void uploadLogRequested();
    void currentLanguageChanged(int index);
    void autoRunClicked(bool clicked);

public slots:
    void setCacheSize(QString value);

private:
    void onAutoDetectClicked(bool checked);
    void bindLanguageModel(QComboBox *combo);

    bool m_screenModeVisible = true;
    QLabel *m_hotKeyLabel = nullptr;
    KivoToolButton *m_hotKeyButton = nullptr;
    QLabel *m_cacheLabel = nullptr;
    QLabel *m_cacheSizeLabel = nullptr;
    KivoToolButton *m_clearCacheButton = nullptr;
    QString m_autoRunName;
    QLabel *m_autoRunLabel = nullptr;
    QCheckBox *m_autoRunCheck = nullptr;
    QLabel *m_uploadLogLabel = nullptr;
    KivoToolButton *m_uploadLogButton = nullptr;
    QPointer<QComboBox> m_languageCombo;
    QPointer<QLabel> m_languageLabel;
    int m_currentLanguageIndex = -1;
    QPointer<QStringListModel> m_languageModel;
    QFormLayout *m_form = nullptr;
};
