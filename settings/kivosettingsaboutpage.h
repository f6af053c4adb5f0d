#pragma once
// Settings page "about": logo, version, legal notice, the check-for-update button with a
// new-version badge, and the terms and privacy links.

#include "settings/kivosettingspage.h"

#include <QPointer>
#include <QSharedPointer>

class QAction;
class QLabel;
class QPushButton;
class KivoToolButton;

class KivoSettingsAboutPage : public KivoSettingsPage
{
    Q_OBJECT

public:
    explicit KivoSettingsAboutPage(QWidget *parent);
    ~KivoSettingsAboutPage() override;

    void setupUi() override;
    void retranslate() override;
    // The upgrade checker's checkable action: the badge shows while it is checked.
    void attachNewVersionAction(const QSharedPointer<QAction> &action);
    QSharedPointer<QAction> newVersionAction() const;
    void setPrivacyUrl(const QString &url);
    void setTermsUrl(const QString &url);
    void setVersionInfo(const QString &version, const QString &legalNotice);

    QLabel *versionLabel() const;
    QLabel *legalNoticeLabel() const;
    QLabel *newVersionBadge() const;
    KivoToolButton *upgradeCheckButton() const;
    QPushButton *termsButton() const;
    QPushButton *privacyButton() const;

signals:
    void settingsResetRequested();
    void upgradeCheckRequest();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateBadge();

    QPointer<QLabel> m_versionLabel;
    QPointer<QLabel> m_legalNoticeLabel;
    QPointer<QLabel> m_badge;
    QPointer<KivoToolButton> m_upgradeButton;
    QSharedPointer<QAction> m_newVersionAction;
    QPointer<QPushButton> m_termsButton;
    QPointer<QPushButton> m_privacyButton;
    // Declared for restoring the defaults; not built.
    QPointer<KivoToolButton> m_resetButton;
    QString m_privacyUrl;
    QString m_termsUrl;
    QString m_version;
    QString m_legalNotice;
};
