/*
 * Lays a translucent mask over a parent widget and centres a content widget on it. The static
 * helpers do the work, so widgets that are not subclasses can use them too.
 */
#include "clouddisk/kivomaskpopup.h"

#include <QColor>
#include <QPainter>

namespace {
const QColor kMaskColor(0, 0, 0, 128);
}

// A parent that is not a widget becomes null here, and popup then does nothing.
KivoMaskPopup::KivoMaskPopup(const QString &objectName, QObject *parent)
    : KivoWidget(objectName, qobject_cast<QWidget *>(parent))
{
    setAttribute(Qt::WA_TranslucentBackground, true);
    setPanel(true);
    hide();
}

KivoMaskPopup::~KivoMaskPopup() = default;

void KivoMaskPopup::popup()
{
    placeOverParent(this, contentWidget());
}

bool KivoMaskPopup::placeOverParent(QWidget *popup, QWidget *content)
{
    QWidget *parent = popup ? popup->parentWidget() : nullptr;
    if (!parent || !content)
        return false;
    popup->resize(parent->size());
    const QPoint centre = popup->rect().center();
    // For a parent of 800 x 600 the centre is (399, 299), so content of 340 x 294 goes to (229,
    // 152).
    content->move(centre.x() - content->width() / 2, centre.y() - content->height() / 2);
    popup->show();
    popup->raise();
    return true;
}

void KivoMaskPopup::paintMask(QWidget *popup)
{
    QPainter painter(popup);
    painter.fillRect(popup->rect(), kMaskColor);
}

void KivoMaskPopup::paintEvent(QPaintEvent *event)
{
    paintMask(this);
    KivoWidget::paintEvent(event);
}
