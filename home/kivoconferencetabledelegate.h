#pragma once
// Painter of the schedule table: after the base painting (background, header labels, subjects,
// host names) it draws the day page's arrow, the empty-day text with its "arrange" link, the
// time range with day markers, the row separators, the join button of a meeting in progress
// and the status and room-occupied badges. The table hands it what it knows of the rows after
// every refresh; the model hands it the hover and press state.

#include <QFont>
#include <QItemDelegate>
#include <QMap>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QVector>

class QAbstractItemView;

class KivoConferenceTableDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    explicit KivoConferenceTableDelegate(QAbstractItemView *view);
    ~KivoConferenceTableDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    void setArrowVisible(bool visible);
    bool isArrowVisible() const;
    // The arrow's place within the header cell.
    void setArrowRect(const QRect &rect);
    QRect arrowRect() const;
    void setArrowPixmaps(const QPixmap &normal, const QPixmap &hovered);
    void setPressed(bool pressed);
    void setHoverRow(int row);
    int hoverRow() const;
    // Whether the empty-day row offers the "arrange" link (its day is not past).
    void setCanArrange(bool canArrange);
    bool canArrange() const;
    // 1 when row 1 is (or would be) the empty-day row, else -1.
    void setPlaceholderRow(int row);
    int placeholderRow() const;
    void setHeaderRows(const QVector<int> &rows);
    void setRowStatuses(const QMap<int, int> &statuses);
    // Painted width of each row's subject, where its badges start.
    void setSubjectWidths(const QMap<int, int> &widths);

    // The markers after the begin and the end time of a meeting row ("", "-1" or "+1"):
    // against today when the model marks relative to today, else against the begin's date.
    QStringList dayMarkers(const QModelIndex &index) const;
    // The join button of a cell of column 5; withHeaders: the table has header rows.
    static QRect joinButtonRect(const QRect &cell, bool withHeaders);

private:
    void paintPlaceholder(QPainter *painter, const QRect &cell) const;
    void paintTimeRange(QPainter *painter, const QRect &cell, const QModelIndex &index) const;
    void paintJoinButton(QPainter *painter, const QRect &cell, int row) const;
    void paintBadges(QPainter *painter, const QRect &cell, const QModelIndex &index) const;

    bool m_arrowVisible = false;
    QRect m_arrowRect;
    QPixmap m_arrowNormal;
    QPixmap m_arrowHovered;
    bool m_pressed = false;
    int m_hoverRow = -1;
    bool m_canArrange = false;
    int m_placeholderRow = -1;
    QVector<int> m_headerRows;
    QMap<int, int> m_statuses;
    QMap<int, int> m_subjectWidths;
    QMap<int, int> m_statusTextWidths;
    int m_noConferenceWidth = 0;
    int m_commaWidth = 0;
    int m_arrangeWidth = 0;
    QFont m_emptyDayFont;
    QFont m_joinFont;
    QFont m_badgeFont;
    QFont m_markerFont;
    QPointer<QAbstractItemView> m_view;
};
