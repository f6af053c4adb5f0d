// The upgrade window: steps and progress, the finished look, sizes, refused closing, the close
// button and the tip and confirmation dialogs, which open over the window.

#include "app/kivouitexts.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "tests/support/kivocolourcontrast.h"
#include "upgrader/kivoupgradewindow.h"

#include <QAction>
#include <QDesktopServices>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QtTest>

using Kivo::Upgrade::KivoToolButton;
using Kivo::Upgrade::KivoUtilsTesting;

namespace {
// Drives a real KivoUpgradeWindow through its public calls and reads the outcome from child
// widgets found by object name, from the notices and dialogs KivoUtilsTesting reports, and from
// grabbed pixels. initTestCase loads the texts and redirects https links once; init then clears
// the recorded notices and links before each test and each data row. Every test builds its own
// window, so no window state carries over. Dialog positions are caught by FirstShownPlace, which
// has to exist before the call that opens the dialog.
constexpr int kUpgradeWindowFlags = 62;

// Where a window of that name is on the desktop when it is first shown.
class FirstShownPlace : public QObject
{
public:
    explicit FirstShownPlace(const QString &name)
        : m_name(name)
    {
        // Filtering on the application reaches widgets that do not exist yet, which is needed
        // because the dialog is created only inside the call under test.
        qApp->installEventFilter(this);
    }
    ~FirstShownPlace() override { qApp->removeEventFilter(this); }

    // A default QRect is invalid, which here means that no such window has been shown yet; tests
    // check isValid() to tell.
    QRect place;

protected:
    // Application filters run before the widget handles the event itself, so the place recorded is
    // the one set before the dialog's own show handling. A dialog moved only in its showEvent
    // would be recorded at its earlier place.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        // Once place is valid, later Show events are ignored, so the first position is kept.
        // isWindow() leaves out child widgets that carry the same object name, and the cast gives
        // null for objects that are not widgets.
        if (event->type() == QEvent::Show && !place.isValid() && widget && widget->isWindow()
            && widget->objectName() == m_name)
            place = widget->frameGeometry();
        // The event is only observed; returning true would swallow it and the widget would miss
        // its Show event.
        return false;
    }

private:
    QString m_name;
};
} // namespace

class TestKivoUpgradeWindow : public QObject
{
    Q_OBJECT

public slots:
    // QDesktopServices calls this slot by its name as a string, so renaming it means changing
    // initTestCase too. It stays out of the private slots, where Qt Test looks for test functions.
    void openUrl(const QUrl &url) { m_opened << url; }

private:
    QList<QUrl> m_opened;

    static QProgressBar *bar(KivoUpgradeWindow &w) { return w.findChild<QProgressBar *>(); }
    static KivoToolButton *button(KivoUpgradeWindow &w, const char *name)
    {
        return w.findChild<KivoToolButton *>(QString::fromLatin1(name));
    }
    static QString finishTip(KivoUpgradeWindow &w)
    {
        return w.findChild<QLabel *>(QStringLiteral("tip_finish"))->text();
    }

private slots:
    void initTestCase()
    {
        // Has to come before the first use of a kText_ value: the data functions build their
        // expected strings from them, and Qt Test calls those after initTestCase.
        initUiTexts();
        // Links opened with https land in m_opened instead of starting a browser.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "openUrl");
    }

    void init()
    {
        // Qt Test calls init before every data row too, so the tests can compare complete lists of
        // notices and links.
        KivoUtilsTesting::reset();
        m_opened.clear();
    }

    void formatSize_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("expected");
        // 1023 / 1024 is 0.999, which one decimal rounds to 1.0. KB is the smallest unit, so even
        // 0 bytes is shown as 0.0 KB.
        QTest::newRow("below one KB") << qint64(1023) << "1.0 " + kText_file_size_kb;
        QTest::newRow("one MB") << qint64(1048576) << "1.0 " + kText_file_size_mb;
        // 1610612736 / 1073741824 is exactly 1.5, with steps of 1024 between the units.
        QTest::newRow("one and a half GB") << qint64(1610612736) << "1.5 " + kText_file_size_gb;
        QTest::newRow("nothing") << qint64(0) << "0.0 " + kText_file_size_kb;
    }

    void formatSize()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, expected);
        QCOMPARE(KivoUpgradeWindow::formatSize(bytes, 1), expected);
    }

    void stepsAndFinishedLook()
    {
        KivoUpgradeWindow w(kUpgradeWindowFlags);
        QCOMPARE(w.objectName(), QStringLiteral("kivo_upgrade"));
        QCOMPARE(w.size(), QSize(400, 310));
        // This window is not shown in the test, so isVisible() would be false for every child.
        // isHidden() tells whether the button itself was hidden.
        QVERIFY(button(w, "upgrade_finish")->isHidden());

        w.setProgress(40);
        // Entering state 0 keeps the progress already set, while entering state 1 starts again
        // from 0.
        w.setState(0);
        QCOMPARE(bar(w)->value(), 40);
        w.setState(1);
        QCOMPARE(bar(w)->value(), 0);
        // 100 while downloading is only a full bar.
        w.setProgress(100);
        QVERIFY(finishTip(w).isEmpty());
        QVERIFY(button(w, "upgrade_finish")->isHidden());
        // The same rounding as in formatSize: 1023 bytes reads 1.0 KB and 1048576 reads 1.0 MB,
        // joined by a slash.
        w.onDownloadProgressBytesChanged(1023, 1048576);
        QStringList tips;
        // The labels are compared as a complete list in child order, so an extra label in the
        // container or a changed order fails the test.
        for (QLabel *label : w.findChild<QWidget *>(QStringLiteral("tip_container"))->findChildren<QLabel *>())
            tips << label->text();
        QCOMPARE(tips, (QStringList{kText_upgrade_downloading_step_p,
                                    "1.0 " + kText_file_size_kb + "/1.0 " + kText_file_size_mb}));

        w.setState(2);
        // Unlike state 1, state 2 does not put the bar back to 0.
        QCOMPARE(bar(w)->value(), 100);
        // The bar already stands at 100, so going to 50 first makes the next call a real change of
        // value. In state 2 reaching 100 brings up the finished look, which it did not do in state
        // 1.
        w.setProgress(50);
        w.setProgress(100);
        QCOMPARE(finishTip(w), kText_upgrade_install_finished_p);
        QVERIFY(button(w, "cancel_upgrade")->isHidden());
        QVERIFY(!button(w, "upgrade_finish")->isHidden());
    }

    void progressBarStaysInsideTheWindow_data()
    {
        QTest::addColumn<int>("shadow");
        QTest::newRow("no compositor: no shadow margin") << 0;
        QTest::newRow("compositor: shadow margin") << 16;
    }

    void progressBarStaysInsideTheWindow()
    {
        QFETCH(int, shadow);
        // Forced before the window is built, so that the window is constructed with this margin.
        // With 16 the expected size is 432 x 342.
        KivoUtilsTesting::forceBlurRadius(shadow);
        KivoUpgradeWindow w(kUpgradeWindowFlags);
        w.move(300, 200);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QProgressBar *progress = bar(w);
        QWidget *row = progress->parentWidget();
        // The layout may set the width only after the window is exposed, so it is polled before
        // the geometry is measured.
        QTRY_VERIFY(progress->width() > 0);
        const QRect place(progress->mapTo(row, QPoint(0, 0)), progress->size());
        // The row is the window's content, inside its shadow margin: the window is as much larger
        // than its 400 x 310 of content; the bar keeps 22 px from both of its edges, is 356 wide
        // and 4 high.
        QCOMPARE(w.size(), QSize(400 + 2 * shadow, 310 + 2 * shadow));
        QVERIFY2(row->rect().contains(place), qPrintable(QStringLiteral("bar %1+%2 in a row of %3")
                                                             .arg(place.x()).arg(place.width()).arg(row->width())));
        QCOMPARE(place.left(), 22);
        // QRect::right() is left + width - 1. With the bar at 22 and 356 wide it is 377, and 400 -
        // 1 - 377 gives 22.
        QCOMPARE(row->width() - 1 - place.right(), 22);
        QCOMPARE(place.width(), 356);
        QCOMPARE(place.height(), 4);
        // The same bar in window coordinates, which also take in the shadow margin around the row.
        QVERIFY(w.rect().contains(QRect(progress->mapTo(&w, QPoint(0, 0)), progress->size())));
    }

    // The picture at the top is shown whole (not cut at the window's edges), and the close mark
    // over it stands out from it.
    void pictureWholeAndCloseMarkPlain_data()
    {
        QTest::addColumn<int>("shadow");
        QTest::newRow("no compositor") << 0;
        QTest::newRow("compositor") << 16;
    }

    void pictureWholeAndCloseMarkPlain()
    {
        QFETCH(int, shadow);
        KivoUtilsTesting::forceBlurRadius(shadow);
        KivoUpgradeWindow w(kUpgradeWindowFlags);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QLabel *picture = nullptr;
        // The last label with a pixmap wins, so this relies on the window having a single picture;
        // a second one added later could be measured in its place.
        for (QLabel *label : w.findChildren<QLabel *>())
            if (!label->pixmap(Qt::ReturnByValue).isNull())
                picture = label;
        QVERIFY(picture);
        const QPixmap shown = picture->pixmap(Qt::ReturnByValue);
        // A pixmap's size is in device pixels and contentsRect in logical ones; dividing by the
        // ratio makes them comparable on scaled screens.
        const QSize size = shown.size() / shown.devicePixelRatio();
        QVERIFY2(picture->contentsRect().width() >= size.width() && picture->contentsRect().height() >= size.height(),
                 qPrintable(QStringLiteral("a picture of %1x%2 in a place of %3x%4")
                                .arg(size.width()).arg(size.height())
                                .arg(picture->contentsRect().width()).arg(picture->contentsRect().height())));

        auto *close = w.findChild<KivoToolButton *>(QStringLiteral("btn_close"));
        QVERIFY(close && close->isVisible());
        // Grabbed from the window and not from the button, because the picture behind the mark
        // belongs to another widget and would be missing from a grab of the button alone.
        const QImage mark = w.grab(QRect(close->mapTo(&w, QPoint()), close->size())).toImage();
        // the ground is the colour of the button's corner, the mark its pixel farthest from it
        const QColor ground = mark.pixelColor(1, 1);
        // 1 is the contrast of a colour with itself, so a mark that cannot be told from its ground
        // stays at 1 and fails the limit of 3.
        double best = 1;
        for (int y = 0; y < mark.height(); ++y)
            for (int x = 0; x < mark.width(); ++x)
                best = qMax(best, KivoColourContrast::ratio(mark.pixelColor(x, y), ground));
        QVERIFY2(best >= 3, qPrintable(QStringLiteral("the close mark stands %1:1 from the picture's %2")
                                           .arg(best, 0, 'f', 1).arg(ground.name())));
    }

    void closingRefusedWhileNotClosable()
    {
        KivoUpgradeWindow w(kUpgradeWindowFlags);
        w.show();
        w.setClosable(false);
        // close() returns false when the window refuses the close event. The refusal must also
        // tell the user why, through exactly one notice.
        QVERIFY(!w.close());
        QVERIFY(w.isVisible());
        QCOMPARE(KivoUtilsTesting::noticeTexts("text_hud"),
                 QStringList{kText_upgrade_tip_install_process_run_forbid_cancel_p});
        w.setClosable(true);
        QVERIFY(w.close());
    }

    void closeButton()
    {
        KivoUpgradeWindow w(kUpgradeWindowFlags);
        w.show();
        auto *close = w.findChild<KivoToolButton *>(QStringLiteral("btn_close"));
        QVERIFY(close);
        // Without a cancel action the window only goes down to the task bar.
        close->click();
        QVERIFY(w.isMinimized());

        QAction cancel;
        // The action belongs to the test and lives on the stack, so the window may trigger it but
        // must not delete it.
        QVERIFY(w.attachCancelAction(&cancel));
        QSignalSpy triggered(&cancel, &QAction::triggered);
        close->click();
        QCOMPARE(triggered.size(), 1);
        // The argument is the checked state, false for an action that is not checkable.
        QCOMPARE(triggered.first().first().toBool(), false);
        // Qt counts a minimised window as visible, so this rules out only that the click closed or
        // hid the window; with an action attached, closing is left to the action.
        QVERIFY(w.isVisible());
    }

    void tipDialog_data()
    {
        QTest::addColumn<bool>("openWebsite");
        QTest::newRow("with the web site") << true;
        QTest::newRow("without it") << false;
    }

    void tipDialog()
    {
        QFETCH(bool, openWebsite);
        KivoUpgradeWindow w(kUpgradeWindowFlags);
        w.setWebsite(QStringLiteral("https://example.org/download"));
        w.move(300, 200);
        w.setState(0);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Only visible labels count, so the window may either hide the checking text or replace
        // it.
        const auto saysChecking = [&w] {
            for (QLabel *label : w.findChildren<QLabel *>())
                if (label->isVisible() && label->text() == kText_upgrade_checking_step_p)
                    return true;
            return false;
        };
        QVERIFY(saysChecking());
        FirstShownPlace first(QStringLiteral("upgrade_dialog_common"));
        // The call has to return while the dialog is still open, since the checks and the click on
        // its button come after it.
        w.showTipDialog(QStringLiteral("something failed"), openWebsite);
        // The dialog is the check's outcome: the window below no longer says it is checking.
        QVERIFY(!saysChecking());
        // It opens over the middle of the window (a window manager may not move a shown dialog).
        QVERIFY(first.place.isValid());
        // Centres are whole pixels, so odd and even sizes can differ by rounding; a distance of 2
        // in x and y together allows for that.
        QVERIFY2((first.place.center() - w.frameGeometry().center()).manhattanLength() <= 2,
                 qPrintable(QStringLiteral("%1,%2").arg(first.place.x()).arg(first.place.y())));
        QCOMPARE(KivoUtilsTesting::noticeTexts("dialog"), QStringList{"something failed"});
        QVERIFY(KivoUtilsTesting::findDialog(QStringLiteral("upgrade_dialog_common"), &w));
        QVERIFY(KivoUtilsTesting::clickDialogButton(QStringLiteral("upgrade_dialog_common"), kText_confirm, &w));
        // Confirming the tip closes the upgrade window as well as the dialog. Polled, as this may
        // happen after the click returns.
        QTRY_VERIFY(!w.isVisible());
        // The website is opened only when asked for, and exactly once; otherwise the list must
        // stay empty.
        QCOMPARE(m_opened, openWebsite ? QList<QUrl>{QUrl("https://example.org/download")} : QList<QUrl>{});
    }

    // The installer's dialogs show their main button filled blue as the client's do (the
    // installer has no application sheet of the client's to draw it).
    void dialogButtonFilled()
    {
        KivoUpgradeWindow w(kUpgradeWindowFlags);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.showTipDialog(QStringLiteral("something failed"), false);
        QWidget *dialog = KivoUtilsTesting::findDialog(QStringLiteral("upgrade_dialog_common"), &w);
        QVERIFY(dialog);
        KivoToolButton *confirm = nullptr;
        for (KivoToolButton *button : dialog->findChildren<KivoToolButton *>())
            if (button->text() == kText_confirm)
                confirm = button;
        QVERIFY(confirm && confirm->isVisible());
        const QImage picture = confirm->grab().toImage();
        // Sampled near the left edge at half height, which keeps away from the corners and the
        // middle of the button.
        const QColor fill = picture.pixelColor(3, picture.height() / 2);
        // White and grey have equal red and blue, a difference of 0, so an unfilled button fails;
        // only a clearly blue fill exceeds 60.
        QVERIFY2(fill.blue() > fill.red() + 60, qPrintable(fill.name()));
        QVERIFY(KivoUtilsTesting::clickDialogButton(QStringLiteral("upgrade_dialog_common"), kText_confirm, &w));
    }

    void confirmDialog()
    {
        KivoUpgradeWindow w(kUpgradeWindowFlags);
        w.move(300, 200);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QStringList calls;
        // Both answers are given in the same window, so the second pass also shows that the dialog
        // can be opened again after a cancel.
        for (const QString &caption : {kText_cancel, kText_confirm}) {
            // A new recorder for each pass, since one keeps only the first place it sees.
            FirstShownPlace first(QStringLiteral("upgrade_dialog_common"));
            // The confirm callback comes first and the cancel callback second. Both capture calls
            // by reference, which works because the list outlives the dialogs.
            w.showConfirmDialog(QStringLiteral("title"), QStringLiteral("text"), [&] { calls << "confirm"; },
                                [&] { calls << "cancel"; });
            QVERIFY((first.place.center() - w.frameGeometry().center()).manhattanLength() <= 2);
            QVERIFY(KivoUtilsTesting::clickDialogButton(QStringLiteral("upgrade_dialog_common"), caption, &w));
            // The next pass looks the dialog up by the same name, so the old one has to be gone
            // first or the click could reach it.
            QTRY_VERIFY(!KivoUtilsTesting::findDialog(QStringLiteral("upgrade_dialog_common"), &w));
        }
        // Each button runs its own callback once and not the other. Unlike the tip dialog, either
        // answer leaves the window open.
        QCOMPARE(calls, (QStringList{"cancel", "confirm"}));
        QVERIFY(w.isVisible());
    }
};

// Widgets need a full QApplication, which this macro creates; FirstShownPlace installs its filter
// on it through qApp.
QTEST_MAIN(TestKivoUpgradeWindow)
#include "tst_kivoupgradewindow.moc"
