// The chat input bar and its edit: limits on every way text enters, sending, the text that is
// sent, pasting, the chat permission and the bar's buttons.

#include "app/kivoiconnames.h"
#include "app/kivouitexts.h"
#include "chat/kivochatedit.h"
#include "chat/kivochatedittoolbar.h"
#include "platform/kivoutils/kivotoolbutton.h"

#include <QAction>
#include <QClipboard>
#include <QFrame>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QtTest>

#include <memory>

namespace {

// Each test builds its own Fixture, so limits, draft and clock start afresh. The bar is really
// shown, because several tests ask isVisible(), and the edit's clock is replaced by a number that
// the test moves by hand.
class Fixture
{
public:
    Fixture()
    {
        bar = std::make_unique<KivoChatEditToolBar>();
        bar->resize(300, 66);
        edit = bar->chatEdit();
        // The lambda captures this, so a Fixture must stay where it was built; a moved one would
        // leave the edit reading the clock of the old object.
        edit->setClock([this]() { return now; });
        bar->show();
        // The result is stored for the test to verify, because a QVERIFY in here would only leave
        // the constructor and the test would run on.
        ready = QTest::qWaitForWindowExposed(bar.get());
    }

    // Types each character as a key with that text.
    void type(const QString &text)
    {
        for (const QChar c : text) {
            // Qt's key codes for ASCII letters are the capital letters' codes, so 'b' becomes
            // 0x42, Qt::Key_B. A character such as 'ä' has no code here and reaches the edit
            // through the event's text alone.
            const int key = c.unicode() < 0x80 ? c.toUpper().unicode() : int(Qt::Key_unknown);
            press(key, Qt::NoModifier, QString(c));
        }
    }
    // A key event as the window system delivers it; true when the edit accepted it.
    bool press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString &text = QString())
    {
        // sendEvent returns after the event is handled, so a test can check the text on the next
        // line. An ignored key goes on to the parent widgets, so false means that none of them
        // took it either.
        QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
        QCoreApplication::sendEvent(edit, &event);
        return event.isAccepted();
    }
    void pressEnter(Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        press(Qt::Key_Return, modifiers, QStringLiteral("\r"));
    }
    void paste(QMimeData *mime)
    {
        // The clipboard takes ownership of the mime object, so each call needs a fresh one from
        // the heap. paste() is called directly, which leaves the edit's key handling out of these
        // tests.
        QGuiApplication::clipboard()->setMimeData(mime);
        edit->paste();
    }
    QString plain() const { return edit->toPlainText(); }
    // Names of the images in the edit, in order.
    QStringList imageNames() const
    {
        // An image is a single placeholder character in toPlainText(), so its name has to be read
        // from the character format of its fragment.
        QStringList names;
        for (QTextBlock b = edit->document()->begin(); b.isValid(); b = b.next()) {
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                if (it.fragment().charFormat().isImageFormat())
                    names << it.fragment().charFormat().toImageFormat().name();
            }
        }
        return names;
    }

    // Milliseconds. The value changes only when a test adds to it, which makes the 500 ms boundary
    // exact and independent of the machine's speed.
    qint64 now = 1000000;
    std::unique_ptr<KivoChatEditToolBar> bar;
    // Owned by the bar, so it is valid only as long as the bar and must not be deleted here.
    KivoChatEdit *edit = nullptr;
    bool ready = false;
};

// A null string leaves its format out of the mime data, while an empty but non-null one would add
// it. The caller owns the result until it hands it to the clipboard.
QMimeData *mimeOf(const QString &text, const QString &html = QString())
{
    auto *mime = new QMimeData;
    if (!text.isNull())
        mime->setText(text);
    if (!html.isNull())
        mime->setHtml(html);
    return mime;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the table for the
// slot of the same name. The clipboard outlives a Fixture and is shared by the tests, so a test
// that depends on its content sets it first.
class TestKivoChatInputBar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // QSignalSpy stores signal arguments as QVariants by their meta type. The bar's signals
        // carry a pointer to the bar, so the type has to be known before the first spy is created.
        qRegisterMetaType<KivoChatEditToolBar *>();
        initUiTexts();
    }

    void typingStopsAtTheCharacterLimit()
    {
        // No limit is set here, so 50 characters is the limit the bar starts with. The 51st is
        // dropped, reported once by the edit and passed on once by the bar, which names itself as
        // the sender.
        Fixture f;
        QVERIFY(f.ready);
        QSignalSpy refused(f.edit, &KivoChatEdit::outOfLimitLength);
        QSignalSpy barRefused(f.bar.get(), &KivoChatEditToolBar::inputOutOfLimitLength);
        f.type(QString(50, QLatin1Char('a')));
        QCOMPARE(f.plain().size(), 50);
        QVERIFY(refused.isEmpty());

        f.type(QStringLiteral("b"));
        QCOMPARE(f.plain(), QString(50, QLatin1Char('a')));
        QCOMPARE(refused.count(), 1);
        QCOMPARE(barRefused.count(), 1);
        QCOMPARE(barRefused.first().first().value<KivoChatEditToolBar *>(), f.bar.get());

        // Refused again within 500 ms: silent; after them: reported again.
        f.now += 500;
        f.type(QStringLiteral("b"));
        QCOMPARE(refused.count(), 1);
        // The first refusal was at 1000000, the silent one at 1000500, and 1000501 is reported
        // again. The silent refusal therefore must not restart the interval, or this one would
        // stay silent too.
        f.now += 1;
        f.type(QStringLiteral("b"));
        QCOMPARE(refused.count(), 2);
        QCOMPARE(f.plain().size(), 50);
    }

    // The limits count the text as it is sent.
    void limitsCountTheSentText_data()
    {
        QTest::addColumn<int>("maxChars");
        QTest::addColumn<int>("maxBytes");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");

        // '&' is sent as "&amp;", so "ab&" already measures 2 + 5 = 7 and 'c' would make 8. In the
        // byte rows the character limit of 200 is out of reach: five 'ä' take 10 bytes and a sixth
        // would need 12; two of the Chinese characters take 6 and a third would need 9, over the
        // limit of 7.
        QTest::newRow("ampersand counts five") << 7 << 511 << "ab&c" << "ab&";
        QTest::newRow("two-byte letters") << 200 << 10 << QString::fromUtf8("ääääää") << QString::fromUtf8("äääää");
        QTest::newRow("three-byte characters") << 200 << 7 << QString::fromUtf8("会议室") << QString::fromUtf8("会议");
        QTest::newRow("within both") << 5 << 5 << "abcde" << "abcde";
    }
    void limitsCountTheSentText()
    {
        QFETCH(int, maxChars);
        QFETCH(int, maxBytes);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        Fixture f;
        f.bar->setMaxChars(maxChars);
        f.bar->setMaxBytes(maxBytes);
        // Keys arrive one by one and each is checked by itself, so the part that fits is kept. An
        // input method commit behaves differently: it is taken or dropped as a whole.
        f.type(typed);
        QCOMPARE(f.plain(), kept);
        int bytes = 0;
        int chars = 0;
        // The edit's own measure and the measure of the finished string must agree. If they
        // drifted apart, the edit could accept a text whose sent form is over the limit, or refuse
        // one that fits.
        f.edit->measureContent(bytes, chars);
        int sentBytes = 0;
        int sentChars = 0;
        KivoChatEdit::measureSentText(f.edit->contentText(), sentBytes, sentChars);
        QCOMPARE(bytes, sentBytes);
        QCOMPARE(chars, sentChars);
        QVERIFY(chars <= maxChars && bytes <= maxBytes);
    }

    void fullEditKeys()
    {
        Fixture f;
        QSignalSpy refused(f.edit, &KivoChatEdit::outOfLimitLength);
        f.type(QString(50, QLatin1Char('a')));

        // A selection is replaced by a typed character even when the edit is full.
        QTextCursor cursor = f.edit->textCursor();
        // Position 0 moves the anchor too, then position 1 with KeepAnchor selects the first
        // character. Typing over it leaves the length at 50, so nothing is refused.
        cursor.setPosition(0);
        cursor.setPosition(1, QTextCursor::KeepAnchor);
        f.edit->setTextCursor(cursor);
        f.type(QStringLiteral("b"));
        QCOMPARE(f.plain(), QStringLiteral("b") + QString(49, QLatin1Char('a')));
        QVERIFY(refused.isEmpty());

        // Ctrl+V does not count the selection it would replace.
        QGuiApplication::clipboard()->setText(QStringLiteral("x"));
        cursor.setPosition(0);
        cursor.setPosition(1, QTextCursor::KeepAnchor);
        f.edit->setTextCursor(cursor);
        // Replacing the selected 'b' by "x" would keep the length at 50, yet the key is ignored
        // and reported because the edit is full before the paste.
        QVERIFY(!f.press(Qt::Key_V, Qt::ControlModifier, QString(QChar(0x16))));
        QCOMPARE(f.plain().left(1), QStringLiteral("b"));
        QCOMPARE(refused.count(), 1);

        // Ctrl+A is one character of text: refused like one.
        cursor.movePosition(QTextCursor::End);
        f.edit->setTextCursor(cursor);
        // Moves past the 500 ms silence after the Ctrl+V refusal; without it the next refusal
        // would not be counted.
        f.now += 1000;
        QVERIFY(!f.press(Qt::Key_A, Qt::ControlModifier, QString(QChar(0x01))));
        QCOMPARE(refused.count(), 2);

        // Copy, Backspace and Delete still work.
        f.edit->selectAll();
        QVERIFY(f.press(Qt::Key_C, Qt::ControlModifier, QString(QChar(0x03))));
        QCOMPARE(QGuiApplication::clipboard()->text(), f.plain());
        cursor = f.edit->textCursor();
        cursor.movePosition(QTextCursor::End);
        f.edit->setTextCursor(cursor);
        // Backspace and Delete carry control characters as their text, so a check that looked only
        // at the text would refuse them in a full edit. Backspace takes the last 'a', leaving 49
        // characters, and Delete then takes the leading 'b', leaving 48 times 'a'.
        f.press(Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
        QCOMPARE(f.plain().size(), 49);
        cursor.setPosition(0);
        f.edit->setTextCursor(cursor);
        f.press(Qt::Key_Delete, Qt::NoModifier, QString(QChar(0x7f)));
        QCOMPARE(f.plain(), QString(48, QLatin1Char('a')));
        QCOMPARE(refused.count(), 2);
    }

    void enterSendsAndCtrlEnterBreaksTheLine()
    {
        Fixture f;
        QSignalSpy sent(f.edit, &KivoChatEdit::sendChatMessageRequested);
        QSignalSpy barSent(f.bar.get(), &KivoChatEditToolBar::sendMessageRequested);
        f.type(QStringLiteral("a&b"));
        // Ctrl+Enter starts a new paragraph, hence two blocks. contentText() joins the blocks with
        // a line feed and escapes '&', while the text shown in the edit keeps the plain '&'.
        f.pressEnter(Qt::ControlModifier);
        f.type(QStringLiteral("c"));
        QCOMPARE(f.edit->document()->blockCount(), 2);
        QCOMPARE(f.edit->contentText(), QStringLiteral("a&amp;b\nc"));
        QVERIFY(sent.isEmpty());

        f.pressEnter();
        QCOMPARE(sent.count(), 1);
        QCOMPARE(sent.first().first().toString(), QStringLiteral("a&amp;b\nc"));
        QCOMPARE(barSent.count(), 1);
        QCOMPARE(barSent.first().at(0).value<KivoChatEditToolBar *>(), f.bar.get());
        QCOMPARE(barSent.first().at(1).toString(), QStringLiteral("a&amp;b\nc"));
        // The text stays until the controller clears it.
        QCOMPARE(f.plain(), QStringLiteral("a&b\nc"));
        // The keypad's Enter has its own key code and always brings KeypadModifier, so a test for
        // "no modifiers at all" would fail to send here.
        f.press(Qt::Key_Enter, Qt::KeypadModifier, QStringLiteral("\r"));
        QCOMPARE(sent.count(), 2);

        // Shift+Enter is left to the text edit: a line break inside the paragraph.
        f.pressEnter(Qt::ShiftModifier);
        QCOMPARE(f.edit->document()->blockCount(), 2);
        QCOMPARE(sent.count(), 2);

        f.bar->clearInput();
        QVERIFY(f.plain().isEmpty());

        // A hidden edit sends nothing but still takes the key.
        f.bar->hide();
        // sendEvent delivers to a hidden widget as well. The key must be accepted although nothing
        // is sent.
        QVERIFY(f.press(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")));
        QCOMPARE(sent.count(), 2);
    }

    void ctrlEnterCountsAsOneCharacter()
    {
        Fixture f;
        QSignalSpy refused(f.edit, &KivoChatEdit::outOfLimitLength);
        // "ab" and one line break make 3 characters, exactly the limit; a second break would make
        // 4 and is refused.
        f.bar->setMaxChars(3);
        f.type(QStringLiteral("ab"));
        f.pressEnter(Qt::ControlModifier);
        QCOMPARE(f.edit->contentText(), QStringLiteral("ab\n"));
        f.pressEnter(Qt::ControlModifier);
        QCOMPARE(f.edit->contentText(), QStringLiteral("ab\n"));
        QCOMPARE(refused.count(), 1);
    }

    // A commit arrives as an input method event, not as a key press, so it needs its own limit
    // check. "abc" uses 3 of 5 characters; "def" would make 6, and although "de" would fit, none
    // of it is inserted.
    void inputMethodCommitIsDroppedWhole()
    {
        Fixture f;
        QSignalSpy refused(f.edit, &KivoChatEdit::outOfLimitLength);
        f.bar->setMaxChars(5);
        QInputMethodEvent fits;
        fits.setCommitString(QStringLiteral("abc"));
        QCoreApplication::sendEvent(f.edit, &fits);
        QCOMPARE(f.plain(), QStringLiteral("abc"));

        QInputMethodEvent crosses;
        crosses.setCommitString(QStringLiteral("def"));
        QCoreApplication::sendEvent(f.edit, &crosses);
        QCOMPARE(f.plain(), QStringLiteral("abc"));
        QCOMPARE(refused.count(), 1);
    }

    void pastedHtmlKeepsOnlyTextAndEmoji()
    {
        Fixture f;
        // With both formats on the clipboard, HTML that holds an emoji wins and the plain text
        // "ignored" is not used. The src is written with "&amp;" and decodes to the name
        // "&emoji::emoji_smile;".
        f.paste(mimeOf(QStringLiteral("ignored"),
                       QStringLiteral("<p>hi <b>bold</b> <img src=\"&amp;emoji::emoji_smile;\" />"
                                      "<img src=\"file:///tmp/secret.png\" /><a href=\"http://x.invalid\">link</a></p>"
                                      "<p>&lt;b&gt;</p>")));
        QCOMPARE(f.imageNames(), QStringList{QStringLiteral("&emoji::emoji_smile;")});
        // An emoji appears in the sent text as its resource name with a bare '&', unlike a typed
        // '&'. The two paragraphs are joined by a line feed, and the escaped "<b>" stays as
        // literal characters instead of becoming formatting.
        QCOMPARE(f.edit->contentText(), QStringLiteral("hi bold &emoji::emoji_smile;link\n<b>"));
        // Formatting, image sources and link targets do not show in contentText(), so the
        // document's HTML is searched for anything that slipped through.
        QVERIFY(!f.edit->document()->toHtml().contains(QLatin1String("secret.png")));
        QVERIFY(!f.edit->document()->toHtml().contains(QLatin1String("font-weight:600")));
        QVERIFY(!f.edit->document()->toHtml().contains(QLatin1String("x.invalid")));
        // The emoji renders from the skin's emoji table.
        const QVariant image = f.edit->document()->resource(QTextDocument::ImageResource,
                                                            QUrl(QStringLiteral("&emoji::emoji_smile;")));
        QVERIFY(image.isValid());

        // HTML without emoji: its plain text only.
        f.bar->clearInput();
        // The two formats differ on purpose: the result "plain &amp; simple" shows that the text
        // format was used and not the text inside the HTML, "rich".
        f.paste(mimeOf(QStringLiteral("plain & simple"), QStringLiteral("<b>rich</b>")));
        QCOMPARE(f.edit->contentText(), QStringLiteral("plain &amp; simple"));
        QVERIFY(f.imageNames().isEmpty());
    }

    void pasteRefusals()
    {
        Fixture f;
        QSignalSpy refused(f.edit, &KivoChatEdit::outOfLimitLength);
        f.bar->setMaxChars(30);
        f.type(QStringLiteral("abc"));

        // The emoji's resource name (20 characters) and the text count as sent.
        f.paste(mimeOf(QStringLiteral("x"), QStringLiteral("<img src='&emoji::emoji_smile;'>12345678")));
        QCOMPARE(f.plain(), QStringLiteral("abc"));
        QCOMPARE(refused.count(), 1);

        f.now += 1000;
        // Mime data with neither text nor HTML is refused through the same signal as a text that
        // is too long. The clock was moved before it so that the refusal is reported.
        auto *picture = new QMimeData;
        picture->setData(QStringLiteral("image/png"), QByteArray("png"));
        f.paste(picture);
        QCOMPARE(f.plain(), QStringLiteral("abc"));
        QCOMPARE(refused.count(), 2);

        f.now += 1000;
        // 3 + 20 = 23 characters fit. The "d" of the text format does not appear, because the HTML
        // has an emoji.
        f.paste(mimeOf(QStringLiteral("d"), QStringLiteral("<img src='&emoji::emoji_smile;'>")));
        QCOMPARE(f.edit->contentText(), QStringLiteral("abc&emoji::emoji_smile;"));
        QCOMPARE(refused.count(), 2);
    }

    void contextMenu()
    {
        Fixture f;
        f.type(QStringLiteral("abc"));
        QGuiApplication::clipboard()->setText(QStringLiteral("x"));
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), f.edit->mapToGlobal(QPoint(5, 5)));
        // A text edit receives its mouse and context menu events through the viewport, so the
        // event goes there and not to the edit itself.
        QCoreApplication::sendEvent(f.edit->viewport(), &event);
        QMenu *menu = f.edit->findChild<QMenu *>();
        QVERIFY(menu);
        QTRY_VERIFY(menu->isVisible());
        const QList<QAction *> actions = menu->actions();
        QCOMPARE(actions.size(), 4);
        QCOMPARE(actions.at(0)->text(), kText_cut);
        QCOMPARE(actions.at(3)->text(), kText_conference_add_all);
        QCOMPARE(actions.at(1)->shortcut(), QKeySequence(QKeySequence::Copy));
        QVERIFY(!actions.at(0)->isEnabled());
        QVERIFY(!actions.at(1)->isEnabled());
        QVERIFY(actions.at(2)->isEnabled());
        menu->hide();
        // The same action pointers are read after the menu is hidden, so the menu must outlive its
        // closing. Cut and copy have to follow the selection at once, not only when the menu is
        // opened.
        f.edit->selectAll();
        QVERIFY(actions.at(0)->isEnabled());
        QVERIFY(actions.at(1)->isEnabled());
    }

    void chatPermission_data()
    {
        QTest::addColumn<bool>("privileged");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("toolTip");

        QTest::newRow("host, allowed") << true << true << true << kText_control_allow_on_chat_enable_hover_tips;
        QTest::newRow("host, forbidden") << true << false << true << kText_control_allow_on_chat_disable_hover_tips;
        QTest::newRow("attendee, allowed") << false << true << true << QString();
        // The only row in which the edit is closed: a host can write even while chat is forbidden
        // for others. The tool tips belong to the privileged rows only.
        QTest::newRow("attendee, forbidden") << false << false << false << QString();
    }
    void chatPermission()
    {
        QFETCH(bool, privileged);
        QFETCH(bool, allowed);
        QFETCH(bool, open);
        QFETCH(QString, toolTip);
        Fixture f;
        f.type(QStringLiteral("draft"));
        f.bar->setChatPermission(privileged, allowed);
        auto *badge = f.bar->findChild<KivoToolButton *>(QStringLiteral("chat_control"));
        QVERIFY(badge);
        QCOMPARE(badge->isChecked(), allowed);
        QCOMPARE(f.edit->isEnabled(), open);
        // Closing the edit empties it and swaps the placeholder; the draft is set aside and comes
        // back when the edit is opened.
        QCOMPARE(f.plain(), open ? QStringLiteral("draft") : QString());
        QCOMPARE(f.edit->placeholderText(), open ? kText_send_message_placeholder : kText_chat_disabled_by_host_tips);
        KivoToolButton *chatIcon = nullptr;
        // The icon is found by its icon name, so the lookup works only while the button shows that
        // icon.
        for (auto *button : f.bar->findChildren<KivoToolButton *>()) {
            if (button->iconName() == kKivoIconChatEdit)
                chatIcon = button;
        }
        QVERIFY(chatIcon);
        QCOMPARE(chatIcon->toolTip(), toolTip);
        QCOMPARE(chatIcon->cursor().shape(), privileged ? Qt::PointingHandCursor : Qt::ArrowCursor);

        // Applied again (reconnection, role change) and then opened: the draft is back.
        f.bar->setChatPermission(privileged, allowed);
        f.bar->setChatPermission(false, true);
        QCOMPARE(f.plain(), QStringLiteral("draft"));
        QCOMPARE(f.edit->placeholderText(), kText_send_message_placeholder);
    }

    void draftWithEmojiSurvivesAForbiddenSpell()
    {
        Fixture f;
        f.paste(mimeOf(QStringLiteral("x"), QStringLiteral("hi<img src=\"&amp;emoji::emoji_smile;\">")));
        f.bar->setChatPermission(false, false);
        QVERIFY(f.edit->contentText().isEmpty());
        f.bar->setChatPermission(false, true);
        // Had the emoji come back as ordinary characters, its '&' would be sent as "&amp;". The
        // bare '&' shows that it is an image again.
        QCOMPARE(f.edit->contentText(), QStringLiteral("hi&emoji::emoji_smile;"));
    }

    void chatIconClickAsksToSwitchThePermission()
    {
        Fixture f;
        QSignalSpy clicked(f.bar.get(), &KivoChatEditToolBar::chatControlClicked);
        KivoToolButton *chatIcon = nullptr;
        for (auto *button : f.bar->findChildren<KivoToolButton *>()) {
            if (button->iconName() == kKivoIconChatEdit)
                chatIcon = button;
        }
        QVERIFY(chatIcon);
        // Only a release is sent, without a press before it, so the icon has to react to the
        // release alone.
        const auto release = [chatIcon]() {
            QMouseEvent event(QEvent::MouseButtonRelease, QPointF(5, 5), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(chatIcon, &event);
        };
        release();
        f.bar->setChatPermission(false, true);
        release();
        QCOMPARE(clicked.count(), 2);
        // The argument is the state asked for, the opposite of the current one: true while chat is
        // not yet allowed, false once setChatPermission() has allowed it. The second click is
        // reported although the bar was told the user is not privileged.
        QCOMPARE(clicked.at(0).first().toBool(), true);
        QCOMPARE(clicked.at(1).first().toBool(), false);
    }

    void focusIsReported()
    {
        Fixture f;
        QSignalSpy focus(f.bar.get(), &KivoChatEditToolBar::editFocusChanged);
        // Focus events are sent directly, so the result does not depend on the window system
        // making the test window active.
        QFocusEvent in(QEvent::FocusIn);
        QCoreApplication::sendEvent(f.edit, &in);
        QCOMPARE(focus.count(), 1);
        QCOMPARE(focus.last().first().toBool(), true);
        QCOMPARE(f.edit->property("is_focus").toBool(), true);
        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(f.edit, &out);
        QCOMPARE(focus.last().first().toBool(), false);
        QCOMPARE(f.edit->property("is_focus").toBool(), false);
    }

    void arrowFollowsTheChatViewAction()
    {
        Fixture f;
        KivoToolButton *arrow = nullptr;
        for (auto *button : f.bar->findChildren<KivoToolButton *>()) {
            if (button->iconName() == kKivoIconGeneralUpArrow)
                arrow = button;
        }
        QVERIFY(arrow);
        // A null action is allowed and leaves the arrow pointing up.
        f.bar->setChatViewAction(nullptr);
        QCOMPARE(arrow->iconName(), kKivoIconGeneralUpArrow);

        // Declared after the fixture, so it is destroyed first, while the bar still exists.
        QAction action;
        action.setCheckable(true);
        action.setData(true);
        QSignalSpy changed(&action, &QAction::changed);
        f.bar->setChatViewAction(&action);
        // The open state is kept in the action's data, not in its checked state, and the bar turns
        // checkable off. Data true gives the down arrow; a click stores false and turns the arrow
        // up, and the next click turns it back.
        QVERIFY(!action.isCheckable());
        QCOMPARE(arrow->iconName(), kKivoIconGeneralDownArrow);
        QTest::mouseClick(arrow, Qt::LeftButton);
        QCOMPARE(action.data().toBool(), false);
        QCOMPARE(arrow->iconName(), kKivoIconGeneralUpArrow);
        QVERIFY(!changed.isEmpty());
        QTest::mouseClick(arrow, Qt::LeftButton);
        QCOMPARE(arrow->iconName(), kKivoIconGeneralDownArrow);

        // The "new" tag lies over the arrow.
        auto *tag = f.bar->findChild<KivoToolButton *>(QStringLiteral("chat_new_tag"));
        QVERIFY(tag);
        QVERIFY(!tag->isVisible());
        f.bar->showNewMessageTag(true);
        QVERIFY(tag->isVisible());
        QCOMPARE(tag->size(), QSize(28, 14));
        // The tag is placed in the bar's coordinates, so the arrow's corner is mapped to the bar
        // first; the tag starts 5 pixels right of it at the same height.
        QCOMPARE(tag->pos(), arrow->mapTo(f.bar.get(), QPoint(0, 0)) + QPoint(5, 0));
        f.bar->showNewMessageTag(false);
        QVERIFY(!tag->isVisible());
    }

    void compactLayoutSendsWithTheButton()
    {
        Fixture f;
        auto *send = f.bar->findChild<KivoToolButton *>(QStringLiteral("chat_send"));
        auto *separator = f.bar->findChild<QFrame *>(QStringLiteral("chat_edit_seperator"));
        QVERIFY(send && separator);
        // isVisible() is also false for a child of a hidden window, so these checks have meaning
        // only because the fixture shows the bar.
        QVERIFY(!send->isVisible());
        QVERIFY(separator->isVisible());
        f.bar->useCompactLayout();
        QVERIFY(send->isVisible());
        QVERIFY(!separator->isVisible());
        QCOMPARE(send->size(), QSize(42, 30));
        QCOMPARE(send->text(), kText_send);

        QSignalSpy sent(f.bar.get(), &KivoChatEditToolBar::sendMessageRequested);
        f.type(QStringLiteral("hello"));
        // The button sends through the same bar signal as Enter; argument 0 is the bar and
        // argument 1 the text.
        QTest::mouseClick(send, Qt::LeftButton);
        QCOMPARE(sent.count(), 1);
        QCOMPARE(sent.first().at(1).toString(), QStringLiteral("hello"));

        // Forbidding chat has to disable the button as well as the edit.
        f.bar->setChatPermission(false, false);
        QVERIFY(!send->isEnabled());
    }
};

// Supplies main() with a QApplication, which widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in a source file and its generated code must see the full
// class.
QTEST_MAIN(TestKivoChatInputBar)
#include "tst_kivochatinputbar.moc"
