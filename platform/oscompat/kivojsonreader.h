#pragma once
// The one reader of JSON text that comes from outside the process: frames of the server and of
// its clients, what other members send (commands, module contents, chat notices), Janus's
// messages, replies of services, the files and settings that others may have written.
//
// It reads as QJsonDocument::fromJson does (the same documents, and for a text Qt refuses the
// same error at the same offset), with one difference: a text that repeats a key within one
// object (RFC 8259 allows it and leaves its meaning open) is refused, error
// QJsonParseError::IllegalValue at a repeated key's opening quote (in the first object to end
// that repeats a key, the earliest key that repeats one before it), and Qt's parser never sees
// it. Qt 5.15's parser keeps only the last value of a repeated key and loses the memory of
// the arrays and objects it drops, so such a text sent again and again would make a process
// grow without bound. Qt's parser sees only texts this reader has checked whole.
// A raw NUL byte inside a string is refused too (QJsonParseError::IllegalValue at the byte):
// JSON escapes control characters, and Qt's parser ends a key at a raw NUL, so keys that differ
// only after one would reach it as one key repeated.
//
// Keys are the same when their characters are (escapes read: "a" and "\u0061" are one key).
// Checking is one pass over the text; it allocates only for the keys of objects with escapes in
// their keys or with many members (those are sorted when the object ends, as Qt's parser does),
// so its cost grows with the text's length, never with the square of an object's size.

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

class KivoJsonReader
{
public:
    enum class Verdict
    {
        Json,        // a document Qt reads
        Malformed,   // no JSON text Qt reads (error as Qt gives it)
        RepeatedKey, // an object repeats a key
    };

    // What the text is, without reading it; *error (when given) says where it fails.
    static Verdict check(const QByteArray &json, QJsonParseError *error = nullptr);
    // The document of a text; a null document, with *error set, when check() finds no JSON.
    static QJsonDocument read(const QByteArray &json, QJsonParseError *error = nullptr);
    // A number of outside JSON as a whole number (ids, sizes, times): the value when it is a
    // number without a fraction from -2^53 to 2^53 (what every JSON reader holds exactly),
    // `otherwise` for anything else (never a conversion out of range).
    static qint64 wholeNumber(const QJsonValue &value, qint64 otherwise = 0);

    KivoJsonReader() = delete;
};
