/*
 * Strips a table view down to a plain scrolling list; setModel adds nothing to the base call.
 */
#include "personalcenter/kivopayttradeflowtable.h"

#include "platform/kivoutils/kivofloatscrollbar.h"

#include <QHeaderView>

KivoPaytTradeFlowTable::KivoPaytTradeFlowTable(QWidget *parent)
    : QTableView(parent)
{
    setShowGrid(false);
    setSortingEnabled(false);
    setCornerButtonEnabled(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::NoSelection);
    verticalHeader()->setVisible(false);
    // Fixed sections do not follow their contents, so sizes other than the default must be set
    // explicitly, even with the headers hidden.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setVisible(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Columns wider than the view are cut off without a bar to reach them.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    auto *bar = new KivoFloatScrollBar(Qt::Vertical, this, QStringLiteral("floatscrollbar"));
    bar->setThickness(4);
}

void KivoPaytTradeFlowTable::setModel(QAbstractItemModel *model)
{
    QTableView::setModel(model);
}
