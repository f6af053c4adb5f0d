#pragma once
// A large screen number shown in a corner of a screen while the share target picker is open,
// so that the user can tell the screens apart.

#include <QWidget>

class QLabel;

class KivoScreenIdentyfyWindow : public QWidget
{
    Q_OBJECT

public:
    explicit KivoScreenIdentyfyWindow(QWidget *parent = nullptr);
    ~KivoScreenIdentyfyWindow() override;

    void setNumber(int number);
    QLabel *numberLabel() const;

private:
    QLabel *m_numberLabel = nullptr;
};
