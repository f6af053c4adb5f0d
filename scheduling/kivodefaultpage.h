#pragma once
// The attendee picker's page shown when there is nothing to list.

#include <QWidget>

class KivoDefaultPage : public QWidget
{
    Q_OBJECT
public:
    explicit KivoDefaultPage(QWidget *parent);
};
