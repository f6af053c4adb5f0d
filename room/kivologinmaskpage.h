#pragma once
// One page of the meeting window's loading and failure mask: an icon (or a spinner) above a
// rich-text tip that ends with one link. GUI thread only.

#include <QWidget>

class KivoSpinner;
class QLabel;

class KivoLoginMaskPage : public QWidget
{
    Q_OBJECT

public:
    explicit KivoLoginMaskPage(QWidget *parent = nullptr);

    // "progress" shows the spinner; any other name shows the themer's icon of that name (the
    // icon label stays hidden when the themer has none).
    void setIcon(const QString &name);
    // The tip text followed by one link; a text that already ends with the link text loses
    // that ending first.
    void setTip(const QString &text, const QString &link, const QString &linkText);

    QLabel *iconLabel() const { return m_icon; }
    QLabel *tipLabel() const { return m_tip; }
    KivoSpinner *spinner() const { return m_spinner; }

signals:
    void sigTextLinkActive(const QString &link);

private:
    QLabel *m_icon = nullptr;
    QLabel *m_tip = nullptr;
    KivoSpinner *m_spinner = nullptr;
};
