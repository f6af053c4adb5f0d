#pragma once
// A small window with a head text, a text, an optional check box and a row of buttons; a
// registered function gets the index and caption of the clicked button; closed() follows. It has
// the library's dialog shape: the contents lie in a rounded frame ("dialog_frame") with the
// window shadow around it where the desktop composes.

#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QWidget>
#include <functional>

class QCheckBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QScreen;
class KivoToolButton;

class KivoTipDialog : public QWidget
{
    Q_OBJECT
public:
    using ButtonClickFunc = std::function<void(int index, const QString &caption, bool checked)>;

    explicit KivoTipDialog(QWidget *parent = nullptr);
    ~KivoTipDialog() override;

    // Sets head text, text, buttons and check-box text from a list in that order (missing
    // entries stay as they are).
    void init(const QVariantList &list);
    void setHeadText(const QString &text);
    QString headText() const;
    void setText(const QString &text);
    QString text() const;
    void setButtonList(const QStringList &captions);
    QStringList buttonList() const;
    void setCheckBoxText(const QString &text);
    void setIsChecked(bool checked);
    bool isChecked() const;
    // Centres the dialog on a screen.
    void setScreen(QScreen *screen);
    void registerButtonClickFunc(const ButtonClickFunc &func);
    // Clicks a button by caption; false when there is none.
    bool clickButton(const QString &caption);
    // The rounded frame that holds the contents.
    QFrame *frame() const;

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QFrame *m_frame = nullptr;
    QLabel *m_head = nullptr;
    QLabel *m_text = nullptr;
    QCheckBox *m_check = nullptr;
    QHBoxLayout *m_buttons = nullptr;
    QList<KivoToolButton *> m_buttonList;
    ButtonClickFunc m_func;
};
