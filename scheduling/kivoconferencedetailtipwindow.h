#pragma once
// Asks whether an edit or a deletion of a weekly meeting applies to this occurrence or to the
// whole series.

#include "platform/kivoutils/kivowindow.h"

class KivoConferenceDetailTipWindow : public KivoWindow
{
    Q_OBJECT
public:
    KivoConferenceDetailTipWindow(bool isDelete, QWidget *parent = nullptr, KivoWindow::Flags flags = 2);
    ~KivoConferenceDetailTipWindow() override;

    int selectedOption() const { return m_selected; }

signals:
    void operateAccept(bool currentConference);

private:
    int m_selected = 0; // 0 this occurrence, 1 the whole series
};
