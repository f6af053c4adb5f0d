/*
 * Checks a settings store that keeps values by group and key over QSettings. Each function makes
 * its own store objects; a write made through one and read through a second of the same name shows
 * that it reached the file. The group becomes the first part of the QSettings key, so
 * default_device in camera is held as camera/default_device.
 */
#include "settings/kivosettingsinistore.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QtTest>

// The user's settings file: what one run writes the next one reads, groups keep their keys
// apart, the file is the user's alone, and nothing breaks before the file is open.
class TestKivoSettingsIniStore : public QObject
{
    Q_OBJECT

private slots:
    void beforeOpenReadsGiveDefaults()
    {
        KivoSettingsIniStore store;
        QVERIFY(!store.isOpen());
        QVERIFY(store.fileName().isEmpty());
        store.setValue(QStringLiteral("camera"), QStringLiteral("default_device"), QStringLiteral("cam-1"));
        // The write above was dropped: the read gives the default 7, not cam-1, which toInt()
        // would turn into 0.
        QCOMPARE(store.value(QStringLiteral("camera"), QStringLiteral("default_device"), 7).toInt(), 7);
        QVERIFY(!store.contains(QStringLiteral("camera"), QStringLiteral("default_device")));
        store.clear();
    }

    void valuesOutliveTheStoreAndStayInTheirGroup()
    {
        const QString name = QStringLiteral("RiloIniStoreRoundTrip");
        {
            // Lives in a block of its own, so this store is gone before the second one opens the
            // file.
            KivoSettingsIniStore store;
            store.open(name);
            store.setValue(QStringLiteral("camera"), QStringLiteral("default_device"), QStringLiteral("cam-1"));
            store.setValue(QStringLiteral("speaker"), QStringLiteral("default_device"), QStringLiteral("spk-2"));
        }
        KivoSettingsIniStore again;
        again.open(name);
        QCOMPARE(again.value(QStringLiteral("camera"), QStringLiteral("default_device")).toString(),
                 QStringLiteral("cam-1"));
        QCOMPARE(again.value(QStringLiteral("speaker"), QStringLiteral("default_device")).toString(),
                 QStringLiteral("spk-2"));
        QVERIFY(again.contains(QStringLiteral("camera"), QStringLiteral("default_device")));
        QVERIFY(!again.contains(QStringLiteral("microphone"), QStringLiteral("default_device")));
        QVERIFY(again.settings()->allKeys().contains(QStringLiteral("camera/default_device")));

        // Also empties the file for the next run of this test, which uses the same name.
        again.clear();
        QVERIFY(!again.contains(QStringLiteral("camera"), QStringLiteral("default_device")));
    }

    void fileIsTheUsersAlone()
    {
        KivoSettingsIniStore store;
        QVERIFY(store.open(QStringLiteral("RiloIniStorePrivate")));
        store.setValue(QStringLiteral("record"), QStringLiteral("path"), QStringLiteral("/tmp/records"));
        // QSettings writes to disk with a delay; without sync() the file might not exist yet for
        // the checks below.
        store.settings()->sync();
        const QFileInfo file(store.fileName());
        QVERIFY(file.exists());
        QCOMPARE(file.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());
        // For the folder the execute bits count as well, as they would let others reach a file
        // inside by its name.
        const QFileInfo folder(file.absolutePath());
        QCOMPARE(folder.permissions() & (QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther),
                 QFile::Permissions());
    }
};

QTEST_GUILESS_MAIN(TestKivoSettingsIniStore)
#include "tst_kivosettingsinistore.moc"
