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
#include <QHash>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QStyle>
#include <QLabel>
#include <QProgressBar>
#include <QTableView>
#include <QEvent>
#include <QVBoxLayout>
#include <QtMath>
#include <algorithm>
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
    // (the hidden header's least width would widen the narrow columns past the table)
    m_table->horizontalHeader()->setMinimumSectionSize(1);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setFixedSize(318, 182);
    m_tableBar = new KivoFloatScrollBar(Qt::Vertical, m_table);
    m_tableBar->setThickness(6);
    // The columns are fitted again when the table gets its own type from the skin.
    m_table->installEventFilter(this);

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
    // The header row is the model's first row: built again in the new language.
    if (auto *streams = qobject_cast<KivoStreamInfoModel *>(m_streamInfoModel.data()))
        streams->refresh();
}

bool KivoSettingsStatisticsPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_table && qobject_cast<KivoStreamInfoModel *>(m_table->model())) {
        const QEvent::Type type = event->type();
        if (type == QEvent::Show || type == QEvent::FontChange || type == QEvent::StyleChange)
            fitColumns();
    }
    return KivoSettingsPage::eventFilter(watched, event);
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

// Each column keeps its own width where its texts fit. Where the titles of all columns need more
// than the table is wide, the titles wrap (onto as few lines as make every column fit and leave
// who and which channel their room) and the title row grows to show all their lines; room left
// over goes to who and which channel first, then to columns whose texts would otherwise be
// shortened; the columns never reach past the table's right edge.
void KivoSettingsStatisticsPage::fitColumns()
{
    if (!m_table || !m_table->model())
        return;
    // The table's own type (the skin gives it a smaller one) decides what its texts need.
    m_table->ensurePolished();
    QAbstractItemModel *model = m_table->model();
    const int columns = model->columnCount();
    const int rows = model->rowCount();
    const QFontMetrics metrics(m_table->font());
    // what a cell loses to the grid line and the item's text margins
    const int textMargin = m_table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_table) + 1;
    const int margin = 2 * textMargin + (m_table->showGrid() ? 1 : 0);
    // The columns end where the floating scroll bar begins: it stands on the frame's right edge
    // and one pixel in from it (see the end), so that it never covers the last column's texts.
    const QRect inside = m_table->contentsRect();
    const int barLeft = m_table->width() - 1 - m_tableBar->width() - 1;
    const int room = qMin(inside.width(), barLeft + 1 - inside.left());
    const int lineLimit = 3;
    // A text as the item delegate lays it out in a width: wrapped at word boundaries, centred.
    const auto layout = [&metrics](const QString &text, int width) {
        return metrics.boundingRect(QRect(0, 0, qMax(1, width), 100000), Qt::AlignCenter | Qt::TextWordWrap, text);
    };
    const auto linesIn = [&](const QString &text, int width) {
        return qMax(1, qCeil(double(layout(text, width - margin).height()) / metrics.lineSpacing()));
    };
    // The narrowest cell width that shows a text on at most 1, 2, 3 lines (a word that does not
    // wrap keeps its width); the same texts come back often, so each is measured once.
    QHash<QString, QVector<int>> measured;
    const auto cellNeed = [&](const QString &text, int lines) {
        auto found = measured.constFind(text);
        if (found == measured.constEnd()) {
            QVector<int> needs(lineLimit);
            const int whole = layout(text, 100000).width() + margin;
            for (int limit = 1; limit <= lineLimit; ++limit) {
                int low = margin + 1;
                int high = whole;
                while (low < high) {
                    const int width = (low + high) / 2;
                    const QRect bounds = layout(text, width - margin);
                    if (bounds.width() <= width - margin && bounds.height() <= limit * metrics.lineSpacing())
                        high = width;
                    else
                        low = width + 1;
                }
                needs[limit - 1] = high;
            }
            found = measured.insert(text, needs);
        }
        return found->at(lines - 1);
    };
    QVector<QStringList> texts(columns);
    for (int column = 0; column < columns; ++column)
        for (int row = 0; row < rows; ++row)
            texts[column] << model->index(row, column).data().toString();
    const auto columnNeed = [&](int column, int lines) {
        int need = 0;
        for (const QString &text : texts.at(column))
            need = qMax(need, cellNeed(text, lines));
        return need;
    };
    // A stream's row keeps to one line (see the item delegate): its figures (every column from the
    // resolution on) show whole; who and which channel are shortened where their column is too
    // narrow.
    const int firstFigureColumn = 2;
    // The width a column's rows need on one line (who and which channel get it where the room
    // allows).
    const auto rowsNeed = [&](int column) {
        int need = 0;
        for (int row = 1; row < rows; ++row)
            need = qMax(need, cellNeed(texts.at(column).at(row), 1));
        return need;
    };
    const auto figuresNeed = [&](int column) { return column >= firstFigureColumn ? rowsNeed(column) : 0; };
    const auto titleWidths = [&](int lines) {
        QVector<int> out(columns);
        for (int column = 0; column < columns; ++column)
            out[column] = rows > 0 ? qMax(cellNeed(texts.at(column).at(0), lines), figuresNeed(column)) : 0;
        return out;
    };
    const auto sum = [](const QVector<int> &values) {
        int total = 0;
        for (int value : values)
            total += value;
        return total;
    };
    // The titles wrap onto as few lines as let every column show its title and its figures within
    // the table and leave who and which channel the room to show whole; where no number of lines
    // leaves that much, onto the number that leaves them the most.
    QVector<int> widths = titleWidths(lineLimit);
    int bestFree = -1;
    for (int lines = 1; lines <= lineLimit; ++lines) {
        const QVector<int> candidate = titleWidths(lines);
        const int free = room - sum(candidate);
        if (free < 0)
            continue;
        int shortfall = 0;
        for (int column = 0; column < qMin(firstFigureColumn, columns); ++column)
            shortfall += qMax(0, rowsNeed(column) - candidate.at(column));
        if (free > bestFree) {
            bestFree = free;
            widths = candidate;
        }
        if (free >= shortfall) {
            widths = candidate;
            break;
        }
    }
    // Who and which channel take the room first, in equal shares: the one that needs less than
    // its share shows whole and leaves the rest to the other.
    {
        int free = qMax(0, room - sum(widths));
        QVector<int> wanting;
        for (int column = 0; column < qMin(firstFigureColumn, columns); ++column) {
            if (rowsNeed(column) > widths[column])
                wanting << column;
        }
        std::stable_sort(wanting.begin(), wanting.end(), [&](int a, int b) {
            return rowsNeed(a) - widths[a] < rowsNeed(b) - widths[b];
        });
        for (int i = 0; i < wanting.size(); ++i) {
            const int column = wanting.at(i);
            const int share = free / int(wanting.size() - i);
            const int more = qMin(share, rowsNeed(column) - widths[column]);
            widths[column] += more;
            free -= more;
        }
    }
    // The room left over first puts wrapped columns back on one line, those that need the least
    // first, then widens the columns that are narrower than their own width, in order.
    int free = room;
    for (int width : qAsConst(widths))
        free -= width;
    QVector<int> oneLine(columns);
    QVector<int> order(columns);
    for (int column = 0; column < columns; ++column) {
        oneLine[column] = qMax(widths[column], columnNeed(column, 1));
        order[column] = column;
    }
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return oneLine[a] - widths[a] < oneLine[b] - widths[b];
    });
    for (int column : qAsConst(order)) {
        const int more = oneLine[column] - widths[column];
        if (more > 0 && more <= free) {
            widths[column] += more;
            free -= more;
        }
    }
    for (int column = 0; column < columns && free > 0; ++column) {
        const int more = qMin(free, KivoStreamInfoModel::columnWidth(column) - widths[column]);
        if (more > 0) {
            widths[column] += more;
            free -= more;
        }
    }
    for (int column = 0; column < columns; ++column)
        m_table->setColumnWidth(column, widths[column]);
    // The title row as high as its most wrapped title needs, a stream's row one line high, each
    // with a small space above and below its lines: the table's fixed height then shows as many
    // streams as it can.
    const int padding = 8;
    for (int row = 0; row < rows; ++row) {
        int lines = 1;
        for (int column = 0; row == 0 && column < columns; ++column)
            lines = qMax(lines, linesIn(texts.at(column).at(row), widths.at(column)));
        m_table->setRowHeight(row, (lines - 1) * metrics.lineSpacing() + metrics.height() + padding);
    }
    // The floating scroll bar stands beside the last column, not over its texts: it moves right
    // onto the table's frame as far as the frame leaves room.
    int used = 0;
    for (int width : qAsConst(widths))
        used += width;
    const int columnsEnd = inside.left() + used;
    m_tableBar->setPosOffset(QPoint(qBound(0, columnsEnd - barLeft, 1), 0));
}
