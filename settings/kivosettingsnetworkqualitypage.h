#pragma once
// Settings page with the quality figures of the user's own published stream: frame rate,
// bitrate, round-trip time and packet loss. Read-only; it emits no signals of its own.

#include "settings/kivosettingspage.h"

#include <QVariantMap>

class QLabel;

class KivoSettingsNetworkQualityPage : public KivoSettingsPage
{
    Q_OBJECT

public:
    explicit KivoSettingsNetworkQualityPage(QWidget *parent);
    ~KivoSettingsNetworkQualityPage() override;

    void setupUi() override;
    void retranslate() override;

public slots:
    // Shows the figures of one quality report; a missing figure shows as 0.
    void setDetail(QVariantMap qualities);

private:
    QLabel *m_framerateName = nullptr;
    QLabel *m_framerateValue = nullptr;
    QLabel *m_bitrateName = nullptr;
    QLabel *m_bitrateValue = nullptr;
    QLabel *m_rttName = nullptr;
    QLabel *m_rttValue = nullptr;
    QLabel *m_pkgLostName = nullptr;
    QLabel *m_pkgLostValue = nullptr;
};
