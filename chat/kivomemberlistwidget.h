#pragma once
// The participants panel: a top bar with the member count, a lock tip and the lock button; the
// roster table with an overlay scroll bar; a bottom bar with the unmute-all, mute-all and more
// buttons; the more button's pop-up; and the hover strip laid over the row under the mouse.

#include "platform/kivoutils/kivowidget.h"

#include <QModelIndex>
#include <QPointer>

class KivoFloatScrollBar;
class KivoHoverTableView;
class KivoMemberListHoverView;
class KivoMemberListPopupWidget;
class KivoTipIcon;
class KivoToolButton;
class QAbstractItemModel;
class QAction;
class QCheckBox;
class QLabel;

class KivoMemberListWidget : public KivoWidget
{
    Q_OBJECT

public:
    explicit KivoMemberListWidget(QWidget *parent = nullptr);
    ~KivoMemberListWidget() override;

    void setModel(QAbstractItemModel *model);
    void setPermissionAction(QAction *action);
    void setMuteAction(QAction *action);
    // Shown and bound to the action for managers when the room lets them lock the meeting.
    void setLockAction(QAction *action);
    // Managers (1, 4, 32) see the lock tip, the lock button and the bottom bar.
    void updateRoleControls(int role);
    void setMemberCountText(const QString &text);
    void refreshHoverView(const QModelIndex &index);
    // Opens the pop-up above the more button with the room's switches, or closes it.
    void togglePopup();

    KivoMemberListHoverView *hoverView() const;
    KivoHoverTableView *tableView() const;
    KivoFloatScrollBar *scrollBar() const;
    KivoMemberListPopupWidget *popupWidget() const;
    QLabel *memberCountLabel() const;
    KivoToolButton *lockButton() const;
    KivoToolButton *moreButton() const;
    KivoToolButton *openAllMicrophoneButton() const;
    KivoToolButton *closeAllMicrophoneButton() const;
    KivoToolButton *closeAllVideoButton() const;
    QCheckBox *allowMicrophoneCheckBox() const;
    QCheckBox *allowCameraCheckBox() const;
    QCheckBox *allowChatCheckBox() const;

signals:
    void visibleStateChanged(bool visible);
    void menuRequest();
    void hoverViewMouseLeave();

public slots:
    void onHoverItemChanged(int row, int col);
    void onWheelRequest();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // The own visibility rules of the role controls and the "all microphones" switch.
    void applyRoleVisibility(int role);

    QWidget *m_topContainer = nullptr;
    QLabel *m_memberCount = nullptr;
    KivoTipIcon *m_lockTip = nullptr;
    KivoToolButton *m_lockButton = nullptr;
    KivoHoverTableView *m_table = nullptr;
    KivoFloatScrollBar *m_scrollBar = nullptr;
    QWidget *m_bottomContainer = nullptr;
    KivoToolButton *m_openAllMicrophone = nullptr;
    KivoToolButton *m_closeAllMicrophone = nullptr;
    KivoToolButton *m_more = nullptr;
    KivoMemberListPopupWidget *m_popup = nullptr;
    QPointer<KivoMemberListHoverView> m_hoverView;
};
