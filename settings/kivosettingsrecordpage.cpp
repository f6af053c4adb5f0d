/*
 * Lets the user choose what is recorded, in which format and into which folder, and passes each
 * choice on as a signal instead of storing it. The owner calls setupUi first, then retranslate for
 * the texts, and hands in models before indexes. Values set by the owner go into the widgets
 * without a signal for a user's choice, so they do not come back to it. The path field is the
 * page's only record of the folder: it is filled by the owner or after a folder passes the write
 * test, and it is read when the folder is opened.
 */
#include "settings/kivosettingsrecordpage.h"

#include "app/kivosettingskeys.h"
#include "app/kivouitexts.h"
#include "platform/kivoutils/kivofiledialog.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/oscompat/kivolog.h"
#include "platform/oscompat/kivowindowing.h"
#include "settings/kivopathfield.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryFile>
#include <QVBoxLayout>

namespace {
// Used for both combos and the path field; fitFieldWidth takes the width as an upper limit and
// lets the fields shrink to 116.
const QSize kComboSize(232, 30);
const QSize kTipsPopupSize(188, 72);
// Sent as the type of tipRequest when a folder is refused.
constexpr int kErrorTip = 3;
constexpr int kButtonWidth = 80;
// What the page leaves its names beside the fields: 392 - 36 (margin) - 18 (spacing) - 232.
constexpr int kNameMaxWidth = 106;

// The width set here is a starting value: setButtonText sets it again in retranslate and widens
// the button for a long text.
KivoToolButton *createButton(QWidget *parent, const QString &name)
{
    auto *button = new KivoToolButton(QString(), parent);
    button->setObjectName(name);
    button->setFixedSize(kButtonWidth, 24);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// A combo chooses its current item anew when its model is replaced. Skipping a model that is
// already set therefore keeps the selection, and an index has to be set after the model, not
// before.
void setComboModel(QComboBox *combo, QAbstractItemModel *model)
{
    if (combo && model && combo->model() != model)
        combo->setModel(model);
}

} // namespace

KivoSettingsRecordPage::KivoSettingsRecordPage(QWidget *parent)
    : KivoSettingsPage(kKivoSettingsPageRecord, parent)
{
}

KivoSettingsRecordPage::~KivoSettingsRecordPage()
{
    KIVO_LOG("Settings", "[%s][%s] [destruct] record page");
}

// Runs once, as createScrollContent gives the page its layout. The setters skip widgets that do
// not exist yet and do not keep the value, so the owner calls them after this.
void KivoSettingsRecordPage::setupUi()
{
    QWidget *content = createScrollContent();

    m_areaLabel = createFormLabel(content);
    m_areaCombo = createCombo(content, kComboSize);
    m_areaCombo->setObjectName(QStringLiteral("record_area_combo"));
    auto *areaHolder = new QWidget(content);
    auto *areaLayout = new QHBoxLayout(areaHolder);
    areaLayout->setSpacing(0);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    // The combo moves into a holder together with the info button, so that both form one field of
    // the form's row.
    m_areaCombo->setParent(areaHolder);
    areaLayout->addWidget(m_areaCombo);
    areaLayout->addSpacing(8);
    // The holder is passed as parent because toggleTips maps the button's position from it to
    // place the popup.
    areaLayout->addWidget(createTipsButton(areaHolder, QStringLiteral("record_area"), kText_record_area_msg,
                                           TipsPlacementTop, kTipsPopupSize));
    areaLayout->addStretch();

    m_formatLabel = createFormLabel(content);
    m_formatCombo = createCombo(content, kComboSize);
    m_formatCombo->setObjectName(QStringLiteral("record_format_combo"));
    m_pathLabel = createFormLabel(content);
    m_pathEdit = new KivoPathField(content);
    m_pathEdit->setObjectName(QStringLiteral("record_save_path"));
    fitFieldWidth(m_pathEdit, kComboSize);

    QFormLayout *firstForm = createForm();
    firstForm->addRow(m_areaLabel, areaHolder);
    firstForm->addRow(m_formatLabel, m_formatCombo);
    firstForm->addRow(m_pathLabel, m_pathEdit);

    auto *buttonHolder = new QWidget(content);
    buttonHolder->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    m_openButton = createButton(buttonHolder, QStringLiteral("btn_record_save_path_open"));
    m_changeButton = createButton(buttonHolder, QStringLiteral("btn_record_save_path_change"));
    auto *buttonLayout = new QHBoxLayout(buttonHolder);
    buttonLayout->setSpacing(0);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    buttonLayout->addWidget(m_openButton);
    buttonLayout->addSpacing(10);
    buttonLayout->addWidget(m_changeButton);
    buttonLayout->addStretch();
    m_openFolderCheck = new QCheckBox(content);
    m_openFolderCheck->setObjectName(QStringLiteral("record_open_folder"));
    fitCheckBoxHeight(m_openFolderCheck);
    QFormLayout *secondForm = createForm();
    secondForm->addRow(buttonHolder);
    secondForm->addRow(m_openFolderCheck);

    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setSpacing(0);
    // The left margin of 36 and the form's spacing of 18 are part of the sum behind kNameMaxWidth;
    // a change to either has to be carried over there.
    contentLayout->setContentsMargins(36, 20, 32, 20);
    contentLayout->addLayout(firstForm);
    contentLayout->addSpacing(10);
    contentLayout->addLayout(secondForm);
    contentLayout->addStretch();

    // `clicked` comes from the user alone, so setOpenFolderEnabled can call setChecked without
    // raising openFolderEnableChanged.
    connect(m_openFolderCheck, &QCheckBox::clicked, this, &KivoSettingsRecordPage::openFolderEnableChanged);
    connect(m_openButton, &QAbstractButton::clicked, this, &KivoSettingsRecordPage::onOpenPathClicked);
    connect(m_changeButton, &QAbstractButton::clicked, this, &KivoSettingsRecordPage::onChangePathClicked);
    // currentIndexChanged also fires for indexes set in code, which is why setAreaIndex and
    // setFormatIndex go through selectComboIndex with its blocked signals.
    connect(m_areaCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &KivoSettingsRecordPage::areaIndexChanged);
    connect(m_formatCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &KivoSettingsRecordPage::formatIndexChanged);
}

void KivoSettingsRecordPage::retranslate()
{
    // The title is set even before setupUi, so the page can be listed before its widgets exist.
    setTitle(kText_record_settings);
    // setupUi creates all the widgets together, so this one label stands for the rest.
    if (!m_areaLabel)
        return;
    setFormName(m_areaLabel, kText_record_area, kNameMaxWidth);
    setFormName(m_formatLabel, kText_record_format, kNameMaxWidth);
    setFormName(m_pathLabel, kText_record_save_as, kNameMaxWidth);
    setButtonText(m_openButton, kText_open_folder, kButtonWidth);
    setButtonText(m_changeButton, kText_record_change_path, kButtonWidth);
    m_openFolderCheck->setText(kText_record_open_folder_when_finished);
}

void KivoSettingsRecordPage::setAreaModel(QAbstractItemModel *model)
{
    setComboModel(m_areaCombo, model);
}

void KivoSettingsRecordPage::setFormatModel(QAbstractItemModel *model)
{
    setComboModel(m_formatCombo, model);
}

void KivoSettingsRecordPage::setAreaIndex(int index)
{
    selectComboIndex(m_areaCombo, index);
}

void KivoSettingsRecordPage::setFormatIndex(int index)
{
    selectComboIndex(m_formatCombo, index);
}

// Shows the owner's path without emitting savedPathChanged; that signal is left to a folder picked
// in the dialog.
void KivoSettingsRecordPage::setSavedPath(const QString &path)
{
    if (!m_pathEdit || m_pathEdit->text() == path)
        return;
    m_pathEdit->setText(path);
    // A long folder shows its end (the field elides its start); the whole path is in the tool tip.
    m_pathEdit->setToolTip(path);
    if (!path.isEmpty())
        m_pathEdit->setCursorPosition(0);
}

void KivoSettingsRecordPage::setOpenFolderEnabled(bool enabled)
{
    if (m_openFolderCheck)
        m_openFolderCheck->setChecked(enabled);
}

void KivoSettingsRecordPage::onChangePathClicked()
{
    const QString folder = KivoFileDialog::getExistingDirectory(this, QString(), QString());
    // An empty result means that no folder was chosen, and the present path stays.
    if (folder.isEmpty())
        return;
    // A probe file of a name nobody uses, removed again, tells whether the folder takes new files.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral("kivotest_XXXXXX.ini")));
    // Opening creates the file, with the X's of the template replaced by a unique part. If that
    // fails, the field keeps its old path and savedPathChanged is not emitted.
    if (!probe.open()) {
        emit tipRequest(kText_record_path_not_allow, kErrorTip);
        return;
    }
    probe.close();
    // Removed here rather than by the destructor, so that the probe is gone before
    // savedPathChanged reaches its receivers.
    probe.remove();
    m_pathEdit->setText(folder);
    m_pathEdit->setToolTip(folder);
    if (!folder.isEmpty())
        m_pathEdit->setCursorPosition(0);
    // Emitted for each accepted folder, even when it is the one already shown.
    emit savedPathChanged(folder);
}

void KivoSettingsRecordPage::onOpenPathClicked()
{
    const QString path = m_pathEdit ? m_pathEdit->text() : QString();
    if (path.isEmpty())
        return;
    openFolder(path);
}
