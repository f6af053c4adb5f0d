/*
 * Builds the about page and keeps its version texts, the addresses behind two links and the
 * new-version badge current. Setters store their value and touch a widget only if setupUi has
 * already made it. The badge follows the checked state of a shared action, while the upgrade
 * button only emits upgradeCheckRequest. The badge lies outside the layouts, so resizeEvent places
 * it against the button.
 */
#include "settings/kivosettingsaboutpage.h"

#include "app/kivosettingskeys.h"
#include "app/kivouitexts.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivowindowing.h"
#include "settings/kivosettingsmodel.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr int kUpgradeButtonWidth = 98;

// An empty address is ignored, so a link clicked before its setter has run does nothing.
void openAddress(const QString &address)
{
    if (!address.isEmpty())
        kivoOpenExternalUrl(QUrl(address));
}

QPushButton *linkButton(QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setProperty("textdecoration", QStringLiteral("underline"));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

KivoSettingsAboutPage::KivoSettingsAboutPage(QWidget *parent)
    : KivoSettingsPage(kKivoSettingsPageAbout, parent)
{
}

KivoSettingsAboutPage::~KivoSettingsAboutPage()
{
    KIVO_LOG("Settings", "[%s][%s] [destruct] about page");
}

void KivoSettingsAboutPage::setupUi()
{
    auto *logo = new QLabel(this);
    logo->setFixedHeight(47);
    logo->setPixmap(KivoThemer::instance()->truncateIcon(QStringLiteral("white_settings_logo"), QIcon::Normal));
    logo->setAlignment(Qt::AlignCenter);

    m_versionLabel = new QLabel(this);
    m_versionLabel->setObjectName(QStringLiteral("version_label"));
    m_versionLabel->setAlignment(Qt::AlignCenter);
    m_versionLabel->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    m_versionLabel->setText(m_version);

    m_legalNoticeLabel = new QLabel(this);
    m_legalNoticeLabel->setObjectName(QStringLiteral("copyright_label"));
    m_legalNoticeLabel->setAlignment(Qt::AlignCenter);
    m_legalNoticeLabel->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    m_legalNoticeLabel->setText(m_legalNotice);

    m_upgradeButton = new KivoToolButton(QString(), this);
    m_upgradeButton->setObjectName(QStringLiteral("upgrade_check"));
    m_upgradeButton->setCursor(Qt::PointingHandCursor);
    m_upgradeButton->setFixedSize(kUpgradeButtonWidth, 30);
    setButtonText(m_upgradeButton, kText_check_update, kUpgradeButtonWidth);
    connect(m_upgradeButton.data(), &KivoToolButton::clicked, this, &KivoSettingsAboutPage::upgradeCheckRequest);
    auto *upgradeRow = new QHBoxLayout();
    upgradeRow->setSpacing(0);
    upgradeRow->setContentsMargins(0, 0, 0, 0);
    upgradeRow->addStretch();
    upgradeRow->addWidget(m_upgradeButton);
    upgradeRow->addStretch();

    // Created after the button, the badge is stacked above it, as it has to overlap the button's
    // top edge; no layout manages it.
    m_badge = new QLabel(this);
    KivoSettingsModel *settings = kivoSettingsModel();
    const bool chinese = settings && settings->isLanguageChinese();
    m_badge->setPixmap(KivoThemer::instance()->truncateIcon(
        chinese ? QStringLiteral("new_version") : QStringLiteral("new_version_en"), QIcon::Normal));
    // The picture is scaled to the fixed 42 x 16 that resizeEvent gives the label.
    m_badge->setScaledContents(true);
    updateBadge();

    m_termsButton = linkButton(this);
    m_privacyButton = linkButton(this);
    // The lambdas read the address at the click, so a later setTermsUrl or setPrivacyUrl needs no
    // new connection.
    connect(m_termsButton.data(), &QPushButton::clicked, this, [this]() { openAddress(m_termsUrl); });
    connect(m_privacyButton.data(), &QPushButton::clicked, this, [this]() { openAddress(m_privacyUrl); });
    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedSize(1, 11);
    auto *links = new QHBoxLayout();
    links->setSpacing(5);
    links->setContentsMargins(0, 0, 0, 0);
    links->addStretch();
    links->addWidget(m_termsButton);
    links->addSpacing(10);
    links->addWidget(line);
    links->addSpacing(10);
    links->addWidget(m_privacyButton);
    links->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(49, 102, 54, 40);
    layout->addWidget(logo);
    layout->addSpacing(13);
    layout->addWidget(m_versionLabel);
    layout->addSpacing(37);
    layout->addLayout(upgradeRow);
    layout->addStretch();
    layout->addLayout(links);
    layout->addSpacing(10);
    layout->addWidget(m_legalNoticeLabel);
}

void KivoSettingsAboutPage::retranslate()
{
    setTitle(kText_toolbar_about);
    if (m_termsButton)
        m_termsButton->setText(kText_about_terms);
    if (m_privacyButton)
        m_privacyButton->setText(kText_about_privacy);
    setButtonText(m_upgradeButton, kText_check_update, kUpgradeButtonWidth);
}

void KivoSettingsAboutPage::attachNewVersionAction(const QSharedPointer<QAction> &action)
{
    // Drops the old action's connections to this page first, so that a replaced action can no
    // longer change the badge and attaching the same one twice does not double the slot.
    if (m_newVersionAction)
        disconnect(m_newVersionAction.data(), nullptr, this, nullptr);
    m_newVersionAction = action;
    // The changed signal also fires when other properties of the action change; updateBadge reads
    // the checked state anew, so extra calls do no harm.
    if (action)
        connect(action.data(), &QAction::changed, this, &KivoSettingsAboutPage::updateBadge);
    updateBadge();
}

QSharedPointer<QAction> KivoSettingsAboutPage::newVersionAction() const
{
    return m_newVersionAction;
}

void KivoSettingsAboutPage::setPrivacyUrl(const QString &url)
{
    m_privacyUrl = url;
}

void KivoSettingsAboutPage::setTermsUrl(const QString &url)
{
    m_termsUrl = url;
}

void KivoSettingsAboutPage::setVersionInfo(const QString &version, const QString &legalNotice)
{
    m_version = version;
    m_legalNotice = legalNotice;
    // Both placeholders are filled in one arg call, so a percent mark in the version is not taken
    // for a placeholder. With the word Version and 1.2 the label reads "Version: 1.2".
    if (m_versionLabel)
        m_versionLabel->setText(QStringLiteral("%1%2").arg(kText_toolbar_version + QStringLiteral(": "), version));
    if (m_legalNoticeLabel)
        m_legalNoticeLabel->setText(legalNotice);
}

QLabel *KivoSettingsAboutPage::versionLabel() const
{
    return m_versionLabel;
}

QLabel *KivoSettingsAboutPage::legalNoticeLabel() const
{
    return m_legalNoticeLabel;
}

QLabel *KivoSettingsAboutPage::newVersionBadge() const
{
    return m_badge;
}

KivoToolButton *KivoSettingsAboutPage::upgradeCheckButton() const
{
    return m_upgradeButton;
}

QPushButton *KivoSettingsAboutPage::termsButton() const
{
    return m_termsButton;
}

QPushButton *KivoSettingsAboutPage::privacyButton() const
{
    return m_privacyButton;
}

void KivoSettingsAboutPage::resizeEvent(QResizeEvent *event)
{
    KivoSettingsPage::resizeEvent(event);
    // Resizes can arrive before setupUi has run, when there is nothing to place.
    if (!m_upgradeButton)
        return;
    // 98 x 30, or as wide as its text needs.
    m_upgradeButton->setFixedHeight(30);
    // The same text is set again just to fit the width. This must come before the badge is placed,
    // since its position is derived from the button's width.
    setButtonText(m_upgradeButton, m_upgradeButton->text(), kUpgradeButtonWidth);
    // The badge starts 21 px right of the button's centre and 10 px above its top. For a 98 px
    // button at x 200, y 100 it gets x 200 + 49 + 21 = 270 and y 90, so it overhangs the right
    // edge (298) by 14 px and covers the top 6 px.
    if (m_badge)
        m_badge->setGeometry(m_upgradeButton->x() + m_upgradeButton->width() / 2 + 21, m_upgradeButton->y() - 10,
                             42, 16);
}

void KivoSettingsAboutPage::updateBadge()
{
    // Hidden as long as no action is attached; setupUi calls this too, for an action attached
    // before the badge existed.
    if (m_badge)
        m_badge->setVisible(m_newVersionAction && m_newVersionAction->isChecked());
}
