#pragma once
// A combo box for entries that the machine names and that may be longer than the field (a
// monitor's name, for example): the field shows the current entry shortened at the right to
// its width, with the whole entry as its tool tip, and the open list stays as wide as the field,
// its rows shortened the same way with the whole entry as each row's tool tip. The entries
// themselves are left as the model holds them.

#include <QComboBox>

class KivoElidedComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit KivoElidedComboBox(QWidget *parent = nullptr);
    ~KivoElidedComboBox() override;

    // The current entry as the field shows it.
    QString shownText() const;
    // The width the field has for the entry's text.
    int textRoom() const;

    void showPopup() override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void syncToolTip(const QString &shown);
    void watchView();

    QObject *m_watchedViewport = nullptr;
};
