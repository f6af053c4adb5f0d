#pragma once
// Settings page "feedback": question type, a description of at most 200 characters with its
// counter, a contact (1 to 20 digits or a mail address) and the submit button.

#include "settings/kivosettingspage.h"

#include <QAbstractItemModel>
#include <QPointer>

class QComboBox;
class QLabel;
class QLineEdit;
class QTextEdit;
class KivoToolButton;

class KivoSettingsFeedbackPage : public KivoSettingsPage
{
    Q_OBJECT

public:
    explicit KivoSettingsFeedbackPage(QWidget *parent);
    ~KivoSettingsFeedbackPage() override;

    void setupUi() override;
    void retranslate() override;
    void setQuestionTypeModel(QAbstractItemModel *model);
    // Empties the form.
    void clearInput();

    QComboBox *questionTypeCombo() const;
    QTextEdit *questionField() const;
    QLabel *counterLabel() const;
    QLineEdit *contactField() const;
    KivoToolButton *submitButton() const;

signals:
    void commitFeedback(int category, QString contact, QString content);
    void questionSelectChanged(int index);

private:
    void onQuestionTextChanged();
    void onSubmitClicked();

    QPointer<QAbstractItemModel> m_questionTypeModel;
    QPointer<QLabel> m_typeLabel;
    QPointer<QComboBox> m_typeCombo;
    QPointer<QLabel> m_questionLabel;
    QPointer<QLabel> m_counter;
    QPointer<QLabel> m_contactLabel;
    QPointer<KivoToolButton> m_submit;
    QPointer<QLineEdit> m_contact;
    QPointer<QTextEdit> m_question;
};
