#pragma once
// Tab of the documents window's title bar: its text centred, and under a checked tab a short
// indicator line in the text colour.

#include "platform/kivoutils/kivotoolbutton.h"

#include <QSize>

class KivoCoursewareDiskTabButton : public KivoToolButton
{
    Q_OBJECT

public:
    explicit KivoCoursewareDiskTabButton(QWidget *parent = nullptr);
    ~KivoCoursewareDiskTabButton() override;

    QSize indicatorSize() const;

private:
    QSize m_indicatorSize = QSize(42, 2);
};
