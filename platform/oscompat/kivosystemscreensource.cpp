/*
 * Turns Qt's QScreen objects and their signals into KivoScreenInfo values and the signals of a
 * screen source. The constructor follows the screens already there and each one added later, while
 * queries read QGuiApplication afresh and cache nothing.
 */
#include "platform/oscompat/kivosystemscreensource.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

KivoSystemScreenSource::KivoSystemScreenSource(QObject *parent)
    : KivoScreenSource(parent)
{
    // Checked once: a source made before the QGuiApplication exists stays without connections and
    // reports no changes.
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app)
        return;
    for (QScreen *screen : QGuiApplication::screens())
        follow(screen);
    connect(app, &QGuiApplication::screenAdded, this, [this](QScreen *screen) {
        follow(screen);
        emit screenAdded(infoOf(screen));
    });
    connect(app, &QGuiApplication::screenRemoved, this, [this](QScreen *screen) {
        // The info is a copy of the values, so receivers do not depend on the QScreen, which goes
        // away after this signal.
        emit screenRemoved(infoOf(screen));
    });
    connect(app, &QGuiApplication::primaryScreenChanged, this,
            [this](QScreen *screen) { emit primaryScreenChanged(infoOf(screen)); });
}

void KivoSystemScreenSource::follow(QScreen *screen)
{
    // The captured pointer is used only in answer to the screen's own signals, while it is alive.
    // One reconfiguration can emit screenChanged several times.
    const auto changed = [this, screen]() { emit screenChanged(infoOf(screen)); };
    connect(screen, &QScreen::geometryChanged, this, changed);
    connect(screen, &QScreen::availableGeometryChanged, this, changed);
    connect(screen, &QScreen::physicalDotsPerInchChanged, this, changed);
}

KivoScreenInfo KivoSystemScreenSource::infoOf(const QScreen *screen)
{
    KivoScreenInfo info;
    // Qt passes a null primary screen when no screen is left; receivers then get the null info.
    if (!screen)
        return info;
    info.name = screen->name();
    info.geometry = screen->geometry();
    info.availableGeometry = screen->availableGeometry();
    info.devicePixelRatio = screen->devicePixelRatio();
    return info;
}

QList<KivoScreenInfo> KivoSystemScreenSource::screens() const
{
    QList<KivoScreenInfo> result;
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return result;
    for (const QScreen *screen : QGuiApplication::screens())
        result.append(infoOf(screen));
    return result;
}

int KivoSystemScreenSource::primaryIndex() const
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return -1;
    // A null primary screen is not in the list, so indexOf() gives -1.
    return QGuiApplication::screens().indexOf(QGuiApplication::primaryScreen());
}

QPoint KivoSystemScreenSource::cursorPosition() const
{
    return QCursor::pos();
}
