#pragma once
// The application-wide settings file: the user's ini file named after the build (organisation
// and application name alike), owner-only from the first write on, read and written one key of
// one group at a time. Before open() reads give the default and writes are dropped.
// GUI thread only.

#include <QString>
#include <QVariant>

#include <memory>

class QSettings;

class KivoSettingsIniStore
{
public:
    KivoSettingsIniStore();
    ~KivoSettingsIniStore();
    KivoSettingsIniStore(const KivoSettingsIniStore &) = delete;
    KivoSettingsIniStore &operator=(const KivoSettingsIniStore &) = delete;

    // Opens the user's file of that build name (made when missing; a file already open is
    // closed first). False when the file or its folder could not be made owner-only; the file is
    // used all the same.
    bool open(const QString &name);
    bool isOpen() const;
    QString fileName() const;
    // The settings object of the open file, null before open().
    QSettings *settings() const;

    QVariant value(const QString &group, const QString &key, const QVariant &defaultValue = QVariant()) const;
    bool contains(const QString &group, const QString &key) const;
    void setValue(const QString &group, const QString &key, const QVariant &value);
    // Forgets every key of the file.
    void clear();

private:
    std::unique_ptr<QSettings> m_settings;
};
