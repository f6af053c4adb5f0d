#pragma once
// Settings page for the feedback form. For now the page has its id and title only; its widgets come
// with the page's own work.

#include "settings/kivosettingspage.h"

#include <QAbstractItemModel>
#include <QPointer>

class KivoSettingsFeedbackPage : public KivoSettingsPage
{
    Q_OBJECT

public:
    explicit KivoSettingsFeedbackPage(QWidget *parent);
    ~KivoSettingsFeedbackPage() override;

    void retranslate() override;
    void setQuestionTypeModel(QAbstractItemModel *model);
    // Empties the form.
    void clearInput();

signals:
    void commitFeedback(int category, QString contact, QString content);

private:
    QPointer<QAbstractItemModel> m_questionTypeModel;
};
