#pragma once
// A framed line edit: an inner QLineEdit (lineEdit(), itself holding an empty horizontal
// layout for widgets laid over its text start) in a horizontal layout, with child
// buttons driven by attached actions ("btn_normal", "btn_extra_1", "btn_extra_2"), an error
// tip under the field, and focus reports. Styles (KivoUtils::LineEditStyle bits): 1 normal
// (clear) button; 9 adds extra button 1; 13 makes the normal button a text (code) button and
// adds extra 1; 29 normal + extra 1 + extra 2.

#include <QPointer>
#include <QWidget>

class QAction;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class KivoToolButton;

class KivoLineEdit : public QWidget
{
    Q_OBJECT
public:
    explicit KivoLineEdit(int style = 1, QWidget *parent = nullptr);
    ~KivoLineEdit() override;

    int style() const;
    QLineEdit *lineEdit() const;
    QHBoxLayout *editLayout() const;
    void setEditMargins(int left, int top, int right, int bottom);
    QMargins editMargins() const;
    KivoToolButton *normalButton() const;
    KivoToolButton *extraButton(int n) const;

    // The button shows while its action is visible; a click triggers the action. The normal
    // button of a plain style clears the text when no action is attached.
    void attachNormalButtonAction(QAction *action);
    void attachExtraButtonAction(QAction *action, int n);
    void showErrorTips(bool show, const QString &text = QString(), bool highlight = true);
    bool isErrorTipsVisible() const;
    QString errorTipsText() const;
    void setTipsHeight(int height);
    // Sets the "edit_state" property (empty, normal, error) and repolishes.
    void updateEditState();
    // Marks the text as secret for the input method (hidden, sensitive, no prediction).
    void enablePasswordKeyBoard(bool enable);

signals:
    void focusChanged(bool focused);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A tip wider than the field wraps; a field of fixed height grows to show all of its lines
    // and returns to its own height when the tip goes.
    void fitTips();
    void updateClearButton();

    int m_style = 1;
    QWidget *m_frame = nullptr;
    QLineEdit *m_edit = nullptr;
    QHBoxLayout *m_layout = nullptr;
    KivoToolButton *m_normal = nullptr;
    KivoToolButton *m_extra[2] = {nullptr, nullptr};
    QLabel *m_tips = nullptr;
    // The fixed height the field had before a tip made it grow; -1 until a tip is fitted.
    int m_heightWithoutTips = -1;
    bool m_error = false;
    bool m_normalHasAction = false;
};
