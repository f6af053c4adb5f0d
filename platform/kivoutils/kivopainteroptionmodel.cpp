/*
 * Keeps two fixed lists of choices, colours and sizes, with a current index for each, keyed by
 * section name. Both setters end in setCurrentIndex(), the one place that checks the range, stores
 * the index and emits the change.
 */
#include "platform/kivoutils/kivopainteroptionmodel.h"

namespace {
QVariantList colours()
{
    return {QStringLiteral("#1f2733"), QStringLiteral("#ffffff"), QStringLiteral("#8a94a3"), QStringLiteral("#f5b942"),
            QStringLiteral("#e04f5f"), QStringLiteral("#f08c2e"), QStringLiteral("#1fa97a"), QStringLiteral("#2f7df6"),
            QStringLiteral("#8a5ce6")};
}
} // namespace

KivoPainterOptionModel::KivoPainterOptionModel(const QString &name, QObject *parent)
    : QObject(parent)
    , m_name(name)
{
    setObjectName(name);
    // Every name other than "painter_text_option" gets the path sections.
    const QString prefix = name == QLatin1String("painter_text_option") ? QStringLiteral("text") : QStringLiteral("path");
    const QString colorSection = prefix + QStringLiteral("_color");
    const QString sizeSection = prefix + QStringLiteral("_size");
    // The hashes have no order; this list fixes colour before size.
    m_sections = QStringList{colorSection, sizeSection};
    m_items.insert(colorSection, colours());
    if (prefix == QLatin1String("text"))
        m_items.insert(sizeSection, {12, 16, 20, 28});
    else
        m_items.insert(sizeSection, {2, 4, 6, 10});
    // Index 4 is "#e04f5f"; size index 1 is 16 for text and 4 for a path.
    m_current.insert(colorSection, 4);
    m_current.insert(sizeSection, 1);
}

KivoPainterOptionModel::~KivoPainterOptionModel() = default;

QString KivoPainterOptionModel::name() const { return m_name; }
QStringList KivoPainterOptionModel::sections() const { return m_sections; }
QVariantList KivoPainterOptionModel::items(const QString &section) const { return m_items.value(section); }
int KivoPainterOptionModel::currentIndex(const QString &section) const { return m_current.value(section, -1); }

bool KivoPainterOptionModel::setCurrentIndex(const QString &section, int index)
{
    const QVariantList list = m_items.value(section);
    // An unknown section has an empty list, so every index is refused for it.
    if (index < 0 || index >= list.size())
        return false;
    // Choosing the current item again succeeds without a signal.
    if (m_current.value(section) == index)
        return true;
    // Stored before the signal, so that a slot reading the model gets the new item.
    m_current.insert(section, index);
    emit sigCurSelUserDataChanged(section, list.at(index));
    return true;
}

QVariant KivoPainterOptionModel::currentUserData(const QString &section) const
{
    // An unknown section yields index -1 and thus an invalid QVariant.
    return m_items.value(section).value(m_current.value(section, -1));
}

bool KivoPainterOptionModel::setCurrentUserData(const QString &section, const QVariant &data)
{
    const int i = m_items.value(section).indexOf(data);
    return i >= 0 && setCurrentIndex(section, i);
}
