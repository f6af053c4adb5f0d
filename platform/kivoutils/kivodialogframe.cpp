#include "platform/kivoutils/kivodialogframe.h"

#include "platform/kivoutils/kivothemer.h"
#include "platform/oscompat/kivoscreens.h"
#include "platform/kivoutils/kivowindowshadoweffect.h"

#include <QVBoxLayout>

KIVO_UTILS_BEGIN_NAMESPACE

KivoDialogFrame::KivoDialogFrame(QWidget *window, const QString &objectName)
    : QFrame(window)
    , m_shadow(KivoWindowShadowEffect::toLimitedBlurRadius(kShadowRadius, false))
{
    setObjectName(objectName);
    // The window's margins hold the shadow and let the desktop show through at the frame's
    // corners; the effect paints the window's background under the frame, white and square
    // where nothing composes.
    auto *outer = new QVBoxLayout(window);
    outer->setContentsMargins(m_shadow, m_shadow, m_shadow, m_shadow);
    outer->setSpacing(0);
    outer->addWidget(this);
    KivoWindowShadowEffect *effect = KivoWindowShadowEffect::decorate(window, m_shadow, this);
    effect->setBackgroundColor(KivoThemer::instance()->themeColor(QStringLiteral("$clr_window"), Qt::white));
    effect->setBackgroundRadius(kFrameRadius);
}

KivoDialogFrame::~KivoDialogFrame() = default;

int KivoDialogFrame::shadowMargin() const
{
    return m_shadow;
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
