/*
 * Builds a menu panel and makes it the default widget of the action, which from then on owns it
 * and deletes it.
 */
#include "platform/kivoutils/kivotoolbarwidgetaction.h"

#include "platform/kivoutils/kivowidget.h"

KivoToolBarWidgetAction::KivoToolBarWidgetAction(QObject *parent)
    : QWidgetAction(parent)
{
    m_panel = new KivoWidget(QStringLiteral("toolbar_menu_panel"));
    m_panel->setPanel(true);
    setDefaultWidget(m_panel);
}

KivoToolBarWidgetAction::~KivoToolBarWidgetAction() = default;

KivoWidget *KivoToolBarWidgetAction::panel() const
{
    return m_panel;
}
