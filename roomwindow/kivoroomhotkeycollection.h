#pragma once
// The keyboard shortcuts of one meeting window: window-wide QShortcuts on the window's main view,
// keyed by their key text in portable form ("Esc", "Space", "Q", "Ctrl+M", tool keys). Any part
// of the meeting window switches a key on or off by its text; an activated key is reported by
// its text. "Esc" and "Space" exist from the start. GUI thread only.

#include <QList>
#include <QObject>
#include <QString>

class QShortcut;
class QWidget;

class KivoRoomHotKeyCollection : public QObject
{
    Q_OBJECT

public:
    explicit KivoRoomHotKeyCollection(QWidget *parent);
    ~KivoRoomHotKeyCollection() override;

    // Enables or disables the key's shortcut, creating it (in that state) when missing; a
    // disabled key is deleted when removeWhenDisabled is set. Without a widget parent nothing is
    // created.
    void enableHotKey(QString keyText, bool enable, bool removeWhenDisabled);
    QList<QShortcut *> shortcuts() const;

signals:
    void hotKeyRequested(QString keyString);

public slots:
    void onHotKeyActivated();

private:
    QList<QShortcut *> m_shortcuts;
};
