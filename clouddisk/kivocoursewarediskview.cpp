/*
 * Stacks pages and shows the one whose index arrives as the tab number. m_pages is kept beside the
 * stack to refuse duplicates, to check tab numbers and to forget a page that is destroyed
 * elsewhere.
 */
#include "clouddisk/kivocoursewarediskview.h"

#include "platform/kivoutils/kivowindow.h"

#include <QStackedLayout>

// A parent that is no widget casts to null, and the view then has no parent.
KivoCoursewareDiskView::KivoCoursewareDiskView(QObject *parent)
    : KivoWidget(QString(), qobject_cast<QWidget *>(parent))
    , m_stack(new QStackedLayout(this))
{
    m_stack->setSpacing(0);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setStackingMode(QStackedLayout::StackOne);
}

KivoCoursewareDiskView::~KivoCoursewareDiskView()
{
    // The pages die with the base widget, after the page list: they must not reach it then.
    for (QWidget *page : qAsConst(m_pages))
        disconnect(page, nullptr, this, nullptr);
}

int KivoCoursewareDiskView::addPage(QWidget *page)
{
    if (!page || m_pages.contains(page))
        return -1;
    m_pages.append(page);
    // By the time destroyed is emitted the widget part of the page is gone, so the pointer serves
    // only as a value to look up.
    connect(page, &QObject::destroyed, this, [this, page] { m_pages.removeAll(page); });
    page->setParent(this);
    return m_stack->addWidget(page);
}

KivoWindow *KivoCoursewareDiskView::windowAt(int index) const
{
    return qobject_cast<KivoWindow *>(m_stack->widget(index));
}

int KivoCoursewareDiskView::pageCount() const
{
    return m_pages.size();
}

int KivoCoursewareDiskView::currentIndex() const
{
    return m_stack->currentIndex();
}

void KivoCoursewareDiskView::onTabChanged(int tabIndex)
{
    if (tabIndex >= 0 && tabIndex < m_pages.size())
        m_stack->setCurrentIndex(tabIndex);
}
