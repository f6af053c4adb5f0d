// Signed-in devices (records, model, table and delegate, security page) and the about, feedback
// and watermark pages.
#include "app/kivouitexts.h"
#include "platform/kivoutils/kivotoolbutton.h"
#include "platform/kivoutils/testing/kivoutilstesting.h"
#include "settings/kivodeviceinfodelegate.h"
#include "settings/kivosecuritydevicemodel.h"
#include "settings/kivosecuritydevicetable.h"
#include "settings/kivosecurityinfomodel.h"
#include "settings/kivosettingsaboutpage.h"
#include "settings/kivosettingsfeedbackpage.h"
#include "settings/kivosettingssecuritypage.h"
#include "tests/support/kivomodelprobe.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTextEdit>
#include <QtTest>

namespace {

// Builds a record the way a reply does. Going through fromMap matters, because a record that was
// only constructed is not valid.
KivoSecurityDeviceModel record(const QVariantMap &map)
{
    KivoSecurityDeviceModel device;
    device.fromMap(map);
    return device;
}

// Only Acceptable counts. A text the validator calls Intermediate, one that might still become
// right with more typing, is refused here as well. The field must have a validator set.
bool contactAccepted(QLineEdit *field, const QString &text)
{
    // validate takes the text and the position by reference and may change both, so it gets a copy
    // and not the caller's string.
    QString value = text;
    int position = 0;
    return field->validator()->validate(value, position) == QValidator::Acceptable;
}

} // namespace

// The device tests follow one path: a reply element becomes a record, the records go into the info
// model, and the table's delegate paints them from that model. The other tests drive one page each
// through its fields and buttons.
class TestKivoSettingsSecurity : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The data rows below compare with kText_ strings, so these have to be filled before the
        // first _data slot runs.
        initUiTexts();
    }

    void init()
    {
        KivoUtilsTesting::reset();
    }

    void recordsFromTheReply_data()
    {
        QTest::addColumn<QVariantMap>("element");
        QTest::addColumn<int>("classify");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("time");
        const qint64 noon = QDateTime(QDate(2026, 3, 4), QTime(12, 30), Qt::UTC).toMSecsSinceEpoch();
        // The expected text goes through local time as well, so the test passes in any time zone.
        // At UTC+8 this moment reads 03-04 20:30.
        const QString noonText = QDateTime::fromMSecsSinceEpoch(noon).toLocalTime().toString("MM-dd hh:mm");
        const QString epoch = QDateTime::fromMSecsSinceEpoch(0).toLocalTime().toString("MM-dd hh:mm");
        // The classify value may arrive as text or as a number, and both "1" and 1 must give 1.
        QTest::newRow("android phone, classify as text")
            << QVariantMap{ { "device_classify", "1" }, { "platform", 8 }, { "login_time", noon } } << 1
            << kText_device_manage_pf_android << noonText;
        QTest::newRow("classify as number") << QVariantMap{ { "device_classify", 1 }, { "platform", 4 } } << 1
                                            << kText_device_manage_pf_ios << epoch;
        // Text that is not a number gives classify 0. The missing login time counts as 0
        // milliseconds, which is the epoch.
        QTest::newRow("mac") << QVariantMap{ { "device_classify", "x" }, { "platform", 2 } } << 0
                             << kText_device_manage_pf_mac << epoch;
        // Platform 5 has no name of its own and is shown as Windows, as is a missing platform.
        QTest::newRow("other platform") << QVariantMap{ { "platform", 5 }, { "login_time", 0 } } << 0
                                        << kText_device_manage_pf_windows << epoch;
        QTest::newRow("nothing given") << QVariantMap() << 0 << kText_device_manage_pf_windows << epoch;
    }

    void recordsFromTheReply()
    {
        QFETCH(QVariantMap, element);
        QFETCH(int, classify);
        QFETCH(QString, platform);
        QFETCH(QString, time);
        QVERIFY(!KivoSecurityDeviceModel().valid);
        const KivoSecurityDeviceModel device = record(element);
        // Even an empty element gives a valid record, so this flag says that fromMap ran and not
        // that the reply held useful data.
        QVERIFY(device.valid);
        QCOMPARE(device.deviceClassify, classify);
        QCOMPARE(KivoDeviceInfoDelegate::platformName(device.platform), platform);
        QCOMPARE(device.loginTime.toString("MM-dd hh:mm"), time);
    }

    void modelAndPage()
    {
        KivoSecurityInfoModel model;
        KivoModelProbe tester(&model);
        QSignalSpy updated(&model, &KivoSecurityInfoModel::dataUpdated);
        KivoSettingsSecurityPage page(nullptr);
        page.setupUi();
        page.setSecurityInfoModel(&model);
        QCOMPARE(page.deviceTable()->model(), &model);
        // The page has to hand the model to the delegate as well as to the table, since the
        // delegate keeps its own pointer for painting.
        QCOMPARE(page.deviceTable()->deviceDelegate()->model(), &model);
        QCOMPARE(page.deviceTable()->columnWidth(0), 325);

        model.setDevices({ record({ { "device_id", "here" }, { "device_name", "Desk" } }),
                           record({ { "device_id", "phone" }, { "device_classify", "1" } }) });
        QCOMPARE(updated.count(), 1);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.columnCount(), 1);
        // 132 is Qt::AlignCenter: 128 for vertical centring plus 4 for horizontal.
        QCOMPARE(model.index(1, 0).data(Qt::TextAlignmentRole).toInt(), 132);
        // The model gives no display text, so the name reaches the screen only through the
        // delegate.
        QVERIFY(!model.index(1, 0).data(Qt::DisplayRole).isValid());
        // These rows came after the model was attached, so the height must also reach rows added
        // later.
        for (int row = 0; row < 2; ++row)
            QCOMPARE(page.deviceTable()->rowHeight(row), 50);

        // The tag goes to the exact id only, and nowhere without a check.
        QVERIFY(!model.isLocalDevice("here"));
        model.setLocalDeviceCheck([](const QString &id) { return id == QLatin1String("here"); });
        QVERIFY(model.isLocalDevice("here"));
        // The comparison is exact, so an id that differs only in case is another device.
        QVERIFY(!model.isLocalDevice("Here"));

        model.setDevices({});
        // Emptying the list is announced like any other change, so listeners learn that the rows
        // have gone.
        QCOMPARE(updated.count(), 2);
        QCOMPARE(model.rowCount(), 0);
    }

    void rowsPaintWithoutAModel()
    {
        // The delegate paints the rows it can read and nothing for others.
        KivoSecurityInfoModel model;
        model.setLocalDeviceCheck([](const QString &id) { return id == QLatin1String("here"); });
        // Eighty wide letters do not fit into a table 400 pixels wide, so the delegate has to cope
        // with a name longer than its space.
        model.setDevices({ record({ { "device_id", "here" }, { "device_name", QString(80, QLatin1Char('W')) } }) });
        KivoSecurityDeviceTable table(nullptr);
        table.setModel(&model);
        // There is no security page here to do the wiring, so the delegate's model and the row
        // height are set by hand.
        table.deviceDelegate()->setModel(&model);
        table.resize(400, 200);
        table.setRowHeight(0, 50);
        QImage image(400, 200, QImage::Format_ARGB32);
        table.render(&image);
        // The table still has its row, but the delegate has lost the model it reads from.
        // Rendering again must get through with nothing to paint; no pixels are compared.
        table.deviceDelegate()->setModel(nullptr);
        table.render(&image);
        // The point at y 10 lies in row 0, which covers the first 50 pixels. Item views receive
        // mouse moves on their viewport, while the leave event below goes to the table itself.
        QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(table.viewport(), &move);
        QCOMPARE(table.deviceDelegate()->hoveredRow(), 0);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&table, &leave);
        // -1 stands for no row. Without this reset the last row would stay highlighted after the
        // mouse has left.
        QCOMPARE(table.deviceDelegate()->hoveredRow(), -1);
    }

    void feedbackCounterAndContact()
    {
        KivoSettingsFeedbackPage page(nullptr);
        page.setupUi();
        page.retranslate();
        QTextEdit *question = page.questionField();
        QLabel *counter = page.counterLabel();
        QCOMPARE(counter->text(), QStringLiteral("0/200"));

        // Pasting 250 characters keeps the first 200.
        const QString pasted = QString(200, QLatin1Char('a')) + QString(50, QLatin1Char('b'));
        // One insertion of 250 characters goes past the limit in a single step, as a paste does.
        // The trailing 50 are the letter b, so the text shows which part was cut.
        question->textCursor().insertText(pasted);
        QCOMPARE(question->toPlainText(), QString(200, QLatin1Char('a')));
        QCOMPARE(counter->text(), QStringLiteral("200/200"));
        // The mark is set at exactly 200 characters, not only beyond, and is taken off again at
        // 199.
        QCOMPARE(counter->property("is_maxlen").toBool(), true);
        QTextCursor cursor = question->textCursor();
        cursor.movePosition(QTextCursor::End);
        cursor.deletePreviousChar();
        QCOMPARE(counter->text(), QStringLiteral("199/200"));
        QCOMPARE(counter->property("is_maxlen").toBool(), false);

        // A 201st character typed in the middle is the one removed.
        question->setPlainText(QString(100, QLatin1Char('a')) + QString(100, QLatin1Char('c')));
        cursor = question->textCursor();
        cursor.setPosition(100);
        // textCursor returns a copy, so moving it does not move the caret. Without this call the
        // key press would not land at position 100.
        question->setTextCursor(cursor);
        QTest::keyClick(question, Qt::Key_X);
        // The limit removes the character just typed and not the end of the text. Cutting the tail
        // would leave the x in place and lose the last c.
        QCOMPARE(question->toPlainText(), QString(100, QLatin1Char('a')) + QString(100, QLatin1Char('c')));

        QLineEdit *contact = page.contactField();
        // A number may have up to 20 digits, and the 21st makes it unacceptable.
        QVERIFY(contactAccepted(contact, QString(20, QLatin1Char('1'))));
        QVERIFY(!contactAccepted(contact, QString(21, QLatin1Char('1'))));
        QVERIFY(contactAccepted(contact, QStringLiteral("anna@rilo.example")));
        // The part after the last dot may be long, 14 letters here, but a single letter is not
        // enough.
        QVERIFY(contactAccepted(contact, QStringLiteral("anna@rilo.museumartsinfo")));
        QVERIFY(!contactAccepted(contact, QStringLiteral("anna@rilo.x")));

        QSignalSpy commit(&page, &KivoSettingsFeedbackPage::commitFeedback);
        // The page is the parent of the list model, so the model is deleted with it.
        page.setQuestionTypeModel(new QStringListModel({ "advice", "failure" }, &page));
        contact->setText(QStringLiteral("12345"));
        QTest::mouseClick(page.submitButton(), Qt::LeftButton);
        QCOMPARE(commit.count(), 1);
        // The test picks no question type, and the signal then carries 1 for it, followed by the
        // contact text.
        QCOMPARE(commit.first().at(0).toInt(), 1);
        QCOMPARE(commit.first().at(1).toString(), QStringLiteral("12345"));

        page.clearInput();
        QVERIFY(question->toPlainText().isEmpty());
        QVERIFY(contact->text().isEmpty());
        // The counter has to follow when the text is cleared by code and not only when the user
        // types.
        QCOMPARE(counter->text(), QStringLiteral("0/200"));
    }

    void aboutBadgeFollowsTheAction()
    {
        KivoSettingsAboutPage page(nullptr);
        page.setupUi();
        page.retranslate();
        page.resize(500, 500);
        page.show();
        // The null argument is the parent. The shared pointer alone owns the action, because a
        // parent would delete it a second time.
        auto action = QSharedPointer<QAction>::create(nullptr);
        // Needed before the state changes below, since setChecked does nothing on an action that
        // is not checkable.
        action->setCheckable(true);
        page.attachNewVersionAction(action);
        // isHidden looks at the badge's own flag and not at whether its window is visible, so it
        // tells just what the page decided.
        QVERIFY(page.newVersionBadge()->isHidden());
        action->setChecked(true);
        QVERIFY(!page.newVersionBadge()->isHidden());
        // Resizing while the badge is visible can move the button, and the badge has to go with
        // it.
        page.resize(520, 500);
        KivoToolButton *button = page.upgradeCheckButton();
        // The badge is 42 by 16 and starts 21 pixels right of the button's middle and 10 above its
        // top. A button at x 200, y 300 and 100 wide puts it at 271, 290. The macro keeps trying
        // because the layout settles only once events are handled.
        QTRY_COMPARE(page.newVersionBadge()->geometry(),
                     QRect(button->x() + button->width() / 2 + 21, button->y() - 10, 42, 16));
        action->setChecked(false);
        QVERIFY(page.newVersionBadge()->isHidden());

        QSignalSpy check(&page, &KivoSettingsAboutPage::upgradeCheckRequest);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(check.count(), 1);
        page.setVersionInfo(QStringLiteral("3.1.0"), QStringLiteral("(c) Rilo"));
        QCOMPARE(page.versionLabel()->text(), kText_toolbar_version + QStringLiteral(": 3.1.0"));
        QCOMPARE(page.legalNoticeLabel()->text(), QStringLiteral("(c) Rilo"));
    }
};

QTEST_MAIN(TestKivoSettingsSecurity)
#include "tst_kivosettingssecurity.moc"
