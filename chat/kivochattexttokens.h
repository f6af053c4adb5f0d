#pragma once
// The marks inside a chat message's text, as members send them: emoji tokens
// ("&emoji:W*H:key;" or "&emoji::key;", the "&" also written "&amp;"), danmaku markers
// ("&danmaku:N;", shown as nothing), the escaped ampersand "&amp;" and the JSON of a system
// notice ({"code": N, "content": text}). Only reads text: the chat history view lays out what
// these functions find.
//
// An emoji is drawn at most kMaxEmojiSize pixels wide and high, whatever size the token asks for
// (a token from another member must not make the view allocate or lay out an unbounded image);
// a size of 0 or none is kDefaultEmojiSize.

#include <QString>

class KivoChatTextTokens
{
public:
    static constexpr int kDefaultEmojiSize = 26;
    static constexpr int kMaxEmojiSize = 96;
    // The notice code whose "content" is shown; other codes show an empty notice.
    static constexpr qint64 kNoticeCodeWithContent = 2000;

    struct Emoji
    {
        int length = 0; // characters of the token; 0: no token at this position
        int width = 0;
        int height = 0;
        QString key;
    };

    // The emoji token starting at pos, or one of length 0.
    static Emoji emojiAt(const QString &text, int pos);
    // Length of a danmaku marker starting at pos, 0 when there is none.
    static int hiddenMarkerAt(const QString &text, int pos);
    // Whether "&amp;" starts at pos.
    static bool escapedAmpersandAt(const QString &text, int pos);
    // A system notice's text: false when the message shows no notice (no JSON object, or a code
    // of 0 or none); otherwise *shown is the content for kNoticeCodeWithContent, else empty.
    static bool systemNotice(const QString &json, QString *shown);

    KivoChatTextTokens() = delete;
};
