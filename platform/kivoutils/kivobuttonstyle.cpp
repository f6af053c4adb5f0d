#include "platform/kivoutils/kivobuttonstyle.h"

#include <QHash>
#include <QObject>
#include <QWidget>

KIVO_UTILS_BEGIN_NAMESPACE

namespace {
QHash<const QWidget *, KivoButtonStyle::DrawFunc> &registry()
{
    static QHash<const QWidget *, KivoButtonStyle::DrawFunc> map;
    return map;
}
} // namespace

void KivoButtonStyle::registerDrawFunc(QWidget *button, const DrawFunc &func)
{
    if (!button)
        return;
    auto &map = registry();
    if (!func) {
        map.remove(button);
        return;
    }
    const bool known = map.contains(button);
    map.insert(button, func);
    if (!known) {
        QObject::connect(button, &QObject::destroyed, [button]() { registry().remove(button); });
    }
    button->update();
}

KivoButtonStyle::DrawFunc KivoButtonStyle::drawFunc(const QWidget *button)
{
    return registry().value(button);
}

KIVO_UTILS_END_NAMESPACE
