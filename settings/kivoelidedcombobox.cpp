#include "settings/kivoelidedcombobox.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QToolTip>

namespace {
// The style draws the label one pixel in from each side of the edit field.
constexpr int kLabelInset = 2;
constexpr Qt::TextElideMode kElide = Qt::ElideRight;
} // namespace

KivoElidedComboBox::KivoElidedComboBox(QWidget *parent)
    : QComboBox(parent)
{
}

KivoElidedComboBox::~KivoElidedComboBox() = default;

int KivoElidedComboBox::textRoom() const
{
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    int room = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this).width();
    if (!opt.currentIcon.isNull())
        room -= opt.iconSize.width() + 4;
    return qMax(0, room - kLabelInset);
}

QString KivoElidedComboBox::shownText() const
{
    return fontMetrics().elidedText(currentText(), kElide, textRoom());
}

void KivoElidedComboBox::syncToolTip(const QString &shown)
{
    const QString whole = currentText();
    const QString tip = shown == whole ? QString() : whole;
    if (toolTip() != tip)
        setToolTip(tip);
}

void KivoElidedComboBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    painter.drawComplexControl(QStyle::CC_ComboBox, opt);
    if (currentIndex() < 0 && !placeholderText().isEmpty()) {
        // The style draws no label without a current entry: the placeholder (what an empty
        // list means, "No microphone found") is drawn here, where the label would stand.
        const QRect field =
            style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this).adjusted(1, 0, -1, 0);
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(field, Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(placeholderText(), kElide, textRoom()));
        return;
    }
    opt.currentText = shownText();
    syncToolTip(opt.currentText);
    painter.drawControl(QStyle::CE_ComboBoxLabel, opt);
}

void KivoElidedComboBox::watchView()
{
    QAbstractItemView *list = view();
    if (!list || list->viewport() == m_watchedViewport)
        return;
    list->setTextElideMode(kElide);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->viewport()->installEventFilter(this);
    m_watchedViewport = list->viewport();
}

void KivoElidedComboBox::showPopup()
{
    watchView();
    // The style widens the list to its longest entry, past the field and out of the window:
    // the list is as wide as the field and shortens its rows instead.
    QWidget *popup = view()->window();
    if (popup && popup != window())
        popup->setMaximumWidth(width());
    QComboBox::showPopup();
}

bool KivoElidedComboBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watchedViewport && event->type() == QEvent::ToolTip) {
        // A shortened row tells its whole entry.
        auto *help = static_cast<QHelpEvent *>(event);
        QAbstractItemView *list = view();
        const QModelIndex index = list->indexAt(help->pos());
        const QRect row = list->visualRect(index).intersected(list->viewport()->rect());
        if (index.isValid() && list->sizeHintForIndex(index).width() > row.width()) {
            QToolTip::showText(help->globalPos(), index.data(Qt::DisplayRole).toString(), list->viewport(), row);
            return true;
        }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QComboBox::eventFilter(watched, event);
}
