/*
 * Draws the rows of the time lists and sets up the editor for a start time. Each row arrives from
 * the model as a two-entry list, the text and then "1" or "0" for enabled, and paint turns that
 * pair into fill and pen colours. setUpStartEditor gives the hour and the minute list a delegate
 * each, so hovering over one does not change the other's highlight.
 */
#include "scheduling/kivoconferencetimedelegate.h"

#include "scheduling/kivotimeselecteditor.h"

#include <QFont>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QStringList>
#include <QTableView>

KivoConferenceTimeDelegate::KivoConferenceTimeDelegate(QObject *parent)
    : QItemDelegate(parent)
{
}

void KivoConferenceTimeDelegate::setUpStartEditor(KivoTimeSelectEditor *editor, int width,
                                                  QAbstractItemModel *hours, QAbstractItemModel *minutes)
{
    editor->setFixedSize(width, 34);
    editor->setEditContentsMargins(0, 0, 8, 0);
    editor->setMaxPopupHeight(152);
    editor->setRowHeight(34);
    editor->setPopupMargins(0, 10, 0, 10);
    editor->setPopupWidth(width);
    editor->lineEdit()->setMaxLength(5);
    editor->setPopupFlags(KivoTimeSelectEditor::OpenOnMousePress);
    editor->setModels(hours, minutes);
    // The editor is the delegates' parent because a Qt view does not take ownership of its item
    // delegate.
    auto *hourDelegate = new KivoConferenceTimeDelegate(editor);
    auto *minuteDelegate = new KivoConferenceTimeDelegate(editor);
    editor->hourListView()->setItemDelegate(hourDelegate);
    editor->minuteListView()->setItemDelegate(minuteDelegate);
    connect(editor, &KivoTimeSelectEditor::mainListViewHoverStateChanged, hourDelegate,
            &KivoConferenceTimeDelegate::showHoverHighlight);
    connect(editor, &KivoTimeSelectEditor::minorListViewHoverStateChanged, minuteDelegate,
            &KivoConferenceTimeDelegate::showHoverHighlight);
}

void KivoConferenceTimeDelegate::showHoverHighlight(bool show)
{
    // Only the flag is stored; it takes effect when a row is next painted.
    m_hover = show;
}

void KivoConferenceTimeDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    // The base class goes first, so the fills and text below cover what it draws.
    QItemDelegate::paint(painter, option, index);
    if (!index.model())
        return;
    const QStringList display = index.data(Qt::DisplayRole).toStringList();
    const QString text = display.value(0);
    const bool enabled = display.value(1) == QLatin1String("1");
    const bool selected = option.state & QStyle::State_Selected;
    // Hover is tested before selection: a selected row under the mouse gets the hover fill but
    // keeps its blue text.
    if ((option.state & QStyle::State_MouseOver) && m_hover)
        painter->fillRect(option.rect, QColor(enabled ? "#F0F0F0" : "#FFFFFF"));
    else if (selected)
        painter->fillRect(option.rect, QColor("#FFFFFF"));

    painter->save();
    QFont font;
    font.setPixelSize(14);
    painter->setFont(font);
    painter->setPen(QColor(selected ? "#2953FF" : (enabled ? "#0F0F0F" : "#C8CACC")));
    const QRect box(option.rect.left() + 14, option.rect.top(),
                    QFontMetrics(font).horizontalAdvance(text), 34);
    painter->drawText(box, Qt::AlignLeft | Qt::AlignVCenter, text);
    painter->restore();
}
