#pragma once
// "<name> is sharing the screen": the title of the sharing area while a screen is shared. Names
// that do not fit are elided in the middle; an empty name or an inactive title stays hidden.

#include <QFrame>

class QLabel;

class KivoScreeShareTitle : public QFrame
{
    Q_OBJECT

public:
    explicit KivoScreeShareTitle(QWidget *parent);
    ~KivoScreeShareTitle() override;

    void setTitle(QString name);
    void setActive(bool active);
    bool isActive() const;
    QString name() const;
    void setMaxTextWidth(int width);
    int maxTextWidth() const;
    QLabel *label() const;

private:
    // The label shows the (elided) text and takes its width.
    void showText();

    int m_maxTextWidth = 190;
    bool m_active = false;
    QString m_name;
    QLabel *m_label = nullptr;
};
