#pragma once
// State and builders of KivoConferenceHomeWindow: the title bar, the two title-bar menus, the
// home, day and week pages, the empty-schedule view they share, the floating arrange button,
// the masks and the rules that keep the pages in step with their models.

#include "home/kivoconferencehomewindow.h"

#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QSharedPointer>
#include <QString>

class KivoConferencePasswordWindow;
class KivoMovableAbility;
class KivoSpinner;
class KivoToolButton;
class QFrame;
class QKeyEvent;
class QStackedLayout;

class KivoConferenceHomeWindowPrivate
{
public:
    KivoConferenceHomeWindowPrivate(KivoConferenceHomeWindow *window, bool accountEntryEnabled);

    KivoConferenceHomeWindow *window;
    KivoSpinner *spinner = nullptr;
    QWidget *homePageMask = nullptr;
    QWidget *homePage = nullptr;
    QWidget *dayPage = nullptr;
    QWidget *weekPage = nullptr;
    QPixmap titleBackground;
    QWidget *titleContainer = nullptr;
    QPointer<KivoConferencePasswordWindow> passwordPrompt;
    KivoToolButton *floatingArrange = nullptr;
    QStackedLayout *pages = nullptr;
    QSharedPointer<QAction> upgradeRedDotAction;
    KivoMovableAbility *conferenceTabMover = nullptr;
    KivoMovableAbility *accountButtonMover = nullptr;
    QRect dayDateAnchor;
    QPixmap checkPixmap;
    bool accountEntryEnabled;

    template <typename T>
    T *find(const QString &name) const
    {
        return window->findChild<T *>(name);
    }

    void buildTitleBar();
    void buildHomePage();
    void buildDayPage();
    void buildWeekPage();
    void buildFloatingArrange();
    void placeFloatingArrange();
    // The two title-bar menus, built on first request.
    QFrame *accountMenu();
    QFrame *conferenceMenu();
    // The empty-schedule view of a page: a picture and a tip of two rows (0 with the "arrange"
    // link, 1 plain).
    QWidget *buildEmptySchedule(QWidget *parent, int topSpacing, int middleSpacing);
    QWidget *buildBindTip();

    // Page rules: the body follows its model.
    void applyTodayRule();
    void applyDayRule();
    void applyWeekRule();
    void updateScheduleHeight(bool tipShown);
    // Ctrl+V in the join box: a meeting number taken from the clipboard text.
    void pasteIntoJoinBox(QObject *watched, QKeyEvent *event);
    void onArrangeLink(const QString &link);
    // The prompt when it exists and shows.
    QWidget *visiblePrompt() const;
    void attachTo(const QString &name, QAction *action);
    // A pixmap's size in logical pixels.
    static QSize logicalSize(const QPixmap &pixmap);

private:
    QFrame *popupFrame(const QString &name, const QString &innerName, const QSize &size, QWidget **inner);
    KivoToolButton *menuEntry(const QString &name, QWidget *parent);
    QWidget *viewEntry(const QString &name, const QString &icon, const QString &text, QWidget *parent);
    void attachViewAction(const QString &name, QAction *action);

    friend class KivoConferenceHomeWindow;
};
