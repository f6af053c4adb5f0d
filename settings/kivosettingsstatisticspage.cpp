#include "settings/kivosettingsstatisticspage.h"

#include "app/kivosettingskeys.h"
#include "app/kivouitexts.h"
#include "platform/kivoutils/kivofloatscrollbar.h"
#include "platform/oscompat/kivolog.h"
#include "settings/kivostreaminfodelegate.h"
#include "settings/kivostreaminfomodel.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QStyle>
#include <QLabel>
#include <QProgressBar>
#include <QTableView>
#include <QVBoxLayout>
#include <cmath>

namespace {
const char kDisplayText[] = "display_text";
constexpr int kCellWidth = 132;
constexpr int kValueWidth = 100;
constexpr int kAppNameWidth = 120;
} // namespace

KivoSettingsStatisticsPage::KivoSettingsStatisticsPage(QWidget *parent)
    : KivoSettingsPage(kKivoSettingsPageStatistics, parent)
    , m_appName(QCoreApplication::applicationName())
{
}

KivoSettingsStatisticsPage::~KivoSettingsStatisticsPage()
{
    KIVO_LOG("Settings", "[%s][%s] [destruct] network statistics page");
}

QWidget *KivoSettingsStatisticsPage::createTitleCell(QWidget *parent, QLabel *&title, QLabel *&value)
{
    auto *cell = new QWidget(parent);
    cell->setFixedWidth(kCellWidth);
    title = new QLabel(cell);
    value = new QLabel(cell);
    value->setFixedWidth(kValueWidth);
    auto *layout = new QHBoxLayout(cell);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(title);
    layout->addSpacing(8);
    layout->addWidget(value);
    return cell;
}

QWidget *KivoSettingsStatisticsPage::createUsageCell(QWidget *parent, UsageRow &row, bool spaceBeforeStretch)
{
    auto *cell = new QWidget(parent);
    row.name = new QLabel(cell);
    row.percent = new QLabel(cell);
    row.bar = new QProgressBar(cell);
    row.bar->setFixedSize(kCellWidth, 4);
    row.bar->setRange(0, 100);
    row.bar->setTextVisible(false);
    auto *line = new QHBoxLayout();
    line->setSpacing(0);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(row.name);
    if (spaceBeforeStretch)
        line->addSpacing(4);
    line->addStretch();
    line->addWidget(row.percent);
    auto *layout = new QVBoxLayout(cell);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(line);
    layout->addSpacing(8);
    layout->addWidget(row.bar);
    return cell;
}

void KivoSettingsStatisticsPage::setupUi()
{
    if (m_table)
        return;
    QWidget *content = createScrollContent();
    content->setObjectName(QStringLiteral("statistics_container"));

    auto *grid = new QGridLayout();
    grid->setHorizontalSpacing(42);
    grid->setVerticalSpacing(14);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(createTitleCell(content, m_cpuTitle, m_cpuName), 0, 0);
    grid->addWidget(createUsageCell(content, m_appCpu, true), 1, 0);
    grid->addWidget(createUsageCell(content, m_systemCpu, true), 2, 0);
    grid->addWidget(createTitleCell(content, m_memoryTitle, m_totalMemory), 0, 1);
    m_memoryTitle->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    grid->addWidget(createUsageCell(content, m_appMemory, true), 1, 1);
    grid->addWidget(createUsageCell(content, m_systemMemory, false), 2, 1);
    m_cpuName->setObjectName(QStringLiteral("cpu_name"));
    m_totalMemory->setObjectName(QStringLiteral("total_memory"));
    m_appCpu.name->setObjectName(QStringLiteral("app_cpu_name"));
    m_appCpu.percent->setObjectName(QStringLiteral("app_cpu_percent"));
    m_appCpu.bar->setObjectName(QStringLiteral("app_cpu_bar"));
    m_systemCpu.percent->setObjectName(QStringLiteral("system_cpu_percent"));
    m_systemCpu.bar->setObjectName(QStringLiteral("system_cpu_bar"));
    m_appMemory.name->setObjectName(QStringLiteral("app_memory_name"));
    m_appMemory.percent->setObjectName(QStringLiteral("app_memory_percent"));
    m_appMemory.bar->setObjectName(QStringLiteral("app_memory_bar"));
    m_systemMemory.percent->setObjectName(QStringLiteral("system_memory_percent"));
    m_systemMemory.bar->setObjectName(QStringLiteral("system_memory_bar"));
    showAppName();

    m_table = new QTableView(content);
    m_table->setObjectName(QStringLiteral("stream_table"));
    m_table->setItemDelegate(new KivoStreamInfoDelegate(m_table));
    m_table->setAlternatingRowColors(true);
    m_table->setShowGrid(true);
    m_table->setSortingEnabled(false);
    m_table->setCornerButtonEnabled(false);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->setVisible(false);
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->horizontalHeader()->setVisible(false);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setFixedSize(318, 182);
    auto *tableBar = new KivoFloatScrollBar(Qt::Vertical, m_table);
    tableBar->setThickness(6);

    auto *layout = new QVBoxLayout(content);
    layout->setSpacing(0);
    layout->setContentsMargins(36, 20, 54, 20);
    layout->addLayout(grid);
    layout->addSpacing(24);
    layout->addWidget(m_table);
    layout->addStretch();

    if (m_streamInfoModel)
        setStreamInfoModel(m_streamInfoModel);
}

void KivoSettingsStatisticsPage::retranslate()
{
    setTitle(kText_statistics);
    if (!m_table)
        return;
    m_cpuTitle->setText(kText_cpu);
    m_memoryTitle->setText(kText_memory);
    m_systemCpu.name->setText(kText_conference_all);
    m_systemMemory.name->setText(kText_conference_all);
    showProcessorName();
    showTotalMemory();
}

void KivoSettingsStatisticsPage::setAppName(const QString &name)
{
    m_appName = name;
    showAppName();
}

void KivoSettingsStatisticsPage::showAppName()
{
    for (QLabel *label : {m_appCpu.name, m_appMemory.name}) {
        if (label)
            label->setText(label->fontMetrics().elidedText(m_appName, Qt::ElideRight, kAppNameWidth));
    }
}

void KivoSettingsStatisticsPage::setSystemInfo(const QString &processorName, int totalMemory)
{
    if (!m_table)
        return;
    m_cpuName->setProperty(kDisplayText, processorName);
    m_totalMemory->setProperty(kDisplayText, totalMemory);
    showProcessorName();
    showTotalMemory();
}

void KivoSettingsStatisticsPage::showProcessorName()
{
    const QString name = m_cpuName->property(kDisplayText).toString();
    m_cpuName->setText(m_cpuName->fontMetrics().elidedText(name, Qt::ElideRight, kValueWidth));
    m_cpuName->setToolTip(name);
}

void KivoSettingsStatisticsPage::showTotalMemory()
{
    const int total = m_totalMemory->property(kDisplayText).toInt();
    m_totalMemory->setText(QStringLiteral("%1GB").arg(qRound(total / 1000.0)));
}

void KivoSettingsStatisticsPage::showUsage(UsageRow &row, double percent)
{
    row.bar->setValue(int(percent));
    row.percent->setText(QString::number(percent, 'f', 1) + QStringLiteral("%"));
}

void KivoSettingsStatisticsPage::updateUsage(double applicationProcessor, double systemProcessor,
                                             int applicationMemory, int systemMemoryUsed)
{
    if (!m_table)
        return;
    showUsage(m_appCpu, applicationProcessor);
    showUsage(m_systemCpu, systemProcessor);
    const int total = m_totalMemory->property(kDisplayText).toInt();
    const double appPercent = total == 0 ? 0.0 : applicationMemory * 100.0 / total;
    const double systemPercent = total == 0 ? 0.0 : systemMemoryUsed * 100.0 / total;
    showUsage(m_appMemory, appPercent);
    showUsage(m_systemMemory, systemPercent);
}

void KivoSettingsStatisticsPage::setStreamInfoModel(QAbstractItemModel *model)
{
    m_streamInfoModel = model;
    if (!m_table)
        return;
    m_table->setModel(model);
    if (qobject_cast<KivoStreamInfoModel *>(model)) {
        fitColumns();
        connect(model, &QAbstractItemModel::modelReset, this, &KivoSettingsStatisticsPage::fitColumns,
                Qt::UniqueConnection);
        connect(model, &QAbstractItemModel::layoutChanged, this, &KivoSettingsStatisticsPage::fitColumns,
                Qt::UniqueConnection);
        connect(model, &QAbstractItemModel::dataChanged, this, &KivoSettingsStatisticsPage::fitColumns,
                Qt::UniqueConnection);
        connect(model, &QAbstractItemModel::rowsInserted, this, &KivoSettingsStatisticsPage::fitColumns,
                Qt::UniqueConnection);
    }
}

// Each column keeps its own width where its texts fit; a column whose header or figures need more
// takes it from the room the others do not need, as far as the table has room.
void KivoSettingsStatisticsPage::fitColumns()
{
    if (!m_table || !m_table->model())
        return;
    QAbstractItemModel *model = m_table->model();
    const int columns = model->columnCount();
    const QFontMetrics metrics(m_table->font());
    const int margin = 2 * (m_table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_table) + 1) + 1;
    QVector<int> widths(columns);
    QVector<int> needs(columns);
    int total = 0;
    for (int column = 0; column < columns; ++column) {
        widths[column] = KivoStreamInfoModel::columnWidth(column);
        total += widths[column];
        int need = 0;
        for (int row = 0; row < model->rowCount(); ++row)
            need = qMax(need, metrics.horizontalAdvance(model->index(row, column).data().toString()) + margin);
        needs[column] = need;
    }
    int free = qMax(0, m_table->viewport()->width() - total);
    for (int column = 0; column < columns; ++column) {
        while (widths[column] < needs[column]) {
            if (free > 0) {
                --free;
                ++widths[column];
                continue;
            }
            // a pixel from the column with the most room to spare
            int donor = -1;
            for (int other = 0; other < columns; ++other) {
                const int room = widths[other] - needs[other];
                if (room > 0 && (donor < 0 || room > widths[donor] - needs[donor]))
                    donor = other;
            }
            if (donor < 0)
                break;
            --widths[donor];
            ++widths[column];
        }
    }
    for (int column = 0; column < columns; ++column)
        m_table->setColumnWidth(column, widths[column]);
}
