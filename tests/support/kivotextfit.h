#pragma once
// Clipped-text check for the text-fit tests: switches the interface language as the program does
// at start-up (its four translators, the UI text table, the skin's application font and style
// sheet), and lists every visible label, button, check box and tab of a window whose text does
// not fit the place it is drawn in, and every visible text that is a key of the UI text table
// shown instead of its text.
//
// A text fits when its lines, as the widget lays them out, fit the widget's contents rectangle
// and the rectangles of the parents that clip it (a scroll area's viewport ends the walk up), and
// the ink of a one-line label stays inside the label. A shortened text counts as cut: a label,
// field or row whose text ends in an ellipsis with the whole text in its tool tip, a button that
// elides, a row of a list or a cell of a table whose text is wider than its place (a table's cell
// as the view lays it out: wrapped where the view wraps, within the row's height, and only in the
// part of the column that a view which does not scroll across shows). Only the
// widgets named as shortened on purpose may show a part of their text with the whole in a tool
// tip, only when more than two characters of it remain, and only when their place is too
// narrow for the whole. An empty field's place-holder is checked where it is drawn, as a label. Fields (combo boxes, read-only line
// edits) show their text whole, or a read-only field the beginning of a text held whole in its
// tool tip; a button's menu arrow lies inside the button. A wrapped label with a largest width
// that is laid out so narrow that its text takes three lines or more, where that width would
// hold it in two, counts as not fitting too.

#include <QString>
#include <QStringList>
#include <QVector>

class QWidget;

class KivoTextFit
{
public:
    struct Problem
    {
        // "<window>|<language>|<object path>|<text>": the same for the same fault in every run.
        QString key;
        // The key's parts in words, with the room the text needs and the room it has.
        QString message;
    };

    // The five interface languages, as codes of the translation files.
    static QStringList languages();
    // Replaces the translators installed by an earlier call with the four of that language,
    // fills the UI text table and applies the skin's application font and style sheet.
    static void installLanguage(const QString &code);
    // Shows the widget and lets its layouts settle (pages shown late lay out in a later pass).
    static void settle(QWidget *widget);
    // The problems of the window's visible texts.
    // elidedOnPurpose: object paths (as in the problem keys) of the widgets that shorten their text
    // on purpose.
    static QVector<Problem> problems(QWidget *window, const QString &windowName, const QString &language,
                                     const QStringList &elidedOnPurpose = {});
    // A window shown over its owner (a strip over a row, a pop-up) that reaches out of the owner's
    // rectangle on the screen.
    static QVector<Problem> outsideOwner(QWidget *window, QWidget *owner, const QString &windowName,
                                         const QString &language);

    struct Text
    {
        QString path; // the widget's object name, or its nearest named ancestor's and its class
        QString text;
    };
    // Every text the window shows in its widgets: labels, buttons, tabs, the current texts of
    // combo boxes, list rows and the place-holder texts of empty line edits.
    static QVector<Text> visibleTexts(QWidget *window);

    KivoTextFit() = delete;
};
