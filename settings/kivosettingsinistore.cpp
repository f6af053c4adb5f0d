/*
 * Wraps one QSettings ini file behind calls that name group and key together. open() creates the
 * QSettings object and restricts its folder and file; the other methods work on that object and do
 * without it when there is none.
 */
#include "settings/kivosettingsinistore.h"

#include "platform/oscompat/kivopaths.h"

#include <QFileInfo>
#include <QSettings>

// Constructor and destructor are defined here because the header only forward-declares QSettings,
// and the unique_ptr needs the complete type to delete it.
KivoSettingsIniStore::KivoSettingsIniStore() = default;
KivoSettingsIniStore::~KivoSettingsIniStore() = default;

bool KivoSettingsIniStore::open(const QString &name)
{
    // Assigning the new object destroys the previous one, which writes its pending changes;
    // pointers handed out by settings() before that are dangling afterwards.
    m_settings = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, name, name);
    const QString file = m_settings->fileName();
    // QSettings keeps the mode of the file it replaces, so the first write is owner-only too.
    return kivoMakePrivateFolder(QFileInfo(file).absolutePath()) && kivoMakePrivateFile(file);
}

bool KivoSettingsIniStore::isOpen() const
{
    return m_settings != nullptr;
}

QString KivoSettingsIniStore::fileName() const
{
    return m_settings ? m_settings->fileName() : QString();
}

QSettings *KivoSettingsIniStore::settings() const
{
    return m_settings.get();
}

QVariant KivoSettingsIniStore::value(const QString &group, const QString &key, const QVariant &defaultValue) const
{
    if (!m_settings)
        return defaultValue;
    // The group is state of the shared QSettings object, so beginGroup() and endGroup() must stay
    // paired: a missing endGroup() would put later keys under this group.
    m_settings->beginGroup(group);
    const QVariant result = m_settings->value(key, defaultValue);
    m_settings->endGroup();
    return result;
}

bool KivoSettingsIniStore::contains(const QString &group, const QString &key) const
{
    if (!m_settings)
        return false;
    m_settings->beginGroup(group);
    const bool result = m_settings->contains(key);
    m_settings->endGroup();
    return result;
}

void KivoSettingsIniStore::setValue(const QString &group, const QString &key, const QVariant &value)
{
    if (!m_settings)
        return;
    m_settings->beginGroup(group);
    m_settings->setValue(key, value);
    m_settings->endGroup();
}

void KivoSettingsIniStore::clear()
{
    if (m_settings)
        m_settings->clear();
}
