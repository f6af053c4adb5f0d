/*
 * Shows either a picked image or the default text watermark in one preview label, with m_image as
 * the switch between them: a null pixmap means the default. Picking and restoring only change
 * m_image and then call showPreview, which also runs on every resize and derives the whole picture
 * from that pixmap. The watermark text may arrive before or after setupUi, as it is stored and
 * handed to the watermark widget in either case.
 */
#include "settings/kivosettingswatermarkpage.h"

#include "app/kivosettingskeys.h"
#include "app/kivouitexts.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivowindowwatermark.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

constexpr int kButtonWidth = 80;
// The default watermark in the preview: turned as over shared screens, its tiles closer together
// and its ink stronger, so that the small area shows several of them on its light ground.
constexpr int kPreviewAngle = -10;
constexpr int kPreviewRowWidth = 120;
constexpr int kPreviewSpacingX = 130;
constexpr int kPreviewSpacingY = 70;
// Mid grey with alpha 110 of 255, so about 43 percent opaque.
const QColor kPreviewInk(128, 128, 128, 110);

// The documents folder is looked up on the first call and the string then lives until the program
// ends, so a page created later starts where an earlier one left off. It is returned by reference
// because onEditClicked assigns to it.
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
    // The preview area: a framed place (drawn by the skin) that shows the picked image.
    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("watermark_preview"));
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    // As a child of the preview label the watermark lies over it and is deleted with it.
    m_watermark = new KivoWindowWatermark(m_preview);
    m_watermark->setObjectName(QStringLiteral("watermark_preview_text"));
    m_watermark->setRotateAngle(kPreviewAngle);
    m_watermark->setMaxRowWidth(kPreviewRowWidth);
    m_watermark->setSpacing(kPreviewSpacingX, kPreviewSpacingY);
    m_watermark->setTextColor(kPreviewInk);
    // Picks up a text that was set before the page was built.
    m_watermark->setText(m_watermarkText, true);
    auto *previewRow = new QHBoxLayout();
    previewRow->setSpacing(0);
    previewRow->setContentsMargins(0, 0, 0, 0);
    previewRow->addSpacing(80);
    previewRow->addWidget(m_preview);
    previewRow->addSpacing(80);

    // Both buttons start without text; retranslate fills it in.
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

    connect(m_edit.data(), &KivoToolButton::clicked, this, &KivoSettingsWatermarkPage::onEditClicked);
    connect(m_restore.data(), &KivoToolButton::clicked, this, &KivoSettingsWatermarkPage::onRestoreClicked);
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

void KivoSettingsWatermarkPage::setWatermarkText(const QString &text)
{
    m_watermarkText = text;
    if (m_watermark)
        m_watermark->setText(text, true);
}

QString KivoSettingsWatermarkPage::watermarkText() const
{
    return m_watermarkText;
}

void KivoSettingsWatermarkPage::resizeEvent(QResizeEvent *event)
{
    // Qt lets the page's layout place its children before this handler runs, so showPreview
    // already measures the new size of the preview.
    KivoSettingsPage::resizeEvent(event);
    showPreview();
}

void KivoSettingsWatermarkPage::onEditClicked()
{
    // The call returns once the dialog is closed. A cancelled dialog gives an empty name, and then
    // both the image and the remembered folder stay as they were.
    const QString file = QFileDialog::getOpenFileName(nullptr, kText_browser_watermark, lastFolderOfRun(),
                                                      QStringLiteral("Image Files(*.png *.jpg)"));
    if (file.isEmpty())
        return;
    // The chosen image is previewed; it is not applied anywhere yet.
    lastFolderOfRun() = QFileInfo(file).absolutePath();
    // A file that cannot be read as an image gives a null pixmap, which brings the default
    // watermark back in place of any earlier image.
    m_image = QPixmap(file);
    showPreview();
}

void KivoSettingsWatermarkPage::onRestoreClicked()
{
    m_image = QPixmap();
    showPreview();
}

void KivoSettingsWatermarkPage::showPreview()
{
    // A resize can arrive before setupUi has made the label.
    if (!m_preview)
        return;
    // Leaves 4 px free on each side of the centred image. A label area of 400 x 200 gives a room
    // of 392 x 192, into which a 1920 x 1080 image is scaled as 341 x 192. Scaling starts from the
    // full-size m_image each time, so repeated resizing does not blur it further. A room without
    // width or height gets no pixmap at all.
    const QSize room = m_preview->contentsRect().size() - QSize(8, 8);
    m_preview->setPixmap(m_image.isNull() || room.isEmpty()
                             ? QPixmap()
                             : m_image.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // The picked image replaces the default watermark.
    if (m_watermark)
        m_watermark->setVisible(m_image.isNull());
}
