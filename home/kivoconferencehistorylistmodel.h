#pragma once
// The recently joined meetings of a join box's drop-down list: one row per (number as shown,
// time of joining) pair. Six columns: left margin, number, gap, time, remove button, right
// margin. The model follows the hover moves of the one view it is attached to and colours the
// row under the mouse; Qt::UserRole + 1 gives a row's meeting number without its dashes.

#include <QAbstractTableModel>
#include <QFont>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QVector>

class QAbstractItemView;

class KivoConferenceHistoryListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using Record = QPair<QString, QString>;
    enum { RoomNumberRole = Qt::UserRole + 1 };

    explicit KivoConferenceHistoryListModel(QObject *parent = nullptr);
    ~KivoConferenceHistoryListModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    void setRecords(const QVector<Record> &records);
    // The row's number without dashes; empty for a row outside the list.
    QString roomNumber(const QModelIndex &index) const;
    // Follows this view's hover moves and focus loss (the previous view is let go); null detaches.
    void setView(QAbstractItemView *view);
    int hoverRow() const;

    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    // false clears the highlight (the editor's list lost the mouse); true changes nothing.
    void showHoverHighlight(bool show);

private:
    void setHoverRow(int row);

    QVector<Record> m_records;
    int m_hoverRow = -1;
    QPointer<QAbstractItemView> m_view;
    QFont m_numberFont;
    QFont m_timeFont;
};
