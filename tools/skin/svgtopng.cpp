// rilo-svgtopng <in.svg> <out.png> <width> [<height>]: the SVG drawn into a transparent PNG of
// that size (height: the SVG's own aspect when left out). Runs without a display.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char **argv)
{
    // Must be set before the application object, which picks its platform plugin when it is
    // constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: rilo-svgtopng <in.svg> <out.png> <width> [<height>]\n");
        return 2;
    }
    QSvgRenderer renderer(args.at(1));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "cannot read %s\n", qUtf8Printable(args.at(1)));
        return 1;
    }
    const int width = args.at(3).toInt();
    const QSizeF own = renderer.viewBoxF().size();
    // A view box of 48x24 with width 200 gives height 100; one without a width gives a square. An
    // explicit height stretches the drawing to fit.
    const int height = args.size() > 4 ? args.at(4).toInt()
                                       : qRound(width * (own.width() > 0 ? own.height() / own.width() : 1.0));
    // Also catches arguments that are not numbers, since toInt() returns 0 for them.
    if (width <= 0 || height <= 0) {
        std::fprintf(stderr, "bad size\n");
        return 2;
    }
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // The image starts with undefined pixels, and the SVG may not cover them all.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, width, height));
    // Ends the drawing on the image before it is saved.
    painter.end();
    if (!image.save(args.at(2), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qUtf8Printable(args.at(2)));
        return 1;
    }
    return 0;
}
