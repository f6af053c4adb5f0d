#pragma once
// An indicator: a framed notice over a widget with a title bar, an icon, a text and a group
// of buttons whose presses the group reports (buttonsGroup()->triggered). It can fade away
// after a HUD duration.

#include "platform/kivoutils/kivoutilsnamespace.h"

#include <QFrame>
#include <QPointer>
#include <QStringList>

class QActionGroup;
class QHBoxLayout;
class QLabel;
class QTimer;

KIVO_UTILS_BEGIN_NAMESPACE

class KivoTitleBar;

class KivoIndicator : public QFrame
{
    Q_OBJECT
public:
    enum Icon { NoIcon = 0, InfoIcon = 1, SuccessIcon = 2, ErrorIcon = 3 };

    static KivoIndicator *createInstance(int level, int style, QObject *parent);
    ~KivoIndicator() override;

    int level() const;
    int style() const;
    QObject *target() const;
    KivoTitleBar *titleBar() const;
    void setTitle(const QString &title);
    void setText(const QString &text);
    QString text() const;
    void setIcon(int icon);
    // Closes the indicator after ms (scaled); 0 keeps it until closed.
    void setHUDDuration(int ms);
    void setButtons(const QStringList &captions);
    QActionGroup *buttonsGroup() const;
    // Lets the user drag it by the title bar (off by default).
    void setMoveable(bool moveable);
    void placeInHost();

    static QList<KivoIndicator *> instances();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    KivoIndicator(QWidget *host, QObject *target, int level, int style);

    int m_level = 0;
    int m_style = 0;
    QPointer<QObject> m_target;
    KivoTitleBar *m_titleBar = nullptr;
    QLabel *m_icon = nullptr;
    QLabel *m_text = nullptr;
    QHBoxLayout *m_buttonRow = nullptr;
    QActionGroup *m_group = nullptr;
    QTimer *m_timer = nullptr;
};

KIVO_UTILS_END_NAMESPACE
