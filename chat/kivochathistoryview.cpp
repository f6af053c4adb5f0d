#include "chat/kivochathistoryview.h"

#include "chat/kivochathistorylistmodel.h"
#include "platform/kivoroomengine/kivotextmessagemodel.h"
#include "platform/kivoutils/kivothemer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>

#include <initializer_list>
#include <iterator>

using namespace KivoChatHistory;

namespace {

constexpr int kDefaultEmojiSize = 26;
constexpr qint64 kTimeSeparatorGapMs = 300000;
constexpr qint64 kSameSenderGapMs = 60000;
constexpr int kSystemNoticeCodeWithContent = 2000;
constexpr int kDotWidth = 2;
constexpr int kMarkerGap = 4;
const QChar kLineSeparator(0x2028);

QFont defaultChatFont()
{
    QFont font;
    font.setPixelSize(12);
    return font;
}

bool escapedAmpersandAt(const QString &text, int pos)
{
    return QStringRef(&text, pos, qMin(5, text.size() - pos)) == QLatin1String("&amp;");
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
    if (escapedAmpersandAt(text, pos))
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

} // namespace

KivoChatHistoryView::KivoChatHistoryView(const QString &styleKey, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_metrics(defaultChatFont())
{
    setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setRange(0, 0);

    QString sheet;
    if (!styleKey.isEmpty() && KivoThemer::instance()->queryStyleSheet(styleKey, sheet)) {
        setStyleSheet(sheet);
        // The sheet's property values take effect only when the view is polished again.
        style()->unpolish(this);
        style()->polish(this);
        m_metrics = QFontMetrics(font());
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

void KivoChatHistoryView::setShowTimeSeparators(bool show) { m_showTimeSeparators = show; }
bool KivoChatHistoryView::showTimeSeparators() const { return m_showTimeSeparators; }

void KivoChatHistoryView::setShowDots(bool show)
{
    m_showDots = show;
    m_dotLeftPadding = 0;
    m_dotRightPadding = 0;
}

bool KivoChatHistoryView::showDots() const { return m_showDots; }
void KivoChatHistoryView::setDisplayMode(int mode) { m_displayMode = mode; }
int KivoChatHistoryView::displayMode() const { return m_displayMode; }
void KivoChatHistoryView::setBubbleSpacing(int spacing) { m_bubbleSpacing = spacing; }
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
int KivoChatHistoryView::fontHeight() const { return m_metrics.height(); }
int KivoChatHistoryView::textWidth(const QString &text) const { return m_metrics.horizontalAdvance(text); }

// --- the model ---------------------------------------------------------------------------------

void KivoChatHistoryView::onNewMessageArrived(bool history, QSharedPointer<KivoMessageModelQt> message)
{
    Q_UNUSED(history)
    if (!message)
        return;
    // The block is stored under the new message, in place of the block of an equal one.
    m_blocks.erase(message);
    m_blocks.emplace(message, std::make_shared<MessageBlock>());
    layoutBlock(message);
    const QString self = selfUserId();
    relayout(!self.isEmpty() && message->userId() == self);
}

void KivoChatHistoryView::onMessageRemoved(QSharedPointer<KivoMessageModelQt> message)
{
    auto it = m_blocks.find(message);
    if (it == m_blocks.end())
        return;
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

void KivoChatHistoryView::onMessageStatusChanged(QSharedPointer<KivoMessageModelQt> message)
{
    if (!message || m_blocks.find(message) == m_blocks.end())
        return;
    switch (message->status()) {
    case eMessageSent:
        removeStatusMarker(message);
        break;
    case eMessageResending:
        setStatusMarker(message, ItemSendingMarker);
        break;
    default:
        setStatusMarker(message, ItemResendMarker);
        break;
    }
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
    const int x0 = m_lineLeftPadding + m_dotLeftPadding + m_dotRightPadding + (m_showDots ? kDotWidth : 0);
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
    block.width = m_lineRightPadding + m_lineLeftPadding + widest;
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
    if (pos >= text.size() || text.at(pos) != QLatin1Char('&'))
        return {};
    static const QRegularExpression re(QStringLiteral("^&(amp;)?emoji:((\\d+)\\*(\\d+))?:(\\w+);"));
    const QRegularExpressionMatch m = re.match(text.midRef(pos));
    if (!m.hasMatch())
        return {};
    EmojiToken token;
    token.length = m.capturedLength(0);
    token.width = m.capturedRef(3).toInt();
    token.height = m.capturedRef(4).toInt();
    if (token.width <= 0)
        token.width = kDefaultEmojiSize;
    if (token.height <= 0)
        token.height = kDefaultEmojiSize;
    token.key = m.captured(5);
    return token;
}

int KivoChatHistoryView::matchHiddenMarker(const QString &text, int pos) const
{
    if (pos >= text.size() || text.at(pos) != QLatin1Char('&'))
        return 0;
    static const QRegularExpression re(QStringLiteral("^&(amp;)?(danmaku:\\d+);"));
    const QRegularExpressionMatch m = re.match(text.midRef(pos));
    return m.hasMatch() ? m.capturedLength(0) : 0;
}

bool KivoChatHistoryView::isEscapedAmpersand(const QString &text, int pos) { return escapedAmpersandAt(text, pos); }

void KivoChatHistoryView::layoutSystemMessage(MessageBlock &block, const Message &message)
{
    const QJsonDocument doc = QJsonDocument::fromJson(messageText(message).toUtf8());
    if (!doc.isObject())
        return;
    const QJsonObject notice = doc.object();
    const QJsonValue codeValue = notice.value(QStringLiteral("code"));
    const qint64 code = codeValue.isUndefined() ? 0 : codeValue.toVariant().toLongLong();
    if (code == 0)
        return;
    const QJsonValue content = notice.value(QStringLiteral("content"));
    const QString text = (code == kSystemNoticeCodeWithContent && !content.isUndefined()) ? content.toString()
                                                                                          : QString();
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
    viewport()->update();
    if (keepBottom || atEnd)
        bar->setValue(bar->maximum());
}

void KivoChatHistoryView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout(false);
}
