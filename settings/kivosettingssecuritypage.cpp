/*
 * Shows the account's devices as a table of fixed-height rows under a title and a hint, all inside
 * a scroll area. The model may arrive before or after setupUi: it is remembered either way and
 * attached once the table exists. From then on the model's dataUpdated signal leads back to the
 * row heights, which are set row by row.
 */
#include "settings/kivosettingssecuritypage.h"

#include "app/kivosettingskeys.h"
#include "app/kivouitexts.h"
#include "platform/kivoutils/kivofloatscrollbar.h"
#include "settings/kivodeviceinfodelegate.h"
#include "settings/kivosecuritydevicetable.h"
#include "settings/kivosecurityinfomodel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
const int kRowHeight = 50;
} // namespace

KivoSettingsSecurityPage::KivoSettingsSecurityPage(QWidget *parent)
    : KivoSettingsPage(kKivoSettingsPageSecurity, parent)
{
    // Set already here, so that title() returns a text before retranslate is first called.
    setTitle(kText_account_security_settings);
}

KivoSettingsSecurityPage::~KivoSettingsSecurityPage() = default;

void KivoSettingsSecurityPage::setupUi()
{
    auto *area = new QScrollArea(this);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *areaBar = new KivoFloatScrollBar(Qt::Vertical, area);
    areaBar->setFixedWidth(10);
    auto *content = new QWidget(area);
    content->setObjectName(QStringLiteral("devices_container"));

    m_title = new QLabel(kText_device_manage_title, content);
    m_title->setObjectName(QStringLiteral("label_title"));
    m_tip = new QLabel(kText_device_manage_tip_p, content);
    m_tip->setObjectName(QStringLiteral("label_tip"));
    m_tip->setWordWrap(true);

    m_table = new KivoSecurityDeviceTable(content);
    // The table scrolls by itself with a narrow bar of 4 pixels, apart from the page's own bar of
    // 10.
    auto *tableBar = new KivoFloatScrollBar(Qt::Vertical, m_table);
    tableBar->setFixedWidth(4);
    tableBar->setPosOffset(QPoint(0, 0));

    auto *header = new QVBoxLayout();
    header->setSpacing(0);
    header->setContentsMargins(24, 30, 46, 0);
    header->addWidget(m_title);
    header->addSpacing(10);
    header->addWidget(m_tip);
    auto *tableRow = new QHBoxLayout();
    tableRow->setSpacing(0);
    tableRow->setContentsMargins(22, 0, 2, 20);
    tableRow->addWidget(m_table);
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setSpacing(0);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addLayout(header);
    contentLayout->addSpacing(12);
    contentLayout->addLayout(tableRow);
    area->setWidget(content);

    // The header and table rows carry the page's margins; the device rows need the whole width.
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(area);

    // Attaches a model that was handed in before the table existed. The guarded pointer is null if
    // that model has been deleted meanwhile, and the step is then skipped.
    if (m_securityInfoModel)
        setSecurityInfoModel(m_securityInfoModel);
}

void KivoSettingsSecurityPage::retranslate()
{
    setTitle(kText_account_security_settings);
    if (m_title)
        m_title->setText(kText_device_manage_title);
    if (m_tip)
        m_tip->setText(kText_device_manage_tip_p);
}

void KivoSettingsSecurityPage::setSecurityInfoModel(QAbstractItemModel *model)
{
    // Stored before the check, so that setupUi can pick it up later when there is no table yet.
    m_securityInfoModel = model;
    if (!m_table || !model)
        return;
    m_table->setModel(model);
    m_table->setColumnWidth(0, m_table->width());
    if (auto *devices = qobject_cast<KivoSecurityInfoModel *>(model)) {
        // The same model can be passed in more than once; the unique connection keeps
        // updateRowHeights from running several times per update.
        connect(devices, &KivoSecurityInfoModel::dataUpdated, this, &KivoSettingsSecurityPage::updateRowHeights,
                Qt::UniqueConnection);
    }
    updateRowHeights();
    m_table->setColumnWidth(0, 325);
    // A model of another class becomes null in the cast, so the delegate is given either a
    // KivoSecurityInfoModel or nothing.
    if (auto *delegate = qobject_cast<KivoDeviceInfoDelegate *>(m_table->itemDelegate()))
        delegate->setModel(qobject_cast<KivoSecurityInfoModel *>(model));
}

// Null until setupUi has run.
KivoSecurityDeviceTable *KivoSettingsSecurityPage::deviceTable() const
{
    return m_table;
}

// Heights belong to single rows, so rows added by an update need this pass again. Three devices
// give rows 0 to 2 a height of 50 each, and an empty model changes nothing.
void KivoSettingsSecurityPage::updateRowHeights()
{
    if (!m_table || !m_table->model())
        return;
    for (int row = 0; row < m_table->model()->rowCount(); ++row)
        m_table->setRowHeight(row, kRowHeight);
}
