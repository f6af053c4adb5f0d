// The key caps of the hot-key window on a screen with a fractional scale factor (a 100 dpi screen
// gives 100/96): every edge of their frames shows on the screen.
#include "platform/kivoutils/kivothemer.h"
#include "settings/kivohotkeylabel.h"
#include "settings/kivohotkeywindow.h"

#include <QtTest>

#include <QApplication>
#include <QLabel>
#include <QPointer>

namespace {

// The edges of the widget's rectangle that its window's picture does not show: along the middle
// half of an edge, the pixels at the edge (a device pixel either side) stay as light as the
// window's white.
QStringList missingEdges(const QWidget *widget)
{
    QWidget *window = widget->window();
    const QImage shot = window->grab().toImage();
    const qreal ratio = shot.devicePixelRatio();
    const QRectF r(QRectF(widget->mapTo(window, QPoint()), widget->size()).topLeft() * ratio,
                   QSizeF(widget->size()) * ratio);
    const auto darkest = [&shot](int x, int y) {
        int gray = 255;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (shot.valid(x + dx, y + dy))
                    gray = qMin(gray, qGray(shot.pixel(x + dx, y + dy)));
        return gray;
    };
    // the share of the points along the edge where a line shows
    const auto shown = [&](bool across, int fixed, qreal from, qreal to) {
        int points = 0;
        int dark = 0;
        for (int along = qCeil(from); along <= qFloor(to); ++along, ++points) {
            const int gray = across ? darkest(along, fixed) : darkest(fixed, along);
            if (gray < 230)
                ++dark;
        }
        return points > 0 && dark * 10 >= points * 9;
    };
    const qreal quarterW = r.width() / 4;
    const qreal quarterH = r.height() / 4;
    QStringList missing;
    if (!shown(false, qFloor(r.left()), r.top() + quarterH, r.bottom() - quarterH))
        missing << QStringLiteral("left");
    if (!shown(true, qFloor(r.top()), r.left() + quarterW, r.right() - quarterW))
        missing << QStringLiteral("top");
    if (!shown(false, qCeil(r.right()) - 1, r.top() + quarterH, r.bottom() - quarterH))
        missing << QStringLiteral("right");
    if (!shown(true, qCeil(r.bottom()) - 1, r.left() + quarterW, r.right() - quarterW))
        missing << QStringLiteral("bottom");
    return missing;
}

} // namespace

class TestKivoHotKeyCapsScaled : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(qApp->devicePixelRatio() > 1.0 && qApp->devicePixelRatio() < 1.1);
        // the skin as the program's start-up applies it
        QApplication::setFont(KivoThemer::instance()->applicationFont());
        qApp->setStyleSheet(KivoThemer::instance()->applicationStyleSheet());
    }

    // Every key cap of the hot-key window.
    void hotKeyCaps()
    {
        QObject owner;
        QPointer<KivoHotKeyWindow> window = new KivoHotKeyWindow(&owner, 2);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QList<KivoHotKeyLabel *> caps = window->findChildren<KivoHotKeyLabel *>();
        QVERIFY(caps.size() > 20);
        QStringList faults;
        for (KivoHotKeyLabel *cap : caps) {
            const QStringList missing = missingEdges(cap);
            if (!missing.isEmpty())
                faults << QStringLiteral("%1 at %2,%3 (no %4 edge)")
                              .arg(cap->findChild<QLabel *>()->text())
                              .arg(cap->mapTo(window, QPoint()).x())
                              .arg(cap->mapTo(window, QPoint()).y())
                              .arg(missing.join(QStringLiteral(", ")));
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
        delete window;
    }
};

int main(int argc, char *argv[])
{
    // As the program runs on a 100 dpi screen: its scale factor is not rounded.
    qputenv("QT_SCALE_FACTOR", "1.0417");
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication app(argc, argv);
    TestKivoHotKeyCapsScaled test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_kivohotkeycapsscaled.moc"
