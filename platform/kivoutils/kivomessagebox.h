#pragma once
// A modal message box: a title line, a text, a confirm button (the primary, blue one) and an
// optional framed cancel button, run with a nested event loop. exec() returns a
// KivoMessageBoxReturn (0 = confirmed). The buttons carry the "dialog_button" property
// ("primary" / "secondary") that the application style sheet draws. The contents lie in a
// rounded frame ("messagebox_frame", drawn by the skin); where a compositor shows translucent
// windows the box is translucent around it, with the library's window shadow in its margins.
// It opens over the middle of its owner's window (of the primary screen without an owner).

#include "platform/kivoutils/kivoutilsnamespace.h"
#include "platform/kivoutils/kivomessageboxreturn.h"

#include <QDialog>
#include <QPointer>

class QFrame;
class QLabel;

KIVO_UTILS_BEGIN_NAMESPACE

class KivoToolButton;

class KivoMessageBox : public QDialog
{
    Q_OBJECT
public:
    KivoMessageBox(QWidget *parent, const QString &text, const QString &confirm, const QString &cancel,
                   bool withCancel = true);
    ~KivoMessageBox() override;

    QString title() const;
    QString text() const;
    KivoToolButton *confirmButton() const;
    KivoToolButton *cancelButton() const;
    QWidget *ownerWidget() const;
    // The rounded frame that holds title, text and buttons.
    QFrame *frame() const;

    // Closes every open message box (their exec returns KivoMessageBoxClosed).
    static void closeAllInstance();
    // Closes the open message boxes of a parent (all with a null parent).
    static void closeInstance(QWidget *parent);
    static QList<KivoMessageBox *> instances();

    // The library's default captions (translated).
    static QString defaultTitleText();
    static QString defaultConfirmText();
    static QString defaultCancelText();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QPointer<QWidget> m_owner;
    QFrame *m_frame = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_text = nullptr;
    KivoToolButton *m_confirm = nullptr;
    KivoToolButton *m_cancel = nullptr;
};

KIVO_UTILS_END_NAMESPACE
