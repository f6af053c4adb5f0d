#pragma once
// One tile of the layout selection: an icon over a title. Its look follows the property
// "item_state" on its three children (0 disabled, 1 checked, 2 checked and hovered, 3 neither,
// 4 hovered only), which the theme's style sheet reads.

#include "platform/kivoroomengine/kivoroomenginetypes.h"

#include <QWidget>

class QLabel;

class KivoRoomLayoutModeItem : public QWidget
{
    Q_OBJECT

public:
    KivoRoomLayoutModeItem(const QString &title, RoomService::LayoutMode mode, QWidget *parent);
    ~KivoRoomLayoutModeItem() override;

    RoomService::LayoutMode mode() const;
    bool isChecked() const;
    // Emits nothing.
    void setChecked(bool checked);
    // The value last applied as "item_state".
    int itemState() const;

signals:
    // The user pressed the tile while it was unchecked.
    void checkedChanged(RoomService::LayoutMode mode);

protected:
    void changeEvent(QEvent *event) override;

private:
    void updateState();

    const RoomService::LayoutMode m_mode;
    bool m_checked = false;
    bool m_hovered = false;
    int m_state = -1;
    QWidget *m_iconBackground = nullptr;
    QLabel *m_icon = nullptr;
    QLabel *m_title = nullptr;
};
