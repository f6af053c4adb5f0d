#pragma once
// Hidden state of a key cap: its layout and the width table of known keys.

#include <QHash>
#include <QString>

class QHBoxLayout;
class KivoHotKeyLabel;

class KivoHotKeyLabelPrivate
{
public:
    explicit KivoHotKeyLabelPrivate(KivoHotKeyLabel *label);

    // Width of a cap for a key text.
    int width(const QString &key) const;

    KivoHotKeyLabel *q;
    QHBoxLayout *layout = nullptr;
    QHash<QString, int> widths;
};
