/*
 * Builds the camera page, with a preview, a camera choice and three check boxes, and passes
 * changes both ways. The preview widget comes from the registered meeting hooks, or is a still
 * picture when none are registered. The hooks are looked up at each use, and calls to them are
 * skipped when there are none. User clicks on flip and fill act on the preview and emit signals,
 * while states set from outside go into the boxes with signals blocked, so they are not reported
 * back. setupUi must run before attachPreviewSource, which otherwise drops the source.
 */
#include "settings/kivosettingscamerapage.h"

#include "app/kivoiconnames.h"
#include "app/kivosettingskeys.h"
#include "app/kivouitexts.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/oscompat/kivolog.h"
#include "settings/ikivosettingsmeetinghooks.h"
#include "settings/kivodevicestringlistmodel.h"
#include "settings/kivoelidedcombobox.h"
#include "settings/video/kivovideosourcemodel.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {
const QSize kPreviewSize(248, 168);
const QSize kTipsPopupSize(188, 48);
// What the page leaves beside the preview: 392 - 36 (margin) - 18 (spacing) - 248 (preview).
constexpr int kPreviewLabelMaxWidth = 90;
// Handed unchanged to the hooks' setPreviewDisplayMode, so the two numbers must match what it
// expects.
constexpr int kDisplayModeFit = 1;
constexpr int kDisplayModeFill = 2;
// The video player's ground where no frame is drawn.
const char kNoFrameSheet[] = "QLabel#camera_preview_player { background: #0c0b0f; }";

// The preview's frame without a camera picture: the camera-off picture on the player's ground.
QWidget *noCameraFrame(QWidget *parent)
{
    auto *frame = new QLabel(parent);
    // The style sheet selects by this name, so both have to change together.
    frame->setObjectName(QStringLiteral("camera_preview_player"));
    frame->setStyleSheet(QString::fromLatin1(kNoFrameSheet));
    frame->setAlignment(Qt::AlignCenter);
    frame->setPixmap(KivoThemer::instance()->truncateIcon(kKivoIconCameraDisabledSettings));
    return frame;
}
} // namespace

KivoSettingsCameraPage::KivoSettingsCameraPage(QWidget *parent)
    : KivoSettingsPage(kKivoSettingsPageCamera, parent)
{
}

KivoSettingsCameraPage::~KivoSettingsCameraPage()
{
    KIVO_LOG("Settings", "[%s][%s] [destruct] camera page");
}

void KivoSettingsCameraPage::setupUi()
{
    QWidget *content = createScrollContent();

    m_previewLabel = new QLabel(content);
    m_previewLabel->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    m_previewLabel->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    // Beside the preview there is room for a short name only: a longer one takes two lines.
    m_previewLabel->setWordWrap(true);
    m_previewLabel->setMaximumWidth(kPreviewLabelMaxWidth);

    auto *previewHolder = new QWidget(content);
    previewHolder->setFixedSize(kPreviewSize);
    // The player comes from the meeting layer; without it the frame shows what the player shows
    // while no camera picture comes.
    IKivoSettingsMeetingHooks *meeting = IKivoSettingsMeetingHooks::registered();
    // Whichever branch runs, a widget has to come back, as the next lines set its name and size.
    m_previewPlayer = meeting ? meeting->createPreviewPlayer(previewHolder) : noCameraFrame(previewHolder);
    m_previewPlayer->setObjectName(QStringLiteral("camera_preview_player"));
    m_previewPlayer->setFixedSize(kPreviewSize);
    auto *previewLayout = new QHBoxLayout(previewHolder);
    previewLayout->setSpacing(0);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    previewLayout->addStretch();
    previewLayout->addWidget(m_previewPlayer);
    previewLayout->addStretch();

    m_cameraLabel = createFormLabel(content);
    // Cameras are named by the machine, at any length: a long name is shortened to the field.
    m_cameraCombo = createCombo(content, QSize(248, 30), new KivoElidedComboBox(content));
    m_cameraCombo->setObjectName(QStringLiteral("camera_combo"));

    auto *options = new QWidget(content);
    m_flipCheck = new QCheckBox(options);
    m_flipCheck->setObjectName(QStringLiteral("camera_flip"));
    fitCheckBoxHeight(m_flipCheck);
    auto *fillRow = new QWidget(options);
    m_fillModeCheck = new QCheckBox(fillRow);
    m_fillModeCheck->setObjectName(QStringLiteral("camera_fill_mode"));
    fitCheckBoxHeight(m_fillModeCheck);
    KivoToolButton *tips = createTipsButton(fillRow, QStringLiteral("fill_mode"), kText_video_fill_description,
                                            TipsPlacementTop, kTipsPopupSize);
    auto *fillLayout = new QHBoxLayout(fillRow);
    fillLayout->setSpacing(0);
    fillLayout->setContentsMargins(0, 0, 0, 0);
    fillLayout->addWidget(m_fillModeCheck);
    fillLayout->addSpacing(8);
    fillLayout->addWidget(tips);
    fillLayout->addStretch();
    m_disableCameraCheck = new QCheckBox(options);
    m_disableCameraCheck->setObjectName(QStringLiteral("camera_off_on_join"));
    fitCheckBoxHeight(m_disableCameraCheck);
    auto *optionsLayout = new QVBoxLayout(options);
    optionsLayout->setSpacing(0);
    optionsLayout->setContentsMargins(0, 0, 0, 0);
    optionsLayout->addWidget(m_flipCheck);
    optionsLayout->addSpacing(10);
    optionsLayout->addWidget(fillRow);
    optionsLayout->addSpacing(10);
    optionsLayout->addWidget(m_disableCameraCheck);

    QFormLayout *form = createForm();
    form->addRow(m_previewLabel, previewHolder);
    form->addRow(m_cameraLabel, m_cameraCombo);
    form->addRow(options);

    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setSpacing(0);
    contentLayout->setContentsMargins(36, 20, 0, 0);
    contentLayout->addLayout(form);
    contentLayout->addStretch();

    // Connected to clicked, not toggled: ticking a box from code must not run these handlers.
    connect(m_flipCheck, &QCheckBox::clicked, this, &KivoSettingsCameraPage::onFlipClicked);
    connect(m_fillModeCheck, &QCheckBox::clicked, this, &KivoSettingsCameraPage::onFillModeClicked);
    // An action that is already held is bound here, now that its box exists.
    if (m_disableCameraAction)
        attachDisableCameraEnterRoomAction(m_disableCameraAction.data());
}

void KivoSettingsCameraPage::retranslate()
{
    setTitle(kText_video_settings);
    // Before setupUi only the title can be set; the preview label is the first widget made on the
    // content and stands for the rest.
    if (!m_previewLabel)
        return;
    m_previewLabel->setText(kText_camera_preview);
    // A label that wraps asks for half its room and stacks a short name word by word: it keeps
    // the narrowest width that holds the name in two lines (up to its largest).
    m_previewLabel->ensurePolished();
    // The metrics are taken after polishing, so that they use the font a style sheet may have
    // given the label.
    const QFontMetrics metrics(m_previewLabel->font());
    const auto lines = [&metrics](int width) {
        const QRect bounds = metrics.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, kText_camera_preview);
        // Text height divided by line spacing, rounded because the height of several lines need
        // not be an exact multiple: with a spacing of 16, heights of 47 and 49 both count as 3
        // lines.
        return qRound(double(bounds.height()) / metrics.lineSpacing());
    };
    int twoLines = 1;
    // Widens one pixel at a time until the text fits in two lines. For words of 30, 30 and 40 px
    // and spaces of 5, this ends near 30 + 5 + 30 = 65, where the first two words share a line.
    // The limit is the label's maximum width, so the minimum set below never exceeds it.
    while (twoLines < kPreviewLabelMaxWidth && lines(twoLines) > 2)
        ++twoLines;
    m_previewLabel->setMinimumWidth(twoLines);
    m_cameraLabel->setText(kText_camera);
    if (m_sharpnessLabel)
        m_sharpnessLabel->setText(kText_clarity);
    m_flipCheck->setText(kText_system_settings_video_mirror);
    m_fillModeCheck->setText(kText_system_settings_video_fill);
    m_disableCameraCheck->setText(kText_join_conference_close_camera);
}

void KivoSettingsCameraPage::setCameraListModel(KivoDeviceStringListModel *model)
{
    bindDeviceListModel(m_cameraCombo, model, this, &KivoSettingsCameraPage::setCameraListIndex);
}

void KivoSettingsCameraPage::attachPreviewSource(QSharedPointer<KivoVideoSourceModel> source)
{
    // Without a player the source is not even remembered, so a call made before setupUi has to be
    // repeated afterwards.
    if (!m_previewPlayer)
        return;
    m_previewSource = source;
    if (IKivoSettingsMeetingHooks *meeting = IKivoSettingsMeetingHooks::registered())
        meeting->attachPreview(m_previewPlayer, source);
    // A new source starts with the mirroring the box shows, so replacing the source keeps the
    // user's choice. A null source is still passed to the hooks above but has nothing to mirror.
    if (source)
        source->setMirrored(m_flipCheck->isChecked());
}

QWidget *KivoSettingsCameraPage::previewPlayer() const
{
    return m_previewPlayer;
}

void KivoSettingsCameraPage::attachDisableCameraEnterRoomAction(QAction *action)
{
    bindCheckBox(m_disableCameraCheck, m_disableCameraAction, action);
}

void KivoSettingsCameraPage::setSharpnessListIndex(int index)
{
    selectComboIndex(m_sharpnessCombo, index);
}

void KivoSettingsCameraPage::enableFlip(bool enabled)
{
    if (!m_flipCheck)
        return;
    // Changes only the box, without flipEnabledChanged; attachPreviewSource reads the box when a
    // source is attached.
    const QSignalBlocker blocker(m_flipCheck);
    m_flipCheck->setChecked(enabled);
}

void KivoSettingsCameraPage::enableVideoFillMode(bool enabled)
{
    if (!m_fillModeCheck)
        return;
    {
        const QSignalBlocker blocker(m_fillModeCheck);
        m_fillModeCheck->setChecked(enabled);
    }
    // Setting the box raises no click, so the preview mode is set here directly; fillModeChanged
    // stays reserved for clicks.
    setPreviewDisplayMode(enabled ? kDisplayModeFill : kDisplayModeFit);
}

void KivoSettingsCameraPage::setCameraListIndex(int index)
{
    selectComboIndex(m_cameraCombo, index);
}

void KivoSettingsCameraPage::onFlipClicked(bool clicked)
{
    // The preview follows at once if a source is attached; the signal goes out either way.
    if (m_previewSource)
        m_previewSource->setMirrored(clicked);
    emit flipEnabledChanged(clicked);
}

void KivoSettingsCameraPage::onFillModeClicked(bool clicked)
{
    setPreviewDisplayMode(clicked ? kDisplayModeFill : kDisplayModeFit);
    emit fillModeChanged(clicked);
}

void KivoSettingsCameraPage::setPreviewDisplayMode(int mode)
{
    IKivoSettingsMeetingHooks *meeting = IKivoSettingsMeetingHooks::registered();
    // Needs both a player and hooks. The still picture used without hooks has no display mode, so
    // the call is then skipped.
    if (m_previewPlayer && meeting)
        meeting->setPreviewDisplayMode(m_previewPlayer, mode);
}
