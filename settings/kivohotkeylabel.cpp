#include "settings/kivohotkeylabel.h"

#include "settings/kivohotkeylabelprivate.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {
constexpr int kCapHeight = 22;
}

KivoHotKeyLabel::KivoHotKeyLabel(QWidget *parent)
    : QFrame(parent)
    , d(new KivoHotKeyLabelPrivate(this))
{
    setContentsMargins(0, 0, 0, 0);
}

KivoHotKeyLabel::~KivoHotKeyLabel() = default;

void KivoHotKeyLabel::setText(const QString &key)
{
    // A new text replaces the old one: its label goes with it.
    while (QLayoutItem *item = d->layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    d->layout->addStretch();
    auto *text = new QLabel(key, this);
    text->setAlignment(Qt::AlignCenter);
    text->setMargin(0);
    // The caps' widths are fixed: a key's name in a type small enough for "Page up" to fit its cap.
    QFont font = text->font();
    font.setPixelSize(11);
    text->setFont(font);
    setFixedSize(QSize(d->width(key), kCapHeight));
    d->layout->addWidget(text);
    d->layout->addStretch();
}
