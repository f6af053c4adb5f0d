#pragma once
// Base of the account-security pages of the personal centre (bind a mobile number or a mail
// address, change the password, reset it with a code). The pages only collect input and emit
// requests; the personal-centre controller checks formats and reports field errors back through
// showError. The base builds the pages' input fields and their shared form pieces.

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class KivoLineEdit;
class KivoToolButton;
class QFormLayout;
class QHBoxLayout;
class QLabel;

class IKivoAccountSecurityPage : public QWidget
{
    Q_OBJECT

public:
    explicit IKivoAccountSecurityPage(QWidget *parent = nullptr);
    ~IKivoAccountSecurityPage() override;

    // Field factories: each returns a new field with the given parent.
    static KivoLineEdit *createClearableEdit(QWidget *parent);
    static KivoLineEdit *createAccountEdit(QWidget *parent, bool phone, bool clearable);
    // A non-empty hint is shown under the field while it holds text.
    static KivoLineEdit *createPasswordEdit(QWidget *parent, const QString &hint);
    static KivoLineEdit *createVerifyCodeEdit(QWidget *parent);

signals:
    void titleChanged(QString title, QString miscText);

public slots:
    virtual void pageEntered();
    virtual void pageLeft();
    // Return or Enter on the page.
    virtual void confirm();
    // The user asked to go back; false keeps the page.
    virtual bool canLeavePage();
    // Shows a field error under the field the code belongs to; other codes are ignored.
    virtual void showError(int code, QString text);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

    // Hides every field's tip on this page, then shows text under the named field (when it
    // exists).
    void showFieldError(const QString &fieldName, const QString &text);

    // Form pieces shared by the pages.
    static QFormLayout *createFormLayout();
    static QLabel *createFormLabel(const QString &text, QWidget *parent, int width, const QString &name);
    static KivoToolButton *createFinishButton(const QString &name, const QString &text, QWidget *parent);
    // A row that pushes its button to the right.
    static QHBoxLayout *createButtonRow(KivoToolButton *button);
    // The code field with its request button "btn_verify_code_request" (the row's widget is
    // parented to parent). spacing goes between field and button.
    static QWidget *createCodeRow(QWidget *parent, KivoLineEdit **codeEdit, KivoToolButton **requestButton,
                                  bool pointingCursor, int spacing);
    // Calls update whenever one of the fields' texts changes.
    static void watchTexts(const QList<KivoLineEdit *> &fields, QObject *context, const std::function<void()> &update);
    static bool allFilled(const QList<KivoLineEdit *> &fields);

private:
    // Fits the forms' titles to their text in the titles' font and to the room the fields leave.
    void fitFormLabels();
};
