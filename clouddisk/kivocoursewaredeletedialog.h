#pragma once
// Asks for confirmation before the checked documents of a list are deleted; a mask pop-up over
// the documents window. confirm() is emitted once, before the dialog closes.

#include "clouddisk/kivomaskpopup.h"

class KivoCoursewareDeleteDialog : public KivoMaskPopup
{
    Q_OBJECT

public:
    // companyFile: the entries belong to the organisation's documents (chooses the message).
    KivoCoursewareDeleteDialog(bool companyFile, QWidget *parent);
    ~KivoCoursewareDeleteDialog() override;

    QWidget *contentWidget() override;

signals:
    void confirm();

private:
    QWidget *m_content = nullptr;
};
