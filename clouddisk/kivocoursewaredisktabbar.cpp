/*
 * Builds a row of checkable tabs around one exclusive action group, so the group and not the
 * buttons decides which tab is checked. Each tab is an action whose data holds the caller's
 * number; a click or setChecked triggers it, and the group's triggered signal goes out as
 * tabChecked with that number. The first tab is triggered inside addTab, so a receiver has to be
 * connected before that call to hear of it.
 */
#include "clouddisk/kivocoursewaredisktabbar.h"

#include "clouddisk/kivocoursewaredisktabbutton.h"

#include <QAction>
#include <QActionGroup>
#include <QFontMetrics>
#include <QHBoxLayout>

namespace {
void fitTabWidth(KivoToolButton *button, const QString &text, int margin)
{
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(text) + 2 * margin);
}
} // namespace

KivoCoursewareDiskTabBar::KivoCoursewareDiskTabBar(QWidget *parent)
    : QFrame(parent)
    , m_group(new QActionGroup(this))
    , m_layout(new QHBoxLayout(this))
{
    m_group->setExclusive(true);
    connect(m_group, &QActionGroup::triggered, this,
            [this](QAction *action) { emit tabChecked(action->data().toInt()); });
    m_layout->setSpacing(0);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->addStretch();
    m_layout->addStretch();
}

KivoCoursewareDiskTabBar::~KivoCoursewareDiskTabBar() = default;

bool KivoCoursewareDiskTabBar::addTab(const QString &text, int userData)
{
    for (QAction *action : m_group->actions()) {
        if (action->data().toInt() == userData)
            return action->text() == text;
    }
    const bool first = m_group->actions().isEmpty();
    auto *action = new QAction(text, m_group);
    action->setCheckable(true);
    action->setData(userData);

    auto *button = new KivoCoursewareDiskTabButton(this);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    button->attachAction(action);
    fitTabWidth(button, text, m_tabTextMargin);
    // The last layout item is the right-hand stretch, so inserting before it keeps the tabs
    // centred and in the order added: with one tab the count is 3 and the next goes to index 2.
    m_layout->insertWidget(m_layout->count() - 1, button);
    button->adjustSize();

    if (first)
        action->trigger();
    return true;
}

void KivoCoursewareDiskTabBar::setChecked(int userData)
{
    for (QAction *action : m_group->actions()) {
        if (action->data().toInt() == userData) {
            // Triggering, unlike setChecked() on the action, makes the group emit its signal, even
            // when the tab is checked already.
            action->trigger();
            return;
        }
    }
}

void KivoCoursewareDiskTabBar::setTabTextMargin(int margin)
{
    if (margin == m_tabTextMargin)
        return;
    m_tabTextMargin = margin;
    for (KivoToolButton *button : findChildren<KivoToolButton *>()) {
        if (QAction *action = button->defaultAction())
            fitTabWidth(button, action->text(), margin);
    }
}

int KivoCoursewareDiskTabBar::tabTextMargin() const
{
    return m_tabTextMargin;
}
