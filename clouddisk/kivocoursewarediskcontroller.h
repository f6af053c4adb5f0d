#pragma once
// Room controller of the in-meeting documents window ("courseware_disk"): a 540 x 490 window
// whose title bar carries the my-documents and organisation-documents tabs and a refresh
// button, and whose body stacks the two list pages ("myList", "orgList"). Selecting a tab shows
// its page and tells that list it became current. GUI thread only.

#include "room/kivoroomcontroller.h"

#include <QPointer>

class KivoCoursewareDiskTabBar;
class KivoCoursewareDiskView;
class KivoToolButton;

class KivoCoursewareDiskController : public KivoRoomController
{
    Q_OBJECT

public:
    explicit KivoCoursewareDiskController(QObject *parent);
    ~KivoCoursewareDiskController() override;

    // Checks the tab of that page index (0: my documents); nothing before the view exists.
    void setTabChecked(int index);

    KivoCoursewareDiskView *diskView() const;
    KivoCoursewareDiskTabBar *tabBar() const;
    KivoToolButton *refreshButton() const;

public slots:
    void onTabChanged(int tabIndex);
    void refreshList();
    void onSelfNeedEntryWaitStateNotify(bool waitState);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

protected slots:
    void onInitView() override;
    void viewWillUninit() override;
    void loadView(int reason, int errorCode) override;
    void handleNetworkBroken(int errorCode) override;

private:
    QPointer<KivoCoursewareDiskView> m_diskView;
    QPointer<KivoCoursewareDiskTabBar> m_tabBar;
    QPointer<KivoToolButton> m_refreshButton;
};
