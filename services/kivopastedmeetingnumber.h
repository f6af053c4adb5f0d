#pragma once
// The meeting number a paste into a meeting-number field puts there from the clipboard's text,
// before the field's own paste: a number of 1 to 20 digits the text holds, else nothing (also
// when the text is such a number already: the field's own paste takes it). The two fields read
// a text differently: the quick-join page prefers the "rn" item of a pasted join link over the
// text's digits, the home window's join box the text's digits over the link's item.

#include <QString>

class KivoPastedMeetingNumber
{
public:
    // The pattern of a meeting number, as the fields' validators hold it.
    static const QString kPattern;

    // The quick-join page's reading: the "rn" item of a pasted join link, else the text's digits.
    static QString linkFirst(const QString &text);
    // The home window's reading: the text's digits, else the "rn" item of a pasted join link.
    static QString digitsFirst(const QString &text);

    KivoPastedMeetingNumber() = delete;
};
