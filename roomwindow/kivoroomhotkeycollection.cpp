/*
 * Keeps a list of window-wide shortcuts and turns an activation into a signal with the key's text.
 * enableHotKey() adds, switches and removes entries, finding them by their portable key text.
 * Callers and Qt spell the page keys differently, so texts pass through toQtKeyText() on the way
 * in and fromQtKeyText() on the way out.
 */
#include "roomwindow/kivoroomhotkeycollection.h"

#include "platform/oscompat/kivolog.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

namespace {
const char *const kModule = "HotKeyCollection";

// The portable form does not vary with platform or language, which lets it serve as the lookup
// key.
QString portableText(const QShortcut *shortcut)
{
    return shortcut->key().toString(QKeySequence::PortableText);
}

// The page keys are "PageUp"/"PageDown" in the meeting's key texts, "PgUp"/"PgDown" to Qt.
QString toQtKeyText(const QString &keyText)
{
    if (keyText == QLatin1String("PageUp"))
        return QStringLiteral("PgUp");
    if (keyText == QLatin1String("PageDown"))
        return QStringLiteral("PgDown");
    return keyText;
}

QString fromQtKeyText(const QString &keyText)
{
    if (keyText == QLatin1String("PgUp"))
        return QStringLiteral("PageUp");
    if (keyText == QLatin1String("PgDown"))
        return QStringLiteral("PageDown");
    return keyText;
}

const char *flagText(bool on)
{
    return on ? "true" : "false";
}
} // namespace

KivoRoomHotKeyCollection::KivoRoomHotKeyCollection(QWidget *parent)
    : QObject(parent)
{
    enableHotKey(QStringLiteral("Esc"), true, false);
    enableHotKey(QStringLiteral("Space"), true, false);
}

KivoRoomHotKeyCollection::~KivoRoomHotKeyCollection()
{
    KIVO_LOG(kModule, "[%s][%s] clear hot key list, count: %d", int(m_shortcuts.size()));
    // The shortcuts are children of the widget, not of this object, so they would otherwise
    // outlive it.
    qDeleteAll(m_shortcuts);
    m_shortcuts.clear();
}

void KivoRoomHotKeyCollection::enableHotKey(QString keyText, bool enable, bool removeWhenDisabled)
{
    const QByteArray key = keyText.toUtf8();
    const QString qtKeyText = toQtKeyText(keyText);
    bool found = false;
    for (auto it = m_shortcuts.begin(); it != m_shortcuts.end();) {
        QShortcut *shortcut = *it;
        // The comparison is exact, so callers must spell a key as Qt's portable text does:
        // "Ctrl+M" finds its entry, "ctrl+m" does not.
        if (portableText(shortcut) != qtKeyText) {
            ++it;
            continue;
        }
        found = true;
        shortcut->setEnabled(enable);
        KIVO_LOG(kModule, "[%s][%s] set shortcut: %s enable: %s", key.constData(), flagText(enable));
        if (!enable && removeWhenDisabled) {
            // erase() returns the next position, so the loop continues without advancing again.
            it = m_shortcuts.erase(it);
            delete shortcut;
            continue;
        }
        ++it;
    }
    auto *widget = qobject_cast<QWidget *>(parent());
    // found also covers a shortcut deleted just above, so removing a key does not create it anew.
    if (found || !widget)
        return;
    auto *shortcut = new QShortcut(QKeySequence(qtKeyText, QKeySequence::NativeText), widget, nullptr, nullptr,
                                   Qt::WindowShortcut);
    shortcut->setEnabled(enable);
    connect(shortcut, &QShortcut::activated, this, &KivoRoomHotKeyCollection::onHotKeyActivated);
    m_shortcuts.append(shortcut);
    KIVO_LOG(kModule, "[%s][%s] add a new shortcut: %s, enable: %s, current count: %d", key.constData(),
             flagText(enable), int(m_shortcuts.size()));
}

QList<QShortcut *> KivoRoomHotKeyCollection::shortcuts() const
{
    return m_shortcuts;
}

void KivoRoomHotKeyCollection::onHotKeyActivated()
{
    // sender() is null when the slot is called directly rather than by a signal; nothing is
    // reported then.
    auto *shortcut = qobject_cast<QShortcut *>(sender());
    if (!shortcut)
        return;
    emit hotKeyRequested(fromQtKeyText(portableText(shortcut)));
}
