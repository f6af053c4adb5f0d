#pragma once
// A read-only field that shows a folder's path. A path wider than the field shows its end (the
// folders nearest to the files) with the start elided, while the field has no focus; text()
// and the cursor stay those of the whole path, and with focus the field scrolls as any line edit.

#include <QLineEdit>

class KivoPathField : public QLineEdit
{
    Q_OBJECT

public:
    explicit KivoPathField(QWidget *parent = nullptr);

    // The text as the field paints it now: the whole path, or its end after an ellipsis.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect textRect() const;
};
