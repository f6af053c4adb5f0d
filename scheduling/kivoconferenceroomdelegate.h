#pragma once
// Paints a free room in a room drop-down's list.

#include <QItemDelegate>

class KivoConferenceRoomDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    explicit KivoConferenceRoomDelegate(QObject *parent);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    bool hoverHighlight() const { return m_hover; }

public slots:
    void setHoverHighlight(bool hover);

private:
    bool m_hover = true;
};
