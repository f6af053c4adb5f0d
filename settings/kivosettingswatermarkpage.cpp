#include "settings/kivosettingswatermarkpage.h"

#include "app/kivosettingskeys.h"
#include "app/kivouitexts.h"
#include "platform/kivoutils/kivotoolbutton.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

constexpr int kButtonWidth = 80;

QString &lastFolderOfRun()
{
    static QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return folder;
}

} // namespace

KivoSettingsWatermarkPage::KivoSettingsWatermarkPage(QWidget *parent)
    : KivoSettingsPage(kKivoSettingsPageWatermark, parent)
{
}

KivoSettingsWatermarkPage::~KivoSettingsWatermarkPage() = default;

void KivoSettingsWatermarkPage::setupUi()
{
    m_preview = new QLabel(this);
    m_preview->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    auto *previewRow = new QHBoxLayout();
    previewRow->setSpacing(0);
    previewRow->setContentsMargins(0, 0, 0, 0);
    previewRow->addSpacing(80);
    previewRow->addWidget(m_preview);
    previewRow->addSpacing(80);

    m_edit = new KivoToolButton(QString(), this);
    m_restore = new KivoToolButton(QString(), this);
    for (KivoToolButton *button : { m_edit.data(), m_restore.data() }) {
        button->setFixedSize(kButtonWidth, 24);
        button->setCursor(Qt::PointingHandCursor);
    }
    auto *buttons = new QHBoxLayout();
    buttons->setSpacing(0);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch();
    buttons->addWidget(m_edit);
    buttons->addSpacing(20);
    buttons->addWidget(m_restore);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(36, 20, 54, 20);
    layout->addLayout(previewRow);
    layout->addSpacing(30);
    layout->addLayout(buttons);

    // Restoring the default has nothing to apply yet, so the restore button starts nothing.
    connect(m_edit.data(), &KivoToolButton::clicked, this, &KivoSettingsWatermarkPage::onEditClicked);
}

void KivoSettingsWatermarkPage::retranslate()
{
    setTitle(kText_watermark_settings);
    setButtonText(m_edit, kText_edit_watermark, kButtonWidth);
    setButtonText(m_restore, kText_restore_default, kButtonWidth);
}

QString KivoSettingsWatermarkPage::lastFolder()
{
    return lastFolderOfRun();
}

void KivoSettingsWatermarkPage::resizeEvent(QResizeEvent *event)
{
    if (m_preview)
        m_preview->setPixmap(QPixmap()); // no watermark image is previewed yet
    KivoSettingsPage::resizeEvent(event);
}

void KivoSettingsWatermarkPage::onEditClicked()
{
    const QString file = QFileDialog::getOpenFileName(nullptr, kText_browser_watermark, lastFolderOfRun(),
                                                      QStringLiteral("Image Files(*.png *.jpg)"));
    if (file.isEmpty())
        return;
    // The chosen image is not applied anywhere yet; only its folder is remembered.
    lastFolderOfRun() = QFileInfo(file).absolutePath();
}
