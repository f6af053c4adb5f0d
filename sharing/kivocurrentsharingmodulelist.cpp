#include "sharing/kivocurrentsharingmodulelist.h"

#include <QHeaderView>

namespace {
constexpr int kRowHeight = 36;
} // namespace

KivoCurrentSharingModuleList::KivoCurrentSharingModuleList(QWidget *parent)
    : QTableView(parent)
{
    setObjectName(QStringLiteral("table_opened_courseware"));
    setShowGrid(false);
    setSortingEnabled(false);
    setCornerButtonEnabled(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    horizontalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAttribute(Qt::WA_MouseTracking);
}

KivoCurrentSharingModuleList::~KivoCurrentSharingModuleList() = default;
