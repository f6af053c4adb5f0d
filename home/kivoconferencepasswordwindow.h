#pragma once
// Asks for the password (1 to 6 digits) of a meeting the user joins from the home screen and
// emits the join request with it; the owner closes the prompt and reports progress and errors.
// Hiding the prompt forgets the password and the meeting's token id.

#include <QString>
#include <QWidget>

class KivoLineEdit;
class KivoToolButton;
class QAction;
class QLineEdit;

class KivoConferencePasswordWindow : public QWidget
{
    Q_OBJECT

public:
    explicit KivoConferencePasswordWindow(QWidget *parent = nullptr);
    ~KivoConferencePasswordWindow() override;

    void setTokenId(const QString &tokenId);
    QString tokenId() const;
    // Passed on unchanged with the request.
    void setRecordHistory(bool recordHistory);

signals:
    void attendConferenceRequested(const QString &tokenId, const QString &password, bool recordHistory);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setEditState(const QString &state);

    QString m_tokenId;
    bool m_recordHistory = false;
    KivoLineEdit *m_editor = nullptr;
    QLineEdit *m_password = nullptr;
    QAction *m_clearAction = nullptr;
    KivoToolButton *m_okButton = nullptr;
};
