#pragma once
// Settings page for version, legal notice, terms and privacy links and the new-version badge. For now the page has its id and title only; its widgets come
// with the page's own work.

#include "settings/kivosettingspage.h"

#include <QSharedPointer>

class QAction;

class KivoSettingsAboutPage : public KivoSettingsPage
{
    Q_OBJECT

public:
    explicit KivoSettingsAboutPage(QWidget *parent);
    ~KivoSettingsAboutPage() override;

    void retranslate() override;
    // The upgrade checker's checkable action: checked while a new version is available.
    void attachNewVersionAction(const QSharedPointer<QAction> &action);
    QSharedPointer<QAction> newVersionAction() const;
    void setPrivacyUrl(const QString &url);
    void setTermsUrl(const QString &url);
    void setVersionInfo(const QString &version, const QString &legalNotice);

signals:
    void settingsResetRequested();
    void upgradeCheckRequest();

private:
    QSharedPointer<QAction> m_newVersionAction;
    QString m_privacyUrl;
    QString m_termsUrl;
    QString m_version;
    QString m_legalNotice;
};
