#include "chat/kivochathistoryview.h"

#include "app/kivoiconnames.h"
#include "app/kivothemenames.h"
#include "app/kivouitexts.h"
#include "chat/kivochathistorylistmodel.h"
#include "chat/kivochattexttokens.h"
#include "platform/kivoroomengine/kivotextmessagemodel.h"
#include "platform/kivoutils/kivospinner.h"
#include "platform/kivoutils/kivothemer.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <initializer_list>
#include <iterator>

using namespace KivoChatHistory;

namespace {

constexpr qint64 kTimeSeparatorGapMs = 300000;
constexpr qint64 kSameSenderGapMs = 60000;
constexpr int kDotWidth = 2;
constexpr int kMarkerGap = 4;
constexpr int kWarnIconSize = 12;
constexpr int kSpinnerRise = 16;
constexpr int kBubbleRadius = 2;
constexpr int kBubbleOverhang = 4;
const QChar kLineSeparator(0x2028);
const QColor kSelectionColor(0x33, 0x99, 0xFF);

QFont defaultChatFont()
{
    QFont font;
    font.setPixelSize(12);
    return font;
}

// One character as the layout sees it: "&amp;" stands for "&"; a surrogate pair is one.
struct Character
{
    QString text;
    int length = 1;
    uint ucs4 = 0;
};

Character characterAt(const QString &text, int pos)
{
    if (KivoChatTextTokens::escapedAmpersandAt(text, pos))
        return {QStringLiteral("&"), 5, '&'};
    const QChar c = text.at(pos);
    if (c.isHighSurrogate() && pos + 1 < text.size() && text.at(pos + 1).isLowSurrogate())
        return {text.mid(pos, 2), 2, QChar::surrogateToUcs4(c, text.at(pos + 1))};
    return {QString(c), 1, c.unicode()};
}

bool isLineBreak(const Character &c) { return c.ucs4 == '\n' || c.ucs4 == kLineSeparator.unicode(); }
bool isCasedLetter(uint ucs4) { return QChar::isUpper(ucs4) || QChar::isLower(ucs4); }

QString messageText(const QSharedPointer<KivoMessageModelQt> &message)
{
    const auto text = message.dynamicCast<KivoTextMessageModel>();
    return text ? text->text() : QString();
}

bool holdsAny(const MessageLine &line, std::initializer_list<int> types)
{
    for (const auto &item : line.items) {
        for (int t : types) {
            if (item->type == t)
                return true;
        }
    }
    return false;
}

int indexOfLineWith(const MessageBlock &block, std::initializer_list<int> types)
{
    for (int i = 0; i < block.lines.size(); ++i) {
        if (holdsAny(*block.lines.at(i), types))
            return i;
    }
    return -1;
}

// Removes the first line holding one of the types; its space leaves the block height when
// the line took space.
void removeLineWith(MessageBlock &block, std::initializer_list<int> types, bool tookSpace)
{
    const int i = indexOfLineWith(block, types);
    if (i < 0)
        return;
    if (tookSpace)
        block.height -= block.lines.at(i)->top + block.lines.at(i)->height;
    block.lines.remove(i);
}

bool removeFirstMarker(MessageBlock &block)
{
    for (const auto &line : qAsConst(block.lines)) {
        for (int i = 0; i < line->items.size(); ++i) {
            const int type = line->items.at(i)->type;
            if (type == ItemResendMarker || type == ItemSendingMarker) {
                line->items.remove(i);
                return true;
            }
        }
    }
    return false;
}

MessageLineItemPtr makeItem(int type, int x, int width, const QString &text = QString())
{
    auto item = std::make_shared<MessageLineItem>();
    item->type = type;
    item->x = x;
    item->width = width;
    item->text = text;
    return item;
}

MessageLinePtr makeLine(int top, int height)
{
    auto line = std::make_shared<MessageLine>();
    line->top = top;
    line->height = height;
    return line;
}

// Lines that start with a dot or a notice box lie on the next line; lines without items take
// no place either.
bool advancesLine(const MessageLine &line)
{
    if (line.items.isEmpty())
        return false;
    const int first = line.items.first()->type;
    return first != ItemDot && first != ItemNoticeBox;
}

QPixmap blankPixmap(const QSize &size)
{
    QPixmap pm(size.isValid() && !size.isEmpty() ? size : QSize(1, 1));
    pm.fill(Qt::transparent);
    return pm;
}

// Length of the character at pos (a surrogate pair is one character).
int characterLength(const QString &text, int pos)
{
    return (text.at(pos).isHighSurrogate() && pos + 1 < text.size() && text.at(pos + 1).isLowSurrogate()) ? 2 : 1;
}

} // namespace

KivoChatHistoryView::KivoChatHistoryView(const QString &styleKey, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_textFont(defaultChatFont())
    , m_metrics(m_textFont)
{
    setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setRange(0, 0);
    m_emojiTable = KivoThemer::instance()->queryIconTable(kKivoImageEmoji);

    QString sheet;
    if (!styleKey.isEmpty() && KivoThemer::instance()->queryStyleSheet(styleKey, sheet)) {
        setStyleSheet(sheet);
        // The sheet's property values take effect only when the view is polished again.
        style()->unpolish(this);
        style()->polish(this);
        m_textFont = font();
        m_metrics = QFontMetrics(m_textFont);
    }
}

KivoChatHistoryView::~KivoChatHistoryView() = default;

void KivoChatHistoryView::setModel(KivoChatHistoryListModel *model)
{
    if (model == m_model)
        return;
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (!model)
        return;
    connect(model, &KivoChatHistoryListModel::newMessageArrived, this, &KivoChatHistoryView::onNewMessageArrived);
    connect(model, &KivoChatHistoryListModel::messageRemoved, this, &KivoChatHistoryView::onMessageRemoved);
    connect(model, &KivoChatHistoryListModel::messageStatusChanged, this,
            &KivoChatHistoryView::onMessageStatusChanged);
}

KivoChatHistoryListModel *KivoChatHistoryView::model() const { return m_model; }

void KivoChatHistoryView::setShowTimeSeparators(bool show)
{
    m_showTimeSeparators = show;
    m_pictureStale = true;
}
bool KivoChatHistoryView::showTimeSeparators() const { return m_showTimeSeparators; }

void KivoChatHistoryView::setShowDots(bool show)
{
    m_showDots = show;
    m_dotLeftPadding = 0;
    m_dotRightPadding = 0;
    m_pictureStale = true;
}

bool KivoChatHistoryView::showDots() const { return m_showDots; }
void KivoChatHistoryView::setDisplayMode(int mode)
{
    m_displayMode = mode;
    m_pictureStale = true;
}

int KivoChatHistoryView::displayMode() const { return m_displayMode; }
void KivoChatHistoryView::setBubbleSpacing(int spacing)
{
    m_bubbleSpacing = spacing;
    m_pictureStale = true;
}

int KivoChatHistoryView::bubbleSpacing() const { return m_bubbleSpacing; }

void KivoChatHistoryView::setMaxHeight(int height)
{
    if (height == m_maxHeight)
        return;
    m_maxHeight = height;
    if (height != 0 && height < m_contentHeight) {
        setFixedHeight(height);
        emit heightUpdateRequested(height);
    }
}

int KivoChatHistoryView::maxHeight() const { return m_maxHeight; }
void KivoChatHistoryView::setHeightLocked(bool locked) { m_heightLocked = locked; }
bool KivoChatHistoryView::isHeightLocked() const { return m_heightLocked; }
void KivoChatHistoryView::setCopyAndPaste(bool on)
{
    m_copyAndPaste = on;
    m_pictureStale = true;
}

bool KivoChatHistoryView::copyAndPaste() const { return m_copyAndPaste; }
void KivoChatHistoryView::setBubbleVisible(bool visible)
{
    m_bubbleVisible = visible;
    m_pictureStale = true;
}

bool KivoChatHistoryView::isBubbleVisible() const { return m_bubbleVisible; }
void KivoChatHistoryView::setBubbleColor(const QColor &color)
{
    m_bubbleColor = color;
    m_pictureStale = true;
}

QColor KivoChatHistoryView::bubbleColor() const { return m_bubbleColor; }
bool KivoChatHistoryView::hasUnread() const { return m_hasUnread; }

void KivoChatHistoryView::clearUnread()
{
    m_unread.clear();
    if (m_hasUnread) {
        m_hasUnread = false;
        emit hasUnreadMessage(false);
    }
}

QRegion KivoChatHistoryView::selectionRegion() const { return m_paintedSelection; }

void KivoChatHistoryView::setDrawnFromPicture(bool on)
{
    if (on == m_drawnFromPicture)
        return;
    m_drawnFromPicture = on;
    m_picture = QPixmap();
    showChange();
}

bool KivoChatHistoryView::isDrawnFromPicture() const { return m_drawnFromPicture; }
quint64 KivoChatHistoryView::pictureCount() const { return m_pictureCount; }

void KivoChatHistoryView::showChange()
{
    m_pictureStale = true;
    viewport()->update();
}
int KivoChatHistoryView::contentHeight() const { return m_contentHeight; }

int KivoChatHistoryView::layoutWidth() const
{
    const QScrollBar *bar = verticalScrollBar();
    return viewport()->width() + (bar->isVisibleTo(this) ? bar->width() : 0);
}

QFontMetrics KivoChatHistoryView::textMetrics() const { return m_metrics; }

MessageBlockPtr KivoChatHistoryView::messageBlock(const Message &message) const
{
    const auto it = m_blocks.find(message);
    return it == m_blocks.end() ? MessageBlockPtr() : it->second;
}

QVector<KivoChatHistoryView::Message> KivoChatHistoryView::messages() const
{
    QVector<Message> list;
    list.reserve(int(m_blocks.size()));
    for (const auto &entry : m_blocks)
        list.append(entry.first);
    return list;
}

QString KivoChatHistoryView::selfUserId() const { return m_model ? m_model->selfUserId() : QString(); }

bool KivoChatHistoryView::isOwnMessage(const Message &message) const
{
    const QString self = selfUserId();
    return !self.isEmpty() && message->userId() == self;
}

int KivoChatHistoryView::firstBlockTop() const { return -verticalScrollBar()->value(); }
int KivoChatHistoryView::fontHeight() const { return m_metrics.height(); }
int KivoChatHistoryView::textWidth(const QString &text) const { return m_metrics.horizontalAdvance(text); }

// --- the model ---------------------------------------------------------------------------------

void KivoChatHistoryView::onNewMessageArrived(bool history, QSharedPointer<KivoMessageModelQt> message)
{
    if (!message)
        return;
    // The block is stored under the new message, in place of the block of an equal one.
    m_blocks.erase(message);
    m_blocks.emplace(message, std::make_shared<MessageBlock>());
    if (!history)
        markUnread(message);
    layoutBlock(message);
    relayout(isOwnMessage(message));
}

void KivoChatHistoryView::onMessageRemoved(QSharedPointer<KivoMessageModelQt> message)
{
    if (!message)
        return;
    m_resendRects.erase(message);
    dropSpinner(message);
    m_selectionState = SelectionState::Idle;
    m_selectionStart = m_selectionEnd;
    m_paintedSelection = QRegion();

    auto it = m_blocks.find(message);
    if (it != m_blocks.end()) {
        it = m_blocks.erase(it);
        if (it != m_blocks.end()) {
            // The decorations of the next block depend on its predecessor.
            MessageBlock &next = *it->second;
            next.width = 0;
            next.height = 0;
            next.lines.clear();
            layoutBlock(it->first);
        }
        relayout(false);
    }
    markRead(message);
}

void KivoChatHistoryView::onMessageStatusChanged(QSharedPointer<KivoMessageModelQt> message)
{
    if (!message)
        return;
    const bool shown = m_blocks.find(message) != m_blocks.end();
    switch (message->status()) {
    case eMessageSent:
        dropSpinner(message);
        m_resendRects.erase(message);
        if (shown)
            removeStatusMarker(message);
        break;
    case eMessageSendFailed:
        if (!shown)
            return;
        if (const auto spinner = m_spinners.find(message); spinner != m_spinners.end() && spinner->second)
            spinner->second->hide();
        setStatusMarker(message, ItemResendMarker);
        break;
    case eMessageResending:
        if (!shown)
            return;
        setStatusMarker(message, ItemSendingMarker);
        break;
    default:
        if (!shown)
            return;
        setStatusMarker(message, ItemResendMarker);
        break;
    }
    // The marker shows at once rather than with the next repaint.
    showChange();
}

// --- blocks ------------------------------------------------------------------------------------

void KivoChatHistoryView::layoutBlock(const Message &message)
{
    const auto it = m_blocks.find(message);
    if (it == m_blocks.end())
        return;
    MessageBlock &block = *it->second;

    Message previous, beforePrevious, next, afterNext;
    MessageBlockPtr previousBlock, nextBlock;
    if (it != m_blocks.begin()) {
        const auto p = std::prev(it);
        previous = p->first;
        previousBlock = p->second;
        if (p != m_blocks.begin())
            beforePrevious = std::prev(p)->first;
    }
    const auto n = std::next(it);
    if (n != m_blocks.end()) {
        next = n->first;
        nextBlock = n->second;
        const auto nn = std::next(n);
        if (nn != m_blocks.end())
            afterNext = nn->first;
    }

    if (m_showTimeSeparators) {
        updateTimeSeparator(block, message, previous);
        if (next)
            updateTimeSeparator(*nextBlock, next, message);
    }
    if (m_displayMode == 1) {
        updateNicknameHeader(block, message, previous);
        if (next)
            updateNicknameHeader(*nextBlock, next, message);
    }
    if (m_showDots) {
        if (previous)
            updateDot(*previousBlock, previous, beforePrevious, message);
        updateDot(block, message, previous, next);
        if (next)
            updateDot(*nextBlock, next, message, afterNext);
    }
    layoutMessageContent(block, message);
    block.height += m_bubbleSpacing + m_lineBottomPadding + m_lineTopPadding;
}

void KivoChatHistoryView::layoutMessageContent(MessageBlock &block, const Message &message)
{
    switch (message->category()) {
    case KivoMessageCategoryUser:
    case KivoMessageCategoryLocalNotice:
        layoutTextMessage(block, message, message->userName());
        break;
    case KivoMessageCategorySystem:
        layoutSystemMessage(block, message);
        break;
    default:
        break;
    }
}

void KivoChatHistoryView::layoutTextMessage(MessageBlock &block, const Message &message, const QString &name)
{
    const QString text = messageText(message);
    // The dots' room only where dots are shown: a style sheet polished later may set their
    // paddings again after setShowDots(false) cleared them.
    const int x0 = m_lineLeftPadding + (m_showDots ? m_dotLeftPadding + m_dotRightPadding + kDotWidth : 0);
    const int available = layoutWidth() - m_chatMessageRightPadding - x0;
    const int firstLine = block.lines.size();
    int widest = 0;
    for (int pos = 0; pos < text.size();) {
        const bool first = block.lines.size() == firstLine;
        const LineResult line = layoutTextLine(block, x0, available, text, pos, name);
        widest = qMax(widest, line.width);
        // Only a first line that holds the name prefix alone may leave the text untouched.
        if (line.consumed <= 0 && !first)
            break;
        pos += line.consumed;
    }
    // The bubble ends the line's right padding after the widest line, wherever the text starts.
    block.width = x0 + widest + m_lineRightPadding;
    if (message->category() == KivoMessageCategoryLocalNotice) {
        for (int i = firstLine; i < block.lines.size(); ++i) {
            for (const auto &item : qAsConst(block.lines.at(i)->items))
                item->type = ItemEnterLeaveText;
        }
    }
}

int KivoChatHistoryView::textLineHeight(int available, const QString &text, int from) const
{
    int sum = 0;
    int emojiHeight = -1;
    bool placed = false;
    for (int i = from; i < text.size();) {
        if (const int hidden = matchHiddenMarker(text, i)) {
            i += hidden;
            continue;
        }
        const EmojiToken token = matchEmojiToken(text, i);
        if (token.length > 0) {
            // An emoji that does not fit any more starts the next line.
            if (placed && sum + token.width > available)
                break;
            if (emojiHeight < 0)
                emojiHeight = token.height;
            sum += token.width;
            i += token.length;
            placed = true;
            if (sum > available)
                break;
            continue;
        }
        const Character c = characterAt(text, i);
        if (isLineBreak(c))
            break;
        sum += textWidth(c.text);
        i += c.length;
        placed = true;
        if (sum > available)
            break;
    }
    return emojiHeight >= 0 ? emojiHeight : fontHeight();
}

KivoChatHistoryView::LineResult KivoChatHistoryView::layoutTextLine(MessageBlock &block, int x0, int available,
                                                                    const QString &text, int from,
                                                                    const QString &name)
{
    const MessageLinePtr line = makeLine(0, textLineHeight(available, text, from));
    const bool firstLine = block.lines.isEmpty();
    block.lines.append(line);
    block.height += line->height;

    // Something is on the line: from then on what does not fit ends the line. Before that it
    // is placed anyway, so that every line makes progress (a line holding only the name prefix
    // is followed by one without it).
    bool placed = false;
    int x = x0;
    if (firstLine && m_displayMode == 2 && !name.isEmpty()) {
        const QString prefix = name + QStringLiteral(":  ");
        const int width = textWidth(prefix);
        line->items.append(makeItem(ItemNamePrefix, x0, width, prefix));
        x += width;
        placed = true;
    }

    const int limit = x0 + available;
    QString run;
    QString word;
    int wordStart = from;
    int pending = 0;
    bool ended = false;
    const auto emitRun = [&]() {
        x += addTextRun(*line, x, run);
        run.clear();
    };

    int i = from;
    while (i < text.size()) {
        if (const int hidden = matchHiddenMarker(text, i)) {
            i += hidden;
            continue;
        }
        const EmojiToken token = matchEmojiToken(text, i);
        if (token.length > 0) {
            run += word;
            word.clear();
            if (!run.isEmpty())
                emitRun();
            pending = 0;
            if (placed && x + token.width > limit) {
                ended = true;
                break;
            }
            line->items.append(makeItem(ItemEmoji, x, token.width, token.key));
            x += token.width;
            i += token.length;
            placed = true;
            continue;
        }
        const Character c = characterAt(text, i);
        if (isLineBreak(c)) {
            run += word;
            word.clear();
            if (run.isEmpty())
                run = c.text;
            emitRun();
            i += c.length;
            ended = true;
            break;
        }
        pending += textWidth(c.text);
        if (!placed || x + pending <= limit) {
            if (QChar::isLetter(c.ucs4)) {
                if (word.isEmpty())
                    wordStart = i;
                word += c.text;
            } else {
                run += word;
                word.clear();
                run += c.text;
            }
            i += c.length;
            placed = true;
            continue;
        }
        // Does not fit: a word of cased letters moves whole to the next line when the line
        // already holds other text, else it is broken here.
        if (isCasedLetter(c.ucs4) && !word.isEmpty()) {
            if (!run.isEmpty())
                i = wordStart;
            else
                run = word;
            word.clear();
        } else {
            run += word;
            word.clear();
        }
        emitRun();
        ended = true;
        break;
    }
    if (!ended) {
        run += word;
        if (!run.isEmpty())
            emitRun();
    }
    return {x - x0, i - from};
}

int KivoChatHistoryView::addTextRun(MessageLine &line, int x, const QString &text)
{
    const int width = textWidth(text);
    line.items.append(makeItem(ItemTextRun, x, width, text));
    return width;
}

KivoChatHistoryView::EmojiToken KivoChatHistoryView::matchEmojiToken(const QString &text, int pos) const
{
    const KivoChatTextTokens::Emoji emoji = KivoChatTextTokens::emojiAt(text, pos);
    EmojiToken token;
    token.length = emoji.length;
    token.width = emoji.width;
    token.height = emoji.height;
    token.key = emoji.key;
    return token;
}

int KivoChatHistoryView::matchHiddenMarker(const QString &text, int pos) const
{
    return KivoChatTextTokens::hiddenMarkerAt(text, pos);
}

bool KivoChatHistoryView::isEscapedAmpersand(const QString &text, int pos)
{
    return KivoChatTextTokens::escapedAmpersandAt(text, pos);
}

void KivoChatHistoryView::layoutSystemMessage(MessageBlock &block, const Message &message)
{
    QString text;
    if (!KivoChatTextTokens::systemNotice(messageText(message), &text))
        return;
    const int width = textWidth(text);
    const MessageLinePtr box = makeLine(m_systemMessageTopPadding, m_systemMessageBoxHeight);
    box->items.append(makeItem(ItemNoticeBox, 0, qMax(width, m_systemMessageBoxWidth) + 20));
    const MessageLinePtr line = makeLine(m_systemMessageTopPadding, m_systemMessageBoxHeight);
    line->items.append(makeItem(ItemNoticeText, 0, width, text));
    block.lines.append(box);
    block.lines.append(line);
    block.height += m_systemMessageTopPadding + m_systemMessageBoxHeight;
}

// --- decorations -------------------------------------------------------------------------------

void KivoChatHistoryView::updateTimeSeparator(MessageBlock &block, const Message &message, const Message &previous)
{
    removeLineWith(block, {ItemTime}, true);
    if (message->category() == KivoMessageCategorySystem)
        return;
    // A negative gap counts as within.
    if (previous && message->time() - previous->time() <= kTimeSeparatorGapMs)
        return;
    const QString time = KivoMessageModelQt::timeString(message, QStringLiteral("HH:mm"));
    const MessageLinePtr line = makeLine(m_messageTimeTopPadding, fontHeight());
    line->items.append(makeItem(ItemTime, 0, textWidth(time), time));
    block.lines.prepend(line);
    block.height += line->top + line->height;
}

void KivoChatHistoryView::updateNicknameHeader(MessageBlock &block, const Message &message, const Message &previous)
{
    removeLineWith(block, {ItemOwnNickname, ItemOtherNickname}, true);
    if (message->category() == KivoMessageCategorySystem)
        return;
    if (previous && previous->userName() == message->userName()
        && message->time() - previous->time() <= kSameSenderGapMs)
        return;

    const int width = layoutWidth() - 2 * m_nickNameLeftPadding;
    const QString name = message->userName();
    static const QRegularExpression rolePattern(QStringLiteral("(?<nickname>.+)(?<role>\\(.+\\))$"));
    const QRegularExpressionMatch m = rolePattern.match(name);
    const QString nickname = m.hasMatch() ? m.captured(QStringLiteral("nickname")) : name;
    const QString role = m.hasMatch() ? m.captured(QStringLiteral("role")) : QString();
    const int available = width - textWidth(role);
    QString shown = name;
    if (textWidth(name) > available)
        shown = m_metrics.elidedText(nickname, Qt::ElideRight, qMax(0, available)) + role;

    const QString self = selfUserId();
    const int type = (!self.isEmpty() && message->userId() == self) ? ItemOwnNickname : ItemOtherNickname;
    const MessageLinePtr line = makeLine(m_chatMessageTopPadding, fontHeight());
    line->items.append(makeItem(type, m_nickNameLeftPadding, width, shown));
    block.lines.insert(indexOfLineWith(block, {ItemTime}) + 1, line);
    block.height += line->top + line->height;
}

void KivoChatHistoryView::updateDot(MessageBlock &block, const Message &message, const Message &previous,
                                    const Message &next)
{
    removeLineWith(block, {ItemDot}, false);
    if (message->category() == KivoMessageCategorySystem)
        return;
    const bool due = (previous && previous->userName() == message->userName()
                      && message->time() - previous->time() <= kSameSenderGapMs)
        || (next && next->userName() == message->userName() && next->time() - message->time() <= kSameSenderGapMs);
    if (!due)
        return;
    const int available = layoutWidth() - m_chatMessageRightPadding - m_dotRightPadding - m_dotLeftPadding - kDotWidth;
    const MessageLinePtr line = makeLine(0, textLineHeight(available, messageText(message), 0));
    line->items.append(makeItem(ItemDot, m_dotLeftPadding, kDotWidth));
    // The dot lies on the first text line (enter and leave notices are text too).
    int at = indexOfLineWith(block, {ItemTextRun, ItemEmoji, ItemNamePrefix, ItemEnterLeaveText});
    if (at < 0)
        at = block.lines.size();
    block.lines.insert(at, line);
}

// --- status markers ----------------------------------------------------------------------------

void KivoChatHistoryView::setStatusMarker(const Message &message, int markerType)
{
    const MessageBlockPtr block = messageBlock(message);
    if (!block)
        return;
    removeFirstMarker(*block);
    for (int l = block->lines.size() - 1; l >= 0; --l) {
        MessageLine &line = *block->lines.at(l);
        for (int i = line.items.size() - 1; i >= 0; --i) {
            const MessageLineItem &item = *line.items.at(i);
            if (item.type == ItemTextRun || item.type == ItemEmoji || item.type == ItemNamePrefix) {
                line.items.append(makeItem(markerType, item.x + item.width + m_lineRightPadding + kMarkerGap, 0));
                return;
            }
        }
    }
}

void KivoChatHistoryView::removeStatusMarker(const Message &message)
{
    if (const MessageBlockPtr block = messageBlock(message))
        removeFirstMarker(*block);
}

// --- height ------------------------------------------------------------------------------------

void KivoChatHistoryView::updateContentHeight()
{
    int sum = m_scrollBottomPadding;
    for (const auto &entry : m_blocks)
        sum += entry.second->height;
    m_contentHeight = sum;

    if (m_maxHeight > 0) {
        const int h = qMin(sum, m_maxHeight);
        if (height() != h && !m_heightLocked) {
            setFixedHeight(h);
            emit heightUpdateRequested(h);
        }
    }
    QScrollBar *bar = verticalScrollBar();
    bar->setSingleStep(fontHeight());
    bar->setPageStep(viewport()->height());
    bar->setRange(0, qMax(0, sum - viewport()->height()));
}

void KivoChatHistoryView::relayout(bool keepBottom)
{
    QScrollBar *bar = verticalScrollBar();
    const bool atEnd = bar->value() == bar->maximum();
    updateContentHeight();
    showChange();
    if (keepBottom || atEnd)
        bar->setValue(bar->maximum());
}

void KivoChatHistoryView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout(false);
}

// --- unread ------------------------------------------------------------------------------------

namespace {

QString unreadKey(const QSharedPointer<KivoMessageModelQt> &message)
{
    return message->id() != 0 ? QString::number(message->id()) : message->bigId();
}

} // namespace

void KivoChatHistoryView::markUnread(const Message &message)
{
    if (isOwnMessage(message) && message->category() != KivoMessageCategorySystem)
        return;
    if (message->id() == 0 && message->bigId().isEmpty())
        return;
    m_unread.insert(unreadKey(message));
    if (!isVisible() && !m_hasUnread) {
        m_hasUnread = true;
        emit hasUnreadMessage(true);
    }
}

void KivoChatHistoryView::markRead(const Message &message)
{
    if (m_unread.isEmpty())
        return;
    // The same messages as markUnread skips: an own system notice is read like any other.
    if (isOwnMessage(message) && message->category() != KivoMessageCategorySystem)
        return;
    m_unread.remove(unreadKey(message));
}

// --- painting ----------------------------------------------------------------------------------

void KivoChatHistoryView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const qreal ratio = viewport()->devicePixelRatioF();
    const QSize pixels = viewport()->size() * ratio;
    if (!m_drawnFromPicture || pixels.isEmpty()) {
        paintContent(painter);
    } else {
        if (m_pictureStale || m_picture.size() != pixels || m_picture.devicePixelRatioF() != ratio) {
            if (m_picture.size() != pixels || m_picture.devicePixelRatioF() != ratio) {
                m_picture = QPixmap(pixels);
                m_picture.setDevicePixelRatio(ratio);
            }
            m_picture.fill(Qt::transparent);
            QPainter picture(&m_picture);
            picture.setLayoutDirection(viewport()->layoutDirection());
            picture.setPen(viewport()->palette().color(viewport()->foregroundRole()));
            paintContent(picture);
            m_pictureStale = false;
            ++m_pictureCount;
        }
        for (const QRect &rect : event->region())
            painter.drawPixmap(rect, m_picture, QRectF(QPointF(rect.topLeft()) * ratio, QSizeF(rect.size()) * ratio));
    }
    const bool unread = !m_unread.isEmpty();
    if (unread != m_hasUnread) {
        m_hasUnread = unread;
        emit hasUnreadMessage(unread);
    }
}

void KivoChatHistoryView::paintContent(QPainter &painter)
{
    m_resendRects.clear();
    m_placedSpinners.clear();
    painter.setFont(m_textFont);
    paintBlocks(painter);
    // A spinner whose line was not painted (scrolled away) is hidden until its line shows again.
    for (const auto &entry : m_spinners) {
        if (entry.second && entry.second->isVisible() && !m_placedSpinners.contains(entry.second.data()))
            entry.second->hide();
    }
}

void KivoChatHistoryView::paintBlocks(QPainter &painter)
{
    const int bottom = viewport()->height();
    int y = firstBlockTop();
    for (const auto &entry : m_blocks) {
        if (y > bottom)
            break;
        const MessageBlock &block = *entry.second;
        if (m_bubbleVisible) {
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_bubbleColor);
            painter.drawRoundedRect(QRect(-kBubbleOverhang, y, block.width + kBubbleOverhang,
                                          block.height - m_bubbleSpacing),
                                    kBubbleRadius, kBubbleRadius);
            painter.restore();
        }
        if (y + block.height > 0)
            paintBlock(painter, entry.first, block, y);
        y += block.height;
    }
}

void KivoChatHistoryView::paintBlock(QPainter &painter, const Message &message, const MessageBlock &block, int y)
{
    markRead(message);
    y += m_lineTopPadding;
    for (const auto &line : block.lines) {
        const int lineY = y + line->top;
        paintLine(painter, message, *line, lineY);
        if (advancesLine(*line))
            y = lineY + line->height;
    }
}

KivoChatHistoryView::SelectedRange KivoChatHistoryView::paintSelection(QPainter &painter, const QRect &itemRect,
                                                                       const QString &text)
{
    if (!m_copyAndPaste)
        return {};
    const SelectedRange range = selectedRange(itemRect, text);
    if (range.selected) {
        m_paintedSelection += range.rect;
        painter.fillRect(range.rect, kSelectionColor);
    }
    return range;
}

void KivoChatHistoryView::paintLine(QPainter &painter, const Message &message, const MessageLine &line, int y)
{
    const int h = line.height;
    if (y + h <= 0 || y >= viewport()->height())
        return;
    const int width = layoutWidth();
    for (const auto &itemPtr : line.items) {
        const MessageLineItem &item = *itemPtr;
        switch (item.type) {
        case ItemTime: {
            const int x = (width - item.width) / 2;
            painter.setPen(m_chatMessageFontColor);
            painter.drawText(QRect(x, y, item.width, h), Qt::AlignHCenter | Qt::AlignVCenter, item.text);
            break;
        }
        case ItemOwnNickname:
        case ItemOtherNickname: {
            const SelectedRange range = paintSelection(painter, QRect(item.x, y, textWidth(item.text), h), item.text);
            painter.setPen(item.type == ItemOwnNickname ? m_selfFontColor : m_otherUserFontColor);
            painter.drawText(QRect(item.x, y, item.width, h), Qt::AlignLeft | Qt::AlignBottom, item.text);
            if (range.selected && range.end > range.first) {
                painter.setPen(m_chatMessageFontColor);
                painter.drawText(QRect(range.rect.x(), y, item.x + item.width - range.rect.x(), h),
                                 Qt::AlignLeft | Qt::AlignBottom, item.text.mid(range.first, range.end - range.first));
            }
            break;
        }
        case ItemDot:
            painter.fillRect(QRect(item.x, y + (h - kDotWidth) / 2, kDotWidth, kDotWidth), m_chatMessageFontColor);
            break;
        case ItemNoticeBox:
            painter.fillRect(QRect((width - item.width) / 2, y, item.width, h), m_systemMessageBackgroundColor);
            break;
        case ItemNoticeText: {
            const int x = item.x + (width - item.width) / 2;
            paintSelection(painter, QRect(x, y, textWidth(item.text), fontHeight()), item.text);
            painter.setPen(m_chatMessageFontColor);
            painter.drawText(QRect(x, y, item.width, h), Qt::AlignLeft | Qt::AlignVCenter, item.text);
            break;
        }
        case ItemEnterLeaveText:
        case ItemTextRun: {
            const QRect rect(item.x, y, item.width, h);
            paintSelection(painter, rect, item.text);
            painter.setPen(item.type == ItemEnterLeaveText ? m_enterOrLeaveMessageFontColor : m_chatMessageFontColor);
            painter.drawText(rect, Qt::AlignLeft | Qt::AlignBottom, item.text);
            break;
        }
        case ItemEmoji: {
            const QRect rect(item.x, y, item.width, h);
            const QPixmap pm = emojiPixmap(item.text, rect.size());
            paintSelection(painter, rect, QString());
            painter.drawPixmap(rect, pm);
            break;
        }
        case ItemResendMarker: {
            const QRect rect(item.x, y + h - kWarnIconSize, kWarnIconSize, kWarnIconSize);
            painter.drawPixmap(rect, warnPixmap());
            m_resendRects[message] = rect;
            break;
        }
        case ItemSendingMarker: {
            KivoSpinner *spinner = spinnerFor(message);
            spinner->move(viewport()->pos() + QPoint(item.x, y + h - kSpinnerRise));
            spinner->show();
            m_placedSpinners.insert(spinner);
            break;
        }
        case ItemNamePrefix: {
            const QRect rect(item.x, y, item.width, h);
            paintSelection(painter, rect, item.text);
            painter.setPen(m_selfFontColor);
            painter.drawText(rect, Qt::AlignLeft | Qt::AlignBottom, item.text);
            break;
        }
        default:
            break;
        }
    }
}

QPixmap KivoChatHistoryView::emojiPixmap(const QString &key, const QSize &size)
{
    const auto it = m_pixmaps.constFind(key);
    if (it != m_pixmaps.constEnd())
        return *it;
    if (!key.isEmpty() && m_emojiTable) {
        const QPixmap pm = m_emojiTable->truncateIcon(key, QIcon::Normal);
        if (!pm.isNull()) {
            m_pixmaps.insert(key, pm);
            return pm;
        }
    }
    return blankPixmap(size);
}

QPixmap KivoChatHistoryView::warnPixmap()
{
    const auto it = m_pixmaps.constFind(kKivoIconChatWarn);
    if (it != m_pixmaps.constEnd())
        return *it;
    if (const KivoIconTablePtr table = KivoThemer::instance()->queryIconTable(kKivoImageMain)) {
        const QPixmap pm = table->truncateIcon(kKivoIconChatWarn, QIcon::Normal);
        if (!pm.isNull()) {
            m_pixmaps.insert(kKivoIconChatWarn, pm);
            return pm;
        }
    }
    return blankPixmap(QSize(kWarnIconSize, kWarnIconSize));
}

KivoSpinner *KivoChatHistoryView::spinnerFor(const Message &message)
{
    QPointer<KivoSpinner> &spinner = m_spinners[message];
    if (!spinner) {
        spinner = new KivoSpinner(this, false, false);
        spinner->setLineWidth(2);
        spinner->setLineLength(4);
        spinner->setInnerRadius(3);
        spinner->setRoundness(30);
        spinner->setNumberOfLines(8);
        spinner->setMinimumTrailOpacity(10);
        spinner->setTrailFadePercentage(30);
        spinner->setColor(QColor(0xCC, 0xCC, 0xCC));
        spinner->start();
    }
    return spinner;
}

void KivoChatHistoryView::dropSpinner(const Message &message)
{
    const auto it = m_spinners.find(message);
    if (it == m_spinners.end())
        return;
    delete it->second.data();
    m_spinners.erase(it);
}

// --- selection ---------------------------------------------------------------------------------

QRegion KivoChatHistoryView::selectionRectForItem(const QRect &itemRect)
{
    if (m_selectionStart == m_selectionEnd)
        return {};
    if (m_selectionStart.x() == m_selectionEnd.x())
        m_selectionEnd.rx() += 1;
    if (m_selectionStart.y() == m_selectionEnd.y())
        m_selectionEnd.ry() += 1;

    const int viewWidth = viewport()->width();
    const int fh = fontHeight();
    const QPoint &upper = m_selectionStart.y() <= m_selectionEnd.y() ? m_selectionStart : m_selectionEnd;
    const QPoint &lower = m_selectionStart.y() <= m_selectionEnd.y() ? m_selectionEnd : m_selectionStart;
    const int itemTop = itemRect.top();
    const int itemBottom = itemRect.top() + itemRect.height();
    const auto within = [&](const QPoint &p) { return p.y() >= itemTop && p.y() <= itemBottom; };
    if (within(m_selectionStart) && within(m_selectionEnd))
        return QRegion(QRect(m_selectionStart, m_selectionEnd).normalized());

    QRegion region(QRect(0, upper.y(), viewWidth, lower.y() - upper.y()));
    // Left of the upper point on its line, and right of the lower point on its line, are not
    // part of the selection.
    const int above = itemTop - upper.y();
    region -= QRect(0, upper.y(), upper.x(), (above > 0 && above < fh) ? above : fh);
    const int below = lower.y() - itemBottom;
    if (below > 0 && below < fh)
        region -= QRect(lower.x(), itemBottom, viewWidth - lower.x(), below);
    else
        region -= QRect(lower.x(), lower.y() - fh, viewWidth - lower.x(), fh);
    return region;
}

KivoChatHistoryView::SelectedRange KivoChatHistoryView::selectedRange(const QRect &itemRect, const QString &text)
{
    const QRegion region = selectionRectForItem(itemRect);
    if (region.isEmpty())
        return {};
    const int top = qMin(m_selectionStart.y(), m_selectionEnd.y());
    const int bottom = qMax(m_selectionStart.y(), m_selectionEnd.y());
    const QRect band(0, top, viewport()->width(), bottom - top);

    SelectedRange range;
    if (band.contains(itemRect)) {
        range.selected = true;
        range.end = text.size();
        range.rect = itemRect;
        return range;
    }
    if (text.isEmpty()) {
        if (region.intersects(itemRect)) {
            range.selected = true;
            range.rect = itemRect;
        }
        return range;
    }
    if (!region.intersects(itemRect))
        return {};

    const auto widthOf = [this, &text](int length) {
        return length <= 0 ? 0 : m_metrics.boundingRect(text.left(length)).width();
    };
    int first = -1;
    int end = -1;
    for (int i = 0; i < text.size();) {
        const int next = i + characterLength(text, i);
        const int left = itemRect.left() + widthOf(i);
        const int right = itemRect.left() + widthOf(next);
        const bool touching = region.intersects(QRect(left, itemRect.top(), right - left, itemRect.height()));
        if (first < 0) {
            if (touching)
                first = i;
        } else if (!touching) {
            end = i;
            break;
        }
        i = next;
    }
    if (first < 0)
        return {};
    if (end < 0)
        end = text.size();
    const int left = itemRect.left() + widthOf(first);
    const int right = end == text.size() ? itemRect.left() + itemRect.width() : itemRect.left() + widthOf(end);
    range.selected = true;
    range.first = first;
    range.end = end;
    range.rect = QRect(left, itemRect.top(), right - left, itemRect.height());
    return range;
}

void KivoChatHistoryView::restartSelection()
{
    m_paintedSelection = QRegion();
    showChange();
}

void KivoChatHistoryView::doSelectAll()
{
    m_selectionStart = QPoint(0, firstBlockTop());
    m_selectionEnd = QPoint(viewport()->width(), m_contentHeight);
    restartSelection();
}

void KivoChatHistoryView::appendCopiedItem(QString &plain, QString &html, const MessageLineItem &item,
                                           const QString &selected, bool lineBreak) const
{
    if (lineBreak) {
        plain += QLatin1Char('\n');
        html += QLatin1String("<p>");
    }
    if (item.type == ItemEmoji) {
        const QByteArray key = item.text.toUtf8();
        plain += QLatin1Char('[') + QCoreApplication::translate("emoji", key.constData()) + QLatin1Char(']');
        html += QStringLiteral("<img src=\"&amp;emoji::%1;\" />").arg(item.text.toHtmlEscaped());
    } else {
        plain += selected;
        // Text of other members is never markup.
        html += selected.toHtmlEscaped();
    }
    if (lineBreak)
        html += QLatin1String("</p>");
}

void KivoChatHistoryView::doCopy()
{
    if (!m_copyAndPaste)
        return;
    QString plain;
    QString html;
    const int width = layoutWidth();
    const int fh = fontHeight();
    bool previousHeld = false; // the previous text line held a selection
    int top = firstBlockTop();
    for (const auto &entry : m_blocks) {
        const MessageBlock &block = *entry.second;
        int y = top + m_lineTopPadding;
        top += block.height;
        for (const auto &line : block.lines) {
            const int lineY = y + line->top;
            bool held = false;
            for (const auto &itemPtr : line->items) {
                const MessageLineItem &item = *itemPtr;
                QRect rect;
                switch (item.type) {
                case ItemTime:
                case ItemNoticeText:
                    rect = QRect(item.x + (width - item.width) / 2, lineY + (line->height - fh) / 2,
                                 textWidth(item.text), line->height);
                    break;
                case ItemOwnNickname:
                case ItemOtherNickname:
                case ItemTextRun:
                case ItemEmoji:
                case ItemNamePrefix:
                    rect = QRect(item.x, lineY, item.width, line->height);
                    break;
                default:
                    continue;
                }
                const bool emoji = item.type == ItemEmoji;
                const SelectedRange range = selectedRange(rect, emoji ? QString() : item.text);
                if (!range.selected || (!emoji && range.end <= range.first))
                    continue;
                const QString selected = emoji ? item.text : item.text.mid(range.first, range.end - range.first);
                appendCopiedItem(plain, html, item, selected, !held && previousHeld);
                held = true;
            }
            if (!advancesLine(*line))
                continue;
            y = lineY + line->height;
            if (previousHeld && !held)
                break; // the selection ended above: nothing more of this block
            previousHeld = held;
        }
    }
    if (plain.isEmpty())
        return;
    auto *mime = new QMimeData;
    mime->setData(QStringLiteral("text/plain"), plain.toUtf8());
    mime->setData(QStringLiteral("text/html"), (QLatin1String("<p>") + html + QLatin1String("</p>")).toUtf8());
    QApplication::clipboard()->setMimeData(mime);
}

// --- mouse and keys ----------------------------------------------------------------------------

void KivoChatHistoryView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    m_selectionState = SelectionState::Pressed;
    m_selectionStart = m_selectionEnd = event->pos();
    restartSelection();
    event->accept();
}

void KivoChatHistoryView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_selectionState != SelectionState::Pressed && m_selectionState != SelectionState::Dragging) {
        QAbstractScrollArea::mouseMoveEvent(event);
        return;
    }
    m_selectionState = SelectionState::Dragging;
    m_selectionEnd = event->pos();
    restartSelection();
    event->accept();
}

void KivoChatHistoryView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseDoubleClickEvent(event);
        return;
    }
    m_selectionState = SelectionState::DoubleClicked;
    m_selectionStart = QPoint(0, event->pos().y());
    m_selectionEnd = QPoint(viewport()->width(), event->pos().y() + 1);
    restartSelection();
    event->accept();
}

void KivoChatHistoryView::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->pos();
    event->accept();
    if (event->button() == Qt::RightButton) {
        const bool inside = m_paintedSelection.contains(pos);
        if (m_copyAndPaste) {
            if (!m_menu) {
                m_menu = new QMenu(this);
                m_menu->setStyleSheet(KivoThemer::instance()->queryStyleSheet(QStringLiteral("menu_room")));
                m_selectAllAction = m_menu->addAction(QString(), this, &KivoChatHistoryView::doSelectAll);
                m_selectAllAction->setShortcut(QKeySequence::SelectAll);
                m_copyAction = m_menu->addAction(QString(), this, &KivoChatHistoryView::doCopy);
                m_copyAction->setShortcut(QKeySequence::Copy);
            }
            m_selectAllAction->setText(kText_conference_add_all);
            m_copyAction->setText(kText_copy);
            m_copyAction->setEnabled(inside);
            m_menu->popup(viewport()->mapToGlobal(pos));
        }
        if (!inside) {
            m_selectionStart = m_selectionEnd = pos;
            restartSelection();
        }
        m_selectionState = SelectionState::Idle;
        return;
    }

    if (m_selectionState == SelectionState::Pressed) {
        Message clicked;
        for (const auto &entry : m_resendRects) {
            if (entry.second.contains(pos)) {
                clicked = entry.first;
                break;
            }
        }
        m_selectionState = SelectionState::Idle;
        if (clicked) {
            clicked->setStatus(eMessageResending);
            if (m_model)
                emit m_model->resendChatMessageRequested(clicked);
            emit resendChatMessageRequested(clicked);
        }
        return;
    }
    if (m_selectionState == SelectionState::Dragging) {
        m_selectionEnd = pos;
        restartSelection();
    }
    m_selectionState = SelectionState::Idle;
}

void KivoChatHistoryView::keyPressEvent(QKeyEvent *event)
{
    if (event->modifiers() == Qt::ControlModifier) {
        if (event->key() == Qt::Key_A)
            doSelectAll();
        else if (event->key() == Qt::Key_C)
            doCopy();
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void KivoChatHistoryView::wheelEvent(QWheelEvent *event)
{
    if (verticalScrollBar()->value() == 0 && event->angleDelta().y() > 0) {
        if (m_model)
            emit m_model->requireMoreMessage();
        emit requireMoreMessage();
    }
    QAbstractScrollArea::wheelEvent(event);
}

void KivoChatHistoryView::contextMenuEvent(QContextMenuEvent *event)
{
    // The view's own menu opens on the right button's release; the request does not travel
    // on to the window behind.
    if (m_copyAndPaste)
        event->accept();
    else
        QAbstractScrollArea::contextMenuEvent(event);
}

void KivoChatHistoryView::enterEvent(QEvent *event)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QAbstractScrollArea::enterEvent(event);
}

void KivoChatHistoryView::leaveEvent(QEvent *event)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QAbstractScrollArea::leaveEvent(event);
}

void KivoChatHistoryView::changeEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::PaletteChange:
    case QEvent::LayoutDirectionChange:
        showChange();
        break;
    default:
        break;
    }
    QAbstractScrollArea::changeEvent(event);
}

void KivoChatHistoryView::scrollContentsBy(int dx, int dy)
{
    // The selection points stay on the content they were set on.
    const QPoint delta(dx, dy);
    m_selectionEnd += delta;
    if (m_selectionState != SelectionState::Pressed)
        m_selectionStart += delta;
    m_paintedSelection.translate(delta);
    showChange();
}
