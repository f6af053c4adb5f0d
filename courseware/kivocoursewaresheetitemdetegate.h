#pragma once
// Paints a row of the sheet picker's list: the row's background widened over the list's
// margins and the sheet name, shortened to 88 px, in the row's text colour.

#include <QFont>
#include <QHash>
#include <QStyledItemDelegate>

class KivoCoursewareSheetItemDetegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit KivoCoursewareSheetItemDetegate(QObject *parent = nullptr);
    ~KivoCoursewareSheetItemDetegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The text painted for a sheet name (cached).
    QString shownText(const QString &text, const QFont &font) const;

private:
    QFont m_font;
    mutable QHash<QString, QString> m_elided;
};
