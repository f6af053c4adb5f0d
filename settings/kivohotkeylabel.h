#pragma once
// A key cap: a framed box of fixed size holding one key text centred. Its height is 22; its
// width comes from a table of known keys, else from the words the key text contains.

#include <QFrame>
#include <QScopedPointer>
#include <QString>

class KivoHotKeyLabelPrivate;

class KivoHotKeyLabel : public QFrame
{
    Q_OBJECT

public:
    explicit KivoHotKeyLabel(QWidget *parent);
    ~KivoHotKeyLabel() override;

    void setText(const QString &key);

private:
    QScopedPointer<KivoHotKeyLabelPrivate> d;
};
