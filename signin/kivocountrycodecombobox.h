#pragma once
// The telephone country-code button in front of a phone-number field, with a searchable list
// of countries grouped by initial letter in a pop-up. The code in force is not held here but by
// the account service's one shared country-code action: the button shows that action's text
// ("+86" at start) and a choice rewrites it, so every picker shows the same code at once.

#include <QFrame>
#include <QString>

class KivoCountryCodeSearchProxy;
class KivoToolButton;
class QLineEdit;
class QListView;
class QModelIndex;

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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void toggle();
    void choose(const QModelIndex &index);
    void resizeList();
    void setCollapsed();

    bool m_locked = false;
    KivoToolButton *m_codeButton = nullptr;
    QLineEdit *m_searchEdit = nullptr;
    QListView *m_list = nullptr;
    QWidget *m_popup = nullptr;
    KivoCountryCodeSearchProxy *m_searchProxy = nullptr;
    bool m_expanded = false;
    bool m_closingByButton = false;
};
