#pragma once
// Rows of a schedule page: meetings sorted by begin (then by creation), and on the day page
// date headers above each day's meetings plus, when the page's own day has none, an empty-day
// row under its header. Seven columns: two margins, the time range (the header's label or the
// empty-day row's text on those rows), subject and badges, host, join button, a margin.
//
// The model also carries the hover and press state of the one schedule table that shows it
// (it filters that view's hover and focus events) and the page number the controller asks for
// next. The rows change only through setSchedule, appendSchedule and setDateHeadersEnabled;
// each change is followed by sourceUpdateRequest(), on which the table refreshes its spans,
// row heights and painter. GUI thread only.

#include "home/kivoscheduleitem.h"
#include "services/kivoconferencemodel.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QFont>
#include <QPointer>
#include <QRect>
#include <QVector>

class QAbstractItemView;

class KivoConferenceScheduleTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { MarginColumn = 0, SpaceColumn = 1, TimeColumn = 2, SubjectColumn = 3, HostColumn = 4,
                  JoinColumn = 5, EndColumn = 6, ColumnCount = 7 };
    enum Role {
        ConferenceIdRole = Qt::UserRole + 1,
        TokenIdRole = Qt::UserRole + 2,
        InstanceIdRole = Qt::UserRole + 3,
        BeginRole = Qt::UserRole + 4,
        StatusRole = Qt::UserRole + 5,
        RoomOccupiedRole = Qt::UserRole + 6,
        HostIdRole = Qt::UserRole + 7,
    };

    explicit KivoConferenceScheduleTableModel(QObject *parent = nullptr);
    ~KivoConferenceScheduleTableModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Stores the flag and removes every header row (inside a reset); no header is inserted.
    void setDateHeadersEnabled(bool enabled);
    bool dateHeadersEnabled() const;
    // Day markers compare with today instead of the meeting's own begin date.
    void setMarkRelativeToToday(bool relative);
    bool markRelativeToToday() const;
    void setPageDate(const QDate &date);
    QDate pageDate() const;
    // The page of a query the controller asks for next; the model does not use it.
    void setPage(int page);
    int page() const;

    // Replaces the rows by these meetings.
    void setSchedule(const QVector<ConferenceService::KivoConferenceModel> &conferences);
    // Adds the next page of a query: the meetings of earlier pages stay, headers are rebuilt.
    void appendSchedule(const QVector<ConferenceService::KivoConferenceModel> &conferences);

    // Where the day page's arrow sits in the header cell; null without headers or rows.
    QRect arrowRect() const;
    // The page date is valid and before today.
    bool isPastDate() const;
    // Header rows (and the only row of a header-only page) are never hovered. Sets the view's
    // cursor: the pointing hand over the empty-day row of a day that is not past.
    void setHoverRow(int row);
    int hoverRow() const;
    void setPressed(bool pressed);
    bool isPressed() const;

    // The row as built; a default item outside the rows.
    KivoScheduleItem item(int row) const;
    bool isHeaderRow(int row) const;
    bool isPlaceholderRow(int row) const;
    // The header rows as last published to the view.
    QVector<int> headerRows() const;
    void setHeaderRows(const QVector<int> &rows);

    void setView(QAbstractItemView *view);
    QAbstractItemView *view() const;
    QFont normalFont() const;
    QFont headerFont() const;

    // "<month and day> <weekday>", empty for an invalid date.
    static QString dateLabel(const QDate &date);

    // Filters the view's hover moves and focus loss; always lets the event through.
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void sourceUpdateRequest();
    void modelClicked(const QModelIndex &index);
    void attendConferenceRequest(const QString &tokenId, const QString &instanceId, const QString &from, int hostId);

protected:
    // 0 hover moved (param: the row under the cursor), 1 focus lost, 2 clicked.
    Q_SIGNAL void viewUpdateRequest(int type, const QVariant &param = QVariant());

private:
    friend class KivoConferenceScheduleTable;

    // The table's reset after a row change, and the change notices of single rows.
    void resetRows();
    void announceRow(int row);
    void announceAll();

    KivoScheduleItem itemOf(const ConferenceService::KivoConferenceModel &conference) const;
    void insertDateHeaders();
    KivoScheduleItem headerFor(const QDate &date, const QDateTime &begin) const;
    void publishRows();

    QVector<KivoScheduleItem> m_items;
    bool m_dateHeadersEnabled = true;
    QVector<int> m_headerRows;
    QDate m_pageDate;
    QFont m_normalFont;
    QFont m_smallFont;
    QFont m_headerFont;
    bool m_pressed = false;
    int m_hoverRow = -1;
    QPointer<QAbstractItemView> m_view;
    int m_page = 1;
    bool m_markRelativeToToday = false;
};
