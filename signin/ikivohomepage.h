#pragma once
// Base of every page of the sign-in entry window: the operations the entry controller and the
// window call on any page, the busy state and tips, the input rules that pages and controller
// test input against, and the builders of the line edits all pages share.
//
// A page sits three levels below the entry window (page, page container, right container,
// window); tips go to the window. Pages keep no pointers to their controls: they find them by
// object name.

#include <QRegExp>
#include <QString>
#include <QWidget>

class KivoLineEdit;
class QAction;

class IKivoHomePage : public QWidget
{
    Q_OBJECT

public:
    explicit IKivoHomePage(QWidget *parent = nullptr);
    ~IKivoHomePage() override;

    // Clears the page's input fields.
    virtual void clearInput();
    // The page became current: every line edit of the page updates its edit state.
    virtual void onActivated();
    // The page stopped being current.
    virtual void onDeactivated();
    // Return or Enter was pressed on the page.
    virtual void onEnter() = 0;
    // The phone number or mail address a verification code goes to.
    virtual QString verificationCodeSource() = 0;
    // The typed verification code.
    virtual QString verificationCode() = 0;
    // The result of a verification-code check.
    virtual void onVerificationChecked(bool passed);
    // A verification code was sent.
    virtual void onVerificationCodeSent(bool sent) = 0;
    // Shows the message of an error code (each page has its own table).
    virtual void showError(int code, int secondary);

    // Busy state: loadingChanged and a progress HUD with the text over the page.
    void startLoading(const QString &text);
    void stopLoading();
    // A tip on the entry window: a top tip (error or normal style) under the title bar, or a
    // text HUD (the error flag is then not used).
    void showTip(const QString &text, bool topTip, bool error);
    // The code of the page's country-code picker "country_code"; empty without one.
    QString countryCode() const;

    // Input rules 0 to 5 (exact matching): 0 password characters, 1 letters and digits mixed,
    // 2 verification code, 3 phone number, 4 mail address, 5 phone number or mail address.
    // Another number gives a rule that matches nothing.
    static QRegExp inputRule(int rule);
    // Mail and phone-or-mail account input: one or more characters, none of them an ideograph
    // of U+4E00 to U+9FA5, "/" or whitespace.
    static QRegExp mailAccountRule();

    // Every widget below root that is not a QLineEdit takes no keyboard focus.
    static void restrictFocusToEdits(QWidget *root);
    // The clear action of the edit's button of that name: visible while the edit holds text,
    // after a focus change only while it also has focus; triggering it clears the edit.
    static QAction *createClearAction(KivoLineEdit *edit, const QString &buttonName);
    // kind 0 phone (with the country-code picker), 1 mail, 2 phone or mail.
    static KivoLineEdit *createAccountEdit(QWidget *parent, int kind);
    static KivoLineEdit *createPlainEdit(QWidget *parent);
    // kind 0 new password, 1 sign-in password, 2 meeting password.
    static KivoLineEdit *createPasswordEdit(QWidget *parent, int kind);
    static KivoLineEdit *createVerificationCodeEdit(QWidget *parent);

    // One row of a page's error table: the code, where its text goes (the object name of a
    // field, whose error tip shows it, or one of the tip targets below) and the text (null:
    // nothing is shown).
    struct ErrorEntry
    {
        int code;
        QString target;
        const QString *text;
    };
    static const QString kTopTip;      // top tip, normal style
    static const QString kTopTipError; // top tip, error style
    static const QString kTextHud;     // text HUD
    // Shows the row of the code; a code without a row shows fallback as an error top tip. A
    // field that is missing shows nothing.
    void showErrorFromTable(const ErrorEntry *table, int count, int code, const QString &fallback);

signals:
    void loadingChanged(bool isLoading);
    void pageTitleChangeRequest(QString title);
    void pageMiscTextChangeRequest(QString text);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
