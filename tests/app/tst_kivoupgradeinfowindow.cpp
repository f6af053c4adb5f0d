// The new-version window: release notes as rich text with line breaks, the theme's colour
// applied afterwards, the two layouts and the question about another running client.

#include "app/kivouitexts.h"
#include "services/upgrade/kivoupgradeinfowindow.h"
#include "platform/kivoutils/kivomessagebox.h"
#include "platform/kivoutils/kivothemer.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "settings/kivosettingsmodel.h"
#include "tests/support/kivoteststart.h"

#include <QAction>
#include <QLabel>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QApplication>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>
#include <QtTest>

namespace {

// The title's size: its width for the language, or the width of a longer text.
QSize titleSize(QWidget &window, int width)
{
    auto *title = window.findChild<QLabel *>("title");
    return QSize(qMax(width, title->fontMetrics().horizontalAdvance(title->text())), 24);
}

} // namespace

class TestKivoUpgradeInfoWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void layout();
    void titleNarrowerInChinese();
    void releaseNotesBreaksAndColour();
    void forcedLayout();
    void closeButtonsRequestClose();
    void askCloseOtherInstanceRetries();
    void buttonsFramedAndMarkedUnderPointer_data();
    void buttonsFramedAndMarkedUnderPointer();
    void questionOpensOverTheWindow();
    void bannerShown();
};

void TestKivoUpgradeInfoWindow::initTestCase()
{
    initUiTexts();
}

void TestKivoUpgradeInfoWindow::layout()
{
    KivoUpgradeInfoWindow window(2);
    QCOMPARE(window.objectName(), QString("kivo_upgrade_info"));
    QCOMPARE(window.size(), QSize(400, 310));
    QVERIFY(window.testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(window.windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(window.windowModality(), Qt::ApplicationModal);
    // The interface is not Chinese here: 155 wide, or as wide as a longer title.
    QCOMPARE(window.findChild<QLabel *>("title")->size(), titleSize(window, 155));
    QCOMPARE(window.findChild<QLabel *>("title")->text(), kText_new_version_placeholder_p);
    window.setVersion("2.9.2.10");
    QCOMPARE(window.findChild<QLabel *>("version")->text(), QString("v 2.9.2.10"));
    // 83 wide, or wider for a version whose letters need more
    QLabel *version = window.findChild<QLabel *>("version");
    for (const char *number : {"2.9.2.10", "11.15.15.10485"}) {
        window.setVersion(number);
        QVERIFY(version->width() >= 83);
        QVERIFY2(version->width() >= version->fontMetrics().horizontalAdvance(version->text()), number);
    }
    auto *later = window.findChild<KivoToolButton *>("later");
    QCOMPARE(later->size(), QSize(96, 32));
    QCOMPARE(later->text(), kText_cancel_update);
}

void TestKivoUpgradeInfoWindow::titleNarrowerInChinese()
{
    // Simplified Chinese picked in the settings, whatever the system's language.
    KivoTestStart::startAppMiscService();
    KivoSettingsModel *settings = kivoSettingsModel();
    settings->setCurrentLanguage(0);
    {
        KivoUpgradeInfoWindow window(2);
        QCOMPARE(window.findChild<QLabel *>("title")->size(), titleSize(window, 128));
    }
    // Traditional Chinese has the wide title too.
    settings->setCurrentLanguage(1);
    {
        KivoUpgradeInfoWindow window(2);
        QCOMPARE(window.findChild<QLabel *>("title")->size(), titleSize(window, 155));
    }
    settings->setCurrentLanguage(2);
}

void TestKivoUpgradeInfoWindow::releaseNotesBreaksAndColour()
{
    KivoUpgradeInfoWindow window(2);
    auto *edit = window.findChild<QTextEdit *>("upgrade_info");
    QVERIFY(edit);
    window.setReleaseNotesColor("#ff0000");  // before any notes: nothing to redraw
    QVERIFY(edit->toPlainText().isEmpty());

    window.setReleaseNotes("a\r\nb");
    // CR and LF each give a break.
    QCOMPARE(edit->toPlainText(), QString("a\n\nb"));
    QVERIFY(edit->toHtml().contains("#ff0000"));

    window.setProperty("releaseNotesColor", "#00ff00");
    QVERIFY(edit->toHtml().contains("#00ff00"));
    QCOMPARE(edit->toPlainText(), QString("a\n\nb"));
    // Backend notes may carry markup of their own.
    window.setReleaseNotes("<b>bold</b>");
    QCOMPARE(edit->toPlainText(), QString("bold"));
}

void TestKivoUpgradeInfoWindow::forcedLayout()
{
    KivoUpgradeInfoWindow window(2);
    window.show();
    auto *stack = qobject_cast<QStackedLayout *>(window.findChild<QWidget *>("button_container")->layout());
    QVERIFY(stack);
    auto *subTitle = window.findChild<QLabel *>("sub_title");
    window.setForceUpgrade(true);
    QCOMPARE(stack->currentIndex(), 1);
    QCOMPARE(subTitle->text(), kText_new_version_force_placeholder_p);
    // The note has its own line between the title and the version, inside the top container.
    QVERIFY(subTitle->isVisible());
    QWidget *top = window.findChild<QWidget *>("top_container");
    QTRY_VERIFY(subTitle->geometry().top() >= window.findChild<QLabel *>("title")->geometry().bottom());
    QTRY_VERIFY(subTitle->geometry().bottom() < window.findChild<QLabel *>("version")->geometry().top());
    QVERIFY(top->rect().contains(window.findChild<QLabel *>("version")->geometry()));
    QVERIFY(!window.findChild<KivoToolButton *>("later")->isVisible());
    int visibleUpgradeButtons = 0;
    for (KivoToolButton *b : window.findChildren<KivoToolButton *>("upgrade_now"))
        visibleUpgradeButtons += b->isVisible() ? 1 : 0;
    QCOMPARE(visibleUpgradeButtons, 1);
    window.setForceUpgrade(false);
    QCOMPARE(stack->currentIndex(), 0);
    QVERIFY(subTitle->text().isEmpty());
    QVERIFY(!subTitle->isVisible());
}

void TestKivoUpgradeInfoWindow::closeButtonsRequestClose()
{
    KivoUpgradeInfoWindow window(2);
    window.show();
    QSignalSpy closeRequest(&window, &KivoUpgradeInfoWindow::closeRequest);
    QTest::mouseClick(window.findChild<KivoToolButton *>("later"), Qt::LeftButton);
    for (KivoToolButton *b : window.findChildren<KivoToolButton *>()) {
        if (b->iconName() == "upgrade_info_close")
            QTest::mouseClick(b, Qt::LeftButton);
    }
    QCOMPARE(closeRequest.size(), 2);
}

void TestKivoUpgradeInfoWindow::askCloseOtherInstanceRetries()
{
    KivoUpgradeInfoWindow window(2);
    window.show();
    QAction action("upgrade");
    int triggered = 0;
    connect(&action, &QAction::triggered, this, [&]() { ++triggered; });
    window.attachUpgradeAction(&action);
    action.setEnabled(false);

    KivoUtilsTesting::setScriptedMessageBoxes(true);
    KivoUtilsTesting::enqueueMessageBoxAnswer(0);
    window.askCloseOtherInstance(kText_close_other_app_first);
    QVERIFY(action.isEnabled());
    QCOMPARE(triggered, 1);
    KivoUtilsTesting::setScriptedMessageBoxes(false);
}

// The two buttons look like the dialogs' buttons (a frame or a fill, not bare text on the window)
// and change under the pointer.
void TestKivoUpgradeInfoWindow::buttonsFramedAndMarkedUnderPointer_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("later") << "later";
    QTest::newRow("upgrade now") << "upgrade_now";
}

void TestKivoUpgradeInfoWindow::buttonsFramedAndMarkedUnderPointer()
{
    QFETCH(QString, name);
    qApp->setStyleSheet(KivoThemer::instance()->applicationStyleSheet());
    KivoUpgradeInfoWindow window(2);
    QAction upgrade(kText_update_right_now);
    window.attachUpgradeAction(&upgrade);
    window.show();
    KivoToolButton *button = nullptr;
    for (KivoToolButton *candidate : window.findChildren<KivoToolButton *>(name))
        if (candidate->isVisible())
            button = candidate;
    QVERIFY(button);
    const QImage plain = button->grab().toImage();
    const QColor ground = window.grab().toImage().pixelColor(button->mapTo(&window, QPoint(-4, button->height() / 2)));
    // the top edge's middle is a frame's line or the fill, not the window's ground
    QVERIFY2(plain.pixelColor(plain.width() / 2, 0) != ground, qPrintable(ground.name()));
    button->setAttribute(Qt::WA_UnderMouse, true);
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(button, &enter);
    QVERIFY(button->grab().toImage() != plain);
    button->setAttribute(Qt::WA_UnderMouse, false);
    qApp->setStyleSheet(QString());
}

// While another client runs, a click on "update now" asks to close it: the question opens over
// this window (which stays on top of the others), not under it, and answering it goes on.
void TestKivoUpgradeInfoWindow::questionOpensOverTheWindow()
{
    KivoUpgradeInfoWindow window(2);
    QAction upgrade(kText_update_right_now);
    window.attachUpgradeAction(&upgrade);
    int asked = 0;
    connect(&upgrade, &QAction::triggered, &window, [&]() {
        // what the upgrade check does when another client runs
        if (asked++ > 0)
            return;
        upgrade.setEnabled(false);
        window.askCloseOtherInstance(kText_close_other_app_first);
    });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QPointer<KivoMessageBox> question;
    bool over = false;
    QTimer::singleShot(0, this, [&]() {
        const QList<KivoMessageBox *> boxes = KivoMessageBox::instances();
        question = boxes.isEmpty() ? nullptr : boxes.last();
        if (!question)
            return;
        QTRY_VERIFY(question->isVisible());
        over = question->windowHandle() && question->windowHandle()->transientParent() == window.windowHandle();
        // "try again"
        QTest::mouseClick(question->confirmButton(), Qt::LeftButton);
    });
    QTest::mouseClick(window.findChild<KivoToolButton *>("upgrade_now"), Qt::LeftButton);
    QVERIFY(question.isNull() || !question->isVisible());
    QVERIFY2(over, "the question does not open over the new-version window");
    // the answer tries again: the action is usable and triggered once more
    QVERIFY(upgrade.isEnabled());
    QCOMPARE(asked, 2);
}

// The banner is the top's picture, seen behind the title (not painted under the window's frame).
void TestKivoUpgradeInfoWindow::bannerShown()
{
    KivoUpgradeInfoWindow window(2);
    window.show();
    QWidget *top = window.findChild<QWidget *>("top_container");
    QVERIFY(top);
    const QImage picture = window.grab(QRect(top->mapTo(&window, QPoint()), top->size())).toImage();
    // right of the texts: the banner's light blue, not a bare white ground
    const QColor right = picture.pixelColor(picture.width() * 3 / 4, picture.height() / 2);
    QVERIFY2(right.blue() > right.red() + 10, qPrintable(right.name()));
    // and nothing of it is cut: it spans the window's width
    const auto *label = qobject_cast<QLabel *>(top);
    QVERIFY(label && !label->pixmap(Qt::ReturnByValue).isNull());
    const QPixmap banner = label->pixmap(Qt::ReturnByValue);
    QCOMPARE(qRound(banner.width() / banner.devicePixelRatio()), top->width());
}

QTEST_MAIN(TestKivoUpgradeInfoWindow)
#include "tst_kivoupgradeinfowindow.moc"
