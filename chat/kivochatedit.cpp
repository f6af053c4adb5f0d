/*
 * Measures text in its sent form before letting it into a QTextEdit. Key presses, input method
 * commits and inserted mime data each build the sent form of what is coming, ask fits() whether
 * the document could hold it, and call refuse() if not. One sentText() walks the document's blocks
 * and fragments to produce that form; the other does it for pieces that reduceHtml() took from
 * pasted HTML, so a paste is weighed before the document changes. insertPieces() then puts the
 * accepted pieces in as one edit.
 */
#include "chat/kivochatedit.h"

#include "app/kivothemenames.h"
#include "app/kivouitexts.h"
#include "platform/kivoutils/kivothemer.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QUrl>

namespace {

constexpr qint64 kLimitSignalSpacingMs = 500;
// An icon named "smile" is registered as "&emoji::smile;", which both emoji patterns match with
// nothing between the two colons.
const QString kEmojiResource = QStringLiteral("&emoji::%1;");

// A document that parses pasted HTML and never fetches anything it names (images, style
// sheets): the HTML is only read for its text and emoji names.
class InertDocument : public QTextDocument
{
protected:
    // Images keep their name in the character format even when nothing is loaded, and the name is
    // all reduceHtml() reads.
    QVariant loadResource(int, const QUrl &) override { return {}; }
};

// Line separators of pasted text become the paragraph breaks of the edit.
QString normalizedLineBreaks(QString text)
{
    // The pair has to go first: replacing "\r" alone would turn "a\r\nb" into "a\n\nb", an extra
    // empty line.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    // In a document this character stands for an embedded object. sentText() skips a fragment that
    // holds it without an image format, so a literal one would take the text around it out of the
    // message.
    text.remove(QChar::ObjectReplacementCharacter);
    return text;
}

} // namespace

// The pattern only decides whether pasted HTML is worth parsing. It wants an img tag whose first
// attribute is an emoji src, as in <img src="&amp;emoji::smile;".
KivoChatEdit::KivoChatEdit(QWidget *parent)
    : QTextEdit(parent)
    , m_emojiPattern(QStringLiteral("<img\\s+src=([\"'])&(amp;)?emoji:(\\d+\\*\\d+)?:(\\w+);"), Qt::CaseSensitive,
                     QRegExp::RegExp)
{
    m_menu = new QMenu(this);
    m_cutAction = m_menu->addAction(QString(), this, &QTextEdit::cut);
    m_cutAction->setShortcut(QKeySequence::Cut);
    m_copyAction = m_menu->addAction(QString(), this, &QTextEdit::copy);
    m_copyAction->setShortcut(QKeySequence::Copy);
    m_pasteAction = m_menu->addAction(QString(), this, &QTextEdit::paste);
    m_pasteAction->setShortcut(QKeySequence::Paste);
    m_selectAllAction = m_menu->addAction(QString(), this, &QTextEdit::selectAll);
    m_selectAllAction->setShortcut(QKeySequence::SelectAll);
    // copyAvailable is emitted when a selection appears or goes, so the state for "nothing
    // selected" has to be set by hand first.
    m_cutAction->setEnabled(false);
    m_copyAction->setEnabled(false);
    connect(this, &QTextEdit::copyAvailable, m_cutAction, &QAction::setEnabled);
    connect(this, &QTextEdit::copyAvailable, m_copyAction, &QAction::setEnabled);
    retranslateMenu();
    registerEmojiImages();
}

KivoChatEdit::~KivoChatEdit() = default;

void KivoChatEdit::registerEmojiImages()
{
    const KivoIconTablePtr table = KivoThemer::instance()->queryIconTable(kKivoImageEmoji);
    if (!table)
        return;
    for (const QString &name : table->iconNames()) {
        // The URL equals the image name insertPieces() uses, which is how the document finds the
        // picture when it lays out an emoji.
        document()->addResource(QTextDocument::ImageResource, QUrl(kEmojiResource.arg(name)),
                                table->truncateIcon(name, QIcon::Normal));
    }
}

// Runs again each time the context menu opens, so the texts are not kept from construction.
void KivoChatEdit::retranslateMenu()
{
    m_cutAction->setText(kText_cut);
    m_copyAction->setText(kText_copy);
    m_pasteAction->setText(kText_paste);
    m_selectAllAction->setText(kText_conference_add_all);
}

// Text already in the edit is not cut when a limit shrinks; the new value counts from the next
// fits() call.
void KivoChatEdit::setMaxChars(int chars) { m_maxChars = chars; }
int KivoChatEdit::maxChars() const { return m_maxChars; }
void KivoChatEdit::setMaxBytes(int bytes) { m_maxBytes = bytes; }
int KivoChatEdit::maxBytes() const { return m_maxBytes; }
void KivoChatEdit::setClock(Clock clock) { m_clock = std::move(clock); }

// --- the text as it is sent --------------------------------------------------------------------

QString KivoChatEdit::sentForm(const QString &plain)
{
    QString text = plain;
    // "a&b" becomes "a&amp;b" and counts as 7 characters. Escaping also keeps a typed
    // "&emoji::smile;" apart from an emoji image, whose name is sent with a bare "&".
    text.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    return text;
}

void KivoChatEdit::measureSentText(const QString &content, int &bytes, int &characters)
{
    // The two sizes can differ widely: 171 characters of 3 bytes each are within the default 200
    // characters but need 513 bytes, over the default 511.
    bytes = content.toUtf8().size();
    characters = content.size();
}

QString KivoChatEdit::sentText(int from, int to) const
{
    QString out;
    for (QTextBlock block = document()->begin(); block.isValid() && block.position() < to; block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            // Clips the fragment to the range: one at position 5 with length 4 and a range
            // starting at 7 gives start 7 and end 9, so mid(2, 2) is taken.
            const int start = qMax(from, fragment.position());
            const int end = qMin(to, fragment.position() + fragment.length());
            if (start >= end)
                continue;
            const QString text = fragment.text().mid(start - fragment.position(), end - start);
            if (!text.contains(QChar::ObjectReplacementCharacter)) {
                out += sentForm(text);
                continue;
            }
            // Only images count, each as its name.
            const QTextCharFormat format = fragment.charFormat();
            if (!format.isImageFormat())
                continue;
            const QString name = format.toImageFormat().name();
            if (name.isEmpty())
                continue;
            // Equal images side by side share one fragment with one placeholder character each, so
            // the name is written once per character.
            for (int i = 0; i < text.size(); ++i)
                out += name;
        }
        // A block's length includes its separator: "abc" at position 0 has length 4 and its
        // separator at 3. The last block writes no line break, so the text does not end with an
        // extra "\n".
        const int separator = block.position() + block.length() - 1;
        if (block.next().isValid() && separator >= from && separator < to)
            out += QLatin1Char('\n');
    }
    return out;
}

QString KivoChatEdit::contentText() const { return sentText(0, document()->characterCount()); }

QString KivoChatEdit::selectionSentText() const
{
    const QTextCursor cursor = textCursor();
    return cursor.hasSelection() ? sentText(cursor.selectionStart(), cursor.selectionEnd()) : QString();
}

void KivoChatEdit::measureContent(int &bytes, int &characters) const
{
    measureSentText(contentText(), bytes, characters);
}

// Measures the whole document anew on each call, so no running count can drift from the text. With
// a limit of 50 characters, 48 present, 3 selected and 5 added, the sum is 50 and still fits.
bool KivoChatEdit::fits(const QString &added, const QString &removed) const
{
    int bytes = 0;
    int chars = 0;
    measureContent(bytes, chars);
    int addedBytes = 0;
    int addedChars = 0;
    measureSentText(added, addedBytes, addedChars);
    int removedBytes = 0;
    int removedChars = 0;
    measureSentText(removed, removedBytes, removedChars);
    return chars - removedChars + addedChars <= m_maxChars && bytes - removedBytes + addedBytes <= m_maxBytes;
}

void KivoChatEdit::refuse()
{
    const qint64 now = m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
    // A held key is refused many times a second. After a signal at 1000 ms the next can go out at
    // 1501 ms, as the comparison is strict.
    if (now - kLimitSignalSpacingMs > m_lastLimitSignal) {
        m_lastLimitSignal = now;
        emit outOfLimitLength();
    }
}

// --- input -------------------------------------------------------------------------------------

void KivoChatEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        const Qt::KeyboardModifiers modifiers = event->modifiers();
        // Enter on the number pad carries KeypadModifier and has to send as well.
        if (modifiers == Qt::NoModifier || modifiers == Qt::KeypadModifier) {
            // The text stays: it is cleared once the message was sent.
            if (isVisible())
                emit sendChatMessageRequested(contentText());
            event->accept();
            return;
        }
        if (modifiers & Qt::ControlModifier) {
            // A new line; it is sent as "\n" and counts like any character.
            if (!fits(QStringLiteral("\n"), selectionSentText())) {
                event->ignore();
                refuse();
                return;
            }
            // With the modifier gone the base class sees a plain Enter and starts a new paragraph.
            event->setModifiers(Qt::NoModifier);
        }
        QTextEdit::keyPressEvent(event);
        return;
    }

    const QString text = event->text();
    // Cursor keys carry no text and skip the check. The shortcuts listed can carry a control
    // character as text and would otherwise be measured as typed input.
    if (text.size() == 1 && !event->matches(QKeySequence::Copy) && !event->matches(QKeySequence::Cut)
        && !event->matches(QKeySequence::Undo) && !event->matches(QKeySequence::Redo)
        && !event->matches(QKeySequence::DeleteEndOfLine)) {
        bool allowed = true;
        if (event->matches(QKeySequence::Paste)) {
            // Checked against the clipboard text; the paste itself checks again.
            allowed = fits(sentForm(normalizedLineBreaks(QApplication::clipboard()->text())), QString());
        } else if (event->key() != Qt::Key_Backspace && event->key() != Qt::Key_Delete) {
            // The selection is subtracted, so a selected character can still be typed over when
            // the edit is full.
            allowed = fits(sentForm(text), selectionSentText());
        }
        if (!allowed) {
            event->ignore();
            refuse();
            return;
        }
    }
    QTextEdit::keyPressEvent(event);
}

void KivoChatEdit::inputMethodEvent(QInputMethodEvent *event)
{
    const QString commit = event->commitString();
    if (!commit.isEmpty() && !fits(sentForm(commit), QString())) {
        // The whole composition is dropped, not cut to fit.
        event->setCommitString(QString(), event->replacementStart(), event->replacementLength());
        refuse();
    }
    // Called after a refusal too, with the commit text emptied, so that the base class can finish
    // the composition.
    QTextEdit::inputMethodEvent(event);
}

void KivoChatEdit::contextMenuEvent(QContextMenuEvent *event)
{
    retranslateMenu();
    m_pasteAction->setEnabled(canPaste());
    m_menu->popup(event->globalPos());
    event->accept();
}

// Accepting everything lets insertFromMimeData() decide, where unsuitable content is refused with
// a signal. It also means canPaste() does not depend on the kind of clipboard content.
bool KivoChatEdit::canInsertFromMimeData(const QMimeData *source) const
{
    Q_UNUSED(source)
    return true;
}

void KivoChatEdit::insertFromMimeData(const QMimeData *source)
{
    if (!source || !source->hasFormat(QStringLiteral("text/plain"))) {
        refuse();
        return;
    }
    const QString removed = selectionSentText();
    if (source->hasHtml()) {
        const QString html = source->html();
        // HTML is used only when it names an emoji; otherwise the plain text of the same source is
        // inserted.
        if (m_emojiPattern.indexIn(html) >= 0) {
            const Pieces pieces = reduceHtml(html);
            if (!fits(sentText(pieces), removed)) {
                refuse();
                return;
            }
            insertPieces(pieces);
            return;
        }
    }
    const QString plain = normalizedLineBreaks(source->text());
    // Text can be empty after normalizing, for example when it held nothing but object
    // placeholders.
    if (plain.isEmpty() || !fits(sentForm(plain), removed)) {
        refuse();
        return;
    }
    insertPieces({Piece{false, plain}});
}

KivoChatEdit::Pieces KivoChatEdit::reduceHtml(const QString &html) const
{
    // Anchored at both ends, because here the whole image name must be an emoji, while
    // m_emojiPattern searches within the markup.
    static const QRegularExpression emojiName(QStringLiteral("^&(amp;)?emoji:(\\d+\\*\\d+)?:(\\w+);$"));
    InertDocument doc;
    doc.setHtml(html);
    Pieces pieces;
    QString text;
    const auto flush = [&]() {
        if (!text.isEmpty())
            pieces.append(Piece{false, text});
        text.clear();
    };
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        if (block != doc.begin())
            text += QLatin1Char('\n');
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QTextCharFormat format = fragment.charFormat();
            if (format.isImageFormat()) {
                // Emoji stay as images; any other picture is dropped.
                QString name = format.toImageFormat().name();
                if (!emojiName.match(name).hasMatch())
                    continue;
                // Cuts the 5 characters of "&amp;", so "&amp;emoji::smile;" becomes
                // "&emoji::smile;", the name under which the picture is registered.
                if (name.startsWith(QLatin1String("&amp;")))
                    name = QLatin1Char('&') + name.mid(5);
                // Text gathered so far must go in before the image to keep the order: "hi", an
                // emoji and "yo" give three pieces. A dropped picture does not flush, so the text
                // on both sides of it stays one piece.
                flush();
                for (int i = 0; i < fragment.length(); ++i)
                    pieces.append(Piece{true, name});
                continue;
            }
            text += normalizedLineBreaks(fragment.text());
        }
    }
    flush();
    return pieces;
}

QString KivoChatEdit::sentText(const Pieces &pieces)
{
    QString out;
    for (const Piece &piece : pieces)
        out += piece.emoji ? piece.text : sentForm(piece.text);
    return out;
}

void KivoChatEdit::insertPieces(const Pieces &pieces)
{
    QTextCursor cursor = textCursor();
    // One edit block makes the removal of the selection and all pieces a single undo step.
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    for (const Piece &piece : pieces) {
        if (piece.emoji) {
            QTextImageFormat image;
            image.setName(piece.text);
            cursor.insertImage(image);
        } else {
            // The empty format keeps text after an emoji from taking over the image format.
            cursor.insertText(piece.text, QTextCharFormat());
        }
    }
    cursor.endEditBlock();
    // textCursor() returned a copy, so the edit's own cursor has to be set to the end of the
    // insertion.
    setTextCursor(cursor);
    ensureCursorVisible();
}
