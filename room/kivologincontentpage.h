#pragma once
// The front face of the room-join window: the user types a room id and a display name, picks a
// role and joins without an account. The room login handler does the entering and reports
// progress, success and failure back here. Besides the form the page holds a notice that the
// client is too old (with a download button), an about page and a language choice.

#include "platform/kivoutils/kivowidget.h"

#include <QMap>
#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class KivoToolButton;

class KivoLoginContentPage : public KivoWidget
{
    Q_OBJECT

public:
    // Inner pages.
    enum Page { FormPage = 0, UpgradePage = 1, AboutPage = 2, LanguagePage = 3 };

    explicit KivoLoginContentPage(QWidget *parent);
    ~KivoLoginContentPage() override;

    void retranslateUi() override;
    // Shows the theme icon of that name at its own size; an unknown name leaves the logo empty.
    void setLogo(const QString &iconName);
    // Fills the room field; with autoJoin and a name, joins at once.
    void setRoomId(const QString &roomId, bool autoJoin);

signals:
    void langSwitchRequested(QString lang);

public slots:
    void onLoginButtonClicked();
    void onRoomLoginProgress(bool begin);
    void onRoomLoginSucceed();
    void onRoomLoginFailed(int errorCode);
    void onNeededUpgrade(QString version, QString url);
    void onPreferenceUpdated(bool success);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildPages();
    QWidget *buildFormPage();
    QWidget *buildUpgradePage();
    QWidget *buildAboutPage();
    QWidget *buildLanguagePage();
    void showPage(int page);
    void onLanguageConfirmed();
    void refreshPreferenceTexts();

    QStackedWidget *m_outerStack = nullptr;
    QLabel *m_logo = nullptr;
    QStackedWidget *m_innerStack = nullptr;
    QLineEdit *m_nameField = nullptr;
    QComboBox *m_roleList = nullptr;
    QLineEdit *m_roomField = nullptr;
    KivoToolButton *m_joinButton = nullptr;
    QPushButton *m_languageButton = nullptr;
    QPushButton *m_aboutButton = nullptr;
    QLabel *m_upgradeLabel = nullptr;
    KivoToolButton *m_downloadButton = nullptr;
    QLabel *m_versionTitle = nullptr;
    QLabel *m_versionText = nullptr;
    QLabel *m_websiteTitle = nullptr;
    QPushButton *m_websiteLink = nullptr;
    KivoToolButton *m_aboutConfirm = nullptr;
    QLabel *m_copyrightLabel = nullptr;
    QPushButton *m_termsLink = nullptr;
    QRadioButton *m_chineseOption = nullptr;
    QRadioButton *m_englishOption = nullptr;
    KivoToolButton *m_languageConfirm = nullptr;
    QStringList m_roleNames;
    QMap<QString, int> m_roleValues;
    QString m_reconnectText;
};
