#pragma once
// An attendee chip: the person's name and, when they may be removed, a close button.

#include <QString>
#include <QWidget>

class KivoToolButton;
class QLabel;

class KivoAttendeesLabel : public QWidget
{
    Q_OBJECT
public:
    KivoAttendeesLabel(int id, const QString &name, const QString &email, bool closable,
                       QWidget *parent = nullptr);

    int id() const { return m_id; }
    void setId(int id);
    void setText(const QString &text);
    QLabel *nameLabel() const { return m_label; }
    KivoToolButton *closeButton() const { return m_close; }

    // Map key of a chip: the id, or for a person known only by e-mail the negated FNV-1a hash of
    // the e-mail's UTF-8 bytes.
    static int chipKey(int id, const QString &email);

    // How far into the chip the name starts.
    static constexpr int kNameInset = 6;

signals:
    void labelClose(int id, QString name, QString email);

private:
    int m_id;
    QString m_name;
    QString m_email;
    QLabel *m_label = nullptr;
    KivoToolButton *m_close = nullptr;
};
