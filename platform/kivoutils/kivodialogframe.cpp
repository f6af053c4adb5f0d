#include "platform/kivoutils/kivodialogframe.h"

#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivowindowshadoweffect.h"
#include "platform/oscompat/kivoscreens.h"

#include <QEvent>
#include <QLabel>
#include <QPainterPath>
#include <QVBoxLayout>

KIVO_UTILS_BEGIN_NAMESPACE

KivoDialogFrame::KivoDialogFrame(QWidget *window, const QString &objectName)
    : QFrame(window)
{
    setObjectName(objectName);
    const int shadow = KivoWindowShadowEffect::toLimitedBlurRadius(kShadowRadius, false);
    // The window's margins hold the shadow and let the desktop show through at the frame's
    // corners; the effect paints the window's background under the frame, white and square
    // where nothing composes.
    auto *outer = new QVBoxLayout(window);
    outer->setContentsMargins(shadow, shadow, shadow, shadow);
    outer->setSpacing(0);
    outer->addWidget(this);
    KivoWindowShadowEffect *effect = KivoWindowShadowEffect::decorate(window, shadow, this);
    effect->setBackgroundColor(KivoThemer::instance()->themeColor(QStringLiteral("$clr_window"), Qt::white));
    effect->setBackgroundRadius(kFrameRadius);
    // Without a compositor nothing shows through the corners: the window's own shape is cut.
    if (shadow == 0)
        window->installEventFilter(this);
}

QRegion KivoDialogFrame::roundedShape(const QSize &size, int radius)
{
    // a pixel outside the frame's edge, so that the shape's steps never cut into the edge's line
    QPainterPath outline;
    outline.addRoundedRect(QRectF(QPointF(-1, -1), QSizeF(size) + QSizeF(2, 2)), radius + 1, radius + 1);
    return QRegion(outline.toFillPolygon().toPolygon());
}

bool KivoDialogFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        parentWidget()->setMask(roundedShape(parentWidget()->size(), kFrameRadius));
    return QFrame::eventFilter(watched, event);
}

KivoDialogFrame::~KivoDialogFrame() = default;

QLabel *KivoDialogFrame::titleLabel(const QString &text, const QString &objectName, int pixelSize, QWidget *parent)
{
    auto *title = new QLabel(text, parent);
    title->setObjectName(objectName);
    title->setTextFormat(Qt::PlainText);
    QFont font = title->font();
    font.setBold(true);
    font.setPixelSize(pixelSize);
    title->setFont(font);
    return title;
}

void KivoDialogFrame::styleButton(KivoToolButton *button, bool primary)
{
    button->setProperty("dialog_button", primary ? QStringLiteral("primary") : QStringLiteral("secondary"));
    button->setButtonContentsMargins(12, 0, 12, 0);
}

void KivoDialogFrame::centreOverOwner(QWidget *dialog, QWidget *owner)
{
    if (!dialog)
        return;
    QRect area = owner ? owner->window()->frameGeometry() : QRect();
    if (area.isEmpty())
        area = KivoScreens::primaryScreen().availableGeometry;
    QRect placed(QPoint(0, 0), dialog->frameGeometry().size());
    placed.moveCenter(area.center());
    dialog->move(placed.topLeft());
}

KIVO_UTILS_END_NAMESPACE
