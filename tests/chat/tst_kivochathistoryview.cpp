// The chat history view: painting, selection and copying, resend and spinner markers, unread
// tracking, older-message requests, the height rule, the hover scroll bar and the picture the
// view draws itself from over a window beneath it.

#include "app/kivouitexts.h"
#include "chat/kivochathistorylistmodel.h"
#include "chat/kivochathistoryview.h"
#include "platform/kivoroomengine/kivomessagebuilder.h"
#include "platform/kivoroomengine/kivotextmessagemodel.h"
#include "platform/kivoutils/kivospinner.h"
#include "tests/support/kivochatviewfixture.h"
#include "tests/support/kivocountingpaintengine.h"
#include "tests/support/kivorecordingpaintdevice.h"

#include <QClipboard>
#include <QDateTime>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTranslator>
#include <QtTest>

#include <functional>
#include <memory>
#include <utility>

using namespace KivoChatHistory;
using Message = QSharedPointer<KivoMessageModelQt>;

namespace {

const char kStyleSheet[] = R"(KivoChatHistoryView {
    border: none;
    background: #000000;
    font-family: "DejaVu Sans";
    font-size: 14px;
    qproperty-lineLeftPadding: 6;
    qproperty-lineRightPadding: 5;
    qproperty-lineTopPadding: 3;
    qproperty-lineBottomPadding: 2;
    qproperty-chatMessageRightPadding: 10;
    qproperty-systemMessageBoxWidth: 100;
    qproperty-systemMessageBoxHeight: 22;
    qproperty-systemMessageTopPadding: 7;
    qproperty-selfFontColor: #0000ff;
    qproperty-otherUserFontColor: #00ffff;
    qproperty-chatMessageFontColor: #ffffff;
    qproperty-enterOrLeaveMessageFontColor: #808080;
    qproperty-systemMessageBackgroundColor: #202020;
})";

const qint64 kBaseTime = QDateTime(QDate(2026, 1, 2), QTime(9, 5)).toMSecsSinceEpoch();
const QColor kSelection(0x33, 0x99, 0xFF);

// Display names of emoji, as the emoji translator gives them.
class EmojiNames : public QTranslator
{
public:
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        if (qstrcmp(context, "emoji") == 0 && qstrcmp(source, "smile") == 0)
            return QStringLiteral("Smile");
        return QString();
    }
};

int countPixels(const QImage &image, const QColor &color)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y).rgb() == color.rgb())
                ++n;
        }
    }
    return n;
}

// The same sheet with nothing behind the lines: the view shows the window beneath it.
QByteArray seeThroughSheet()
{
    return QByteArray(kStyleSheet).replace("background: #000000;", "background: transparent;");
}

// A window beneath the view whose picture changes with every frame, as the seats' do.
class Backdrop : public QWidget
{
public:
    int frame = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QLinearGradient gradient(0, 0, width(), height());
        gradient.setColorAt(0, QColor::fromHsv(frame * 47 % 360, 200, 220));
        gradient.setColorAt(1, QColor::fromHsv((frame * 47 + 160) % 360, 255, 90));
        painter.fillRect(rect(), gradient);
    }
};

class Fixture : public KivoChatViewFixture
{
public:
    // A fixed height, or only a fixed width (the height then follows the content).
    explicit Fixture(bool fixedHeight = true, const QByteArray &styleSheet = kStyleSheet)
        : KivoChatViewFixture(styleSheet, QSize(330, fixedHeight ? 200 : 0))
    {
        if (!view)
            return;
        // The meeting's chat strip.
        view->setShowDots(false);
        view->setShowTimeSeparators(false);
        view->setDisplayMode(2);
        view->setBubbleSpacing(4);
    }

    Message add(const QString &userId, const QString &name, const QString &text, quint64 id = 0,
                int category = KivoMessageCategoryUser)
    {
        Message m = KivoMessageBuilder::create(KivoMessageTypeText);
        m->setUserId(userId);
        m->setUserName(name);
        m->setCategory(category);
        m->setTime(kBaseTime + qint64(++count) * 1000);
        m->setId(id);
        m.staticCast<KivoTextMessageModel>()->setText(text);
        model.addChatMessage(m);
        return m;
    }
    // Paints the viewport once, as a repaint would.
    QImage paint() { return view->viewport()->grab().toImage(); }

    // Top of a line of a message in viewport coordinates.
    int lineY(const Message &m, int lineIndex) const
    {
        int top = -view->verticalScrollBar()->value();
        for (const Message &other : view->messages()) {
            if (other == m)
                break;
            top += view->messageBlock(other)->height;
        }
        int y = top + view->property("lineTopPadding").toInt();
        const MessageBlockPtr block = view->messageBlock(m);
        for (int i = 0; i < block->lines.size(); ++i) {
            const MessageLine &line = *block->lines.at(i);
            if (i == lineIndex)
                return y + line.top;
            const int first = line.items.isEmpty() ? -1 : line.items.first()->type;
            if (first != ItemDot && first != ItemNoticeBox && first != -1)
                y += line.top + line.height;
        }
        return -1;
    }
    MessageLineItemPtr firstItem(const Message &m, int type) const
    {
        for (const auto &line : view->messageBlock(m)->lines) {
            for (const auto &item : line->items) {
                if (item->type == type)
                    return item;
            }
        }
        return {};
    }

    void mouse(QEvent::Type type, const QPoint &pos, Qt::MouseButton button = Qt::LeftButton)
    {
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, pos, view->viewport()->mapToGlobal(pos), button,
                          type == QEvent::MouseMove ? Qt::MouseButtons(Qt::LeftButton) : buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &event);
    }
    void drag(const QPoint &from, const QPoint &to)
    {
        mouse(QEvent::MouseButtonPress, from);
        mouse(QEvent::MouseMove, to);
        mouse(QEvent::MouseButtonRelease, to);
    }
    void wheel(int delta)
    {
        const QPoint pos(10, 10);
        QWheelEvent event(pos, view->viewport()->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view->viewport(), &event);
    }
    QString copiedText() const
    {
        const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
        return mime ? QString::fromUtf8(mime->data("text/plain")) : QString();
    }
    QString copiedHtml() const
    {
        const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
        return mime ? QString::fromUtf8(mime->data("text/html")) : QString();
    }

    int count = 0;
};

} // namespace

class TestKivoChatHistoryView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        initUiTexts();
        QCoreApplication::installTranslator(&m_emojiNames);
    }

    void paintsBubblesAndTheSelection()
    {
        Fixture f;
        QVERIFY(f.ready);
        f.view->setBubbleVisible(true);
        f.view->setBubbleColor(Qt::red);
        const Message m = f.add("bob", "Bob", "hello");
        const MessageBlockPtr block = f.view->messageBlock(m);

        QImage image = f.paint();
        // Right of the text, inside the block: the bubble; below the block's bubble: nothing.
        QCOMPARE(image.pixelColor(block->width - 2, block->height / 2), QColor(Qt::red));
        QVERIFY(image.pixelColor(block->width - 2, block->height - 2) != QColor(Qt::red));
        // The sender's name and the text in their colours.
        QVERIFY(countPixels(image, QColor(0x00, 0xff, 0xff)) == 0); // no nickname header in this mode
        QVERIFY(countPixels(image, QColor(0x00, 0x00, 0xff)) > 0);  // name prefix
        QVERIFY(countPixels(image, Qt::white) > 0);

        // Without copyAndPaste a selection is not highlighted.
        f.view->doSelectAll();
        QCOMPARE(countPixels(f.paint(), kSelection), 0);
        QVERIFY(f.view->selectionRegion().isEmpty());

        f.view->setCopyAndPaste(true);
        image = f.paint();
        QVERIFY(countPixels(image, kSelection) > 0);
        const MessageLineItemPtr run = f.firstItem(m, ItemTextRun);
        QVERIFY(f.view->selectionRegion().contains(QPoint(run->x + 1, f.lineY(m, 0) + 1)));
    }

    // The strip's bubble leaves the line's paddings on both sides of the text, also where the
    // style sheet gives the dots paddings (the meeting's does) and no dots are shown.
    void bubbleLeavesThePaddingsAroundTheText_data()
    {
        QTest::addColumn<QByteArray>("dotPaddings");
        QTest::addColumn<QString>("text");
        QTest::newRow("no dot paddings") << QByteArray() << QStringLiteral("hello");
        QTest::newRow("dot paddings") << QByteArray("qproperty-dotLeftPadding: 4; qproperty-dotRightPadding: 3;")
                                      << QStringLiteral("hello");
        QTest::newRow("dot paddings, wrapped") << QByteArray("qproperty-dotLeftPadding: 4; qproperty-dotRightPadding: 3;")
                                               << QStringLiteral("a few words ").repeated(8);
    }

    void bubbleLeavesThePaddingsAroundTheText()
    {
        QFETCH(QByteArray, dotPaddings);
        QFETCH(QString, text);
        QByteArray sheet(kStyleSheet);
        sheet.replace("qproperty-lineLeftPadding: 6;", "qproperty-lineLeftPadding: 6; " + dotPaddings);
        Fixture f(true, sheet);
        QVERIFY(f.ready);
        const Message m = f.add("bob", "Bob", text);
        const MessageBlockPtr block = f.view->messageBlock(m);
        int left = INT_MAX;
        int right = 0;
        for (const auto &line : block->lines) {
            for (const auto &item : line->items) {
                left = qMin(left, item->x);
                right = qMax(right, item->x + item->width);
            }
        }
        QCOMPARE(left, 6);
        QCOMPARE(block->width - right, 5);
        QVERIFY(block->width <= f.view->viewport()->width());
    }

    void copiesTextAndEmojiOfADraggedSelection()
    {
        Fixture f;
        f.view->setCopyAndPaste(true);
        const Message m = f.add("bob", "Bob", "ab&emoji::smile;");
        f.paint();
        const MessageLineItemPtr run = f.firstItem(m, ItemTextRun);
        QVERIFY(run);
        QCOMPARE(run->text, QStringLiteral("ab"));
        const int y = f.lineY(m, 0);
        // From the first letter to the right end of the line: the name prefix stays out.
        f.drag(QPoint(run->x, y + 4), QPoint(f.view->viewport()->width() - 1, y + 20));
        QTest::keyClick(f.view.get(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(f.copiedText(), QStringLiteral("ab[Smile]"));
        QCOMPARE(f.copiedHtml(), QStringLiteral("<p>ab<img src=\"&amp;emoji::smile;\" /></p>"));

        // With copyAndPaste off Ctrl+C copies nothing.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        f.view->setCopyAndPaste(false);
        QTest::keyClick(f.view.get(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    }

    void copyEscapesTextInHtmlAndSkipsNotices()
    {
        Fixture f;
        f.view->setCopyAndPaste(true);
        f.add("bob", "Bob", "<b>x</b>&amp;");
        f.add(QString(), QString(), "Carol joined", 0, KivoMessageCategoryLocalNotice);
        f.add("me", "Me", "there");
        QTest::keyClick(f.view.get(), Qt::Key_A, Qt::ControlModifier);
        f.view->doCopy();
        QCOMPARE(f.copiedText(), QStringLiteral("Bob:  <b>x</b>&\nMe:  there"));
        QCOMPARE(f.copiedHtml(), QStringLiteral("<p>Bob:  &lt;b&gt;x&lt;/b&gt;&amp;<p>Me:  </p>there</p>"));
    }

    void doubleClickSelectsALine()
    {
        Fixture f;
        f.view->setCopyAndPaste(true);
        f.add("bob", "Bob", "first");
        const Message second = f.add("bob", "Bob", "second");
        const QPoint pos(40, f.lineY(second, 0) + 5);
        f.mouse(QEvent::MouseButtonPress, pos);
        f.mouse(QEvent::MouseButtonRelease, pos);
        f.mouse(QEvent::MouseButtonDblClick, pos);
        f.mouse(QEvent::MouseButtonRelease, pos);
        f.view->doCopy();
        QCOMPARE(f.copiedText(), QStringLiteral("Bob:  second"));
    }

    void rightClickKeepsOrDropsTheSelection()
    {
        Fixture f;
        f.add("bob", "Bob", "hello");
        // Without copyAndPaste: no menu.
        f.mouse(QEvent::MouseButtonRelease, QPoint(20, 10), Qt::RightButton);
        QVERIFY(!f.view->findChild<QMenu *>());

        f.view->setCopyAndPaste(true);
        f.view->doSelectAll();
        f.paint();
        QVERIFY(f.view->selectionRegion().contains(QPoint(20, 10)));
        f.mouse(QEvent::MouseButtonRelease, QPoint(20, 10), Qt::RightButton);
        QMenu *menu = f.view->findChild<QMenu *>();
        QVERIFY(menu);
        QTRY_VERIFY(menu->isVisible());
        const QList<QAction *> actions = menu->actions();
        QCOMPARE(actions.size(), 2);
        QCOMPARE(actions.at(0)->text(), kText_conference_add_all);
        QCOMPARE(actions.at(1)->text(), kText_copy);
        QVERIFY(actions.at(1)->isEnabled());
        QVERIFY(!f.view->selectionRegion().isEmpty());
        menu->hide();

        // Elsewhere: the selection goes, copying is not offered.
        f.mouse(QEvent::MouseButtonRelease, QPoint(20, 190), Qt::RightButton);
        QTRY_VERIFY(menu->isVisible());
        QVERIFY(!actions.at(1)->isEnabled());
        QVERIFY(f.view->selectionRegion().isEmpty());
        f.paint();
        QVERIFY(f.view->selectionRegion().isEmpty());
        menu->hide();
    }

    void resendIconAndSpinner()
    {
        Fixture f;
        QSignalSpy modelResend(&f.model, &KivoChatHistoryListModel::resendChatMessageRequested);
        QSignalSpy viewResend(f.view.get(), &KivoChatHistoryView::resendChatMessageRequested);
        const Message m = f.add("me", "Me", "hello");
        m->setStatus(eMessageSendFailed);
        emit f.model.messageStatusChanged(m);
        const MessageLineItemPtr marker = f.firstItem(m, ItemResendMarker);
        QVERIFY(marker);
        f.paint();

        // A click beside the icon does nothing; on it, the message is sent again.
        const int y = f.lineY(m, 0) + f.view->messageBlock(m)->lines.first()->height - 6;
        f.mouse(QEvent::MouseButtonPress, QPoint(marker->x + 20, y));
        f.mouse(QEvent::MouseButtonRelease, QPoint(marker->x + 20, y));
        QVERIFY(viewResend.isEmpty());
        f.mouse(QEvent::MouseButtonPress, QPoint(marker->x + 6, y));
        f.mouse(QEvent::MouseButtonRelease, QPoint(marker->x + 6, y));
        QCOMPARE(m->status(), int(eMessageResending));
        QCOMPARE(modelResend.count(), 1);
        QCOMPARE(viewResend.count(), 1);
        QCOMPARE(viewResend.first().first().value<Message>(), m);

        emit f.model.messageStatusChanged(m);
        QVERIFY(f.firstItem(m, ItemSendingMarker));
        QVERIFY(!f.firstItem(m, ItemResendMarker));
        f.paint();
        QPointer<KivoSpinner> spinner = f.view->findChild<KivoSpinner *>();
        QVERIFY(spinner);
        QVERIFY(spinner->isVisibleTo(f.view.get()));
        QVERIFY(spinner->isSpinning());

        m->setStatus(eMessageSent);
        emit f.model.messageStatusChanged(m);
        QVERIFY(!f.firstItem(m, ItemSendingMarker));
        QVERIFY(spinner.isNull());

        // A failed message that goes away takes its spinner with it.
        m->setStatus(eMessageResending);
        emit f.model.messageStatusChanged(m);
        f.paint();
        spinner = f.view->findChild<KivoSpinner *>();
        QVERIFY(spinner);
        emit f.model.messageRemoved(m);
        QVERIFY(spinner.isNull());
        QVERIFY(!f.view->messageBlock(m));
    }

    void unreadMessages()
    {
        Fixture f;
        QSignalSpy unread(f.view.get(), &KivoChatHistoryView::hasUnreadMessage);
        QScrollBar *bar = f.view->verticalScrollBar();
        // Less than two view heights: the bottom and the top together show every message.
        for (int i = 1; i <= 12; ++i)
            f.add("bob", "Bob", QStringLiteral("message %1").arg(i), quint64(i));
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(unread.isEmpty());

        // At the bottom the older messages were never painted.
        f.paint();
        QCOMPARE(unread.count(), 1);
        QCOMPARE(unread.last().first().toBool(), true);
        QVERIFY(f.view->hasUnread());
        bar->setValue(0);
        f.paint();
        QCOMPARE(unread.count(), 2);
        QCOMPARE(unread.last().first().toBool(), false);

        // An own message brings the view to the bottom; another member's keeps the position.
        f.add("me", "Me", "mine", 100);
        QCOMPARE(bar->value(), bar->maximum());
        f.paint();
        QCOMPARE(unread.count(), 2);
        bar->setValue(0);
        f.add("bob", "Bob", "news", 101);
        QCOMPARE(bar->value(), 0);
        f.paint();
        QCOMPARE(unread.count(), 3);
        QCOMPARE(unread.last().first().toBool(), true);

        f.view->clearUnread();
        QCOMPARE(unread.count(), 4);
        QCOMPARE(unread.last().first().toBool(), false);
        QVERIFY(!f.view->hasUnread());

        // While hidden a member's live message is reported at once; own ones never.
        f.view->hide();
        f.add("me", "Me", "mine again", 102);
        QCOMPARE(unread.count(), 4);
        f.add("bob", "Bob", "while away", 103);
        QCOMPARE(unread.count(), 5);
        QCOMPARE(unread.last().first().toBool(), true);
    }

    void wheelAtTheTopAsksForOlderMessages()
    {
        Fixture f;
        QSignalSpy viewAsks(f.view.get(), &KivoChatHistoryView::requireMoreMessage);
        QSignalSpy modelAsks(&f.model, &KivoChatHistoryListModel::requireMoreMessage);
        for (int i = 1; i <= 30; ++i)
            f.add("bob", "Bob", QStringLiteral("message %1").arg(i), quint64(i));
        f.wheel(120);
        QVERIFY(viewAsks.isEmpty());
        f.view->verticalScrollBar()->setValue(0);
        f.wheel(-120);
        QVERIFY(viewAsks.isEmpty());
        f.view->verticalScrollBar()->setValue(0);
        f.wheel(120);
        QCOMPARE(viewAsks.count(), 1);
        QCOMPARE(modelAsks.count(), 1);

        // Without a model the view still asks.
        f.view->setModel(nullptr);
        f.view->verticalScrollBar()->setValue(0);
        f.wheel(120);
        QCOMPARE(viewAsks.count(), 2);
        QCOMPARE(modelAsks.count(), 1);
    }

    void heightFollowsTheContentUpToTheMaximum()
    {
        Fixture f(false);
        QSignalSpy heights(f.view.get(), &KivoChatHistoryView::heightUpdateRequested);
        f.view->setMaxHeight(230);
        for (int i = 1; i <= 20; ++i)
            f.add("bob", "Bob", QStringLiteral("message %1").arg(i), quint64(i));
        QVERIFY(heights.count() > 2);
        int previous = 0;
        for (const QList<QVariant> &args : qAsConst(heights)) {
            QVERIFY(args.first().toInt() > previous);
            previous = args.first().toInt();
        }
        QCOMPARE(previous, 230);
        QCOMPARE(f.view->height(), 230);
        QVERIFY(f.view->contentHeight() > 230);

        // A smaller maximum applies at once.
        f.view->setMaxHeight(100);
        QCOMPARE(heights.last().first().toInt(), 100);
        QCOMPARE(f.view->height(), 100);

        // A locked view keeps its size.
        Fixture locked(false);
        QSignalSpy lockedHeights(locked.view.get(), &KivoChatHistoryView::heightUpdateRequested);
        locked.view->setFixedHeight(120);
        locked.view->setHeightLocked(true);
        locked.view->setMaxHeight(230);
        for (int i = 1; i <= 20; ++i)
            locked.add("bob", "Bob", QStringLiteral("message %1").arg(i), quint64(i));
        QVERIFY(lockedHeights.isEmpty());
        QCOMPARE(locked.view->height(), 120);
    }

    void scrollBarShowsWhileTheMouseIsOver()
    {
        Fixture f;
        for (int i = 1; i <= 30; ++i)
            f.add("bob", "Bob", QStringLiteral("message %1").arg(i), quint64(i));
        const int width = f.view->layoutWidth();
        QVERIFY(!f.view->verticalScrollBar()->isVisibleTo(f.view.get()));
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(f.view.get(), &enter);
        QVERIFY(f.view->verticalScrollBar()->isVisibleTo(f.view.get()));
        QCOMPARE(f.view->layoutWidth(), width);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(f.view.get(), &leave);
        QVERIFY(!f.view->verticalScrollBar()->isVisibleTo(f.view.get()));
        QCOMPARE(f.view->layoutWidth(), width);
    }

    // Over a window beneath it that paints a new frame again and again, the view lays out and
    // paints none of its lines: it draws one picture of itself, made again once after what it
    // shows changed. It looks as the same view painting its lines with every paint (every colour
    // value within one).
    void theHistoryIsDrawnFromItsPicture()
    {
        Backdrop backdrop; // outlives the fixture's view, its child
        backdrop.resize(360, 240);
        Fixture f(true, seeThroughSheet());
        QVERIFY(f.ready);
        f.view->setBubbleVisible(true);
        f.view->setBubbleColor(QColor(0, 0, 0, 153));
        f.view->setCopyAndPaste(true);
        f.view->setAttribute(Qt::WA_TranslucentBackground);
        f.view->setParent(&backdrop);
        f.view->move(15, 20);
        f.view->show();
        backdrop.show();
        QVERIFY(QTest::qWaitForWindowExposed(&backdrop));
        Message mine;
        for (int i = 1; i <= 14; ++i) {
            const bool own = i % 4 == 0;
            const Message m = f.add(own ? "me" : "bob", own ? "Me" : "Bob",
                                    QStringLiteral("message %1 with some words to wrap along the strip").arg(i),
                                    quint64(i));
            if (own)
                mine = m;
        }
        QVERIFY(f.view->verticalScrollBar()->maximum() > 40);

        // The view as it looks, and as it looks painting its lines itself, over the same frame.
        const auto looksAsPainted = [&]() {
            const QImage drawn = backdrop.grab().toImage();
            f.view->setDrawnFromPicture(false);
            const QImage painted = backdrop.grab().toImage();
            f.view->setDrawnFromPicture(true);
            backdrop.repaint();
            if (drawn.size() != painted.size())
                return false;
            // The picture's see-through edges of the letters are laid over the frame in one step
            // rather than two: a colour value may round the other way.
            for (int y = 0; y < drawn.height(); ++y) {
                for (int x = 0; x < drawn.width(); ++x) {
                    const QRgb a = drawn.pixel(x, y);
                    const QRgb b = painted.pixel(x, y);
                    if (qAbs(qRed(a) - qRed(b)) > 1 || qAbs(qGreen(a) - qGreen(b)) > 1 || qAbs(qBlue(a) - qBlue(b)) > 1)
                        return false;
                }
            }
            return true;
        };
        const auto frames = [&](int count) {
            for (int i = 0; i < count; ++i) {
                ++backdrop.frame;
                backdrop.repaint();
            }
        };
        const auto countPaint = [&]() {
            KivoCountingPaintEngine engine;
            KivoRecordingPaintDevice device(f.view->viewport()->size(), &engine);
            f.view->viewport()->render(&device);
            return std::make_pair(engine.texts, engine.pixmaps);
        };

        frames(1);
        QVERIFY(looksAsPainted());
        const std::vector<std::pair<const char *, std::function<void()>>> changes = {
            {"a new message", [&] { f.add("bob", "Bob", "a new one", 100); }},
            {"a scroll", [&] { f.view->verticalScrollBar()->setValue(f.view->verticalScrollBar()->value() - 37); }},
            {"a selection", [&] { f.drag(QPoint(40, 30), QPoint(120, 90)); }},
            {"a resend marker", [&] {
                 mine->setStatus(eMessageSendFailed);
                 emit f.model.messageStatusChanged(mine);
                 f.view->verticalScrollBar()->setValue(f.view->verticalScrollBar()->maximum());
             }},
            {"a narrower view", [&] { f.view->setFixedSize(280, 160); }},
            {"another bubble colour", [&] { f.view->setBubbleColor(QColor(90, 0, 0, 200)); }},
        };
        for (const auto &change : changes) {
            const QByteArray what = change.first;
            frames(1);
            const quint64 made = f.view->pictureCount();
            frames(3);
            QVERIFY2(f.view->pictureCount() == made, what);
            QVERIFY2(countPaint() == std::make_pair(0, 1), what); // no text, one picture

            change.second();
            frames(3);
            QVERIFY2(f.view->pictureCount() == made + 1, what);
            QVERIFY2(looksAsPainted(), what);
        }

        // Without the picture every paint lays the lines out again.
        f.view->setDrawnFromPicture(false);
        QVERIFY(countPaint().first > 0);
    }

private:
    EmojiNames m_emojiNames;
};

QTEST_MAIN(TestKivoChatHistoryView)
#include "tst_kivochathistoryview.moc"
