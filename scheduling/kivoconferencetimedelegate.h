#pragma once
// Paints one row of a time list: hover and selection fill, the text grey when disabled.

#include <QItemDelegate>

class KivoConferenceTimeDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    explicit KivoConferenceTimeDelegate(QObject *parent);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    bool hoverHighlight() const { return m_hover; }

public slots:
    void showHoverHighlight(bool show);

private:
    bool m_hover = true;
};
