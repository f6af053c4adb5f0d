/*
 * Builds the form of general settings, passes the user's clicks on as signals and takes the values
 * it shows through setters. The screen-mode widgets have no member pointers: other methods find
 * them by object name, and a null result means that the row was not built. setupUi therefore has
 * to run after setScreenModeVisible and before setters that only write to a widget, since their
 * values would be lost. The language row comes and goes at run time, so its model and index are
 * kept in members from which a new row is filled.
 */
#include "settings/kivoaccessibilitypage.h"

#include "app/kivosettingskeys.h"
#include "app/kivouitexts.h"
#include "platform/kivoutils/kivoautorun.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "settings/kivoelidedcombobox.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QStringListModel>
#include <QVBoxLayout>

namespace {

const char kScreenModeLabel[] = "label_mode_select";
const char kScreenModeCombo[] = "screen_combo_mode";
const char kAutoDetectCheck[] = "check_auto_detect";
const char kLanguageCombo[] = "language_combo";
const QSize kComboSize(248, 30);
const QSize kButtonSize(80, 24);
// What the page leaves its names beside the fields: 392 - 36 (margin) - 18 (spacing) - 248.
constexpr int kNameMaxWidth = 90;

KivoToolButton *makeButton(QWidget *parent)
{
    auto *button = new KivoToolButton(QString(), parent);
    button->setTextAlignment(Qt::AlignCenter);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(kButtonSize);
    return button;
}

QLabel *makeLabel(QWidget *parent, QSizePolicy::Policy vertical)
{
    auto *label = new QLabel(parent);
    label->setSizePolicy(QSizePolicy::Minimum, vertical);
    return label;
}

// Accepts null, so retranslate can hand over the result of a findChild directly even when the
// screen-mode row does not exist.
template <typename T>
void setTextOf(T *widget, const QString &text)
{
    if (widget)
        widget->setText(text);
}

} // namespace

KivoAccessibilityPage::KivoAccessibilityPage(QWidget *parent)
    : KivoSettingsPage(kKivoSettingsPageAccessibility, parent)
{
}

KivoAccessibilityPage::~KivoAccessibilityPage() = default;

// Creates the widgets without texts; retranslate fills them in, which lets the same code serve a
// later change of language.
void KivoAccessibilityPage::setupUi()
{
    QLabel *modeLabel = nullptr;
    QVBoxLayout *modeLayout = nullptr;
    if (m_screenModeVisible) {
        modeLabel = new QLabel(this);
        modeLabel->setObjectName(QString::fromLatin1(kScreenModeLabel));
        // Two lines where the name is longer than the column (its height follows its width).
        modeLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // The entries carry the monitors' names, which the machine gives and which may be long.
        QComboBox *combo = createCombo(this, kComboSize, new KivoElidedComboBox(this));
        combo->setObjectName(QString::fromLatin1(kScreenModeCombo));
        auto *autoDetect = new QCheckBox(this);
        autoDetect->setObjectName(QString::fromLatin1(kAutoDetectCheck));
        modeLayout = new QVBoxLayout();
        modeLayout->setSpacing(0);
        modeLayout->setContentsMargins(0, 0, 0, 0);
        modeLayout->addWidget(combo);
        modeLayout->addSpacing(8);
        modeLayout->addWidget(autoDetect);
        connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &KivoAccessibilityPage::modeChanged);
        // Unlike toggled, clicked is not emitted by setChecked, so setAutoDetected can change the
        // box without reporting a choice of the user.
        connect(autoDetect, &QCheckBox::clicked, this, &KivoAccessibilityPage::onAutoDetectClicked);
    }

    m_hotKeyLabel = makeLabel(this, QSizePolicy::Preferred);
    m_hotKeyButton = makeButton(this);
    m_hotKeyButton->setObjectName(QStringLiteral("hotKeyButton"));
    const QScreen *primary = QGuiApplication::primaryScreen();
    // Decided once from the primary screen's scale while building; moving the window to another
    // screen does not change the offset.
    if (primary && primary->devicePixelRatio() < 2)
        m_hotKeyButton->setIconVerticalOffset(1);

    // The field beside this name is two widgets high; the Maximum policy caps the label's height
    // at its size hint.
    m_cacheLabel = makeLabel(this, QSizePolicy::Maximum);
    m_cacheSizeLabel = makeLabel(this, QSizePolicy::Preferred);
    m_clearCacheButton = makeButton(this);
    m_clearCacheButton->setIconAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *cacheLayout = new QVBoxLayout();
    cacheLayout->setSpacing(0);
    cacheLayout->setContentsMargins(0, 0, 0, 0);
    cacheLayout->addWidget(m_cacheSizeLabel);
    cacheLayout->addSpacing(8);
    cacheLayout->addWidget(m_clearCacheButton);

    m_autoRunLabel = makeLabel(this, QSizePolicy::Preferred);
    m_autoRunCheck = new QCheckBox(this);

    m_uploadLogLabel = makeLabel(this, QSizePolicy::Preferred);
    m_uploadLogButton = makeButton(this);
    m_uploadLogButton->setObjectName(QStringLiteral("button_upload_log"));

    m_form = new QFormLayout();
    m_form->setSpacing(0);
    m_form->setContentsMargins(0, 0, 0, 0);
    m_form->setHorizontalSpacing(18);
    m_form->setVerticalSpacing(20);
    m_form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_form->setFormAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Without the screen-mode row the hot-key row becomes the first one added.
    if (modeLayout)
        m_form->addRow(modeLabel, modeLayout);
    m_form->addRow(m_hotKeyLabel, m_hotKeyButton);
    m_form->addRow(m_cacheLabel, cacheLayout);
    m_form->addRow(m_autoRunLabel, m_autoRunCheck);
    m_form->addRow(m_uploadLogLabel, m_uploadLogButton);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(36, 20, 54, 20);
    layout->addLayout(m_form);
    layout->addStretch();

    // Signals are connected to signals here: the page takes no action itself and leaves the work
    // to whoever listens.
    connect(m_hotKeyButton, &KivoToolButton::clicked, this, &KivoAccessibilityPage::hotkeyWindowShowRequested);
    connect(m_clearCacheButton, &KivoToolButton::clicked, this, &KivoAccessibilityPage::cacheClearRequest);
    connect(m_autoRunCheck, &QCheckBox::clicked, this, &KivoAccessibilityPage::autoRunClicked);
    connect(m_uploadLogButton, &KivoToolButton::clicked, this, &KivoAccessibilityPage::uploadLogRequested);
}

void KivoAccessibilityPage::retranslate()
{
    setTitle(kText_accessibility);
    setFormName(findChild<QLabel *>(QString::fromLatin1(kScreenModeLabel)), kText_screen_mode_select, kNameMaxWidth);
    setTextOf(findChild<QCheckBox *>(QString::fromLatin1(kAutoDetectCheck)), kText_screen_auto_detect);
    setFormName(m_hotKeyLabel, kText_shortcut, kNameMaxWidth);
    setButtonText(m_hotKeyButton, kText_shortcut_info, kButtonSize.width());
    setFormName(m_cacheLabel, kText_cache_file, kNameMaxWidth);
    setButtonText(m_clearCacheButton, kText_clear_cache, kButtonSize.width());
    setFormName(m_autoRunLabel, kText_run, kNameMaxWidth);
    setTextOf(m_autoRunCheck, kText_auto_run);
    // The row names what the button does; the button's tool tip tells why.
    setFormName(m_uploadLogLabel, kText_log_upload, kNameMaxWidth);
    setButtonText(m_uploadLogButton, kText_log_upload, kButtonSize.width());
    if (m_uploadLogButton)
        m_uploadLogButton->setToolTip(kText_log_upload_description);
    setFormName(m_languageLabel.data(), kText_settings_lang_switch_title, kNameMaxWidth);
}

void KivoAccessibilityPage::setScreenModeVisible(bool visible)
{
    m_screenModeVisible = visible;
}

void KivoAccessibilityPage::setScreenModeModel(QAbstractItemModel *model, int index)
{
    auto *combo = findChild<QComboBox *>(QString::fromLatin1(kScreenModeCombo));
    if (!combo)
        return;
    // Compared before setModel makes the two equal, because the result also decides at the end
    // whether the signals have to be released.
    const bool newModel = combo->model() != model;
    if (newModel) {
        // A new list and its index arrive without looking like the user's choice.
        combo->blockSignals(true);
        // setModel can itself move the current index to the first entry, so the block covers this
        // call as well as setCurrentIndex below.
        combo->setModel(model);
    }
    combo->setCurrentIndex(index);
    if (newModel)
        combo->blockSignals(false);
}

void KivoAccessibilityPage::setAutoDetected(bool autoDetected)
{
    if (auto *check = findChild<QCheckBox *>(QString::fromLatin1(kAutoDetectCheck)))
        check->setChecked(autoDetected);
    auto *combo = findChild<QComboBox *>(QString::fromLatin1(kScreenModeCombo));
    // Automatic detection and a usable combo box exclude each other. Equal values mean that the
    // box is in the wrong state: detection on (true) with the combo enabled (true) disables it.
    if (combo && combo->isEnabled() == autoDetected)
        combo->setEnabled(!autoDetected);
}

// Selects the last entry whether the box was ticked or cleared; with three entries that is index
// 2, and with an empty list -1, which means no selection. If this changes the index, modeChanged
// goes out before autoDetectedChanged, so listeners see the two in that order.
void KivoAccessibilityPage::onAutoDetectClicked(bool checked)
{
    if (auto *combo = findChild<QComboBox *>(QString::fromLatin1(kScreenModeCombo))) {
        combo->setCurrentIndex(combo->count() - 1);
        combo->setEnabled(!checked);
    }
    emit autoDetectedChanged(checked);
}

// The connection is absent while the model is replaced, because the index change this can cause is
// not the user's choice. Disconnecting first also keeps a second call from adding a second
// connection, which would report each choice twice.
void KivoAccessibilityPage::bindLanguageModel(QComboBox *combo)
{
    disconnect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
               &KivoAccessibilityPage::currentLanguageChanged);
    combo->setModel(m_languageModel);
    connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &KivoAccessibilityPage::currentLanguageChanged);
}

// Builds or removes the language row; repeating a call with the same value changes nothing. Hiding
// discards only the widgets, while the model and index stay in their members for the next time.
void KivoAccessibilityPage::showLanguageRow(bool show)
{
    if (!show) {
        if (m_languageCombo && m_languageLabel) {
            // Out of the form at once, so that showing the row again before the deletion has
            // happened builds a fresh row instead of finding the dying one.
            if (m_form) {
                // The row's layout items are the caller's once taken.
                const QFormLayout::TakeRowResult row = m_form->takeRow(m_languageCombo.data());
                // Deleting the layout items leaves the widgets alive, as they are still children
                // of the page.
                delete row.labelItem;
                delete row.fieldItem;
            }
            QWidget *combo = m_languageCombo;
            QWidget *label = m_languageLabel;
            // Cleared by hand, since a QPointer becomes null by itself only when its object is
            // destroyed, and deleteLater puts that off until the event loop runs.
            m_languageCombo = nullptr;
            m_languageLabel = nullptr;
            // Out of the layout but still a child of the page, the widget would stay visible at
            // its old place until it is deleted.
            combo->hide();
            label->hide();
            combo->deleteLater();
            label->deleteLater();
        }
        return;
    }
    // Taken before the missing parts are created; afterwards both pointers are set and a new row
    // could not be told from one already in the form.
    const bool existed = m_languageCombo && m_languageLabel;
    if (!m_languageCombo) {
        m_languageCombo = createCombo(this, kComboSize);
        m_languageCombo->setObjectName(QString::fromLatin1(kLanguageCombo));
        if (m_languageModel)
            bindLanguageModel(m_languageCombo);
        // -1 means that no index has been set, and the combo keeps what its model selected.
        // Otherwise signals are blocked, as bindLanguageModel has already connected the combo and
        // restoring the index would be reported as a choice.
        if (m_currentLanguageIndex != -1) {
            const bool blocked = m_languageCombo->blockSignals(true);
            m_languageCombo->setCurrentIndex(m_currentLanguageIndex);
            m_languageCombo->blockSignals(blocked);
        }
    }
    if (!m_languageLabel) {
        m_languageLabel = makeLabel(this, QSizePolicy::Preferred);
        // The row can be built after retranslate has run, so it has to set its own name here.
        setFormName(m_languageLabel.data(), kText_settings_lang_switch_title, kNameMaxWidth);
    }
    if (existed || !m_form)
        return;
    // Row 0 puts the language above the rows that setupUi added, including the screen mode.
    m_form->insertRow(0, m_languageLabel.data(), m_languageCombo.data());
}

// Remembers the model even while no row is shown. Null affects only later rows: a combo already on
// screen keeps its current model.
void KivoAccessibilityPage::setLanguageModel(QStringListModel *model)
{
    m_languageModel = model;
    if (model && m_languageCombo && m_languageCombo->model() != model)
        bindLanguageModel(m_languageCombo);
}

// Keeps the index for a row built later and updates an existing one silently, so
// currentLanguageChanged is left to the user's own choices.
void KivoAccessibilityPage::setCurrentLanguageIndex(int index)
{
    m_currentLanguageIndex = index;
    if (m_languageCombo) {
        const bool blocked = m_languageCombo->blockSignals(true);
        m_languageCombo->setCurrentIndex(index);
        m_languageCombo->blockSignals(blocked);
    }
}

// The tick shows what KivoAutoRun reports for this name at the time of the call. setChecked emits
// no clicked, so autoRunClicked does not follow.
void KivoAccessibilityPage::setAutoRunName(const QString &name)
{
    m_autoRunName = name;
    const KivoAutoRun autoRun(name);
    if (m_autoRunCheck)
        m_autoRunCheck->setChecked(autoRun.isAutoRun());
}

void KivoAccessibilityPage::setCacheSize(QString value)
{
    if (m_cacheSizeLabel)
        m_cacheSizeLabel->setText(value);
}
