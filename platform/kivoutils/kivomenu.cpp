/*
 * Gives a QMenu the skin's look and adds small helpers for its width, icon entries and opening;
 * the titled constructor delegates to the plain one, so both are styled alike.
 */
#include "platform/kivoutils/kivomenu.h"

#include "platform/kivoutils/kivothemer.h"

KivoMenu::KivoMenu(QWidget *parent)
    : QMenu(parent)
{
    setObjectName(QStringLiteral("kivo_menu"));
    // Added to the existing flags so that the menu keeps its popup window type.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    QString sheet;
    // When the lookup fails, no sheet is set here.
    if (KivoThemer::instance()->queryStyleSheet(QStringLiteral("menu_room"), sheet))
        setStyleSheet(sheet);
}

KivoMenu::KivoMenu(const QString &title, QWidget *parent)
    : KivoMenu(parent)
{
    setTitle(title);
}

KivoMenu::~KivoMenu() = default;

void KivoMenu::setDeleteOnClose(bool on)
{
    setAttribute(Qt::WA_DeleteOnClose, on);
}

void KivoMenu::setMenuWidth(int width)
{
    setFixedWidth(width);
}

QAction *KivoMenu::addIconAction(const QString &iconName, const QString &text)
{
    return addAction(KivoThemer::instance()->icon(iconName), text);
}

void KivoMenu::popupAt(const QPoint &globalPos)
{
    popup(globalPos);
}
