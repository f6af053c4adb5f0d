#pragma once
// What the room controllers and the account-bound controllers share about their main view: the
// configuration read from the resource ":/config/<skin>", the hidden widget-library window made
// from the view parameters, and showing the view inside a given widget.

#include <QSize>
#include <QString>
#include <QVariantList>

class KivoWindow;
class QWidget;

// A JSON array gives one variant per element, a JSON object a list of one variant map. A
// missing or unreadable resource, a parse error or any other document gives an empty list.
QVariantList kivoReadControllerConfig(const QString &skin);

// A hidden KivoWindow named after the skin. Its aspect-ratio flag is 1, or 2 with a fixed
// aspect size (neither empty nor null, which the window then keeps), plus 4 for a custom layout;
// its title bar, when it has one, is shown only with showTitle.
KivoWindow *kivoMakeControllerWindow(const QString &skin, int windowFlags, QWidget *parentWidget, bool showTitle,
                                     const QSize &aspectRatio, bool customLayout);

// Re-parents the view to the widget (a no-op for its present parent), shows it and keeps it
// centred in its bounding area.
void kivoShowControllerViewIn(QWidget *view, QWidget *parentWidget);
