#pragma once
// A non-modal dialog frame with a text, caption buttons and an optional option check box,
// shown by KivoIndicatorWrapper::showDialog. A click on a button calls the handler with the
// button and the check box state, then closes the dialog. Over its parent it is a rounded child
// frame; as a window of its own its contents lie in the library's dialog frame ("dialog_frame",
// KivoDialogFrame) with the window shadow around it where the desktop composes.

#include "platform/kivoutils/kivoutilsnamespace.h"

#include <QFrame>
#include <QPointer>
#include <QStringList>
#include <functional>

class QBoxLayout;
class QCheckBox;
class QLabel;

KIVO_UTILS_BEGIN_NAMESPACE

class KivoToolButton;

class KivoDialog : public QFrame
{
    Q_OBJECT
public:
    using Handler = std::function<void(KivoToolButton *clicked, bool optionChecked)>;

    KivoDialog(QWidget *parent, bool embedded, const QString &objectName, const QString &dialogName,
               const QString &title, const QString &text, const QStringList &buttons, const Handler &handler,
               const QString &optionText, bool optionChecked);
    ~KivoDialog() override;

    QString dialogName() const;
    QWidget *ownerWidget() const;
    QString text() const;
    // The vertical layout of title, text, option and button row (further lines go before the
    // button row).
    QBoxLayout *contentLayout() const;
    // The rounded frame holding the contents of a dialog of its own; null over a parent.
    QFrame *frame() const;
    QList<KivoToolButton *> buttons() const;
    KivoToolButton *button(const QString &caption) const;
    QCheckBox *optionCheckBox() const;
    bool isOptionChecked() const;
    // Clicks the button with that caption (as the user would). False when there is none.
    bool clickButton(const QString &caption);
    // Keeps the dialog in the middle of its parent (a dialog of its own: of its owner's window,
    // or of the primary screen without one).
    void placeInParent();

    static QList<KivoDialog *> instances();

signals:
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void onButtonClicked(KivoToolButton *button);

    QPointer<QWidget> m_owner;
    bool m_embedded = true;
    QString m_dialogName;
    QFrame *m_frame = nullptr;
    QBoxLayout *m_content = nullptr;
    QLabel *m_text = nullptr;
    QCheckBox *m_option = nullptr;
    QList<KivoToolButton *> m_buttons;
    Handler m_handler;
    bool m_closedEmitted = false;
};

KIVO_UTILS_END_NAMESPACE
