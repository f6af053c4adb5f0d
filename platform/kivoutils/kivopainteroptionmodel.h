#pragma once
// Options of a whiteboard drawing tool: sections of choices ("path_color" and "path_size" for
// "painter_path_option", "text_color" and "text_size" for "painter_text_option"), each with a
// current item. Colours are colour names, sizes whole numbers.

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariant>

class KivoPainterOptionModel : public QObject
{
    Q_OBJECT
public:
    explicit KivoPainterOptionModel(const QString &name, QObject *parent = nullptr);
    ~KivoPainterOptionModel() override;

    QString name() const;
    QStringList sections() const;
    QVariantList items(const QString &section) const;
    int currentIndex(const QString &section) const;
    // Out-of-range indexes are refused (the current item stays).
    bool setCurrentIndex(const QString &section, int index);
    QVariant currentUserData(const QString &section) const;
    // Selects the item holding that data; false when there is none.
    bool setCurrentUserData(const QString &section, const QVariant &data);

signals:
    void sigCurSelUserDataChanged(const QString &section, const QVariant &data);

private:
    QString m_name;
    QStringList m_sections;
    QHash<QString, QVariantList> m_items;
    QHash<QString, int> m_current;
};
