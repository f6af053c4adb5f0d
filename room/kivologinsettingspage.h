#pragma once
// The back face of the room-join window: the application id and signature of this installation,
// shown for a check and never stored from here. Confirm checks the two fields and turns back;
// cancel turns back.

#include "platform/kivoutils/kivowidget.h"

class QLabel;
class QLineEdit;
class KivoToolButton;

class KivoLoginSettingsPage : public KivoWidget
{
    Q_OBJECT

public:
    explicit KivoLoginSettingsPage(QWidget *parent);
    ~KivoLoginSettingsPage() override;

    void retranslateUi() override;

signals:
    void sigBack();

public slots:
    void onConfirm();
    void onCancel();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLabel *m_idLabel = nullptr;
    QLineEdit *m_idEdit = nullptr;
    QLabel *m_signLabel = nullptr;
    QLineEdit *m_signEdit = nullptr;
    KivoToolButton *m_confirmButton = nullptr;
    KivoToolButton *m_cancelButton = nullptr;
};
