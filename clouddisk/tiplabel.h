#pragma once
// Small dark tool tip with one centred line of text, shown next to a document entry whose
// upload failed (the reason). Its owner sets the text and the width and places it.

#include <QWidget>

class QLabel;

class TipLabel : public QWidget
{
    Q_OBJECT

public:
    explicit TipLabel(QWidget *parent = nullptr);
    ~TipLabel() override;

    QLabel *label() const;

private:
    QLabel *m_label = nullptr;
};
