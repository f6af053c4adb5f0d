/*
 * Builds a form of four name and value label pairs and fills the values from quality reports.
 * setupUi creates the labels, retranslate sets the title and the names, and setDetail writes the
 * figures. The last two check for the labels, so they may also run before setupUi; a report that
 * arrives then is dropped.
 */
#include "settings/kivosettingsnetworkqualitypage.h"

#include "app/kivosettingskeys.h"
#include "app/kivouitexts.h"
#include "platform/kivoroomengine/kivostreammodelqt.h"
#include "platform/oscompat/kivolog.h"

#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

KivoSettingsNetworkQualityPage::KivoSettingsNetworkQualityPage(QWidget *parent)
    : KivoSettingsPage(kKivoSettingsPageNetwork, parent)
{
}

KivoSettingsNetworkQualityPage::~KivoSettingsNetworkQualityPage()
{
    KIVO_LOG("Settings", "[%s][%s] [destruct] network quality page");
}

void KivoSettingsNetworkQualityPage::setupUi()
{
    // The first label doubles as the mark that the page is built, so a second call adds no further
    // labels or layout.
    if (m_framerateName)
        return;
    m_framerateName = createFormLabel(this);
    m_framerateValue = createFormLabel(this);
    m_bitrateName = createFormLabel(this);
    m_bitrateValue = createFormLabel(this);
    m_rttName = createFormLabel(this);
    m_rttValue = createFormLabel(this);
    m_pkgLostName = createFormLabel(this);
    m_pkgLostValue = createFormLabel(this);
    m_framerateValue->setObjectName(QStringLiteral("framerate_value"));
    m_bitrateValue->setObjectName(QStringLiteral("bitrate_value"));
    m_rttValue->setObjectName(QStringLiteral("rtt_value"));
    m_pkgLostValue->setObjectName(QStringLiteral("pklostrate_value"));

    QFormLayout *form = createForm();
    form->addRow(m_framerateName, m_framerateValue);
    form->addRow(m_bitrateName, m_bitrateValue);
    form->addRow(m_rttName, m_rttValue);
    form->addRow(m_pkgLostName, m_pkgLostValue);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(36, 20, 54, 20);
    layout->addLayout(form);
    // The stretch takes up the spare height and keeps the rows at the top.
    layout->addStretch();
}

// The title is set even before the labels exist. Value labels are left alone, so after a language
// change they keep the last figures.
void KivoSettingsNetworkQualityPage::retranslate()
{
    setTitle(kText_network_quality);
    if (!m_framerateName)
        return;
    m_framerateName->setText(kText_framerate + QStringLiteral(": "));
    m_bitrateName->setText(kText_bitrate + QStringLiteral(": "));
    m_rttName->setText(kText_rtt);
    m_pkgLostName->setText(kText_pklostrate);
}

void KivoSettingsNetworkQualityPage::setDetail(QVariantMap qualities)
{
    if (!m_framerateValue)
        return;
    // A missing key yields an invalid QVariant, which converts to 0. Audio and video bitrates are
    // read separately because the page shows their sum: 48.5 and 1200.25 appear as 1248.75 kb/s.
    const double audioBitrate = qualities.value(KivoStreamModelQt::kStreamQualityAudioBitrate).toDouble();
    const double videoBitrate = qualities.value(KivoStreamModelQt::kStreamQualityVideoBitrate).toDouble();
    const double framerate = qualities.value(KivoStreamModelQt::kStreamQualityVideoFramerate).toDouble();
    const double pkgLost = qualities.value(KivoStreamModelQt::kStreamQualityPkgLostRate).toDouble();
    const int rtt = qualities.value(KivoStreamModelQt::kStreamQualityRtt).toInt();
    m_framerateValue->setText(QString::number(framerate, 'f', 2) + QStringLiteral(" f/s"));
    m_bitrateValue->setText(QString::number(audioBitrate + videoBitrate, 'f', 2) + QStringLiteral(" kb/s"));
    m_rttValue->setText(QStringLiteral("%1 ms").arg(rtt));
    // The loss rate is printed without scaling, so it has to arrive as a percentage: 1.5 shows as
    // 1.50%.
    m_pkgLostValue->setText(QString::number(pkgLost, 'f', 2) + QStringLiteral("%"));
}
