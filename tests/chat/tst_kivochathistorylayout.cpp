// Layout of the chat history: blocks, lines and items of the messages the view shows.

#include "chat/kivochathistorylistmodel.h"
#include "chat/kivochathistoryview.h"
#include "platform/kivoroomengine/kivomessagebuilder.h"
#include "platform/kivoroomengine/kivotextmessagemodel.h"
#include "tests/support/kivochatviewfixture.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace KivoChatHistory;
using Message = QSharedPointer<KivoMessageModelQt>;

namespace {

// The view's style sheet: a pinned font and distinct paddings, so that every expected position
// can be told apart and computed with the metrics of that font.
const char kStyleSheet[] = R"(KivoChatHistoryView {
    border: none;
    font-family: "DejaVu Sans";
    font-size: 14px;
    qproperty-lineLeftPadding: 6;
    qproperty-lineRightPadding: 5;
    qproperty-lineTopPadding: 3;
    qproperty-lineBottomPadding: 2;
    qproperty-chatMessageRightPadding: 10;
    qproperty-scrollBottomPadding: 1;
    qproperty-systemMessageBoxWidth: 100;
    qproperty-systemMessageBoxHeight: 22;
    qproperty-systemMessageTopPadding: 7;
    qproperty-messageTimeTopPadding: 9;
    qproperty-nickNameLeftPadding: 8;
    qproperty-chatMessageTopPadding: 11;
    qproperty-dotLeftPadding: 4;
    qproperty-dotRightPadding: 3;
})";

const qint64 kBaseTime = QDateTime(QDate(2026, 1, 2), QTime(9, 5)).toMSecsSinceEpoch();

// Shown text of a line: runs, prefixes and notices as text, emoji as "[key]".
QString lineText(const MessageLine &line)
{
    QString text;
    for (const auto &item : line.items) {
        if (item->type == ItemEmoji)
            text += "[" + item->text + "]";
        else if (item->type == ItemTextRun || item->type == ItemNamePrefix || item->type == ItemEnterLeaveText)
            text += item->text;
    }
    return text;
}

QStringList lineTexts(const MessageBlock &block)
{
    QStringList list;
    for (const auto &line : block.lines)
        list << lineText(*line);
    return list;
}

// First item type of every line.
QList<int> lineKinds(const MessageBlock &block)
{
    QList<int> kinds;
    for (const auto &line : block.lines)
        kinds << (line->items.isEmpty() ? -1 : line->items.first()->type);
    return kinds;
}

class Fixture : public KivoChatViewFixture
{
public:
    Fixture()
        : KivoChatViewFixture(kStyleSheet, QSize(330, 200))
    {
    }

    // The configuration of the meeting's chat strip.
    void useChatStrip()
    {
        view->setShowDots(false);
        view->setShowTimeSeparators(false);
        view->setDisplayMode(2);
        view->setBubbleSpacing(4);
    }
    // Makes the available text width exactly `available` (dots off).
    void setAvailable(int available)
    {
        const int x0 = view->property("lineLeftPadding").toInt();
        view->setProperty("chatMessageRightPadding", view->layoutWidth() - x0 - available);
    }
    int charsWidth(const QString &text) const
    {
        int sum = 0;
        for (const QChar c : text)
            sum += fm().horizontalAdvance(c);
        return sum;
    }
    QFontMetrics fm() const { return QFontMetrics(view->font()); }

    Message add(const QString &userId, const QString &name, const QString &text,
                int category = KivoMessageCategoryUser, qint64 time = kBaseTime)
    {
        Message m = KivoMessageBuilder::create(KivoMessageTypeText);
        m->setUserId(userId);
        m->setUserName(name);
        m->setCategory(category);
        m->setTime(time);
        m.staticCast<KivoTextMessageModel>()->setText(text);
        model.addChatMessage(m);
        return m;
    }
    MessageBlock block(const Message &m) const
    {
        const MessageBlockPtr b = view->messageBlock(m);
        return b ? *b : MessageBlock();
    }

    // What every block keeps true: items of a text line follow each other without gaps, and
    // the block height is the space of its advancing lines plus the paddings.
    void checkBlock(const Message &m) const
    {
        const MessageBlockPtr b = view->messageBlock(m);
        QVERIFY(b);
        int height = view->property("lineTopPadding").toInt() + view->property("lineBottomPadding").toInt()
            + view->bubbleSpacing();
        for (const auto &line : b->lines) {
            const int first = line->items.isEmpty() ? -1 : line->items.first()->type;
            if (first != ItemDot && first != ItemNoticeBox)
                height += line->top + line->height;
            for (int i = 1; i < line->items.size(); ++i) {
                const auto &prev = line->items.at(i - 1);
                const auto &item = line->items.at(i);
                if (item->type == ItemTextRun || item->type == ItemEmoji || item->type == ItemEnterLeaveText)
                    QCOMPARE(item->x, prev->x + prev->width);
            }
        }
        QCOMPARE(b->height, height);
    }
};

} // namespace

class TestKivoChatHistoryLayout : public QObject
{
    Q_OBJECT

private slots:
    void styleSheetSetsFontAndPaddings()
    {
        Fixture f;
        QVERIFY(f.ready);
        QCOMPARE(f.view->font().pixelSize(), 14);
        QCOMPARE(f.view->textMetrics().height(), f.fm().height());
        QCOMPARE(f.view->property("nickNameLeftPadding").toInt(), 8);
        // Switching dots, on or off, clears their paddings.
        f.view->setShowDots(true);
        QCOMPARE(f.view->property("dotLeftPadding").toInt(), 0);
        QCOMPARE(f.view->property("dotRightPadding").toInt(), 0);

        // Without a style sheet: a 12-pixel font and no paddings.
        KivoChatHistoryView plain(QString{});
        QFont twelve;
        twelve.setPixelSize(12);
        QCOMPARE(plain.textMetrics().height(), QFontMetrics(twelve).height());
        QCOMPARE(plain.property("lineLeftPadding").toInt(), 0);
    }

    void textBreaksIntoLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fits"); // the line holds exactly these characters; empty: the whole view
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("line feeds") << "ab\n\ncd" << "" << QStringList{"ab", "\n", "cd"};
        QTest::newRow("line separator") << QString("ab") + QChar(0x2028) + "cd" << "" << QStringList{"ab", "cd"};
        QTest::newRow("latin word moves whole") << "aaa bbbb" << "aaa bb" << QStringList{"aaa ", "bbbb"};
        QTest::newRow("long word breaks") << "abcdefgh" << "abcd" << QStringList{"abcd", "efgh"};
        QTest::newRow("chinese breaks at the character") << "一二三四五" << "一二三" << QStringList{"一二三", "四五"};
        QTest::newRow("digits break at the character") << "12345678" << "1234" << QStringList{"1234", "5678"};
        QTest::newRow("escaped ampersand") << "a&amp;b" << "" << QStringList{"a&b"};
        QTest::newRow("escaped ampersand overflows") << "ab&amp;" << "ab" << QStringList{"ab", "&"};
        QTest::newRow("danmaku marker") << "a&danmaku:12;b&amp;danmaku:3;" << "" << QStringList{"ab"};
        QTest::newRow("emoji tokens") << "hi&emoji::smile;&amp;emoji:20*18:wink;" << ""
                                      << QStringList{"hi[smile][wink]"};
        QTest::newRow("not an emoji") << "&emoji:smile;" << "" << QStringList{"&emoji:smile;"};
        QTest::newRow("emoji that does not fit") << "ab&emoji::smile;" << "abc" << QStringList{"ab", "[smile]"};
        // A line narrower than any character still takes one character or token per line.
        QTest::newRow("one pixel") << QString("Wo 世&amp;&emoji::x;\nz") << "\x01"
                                   << QStringList{"W", "o", " ", "世", "&", "[x]\n", "z"};
    }
    void textBreaksIntoLines()
    {
        QFETCH(QString, text);
        QFETCH(QString, fits);
        QFETCH(QStringList, lines);
        Fixture f;
        QVERIFY(f.ready);
        f.useChatStrip();
        if (fits == "\x01")
            f.setAvailable(1);
        else if (!fits.isEmpty())
            f.setAvailable(f.charsWidth(fits));
        const Message m = f.add("u2", QString(), text);
        const MessageBlock b = f.block(m);
        QCOMPARE(lineTexts(b), lines);
        f.checkBlock(m);
        const int x0 = f.view->property("lineLeftPadding").toInt();
        int widest = 0;
        for (const auto &line : b.lines) {
            QCOMPARE(line->items.first()->x, x0);
            widest = qMax(widest, line->items.last()->x + line->items.last()->width - x0);
        }
        QCOMPARE(b.width, x0 + f.view->property("lineRightPadding").toInt() + widest);
    }

    void emojiSizeAndLineHeight_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("emojiWidth");
        QTest::addColumn<int>("lineHeight");
        QTest::newRow("sized") << "&emoji:20*18:smile;" << 20 << 18;
        QTest::newRow("no size") << "&emoji::smile;" << 26 << 26;
        QTest::newRow("zero size") << "&emoji:0*0:smile;" << 26 << 26;
        QTest::newRow("first emoji of the line decides") << "x&emoji:20*18:smile;&emoji::y;" << 20 << 18;
        // Another member's token cannot ask for an image of any size: the view would lay out and
        // allocate it.
        QTest::newRow("huge size") << "&emoji:30000*20000:smile;" << 96 << 96;
        QTest::newRow("size beyond any number") << "&emoji:99999999999999999999*2147483648:smile;" << 96 << 96;
    }
    void emojiSizeAndLineHeight()
    {
        QFETCH(QString, text);
        QFETCH(int, emojiWidth);
        QFETCH(int, lineHeight);
        Fixture f;
        QVERIFY(f.ready);
        f.useChatStrip();
        const MessageBlock b = f.block(f.add("u2", QString(), text));
        QCOMPARE(b.lines.size(), 1);
        QCOMPARE(b.lines.first()->height, lineHeight);
        MessageLineItemPtr emoji;
        for (const auto &item : b.lines.first()->items) {
            if (item->type == ItemEmoji && !emoji)
                emoji = item;
        }
        QVERIFY(emoji);
        QCOMPARE(emoji->width, emojiWidth);
        QCOMPARE(emoji->text, QString("smile"));

        // Without an emoji the line is as high as the font.
        const MessageBlock plain = f.block(f.add("u2", QString(), "plain", KivoMessageCategoryUser, kBaseTime + 1));
        QCOMPARE(plain.lines.first()->height, f.fm().height());
    }

    void senderNameGoesBeforeTheFirstLine()
    {
        Fixture f;
        QVERIFY(f.ready);
        f.useChatStrip();
        const int x0 = f.view->property("lineLeftPadding").toInt();
        const QString prefix = "Ann:  ";
        const Message m = f.add("u2", "Ann", "one two three four five six seven eight nine ten eleven twelve");
        const MessageBlock b = f.block(m);
        QVERIFY(b.lines.size() >= 2);
        const auto &first = b.lines.first()->items;
        QCOMPARE(first.at(0)->type, int(ItemNamePrefix));
        QCOMPARE(first.at(0)->text, prefix);
        QCOMPARE(first.at(0)->x, x0);
        QCOMPARE(first.at(0)->width, f.fm().horizontalAdvance(prefix));
        QCOMPARE(first.at(1)->type, int(ItemTextRun));
        QCOMPARE(first.at(1)->x, x0 + f.fm().horizontalAdvance(prefix));
        QCOMPARE(b.lines.at(1)->items.first()->x, x0);
        QCOMPARE(b.lines.at(1)->items.first()->type, int(ItemTextRun));
        f.checkBlock(m);
        QCOMPARE(b.height, b.lines.size() * f.fm().height() + 3 + 2 + 4);

        // A name as wide as the line leaves the text to the next line.
        const QString wide(60, QChar('W'));
        const MessageBlock w = f.block(f.add("u3", wide, "hi", KivoMessageCategoryUser, kBaseTime + 1));
        QCOMPARE(lineTexts(w), (QStringList{wide + ":  ", "hi"}));

        // Member enter and leave notices have no sender name and only notice runs.
        const Message notice = f.add("u4", QString(), "Bob joined", KivoMessageCategoryLocalNotice, kBaseTime + 2);
        const MessageBlock n = f.block(notice);
        QCOMPARE(lineTexts(n), QStringList{"Bob joined"});
        for (const auto &item : n.lines.first()->items)
            QCOMPARE(item->type, int(ItemEnterLeaveText));
    }

    void systemNotices_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("notice");
        const auto json = [](const QJsonObject &o) { return QString(QJsonDocument(o).toJson(QJsonDocument::Compact)); };
        QTest::newRow("content") << json({{"code", 2000}, {"content", "The host muted everyone"}}) << true
                                 << "The host muted everyone";
        QTest::newRow("short content") << json({{"code", 2000}, {"content", "Hi"}}) << true << "Hi";
        QTest::newRow("other code") << json({{"code", 5}, {"content", "x"}}) << true << "";
        QTest::newRow("no content") << json({{"code", 2000}}) << true << "";
        QTest::newRow("code 0") << json({{"code", 0}, {"content", "x"}}) << false << "";
        QTest::newRow("no code") << json({{"content", "x"}}) << false << "";
        QTest::newRow("not json") << "hello" << false << "";
        QTest::newRow("json array") << "[1,2]" << false << "";
    }
    void systemNotices()
    {
        QFETCH(QString, text);
        QFETCH(bool, shown);
        QFETCH(QString, notice);
        Fixture f;
        QVERIFY(f.ready);
        f.useChatStrip();
        const Message m = f.add("sys", "System", text, KivoMessageCategorySystem);
        const MessageBlock b = f.block(m);
        f.checkBlock(m);
        QCOMPARE(b.width, 0);
        if (!shown) {
            QVERIFY(b.lines.isEmpty());
            QCOMPARE(b.height, 3 + 2 + 4);
            return;
        }
        QCOMPARE(lineKinds(b), (QList<int>{ItemNoticeBox, ItemNoticeText}));
        const int textWidth = f.fm().horizontalAdvance(notice);
        QCOMPARE(b.lines.at(0)->items.first()->width, qMax(textWidth, 100) + 20);
        QCOMPARE(b.lines.at(1)->items.first()->text, notice);
        QCOMPARE(b.lines.at(1)->items.first()->width, textWidth);
        for (const auto &line : b.lines) {
            QCOMPARE(line->top, 7);
            QCOMPARE(line->height, 22);
        }
        QCOMPARE(b.height, 7 + 22 + 3 + 2 + 4);
    }

    void decorationsFollowTheNeighbours()
    {
        Fixture f;
        QVERIFY(f.ready);
        // Default options: time separators, nickname headers and dots.
        const Message m1 = f.add("me", "Me", "hello", KivoMessageCategoryUser, kBaseTime);
        QCOMPARE(lineKinds(f.block(m1)), (QList<int>{ItemTime, ItemOwnNickname, ItemTextRun}));
        const Message m2 = f.add("me", "Me", "again", KivoMessageCategoryUser, kBaseTime + 10000);
        const Message m3 = f.add("u2", "Uma(Host)", "hi", KivoMessageCategoryUser, kBaseTime + 20000);
        const Message m4 = f.add("u2", "Uma(Host)", "late", KivoMessageCategoryUser, kBaseTime + 7 * 60000);

        QCOMPARE(lineKinds(f.block(m1)), (QList<int>{ItemTime, ItemOwnNickname, ItemDot, ItemTextRun}));
        QCOMPARE(lineKinds(f.block(m2)), (QList<int>{ItemDot, ItemTextRun}));
        QCOMPARE(lineKinds(f.block(m3)), (QList<int>{ItemOtherNickname, ItemTextRun}));
        QCOMPARE(lineKinds(f.block(m4)), (QList<int>{ItemTime, ItemOtherNickname, ItemTextRun}));
        for (const Message &m : {m1, m2, m3, m4})
            f.checkBlock(m);

        const MessageBlock b1 = f.block(m1);
        QCOMPARE(b1.lines.at(0)->items.first()->text, QString("09:05"));
        QCOMPARE(b1.lines.at(0)->top, 9);
        QCOMPARE(b1.lines.at(1)->items.first()->text, QString("Me"));
        QCOMPARE(b1.lines.at(1)->items.first()->x, 8);
        QCOMPARE(b1.lines.at(1)->items.first()->width, f.view->layoutWidth() - 16);
        QCOMPARE(b1.lines.at(1)->top, 11);
        // Dot at its padding, the text indented past it.
        QCOMPARE(b1.lines.at(2)->items.first()->x, 4);
        QCOMPARE(b1.lines.at(2)->items.first()->width, 2);
        QCOMPARE(b1.lines.at(3)->items.first()->x, 6 + 4 + 3 + 2);
        QCOMPARE(f.block(m4).lines.at(0)->items.first()->text, QString("09:12"));

        // An earlier message of the same sender arrives: the first one loses its separator and
        // its header, the new one gets them.
        const Message m0 = f.add("me", "Me", "first", KivoMessageCategoryUser, kBaseTime - 30000);
        QCOMPARE(f.view->messages().first(), m0);
        QCOMPARE(lineKinds(f.block(m0)), (QList<int>{ItemTime, ItemOwnNickname, ItemDot, ItemTextRun}));
        QCOMPARE(lineKinds(f.block(m1)), (QList<int>{ItemDot, ItemTextRun}));
        f.checkBlock(m0);
        f.checkBlock(m1);

        // The block of a removed message goes; the next one is laid out again.
        emit f.model.messageRemoved(m0);
        emit f.model.messageRemoved(m1);
        QVERIFY(!f.view->messageBlock(m1));
        QCOMPARE(lineKinds(f.block(m2)), (QList<int>{ItemTime, ItemOwnNickname, ItemTextRun}));
        f.checkBlock(m2);
        int sum = 1;
        for (const Message &m : {m2, m3, m4})
            sum += f.block(m).height;
        QCOMPARE(f.view->contentHeight(), sum);
    }

    void longNicknamesKeepTheirRole()
    {
        Fixture f;
        QVERIFY(f.ready);
        const QString name = QString(80, QChar('N')) + "(Host)";
        const MessageBlock b = f.block(f.add("u2", name, "x"));
        const QString shown = b.lines.at(1)->items.first()->text;
        QVERIFY(shown.endsWith("(Host)"));
        QVERIFY(shown.contains(QChar(0x2026)));
        QVERIFY(f.fm().horizontalAdvance(shown) <= f.view->layoutWidth() - 16);
        QCOMPARE(b.lines.at(1)->items.first()->type, int(ItemOtherNickname));
    }

    void statusMarkersFollowTheLastTextLine()
    {
        Fixture f;
        QVERIFY(f.ready);
        f.useChatStrip();
        const Message m = f.add("me", "Me", "one two three four five six seven eight nine ten eleven twelve");
        const MessageBlockPtr b = f.view->messageBlock(m);
        const int height = b->height;
        const auto markers = [&]() {
            QList<QPair<int, int>> found; // (type, line)
            for (int l = 0; l < b->lines.size(); ++l) {
                for (const auto &item : b->lines.at(l)->items) {
                    if (item->type == ItemResendMarker || item->type == ItemSendingMarker)
                        found << qMakePair(item->type, l);
                }
            }
            return found;
        };
        m->setStatus(eMessageSendFailed);
        emit f.model.messageStatusChanged(m);
        const int last = b->lines.size() - 1;
        QCOMPARE(markers(), (QList<QPair<int, int>>{{ItemResendMarker, last}}));
        const auto &items = b->lines.at(last)->items;
        const auto &text = items.at(items.size() - 2);
        QCOMPARE(items.last()->x, text->x + text->width + 5 + 4);
        QCOMPARE(items.last()->width, 0);

        m->setStatus(eMessageResending);
        emit f.model.messageStatusChanged(m);
        QCOMPARE(markers(), (QList<QPair<int, int>>{{ItemSendingMarker, last}}));
        m->setStatus(eMessageSent);
        emit f.model.messageStatusChanged(m);
        QVERIFY(markers().isEmpty());
        QCOMPARE(b->height, height);

        // An own message that is only an emoji gets the marker after the emoji.
        const Message e = f.add("me", "Me", "&emoji::ok;", KivoMessageCategoryUser, kBaseTime + 1);
        e->setStatus(eMessageSendFailed);
        emit f.model.messageStatusChanged(e);
        const auto &line = f.view->messageBlock(e)->lines.first()->items;
        QCOMPARE(line.last()->type, int(ItemResendMarker));
        QCOMPARE(line.last()->x, line.at(line.size() - 2)->x + 26 + 5 + 4);
    }

    void contentHeightDrivesTheViewHeight()
    {
        Fixture f;
        QVERIFY(f.ready);
        f.useChatStrip();
        QSignalSpy height(f.view.get(), &KivoChatHistoryView::heightUpdateRequested);
        // A locked view keeps its size.
        f.view->setHeightLocked(true);
        f.view->setMaxHeight(100);
        const Message m = f.add("u2", "Uma", "hi");
        const int one = f.block(m).height;
        QCOMPARE(f.view->contentHeight(), one + 1);
        QCOMPARE(height.count(), 0);
        QCOMPARE(f.view->height(), 200);

        // Unlocked, it follows its content up to the maximum.
        f.view->setHeightLocked(false);
        f.add("u2", "Uma", "hi", KivoMessageCategoryUser, kBaseTime + 1);
        QCOMPARE(height.takeLast().at(0).toInt(), 2 * one + 1);
        QCOMPARE(f.view->height(), 2 * one + 1);
        for (int i = 2; i < 10; ++i)
            f.add("u2", "Uma", "more", KivoMessageCategoryUser, kBaseTime + i);
        QCOMPARE(f.view->height(), 100);
        QCOMPARE(height.last().at(0).toInt(), 100);
        QTRY_COMPARE(f.view->viewport()->height(), 100);
        QCOMPARE(f.view->verticalScrollBar()->maximum(), f.view->contentHeight() - 100);

        // Own messages bring the view to the bottom; others leave the position alone.
        f.view->verticalScrollBar()->setValue(0);
        f.add("u2", "Uma", "other", KivoMessageCategoryUser, kBaseTime + 20);
        QCOMPARE(f.view->verticalScrollBar()->value(), 0);
        f.add("me", "Me", "mine", KivoMessageCategoryUser, kBaseTime + 21);
        QCOMPARE(f.view->verticalScrollBar()->value(), f.view->verticalScrollBar()->maximum());
    }
};

QTEST_MAIN(TestKivoChatHistoryLayout)
#include "tst_kivochathistorylayout.moc"
