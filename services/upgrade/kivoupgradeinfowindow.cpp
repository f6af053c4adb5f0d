#include "services/upgrade/kivoupgradeinfowindow.h"

#include "app/kivouitexts.h"
#include "platform/kivoutils/kivofloatscrollbar.h"
#include "platform/kivoutils/kivoindicatorwrapper.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivowindowshadoweffect.h"
#include "services/ikivosettingsparts.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QStackedLayout>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {
constexpr int kWindowWidth = 400;
constexpr int kWindowHeight = 310;
constexpr int kTopHeight = 116;
constexpr int kButtonWidth = 96;
constexpr int kButtonHeight = 32;

// A button in the look of the dialogs' buttons: framed or filled, and marked under the pointer.
KivoToolButton *makeTextButton(const QString &objectName, const QString &text, bool primary, QWidget *parent)
{
    auto *button = new KivoToolButton(QString(), parent);
    button->setObjectName(objectName);
    button->setProperty("dialog_button", primary ? QStringLiteral("primary") : QStringLiteral("secondary"));
    button->setText(text);
    button->setFixedSize(kButtonWidth, kButtonHeight);
    button->setTextAlignment(Qt::AlignCenter);
    return button;
}

// The banner at the window's width and the top's height, its top corners rounded as the window's
// frame is.
QPixmap bannerPicture(const QPixmap &picture, const QSize &size, int radius)
{
    if (picture.isNull() || size.isEmpty())
        return picture;
    const qreal ratio = picture.devicePixelRatio() > 0 ? picture.devicePixelRatio() : 1.0;
    QPixmap shown(size * ratio);
    shown.setDevicePixelRatio(ratio);
    shown.fill(Qt::transparent);
    QPainter painter(&shown);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(0, 0, size.width(), size.height() + radius), radius, radius);
    painter.setClipPath(frame);
    painter.drawPixmap(QRect(QPoint(0, 0), size), picture);
    return shown;
}
} // namespace

KivoUpgradeInfoWindow::KivoUpgradeInfoWindow(int windowFlags, QWidget *parent)
    // The window's frame keeps margins around the content for its shadow.
    : KivoWindow(QStringLiteral("kivo_upgrade_info"), windowFlags | KivoUtils::WindowShadow, parent, 1)
{
    // 400 x 310 of content; the base window keeps its shadow's margins around it.
    setFixedSize(QSize(kWindowWidth, kWindowHeight) + 2 * QSize(shadowMargin(), shadowMargin()));
    setDragable(true);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(this->windowFlags() | Qt::WindowStaysOnTopHint);
    setWindowModality(Qt::ApplicationModal);

    banner = KivoThemer::instance()->truncateIcon(QStringLiteral("discovery_version"), QIcon::Normal);

    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("central_widget"));
    setupCentralWidget(central, true);

    // Top: close button, title, version, written over the banner.
    auto *top = new QLabel(central);
    top->setObjectName(QStringLiteral("top_container"));
    top->setFixedHeight(kTopHeight);
    top->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    top->setPixmap(bannerPicture(banner, QSize(kWindowWidth, kTopHeight), 6));
    auto *topLayout = new QVBoxLayout(top);
    topLayout->setSpacing(0);
    topLayout->setContentsMargins(30, 2, 2, 28);

    auto *closeRow = new QWidget(top);
    closeRow->setFixedHeight(30);
    auto *closeLayout = new QHBoxLayout(closeRow);
    closeLayout->setSpacing(0);
    closeLayout->setContentsMargins(0, 0, 0, 0);
    closeLayout->addStretch();
    auto *closeButton = new KivoToolButton(QStringLiteral("upgrade_info_close"), closeRow);
    closeButton->setFixedSize(30, 30);
    connect(closeButton, &QAbstractButton::clicked, this, &KivoUpgradeInfoWindow::closeRequest);
    closeLayout->addWidget(closeButton);
    topLayout->addWidget(closeRow);

    auto *titleLayout = new QHBoxLayout();
    titleLayout->setSpacing(0);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    auto *title = new QLabel(kText_new_version_placeholder_p, top);
    title->setObjectName(QStringLiteral("title"));
    title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The title is narrower in Simplified Chinese, the settings language.
    const IKivoSettingsParts *settings = IKivoSettingsParts::registered();
    QFont titleFont = title->font();
    titleFont.setWeight(75);
    title->setFont(titleFont);
    // A longer title (in some languages) takes the width of its text.
    title->ensurePolished();
    const int titleWidth = settings && settings->isLanguageChinese() ? 128 : 155;
    title->setFixedSize(qMax(titleWidth, title->fontMetrics().horizontalAdvance(title->text())), 24);
    titleLayout->addWidget(title);
    titleLayout->addStretch();
    topLayout->addLayout(titleLayout);
    topLayout->addSpacing(10);
    // The forced-update note has a line of its own above the version (its text is longer than
    // the room beside the title in most languages); it is shown only with its text.
    auto *subTitle = new QLabel(top);
    subTitle->setObjectName(QStringLiteral("sub_title"));
    subTitle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    subTitle->setFixedHeight(20);
    subTitle->hide();
    topLayout->addWidget(subTitle);

    auto *versionLayout = new QHBoxLayout();
    versionLayout->setSpacing(0);
    versionLayout->setContentsMargins(0, 0, 0, 0);
    versionLabel = new QLabel(top);
    versionLabel->setObjectName(QStringLiteral("version"));
    versionLabel->setAlignment(Qt::AlignCenter);
    versionLabel->setFixedHeight(20);
    versionLayout->addWidget(versionLabel);
    versionLayout->addStretch();
    topLayout->addLayout(versionLayout);

    // Middle: the release notes.
    auto *middle = new QWidget(central);
    middle->setFixedHeight(124);
    auto *middleLayout = new QVBoxLayout(middle);
    middleLayout->setSpacing(0);
    middleLayout->setContentsMargins(30, 17, 30, 0);
    auto *notesTitle = new QLabel(kText_upgrade_content, middle);
    notesTitle->setObjectName(QStringLiteral("title_notes"));
    middleLayout->addWidget(notesTitle);
    middleLayout->addSpacing(4);
    releaseNotesEdit = new QTextEdit(middle);
    releaseNotesEdit->setObjectName(QStringLiteral("upgrade_info"));
    releaseNotesEdit->setTextInteractionFlags(Qt::NoTextInteraction);
    releaseNotesEdit->setLineWrapMode(QTextEdit::WidgetWidth);
    releaseNotesEdit->setWordWrapMode(QTextOption::WrapAnywhere);
    blurRadius = KivoWindowShadowEffect::toLimitedBlurRadius(16, false);
    releaseNotesEdit->setFixedWidth(340);
    auto *scrollBar = new KivoFloatScrollBar(Qt::Vertical, releaseNotesEdit, QStringLiteral("floatscrollbar"));
    scrollBar->setObjectName(QStringLiteral("floatscrollbar"));
    scrollBar->setFixedWidth(4);
    middleLayout->addWidget(releaseNotesEdit);

    // Bottom: page 0 later + upgrade now, page 1 upgrade now only.
    auto *bottom = new QWidget(central);
    bottom->setObjectName(QStringLiteral("button_container"));
    bottom->setFixedHeight(70);
    auto *stack = new QStackedLayout(bottom);
    stack->setSpacing(0);
    stack->setContentsMargins(0, 0, 0, 0);

    auto *normalPage = new QWidget(bottom);
    auto *normalLayout = new QHBoxLayout(normalPage);
    normalLayout->setSpacing(0);
    normalLayout->setContentsMargins(0, 0, 0, 0);
    normalLayout->addStretch();
    laterButton = makeTextButton(QStringLiteral("later"), kText_cancel_update, false, normalPage);
    connect(laterButton, &QAbstractButton::clicked, this, &KivoUpgradeInfoWindow::closeRequest);
    normalLayout->addWidget(laterButton);
    normalLayout->addSpacing(14);
    upgradeNowButton = makeTextButton(QStringLiteral("upgrade_now"), kText_update_right_now, true, normalPage);
    normalLayout->addWidget(upgradeNowButton);
    normalLayout->addStretch();

    auto *forcePage = new QWidget(bottom);
    auto *forceLayout = new QHBoxLayout(forcePage);
    forceLayout->setSpacing(0);
    forceLayout->setContentsMargins(0, 0, 0, 0);
    forceLayout->addStretch();
    forceUpgradeNowButton = makeTextButton(QStringLiteral("upgrade_now"), kText_update_right_now, true, forcePage);
    forceLayout->addWidget(forceUpgradeNowButton);
    forceLayout->addStretch();

    stack->addWidget(normalPage);
    stack->addWidget(forcePage);
    stack->setCurrentIndex(0);

    setBoundingRect(QRect());

    auto *centralLayout = new QVBoxLayout(central);
    centralLayout->setSpacing(0);
    // The base window already keeps the shadow's margins around its content.
    centralLayout->setContentsMargins(0, 0, 0, 0);
    centralLayout->addWidget(top);
    centralLayout->addWidget(middle);
    centralLayout->addWidget(bottom);

    if (!shadowEffect() && blurRadius > 0) {
        setAttribute(Qt::WA_TranslucentBackground);
        new KivoWindowShadowEffect(this, blurRadius, false, false);
    }
}

KivoUpgradeInfoWindow::~KivoUpgradeInfoWindow() = default;

void KivoUpgradeInfoWindow::paintEvent(QPaintEvent *event)
{
    // The banner is the top's own picture: painted here it would lie under the window's frame.
    QWidget::paintEvent(event);
}

void KivoUpgradeInfoWindow::setVersion(const QString &version)
{
    versionLabel->setText(QStringLiteral("%1 %2").arg(QStringLiteral("v"), version));
    // 83 px, wider for a version that needs more (its letters are centred)
    versionLabel->ensurePolished();
    versionLabel->setFixedWidth(qMax(83, versionLabel->fontMetrics().horizontalAdvance(versionLabel->text()) + 6));
}

void KivoUpgradeInfoWindow::setReleaseNotes(const QString &notes)
{
    // Release notes are written by the backend as rich text; each CR and each LF is a break.
    releaseNotesText = notes;
    releaseNotesText.replace(QRegularExpression(QStringLiteral("[\r\n]")), QStringLiteral("<br/>"));
    releaseNotesEdit->setText(
        QStringLiteral("<p style=\"line-height:%1px; color:%2; font-family:%3\">%4</p>")
            .arg(QString::number(20), m_releaseNotesColor, m_releaseNotesFont, releaseNotesText));
}

void KivoUpgradeInfoWindow::setForceUpgrade(bool force)
{
    if (auto *container = findChild<QWidget *>(QStringLiteral("button_container"))) {
        if (auto *stack = qobject_cast<QStackedLayout *>(container->layout()))
            stack->setCurrentIndex(force ? 1 : 0);
    }
    if (auto *subTitle = findChild<QLabel *>(QStringLiteral("sub_title"))) {
        subTitle->setText(force ? kText_new_version_force_placeholder_p : QString());
        subTitle->setVisible(force);
    }
    // The note's line takes its room from the space under the version.
    if (auto *top = findChild<QWidget *>(QStringLiteral("top_container")))
        top->layout()->setContentsMargins(30, 2, 2, force ? 8 : 28);
}

void KivoUpgradeInfoWindow::attachUpgradeAction(QAction *action)
{
    upgradeNowButton->attachAction(action);
    forceUpgradeNowButton->attachAction(action);
}

void KivoUpgradeInfoWindow::askCloseOtherInstance(const QString &text)
{
    // Asked over this window: a question of the desktop would open under it (this window stays
    // on top), and the user would see nothing come of the click.
    const KivoMessageBoxReturn answer = KivoIndicatorWrapper::showMessageBox(this, text, QString(), kText_exit, false);
    if (answer == KivoMessageBoxConfirmed) {
        if (QAction *action = upgradeNowButton->defaultAction())
            action->setEnabled(true);
        upgradeNowButton->click();
        return;
    }
    QCoreApplication::quit();
}

QString KivoUpgradeInfoWindow::releaseNotesColor() const
{
    return m_releaseNotesColor;
}

void KivoUpgradeInfoWindow::setReleaseNotesColor(const QString &color)
{
    m_releaseNotesColor = color;
    if (!releaseNotesText.isEmpty())
        setReleaseNotes(releaseNotesText);
}

QString KivoUpgradeInfoWindow::releaseNotesFont() const
{
    return m_releaseNotesFont;
}

void KivoUpgradeInfoWindow::setReleaseNotesFont(const QString &font)
{
    m_releaseNotesFont = font;
    if (!releaseNotesText.isEmpty())
        setReleaseNotes(releaseNotesText);
}
