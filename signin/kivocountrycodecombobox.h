#pragma once
// The telephone country-code button in front of a phone-number field. The code in force is not
// held here but by the account service's one shared country-code action: the button shows that
// action's text ("+86" at start), so every picker shows the same code.
//
// Holds for now the button bound to the shared action, the size and the lock; the searchable
// country list comes with the sign-in pages.

#include <QFrame>
#include <QString>

class KivoToolButton;

class KivoCountryCodeComboBox : public QFrame
{
    Q_OBJECT

public:
    explicit KivoCountryCodeComboBox(QWidget *parent = nullptr);
    ~KivoCountryCodeComboBox() override;

    // The code button's text: the shared action's text.
    QString currentCountryCode() const;
    // Size of the code button, then of the picker.
    void setFixedSize(int width, int height);
    void setPopupWidth(int width);
    // A locked picker never opens its list.
    void setLocked(bool locked);
    bool isLocked() const;

private:
    bool m_locked = false;
    KivoToolButton *m_codeButton = nullptr;
};
