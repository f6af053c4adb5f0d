#pragma once
// Paints a row of the organisation tree: a member's avatar and elided name or a department's
// name, and the row's check mark (disabled for the host and the signed-in user).

#include <QItemDelegate>
#include <QPixmap>

class QTreeView;

class KivoHierarchyTreeDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    explicit KivoHierarchyTreeDelegate(QTreeView *view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Drops last characters while the text is wider than `width` in the font; "..." marks a cut.
    static QString elide(const QString &text, const QFont &font, int width);

private:
    QTreeView *m_view;
    QPixmap m_disabled;
    QPixmap m_check;
};
