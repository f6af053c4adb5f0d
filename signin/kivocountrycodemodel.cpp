/*
 * Derives each row's look from its text alone: one character makes a header, the no-result text is
 * recognised by comparison, and the rest are countries. The hovered row comes from the attached
 * view's signals and events and is read back in data.
 */
#include "signin/kivocountrycodemodel.h"

#include "app/kivouitexts.h"

#include <QAbstractItemView>
#include <QColor>
#include <QEvent>
#include <QSize>

KivoCountryCodeModel::KivoCountryCodeModel(QObject *parent)
    : QStringListModel(parent)
{
}

KivoCountryCodeModel::~KivoCountryCodeModel() = default;

int KivoCountryCodeModel::hoverRow() const
{
    return m_hoverRow;
}

QVariant KivoCountryCodeModel::data(const QModelIndex &index, int role) const
{
    const QString text = QStringListModel::data(index, Qt::DisplayRole).toString();
    // The order of the tests decides: the no-result entry and the headers are handled before the
    // hover test, so neither lights up under the mouse.
    if (role == Qt::BackgroundRole) {
        if (text == kText_conference_search_noresult)
            return QVariant();
        if (text.size() == 1)
            return QColor(QStringLiteral("#f4f4f4"));
        if (index.row() == m_hoverRow)
            return QColor(QStringLiteral("#f0f0f0"));
        return QStringListModel::data(index, role);
    }
    if (role == Qt::SizeHintRole) {
        QSize size = QStringListModel::data(index, role).toSize();
        // The picker adds up these heights to size its list, so a change here changes the pop-up
        // too.
        size.setHeight(text.size() == 1 ? 20 : 30);
        return size;
    }
    return QStringListModel::data(index, role);
}

void KivoCountryCodeModel::attachView(QAbstractItemView *view)
{
    if (!view)
        return;
    // Without mouse tracking the view emits entered only while a button is held down. The
    // disconnect that follows keeps a repeated attach from connecting twice.
    view->setMouseTracking(true);
    disconnect(view, nullptr, this, nullptr);
    view->installEventFilter(this);
    connect(view, &QAbstractItemView::entered, this,
            [this](const QModelIndex &index) { m_hoverRow = index.isValid() ? index.row() : -1; });
}

bool KivoCountryCodeModel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Leave) {
        m_hoverRow = -1;
        // The rows are painted on the viewport, so updating the view itself would leave the old
        // highlight standing.
        if (auto *view = qobject_cast<QAbstractItemView *>(watched))
            view->viewport()->update();
    }
    return QStringListModel::eventFilter(watched, event);
}
