// The hot keys of a meeting window: the keys there from the start, switching keys on and off,
// removal, and the key text reported on activation.
#include "roomwindow/kivoroomhotkeycollection.h"

#include <QShortcut>
#include <QWidget>
#include <QtTest>

namespace {

QShortcut *shortcutOf(KivoRoomHotKeyCollection &keys, const QString &text)
{
    for (QShortcut *each : keys.shortcuts()) {
        if (each->key().toString(QKeySequence::PortableText) == text)
            return each;
    }
    return nullptr;
}

} // namespace

class TestKivoRoomHotKeyCollection : public QObject
{
    Q_OBJECT

private slots:
    void keysOnAndOff()
    {
        QWidget window;
        KivoRoomHotKeyCollection keys(&window);
        QCOMPARE(keys.shortcuts().size(), 2);
        QVERIFY(shortcutOf(keys, "Esc")->isEnabled());
        QVERIFY(shortcutOf(keys, "Space")->isEnabled());
        QCOMPARE(shortcutOf(keys, "Esc")->parent(), static_cast<QObject *>(&window));

        // Enabling an existing key never adds another.
        keys.enableHotKey("Esc", true, false);
        QCOMPARE(keys.shortcuts().size(), 2);

        // A key disabled before it exists is made, disabled, so a later enable finds it.
        keys.enableHotKey("Q", false, true);
        QCOMPARE(keys.shortcuts().size(), 3);
        QVERIFY(!shortcutOf(keys, "Q")->isEnabled());
        keys.enableHotKey("Q", true, false);
        QCOMPARE(keys.shortcuts().size(), 3);
        QVERIFY(shortcutOf(keys, "Q")->isEnabled());

        // Disabled with removal: the shortcut goes.
        QPointer<QShortcut> q = shortcutOf(keys, "Q");
        keys.enableHotKey("Q", false, true);
        QVERIFY(!q);
        QCOMPARE(keys.shortcuts().size(), 2);
        // Disabled without removal: it stays, switched off.
        keys.enableHotKey("Space", false, false);
        QVERIFY(!shortcutOf(keys, "Space")->isEnabled());

        // An activated key is reported by its text.
        keys.enableHotKey("Ctrl+M", true, false);
        QSignalSpy requested(&keys, &KivoRoomHotKeyCollection::hotKeyRequested);
        emit shortcutOf(keys, "Ctrl+M")->activated();
        QCOMPARE(requested.size(), 1);
        QCOMPARE(requested.first().first().toString(), QString("Ctrl+M"));
    }

    void pageKeysKeepTheirMeetingNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("key");
        QTest::newRow("PageUp") << "PageUp" << int(Qt::Key_PageUp);
        QTest::newRow("PageDown") << "PageDown" << int(Qt::Key_PageDown);
    }

    void pageKeysKeepTheirMeetingNames()
    {
        QFETCH(QString, text);
        QFETCH(int, key);
        QWidget window;
        KivoRoomHotKeyCollection keys(&window);
        keys.enableHotKey(text, true, false);
        keys.enableHotKey(text, true, false);
        QCOMPARE(keys.shortcuts().size(), 3);
        QShortcut *shortcut = keys.shortcuts().constLast();
        QCOMPARE(shortcut->key(), QKeySequence(key));
        QSignalSpy requested(&keys, &KivoRoomHotKeyCollection::hotKeyRequested);
        emit shortcut->activated();
        QCOMPARE(requested.first().first().toString(), text);
        keys.enableHotKey(text, false, true);
        QCOMPARE(keys.shortcuts().size(), 2);
    }

    void noShortcutsWithoutAWidget()
    {
        KivoRoomHotKeyCollection keys(nullptr);
        QVERIFY(keys.shortcuts().isEmpty());
        keys.enableHotKey("Q", true, false);
        QVERIFY(keys.shortcuts().isEmpty());
    }

    void shortcutsGoWithTheCollection()
    {
        QWidget window;
        QPointer<QShortcut> esc;
        {
            KivoRoomHotKeyCollection keys(&window);
            esc = shortcutOf(keys, "Esc");
            QVERIFY(esc);
        }
        QVERIFY(!esc);
        QVERIFY(window.findChildren<QShortcut *>().isEmpty());
    }
};

QTEST_MAIN(TestKivoRoomHotKeyCollection)
#include "tst_kivoroomhotkeycollection.moc"
