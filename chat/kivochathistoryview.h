#pragma once
// The chat history of the meeting: a scroll area that keeps one laid-out block per message of
// the chat history model and paints the blocks itself. The user selects text across messages
// with the mouse (a double-click takes a whole line) and copies it as plain text and HTML; own
// messages whose sending failed show a clickable resend icon, those sent again a spinner. The
// view asks for older messages when the wheel turns up at the top and reports messages of other
// members that were never painted as unread.
//
// Layout: every message is measured once, when it arrives. Text is broken into lines with
// whole-word wrapping for words of cased letters; emoji tokens ("&emoji:W*H:key;" or
// "&emoji::key;") become image items, "&amp;" shows as "&", danmaku markers show nothing.
// Decorations (time separators, nickname headers, dots) depend on the neighbouring messages
// and are refreshed when a neighbour arrives or goes. Paddings come from the style sheet of the
// view's style key (Qt properties); display options from the setters.

#include "chat/kivochathistory.h"
#include "platform/kivoroomengine/kivomessagemodelqt.h"

#include "platform/kivoutils/kivoicontable.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QFontMetrics>
#include <QHash>
#include <QMap>
#include <QPixmap>
#include <QPointer>
#include <QRegion>
#include <QSet>
#include <QSharedPointer>

#include <map>

class KivoChatHistoryListModel;
class KivoSpinner;
class QAction;
class QMenu;

class KivoChatHistoryView : public QAbstractScrollArea
{
    Q_OBJECT
    Q_PROPERTY(int lineLeftPadding MEMBER m_lineLeftPadding)
    Q_PROPERTY(int lineRightPadding MEMBER m_lineRightPadding)
    Q_PROPERTY(int lineTopPadding MEMBER m_lineTopPadding)
    Q_PROPERTY(int lineBottomPadding MEMBER m_lineBottomPadding)
    Q_PROPERTY(int chatMessageRightPadding MEMBER m_chatMessageRightPadding)
    Q_PROPERTY(int scrollBottomPadding MEMBER m_scrollBottomPadding)
    Q_PROPERTY(int systemMessageBoxWidth MEMBER m_systemMessageBoxWidth)
    Q_PROPERTY(int systemMessageBoxHeight MEMBER m_systemMessageBoxHeight)
    Q_PROPERTY(int systemMessageTopPadding MEMBER m_systemMessageTopPadding)
    Q_PROPERTY(int messageTimeTopPadding MEMBER m_messageTimeTopPadding)
    Q_PROPERTY(int nickNameLeftPadding MEMBER m_nickNameLeftPadding)
    Q_PROPERTY(int chatMessageTopPadding MEMBER m_chatMessageTopPadding)
    Q_PROPERTY(int dotLeftPadding MEMBER m_dotLeftPadding)
    Q_PROPERTY(int dotRightPadding MEMBER m_dotRightPadding)
    Q_PROPERTY(QColor selfFontColor MEMBER m_selfFontColor)
    Q_PROPERTY(QColor otherUserFontColor MEMBER m_otherUserFontColor)
    Q_PROPERTY(QColor chatMessageFontColor MEMBER m_chatMessageFontColor)
    Q_PROPERTY(QColor enterOrLeaveMessageFontColor MEMBER m_enterOrLeaveMessageFontColor)
    Q_PROPERTY(QColor systemMessageBackgroundColor MEMBER m_systemMessageBackgroundColor)
    Q_PROPERTY(bool copyAndPaste READ copyAndPaste WRITE setCopyAndPaste)

public:
    using Message = QSharedPointer<KivoMessageModelQt>;

    explicit KivoChatHistoryView(const QString &styleKey, QWidget *parent = nullptr);
    ~KivoChatHistoryView() override;

    // The model whose messages the view shows from now on (not owned; messages already in it
    // are not shown). The same model again does nothing.
    void setModel(KivoChatHistoryListModel *model);
    KivoChatHistoryListModel *model() const;

    // Display options.
    void setShowTimeSeparators(bool show);
    bool showTimeSeparators() const;
    // Whatever the value, also sets dotLeftPadding and dotRightPadding to 0.
    void setShowDots(bool show);
    bool showDots() const;
    // 1: nickname header lines; 2: the sender name inline before the first text line.
    void setDisplayMode(int mode);
    int displayMode() const;
    // Vertical gap between message bubbles, part of every block height.
    void setBubbleSpacing(int spacing);
    int bubbleSpacing() const;

    // Height rule: with a maximum height (0 = none) the view follows its content up to that
    // height; a height-locked view keeps its size.
    void setMaxHeight(int height);
    int maxHeight() const;
    void setHeightLocked(bool locked);
    bool isHeightLocked() const;

    // Selection highlight, context menu and copying exist only while this is set.
    void setCopyAndPaste(bool on);
    bool copyAndPaste() const;
    // A rounded box of the bubble colour behind every message (stored; no repaint).
    void setBubbleVisible(bool visible);
    bool isBubbleVisible() const;
    void setBubbleColor(const QColor &color);
    QColor bubbleColor() const;

    // Whether messages of other members arrived that were not painted since.
    bool hasUnread() const;
    void clearUnread();

    // Sum of the block heights plus scrollBottomPadding.
    int contentHeight() const;
    // Width the blocks are laid out for: the viewport plus the vertical scroll bar while that
    // bar is shown (so showing it does not change the layout).
    int layoutWidth() const;
    // Metrics every width and height is measured with.
    QFontMetrics textMetrics() const;
    // The block of a message shown by the view, null when there is none.
    KivoChatHistory::MessageBlockPtr messageBlock(const Message &message) const;
    // Messages with a block, in display order.
    QVector<Message> messages() const;

    // The selection as painted since it last changed (viewport coordinates).
    QRegion selectionRegion() const;

    // The view draws itself from a picture of what it shows (its lines, bubbles, selection and
    // markers at the scroll position, see-through where nothing is), made again with the next
    // paint after that changed: a message arriving, going or changing its marker, a scroll, a
    // resize, the selection, a display option, the font or style. A paint for the window beneath
    // (the view is see-through) then lays out and paints no line. Off: every paint paints the
    // lines. How many pictures were made so far.
    void setDrawnFromPicture(bool on);
    bool isDrawnFromPicture() const;
    quint64 pictureCount() const;

public slots:
    void doSelectAll();
    void doCopy();

signals:
    void resendChatMessageRequested(QSharedPointer<KivoMessageModelQt> message);
    void requireMoreMessage();
    void hasUnreadMessage(bool hasUnread);
    void heightUpdateRequested(int height);

protected slots:
    void onNewMessageArrived(bool history, QSharedPointer<KivoMessageModelQt> message);
    void onMessageRemoved(QSharedPointer<KivoMessageModelQt> message);
    void onMessageStatusChanged(QSharedPointer<KivoMessageModelQt> message);

protected:
    using BlockStore = std::map<Message, KivoChatHistory::MessageBlockPtr, KivoMessageLess>;

    // Lays out the block of a stored message from scratch and refreshes the decorations of
    // its neighbours.
    void layoutBlock(const Message &message);
    // Puts a resend or sending marker at the end of the message text / takes it away.
    void setStatusMarker(const Message &message, int markerType);
    void removeStatusMarker(const Message &message);
    // Sums the block heights and applies the height rule and the scroll range.
    void updateContentHeight();
    // Content height again, repaint, and the scroll bar to its end when asked or when it stood
    // there before.
    void relayout(bool keepBottom);

    // Height of the line that starts at position from of text, for an available width.
    int textLineHeight(int available, const QString &text, int from) const;
    struct LineResult
    {
        int width = 0;    // final x - x0
        int consumed = 0; // characters of the text used by the line
    };
    LineResult layoutTextLine(KivoChatHistory::MessageBlock &block, int x0, int available, const QString &text,
                              int from, const QString &name);
    void layoutTextMessage(KivoChatHistory::MessageBlock &block, const Message &message, const QString &name);
    void layoutSystemMessage(KivoChatHistory::MessageBlock &block, const Message &message);
    void layoutMessageContent(KivoChatHistory::MessageBlock &block, const Message &message);
    int addTextRun(KivoChatHistory::MessageLine &line, int x, const QString &text);
    struct EmojiToken
    {
        int length = 0; // 0: no token at this position
        int width = 0;
        int height = 0;
        QString key;
    };
    EmojiToken matchEmojiToken(const QString &text, int pos) const;
    // Length of a danmaku marker at pos, 0 when there is none.
    int matchHiddenMarker(const QString &text, int pos) const;
    static bool isEscapedAmpersand(const QString &text, int pos);
    void updateTimeSeparator(KivoChatHistory::MessageBlock &block, const Message &message, const Message &previous);
    void updateNicknameHeader(KivoChatHistory::MessageBlock &block, const Message &message,
                              const Message &previous);
    void updateDot(KivoChatHistory::MessageBlock &block, const Message &message, const Message &previous,
                   const Message &next);

    // Unread tracking by message key (the id, else the engine's big id).
    void markUnread(const Message &message);
    void markRead(const Message &message);

    // Painting, from the top of the viewport down.
    void paintBlocks(QPainter &painter);
    void paintBlock(QPainter &painter, const Message &message, const KivoChatHistory::MessageBlock &block, int y);
    void paintLine(QPainter &painter, const Message &message, const KivoChatHistory::MessageLine &line, int y);

    // The part of an item the selection covers: characters [first, end) and their rectangle.
    // An item without text (an emoji) is selected whole or not at all.
    struct SelectedRange
    {
        bool selected = false;
        int first = 0;
        int end = 0;
        QRect rect;
    };
    // The selection region as it applies to an item rectangle (empty when nothing is selected).
    QRegion selectionRectForItem(const QRect &itemRect);
    SelectedRange selectedRange(const QRect &itemRect, const QString &text);
    // Adds one copied item to the plain and HTML texts.
    void appendCopiedItem(QString &plain, QString &html, const KivoChatHistory::MessageLineItem &item,
                          const QString &selected, bool lineBreak) const;

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent *event) override;

    BlockStore m_blocks;
    QPointer<KivoChatHistoryListModel> m_model;
    QFont m_textFont;
    QFontMetrics m_metrics;
    int m_contentHeight = 0;

    int m_lineLeftPadding = 0;
    int m_lineRightPadding = 0;
    int m_lineTopPadding = 0;
    int m_lineBottomPadding = 0;
    int m_chatMessageRightPadding = 0;
    int m_scrollBottomPadding = 0;
    int m_systemMessageBoxWidth = 0;
    int m_systemMessageBoxHeight = 0;
    int m_systemMessageTopPadding = 0;
    int m_messageTimeTopPadding = 0;
    int m_nickNameLeftPadding = 0;
    int m_chatMessageTopPadding = 0;
    int m_dotLeftPadding = 0;
    int m_dotRightPadding = 0;

    bool m_showTimeSeparators = true;
    bool m_showDots = true;
    int m_displayMode = 1;
    int m_bubbleSpacing = 0;
    int m_maxHeight = 0;
    bool m_heightLocked = false;

    QColor m_selfFontColor;
    QColor m_otherUserFontColor;
    QColor m_chatMessageFontColor;
    QColor m_enterOrLeaveMessageFontColor;
    QColor m_systemMessageBackgroundColor;
    bool m_copyAndPaste = false;
    bool m_bubbleVisible = false;
    QColor m_bubbleColor = Qt::transparent;

    KivoIconTablePtr m_emojiTable;
    QHash<QString, QPixmap> m_pixmaps;

    enum class SelectionState { Idle, Pressed, DoubleClicked, Dragging };
    SelectionState m_selectionState = SelectionState::Idle;
    QPoint m_selectionStart;
    QPoint m_selectionEnd;
    QRegion m_paintedSelection;

    std::map<Message, QRect, KivoMessageLess> m_resendRects;
    std::map<Message, QPointer<KivoSpinner>, KivoMessageLess> m_spinners;
    QSet<const KivoSpinner *> m_placedSpinners; // moved onto their line by the current paint

    QSet<QString> m_unread;
    bool m_hasUnread = false;

    QMenu *m_menu = nullptr;
    QAction *m_selectAllAction = nullptr;
    QAction *m_copyAction = nullptr;

private:
    // What the view shows changed: the picture is made again with the next paint, which follows.
    void showChange();
    // Paints the lines, bubbles and markers (the picture's content).
    void paintContent(QPainter &painter);

    QPixmap m_picture;
    bool m_pictureStale = true;
    bool m_drawnFromPicture = true;
    quint64 m_pictureCount = 0;

    bool isOwnMessage(const Message &message) const;
    // Selection changed: the painted region starts again and the viewport repaints.
    void restartSelection();
    // Paints the highlight of an item's selected part (with copyAndPaste only).
    SelectedRange paintSelection(QPainter &painter, const QRect &itemRect, const QString &text);
    void dropSpinner(const Message &message);
    QPixmap emojiPixmap(const QString &key, const QSize &size);
    QPixmap warnPixmap();
    KivoSpinner *spinnerFor(const Message &message);
    // y of the first block (viewport coordinates).
    int firstBlockTop() const;
    QString selfUserId() const;
    int fontHeight() const;
    int textWidth(const QString &text) const;
};
