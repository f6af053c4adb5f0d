#pragma once
// Paints an attendee list row: avatar, name with phone or e-mail (the search word highlighted),
// and the check or delete mark.

#include <QItemDelegate>
#include <QPixmap>
#include <QStringList>
#include <QVector>

class KivoHierarchySearchTableDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    struct Piece
    {
        QString text;
        bool highlighted = false;
    };

    explicit KivoHierarchySearchTableDelegate(QObject *parent);

    void setLayoutMetrics(int rowHeight, int avatarRadius, int cjkAvatarFontSize,
                          int otherAvatarFontSize, int spacing, int leftMargin);
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The name line of a member or department row from the model's display list.
    static QString nameLine(const QStringList &display, bool showCellphones);
    // The line cut into pieces at every occurrence of the keyword (case-sensitive).
    static QVector<Piece> highlightPieces(const QString &line, const QString &keyword);
    // Drops characters until the text fits 180 px at 14 px, then appends "...".
    static QString elide180(const QString &text);

private:
    int m_rowHeight = 34;
    int m_avatarRadius = 11;
    int m_cjkFontSize = 10;
    int m_otherFontSize = 12;
    int m_spacing = 6;
    int m_leftMargin = 12;
    QPixmap m_close;
    QPixmap m_checkDisabled;
    QPixmap m_check;
    QPixmap m_mail;
};
