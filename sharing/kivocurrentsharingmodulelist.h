#pragma once
// Table view of the sharing modules open in the room: one 36-pixel row per module, no headers,
// no grid, whole-row selection, hover tracking. Its owner sets the model and the column width.

#include <QTableView>

class KivoCurrentSharingModuleList : public QTableView
{
    Q_OBJECT

public:
    explicit KivoCurrentSharingModuleList(QWidget *parent);
    ~KivoCurrentSharingModuleList() override;
};
