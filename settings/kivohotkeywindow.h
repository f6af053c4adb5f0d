#pragma once
// The list of the meeting client's keyboard shortcuts: a small fixed-size, application-modal
// window with three columns of sections, each entry a name followed by its key caps. Display
// only; it is deleted when closed.

#include "platform/kivoutils/kivowindow.h"

class KivoToolButton;

class KivoHotKeyWindow : public KivoWindow
{
    Q_OBJECT

public:
    // A parent that is not a widget (the settings controller) takes the window with it.
    KivoHotKeyWindow(QObject *parent, KivoWindow::Flags flags);
    ~KivoHotKeyWindow() override;

private:
    KivoToolButton *m_closeButton = nullptr;
};
