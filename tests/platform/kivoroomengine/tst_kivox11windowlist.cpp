// The desktop's windows read through an X display of the test's own (Xvfb) on the xcb platform:
// the changes of followed windows, and the share picker's window pictures that follow them.
// unity-build: exclude

#include "platform/kivoroomengine/kivothumbnaillist.h"
#include "platform/kivoroomengine/kivox11windowlist.h"
#include "platform/kivoroomengine/kivomediatypes.h"
#include "platform/kivoroomengine/testing/kivoroomenginemediatesting.h"
#include "platform/oscompat/kivotimescale.h"

#include <QApplication>
#include <QProcess>
#include <QWidget>
#include <QtTest>

namespace {

// Shows a window of one colour on the display.
void paintWindow(QWidget &window, const QColor &colour)
{
    window.setStyleSheet(QStringLiteral("background: %1").arg(colour.name()));
    window.repaint();
}

QColor centreOf(const QImage &picture)
{
    return picture.isNull() ? QColor() : picture.pixelColor(picture.width() / 2, picture.height() / 2);
}

} // namespace

class TestKivoX11WindowList : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("no X display of the test's own (Xvfb missing)");
    }

    // A followed window counts as changed from the start and after each change of what it shows,
    // of its mapping, until it is read again; a window not followed always counts as changed.
    void followedWindowsChangeOnlyWhenTheyDo()
    {
        KivoX11WindowList list;
        QVERIFY(list.isOpen());
        QVERIFY(list.followsChanges());
        QWidget window;
        window.setGeometry(20, 20, 200, 120);
        paintWindow(window, Qt::red);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const quint32 handle = quint32(window.winId());
        QVERIFY(list.hasChanged(handle));
        list.follow({handle});
        QVERIFY(list.hasChanged(handle));

        // Read until the first paints are all in a read; then it stays unchanged (the listing is a
        // round trip to the display: the events of before it have arrived).
        QImage picture;
        QTRY_VERIFY([&] {
            if (list.hasChanged(handle))
                picture = list.image(handle);
            list.list();
            return !list.hasChanged(handle);
        }());
        QCOMPARE(centreOf(picture), QColor(Qt::red));
        list.list();
        QVERIFY(!list.hasChanged(handle));

        // A change of what it shows.
        paintWindow(window, Qt::blue);
        QTRY_VERIFY(list.hasChanged(handle));
        QTRY_COMPARE(centreOf(list.image(handle)), QColor(Qt::blue));

        // Unmapped: changed, and it has no picture.
        QTRY_VERIFY([&] {
            list.image(handle);
            list.list();
            return !list.hasChanged(handle);
        }());
        window.hide();
        QTRY_VERIFY(list.hasChanged(handle));
        QVERIFY(list.image(handle).isNull());

        // No longer followed: changed at every look.
        list.follow({});
        QVERIFY(list.hasChanged(handle));
        QVERIFY(list.hasChanged(handle));
    }

    // The share picker's picture of a registered window follows what the window shows and shows
    // the placeholder while the window is hidden.
    void pickerPicturesFollowTheWindow()
    {
        kivoSetTimeScale(0.01);
        QWidget window;
        window.setGeometry(40, 40, 300, 200);
        paintWindow(window, Qt::red);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        KivoThumbnailList thumbnails;
        thumbnails.setNotifying(true);
        QSignalSpy status(&thumbnails, &KivoThumbnailList::statusChanged);
        KivoRoomEngineMediaTesting::addWindowSource(&thumbnails, {{QStringLiteral("thumbnail_id"), 20},
                                                                  {QStringLiteral("handle"), qulonglong(window.winId())},
                                                                  {QStringLiteral("window_title"), QStringLiteral("Editor")},
                                                                  {QStringLiteral("isScreen"), false}});
        QVERIFY(thumbnails.registerThumbnail(77, 20, QRectF(0, 0, 176, 99), QRectF(0, 0, 720, 401)));
        const auto lastPicture = [&status] {
            QImage picture;
            for (const QList<QVariant> &signal : qAsConst(status)) {
                const QVariantMap bits = signal.at(1).toMap().value(QStringLiteral("image_bits")).toMap();
                if (signal.at(0).toInt() != kKivoThumbnailImage || bits.isEmpty())
                    continue;
                const QByteArray data = bits.value(QStringLiteral("bits")).toByteArray();
                picture = QImage(reinterpret_cast<const uchar *>(data.constData()),
                                 bits.value(QStringLiteral("width")).toInt(),
                                 bits.value(QStringLiteral("height")).toInt(), QImage::Format_ARGB32)
                              .copy();
            }
            return picture;
        };
        QTRY_COMPARE(centreOf(lastPicture()), QColor(Qt::red));
        paintWindow(window, Qt::blue);
        QTRY_COMPARE(centreOf(lastPicture()), QColor(Qt::blue));
        window.hide();
        QTRY_COMPARE(lastPicture(), KivoThumbnailList::placeholderPicture());
        window.show();
        QTRY_COMPARE(centreOf(lastPicture()), QColor(Qt::blue));
        kivoSetTimeScale(1.0);
    }
};

int main(int argc, char **argv)
{
    // An X display of the test's own: Xvfb writes its display number once it takes connections.
    QProcess server;
    server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                         QStringLiteral("0"), QStringLiteral("800x600x24"), QStringLiteral("-nolisten"),
                                         QStringLiteral("tcp")});
    QByteArray display;
    if (server.waitForStarted(10000)) {
        while (!display.endsWith('\n') && server.waitForReadyRead(10000))
            display += server.readAllStandardOutput();
    }
    bool known = false;
    display.trimmed().toInt(&known);
    if (known) {
        qputenv("DISPLAY", ":" + display.trimmed());
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    int result = 0;
    {
        QApplication app(argc, argv);
        TestKivoX11WindowList test;
        result = QTest::qExec(&test, argc, argv);
    }
    server.terminate();
    server.waitForFinished(10000);
    return result;
}

#include "tst_kivox11windowlist.moc"
