/*
 * Prepares a controller's main view in three separate steps: reading its configuration list,
 * making a hidden window and later showing the view inside a widget. The steps share no state, so
 * a caller can use any of them alone.
 */
#include "app/kivocontrollersupport.h"

#include "platform/kivoutils/kivotitlebar.h"
#include "platform/kivoutils/kivowindow.h"
#include "platform/oscompat/kivojsonreader.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace {
// Aspect-ratio flag values of the widget library's window.
constexpr int kAspectFree = 1;
constexpr int kAspectFixed = 2;
constexpr int kAspectCustomLayout = 4;
} // namespace

QVariantList kivoReadControllerConfig(const QString &skin)
{
    QFile file(QStringLiteral(":/config/%1").arg(skin));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QJsonParseError error;
    const QJsonDocument document = KivoJsonReader::read(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError)
        return {};
    if (document.isArray())
        return document.array().toVariantList();
    if (document.isObject())
        return QVariantList{document.object().toVariantMap()};
    return {};
}

KivoWindow *kivoMakeControllerWindow(const QString &skin, int windowFlags, QWidget *parentWidget, bool showTitle,
                                     const QSize &aspectRatio, bool customLayout)
{
    const bool aspect = !aspectRatio.isEmpty() && !aspectRatio.isNull();
    // The first two flags exclude each other and the layout flag adds to either: a 16 by 9 ratio
    // with custom layout gives 2 | 4 = 6.
    const int aspectFlag = (aspect ? kAspectFixed : kAspectFree) | (customLayout ? kAspectCustomLayout : 0);
    auto *window = new KivoWindow(skin, windowFlags, parentWidget, aspectFlag);
    if (KivoTitleBar *titleBar = window->titleBar())
        titleBar->setVisible(showTitle);
    if (aspect)
        window->setFixedAspectRatio(aspectRatio);
    window->hide();
    return window;
}

void kivoShowControllerViewIn(QWidget *view, QWidget *parentWidget)
{
    view->setParent(parentWidget);
    // setParent() hides a widget when it gets a new parent, so show() has to follow.
    view->show();
    // A view of another class is shown but not centred.
    if (auto *widget = qobject_cast<KivoWidget *>(view))
        widget->keepInBoundingCenter(true);
}
