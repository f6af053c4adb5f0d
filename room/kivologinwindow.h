#pragma once
// A small frameless window for joining a room by room id, user name and role without a
// signed-in account. It turns like a card between the join form and a face showing this
// installation's application id and signature; a tiny tool bar in the top right corner offers
// "setting" (turn the card) and "close". Its size, margins, logo, background and shape come from
// the resource ":/config/login". The window never closes itself: loginFinished lets its owner
// decide.

#include <QPointer>
#include <QVariantMap>
#include <QWidget>

class QLabel;
class QTranslator;
class KivoLoginContentPage;
class KivoLoginSettingsPage;
class KivoRotatingWidget;
class KivoToolBar;

class KivoLoginWindow : public QWidget
{
    Q_OBJECT

public:
    explicit KivoLoginWindow(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KivoLoginWindow() override;

    // Remembers the interface translator for language switches requested by the join form.
    void setTranslator(QTranslator *translator);
    // Shows the join form with the room id filled in; with autoJoin it joins at once.
    void setRoomId(const QString &roomId, bool autoJoin);
    void bringToFront();

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // true when the room has been entered, false when the user chose "close".
    void loginFinished(bool success);

public slots:
    void onRoomLoginSucceed();
    void onFlipPage();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void onToolTriggered(const QString &name, bool checked);
    void onLanguageSwitchRequested(const QString &lang);
    void applyConfiguration();

    QLabel *m_background = nullptr;
    KivoToolBar *m_toolBar = nullptr;
    KivoLoginContentPage *m_contentPage = nullptr;
    KivoLoginSettingsPage *m_settingsPage = nullptr;
    KivoRotatingWidget *m_turner = nullptr;
    int m_dragOffsetX = -1;
    int m_dragOffsetY = -1;
    QVariantMap m_config;
    QPointer<QTranslator> m_translator;
};
