/*
 * Checks a tool button from its bound action to its painted pixels. The early tests attach a
 * QAction and watch state flow from action to button and clicks flow back. The others render the
 * button with grab() and compare pictures, or read iconRect(), textRect() and shownText() for the
 * layout. Several tests are tables of rows, and the pictures depend on icons and colours from the
 * one shared KivoThemer. The last test covers the signal button, which picks its icon by quality
 * level.
 */
#include "platform/kivoutils/kivobuttonstyle.h"
#include "platform/kivoutils/kivosignalbutton.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"

#include <QAction>
#include <QPainter>
#include <QtTest>

#include <cmath>

// A slot ending in _data fills the table for its namesake, which QtTest then runs once for each
// row, with init() before each run. State kept outside the button is therefore reset between rows
// as well as between tests.
class TestKivoToolButton : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        KivoUtilsTesting::reset();
    }

    void attachedActionDrivesTheButton()
    {
        QWidget parent;
        auto *button = new KivoToolButton("member", &parent);
        // The name given to the constructor ends up in the icon_name property, which the signal
        // button's test reads as well.
        QCOMPARE(button->property("icon_name").toString(), QStringLiteral("member"));
        parent.show();
        QAction action("Participants");
        action.setToolTip("Open the participants");
        action.setCheckable(true);
        // Attaching takes over the action's present text, tool tip and checkable flag at once,
        // without waiting for a change.
        button->attachAction(&action);
        QCOMPARE(button->defaultAction(), &action);
        QCOMPARE(button->text(), QStringLiteral("Participants"));
        QCOMPARE(button->toolTip(), QStringLiteral("Open the participants"));
        QVERIFY(button->isCheckable());

        // the action's changes follow
        action.setText("Members");
        action.setChecked(true);
        QCOMPARE(button->text(), QStringLiteral("Members"));
        QVERIFY(button->isChecked());
        action.setEnabled(false);
        QVERIFY(!button->isEnabled());
        // The action is still checked here: Disabled wins over Selected.
        QCOMPARE(button->currentIconMode(), QIcon::Disabled);
        action.setEnabled(true);
        action.setVisible(false);
        // isVisible() is true only while the parent is shown too, which is why parent.show() comes
        // before all of this.
        QVERIFY(!button->isVisible());
        action.setVisible(true);
        QVERIFY(button->isVisible());
        // also a change made with the action's signals blocked, or after its owner cut every
        // connection of it (a mirror action that follows another model)
        const bool blocked = action.blockSignals(true);
        action.setText("Attendees");
        action.blockSignals(blocked);
        QCOMPARE(button->text(), QStringLiteral("Attendees"));
        // This cuts every connection from the action's signals. The spy further down is created
        // after it for that reason; an earlier one would be cut off and count nothing.
        QObject::disconnect(&action, nullptr, nullptr, nullptr);
        action.setText("Members");
        action.setEnabled(false);
        QCOMPARE(button->text(), QStringLiteral("Members"));
        QVERIFY(!button->isEnabled());
        // A disabled button ignores the mouse, so the action is enabled again before the click.
        action.setEnabled(true);

        // a click triggers; a checkable action toggles once
        QSignalSpy triggered(&action, &QAction::triggered);
        // The action has been checked since the change above, so one toggle leaves it off. If
        // button and action each toggled it, it would end up on again.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(triggered.count(), 1);
        QVERIFY(!action.isChecked());
        QVERIFY(!button->isChecked());

        // null unbinds
        button->attachAction(nullptr);
        QVERIFY(!button->defaultAction());
        QVERIFY(!button->actions().contains(&action));
        action.setText("Other");
        // The button keeps the last text it took over, and a later change of the released action
        // no longer reaches it.
        QCOMPARE(button->text(), QStringLiteral("Members"));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(triggered.count(), 1);

        // a shared action stays alive with the button; an owner ends the binding
        auto shared = QSharedPointer<QAction>::create("Shared", nullptr);
        {
            // The inner scope destroys the owner while the shared action is still alive, so it is
            // the owner's end, not the action's, that clears the binding.
            QObject owner;
            button->attachAction(shared, &owner);
            QCOMPARE(button->defaultAction(), shared.data());
        }
        QVERIFY(!button->defaultAction());
    }

    void plainActionTriggersOnClick()
    {
        QWidget parent;
        auto *button = new KivoToolButton(QString(), &parent); // empty icon name allowed
        parent.show();
        QAction action("Settings");
        button->attachAction(&action);
        QSignalSpy triggered(&action, &QAction::triggered);
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        QTest::mouseClick(button, Qt::LeftButton);
        // One click must give exactly one triggered and one clicked; a second path from button to
        // action would show as 2.
        QCOMPARE(triggered.count(), 1);
        QCOMPARE(clicked.count(), 1);
    }

    void painterRunsAfterPaintWithStateMode()
    {
        KivoToolButton button("member");
        button.setText("Members");
        button.setCheckable(true);
        button.resize(80, 60);
        QList<QIcon::Mode> modes;
        QList<QSize> sizes;
        button.registerPainterFunc([&](QPainter *p, const QSize &iconSize, QIcon::Mode mode) {
            // Inside a lambda QVERIFY returns from the lambda alone: the failure is recorded but
            // the test goes on.
            QVERIFY(p);
            modes << mode;
            sizes << iconSize;
        });
        button.grab();
        QCOMPARE(modes.last(), QIcon::Normal);
        // The painter gets the icon's size as the themer knows it, not the 80x60 of the button.
        QCOMPARE(sizes.last(), KivoThemer::instance()->queryIconInfo("member").size);
        button.setChecked(true);
        button.grab();
        QCOMPARE(modes.last(), QIcon::Selected);
        button.setEnabled(false);
        button.grab();
        // The button is still checked, and Disabled takes precedence in the painter's mode too.
        QCOMPARE(modes.last(), QIcon::Disabled);

        // a guarded painter ends with its guard
        modes.clear();
        {
            QObject guard;
            // The new painter replaces the earlier one. Both append to modes, so a size of 1 after
            // a single grab shows that the first no longer runs.
            button.registerPainterFunc(&guard, [&](QPainter *, const QSize &, QIcon::Mode m) { modes << m; });
            button.grab();
            QCOMPARE(modes.size(), 1);
        }
        // With the guard gone the button holds no painter at all, and the next grab adds nothing.
        QVERIFY(!button.painterFunc());
        button.grab();
        QCOMPARE(modes.size(), 1);
    }

    // A switch shows its state whatever its mode: hovered, pressed or disabled (a dialog over
    // the meeting window) a camera that is on keeps its camera icon, a muted microphone its
    // slashed one.
    void switchShowsItsStateInEveryMode_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("hovered");
        QTest::addColumn<QString>("shown");
        // Checked has opposite meanings in these rows: a checked camera_device is on and shows its
        // plain icon, while a checked microphone_device is muted and shows the _off one.
        QTest::newRow("camera on") << "camera_device" << true << true << false << "camera_device";
        QTest::newRow("camera on, hovered") << "camera_device" << true << true << true << "camera_device";
        QTest::newRow("camera on, disabled") << "camera_device" << true << false << false << "camera_device";
        QTest::newRow("camera off, hovered") << "camera_device" << false << true << true << "camera_device_off";
        QTest::newRow("camera off, disabled") << "camera_device" << false << false << false << "camera_device_off";
        QTest::newRow("microphone muted, disabled") << "microphone_device" << true << false << false
                                                    << "microphone_device_off";
        QTest::newRow("microphone on, disabled") << "microphone_device" << false << false << false
                                                 << "microphone_device";
        QTest::newRow("microphone on, hovered") << "microphone_device" << false << true << true << "microphone_device";
        QTest::newRow("seat camera on, disabled") << "seat_camera" << true << false << false << "seat_camera";
    }

    void switchShowsItsStateInEveryMode()
    {
        QFETCH(QString, name);
        QFETCH(bool, checked);
        QFETCH(bool, enabled);
        QFETCH(bool, hovered);
        QFETCH(QString, shown);
        KivoToolButton button(name);
        button.setCheckable(true);
        button.setChecked(checked);
        button.setEnabled(enabled);
        // The button is made exactly as large as its icon, so the picture holds the icon on its
        // ground and nothing else.
        const QSize size = button.effectiveIconSize();
        button.resize(size);
        if (hovered) {
            // The event is sent straight to the button, so the result does not depend on where the
            // real pointer is.
            QEvent enter(QEvent::Enter);
            QCoreApplication::sendEvent(&button, &enter);
        }
        const QIcon::Mode mode = button.currentIconMode();
        // The order of precedence is disabled, checked, hovered, normal. The row "camera on,
        // hovered" therefore expects Selected, not Active.
        QCOMPARE(mode, !enabled ? QIcon::Disabled : checked ? QIcon::Selected : hovered ? QIcon::Active : QIcon::Normal);
        // The button against a state's icon in the same mode and colour, on the same ground
        // (antialiased edges may round apart by a step): the state's own, not the other state's.
        const QImage painted = button.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const auto differingFrom = [&](const QString &icon) {
            QImage expected(painted.size(), QImage::Format_ARGB32);
            expected.fill(button.palette().color(QPalette::Window));
            {
                // The inner scope ends the painter before the image's pixels are read.
                QPainter p(&expected);
                p.drawPixmap(button.iconRect(), KivoThemer::instance()->truncateIcon(icon, mode, size));
            }
            int differing = 0;
            for (int y = 0; y < painted.height(); ++y) {
                for (int x = 0; x < painted.width(); ++x) {
                    const QColor a = painted.pixelColor(x, y);
                    const QColor b = expected.pixelColor(x, y);
                    // Two pixels count as different once one channel is more than 16 apart: 100
                    // and 116 still match, 100 and 117 do not.
                    if (qAbs(a.red() - b.red()) > 16 || qAbs(a.green() - b.green()) > 16 || qAbs(a.blue() - b.blue()) > 16)
                        ++differing;
                }
            }
            return differing;
        };
        QCOMPARE(differingFrom(shown), 0);
        // Disabled, a name is drawn as given: the other state's icon is a different one.
        if (mode == QIcon::Disabled) {
            const QString off = name + QStringLiteral("_off");
            // This compares with the opposite icon: for a shown camera_device_off that is
            // camera_device, for a shown seat_camera it is seat_camera_off. If the two looked
            // alike, the zero above would prove nothing.
            QVERIFY(differingFrom(shown == off ? name : off) > 10);
        }
    }

    void buttonStyleDrawFuncReplacesDrawing()
    {
        KivoToolButton button("settings");
        button.setText("Tab");
        button.resize(80, 30);
        int calls = 0;
        QString seenText;
        KivoButtonStyle::registerDrawFunc(&button, [&](QPainter *p, const QRect &content, QIcon::Mode, const QSize &,
                                                       const QString &text, int, const QPalette &) {
            ++calls;
            seenText = text;
            p->fillRect(content, Qt::red);
            // Returning true reports the drawing as done. The middle pixel is then the pure red of
            // the fill, with no icon or text on top of it.
            return true;
        });
        const QImage img = button.grab().toImage();
        QCOMPARE(calls, 1);
        QCOMPARE(seenText, QStringLiteral("Tab"));
        QCOMPARE(QColor(img.pixel(img.width() / 2, img.height() / 2)), QColor(Qt::red));
    }

    // A paint shows the icon and the menu arrow as they are now: after a change of the icon, its
    // size, the button's state or the skin's icon colours the button looks as a new button made
    // that way, never as before.
    void paintShowsTheIconAsItIsNow_data()
    {
        QTest::addColumn<QString>("change");
        // Each string is both the row's title and the value that apply() compares, so a new change
        // needs a branch there too.
        for (const char *change : {"icon", "icon size", "disabled", "checked", "hovered", "icon colours"})
            QTest::newRow(change) << QString::fromLatin1(change);
    }

    void paintShowsTheIconAsItIsNow()
    {
        QFETCH(QString, change);
        KivoThemer *themer = KivoThemer::instance();
        const QVariant normalColour = themer->themeItem(QStringLiteral("$clr_normal"));
        // The themer outlives this test, and a failing QCOMPARE returns early. The scope guard
        // puts the colour back on every way out.
        const auto restore = qScopeGuard([themer, normalColour] {
            themer->setThemeItems({{QStringLiteral("$clr_normal"), normalColour}});
        });
        // Both buttons come from this one recipe, with icon size and button size fixed, so their
        // pictures can be compared pixel by pixel. The caller owns the result.
        const auto make = [] {
            auto *button = new KivoToolButton(QStringLiteral("microphone_device"));
            button->setCheckable(true);
            button->enableMenuArrow(true);
            button->setIconSize(QSize(28, 28));
            button->resize(64, 40);
            return button;
        };
        // All the changes but the last act on the button itself. The icon colours change in the
        // themer, so the already painted button has to pick them up without being touched.
        const auto apply = [&change, themer](KivoToolButton *button) {
            if (change == QLatin1String("icon"))
                button->setIconName(QStringLiteral("member"));
            else if (change == QLatin1String("icon size"))
                button->setIconSize(QSize(20, 20));
            else if (change == QLatin1String("disabled"))
                button->setEnabled(false);
            else if (change == QLatin1String("checked"))
                button->setChecked(true);
            else if (change == QLatin1String("hovered")) {
                QEvent enter(QEvent::Enter);
                QApplication::sendEvent(button, &enter);
            } else if (change == QLatin1String("icon colours"))
                themer->setThemeItems({{QStringLiteral("$clr_normal"), QStringLiteral("#e02020")}});
        };

        QScopedPointer<KivoToolButton> button(make());
        // painted once in every state, so that each state's pictures are there before the change
        const QImage before = button->grab().toImage();
        button->setChecked(true);
        button->grab();
        button->setChecked(false);
        button->setEnabled(false);
        button->grab();
        button->setEnabled(true);
        // Back in its first state the button must give the very same picture, or the comparisons
        // below would measure something other than the change.
        QCOMPARE(button->grab().toImage(), before);

        apply(button.data());
        const QImage after = button->grab().toImage();
        // The fresh button is made after the change and has never painted in the old state, so it
        // has no earlier picture to fall back on.
        QScopedPointer<KivoToolButton> fresh(make());
        apply(fresh.data());
        QCOMPARE(after, fresh->grab().toImage());
        // Being equal to a fresh button is not enough: a change without any visible effect would
        // pass that check as well.
        QVERIFY(after != before);
    }

    void maskHoverAndMenuArrow()
    {
        QWidget parent;
        auto *button = new KivoToolButton("microphone_device", &parent);
        button->setText("Mute");
        button->resize(120, 40);
        parent.show();
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        QSignalSpy masked(button, &KivoToolButton::maskClicked);
        button->enableMask(true);
        // Under the mask the click is diverted: maskClicked comes instead of clicked, not along
        // with it.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicked.count(), 0);
        QCOMPARE(masked.count(), 1);
        button->enableMask(false);

        button->enableMenu(true);
        button->enableMenuArrow(true);
        button->setMenuArrowSpacing(4);
        QSignalSpy arrow(button, &KivoToolButton::menuArrowClicked);
        // The arrow's place is asked for after the menu, the arrow and its spacing are set, since
        // its centre is the point clicked next.
        const QRect arrowRect = button->menuArrowRect();
        QVERIFY(arrowRect.isValid());
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, arrowRect.center());
        QCOMPARE(arrow.count(), 1);
        QCOMPARE(clicked.count(), 0);
        // This point is near the left edge, away from the arrow. The count of 1 also confirms that
        // neither the masked click nor the arrow click was an ordinary one.
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 20));
        QCOMPARE(clicked.count(), 1);

        button->enableHoverDetected(true);
        QSignalSpy hover(button, &KivoToolButton::hoverDetected);
        // Sent events are handled before sendEvent() returns, so both reports are there at once:
        // true for entering, then false for leaving.
        QEvent enter(QEvent::Enter), leave(QEvent::Leave);
        QApplication::sendEvent(button, &enter);
        QApplication::sendEvent(button, &leave);
        QCOMPARE(hover.count(), 2);
        QCOMPARE(hover.at(0).at(0).toBool(), true);
        QCOMPARE(hover.at(1).at(0).toBool(), false);
    }

    void iconAndTextStayInsideTheButton_data()
    {
        QTest::addColumn<int>("iconSide"); // Qt::AlignLeft or Qt::AlignRight
        QTest::addColumn<int>("textAlignment");
        // The rectangle only carries four numbers, with width and height standing for the right
        // and bottom margins. QRect() gives four zeros.
        QTest::addColumn<QRect>("margins"); // left, top, right, bottom
        // A negative value makes the button too narrow: with -12 the text lacks 12 pixels and must
        // be elided. In the first row the margins take 70 pixels while only 6 are spare, so the
        // contents have to reach into the margins.
        QTest::addColumn<int>("spare"); // button width minus icon, spacing and text
        QTest::addColumn<bool>("elided");
        // Margins that leave only the text's width: the icon goes into the margin.
        QTest::newRow("block wider than the contents") << int(Qt::AlignLeft) << int(Qt::AlignCenter)
                                                       << QRect(30, 0, 40, 0) << 6 << false;
        QTest::newRow("right-aligned, exact fit") << int(Qt::AlignLeft) << int(Qt::AlignRight | Qt::AlignVCenter)
                                                  << QRect() << 0 << false;
        QTest::newRow("right-aligned, too narrow") << int(Qt::AlignLeft) << int(Qt::AlignRight | Qt::AlignVCenter)
                                                   << QRect() << -12 << true;
        QTest::newRow("icon right, too narrow") << int(Qt::AlignRight) << int(Qt::AlignCenter)
                                                << QRect(0, 2, 0, 0) << -12 << true;
    }

    void iconAndTextStayInsideTheButton()
    {
        QFETCH(int, iconSide);
        QFETCH(int, textAlignment);
        QFETCH(QRect, margins);
        QFETCH(int, spare);
        QFETCH(bool, elided);
        KivoToolButton button(QStringLiteral("conferenceid_copy_icon"));
        button.setText(QStringLiteral("893-838-796 meeting"));
        button.setIconAlignment(Qt::Alignment(iconSide) | Qt::AlignVCenter);
        button.setTextAlignment(Qt::Alignment(textAlignment));
        button.setIconTextSpacing(6);
        button.setButtonContentsMargins(margins.x(), margins.y(), margins.width(), margins.height());
        // The text's room: its advance, or where its letters' ink ends when that lies further.
        const int textWidth
            = qMax(button.fontMetrics().horizontalAdvance(button.text()),
                   int(std::ceil(QFontMetricsF(button.font()).tightBoundingRect(button.text()).right())));
        // The 6 must match the spacing set above. An icon of 16 and a text of 120 make a block of
        // 142, and a spare of -12 then gives a button 130 wide.
        const int block = button.effectiveIconSize().width() + 6 + textWidth;
        button.setFixedSize(block + spare, 24);
        const QRect icon = button.iconRect();
        QVERIFY2(button.rect().contains(icon), qPrintable(QStringLiteral("icon at %1..%2 in a %3 px button")
                                                               .arg(icon.left()).arg(icon.right()).arg(button.width())));
        QCOMPARE(button.shownText() != button.text(), elided);
        if (elided)
            QVERIFY(button.shownText().endsWith(QChar(0x2026)));
        const int shownWidth = button.fontMetrics().horizontalAdvance(button.shownText());
        // Icon and text side by side, never on top of each other.
        const int textLeft = iconSide == Qt::AlignRight ? icon.left() - 6 - shownWidth : icon.right() + 1 + 6;
        QVERIFY(textLeft >= 0);
        // With the icon on the right, the text ends before the icon by construction, so only its
        // left edge needed checking.
        QVERIFY(textLeft + shownWidth <= button.width() || iconSide == Qt::AlignRight);
    }

    void leftTextBeginsAtTheOffset_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("leftMargin");
        QTest::addColumn<int>("textLeft"); // -1: as far right as the icon leaves room for
        QTest::newRow("at the offset") << 81 << 0 << 81;
        // The larger of offset and margin wins: an offset of 6 with a margin of 12 starts the text
        // at 12.
        QTest::newRow("never inside the margin") << 6 << 12 << 12;
        QTest::newRow("the icon stays inside") << 240 << 0 << -1;
    }

    // Text on the left with the icon after it: the offset places both, the text beginning there
    // (the strip's mode button, the meeting number of the desktop tool bar).
    void leftTextBeginsAtTheOffset()
    {
        QFETCH(int, offset);
        QFETCH(int, leftMargin);
        QFETCH(int, textLeft);
        KivoToolButton button(QStringLiteral("conferenceid_copy_icon"));
        button.setText(QStringLiteral("Expand all"));
        button.setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        button.setIconAlignment(Qt::AlignRight | Qt::AlignVCenter);
        button.setIconTextSpacing(6);
        button.setButtonContentsMargins(leftMargin, 0, 0, 0);
        button.setFixedSize(256, 24);
        button.setIconHorizontalOffset(offset);
        const QRect text = button.textRect();
        const QRect icon = button.iconRect();
        QCOMPARE(button.shownText(), button.text());
        // The icon follows the text at the set spacing, wherever the offset has put the pair.
        QCOMPARE(icon.left(), text.right() + 1 + 6);
        QVERIFY(button.rect().contains(icon));
        // In the last row an offset of 240 would push the pair out of the 256 pixel button, so it
        // stops where the icon touches the right edge. With an icon of 16 and a text of 70, the
        // text begins at 256 - 16 - 6 - 70 = 164.
        QCOMPARE(text.left(), textLeft >= 0 ? textLeft : button.width() - icon.width() - 6 - text.width());

        // Elsewhere the offset moves the icon alone.
        button.setTextAlignment(Qt::AlignCenter);
        const QRect centred = button.textRect();
        // A centred text stays where it is and the offset is added to the icon's usual place: a
        // text ending at pixel 150 with an offset of 81 puts the icon at 150 + 1 + 6 + 81 = 238.
        QCOMPARE(button.iconRect().left(), centred.right() + 1 + 6 + offset);
    }

    // A checkable button's style sheet background follows its checked state.
    void checkedStateReachesTheStyleSheet()
    {
        QWidget window;
        // The sheet is set on the window and reaches the button as its child; the selector goes by
        // the class name.
        window.setStyleSheet(QStringLiteral("KivoToolButton { background: #00ff00; }"
                                            "KivoToolButton:checked { background: #ff0000; }"));
        auto *button = new KivoToolButton(QString(), &window);
        // With no icon name and no text, the middle pixel read below shows the background alone.
        button->setCheckable(true);
        button->setFixedSize(40, 20);
        window.show();
        QCOMPARE(button->grab().toImage().pixelColor(20, 10), QColor(QStringLiteral("#00ff00")));
        button->setChecked(true);
        // There is no turn of the event loop in between: the new background must be in the very
        // next grab.
        QCOMPARE(button->grab().toImage().pixelColor(20, 10), QColor(QStringLiteral("#ff0000")));
    }

    // A width that is a floor: a longer text widens the button and is shown whole; a shorter
    // one keeps the given width.
    void fixedWidthAtLeastShowsTheWholeText()
    {
        KivoToolButton button(QStringLiteral("conferenceid_copy_icon"));
        button.setIconAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        button.setButtonContentsMargins(4, 0, 4, 0);
        button.setText(QStringLiteral("A rather long text of another language"));
        // The width is worked out from the text at the time of the call, so the text is set first
        // and the call is repeated after the next one.
        button.setFixedWidthAtLeast(40);
        QVERIFY(button.width() > 40);
        // Equal limits mean that the width is fixed, so a layout cannot squeeze the button and cut
        // the text.
        QCOMPARE(button.minimumWidth(), button.maximumWidth());
        QCOMPARE(button.shownText(), button.text());
        button.setText(QStringLiteral("Go"));
        button.setFixedWidthAtLeast(80);
        QCOMPARE(button.width(), 80);
        QCOMPARE(button.shownText(), button.text());
    }

    // The whole text is the tool tip while the text is elided, whether the button narrows or the
    // text changes, and only then.
    void elidedTextToolTipFollowsTheText()
    {
        QWidget parent;
        auto *button = new KivoToolButton(QString(), &parent);
        button->setText(QStringLiteral("Short"));
        button->setFixedSize(200, 20);
        button->setElidedTextToolTip(true);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        QVERIFY(button->toolTip().isEmpty());
        const QString longText = QStringLiteral("A text far too long for a button of this width, cut off");
        button->setText(longText);
        // The tip need not change inside setText() itself, so QTRY_COMPARE leaves the event loop
        // time to bring it up to date.
        QTRY_COMPARE(button->toolTip(), longText);
        QVERIFY(button->shownText() != longText);
        // The size hint has room for the whole long text, so the tip must go although the text is
        // unchanged. Narrowing to 60 below brings it back.
        button->setFixedWidth(button->sizeHint().width());
        QTRY_VERIFY(button->toolTip().isEmpty());
        QCOMPARE(button->shownText(), longText);
        button->setFixedWidth(60);
        QTRY_COMPARE(button->toolTip(), longText);
        // Without the option the tool tip is the caller's.
        button->setElidedTextToolTip(false);
        button->setToolTip(QStringLiteral("own tip"));
        button->setFixedWidth(50);
        // Updates still waiting in the event loop get their chance to overwrite the caller's tip
        // before it is checked.
        QCoreApplication::processEvents();
        QCOMPARE(button->toolTip(), QStringLiteral("own tip"));
    }

    void signalButtonUsesTheSignalTable()
    {
        KivoSignalButton button;
        // The two arrays go together by index. Level 7 lies beyond the named grades and gets the
        // same icon as level 3.
        const int levels[] = {0, 1, 2, 3, 7};
        const char *names[] = {"signal_best", "signal_good", "signal_average", "signal_bad", "signal_bad"};
        for (int i = 0; i < 5; ++i) {
            button.setQualityLevel(levels[i]);
            QCOMPARE(button.property("icon_name").toString(), QString::fromLatin1(names[i]));
        }
        // without the table the button keeps its icon
        KivoUtilsTesting::setIconTableMissing("signal", true);
        // The loop ended on signal_bad. Level 0 would normally switch to signal_best, so finding
        // signal_bad unchanged shows that the call left the icon alone.
        button.setQualityLevel(0);
        QCOMPARE(button.property("icon_name").toString(), QStringLiteral("signal_bad"));
    }
};

QTEST_MAIN(TestKivoToolButton)
#include "tst_kivotoolbutton.moc"
