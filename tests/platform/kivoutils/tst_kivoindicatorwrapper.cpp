/*
 * Exercises the notices, message boxes and dialogs that KivoIndicatorWrapper puts over a widget.
 * Checks read the records kept by KivoUtilsTesting, query the widgets themselves, or grab them and
 * sample pixels. Message boxes are answered in two ways: from a scripted queue, or in a real modal
 * loop that a zero timer ends from inside. Data-driven tests come in pairs, where the _data slot
 * fills the rows and QtTest runs the slot of the same name once per row. One QApplication serves
 * the whole run, so a test that changes the application's style sheet or font keeps the old value
 * and puts it back.
 */
#include "platform/kivoutils/kivodialog.h"
#include "platform/kivoutils/kivodialogframe.h"
#include "platform/kivoutils/kivoindicator.h"
#include "platform/kivoutils/kivoindicatorwrapper.h"
#include "platform/kivoutils/kivomessagebox.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/kivotipdialog.h"
#include "platform/kivoutils/kivotitlebar.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/kivowindow.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "platform/oscompat/kivotimescale.h"

#include <QAction>
#include <QActionGroup>
#include <QFrame>
#include <QLabel>
#include <QScreen>
#include <QtTest>
#include <memory>

class TestKivoIndicatorWrapper : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before every test function and again before every row of a data-driven
    // one.
    void init()
    {
        // Tests count records from zero, such as exactly two in noticesAreRecordedAndHudsFade, so
        // records left over from an earlier test would break them.
        KivoUtilsTesting::reset();
        // Durations shrink to a hundredth: a 3000 ms notice is due to go after about 30 ms, well
        // within the 2000 ms that the waits below allow.
        kivoSetTimeScale(0.01);
    }

    // Scripted boxes return at once. An empty queue answers 0, otherwise answers are taken in the
    // order they were added, and every box still leaves a record of its text, buttons and target.
    void messageBoxAnswersComeFromTheQueue()
    {
        QWidget parent;
        // Has to come before the first box: without it the call would enter a modal loop, with
        // nobody there to click.
        KivoUtilsTesting::setScriptedMessageBoxes(true);
        // empty queue: confirmed
        QCOMPARE(int(KivoIndicatorWrapper::showMessageBox(&parent, "Leave the meeting?", "Leave", "Stay")), 0);
        // Both kinds of box draw on this one queue: the 1 goes to showMessageBox as cancelled, the
        // 0 to showConfirmMessageBox as confirmed, and nothing is left pending.
        KivoUtilsTesting::enqueueMessageBoxAnswer(1);
        KivoUtilsTesting::enqueueMessageBoxAnswer(0);
        QCOMPARE(KivoIndicatorWrapper::showMessageBox(&parent, "first"), KivoMessageBoxCancelled);
        QCOMPARE(KivoIndicatorWrapper::showConfirmMessageBox(&parent, "second", "OK"), KivoMessageBoxConfirmed);
        QCOMPARE(KivoUtilsTesting::pendingMessageBoxAnswers(), 0);

        // Three boxes were shown, but confirm boxes are recorded under a kind of their own. So
        // index 0 is the box answered from the empty queue and index 1 is "first".
        const QList<KivoNoticeRecord> boxes = KivoUtilsTesting::notices(QStringLiteral("message_box"));
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes.at(0).text, QStringLiteral("Leave the meeting?"));
        QCOMPARE(boxes.at(0).buttons, (QStringList{"Leave", "Stay"}));
        QCOMPARE(boxes.at(0).target.data(), &parent);
        // empty captions get the library's defaults
        QCOMPARE(boxes.at(1).buttons, (QStringList{KivoMessageBox::defaultConfirmText(), KivoMessageBox::defaultCancelText()}));
        QCOMPARE(KivoUtilsTesting::noticeTexts(QStringLiteral("confirm_message_box")), QStringList{"second"});
    }

    // Each show call blocks until its box closes, so whatever ends it is queued beforehand as a
    // zero timer and runs inside the box's own event loop. The three rounds end a box by closing
    // all of them, by a click on the confirm button, and by hiding through the parent.
    void realMessageBoxIsModalAndClosedFromCode()
    {
        QWidget parent;
        parent.resize(400, 300);
        parent.show();
        // a real modal loop: closing every instance from a timer ends it with a non-zero answer
        QTimer::singleShot(0, [] { KivoIndicatorWrapper::hideAllMessageBox(); });
        QCOMPARE(KivoIndicatorWrapper::showMessageBox(&parent, "text"), KivoMessageBoxClosed);
        QTimer::singleShot(0, [] {
            // While the loop runs, the open box is already listed in instances(), which is how
            // code without a pointer to it reaches its buttons.
            const QList<KivoMessageBox *> boxes = KivoMessageBox::instances();
            QCOMPARE(boxes.size(), 1);
            boxes.first()->confirmButton()->click();
        });
        QCOMPARE(KivoIndicatorWrapper::showMessageBox(&parent, "text"), KivoMessageBoxConfirmed);
        // Hides by parent rather than all at once, and shows that a confirm box closed from code
        // also answers KivoMessageBoxClosed, not a button's value.
        QTimer::singleShot(0, [&parent] { KivoIndicatorWrapper::hideMessageBox(&parent); });
        QCOMPARE(KivoIndicatorWrapper::showConfirmMessageBox(&parent, "text"), KivoMessageBoxClosed);
        QVERIFY(KivoMessageBox::instances().isEmpty());
    }

    // Follows an embedded dialog from showDialog through the init hook to a click found by
    // caption, which reaches the handler with the button and the check box state. A second dialog,
    // shown without handler or param, is taken down by hideDialog instead.
    void dialogButtonHookCallsHandlerWithCaptionAndOption()
    {
        QWidget parent;
        parent.resize(640, 480);
        parent.show();
        KivoIndicatorWrapper::DialogParam param;
        QCOMPARE(param.objectName, QStringLiteral("dialog_room"));
        // Lookups go by this name while the widget's object name stays dialog_room. The second
        // dialog below has no name set and is found as dialog_room.
        param.dialogName = QStringLiteral("leave_dialog");
        param.titleText = QStringLiteral("Leave");
        param.checkBoxText = QStringLiteral("End for everyone");
        bool initRan = false;
        param.initFunc = [&](QWidget *d) { initRan = d != nullptr; };
        QString clickedText;
        bool clickedOption = false;
        int calls = 0;
        QWidget *dialog = KivoIndicatorWrapper::showDialog(
            &parent, "Leave the meeting?", {"Cancel", "Leave"},
            [&](KivoToolButton *b, bool option) {
                ++calls;
                clickedText = b->text();
                clickedOption = option;
                // The dialog has stopped counting as shown before its handler runs, so code in a
                // handler must not expect hasDialog to find it.
                QVERIFY(!KivoIndicatorWrapper::hasDialog(&parent, "leave_dialog"));
            },
            param);
        QVERIFY(dialog);
        QVERIFY(initRan);
        QCOMPARE(dialog->parentWidget(), &parent); // a child frame, not a window
        QCOMPARE(dialog->objectName(), QStringLiteral("dialog_room"));
        QVERIFY(KivoIndicatorWrapper::hasDialog(&parent, "leave_dialog"));
        QVERIFY(KivoIndicatorWrapper::hasDialog(&parent));
        QVERIFY(!KivoIndicatorWrapper::hasDialog(&parent, "other"));
        // An unknown caption gives false and reaches no handler, which is why calls is 1 and not 2
        // after the next click.
        QVERIFY(!KivoUtilsTesting::clickDialogButton("leave_dialog", "No such caption"));
        // The true here is the check box state; it must arrive in the handler as its option
        // argument.
        QVERIFY(KivoUtilsTesting::clickDialogButton("leave_dialog", "Leave", true, &parent));
        QCOMPARE(calls, 1);
        QCOMPARE(clickedText, QStringLiteral("Leave"));
        QVERIFY(clickedOption);
        QVERIFY(!KivoIndicatorWrapper::hasDialog(&parent, "leave_dialog"));
        // The dialog object may outlive its click by some turns of the event loop, hence a wait
        // here where hasDialog above is checked at once.
        QTRY_VERIFY(KivoDialog::instances().isEmpty());

        // empty handler, hidden by name
        KivoIndicatorWrapper::showDialog(&parent, "Loading failed", {"Retry"});
        QVERIFY(KivoIndicatorWrapper::hasDialog(&parent, "dialog_room"));
        KivoIndicatorWrapper::hideDialog(&parent);
        // No wait is needed: hiding takes effect for hasDialog before hideDialog returns.
        QVERIFY(!KivoIndicatorWrapper::hasDialog(&parent));
        QCOMPARE(KivoUtilsTesting::notices("dialog").size(), 2);
        QCOMPARE(KivoUtilsTesting::notices("dialog").first().buttons, (QStringList{"Cancel", "Leave"}));
    }

    // What the user sees of a question's buttons: the rightmost, the answer the question is
    // about, is a blue button with white text; the others are white buttons with a frame.
    void questionsShowTheirMainChoiceBlueAndTheOthersFramed_data()
    {
        // The kind picks which widget the test builds. Captions are listed from left to right as
        // seen on screen, so the last one is the main choice.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("captions");
        QTest::newRow("message box") << "messagebox" << QStringList{"Cancel", "Sign out"};
        QTest::newRow("confirm message box") << "messagebox" << QStringList{"OK"};
        QTest::newRow("dialog: leave") << "dialog" << QStringList{"Cancel", "Confirm"};
        QTest::newRow("dialog: host's end") << "dialog" << QStringList{"Cancel", "Leave", "End meeting"};
        QTest::newRow("dialog: one choice") << "dialog" << QStringList{"I got it"};
        QTest::newRow("tip dialog: stop screen share") << "tip" << QStringList{"Cancel", "Confirm"};
    }

    // Builds the question for the row, puts its buttons in screen order, then compares captions,
    // the dialog_button property and sampled pixels. The last button must be primary, all others
    // secondary.
    void questionsShowTheirMainChoiceBlueAndTheOthersFramed()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, captions);
        // The skin must be in force before the widgets are built and grabbed; the previous sheet
        // goes back on the last line of the test.
        const QString appSheet = qApp->styleSheet();
        qApp->setStyleSheet(KivoThemer::instance()->applicationStyleSheet());
        QWidget parent;
        parent.resize(640, 480);
        parent.show();
        // Holds the message box or the tip dialog, but not the embedded dialog, which is left to
        // its parent and hideDialog. Being declared after parent, it is destroyed first, so a box
        // that is also a child of parent is deleted just once.
        QScopedPointer<QWidget> owned;
        QWidget *question = nullptr;
        if (kind == QLatin1String("messagebox")) {
            // The confirm caption is the rightmost, so it comes from last(). For the row with "OK"
            // alone, first() and last() are the same text and the final argument is false, which
            // leaves a single button.
            auto *box = new KivoMessageBox(&parent, "Sign out?", captions.last(), captions.first(), captions.size() == 2);
            owned.reset(box);
            question = box;
            // a title line above the text, as the other dialogs have
            auto *title = box->findChild<QLabel *>(QStringLiteral("messagebox_title"));
            auto *text = box->findChild<QLabel *>(QStringLiteral("messagebox_text"));
            QVERIFY(title && text);
            box->show();
            QVERIFY(title->isVisible());
            QVERIFY(!box->title().isEmpty());
            QCOMPARE(title->text(), KivoMessageBox::defaultTitleText());
            // Strictly above: the title's last pixel row must lie over the text's first one, so
            // the two labels may not overlap.
            QVERIFY(title->geometry().bottom() < text->geometry().top());
        } else if (kind == QLatin1String("dialog")) {
            question = KivoIndicatorWrapper::showDialog(&parent, "Leave the meeting?", captions);
        } else {
            auto *tip = new KivoTipDialog(nullptr);
            owned.reset(tip);
            tip->setText("End the screen share?");
            tip->setButtonList(captions);
            tip->show();
            question = tip;
        }
        QVERIFY(question);
        // For the embedded dialog window() is the parent's window, for the other two it is the
        // question itself.
        QVERIFY(QTest::qWaitForWindowExposed(question->window()));
        QList<KivoToolButton *> buttons = question->findChildren<KivoToolButton *>();
        QCOMPARE(buttons.size(), captions.size());
        // findChildren follows the object tree, not the screen. x() is relative to a button's
        // parent, so this ordering relies on the buttons sharing one row and one parent.
        std::sort(buttons.begin(), buttons.end(),
                  [](KivoToolButton *a, KivoToolButton *b) { return a->x() < b->x(); });
        const QColor blue(0x29, 0x53, 0xff);
        for (int i = 0; i < buttons.size(); ++i) {
            KivoToolButton *b = buttons.at(i);
            QCOMPARE(b->text(), captions.at(i));
            const bool primary = i == buttons.size() - 1;
            QCOMPARE(b->property("dialog_button").toString(), primary ? QString("primary") : QString("secondary"));
            const QImage shot = b->grab().toImage();
            const int mid = shot.width() / 2;
            // Row 4 lies past a thin frame, in the button's fill, while row 0 is the outermost
            // line where a frame shows. The middle column stays clear of the corners.
            const QColor fill = shot.pixelColor(mid, 4);
            const QColor edge = shot.pixelColor(mid, 0);
            if (primary) {
                QVERIFY2(fill == blue, qPrintable(QString("%1: fill %2").arg(b->text(), fill.name())));
                QCOMPARE(b->palette().color(QPalette::ButtonText), QColor(Qt::white));
            } else {
                QVERIFY2(fill == QColor(Qt::white), qPrintable(QString("%1: fill %2").arg(b->text(), fill.name())));
                // White has lightness 255, so the frame must be clearly darker than its fill: an
                // edge of lightness 200 passes, a barely visible one of 240 fails.
                QVERIFY2(edge != fill && edge.lightness() < 230,
                         qPrintable(QString("%1: no frame (%2)").arg(b->text(), edge.name())));
            }
        }
        if (kind == QLatin1String("dialog"))
            KivoIndicatorWrapper::hideDialog(&parent);
        qApp->setStyleSheet(appSheet);
    }

    // The message box, a dialog of its own and the tip dialog have the dialogs' shape: a rounded
    // white frame with a fine edge; where the desktop composes, the window is translucent outside
    // the frame (its rounded corners show what lies below) with a shadow in its margins, else
    // the frame fills the window, whose square corners are white, not the window's grey.
    void windowsOfTheirOwnAreRoundedFramesWithAShadow_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("composing");
        // Three kinds, each with and without a compositor, make six rows.
        for (const char *kind : {"message box", "dialog", "tip dialog"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, compositor").arg(kind))) << QString::fromLatin1(kind) << true;
            QTest::newRow(qPrintable(QStringLiteral("%1, no compositor").arg(kind))) << QString::fromLatin1(kind) << false;
        }
    }

    // Builds one of the three windows with composition forced on or off. It checks the frame's
    // place in the window first, then samples its middle, edge, corner and margin, and last looks
    // at the window's mask.
    void windowsOfTheirOwnAreRoundedFramesWithAShadow()
    {
        QFETCH(QString, kind);
        QFETCH(bool, composing);
        // Set before the window is built, so that the window takes its margins and translucency
        // from the forced state rather than from the desktop the test runs on.
        KivoUtilsTesting::forceComposition(composing ? 1 : 0);
        const QString appSheet = qApp->styleSheet();
        qApp->setStyleSheet(KivoThemer::instance()->applicationStyleSheet());
        // A failed QVERIFY or QCOMPARE returns from the middle of the test; the guard still runs
        // then, so neither the skin nor the forced state leaks into the next row.
        auto restore = qScopeGuard([appSheet] {
            qApp->setStyleSheet(appSheet);
            KivoUtilsTesting::forceComposition(-1);
        });
        QWidget parent;
        parent.resize(640, 480);
        parent.show();
        // Declared after parent, so it is destroyed before it and a child window is not deleted a
        // second time by its parent.
        std::unique_ptr<QWidget> window;
        QFrame *frame = nullptr;
        QWidget *button = nullptr;
        QString frameName = QStringLiteral("dialog_frame");
        if (kind == QLatin1String("message box")) {
            auto *box = new KivoMessageBox(&parent, "Sign out?", "OK", "Cancel");
            window.reset(box);
            frame = box->frame();
            button = box->confirmButton();
            frameName = QStringLiteral("messagebox_frame");
        } else if (kind == QLatin1String("dialog")) {
            KivoIndicatorWrapper::DialogParam param;
            // The dialogs in the tests above are child frames of the parent; only with embedded
            // off is there a window that can have a shadow or a shape.
            param.embedded = false;
            param.titleText = QStringLiteral("Change language");
            param.styleName = QStringLiteral("dialog_common");
            auto *dialog = qobject_cast<KivoDialog *>(
                KivoIndicatorWrapper::showDialog(&parent, "Restart now?", {"Cancel", "OK"}, {}, param));
            QVERIFY(dialog && dialog->isWindow());
            // The unique_ptr is to be the only owner. With this attribute set, closing the dialog
            // would delete it and leave the pointer dangling.
            dialog->setAttribute(Qt::WA_DeleteOnClose, false);
            window.reset(dialog);
            frame = dialog->frame();
            button = dialog->button("OK");
        } else {
            auto *tip = new KivoTipDialog();
            tip->init({QStringLiteral("End sharing"), QStringLiteral("Stop sharing your screen?"),
                       QStringList{"Cancel", "OK"}});
            window.reset(tip);
            frame = tip->frame();
            button = tip->findChild<KivoToolButton *>("btn_tip_1");
        }
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(frame && button && frame->isAncestorOf(button));
        QCOMPARE(frame->objectName(), frameName);
        // The frame is inset by the shadow radius on all four sides, or fills the window. With a
        // radius of 10, a 300 by 200 window would hold a 280 by 180 frame at (10, 10).
        const int margin = composing ? KivoDialogFrame::kShadowRadius : 0;
        QCOMPARE(frame->geometry(), window->rect().adjusted(margin, margin, -margin, -margin));
        QCOMPARE(window->testAttribute(Qt::WA_TranslucentBackground), composing);

        const QImage shot = window->grab().toImage();
        const QRect f = frame->geometry();
        const QPoint middle(f.center().x(), f.top() + 8);
        QCOMPARE(shot.pixelColor(middle), QColor(Qt::white));
        // the frame's edge, darker than its white
        const QColor edge = shot.pixelColor(f.center().x(), f.top());
        QVERIFY2(edge.alpha() == 255 && edge.lightness() < 250, qPrintable(edge.name(QColor::HexArgb)));
        const QColor corner = shot.pixelColor(f.topLeft());
        // Halfway across the left margin, level with the frame's centre. Without a compositor the
        // margin is 0, and the value is read only in the composing branch.
        const QColor outside = shot.pixelColor(margin / 2, f.center().y());
        if (composing) {
            // the corner is round: its outermost pixel lets the desktop through
            QVERIFY2(corner.alpha() < 255, qPrintable(corner.name(QColor::HexArgb)));
            // a shadow in the margins, faint and translucent
            QVERIFY2(outside.alpha() > 0 && outside.alpha() < 128, qPrintable(outside.name(QColor::HexArgb)));
            // no shape of its own: the translucent corners round it
            QVERIFY(window->mask().isEmpty());
        } else {
            // square and white: no grey of the window behind the frame's round corner
            QCOMPARE(corner, QColor(Qt::white));
            // and the window's shape leaves the corners out, so that the window system shows it
            // round as the frame is (not square with the frame's edge inside)
            const QRegion shape = window->mask();
            // In Qt an empty mask means the window has no shape at all. An empty region also
            // contains no point, so the corner checks below would pass for a plain square window
            // without this line.
            QVERIFY(!shape.isEmpty());
            QVERIFY(shape.contains(window->rect().center()));
            for (const QPoint &outer : {window->rect().topLeft(), window->rect().topRight(),
                                        window->rect().bottomLeft(), window->rect().bottomRight()})
                QVERIFY2(!shape.contains(outer), qPrintable(QStringLiteral("%1,%2").arg(outer.x()).arg(outer.y())));
            // Only the corners may be cut: the middle of the top row still belongs to the window.
            QVERIFY(shape.contains(QPoint(window->width() / 2, 0)));
        }
    }

    // The dialog is sized in its style sheet's fonts: a text that wraps onto more lines in them
    // shows whole, over its parent and as a window of its own.
    void dialogTextShowsWholeInTheSkinsFonts_data()
    {
        QTest::addColumn<bool>("embedded");
        QTest::newRow("over its parent") << true;
        QTest::newRow("window of its own") << false;
    }

    // Shows one long text in a dialog and compares the height its label was given with the height
    // the wrapped text needs at that width.
    void dialogTextShowsWholeInTheSkinsFonts()
    {
        QFETCH(bool, embedded);
        // the application's font smaller than the skin's dialog text, as on the desktop
        const QFont appFont = QApplication::font();
        QFont small = appFont;
        // With 11 pixels here against 14 in the skin, text measured in the application's font
        // takes fewer lines and less height than it needs on screen. A dialog sized that way fails
        // the height check below.
        small.setPixelSize(11);
        QApplication::setFont(small);
        auto restore = qScopeGuard([appFont] { QApplication::setFont(appFont); });
        QWidget parent;
        parent.resize(640, 480);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        KivoIndicatorWrapper::DialogParam param;
        param.embedded = embedded;
        param.titleText = QStringLiteral("Change language");
        param.styleName = QStringLiteral("dialog_common");
        const QString text = QStringLiteral("The new language takes effect after the app restarts, which closes "
                                            "every window of the app and opens it again. Restart now?");
        // Guarded, because the dialog could go before the test ends: the pointer then turns null,
        // and the delete on the last line does nothing.
        QPointer<QWidget> dialog = KivoIndicatorWrapper::showDialog(&parent, text, {"Cancel", "OK"}, {}, param);
        QVERIFY(dialog);
        auto *label = dialog->findChild<QLabel *>("dialog_text");
        QVERIFY(label);
        QTRY_VERIFY(label->isVisible());
        QCOMPARE(label->font().pixelSize(), 14); // the skin's font
        // heightForWidth gives what the wrapped text needs at the width the label really got, so
        // the check holds for any number of lines.
        QVERIFY2(label->height() >= label->heightForWidth(label->width()),
                 qPrintable(QStringLiteral("%1 high, the text needs %2")
                                .arg(label->height())
                                .arg(label->heightForWidth(label->width()))));
        delete dialog.data();
    }

    // A dialog of its own and a message box open over the middle of their owner's window,
    // wherever the owner's widget lies in it, or of the screen without an owner. (Qt's own
    // placement of a box is off by a guess at the window frame: 1 pixel offscreen, 10 by 40
    // under a window manager.)
    void dialogOfItsOwnOpensOverItsOwnerOrTheScreen_data()
    {
        QTest::addColumn<bool>("owned");
        QTest::addColumn<bool>("messageBox");
        QTest::newRow("no owner: middle of the primary screen") << false << false;
        QTest::newRow("owner: middle of the owner's window") << true << false;
        QTest::newRow("message box, no owner: middle of the primary screen") << false << true;
        QTest::newRow("message box, owner: middle of the owner's window") << true << true;
    }

    // Compares the centre of the dialog's frame with the centre of the owner's window, or of the
    // primary screen's available area when there is no owner.
    void dialogOfItsOwnOpensOverItsOwnerOrTheScreen()
    {
        QFETCH(bool, owned);
        QFETCH(bool, messageBox);
        QWidget owner;
        owner.setGeometry(120, 90, 500, 300);
        QWidget inner(&owner);
        // Kept well off centre so that centring over the widget instead of its window shows up:
        // its middle is at x 425 or 35, the window's at 250.
        inner.setGeometry(messageBox ? 400 : 10, 10, 50, 50);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        QWidget *dialog = nullptr;
        if (messageBox) {
            dialog = new KivoMessageBox(owned ? &inner : nullptr, "Sign out", "OK", "Cancel");
            dialog->show();
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
        } else {
            KivoIndicatorWrapper::DialogParam param;
            param.embedded = false;
            dialog = KivoIndicatorWrapper::showDialog(owned ? &inner : nullptr, "Ready", {"OK"}, {}, param);
        }
        QVERIFY(dialog && dialog->isWindow());
        // Both sides are measured with the window manager's frame included. The available geometry
        // leaves out space reserved for panels.
        const QRect area = owned ? owner.frameGeometry() : QGuiApplication::primaryScreen()->availableGeometry();
        const QPoint offset = dialog->frameGeometry().center() - area.center();
        // Centres are whole pixels, so odd and even sizes can differ by one. An offset of (1, 0)
        // passes, (1, 1) adds up to 2 and fails.
        QVERIFY2(offset.manhattanLength() <= 1, qPrintable(QString("off by %1,%2").arg(offset.x()).arg(offset.y())));
        delete dialog;
    }

    // Shows a top tip and a text HUD over one window, checks that each left a record in call
    // order, then waits for both to go.
    void noticesAreRecordedAndHudsFade()
    {
        QWidget window;
        window.setObjectName("settings_window");
        window.resize(600, 400);
        window.show();
        KivoIndicatorWrapper::showTopTip(&window, 3, "Camera failed", 3000, 56);
        KivoIndicatorWrapper::showTextHUD(&window, "Copied", QPoint(0, 10), true);
        const QList<KivoNoticeRecord> all = KivoUtilsTesting::notices();
        QCOMPARE(all.size(), 2);
        QCOMPARE(all.at(0).kind, QStringLiteral("top_tip"));
        QCOMPARE(all.at(0).type, 3);
        QCOMPARE(all.at(0).duration, 3000);
        // The tip's last argument is a vertical distance only, so the record holds it as y with an
        // x of 0.
        QCOMPARE(all.at(0).offset, QPoint(0, 56));
        QCOMPARE(all.at(0).targetName, QStringLiteral("settings_window"));
        QCOMPARE(all.at(1).kind, QStringLiteral("text_hud"));
        QCOMPARE(all.at(1).type, 1);
        QCOMPARE(all.at(1).text, QStringLiteral("Copied"));
        QVERIFY(KivoIndicatorWrapper::hasIndicator(&window));
        QVERIFY(KivoIndicatorWrapper::hasIndicator(&window, 0));
        // the HUD goes away after its (scaled) duration
        QTRY_VERIFY_WITH_TIMEOUT(!KivoIndicatorWrapper::hasIndicator(&window), 2000);
        // Looks at the widgets as well as at hasIndicator: a notice that has faded must leave no
        // frame behind among the window's children.
        QTRY_VERIFY_WITH_TIMEOUT(window.findChildren<QFrame *>("text_hud").isEmpty(), 2000);
        QTRY_VERIFY_WITH_TIMEOUT(window.findChildren<QFrame *>("top_tip").isEmpty(), 2000);
    }

    // A notice pushed towards an edge (the documents list asks for half its height below the
    // centre) stays whole inside the widget it is shown over.
    void noticeStaysInsideItsWidget()
    {
        QWidget window;
        window.resize(500, 300);
        window.show();
        // The window is 300 high with its centre at 150, so this offset aims at the very bottom
        // edge, and a notice that was not held back would hang out of the window.
        KivoIndicatorWrapper::showTextHUD(&window, "Deleted", QPoint(0, 150), false);
        KivoIndicatorWrapper::showTextHUD(&window, "Far off", QPoint(-900, -900), false);
        const QList<QFrame *> huds = window.findChildren<QFrame *>("text_hud");
        QCOMPARE(huds.size(), 2);
        for (QFrame *hud : huds)
            QVERIFY2(window.rect().contains(hud->geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                             .arg(hud->x()).arg(hud->y())
                                                                             .arg(hud->width()).arg(hud->height())));
        // Pushed down, it sits at the bottom edge.
        QVERIFY(huds.at(0)->geometry().bottom() >= window.height() - 2);
    }

    // Over a window whose shadow lies in its margins (a compositing desktop), a notice stays on
    // what the user sees of the window: a top tip hangs from the window's top edge, not from the
    // shadow above it, and a notice pushed to an edge stops at the window's edge.
    void noticeOverAShadowedWindowStaysOnTheWindow_data()
    {
        QTest::addColumn<bool>("topTip");
        QTest::addColumn<QPoint>("offset");
        QTest::newRow("top tip") << true << QPoint(0, 0);
        QTest::newRow("top tip pushed up and left") << true << QPoint(-900, -900);
        QTest::newRow("text notice pushed down") << false << QPoint(0, 900);
        QTest::newRow("text notice pushed right") << false << QPoint(900, 0);
    }

    // Shows one notice over a window with a shadow and compares its geometry with the window's
    // rectangle less the margins. Offsets of 900 exceed the 390 by 528 window, so those rows can
    // pass only if the notice is held at an edge.
    void noticeOverAShadowedWindowStaysOnTheWindow()
    {
        QFETCH(bool, topTip);
        QFETCH(QPoint, offset);
        // Forced before the window is made, since without composition there might be no margin to
        // test; the check on margin below confirms it.
        KivoUtilsTesting::forceComposition(1);
        KivoWindow window(QStringLiteral("conference_detail"), KivoUtils::WindowShadow, nullptr, 1);
        window.resize(390, 528);
        window.show();
        const int margin = window.shadowMargin();
        QVERIFY(margin > 0);
        const QRect shown = window.rect().adjusted(margin, margin, -margin, -margin);
        if (topTip)
            KivoIndicatorWrapper::showTopTip(&window, 2, "Copied", 3000, offset.y());
        else
            KivoIndicatorWrapper::showTextHUD(&window, "Copied", offset, false);
        const QList<QFrame *> notices = window.findChildren<QFrame *>(topTip ? "top_tip" : "text_hud");
        QCOMPARE(notices.size(), 1);
        const QRect notice = notices.first()->geometry();
        QVERIFY2(shown.contains(notice), qPrintable(QStringLiteral("%1,%2 %3x%4 outside %5,%6 %7x%8")
                                                        .arg(notice.x()).arg(notice.y())
                                                        .arg(notice.width()).arg(notice.height())
                                                        .arg(shown.x()).arg(shown.y())
                                                        .arg(shown.width()).arg(shown.height())));
        // Holds for both top tip rows: an offset of 0 and one of -900 end at the same place, the
        // top of the visible window.
        if (topTip)
            QCOMPARE(notice.top(), shown.top());
        // centred across the window as before
        if (offset.x() == 0)
            QVERIFY(qAbs(notice.center().x() - shown.center().x()) <= 1);
    }

    // Two progress HUDs share the window on screen but belong to different targets, so each can be
    // hidden alone: one by its id, the other by its target.
    void progressHudStaysUntilHiddenByTargetOrId()
    {
        QWidget window;
        window.resize(600, 400);
        window.show();
        QObject controller(&window); // a non-widget target shows over its widget ancestor
        KivoIndicatorWrapper::showProgressHUD(&controller, "Joining", "42_hud");
        KivoIndicatorWrapper::showProgressHUD(&window, "Loading", QString());
        // A text HUD shown beside them comes and goes on its own: the progress HUDs stay.
        QWidget other;
        other.show();
        KivoIndicatorWrapper::showTextHUD(&other, "Copied", QPoint(0, 10), true);
        QTRY_VERIFY_WITH_TIMEOUT(!KivoIndicatorWrapper::hasIndicator(&other), 2000);
        QVERIFY(KivoIndicatorWrapper::hasIndicator(&controller));
        QVERIFY(KivoIndicatorWrapper::hasIndicator(&window));
        // Takes away just the HUD shown with this id. The one shown for the window with an empty
        // id stays until it is hidden by target.
        KivoIndicatorWrapper::hideHUD(QStringLiteral("42_hud"));
        QVERIFY(!KivoIndicatorWrapper::hasIndicator(&controller));
        QVERIFY(KivoIndicatorWrapper::hasIndicator(&window));
        KivoIndicatorWrapper::hideHUD(&window);
        QVERIFY(!KivoIndicatorWrapper::hasIndicator(&window));
        const QList<KivoNoticeRecord> hud = KivoUtilsTesting::notices("progress_hud");
        QCOMPARE(hud.size(), 2);
        QCOMPARE(hud.at(0).id, QStringLiteral("42_hud"));
        // A duration of 0 in the record goes with a HUD that has no end of its own and needs a
        // hideHUD call.
        QCOMPARE(hud.at(0).duration, 0);
    }

    // An indicator is found by target and id together, and tells its caller about clicks through
    // an action group. It stays usable after a click on one of its own buttons; here it goes when
    // a title bar button is clicked.
    void indicatorReportsItsButtons()
    {
        QWidget home;
        home.resize(800, 600);
        home.show();
        KivoIndicator *indicator = KivoIndicatorWrapper::showIndicator(&home, 10000, "Notice", "Service changed", {"Later", "Open"}, true);
        QVERIFY(indicator);
        QVERIFY(indicator->titleBar());
        indicator->titleBar()->setObjectName("web_tips");
        QVERIFY(indicator->titleBar()->getButton(2));
        QVERIFY(KivoIndicatorWrapper::hasIndicator(&home, 10000));
        QVERIFY(!KivoIndicatorWrapper::hasIndicator(&home, 10001));
        // The signal carries the QAction, whose text is the button's caption; that is how a
        // listener tells "Open" from "Later".
        QSignalSpy spy(indicator->buttonsGroup(), &QActionGroup::triggered);
        QVERIFY(KivoUtilsTesting::clickDialogButton("indicator", "Open", &home));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).value<QAction *>()->text(), QStringLiteral("Open"));
        // This title bar button closes the indicator, and hasIndicator turns false without a wait.
        indicator->titleBar()->getButton(2)->click();
        QVERIFY(!KivoIndicatorWrapper::hasIndicator(&home, 10000));
    }
};

// Widgets need a full QApplication, which this macro creates. The moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestKivoIndicatorWrapper)
#include "tst_kivoindicatorwrapper.moc"
