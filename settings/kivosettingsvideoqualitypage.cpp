/*
 * Builds the quality page and keeps what the user asks for apart from what is in force. Moving a
 * slider or choosing a level only sends out a request signal; the value texts are written by the
 * setCurrent slots, so a text changes once the page's owner answers with the new value. Those
 * slots move the controls with signals blocked, so the answer is not sent out as another request.
 * Setters do nothing until setupUi has created the controls, and a range has to be set before a
 * position, because a slider clamps its position to its range.
 */
#include "settings/kivosettingsvideoqualitypage.h"

#include "app/kivosettingskeys.h"
#include "app/kivouitexts.h"
#include "platform/oscompat/kivolog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

namespace {

QSlider *createSlider(QWidget *parent, const QString &name)
{
    auto *slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(name);
    slider->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    slider->setFixedHeight(20);
    return slider;
}

// The layout comes back without a parent and is taken over by the caller's addLayout. The labels
// already belong to the content widget, and the stretch between them pushes the value to the right
// edge.
QHBoxLayout *valueRow(QLabel *name, QLabel *value)
{
    auto *row = new QHBoxLayout();
    row->setSpacing(0);
    row->addWidget(name);
    row->addStretch();
    row->addWidget(value);
    return row;
}

// Moves the slider without raising valueChanged, which setupUi wires to the page's request
// signals. Without the blocker a value reported to the page would go straight back out as if the
// user had asked for it.
void moveSlider(QSlider *slider, int position)
{
    if (!slider || slider->value() == position)
        return;
    const QSignalBlocker blocker(slider);
    slider->setValue(position);
}

// Qt moves a position outside the new range to the nearest end. Signals are not blocked here, so
// such a move goes out as a request: a slider at 0 that is given the range 1 to 5 jumps to 1 and
// emits 1.
void setRange(QSlider *slider, int minimum, int maximum, int step)
{
    if (!slider)
        return;
    slider->setRange(minimum, maximum);
    slider->setSingleStep(step);
}

} // namespace

KivoSettingsVideoQualityPage::KivoSettingsVideoQualityPage(QWidget *parent)
    : KivoSettingsPage(kKivoSettingsPageVideoQuality, parent)
{
}

KivoSettingsVideoQualityPage::~KivoSettingsVideoQualityPage()
{
    KIVO_LOG("Settings", "[%s][%s] [destruct] video quality page");
}

void KivoSettingsVideoQualityPage::setupUi()
{
    QWidget *content = createScrollContent();

    m_qualityLabel = createFormLabel(content);
    m_qualityCombo = createCombo(content, QSize(248, 30));
    m_qualityCombo->setObjectName(QStringLiteral("quality_level_combo"));
    auto *qualityBlock = new QVBoxLayout();
    qualityBlock->setSpacing(10);
    qualityBlock->addWidget(m_qualityLabel);
    qualityBlock->addWidget(m_qualityCombo);
    qualityBlock->addSpacing(24);

    m_resolutionName = createFormLabel(content);
    m_resolutionValue = createFormLabel(content);
    m_resolutionValue->setObjectName(QStringLiteral("resolution_value"));
    m_resolutionSlider = createSlider(content, QStringLiteral("resolution_slider"));
    m_bitrateName = createFormLabel(content);
    m_bitrateValue = createFormLabel(content);
    m_bitrateValue->setObjectName(QStringLiteral("bitrate_value"));
    m_bitrateSlider = createSlider(content, QStringLiteral("bitrate_slider"));
    m_framerateName = createFormLabel(content);
    m_framerateValue = createFormLabel(content);
    m_framerateValue->setObjectName(QStringLiteral("framerate_value"));
    m_framerateSlider = createSlider(content, QStringLiteral("framerate_slider"));

    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setSpacing(0);
    contentLayout->setContentsMargins(36, 20, 54, 20);
    contentLayout->addLayout(qualityBlock);
    contentLayout->addLayout(valueRow(m_resolutionName, m_resolutionValue));
    contentLayout->addSpacing(10);
    contentLayout->addWidget(m_resolutionSlider);
    contentLayout->addSpacing(16);
    contentLayout->addLayout(valueRow(m_bitrateName, m_bitrateValue));
    contentLayout->addSpacing(10);
    contentLayout->addWidget(m_bitrateSlider);
    contentLayout->addSpacing(16);
    contentLayout->addLayout(valueRow(m_framerateName, m_framerateValue));
    contentLayout->addSpacing(10);
    contentLayout->addWidget(m_framerateSlider);
    contentLayout->addStretch();

    // The signal is overloaded, so QOverload picks the variant that carries the index.
    connect(m_qualityCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &KivoSettingsVideoQualityPage::qualityLevelChangedRequested);
    connect(m_resolutionSlider, &QSlider::valueChanged, this, &KivoSettingsVideoQualityPage::resolutionChangedRequested);
    connect(m_bitrateSlider, &QSlider::valueChanged, this, &KivoSettingsVideoQualityPage::bitrateChangedRequested);
    connect(m_framerateSlider, &QSlider::valueChanged, this, &KivoSettingsVideoQualityPage::framerateChangedRequested);
}

void KivoSettingsVideoQualityPage::retranslate()
{
    setTitle(kText_video_quality);
    // setupUi creates all the labels together, so this one stands for the rest. The value texts
    // hold figures and need no translation.
    if (!m_qualityLabel)
        return;
    m_qualityLabel->setText(kText_video_quality_sel);
    m_resolutionName->setText(kText_resolution_sel);
    m_bitrateName->setText(kText_bitrate);
    m_framerateName->setText(kText_framerate);
}

void KivoSettingsVideoQualityPage::setQualityLevelModel(QAbstractItemModel *model)
{
    // A combo box resets its selection when it gets a model, so handing over the same model again
    // is skipped and the chosen level stays.
    if (m_qualityCombo && model && m_qualityCombo->model() != model)
        m_qualityCombo->setModel(model);
}

void KivoSettingsVideoQualityPage::setResolutionRange(int minimum, int maximum, int step)
{
    setRange(m_resolutionSlider, minimum, maximum, step);
}

void KivoSettingsVideoQualityPage::setBitrateRange(int minimum, int maximum, int step)
{
    setRange(m_bitrateSlider, minimum, maximum, step);
}

void KivoSettingsVideoQualityPage::setFramerateRange(int minimum, int maximum, int step)
{
    setRange(m_framerateSlider, minimum, maximum, step);
}

void KivoSettingsVideoQualityPage::setCurrentQualityLevel(int level)
{
    // A negative level leaves the selection as it is.
    if (!m_qualityCombo || level < 0 || level == m_qualityCombo->currentIndex())
        return;
    const QSignalBlocker blocker(m_qualityCombo);
    m_qualityCombo->setCurrentIndex(level);
}

void KivoSettingsVideoQualityPage::setCurrentResolution(QSize resolution, int index)
{
    if (!m_resolutionSlider)
        return;
    // After a drag the slider already stands at this index and does not move, but the text must
    // still be written, for example "1280*720".
    moveSlider(m_resolutionSlider, index);
    m_resolutionValue->setText(QStringLiteral("%1*%2").arg(resolution.width()).arg(resolution.height()));
}

void KivoSettingsVideoQualityPage::setCurrentBitrate(int index, int bitrate)
{
    if (!m_bitrateSlider)
        return;
    moveSlider(m_bitrateSlider, index);
    // Whole-number division drops the remainder: 1536000 is shown as "1500k" and 1000000 as
    // "976k".
    m_bitrateValue->setText(QStringLiteral("%1k").arg(bitrate / 1024));
}

void KivoSettingsVideoQualityPage::setCurrentFramerate(int index, int framerate)
{
    if (!m_framerateSlider)
        return;
    moveSlider(m_framerateSlider, index);
    m_framerateValue->setText(QString::number(framerate));
}
