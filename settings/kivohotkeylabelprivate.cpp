/*
 * Sets up the layout that holds a cap's text and chooses the cap's width, first by the exact key
 * text and then by the words in it.
 */
#include "settings/kivohotkeylabelprivate.h"

#include "settings/kivohotkeylabel.h"

#include <QHBoxLayout>

KivoHotKeyLabelPrivate::KivoHotKeyLabelPrivate(KivoHotKeyLabel *label)
    : q(label)
{
    // Built on the label, which thereby uses this layout and deletes it with itself.
    layout = new QHBoxLayout(label);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    widths = {{QStringLiteral("Page up"), 60}, {QStringLiteral("Page down"), 78}, {QStringLiteral("Fn+Up"), 52},
              {QStringLiteral("Fn+Down"), 68}, {QStringLiteral("Fn+Left"), 68},   {QStringLiteral("Fn+Right"), 68},
              {QStringLiteral("Home"), 48},    {QStringLiteral("End"), 34},       {QStringLiteral("Tab"), 34},
              {QStringLiteral("Enter"), 48},   {QStringLiteral("Space"), 48},     {QStringLiteral("Esc"), 34}};
}

int KivoHotKeyLabelPrivate::width(const QString &key) const
{
    // The lookup is exact and case-sensitive: "Page up" gives 60, "Ctrl+M" is not in the table and
    // gets 50 from the word test, and "F" matches nothing and gets 22.
    const auto known = widths.constFind(key);
    if (known != widths.constEnd())
        return *known;
    if (key.contains(QLatin1String("Command")))
        return 90;
    if (key.contains(QLatin1String("Ctrl")) || key.contains(QLatin1String("Delete")))
        return 50;
    return 22;
}
