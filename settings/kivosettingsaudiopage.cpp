/*
 * Builds two matching groups of controls, one for the microphone and one for the speaker, and
 * keeps them in step with device models, actions and reported values. Both groups are DeviceRow
 * records, so shared helpers serve either one. What the user changes leaves as a signal or through
 * a bound model or action; reported volumes and levels come in through slots that block the
 * widget's signals, so they do not go back as requests. setupUi must run before test actions are
 * attached, because without a button there is nothing to bind.
 */
#include "settings/kivosettingsaudiopage.h"

#include "app/kivosettingskeys.h"
#include "app/kivouitexts.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/oscompat/kivolog.h"
#include "settings/kivodevicestringlistmodel.h"
#include "settings/kivoelidedcombobox.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {
// Steps of the level meter; setLevel scales 0..100 onto this range.
constexpr int kLevelSegments = 16;
// Dynamic property of a test button that holds the text it has to show, written by showTestText
// and read when the action changes.
const char kTestTextProperty[] = "test_text";
} // namespace

KivoSettingsAudioPage::KivoSettingsAudioPage(QWidget *parent)
    : KivoSettingsPage(kKivoSettingsPageAudio, parent)
{
}

KivoSettingsAudioPage::~KivoSettingsAudioPage()
{
    KIVO_LOG("Settings", "[%s][%s] [destruct] microphone page");
}

QWidget *KivoSettingsAudioPage::createLevelMeter(QWidget *parent, DeviceRow &row)
{
    auto *holder = new QWidget(parent);
    holder->setFixedHeight(20);
    // This bar stays full and serves as the ground behind the moving one.
    auto *background = new QProgressBar(holder);
    background->setFixedWidth(120);
    background->setTextVisible(false);
    background->setRange(0, 100);
    background->setValue(100);
    background->setProperty("foreground", false);
    row.levelBar = new QProgressBar(holder);
    row.levelBar->setFixedWidth(120);
    row.levelBar->setTextVisible(false);
    row.levelBar->setRange(0, kLevelSegments);
    row.levelBar->setValue(0);
    row.levelBar->setProperty("foreground", true);
    auto *stack = new QStackedLayout(holder);
    // StackAll shows both bars at once, where the default shows just the current page; making
    // index 1 current puts the level bar on top.
    stack->setStackingMode(QStackedLayout::StackAll);
    stack->setSpacing(0);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(background);
    stack->addWidget(row.levelBar);
    stack->setCurrentIndex(1);
    return holder;
}

void KivoSettingsAudioPage::createDeviceWidgets(QWidget *parent, DeviceRow &row, const QString &name)
{
    // Devices are named by the machine, at any length: a long name is shortened to the field.
    row.combo = createCombo(parent, QSize(248, 30), new KivoElidedComboBox(parent));
    row.combo->setObjectName(name + QStringLiteral("_combo"));
    row.testButton = new KivoToolButton(QString(), parent);
    row.testButton->setObjectName(QStringLiteral("testVolume"));
    row.testButton->setFixedSize(80, 24);
    row.testButton->setCheckable(true);
    row.testButton->setChecked(false);
    row.testButton->setCursor(Qt::PointingHandCursor);
    row.volumeSlider = new QSlider(Qt::Horizontal, parent);
    row.volumeSlider->setObjectName(name + QStringLiteral("_volume_slider"));
    row.volumeSlider->setFixedSize(120, 20);
    row.volumeSlider->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    row.volumeSlider->setRange(0, 100);
    row.volumeValue = new QLabel(parent);
    row.volumeValue->setObjectName(name + QStringLiteral("_volume_value"));
}

void KivoSettingsAudioPage::setupUi()
{
    QWidget *content = createScrollContent();

    m_microphoneLabel = createFormLabel(content);
    createDeviceWidgets(content, m_microphone, QStringLiteral("microphone"));
    m_microphoneVolumeLabel = new QLabel(content);
    m_microphoneVolumeLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_agcCheck = new QCheckBox(content);
    m_agcCheck->setObjectName(QStringLiteral("microphone_agc"));
    fitCheckBoxHeight(m_agcCheck);
    m_autoMutedCheck = new QCheckBox(content);
    m_autoMutedCheck->setObjectName(QStringLiteral("microphone_muted_on_join"));
    fitCheckBoxHeight(m_autoMutedCheck);

    QFormLayout *microphoneForm = createForm();
    microphoneForm->addRow(m_microphoneLabel, m_microphone.combo);
    auto *microphoneTest = new QHBoxLayout();
    microphoneTest->setSpacing(0);
    microphoneTest->setContentsMargins(0, 0, 0, 0);
    microphoneTest->addWidget(m_microphone.testButton);
    microphoneTest->addSpacing(10);
    microphoneTest->addWidget(createLevelMeter(content, m_microphone));
    microphoneForm->addRow(microphoneTest);
    auto *microphoneVolume = new QHBoxLayout();
    microphoneVolume->setSpacing(6);
    microphoneVolume->setContentsMargins(0, 0, 0, 0);
    microphoneVolume->addWidget(m_microphoneVolumeLabel);
    microphoneVolume->addSpacing(14);
    microphoneVolume->addWidget(m_microphone.volumeSlider);
    microphoneVolume->addSpacing(8);
    microphoneVolume->addWidget(m_microphone.volumeValue);
    microphoneVolume->addStretch();
    microphoneForm->addRow(microphoneVolume);
    auto *options = new QWidget(content);
    auto *optionsLayout = new QVBoxLayout(options);
    optionsLayout->setSpacing(0);
    optionsLayout->setContentsMargins(0, 0, 0, 0);
    m_agcCheck->setParent(options);
    m_autoMutedCheck->setParent(options);
    optionsLayout->addWidget(m_agcCheck);
    optionsLayout->addSpacing(10);
    optionsLayout->addWidget(m_autoMutedCheck);
    microphoneForm->addRow(options);

    m_speakerLabel = createFormLabel(content);
    createDeviceWidgets(content, m_speaker, QStringLiteral("speaker"));
    m_speakerVolumeLabel = createFormLabel(content);
    QFormLayout *speakerForm = createForm();
    speakerForm->addRow(m_speakerLabel, m_speaker.combo);
    auto *speakerTest = new QHBoxLayout();
    speakerTest->setSpacing(0);
    speakerTest->setContentsMargins(0, 0, 0, 0);
    speakerTest->addWidget(m_speaker.testButton);
    speakerTest->addSpacing(14);
    speakerTest->addWidget(createLevelMeter(content, m_speaker));
    speakerForm->addRow(speakerTest);
    auto *speakerVolume = new QHBoxLayout();
    speakerVolume->setSpacing(6);
    speakerVolume->setContentsMargins(0, 0, 0, 0);
    speakerVolume->addWidget(m_speakerVolumeLabel);
    speakerVolume->addSpacing(14);
    speakerVolume->addWidget(m_speaker.volumeSlider);
    speakerVolume->addSpacing(8);
    speakerVolume->addWidget(m_speaker.volumeValue);
    speakerVolume->addStretch();
    speakerForm->addRow(speakerVolume);

    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setSpacing(0);
    contentLayout->setContentsMargins(36, 20, 54, 20);
    contentLayout->addLayout(microphoneForm);
    contentLayout->addSpacing(20);
    contentLayout->addLayout(speakerForm);
    contentLayout->addStretch();

    // The valueChanged signal covers drags, keys and setValue alike. setVolume blocks it, so a
    // volume reported by the device is not sent back as a request.
    connect(m_microphone.volumeSlider, &QSlider::valueChanged, this, [this](int volume) {
        m_microphone.volumeValue->setText(QString::number(volume));
        emit microphoneVolumeChangedRequested(volume);
    });
    // Unlike toggled, clicked is not emitted by setChecked, so a state set from code does not
    // reach the handler.
    connect(m_agcCheck, &QCheckBox::clicked, this, &KivoSettingsAudioPage::onMicrophoneAGCClicked);
    connect(m_speaker.volumeSlider, &QSlider::valueChanged, this, [this](int volume) {
        m_speaker.volumeValue->setText(QString::number(volume));
        emit speakerVolumeChangedRequested(volume);
    });
    // An action that is already held can be bound now that its box exists.
    if (m_autoMutedAction)
        attachAutoMutedEnterRoomAction(m_autoMutedAction.data());
}

void KivoSettingsAudioPage::retranslate()
{
    setTitle(kText_audio_settings);
    // The label is the first widget setupUi makes after the scroll content, so it stands for the
    // whole page being built.
    if (!m_microphoneLabel)
        return;
    m_microphoneLabel->setText(kText_microphone);
    m_microphoneVolumeLabel->setText(kText_volume);
    m_speakerVolumeLabel->setText(kText_volume);
    m_agcCheck->setText(kText_microphone_autovolume);
    m_autoMutedCheck->setText(kText_system_settings_mute_mic_joining);
    m_speakerLabel->setText(kText_speaker);
    // The texts are stored before showDevicePresence copies them to the combo's placeholder and
    // the action's tip.
    m_microphone.missingText = kText_device_microphone_empty_tip;
    m_speaker.missingText = kText_device_speaker_empty_tip;
    showDevicePresence(m_microphone);
    showDevicePresence(m_speaker);
}

void KivoSettingsAudioPage::setMicrophoneListModel(KivoDeviceStringListModel *model)
{
    bindDeviceListModel(m_microphone.combo, model, this, &KivoSettingsAudioPage::setMicrophoneIndex);
    // Has to follow the binding, because it watches whatever model the combo holds then.
    watchDeviceList(m_microphone);
}

void KivoSettingsAudioPage::setSpeakerListModel(KivoDeviceStringListModel *model)
{
    bindDeviceListModel(m_speaker.combo, model, this, &KivoSettingsAudioPage::setSpeakerListIndex);
    watchDeviceList(m_speaker);
}

void KivoSettingsAudioPage::watchDeviceList(DeviceRow &row)
{
    if (!row.combo)
        return;
    // The connections to the previous model go first; otherwise a replaced list would still
    // trigger updates, and binding twice would double them.
    for (const QMetaObject::Connection &connection : qAsConst(row.modelWatch))
        disconnect(connection);
    row.modelWatch.clear();
    if (QAbstractItemModel *model = row.combo->model()) {
        // The lambda keeps a pointer to the row, which is a member of the page; the page is also
        // the context of the connections, so they do not outlast it.
        DeviceRow *watched = &row;
        auto update = [watched]() { showDevicePresence(*watched); };
        // Presence depends on the row count alone, so changed texts of existing rows are not
        // watched.
        row.modelWatch = {connect(model, &QAbstractItemModel::modelReset, this, update),
                          connect(model, &QAbstractItemModel::rowsInserted, this, update),
                          connect(model, &QAbstractItemModel::rowsRemoved, this, update)};
    }
    showDevicePresence(row);
}

void KivoSettingsAudioPage::showDevicePresence(DeviceRow &row)
{
    if (!row.combo)
        return;
    row.combo->setPlaceholderText(row.missingText);
    // An empty combo means no device. With one or more rows the action is enabled again and its
    // tip is cleared, so a tip the action had of its own is replaced.
    const bool missing = row.combo->count() == 0;
    if (row.testAction) {
        // A running test of a device that went away has been ended by its controller.
        row.testAction->setEnabled(!missing);
        row.testAction->setToolTip(missing ? row.missingText : QString());
    }
    row.combo->update();
}

void KivoSettingsAudioPage::attachTestAction(DeviceRow &row, QAction *action, const QString &idleText)
{
    if (!row.testButton)
        return;
    // The handlers below use the button as their context, so this drops them along with other
    // connections from the old action to the button; without it a replaced action would go on
    // changing the text.
    if (row.testAction)
        disconnect(row.testAction, nullptr, row.testButton, nullptr);
    row.testAction = action;
    row.testButton->attachAction(action, nullptr);
    if (!action)
        return;
    KivoToolButton *button = row.testButton;
    showTestText(button, action->isChecked() ? kText_test_stop : idleText);
    showDevicePresence(row);
    // The triggered signal comes from an activation and carries the new checked state; setChecked
    // does not emit it, so a state set by code needs updateTestButtonTexts to show.
    connect(action, &QAction::triggered, button,
            [button, idleText](bool checked) { showTestText(button, checked ? kText_test_stop : idleText); });
    // The bound button takes the action's own (empty) text on every change of the action; the
    // test text stays.
    connect(action, &QAction::changed, button,
            [button]() { button->setText(button->property(kTestTextProperty).toString()); });
}

void KivoSettingsAudioPage::showTestText(KivoToolButton *button, const QString &text)
{
    // Stored first, as the handler for changed restores the text from here.
    button->setProperty(kTestTextProperty, text);
    // 80 px wide, or as wide as the longer of its two texts needs, so that it keeps its width
    // when a test starts or stops.
    setButtonText(button, kText_test_stop, 80);
    // Passes the width just fitted to the stop text as the minimum. If the stop text needs 95 px
    // and the idle one 70, the button is 95 px wide in both states.
    setButtonText(button, text, button->width());
}

void KivoSettingsAudioPage::attachMicrophoneTestAction(QAction *action)
{
    attachTestAction(m_microphone, action, kText_mictest_start);
}

void KivoSettingsAudioPage::attachSpeakerTestAction(QAction *action)
{
    attachTestAction(m_speaker, action, kText_speaker_test);
}

void KivoSettingsAudioPage::setMicrophoneVolumeRange(int minimum, int maximum, int step)
{
    if (!m_microphone.volumeSlider)
        return;
    // setVolume ignores values outside this range, so the range has to be set before volumes that
    // need it. A current value outside the new range is moved to the nearest bound, which emits
    // valueChanged.
    m_microphone.volumeSlider->setRange(minimum, maximum);
    m_microphone.volumeSlider->setSingleStep(step);
}

void KivoSettingsAudioPage::setSpeakerVolumeRange(int minimum, int maximum, int step)
{
    if (!m_speaker.volumeSlider)
        return;
    m_speaker.volumeSlider->setRange(minimum, maximum);
    m_speaker.volumeSlider->setSingleStep(step);
}

void KivoSettingsAudioPage::updateTestButtonTexts()
{
    if (m_microphone.testButton && m_microphone.testAction)
        showTestText(m_microphone.testButton, m_microphone.testAction->isChecked() ? kText_test_stop : kText_mictest_start);
    if (m_speaker.testButton && m_speaker.testAction)
        showTestText(m_speaker.testButton, m_speaker.testAction->isChecked() ? kText_test_stop : kText_speaker_test);
}

void KivoSettingsAudioPage::enableMicrophoneVolumeSlider(bool enabled)
{
    if (m_microphone.volumeSlider)
        m_microphone.volumeSlider->setEnabled(enabled);
}

void KivoSettingsAudioPage::setMicrophoneIndex(int index)
{
    selectComboIndex(m_microphone.combo, index);
}

void KivoSettingsAudioPage::setSpeakerListIndex(int index)
{
    selectComboIndex(m_speaker.combo, index);
}

void KivoSettingsAudioPage::setVolume(DeviceRow &row, int volume)
{
    // A value outside the slider's range is ignored, not clamped: with 0..100, a volume of 101
    // leaves both the slider and the number as they were.
    if (!row.volumeSlider || volume < row.volumeSlider->minimum() || volume > row.volumeSlider->maximum())
        return;
    {
        // Keeps setValue from raising a volume request. The number is therefore set by hand after
        // the block, which also fills it when the value has not changed.
        const QSignalBlocker blocker(row.volumeSlider);
        row.volumeSlider->setValue(volume);
    }
    row.volumeValue->setText(QString::number(volume));
}

void KivoSettingsAudioPage::setLevel(DeviceRow &row, int volume)
{
    if (!row.levelBar)
        return;
    const QSignalBlocker blocker(row.levelBar);
    // Adding 0.5 before the cast rounds to the nearest segment: 50 gives 8.5 and so 8, 3 gives
    // 0.98 and so 0, 4 gives 1.14 and so 1. QProgressBar ignores a value outside its range, so a
    // result above 16 leaves the meter unchanged.
    row.levelBar->setValue(static_cast<int>(volume * kLevelSegments / 100.0 + 0.5));
}

void KivoSettingsAudioPage::setMicrophoneDeviceVolume(int volume)
{
    setVolume(m_microphone, volume);
}

void KivoSettingsAudioPage::setMicrophoneCaptureVolumeWave(int volume)
{
    setLevel(m_microphone, volume);
}

void KivoSettingsAudioPage::setSpeakerDeviceVolume(int volume)
{
    setVolume(m_speaker, volume);
}

void KivoSettingsAudioPage::setSpeakerCaptureVolumeWave(int volume)
{
    setLevel(m_speaker, volume);
}

void KivoSettingsAudioPage::enableMicrophoneAGC(bool enable)
{
    if (!m_agcCheck)
        return;
    {
        const QSignalBlocker blocker(m_agcCheck);
        m_agcCheck->setChecked(enable);
    }
    // Automatic gain and the manual slider exclude each other; the click handler keeps the same
    // rule.
    enableMicrophoneVolumeSlider(!enable);
}

void KivoSettingsAudioPage::attachAutoMutedEnterRoomAction(QAction *action)
{
    bindCheckBox(m_autoMutedCheck, m_autoMutedAction, action);
}

void KivoSettingsAudioPage::onMicrophoneAGCClicked(bool checked)
{
    enableMicrophoneVolumeSlider(!checked);
    // Before a device model is bound, the combo holds another kind of model, the cast gives null
    // and the click only switches the slider.
    if (auto *model = qobject_cast<KivoDeviceStringListModel *>(m_microphone.combo->model()))
        emit model->enableMicrophoneAGC_fromui(checked);
}
