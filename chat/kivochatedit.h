#pragma once
// The text field of the chat input bar: text with emoji images, kept within a number of
// characters and a number of UTF-8 bytes on every way text enters it (typing, input methods,
// pasting, dropping). Both limits count the text as it is sent (contentText: "&" as "&amp;",
// an emoji as its resource name, a line break as "\n"), so accepted text can always be sent.
// Enter sends, Ctrl+Enter starts a new line. Pasted HTML is reduced to its text and emoji
// images; no other markup enters the field.

#include <QRegExp>
#include <QTextEdit>

#include <functional>

class QAction;
class QMenu;

class KivoChatEdit : public QTextEdit
{
    Q_OBJECT

public:
    using Clock = std::function<qint64()>;

    explicit KivoChatEdit(QWidget *parent = nullptr);
    ~KivoChatEdit() override;

    // The text to send: one line per paragraph joined by "\n", "&" written "&amp;", each emoji
    // image as its resource name ("&emoji::<name>;").
    QString contentText() const;
    // Size of the current text as the limits count it.
    void measureContent(int &bytes, int &characters) const;
    // Size of a text to send as the limits count it (UTF-8 bytes, UTF-16 characters). The chat
    // controller's length check counts the same way.
    static void measureSentText(const QString &content, int &bytes, int &characters);
    // A plain text as it is sent ("&" becomes "&amp;").
    static QString sentForm(const QString &plain);

    void setMaxChars(int chars);
    int maxChars() const;
    void setMaxBytes(int bytes);
    int maxBytes() const;

    // Milliseconds since the epoch used to space the limit signals (the system clock unless set).
    void setClock(Clock clock);

signals:
    // Enter pressed (or the bar's send button).
    void sendChatMessageRequested(QString content);
    // Input refused at a limit; at most once per 500 ms.
    void outOfLimitLength();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    // Text and emoji images of pasted content, in order.
    struct Piece
    {
        bool emoji = false;
        QString text; // plain text, or the emoji resource name
    };
    using Pieces = QVector<Piece>;

    // The sent form of the document's characters [from, to).
    QString sentText(int from, int to) const;
    QString selectionSentText() const;
    // True when adding `added` (sent form) in place of `removed` (sent form) stays within both
    // limits.
    bool fits(const QString &added, const QString &removed) const;
    // Input was refused: signal it unless that was done less than 500 ms ago.
    void refuse();
    Pieces reduceHtml(const QString &html) const;
    static QString sentText(const Pieces &pieces);
    void insertPieces(const Pieces &pieces);
    void registerEmojiImages();
    void retranslateMenu();

    QRegExp m_emojiPattern;
    QMenu *m_menu = nullptr;
    QAction *m_cutAction = nullptr;
    QAction *m_copyAction = nullptr;
    QAction *m_pasteAction = nullptr;
    QAction *m_selectAllAction = nullptr;
    int m_maxChars = 200;
    int m_maxBytes = 511;
    qint64 m_lastLimitSignal = 0;
    Clock m_clock;
};
