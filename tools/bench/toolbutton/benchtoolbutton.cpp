// Tool bars of KivoToolButtons painted again and again, against bare blits of the same icon
// pictures at the same places, in the same run. Two bars of eight buttons (icons, texts, one
// checked, one disabled): one with the icons at the skin's sizes, one with the icons at a size of
// their own (28 x 28). Per bar and pass, three phases of the same number of paints into an image
// of the bar's size:
//   buttons  the bar painted through its buttons (QWidget::render, the buttons' paint events);
//   bare     the icon pictures, made once, blitted at the buttons' icon places;
//   drawn    the icon pictures drawn from the skin's images at every paint, then blitted (what a
//            paint costs when its icons are made anew each time).
// Prints the CPU time per bar paint of each phase and the ratios buttons / bare and drawn / bare
// (the smallest of the passes).
//
//   QT_QPA_PLATFORM=offscreen build/bin/benchtoolbutton [paints per phase] [passes]

#include "platform/kivoutils/kivoskin.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/kivotoolbutton.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QVector>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

namespace {

const QStringList kIcons{QStringLiteral("microphone_device"), QStringLiteral("pure_video_camera"),
                         QStringLiteral("member"),            QStringLiteral("invite"),
                         QStringLiteral("settings"),          QStringLiteral("speaker_device"),
                         QStringLiteral("seat_camera"),       QStringLiteral("general_close")};
const QSize kOwnIconSize(28, 28);

double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

struct Bar
{
    QWidget widget;
    QVector<KivoToolButton *> buttons;

    explicit Bar(bool ownSize)
    {
        auto *layout = new QHBoxLayout(&widget);
        layout->setContentsMargins(4, 4, 4, 4);
        layout->setSpacing(2);
        for (int i = 0; i < kIcons.size(); ++i) {
            auto *button = new KivoToolButton(kIcons.at(i), &widget);
            if (ownSize)
                button->setIconSize(kOwnIconSize);
            if (i % 2 == 0) {
                button->setText(QStringLiteral("Tool %1").arg(i));
                button->setIconAlignment(Qt::AlignTop);
            }
            button->setCheckable(i == 2);
            button->setChecked(i == 2);
            button->setEnabled(i != 5);
            button->setMinimumSize(56, 56);
            layout->addWidget(button);
            buttons.append(button);
        }
        widget.adjustSize();
        layout->activate();
    }

    // Where each button paints its icon, in the bar.
    QRect iconPlace(const KivoToolButton *button) const
    {
        return button->iconRect().translated(button->geometry().topLeft());
    }
};

QImage barImage(const Bar &bar)
{
    const qreal dpr = qApp->devicePixelRatio();
    QImage image(bar.widget.size() * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    return image;
}

// CPU seconds per paint of `paints` runs of paint into a cleared image.
double timed(QImage &image, int paints, const std::function<void(QImage &)> &paint)
{
    const double start = cpuSeconds();
    for (int i = 0; i < paints; ++i) {
        image.fill(Qt::transparent);
        paint(image);
    }
    return (cpuSeconds() - start) / paints;
}

struct Figures
{
    double buttons = 1e9;
    double bare = 1e9;
    double drawn = 1e9;
};

void measure(Bar &bar, int paints, Figures &figures)
{
    QImage image = barImage(bar);
    QVector<QPixmap> made;
    for (const KivoToolButton *button : qAsConst(bar.buttons))
        made.append(KivoThemer::instance()->truncateIcon(button->iconName(), button->currentIconMode(),
                                                         button->effectiveIconSize()));
    const double buttons = timed(image, paints, [&bar](QImage &target) {
        bar.widget.render(&target, QPoint(), QRegion(), QWidget::DrawChildren);
    });
    const double bare = timed(image, paints, [&bar, &made](QImage &target) {
        QPainter painter(&target);
        for (int i = 0; i < bar.buttons.size(); ++i)
            painter.drawPixmap(bar.iconPlace(bar.buttons.at(i)), made.at(i));
    });
    const qreal dpr = qApp->devicePixelRatio();
    const double drawn = timed(image, paints, [&bar, dpr](QImage &target) {
        QPainter painter(&target);
        for (const KivoToolButton *button : qAsConst(bar.buttons)) {
            const QIcon::Mode mode = button->currentIconMode();
            const QPixmap picture = KivoSkin::paint(button->iconName(), mode, button->effectiveIconSize(), dpr,
                                                    KivoThemer::instance()->iconColor(mode));
            painter.drawPixmap(bar.iconPlace(button), picture);
        }
    });
    figures.buttons = std::min(figures.buttons, buttons);
    figures.bare = std::min(figures.bare, bare);
    figures.drawn = std::min(figures.drawn, drawn);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int paints = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 2000;
    const int passes = argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 3;

    Bar skinSize(false);
    Bar ownSize(true);
    Figures skinFigures;
    Figures ownFigures;
    for (int pass = 0; pass < passes; ++pass) {
        measure(skinSize, paints, skinFigures);
        measure(ownSize, paints, ownFigures);
    }
    std::printf("%d buttons per bar, %d paints per phase, %d passes, device pixel ratio %.2f\n",
                int(kIcons.size()), paints, passes, double(app.devicePixelRatio()));
    std::printf("%-24s %12s %12s %12s %14s %14s\n", "bar", "buttons us", "bare us", "drawn us", "buttons/bare",
                "drawn/bare");
    const auto row = [](const char *name, const Figures &f) {
        std::printf("%-24s %12.1f %12.1f %12.1f %14.2f %14.2f\n", name, f.buttons * 1e6, f.bare * 1e6, f.drawn * 1e6,
                    f.buttons / f.bare, f.drawn / f.bare);
    };
    row("icons at skin size", skinFigures);
    row("icons at 28 x 28", ownFigures);
    return 0;
}
