#pragma once
// Settings page with the processor and memory use of the client and of the whole computer, and
// the stream statistics table (one row per playing stream). Read-only; the controller refreshes it,
// and a new interface language rebuilds the table's rows (its header row first) in that language.

#include "settings/kivosettingspage.h"

#include <QAbstractItemModel>
#include <QPointer>

class QLabel;
class QProgressBar;
class QTableView;
class KivoFloatScrollBar;

class KivoSettingsStatisticsPage : public KivoSettingsPage
{
    Q_OBJECT

public:
    explicit KivoSettingsStatisticsPage(QWidget *parent);
    ~KivoSettingsStatisticsPage() override;

    void setupUi() override;
    void retranslate() override;
    // The name shown in the two application rows (elided to 120 px); refreshes them when built.
    void setAppName(const QString &name);
    // Processor name (elided to 100 px, full name as tool tip) and total memory (shown in GB).
    void setSystemInfo(const QString &processorName, int totalMemory);
    // One refresh of the four usage rows: processor figures in percent, memory figures in the
    // unit of the total.
    void updateUsage(double applicationProcessor, double systemProcessor, int applicationMemory,
                     int systemMemoryUsed);
    void setStreamInfoModel(QAbstractItemModel *model);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void fitColumns();

private:
    struct UsageRow
    {
        QLabel *name = nullptr;
        QLabel *percent = nullptr;
        QProgressBar *bar = nullptr;
    };

    QWidget *createTitleCell(QWidget *parent, QLabel *&title, QLabel *&value);
    QWidget *createUsageCell(QWidget *parent, UsageRow &row, bool spaceBeforeStretch);
    void showProcessorName();
    void showTotalMemory();
    void showAppName();
    static void showUsage(UsageRow &row, double percent);

    QString m_appName;
    QPointer<QAbstractItemModel> m_streamInfoModel;
    QLabel *m_cpuTitle = nullptr;
    QLabel *m_cpuName = nullptr;
    UsageRow m_appCpu;
    UsageRow m_systemCpu;
    QLabel *m_memoryTitle = nullptr;
    QLabel *m_totalMemory = nullptr;
    UsageRow m_appMemory;
    UsageRow m_systemMemory;
    QTableView *m_table = nullptr;
    KivoFloatScrollBar *m_tableBar = nullptr;
};
