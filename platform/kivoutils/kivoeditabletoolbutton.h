#pragma once
// A tool button whose number can be edited in place: releasing the mouse button on it opens a
// centred line edit that takes positive whole numbers; Enter or leaving the edit commits.

#include "platform/kivoutils/kivotoolbutton.h"

class QLineEdit;

class KivoEditableToolButton : public KivoToolButton
{
    Q_OBJECT
public:
    explicit KivoEditableToolButton(const QString &iconName = QString(), QWidget *parent = nullptr);
    ~KivoEditableToolButton() override;

    bool isEditing() const;
    void startEdit();
    void finishEdit(bool commit = true);
    QLineEdit *editor() const;
    void setMaximumValue(int maximum);

signals:
    void editFinished(const QString &text);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_editor = nullptr;
    int m_maximum = 99999;
};
