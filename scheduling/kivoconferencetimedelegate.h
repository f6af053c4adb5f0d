#pragma once
// Paints one row of a time list: hover and selection fill, the text grey when disabled.

#include <QItemDelegate>

class KivoTimeSelectEditor;
class QAbstractItemModel;

class KivoConferenceTimeDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    explicit KivoConferenceTimeDelegate(QObject *parent);

    // A scheduling form's start-time editor: `width` wide and 34 high, a popup as wide of rows
    // 34 high (at most 152), five characters, opened by a press; the hour and minute lists show
    // the two models through a delegate each that follows the list's hover state.
    static void setUpStartEditor(KivoTimeSelectEditor *editor, int width, QAbstractItemModel *hours,
                                 QAbstractItemModel *minutes);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    bool hoverHighlight() const { return m_hover; }

public slots:
    void showHoverHighlight(bool show);

private:
    bool m_hover = true;
};
