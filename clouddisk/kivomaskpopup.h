#pragma once
// Base of the cloud disk's pop-ups: a widget that covers its parent (a translucent mask that
// keeps clicks from what lies below) and shows the content widget of the subclass centred on it.

#include "platform/kivoutils/kivowidget.h"

class KivoMaskPopup : public KivoWidget
{
    Q_OBJECT

public:
    KivoMaskPopup(const QString &objectName, QObject *parent);
    ~KivoMaskPopup() override;

    // The widget shown centred on the mask.
    virtual QWidget *contentWidget() = 0;

    // Covers the parent and shows the pop-up with the content widget centred; nothing happens
    // without a parent or a content widget.
    void popup();

    // Resizes `popup` to its parent, centres `content` on it, shows and raises it. False, with
    // nothing done, when `popup` has no parent or there is no content.
    static bool placeOverParent(QWidget *popup, QWidget *content);
    // Paints the default mask colour; the theme's style sheet for the object name may add to it.
    static void paintMask(QWidget *popup);

protected:
    void paintEvent(QPaintEvent *event) override;
};
